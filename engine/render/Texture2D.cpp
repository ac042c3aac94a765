// Texture2D.cpp - textures from decoded images, and placeholders for pictures not on disk.
#include "engine/render/Texture2D.h"

#include <cmath>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Makes textures in three ways: from decoded pixels, from a picture file's bytes with just the
// header read, or as a placeholder with a size and no pixels. An encoded texture is decoded when
// getPixels finds no pixels in memory, and keeps them until releasePixels. A texture destroyed
// with a non-zero GPU name passes that name and its owner to one process-wide hook, which the
// mutex here guards.
std::mutex g_hookMutex;
std::function<void(unsigned, unsigned)> g_releaseHook;
}  // namespace

Texture2D::~Texture2D() {
  if (place_.name == 0) return;
  // The hook runs with this mutex held, so it must not call setReleaseHook or drop another
  // uploaded texture: the mutex is not recursive.
  std::lock_guard<std::mutex> lock(g_hookMutex);
  if (g_releaseHook) g_releaseHook(place_.name, place_.owner);
}

const std::vector<unsigned char>& Texture2D::getPixels() const {
  if (!pixels_.empty() || !encoded_) return pixels_;
  Image image;
  if (!image.initWithImageData(encoded_->data(), encoded_->size()) || image.getWidth() != width_ ||
      image.getHeight() != height_) {
    log("Texture2D: %s does not decode as its header said", key_.c_str());
    return pixels_;
  }
  pixels_ = image.takeData();
  return pixels_;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void Texture2D::releasePixels() { std::vector<unsigned char>().swap(pixels_); }

void Texture2D::restorePixels(std::vector<unsigned char> pixels) {
  // Anything but four bytes a pixel is ignored: a 2x3 picture needs exactly 24.
  if (pixels.size() != static_cast<size_t>(width_) * height_ * 4) return;
  pixels_ = std::move(pixels);
}

void Texture2D::setReleaseHook(std::function<void(unsigned, unsigned)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_releaseHook = std::move(hook);
}

std::shared_ptr<Texture2D> Texture2D::createWithImage(const Image& image, const std::string& key) {
  if (image.getWidth() <= 0 || image.getHeight() <= 0) return nullptr;
  auto texture = std::make_shared<Texture2D>();
  texture->key_ = key;
  texture->width_ = image.getWidth();
  texture->height_ = image.getHeight();
  texture->hasAlpha_ = image.hasAlpha();
  texture->pixels_.assign(image.getData(), image.getData() + image.getDataLen());
  return texture;
}

std::shared_ptr<Texture2D> Texture2D::createWithEncoded(std::vector<unsigned char> bytes, const std::string& key) {
  int width = 0, height = 0;
  bool alpha = false;
  if (!Image::readHeader(bytes.data(), bytes.size(), width, height, alpha)) return nullptr;
  auto texture = std::make_shared<Texture2D>();
  texture->key_ = key;
  texture->width_ = width;
  texture->height_ = height;
  texture->hasAlpha_ = alpha;
  bytes.shrink_to_fit();
  texture->encoded_ = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
  return texture;
}

std::shared_ptr<Texture2D> Texture2D::createPlaceholder(float width, float height, const std::string& key) {
  auto texture = std::make_shared<Texture2D>();
  texture->key_ = key;
  // Rounded up and at least 1: 10.2 gives 11, 0 gives 1.
  texture->width_ = std::max(1, static_cast<int>(std::ceil(width)));
  texture->height_ = std::max(1, static_cast<int>(std::ceil(height)));
  texture->hasAlpha_ = true;
  texture->placeholder_ = true;
  return texture;
}

}  // namespace engine
