// SpriteFrameCache.cpp - sheets read from the property-list dictionaries "frames" and "metadata".
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// Reads sprite sheets into a map from name to shared frame and records which names each sheet
// brought. Loading a file parses its text, settles the picture's path, gets the texture or a
// placeholder, and stores the frames one by one. The mutex guards the map and the sheet records.
// It must not be held while calling another method that locks it, since a std::mutex cannot be
// taken twice by one thread.
SpriteFrameCache* g_instance = nullptr;

// "{{x,y},{w,h}}", "{x,y}" and "{w,h}" as the packer writes them.
std::vector<float> numbersIn(const std::string& text) {
  // Braces and commas are skipped as separators: "{{2,3},{30,40}}" gives 2, 3, 30, 40.
  std::vector<float> out;
  const char* p = text.c_str();
  while (*p) {
    if (*p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
      char* end = nullptr;
      out.push_back(std::strtof(p, &end));
      // A lone '-' or '.' is no number and strtof stays put; stepping over it keeps the loop from
      // hanging.
      if (end == p)
        ++p;
      else
        p = end;
    } else {
      ++p;
    }
  }
  return out;
}

// Anything but exactly four numbers gives an empty rectangle, and a frame left with an empty one
// is dropped by the loader.
Rect rectFromString(const std::string& text) {
  const auto n = numbersIn(text);
  return n.size() == 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}

Vec2 pointFromString(const std::string& text) {
  const auto n = numbersIn(text);
  return n.size() == 2 ? Vec2(n[0], n[1]) : Vec2::ZERO;
}

Size sizeFromString(const std::string& text) {
  const auto n = numbersIn(text);
  return n.size() == 2 ? Size(n[0], n[1]) : Size::ZERO;
}

// Keeps the slash, so a file name can be appended directly: "ui/menu.plist" gives "ui/".
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (!g_instance) g_instance = new SpriteFrameCache();
  return g_instance;
}

// Pointers from getInstance() dangle after this; the next call makes a new, empty cache.
void SpriteFrameCache::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  return addSpriteFramesWithFile(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  if (isSpriteFramesWithFileLoaded(plist)) return true;
  if (!FileUtils::getInstance()->isFileExist(plist)) {
    log("SpriteFrameCache: no sheet %s", plist.c_str());
    return false;
  }
  const std::string text = FileUtils::getInstance()->getStringFromFile(plist);
  // The names present before the load, so that the sheet is credited only with new ones. If "a"
  // exists and the sheet holds "a" and "b", its list gets "b" alone, though "a" is replaced.
  std::set<std::string> before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, frame] : frames_) before.insert(name);
  }
  // Runs without the lock, because addSpriteFrame() takes it for each frame. A failed load returns
  // before the sheet is recorded, so it can be tried again.
  if (!addSpriteFramesWithPlistText(text, plist, textureFile)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  loadedSheets_.insert(plist);
  std::vector<std::string>& added = sheetFrames_[plist];
  for (const auto& [name, frame] : frames_)
    if (before.count(name) == 0) added.push_back(name);
  return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loadedSheets_.count(plist) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithPlistText(const std::string& plistText,
                                                    const std::string& plistPath,
                                                    const std::string& textureFile) {
  const ValueMap root = parsePlist(plistText, plistPath);
  auto framesIt = root.find("frames");
  if (framesIt == root.end() || framesIt->second.getType() != Value::Type::MAP) {
    log("SpriteFrameCache: %s is not a sprite sheet", plistPath.c_str());
    return false;
  }
  const ValueMap& frames = framesIt->second.asValueMap();
  ValueMap metadata;
  if (auto it = root.find("metadata"); it != root.end() && it->second.getType() == Value::Type::MAP)
    metadata = it->second.asValueMap();
  // A sheet that names no format is read as format 0, with plain numbers under separate keys.
  const int format = metadata.count("format") ? metadata.at("format").asInt() : 0;
  if (format < 0 || format > 3) {
    log("SpriteFrameCache: %s has unsupported format %d", plistPath.c_str(), format);
    return false;
  }

  struct Parsed {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size original;
  };
  std::vector<Parsed> parsed;
  float extentW = 0, extentH = 0;
  for (const auto& [name, value] : frames) {
    if (value.getType() != Value::Type::MAP) continue;
    const ValueMap& f = value.asValueMap();
    // Returns a reference, with the shared Null for an absent key, so optional keys need no checks
    // and no value is copied.
    auto get = [&](const char* key) -> const Value& {
      auto it = f.find(key);
      return it == f.end() ? Value::Null : it->second;
    };
    Parsed p;
    p.name = name;
    if (format == 0) {
      p.rect = Rect(get("x").asFloat(), get("y").asFloat(), get("width").asFloat(), get("height").asFloat());
      p.offset = Vec2(get("offsetX").asFloat(), get("offsetY").asFloat());
      p.original = Size(std::abs(get("originalWidth").asFloat()), std::abs(get("originalHeight").asFloat()));
    } else if (format == 1 || format == 2) {
      p.rect = rectFromString(get("frame").asString());
      // Formats 1 and 2 share their keys; the rotated flag is heeded only in format 2.
      p.rotated = format == 2 && get("rotated").asBool();
      p.offset = pointFromString(get("offset").asString());
      p.original = sizeFromString(get("sourceSize").asString());
    } else {
      const Size size = sizeFromString(get("spriteSize").asString());
      const Rect textureRect = rectFromString(get("textureRect").asString());
      // The sprite's own size wins over the one in textureRect when its width is positive.
      p.rect = Rect(textureRect.origin, size.width > 0 ? size : textureRect.size);
      p.rotated = get("textureRotated").asBool();
      p.offset = pointFromString(get("spriteOffset").asString());
      p.original = sizeFromString(get("spriteSourceSize").asString());
    }
    if (p.rect.size.width <= 0 || p.rect.size.height <= 0) continue;
    // The rectangle keeps the upright size, while a rotated picture lies on its side in the sheet.
    // One at (10, 20) of 30 x 50 covers 50 x 30 there, so the extent reaches 60 x 50.
    const float w = p.rotated ? p.rect.size.height : p.rect.size.width;
    const float h = p.rotated ? p.rect.size.width : p.rect.size.height;
    extentW = std::max(extentW, p.rect.origin.x + w);
    extentH = std::max(extentH, p.rect.origin.y + h);
    parsed.push_back(p);
  }

  // The caller's path comes first and is used as given. Next come the two metadata names, taken
  // relative to the sheet's folder, and last the sheet's own path with its extension swapped:
  // "ui/menu.plist" gives "ui/menu.png".
  std::string picture = textureFile;
  if (picture.empty()) {
    std::string named;
    if (metadata.count("textureFileName")) named = metadata.at("textureFileName").asString();
    if (named.empty() && metadata.count("realTextureFileName"))
      named = metadata.at("realTextureFileName").asString();
    if (!named.empty()) {
      picture = folderOf(plistPath) + named;
    } else {
      const size_t dot = plistPath.find_last_of('.');
      picture = (dot == std::string::npos ? plistPath : plistPath.substr(0, dot)) + ".png";
    }
  }
  std::shared_ptr<Texture2D> texture;
  if (FileUtils::getInstance()->isFileExist(picture))
    texture = TextureCache::getInstance()->addImage(picture);
  if (!texture) {
    // Frames stay usable without the picture: the renderer draws placeholders for them.
    const Size sheet = metadata.count("size") ? sizeFromString(metadata.at("size").asString()) : Size::ZERO;
    // Width and height fall back separately to the extent the frames cover, so every frame lies
    // within the placeholder even when the sheet gives no size.
    texture = Texture2D::createPlaceholder(sheet.width > 0 ? sheet.width : extentW,
                                           sheet.height > 0 ? sheet.height : extentH, picture);
    TextureCache::getInstance()->addTexture(picture, texture);
    log("SpriteFrameCache: picture %s of %s not loaded, frames use a placeholder", picture.c_str(),
        plistPath.c_str());
  }
  for (const Parsed& p : parsed) {
    addSpriteFrame(SpriteFrame::create(texture, p.rect, p.rotated, p.offset, p.original), p.name);
  }
  return true;
}

// Keeps the frame's name equal to its key. A frame already under that name is replaced, but lives
// on for those who hold its handle.
void SpriteFrameCache::addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name) {
  if (!frame) return;
  frame->setName(name);
  std::lock_guard<std::mutex> lock(mutex_);
  frames_[name] = std::move(frame);
}

