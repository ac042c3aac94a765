// Image.h - PNG and JPEG decoding to RGBA8, and saving as PNG (social-network pictures, textures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image {
 public:
  enum class Format { UNKNOWN, PNG, JPG };

  // Decodes PNG or JPEG bytes (told apart by their signature). False for anything else or damaged data.
  bool initWithImageData(const unsigned char* data, size_t size);
  // Reads the file through the engine's file layer (so a decrypting delegate applies).
  bool initWithImageFile(const std::string& path);
  // Takes RGBA8 pixels as they are (width x height x 4 bytes).
  bool initWithRawData(const unsigned char* rgba, int width, int height);

  // Writes a PNG; with toRGB the alpha channel is left out. False when nothing is loaded or the
  // write fails.
  bool saveToFile(const std::string& path, bool toRGB = true) const;

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  bool hasAlpha() const { return hasAlpha_; }
  Format getFileType() const { return format_; }
  // RGBA8, row 0 at the top.
  const unsigned char* getData() const { return pixels_.data(); }
  size_t getDataLen() const { return pixels_.size(); }

  static Format detectFormat(const unsigned char* data, size_t size);

 private:
  bool decodePng(const unsigned char* data, size_t size);
  bool decodeJpeg(const unsigned char* data, size_t size);

  std::vector<unsigned char> pixels_;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  Format format_ = Format::UNKNOWN;
};

}  // namespace engine
