// Texture2D.h - a picture held for drawing: its pixels (RGBA8) and size. Shared by sprites and frames.
// A placeholder texture has a size but no pixels: its file was not there, and the renderer draws a
// placeholder tile in its place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Image.h"

namespace engine {

class Texture2D : public std::enable_shared_from_this<Texture2D> {
 public:
  static std::shared_ptr<Texture2D> createWithImage(const Image& image, const std::string& key);
  static std::shared_ptr<Texture2D> createPlaceholder(float width, float height, const std::string& key);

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
  void setName(unsigned name) { name_ = name; }

 private:
  std::string key_;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  std::vector<unsigned char> pixels_;
  unsigned name_ = 0;
};

}  // namespace engine
