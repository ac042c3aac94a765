// Texture2D.h - a picture held for drawing: its size, and its pixels (RGBA8) until a renderer has it on
// the GPU. Shared by sprites and frames. A picture loaded from a file keeps only the file's bytes
// (PNG or JPEG, a fraction of the pixels' size) and is decoded when first read, so a sheet no screen
// draws never takes its pixels' memory. A placeholder texture has a size but no pixels: its file was
// not there, and the renderer draws a placeholder tile in its place.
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
  // From a file's bytes (already through the file layer): only the header is read now. Null when the
  // header is not a picture's.
  static std::shared_ptr<Texture2D> createWithEncoded(std::vector<unsigned char> bytes, const std::string& key);
  static std::shared_ptr<Texture2D> createPlaceholder(float width, float height, const std::string& key);
  Texture2D() = default;
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;
  // Hands an uploaded texture's name to the release hook, so the renderer frees its part.
  ~Texture2D();

  const std::string& getPath() const { return key_; }
  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  float getContentWidth() const { return static_cast<float>(width_); }
  float getContentHeight() const { return static_cast<float>(height_); }
  bool hasAlpha() const { return hasAlpha_; }
  bool isPlaceholder() const { return placeholder_; }
  // Straight alpha, row 0 at the top. A picture kept encoded is decoded here (and keeps its pixels
  // until they are released); otherwise empty while a renderer holds the picture (the GL has its copy).
  const std::vector<unsigned char>& getPixels() const;
  // Decoded pixels in memory now.
  bool hasPixels() const { return !pixels_.empty(); }
  // Pixels to be had: in memory, or decoded from the bytes kept.
  bool canGivePixels() const { return !pixels_.empty() || encoded_ != nullptr; }
  // Its file's bytes are kept: the pixels can always be decoded again.
  bool isEncoded() const { return encoded_ != nullptr; }
  // The file's bytes kept (null when not kept encoded), for decoding straight to where they go.
  const std::vector<unsigned char>* getEncoded() const { return encoded_.get(); }
  // The renderer drops the CPU copy once the picture is on the GPU, and gives it back (read from
  // the GPU) before its context goes, unless the picture is kept encoded.
  void releasePixels();
  void restorePixels(std::vector<unsigned char> pixels);

  // Where a renderer keeps the picture: a GL texture it may share with other pictures, the
  // picture's top-left corner in it and that texture's size, in pixels. Name 0 until uploaded;
  // `owner` tells renderers (and their contexts) apart: a place is only good for the one that made it.
  struct GpuPlace {
    unsigned name = 0;
    unsigned owner = 0;
    int x = 0, y = 0;
    int textureWidth = 0, textureHeight = 0;
  };
  const GpuPlace& getGpuPlace() const { return place_; }
  void setGpuPlace(const GpuPlace& place) { place_ = place; }
  unsigned getName() const { return place_.name; }
  unsigned getNameOwner() const { return place_.owner; }
  // Receives (name, owner) of every uploaded texture that goes away, on whatever thread drops it.
  static void setReleaseHook(std::function<void(unsigned, unsigned)> hook);

 private:
  std::string key_;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  bool placeholder_ = false;
  mutable std::vector<unsigned char> pixels_;
  std::shared_ptr<const std::vector<unsigned char>> encoded_;
  GpuPlace place_;
};

}  // namespace engine
