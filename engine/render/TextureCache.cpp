// TextureCache.cpp - one loader thread; results come back through the game-thread queue.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GameThread.h"

namespace engine {
namespace {

TextureCache* g_instance = nullptr;

// Kept encoded: the pixels are decoded when a renderer first uploads (or something reads) them.
std::shared_ptr<Texture2D> readTexture(const std::string& path, const std::string& key) {
  const Data data = FileUtils::getInstance()->getDataFromFile(path);
  if (data.isNull()) return nullptr;
  return Texture2D::createWithEncoded(std::vector<unsigned char>(data.getBytes(), data.getBytes() + data.getSize()),
                                      key);
}

}  // namespace

TextureCache* TextureCache::getInstance() {
  if (!g_instance) g_instance = new TextureCache();
  return g_instance;
}

void TextureCache::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

TextureCache::~TextureCache() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  *alive_ = false;  // results already posted find the cache gone and do nothing
  wake_.notify_all();
  if (loader_.joinable()) loader_.join();
}

std::string TextureCache::keyFor(const std::string& path) const {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  return full.empty() ? path : full;
}

std::shared_ptr<Texture2D> TextureCache::addImage(const std::string& path) {
  if (path.empty()) return nullptr;
  const std::string key = keyFor(path);
  if (auto found = getTextureForKey(key)) return found;
  auto texture = readTexture(path, key);
  if (!texture) {
    log("TextureCache: cannot load %s", path.c_str());
    return nullptr;
  }
  addTexture(key, texture);
  return texture;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback,
                                 std::function<bool()> ownerAlive) {
  Job job;
  job.path = path;
  job.key = keyFor(path);
  job.callback = std::move(callback);
  job.ownerAlive = std::move(ownerAlive);
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return;
  job.generation = allGeneration_ + generations_[job.key];
  if (textures_.count(job.key)) {
    // Already loaded: skip the loader, but keep the promise that the callback comes later.
    std::weak_ptr<bool> alive = alive_;
    postToGameThread([this, alive, job = std::move(job)]() mutable {
      auto flag = alive.lock();
      if (!flag || !*flag) return;
      finish(std::move(job), nullptr);
    });
    return;
  }
  // A swap of the file layer waits for this read, so it decrypts with the key it was asked under.
  job.pending = FileUtils::beginPendingRead();
  jobs_.push_back(std::move(job));
  if (!loader_.joinable()) loader_ = std::thread([this] { loaderLoop(); });
  wake_.notify_one();
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback,
                                 Ref* owner) {
  WeakRef<Ref> weak(owner);
  addImageAsync(path, std::move(callback), [weak] { return weak.get() != nullptr; });
}

void TextureCache::loaderLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The full path was found on the game thread: the loader never walks the search paths, which
    // the game thread may be changing. A name not found then is a missing file.
    std::shared_ptr<Texture2D> loaded =
        FileUtils::isAbsolutePath(job.key) ? readTexture(job.key, job.key) : nullptr;
    job.pending.reset();
    std::weak_ptr<bool> alive = alive_;
    postToGameThread([this, alive, loaded, job = std::move(job)]() mutable {
      auto flag = alive.lock();
      if (!flag || !*flag) return;
      finish(std::move(job), loaded);
    });
  }
}

// Game thread.
void TextureCache::finish(Job job, std::shared_ptr<Texture2D> loaded) {
  std::shared_ptr<Texture2D> texture = getTextureForKey(job.key);
  if (!texture && loaded) {
    texture = std::move(loaded);
    addTexture(job.key, texture);
  }
  if (!texture) log("TextureCache: cannot load %s", job.path.c_str());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job.generation != allGeneration_ + generations_[job.key]) return;  // unbound meanwhile
  }
  if (job.ownerAlive && !job.ownerAlive()) return;
  if (job.callback) job.callback(texture.get());
}

void TextureCache::unbindImageAsync(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++generations_[keyFor(path)];
}

void TextureCache::unbindAllImageAsync() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++allGeneration_;
}

std::shared_ptr<Texture2D> TextureCache::getTextureForKey(const std::string& path) const {
  const std::string key = keyFor(path);
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = textures_.find(path);
  if (found == textures_.end()) found = textures_.find(key);
  return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::addTexture(const std::string& key, std::shared_ptr<Texture2D> texture) {
  if (!texture) return;
  std::lock_guard<std::mutex> lock(mutex_);
  textures_[key] = std::move(texture);
}

void TextureCache::removeTextureForKey(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  textures_.erase(path);
  textures_.erase(keyFor(path));
}

void TextureCache::removeAllTextures() {
  std::lock_guard<std::mutex> lock(mutex_);
  textures_.clear();
}

size_t TextureCache::textureCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return textures_.size();
}


std::vector<std::shared_ptr<Texture2D>> TextureCache::getAllTextures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<Texture2D>> all;
  all.reserve(textures_.size());
  for (const auto& entry : textures_) all.push_back(entry.second);
  return all;
}

}  // namespace engine
