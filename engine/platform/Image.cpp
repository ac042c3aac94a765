// Image.cpp - decoding through libpng's simplified API and libjpeg; PNG writing through libpng.
#include "engine/platform/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Keeps a picture from asking for more memory than any screen could use.
constexpr int kMaxSide = 8192;

// base must stay the first member: libjpeg hands back a pointer to it, and onJpegError casts that
// to the whole struct to find the jump buffer.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg does not expect this handler to return, and its default one exits the process. The jump
// lands in the setjmp branch of the function that is decoding.
void onJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

// Replaces libjpeg's printing to stderr, so warnings about a slightly damaged picture stay silent.
void onJpegMessage(j_common_ptr) {}

}  // namespace

// Decides by the leading bytes, not by a file name. Null or too short data gives UNKNOWN, so
// callers may pass an empty block.
Image::Format Image::detectFormat(const unsigned char* data, size_t size) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::PNG;
  if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPG;
  return Format::UNKNOWN;
}

// The outputs count only when this returns true: a picture 10000 wide is refused after width has
// already been set to 10000.
bool Image::readHeader(const unsigned char* data, size_t size, int& width, int& height, bool& hasAlpha) {
  switch (detectFormat(data, size)) {
    case Format::PNG: {
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&image, data, size)) return false;
      width = static_cast<int>(image.width);
      height = static_cast<int>(image.height);
      hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
      // Releases what the begin call allocated, since no finishing read follows to do it.
      png_image_free(&image);
      return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    }
    case Format::JPG: {
      jpeg_decompress_struct info;
      JpegError error;
      info.err = jpeg_std_error(&error.base);
      error.base.error_exit = onJpegError;
      error.base.output_message = onJpegMessage;
      // Must be armed before the first libjpeg call that can fail; errors raised below come back
      // here with a non-zero value.
      if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
      }
      jpeg_create_decompress(&info);
      jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
      jpeg_read_header(&info, TRUE);
      width = static_cast<int>(info.image_width);
      height = static_cast<int>(info.image_height);
      hasAlpha = false;
      jpeg_destroy_decompress(&info);
      return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    }
    case Format::UNKNOWN:
      break;
  }
  return false;
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
  // Cleared first, so a reused Image does not keep the old picture when the new data is refused.
  pixels_.clear();
  width_ = height_ = 0;
  hasAlpha_ = false;
  format_ = detectFormat(data, size);
  bool ok = false;
  switch (format_) {
    case Format::PNG:
      ok = decodePng(data, size);
      break;
    case Format::JPG:
      ok = decodeJpeg(data, size);
      break;
    case Format::UNKNOWN:
      log("Image: data is neither PNG nor JPEG");
      break;
  }
  // A decoder can fail after sizing or partly filling pixels_, so the remains are dropped here for
  // both formats.
  if (!ok) {
    pixels_.clear();
    width_ = height_ = 0;
    format_ = Format::UNKNOWN;
  }
  return ok;
}

std::vector<unsigned char> Image::takeData() {
  std::vector<unsigned char> out = std::move(pixels_);
  // A moved-from vector has an unspecified content; clearing makes it surely empty, which
  // saveToFile() relies on to refuse.
  pixels_.clear();
  width_ = height_ = 0;
  return out;
}

bool Image::initWithImageFile(const std::string& path) {
  const Data data = FileUtils::getInstance()->getDataFromFile(path);
  // Returns before anything is reset, so an unreadable file leaves the earlier picture in place,
  // unlike damaged data.
  if (data.isNull()) {
    log("Image: cannot read %s", path.c_str());
    return false;
  }
  return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  // Copies, so the caller keeps its buffer, which must hold width x height x 4 bytes: 268,435,456
  // at the largest size allowed.
  pixels_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
  width_ = width;
  height_ = height;
  hasAlpha_ = true;
  format_ = Format::UNKNOWN;
  return true;
}

bool Image::decodePng(const unsigned char* data, size_t size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    log("Image: bad PNG (%s)", image.message);
    return false;
  }
  // The header alone is known here, so an oversized picture is refused before its pixels are
  // allocated.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    log("Image: PNG of unsupported size");
    return false;
  }
  // Read before the next line replaces the file's format with the one wanted for the output;
  // afterwards the flag would be set for every picture.
  hasAlpha_ = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  // The macro computes from the format just set, so the order matters: 100 x 50 in RGBA gives
  // 20,000 bytes.
  pixels_.resize(PNG_IMAGE_SIZE(image));
  // Stride 0 means tightly packed rows, top first, and no background is needed because alpha is
  // kept.
  if (!png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr)) {
    log("Image: bad PNG (%s)", image.message);
    png_image_free(&image);
    return false;
  }
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  return true;
}

