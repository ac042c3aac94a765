// SpriteFrameCache.cpp - sheets read from the property-list dictionaries "frames" and "metadata".
#include "engine/render/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

SpriteFrameCache* g_instance = nullptr;

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (!g_instance) g_instance = new SpriteFrameCache();
  return g_instance;
}

void SpriteFrameCache::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSpriteFramesWithFile(plist, ""); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  if (isSpriteFramesWithFileLoaded(plist)) return true;
  if (!FileUtils::getInstance()->isFileExist(plist)) {
    log("SpriteFrameCache: no sheet %s", plist.c_str());
    return false;
  }
  const std::string text = FileUtils::getInstance()->getStringFromFile(plist);
  if (!addSpriteFramesWithPlistText(text, plist, textureFile)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  loadedSheets_.insert(plist);
  return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loadedSheets_.count(plist) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithPlistText(const std::string& plistText, const std::string& plistPath,
                                                    const std::string& textureFile) {
  (void)plistText;
  (void)plistPath;
  (void)textureFile;
  log("SpriteFrameCache: property-list reading not available yet");
  return false;
}

void SpriteFrameCache::addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name) {
  if (!frame) return;
  frame->setName(name);
  std::lock_guard<std::mutex> lock(mutex_);
  frames_[name] = std::move(frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  return getSharedSpriteFrame(name).get();
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::getSharedSpriteFrame(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = frames_.find(name);
  return found == frames_.end() ? nullptr : found->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.clear();
  loadedSheets_.clear();
}

size_t SpriteFrameCache::frameCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

}  // namespace engine