// The temporary handle ends with the call, so the pointer is good only while the cache or another
// owner keeps the frame. Use getSharedSpriteFrame() to hold one across a removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  return getSharedSpriteFrame(name).get();
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::getSharedSpriteFrame(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = frames_.find(name);
  return found == frames_.end() ? nullptr : found->second;
}

// The sheet's record stays, so adding the same sheet again returns early and does not bring this
// frame back.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.erase(name);
}

// The sheet records go too, otherwise a sheet added again would count as loaded and bring nothing.
void SpriteFrameCache::removeSpriteFrames() {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.clear();
  loadedSheets_.clear();
  sheetFrames_.clear();
}

void SpriteFrameCache::removeSpriteFramesOf(const Texture2D* texture) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The frame can be used unchecked because addSpriteFrame() lets no null into the map.
  for (auto it = frames_.begin(); it != frames_.end();)
    it = it->second->getTexture() == texture ? frames_.erase(it) : std::next(it);
  for (auto it = sheetFrames_.begin(); it != sheetFrames_.end();) {
    // A sheet counts as loaded while any name on its list is still in the map; once none is, it is
    // forgotten and can be read again.
    const bool left = std::any_of(it->second.begin(), it->second.end(),
                                  [this](const std::string& name) { return frames_.count(name) != 0; });
    if (left) {
      ++it;
      continue;
    }
    // Must come before the next erase, which destroys the key that it->first refers to.
    loadedSheets_.erase(it->first);
    it = sheetFrames_.erase(it);
  }
}

size_t SpriteFrameCache::frameCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

// Hands out owning handles, so the frames outlast a later removal from the cache.
std::vector<std::shared_ptr<SpriteFrame>> SpriteFrameCache::framesOf(const Texture2D* texture) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<SpriteFrame>> out;
  for (const auto& [name, frame] : frames_)
    if (frame->getTexture() == texture) out.push_back(frame);
  return out;
}

}  // namespace engine