bool Image::decodeJpeg(const unsigned char* data, size_t size) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = onJpegError;
  error.base.output_message = onJpegMessage;
  // pixels_ and row live outside the jump; only libjpeg's own frames are skipped by longjmp.
  std::vector<unsigned char> row;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    log("Image: bad JPEG");
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Has to be set between reading the header and starting. Grey pictures are expanded to three
  // components too; a colour space libjpeg cannot convert raises an error and ends in the branch
  // above.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The output fields are filled in by jpeg_start_decompress(), so they cannot be checked earlier.
  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    log("Image: JPEG of unsupported size");
    return false;
  }
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  row.resize(static_cast<size_t>(width) * 3);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, which advances output_scanline and thereby ends the loop.
    const size_t y = info.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    // Start of row y in the RGBA buffer: for a width of 100, row 2 begins at byte 800. The loop
    // then widens 3 bytes to 4 with an opaque alpha.
    unsigned char* out = pixels_.data() + y * width * 4;
    for (int x = 0; x < width; ++x) {
      out[x * 4 + 0] = row[x * 3 + 0];
      out[x * 4 + 1] = row[x * 3 + 1];
      out[x * 4 + 2] = row[x * 3 + 2];
      out[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  width_ = width;
  height_ = height;
  hasAlpha_ = false;
  return true;
}

// The path goes straight to the C file functions, so the search paths of FileUtils do not apply.
bool Image::saveToFile(const std::string& path, bool toRGB) const {
  if (pixels_.empty() || path.empty()) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  std::vector<unsigned char> rgb;
  const void* buffer = pixels_.data();
  if (toRGB) {
    image.format = PNG_FORMAT_RGB;
    rgb.resize(static_cast<size_t>(width_) * height_ * 3);
    for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) {
      // Drops the fourth byte of each pixel: pixel 2 moves from bytes 8-10 to bytes 6-8.
      std::memcpy(&rgb[i * 3], &pixels_[i * 4], 3);
    }
    buffer = rgb.data();
  } else {
    image.format = PNG_FORMAT_RGBA;
  }
  // Written next to the target and renamed over it, so a failed write never leaves a torn picture.
  const std::string temp = path + ".part";
  if (!png_image_write_to_file(&image, temp.c_str(), 0, buffer, 0, nullptr)) {
    log("Image: cannot write PNG (%s)", image.message);
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    log("Image: cannot move PNG into place");
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

namespace {

// A read position in the caller's bytes, which are not copied. at never passes size.
struct PngMemory {
  const unsigned char* data = nullptr;
  size_t size = 0, at = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* from = static_cast<PngMemory*>(png_get_io_ptr(png));
  // Compares with what is left instead of adding to at, so a huge count cannot wrap round. With
  // size 100 and at 90, a request for 20 exceeds the 10 left; png_error() does not return, so the
  // copy is skipped.
  if (count > from->size - from->at) png_error(png, "truncated");
  std::memcpy(out, from->data + from->at, count);
  from->at += count;
}

// libpng requires its error handler not to return. The jump goes to the setjmp armed last, in
// open() or next().
void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

// Kept on the heap behind the class, so the header needs no libpng and memory, whose address
// libpng is given, stays in place.
struct ImageRows::State {
  PngMemory memory;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<unsigned char> rgb;  // one row as stored, for pictures without alpha
};

// Defined here, as is the destructor, because unique_ptr needs the complete State to delete it.
ImageRows::ImageRows() = default;

ImageRows::~ImageRows() {
  // Also cleans up after an open() that failed halfway; info may still be null then.
  if (state_ && state_->png) png_destroy_read_struct(&state_->png, &state_->info, nullptr);
}

// The size is stored after all checks have passed. On a fresh reader that is refused, height_ is
// therefore still 0 and next() returns false at once.
bool ImageRows::open(const unsigned char* data, size_t size) {
  if (Image::detectFormat(data, size) != Image::Format::PNG) return false;
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.memory = {data, size, 0};
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  if (!s.info) return false;
  // Covers the libpng calls below, within this function alone: a jump into a function that has
  // returned is undefined, so next() arms its own.
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s.memory, readPngBytes);
  png_read_info(s.png, s.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(s.png, s.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  // Only the plain 8-bit kinds, whose bytes the full decoding hands over unchanged; anything it
  // would convert (palettes, grey, 16 bits, a gamma other than sRGB's, colour profiles, interlacing) is
  // decoded whole.
  const bool plain = depth == 8 && (colour == PNG_COLOR_TYPE_RGBA || colour == PNG_COLOR_TYPE_RGB) &&
                     interlace == PNG_INTERLACE_NONE && !png_get_valid(s.png, s.info, PNG_INFO_iCCP) &&
                     !png_get_valid(s.png, s.info, PNG_INFO_tRNS) && (png_get_valid(s.png, s.info, PNG_INFO_sRGB) ||
                     (!png_get_valid(s.png, s.info, PNG_INFO_gAMA) && !png_get_valid(s.png, s.info, PNG_INFO_cHRM)));
  if (!plain || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  alpha_ = colour == PNG_COLOR_TYPE_RGBA;
  if (!alpha_) s.rgb.resize(static_cast<size_t>(width_) * 3);
  // Settles the row layout before the first png_read_row(). No conversions are requested, so a row
  // comes out as 4 or 3 bytes per pixel, as stored.
  png_read_update_info(s.png, s.info);
  return true;
}

// rgba must have room for a full row of width x 4 bytes; RGBA rows are decoded directly into it,
// RGB rows go through s.rgb first.
bool ImageRows::next(unsigned char* rgba) {
  if (!state_ || row_ >= height_) return false;
  State& s = *state_;
  if (setjmp(png_jmpbuf(s.png))) {
    // Moves the position to the end, so later calls return false without reading the damaged
    // stream again.
    row_ = height_;
    return false;
  }
  png_read_row(s.png, alpha_ ? rgba : s.rgb.data(), nullptr);
  if (!alpha_) {
    for (int x = width_ - 1; x >= 0; --x) {
      rgba[x * 4 + 0] = s.rgb[x * 3 + 0];
      rgba[x * 4 + 1] = s.rgb[x * 3 + 1];
      rgba[x * 4 + 2] = s.rgb[x * 3 + 2];
      rgba[x * 4 + 3] = 255;
    }
  }
  ++row_;
  return true;
}

}  // namespace engine
