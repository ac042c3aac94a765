// TextureCache.h - textures by full path, loaded now or on the loader thread. A load reads the file
// through the engine's file layer (and so through a decrypting delegate) and keeps its bytes; the
// pixels are decoded when first drawn. An asynchronous load reads on the loader thread; the texture
// is cached and handed to the callback on the game thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache* getInstance();
  // Stops the loader thread (pending loads are dropped) and forgets every texture.
  static void destroyInstance();

  // Loads now; null (and a log line) when the file is missing or not a picture.
  std::shared_ptr<Texture2D> addImage(const std::string& path);
  // The callback runs on the game thread with the texture, or null when it could not be loaded,
  // unless `ownerAlive` says its owner has gone by then. An already cached texture still arrives
  // through the game-thread queue, so the callback never runs inside this call.
  void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback,
                     std::function<bool()> ownerAlive = nullptr);
  // The same, dropped when `owner` (a node) has been freed by then.
  void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback, Ref* owner);
  // Drops the callbacks of loads still pending for this path (or for all).
  void unbindImageAsync(const std::string& path);
  void unbindAllImageAsync();

  std::shared_ptr<Texture2D> getTextureForKey(const std::string& path) const;
  void addTexture(const std::string& key, std::shared_ptr<Texture2D> texture);
  void removeTextureForKey(const std::string& path);
  void removeAllTextures();
  size_t textureCount() const;
  std::vector<std::shared_ptr<Texture2D>> getAllTextures() const;

  ~TextureCache();

 private:
  TextureCache() = default;
  struct Job {
    std::string key;  // full path
    std::string path;
    std::function<void(Texture2D*)> callback;
    std::function<bool()> ownerAlive;
    unsigned generation = 0;
    FileUtils::PendingRead pending;  // until the loader has read the file
  };
  void loaderLoop();
  std::string keyFor(const std::string& path) const;
  void finish(Job job, std::shared_ptr<Texture2D> loaded);

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Texture2D>> textures_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::thread loader_;
  bool stopping_ = false;
  // Bumped by unbind: a finished load from an older generation runs no callback.
  std::map<std::string, unsigned> generations_;
  unsigned allGeneration_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
