// Texture2D.h - a picture held for drawing: its pixels (RGBA8) and size. Shared by sprites and frames.
// A placeholder texture has a size but no pixels: its file was not there, and the renderer draws a
// placeholder tile in its place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Image.h"

namespace engine {

class Texture2D : public std::enable_shared_from_this<Texture2D> {
 public:
  static std::shared_ptr<Texture2D> createWithImage(const Image& image, const std::string& key);
  static std::shared_ptr<Texture2D> createPlaceholder(float width, float height, const std::string& key);
  Texture2D() = default;
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;
  // Hands an uploaded texture's name to the release hook, so the renderer frees it.
  ~Texture2D();

  const std::string& getPath() const { return key_; }
  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  float getContentWidth() const { return static_cast<float>(width_); }
  float getContentHeight() const { return static_cast<float>(height_); }
  bool hasAlpha() const { return hasAlpha_; }
  bool isPlaceholder() const { return pixels_.empty(); }
  const std::vector<unsigned char>& getPixels() const { return pixels_; }

  // Renderer's handle (a GL texture name); 0 until the renderer uploads it.
  unsigned getName() const { return name_; }
  // `owner` tells renderers (and their contexts) apart: a name is only good for the one that made it.
  void setName(unsigned name, unsigned owner = 0) {
    name_ = name;
    nameOwner_ = owner;
  }
  unsigned getNameOwner() const { return nameOwner_; }
  // Receives (name, owner) of every uploaded texture that goes away, on whatever thread drops it.
  static void setReleaseHook(std::function<void(unsigned, unsigned)> hook);

 private:
  std::string key_;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  std::vector<unsigned char> pixels_;
  unsigned name_ = 0;
  unsigned nameOwner_ = 0;
};

}  // namespace engine
