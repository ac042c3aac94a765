// Image.h - PNG and JPEG decoding to RGBA8 (whole, or a PNG row by row), and saving as PNG
// (social-network pictures, textures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Hands the pixels over without a copy; the image is empty afterwards.
  std::vector<unsigned char> takeData();

  static Format detectFormat(const unsigned char* data, size_t size);
  // The picture's size and whether it has alpha, read from its header alone (nothing decoded).
  // False for anything initWithImageData would refuse at its header.
  static bool readHeader(const unsigned char* data, size_t size, int& width, int& height, bool& hasAlpha);

 private:
  bool decodePng(const unsigned char* data, size_t size);
  bool decodeJpeg(const unsigned char* data, size_t size);

  std::vector<unsigned char> pixels_;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  Format format_ = Format::UNKNOWN;
};

// A PNG decoded a row at a time, straight into the caller's buffer, for a large picture that goes
// somewhere row by row (the GPU) without its whole pixels in memory. Only 8-bit RGB and RGBA pictures
// that the full decoding would hand over unchanged are opened; for others, open() is false and the
// picture is decoded whole. The bytes must outlive the reader.
class ImageRows {
 public:
  ImageRows();
  ~ImageRows();
  ImageRows(const ImageRows&) = delete;
  ImageRows& operator=(const ImageRows&) = delete;

  bool open(const unsigned char* data, size_t size);
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  // The next row, top first, as RGBA8 (width x 4 bytes); false past the last row or on damaged data.
  bool next(unsigned char* rgba);

 private:
  struct State;
  std::unique_ptr<State> state_;
  int width_ = 0, height_ = 0, row_ = 0;
  bool alpha_ = false;
};

}  // namespace engine
