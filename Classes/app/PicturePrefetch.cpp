// PicturePrefetch.cpp - the picture decoded on its own thread, handed to the texture cache on the
// game thread.
#include "app/PicturePrefetch.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

PicturePrefetch::PicturePrefetch(std::unique_ptr<engine::FileUtils> layer, std::string picture)
    : layer_(std::move(layer)), picture_(std::move(picture)) {
  worker_ = std::thread([this] { read(); });
}

PicturePrefetch::~PicturePrefetch() {
  if (worker_.joinable()) worker_.join();
}

// The layer is this object's own, so nothing else reads or changes it meanwhile.
void PicturePrefetch::read() {
  const std::string full = layer_->fullPathForFilename(picture_);
  if (full.empty()) return;
  const engine::Data data = layer_->getDataFromFile(full);
  if (data.isNull()) return;
  // Kept encoded, as the cache keeps pictures, and decoded here: the sheet's frames go up from
  // these pixels, and the file's bytes serve once they are let go.
  std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::createWithEncoded(
      std::vector<unsigned char>(data.getBytes(), data.getBytes() + data.getSize()), full);
  if (!texture || texture->getPixels().empty()) return;
  texture_ = std::move(texture);
  readFrom_ = full;
}

std::shared_ptr<engine::Texture2D> PicturePrefetch::handOver() {
  if (worker_.joinable()) worker_.join();
  std::shared_ptr<engine::Texture2D> texture = std::move(texture_);
  if (!texture) return nullptr;
  const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(picture_);
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  if (full != readFrom_ || cache->getTextureForKey(full)) return nullptr;
  cache->addTexture(full, texture);
  return texture;
}
