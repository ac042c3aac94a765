// ImageTest.cpp - PNG save and decode round trip, JPEG decode, damaged data.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"

using namespace engine;

namespace {

// Per process, so parallel runs from other build folders do not meet.
std::filesystem::path tempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}

// A file that cannot be opened gives an empty vector, so the failure shows up in the decoding that
// follows.
std::vector<unsigned char> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Tightly packed RGBA, top row first in the buffer. The pixel at x 4, y 2 is red 160, green 120,
// blue 8. From x 7 or y 5 on the values wrap, 7 * 40 = 280 becoming 24, which does no harm as the
// bytes are only compared with a copy of themselves.
std::vector<unsigned char> gradient(int w, int h) {
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<unsigned char>(x * 40);
      p[1] = static_cast<unsigned char>(y * 60);
      p[2] = static_cast<unsigned char>(x * y);
      // Column 0 is fully transparent but keeps its colour values, which lets a test notice
      // colours that were multiplied by alpha.
      p[3] = static_cast<unsigned char>(x == 0 ? 0 : 128);  // not saved
    }
  return rgba;
}

// Encodes a picture in one flat grey with libjpeg, straight into memory. A flat picture loses
// almost nothing in the compression, so a test can expect values close to 200.
std::vector<unsigned char> encodeJpeg(int w, int h) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // errors through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null pointer passed in, libjpeg allocates the buffer itself and the caller has to free
  // it. The pointer and the size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Picks its defaults from in_color_space, so that field must be set first. The quality comes
  // after it, as the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3, 200);
  // jpeg_write_scanlines moves next_scanline on, which ends the loop. The same row is handed over
  // for each line.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<unsigned char> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  // Destroying the compressor does not release the memory destination's buffer, hence the separate
  // free after the bytes were copied.
  free(out);
  return bytes;
}

TEST(ImageTest, SavedPngHasNoAlphaAndDecodesToTheSameColours) {
  const int w = 5, h = 3;
  const std::vector<unsigned char> rgba = gradient(w, h);
  Image source;
  ASSERT_TRUE(source.initWithRawData(rgba.data(), w, h));
  const std::string path = tempFile("engine_kinds_image.png").string();
  ASSERT_TRUE(source.saveToFile(path));
  // No file with the .part suffix may stay behind next to the finished picture.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));

  const std::vector<unsigned char> bytes = readAll(path);
  Image decoded;
  ASSERT_TRUE(decoded.initWithImageData(bytes.data(), bytes.size()));
  EXPECT_EQ(decoded.getFileType(), Image::Format::PNG);
  EXPECT_EQ(decoded.getWidth(), w);
  EXPECT_EQ(decoded.getHeight(), h);
  EXPECT_FALSE(decoded.hasAlpha());
  // The file holds no alpha, but the decoded pixels are RGBA all the same: 5 * 3 * 4 = 60 bytes,
  // like the source.
  ASSERT_EQ(decoded.getDataLen(), rgba.size());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // Dropping alpha must not touch the colours. The pixel at x 0, y 2 had alpha 0 in the source,
    // and its green must still come back as 120.
    EXPECT_EQ(decoded.getData()[i + 0], rgba[i + 0]);
    EXPECT_EQ(decoded.getData()[i + 1], rgba[i + 1]);
    EXPECT_EQ(decoded.getData()[i + 2], rgba[i + 2]);
    EXPECT_EQ(decoded.getData()[i + 3], 255);
  }
  std::filesystem::remove(path);
}

TEST(ImageTest, PngWithAlphaKeepsItWhenAsked) {
  const std::vector<unsigned char> rgba = gradient(4, 4);
  Image source;
  ASSERT_TRUE(source.initWithRawData(rgba.data(), 4, 4));
  const std::string path = tempFile("engine_kinds_alpha.png").string();
  // The false turns off the default, under which saving drops the alpha channel.
  ASSERT_TRUE(source.saveToFile(path, false));
  const std::vector<unsigned char> bytes = readAll(path);
  Image decoded;
  ASSERT_TRUE(decoded.initWithImageData(bytes.data(), bytes.size()));
  EXPECT_TRUE(decoded.hasAlpha());
  // Byte 3 is the alpha of the first pixel and byte 7 that of its right neighbour, which
  // gradient() sets to 0 and 128.
  EXPECT_EQ(decoded.getData()[3], 0);
  EXPECT_EQ(decoded.getData()[7], 128);
  std::filesystem::remove(path);
}

TEST(ImageTest, ReadsFilesThroughTheFileLayer) {
  const std::vector<unsigned char> rgba = gradient(3, 2);
  Image source;
  ASSERT_TRUE(source.initWithRawData(rgba.data(), 3, 2));
  const auto dir = tempFile("engine_kinds_image_dir");
  std::filesystem::create_directories(dir / "avatars");
  ASSERT_TRUE(source.saveToFile((dir / "avatars" / "42.png").string()));
  // From here the relative name avatars/42.png is looked up below the temporary folder.
  FileUtils::getInstance()->setSearchPaths({dir.string()});
  Image image;
  EXPECT_TRUE(image.initWithImageFile("avatars/42.png"));
  EXPECT_EQ(image.getWidth(), 3);
  EXPECT_FALSE(image.initWithImageFile("avatars/none.png"));
  // The file layer is shared by the whole process, so the paths are cleared before the folder they
  // point to is removed.
  FileUtils::getInstance()->setSearchPaths({});
  std::filesystem::remove_all(dir);
}

TEST(ImageTest, DecodesJpeg) {
  const std::vector<unsigned char> bytes = encodeJpeg(8, 6);
  Image image;
  ASSERT_TRUE(image.initWithImageData(bytes.data(), bytes.size()));
  EXPECT_EQ(image.getFileType(), Image::Format::JPG);
  EXPECT_EQ(image.getWidth(), 8);
  EXPECT_EQ(image.getHeight(), 6);
  // JPEG is lossy, so the value may be off by up to 3. It has no alpha channel either, and the
  // decoder fills in 255.
  EXPECT_NEAR(image.getData()[0], 200, 3);
  EXPECT_EQ(image.getData()[3], 255);
}

TEST(ImageTest, DamagedOrForeignDataIsRefused) {
  std::vector<unsigned char> png;
  {
    const std::vector<unsigned char> rgba = gradient(4, 4);
    Image source;
    ASSERT_TRUE(source.initWithRawData(rgba.data(), 4, 4));
    const std::string path = tempFile("engine_kinds_cut.png").string();
    ASSERT_TRUE(source.saveToFile(path));
    png = readAll(path);
    std::filesystem::remove(path);
  }
  std::vector<unsigned char> jpeg = encodeJpeg(8, 8);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // The last two begin like real pictures, so recognising the format is not enough to accept them.
  // The first 20 bytes of the JPEG hold the start marker and the JFIF segment, with no picture
  // data behind them.
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"png cut short", std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2)},
      {"jpeg header only", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size()));
    // A failed decoding leaves no size behind, and an image without pixels refuses to be saved.
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_FALSE(image.saveToFile("/tmp/never.png"));
  }
}

}  // namespace

namespace {

// A PNG of the gradient in the simplified writer's `format`.
std::vector<unsigned char> encodePng(int w, int h, png_uint_32 format) {
  std::vector<unsigned char> rgba = gradient(w, h);
  // Replaces gradient()'s two alpha values by ones that change from pixel to pixel: 21, 49, 77 and
  // so on, wrapping at 256.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<unsigned char>(i * 7);
  png_image image;
  // libpng's simplified interface requires the structure to be zeroed and its version set before
  // the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  // Written as RGBA, read back in the wanted format, written again: no colour-map argument needed.
  png_alloc_size_t size = 0;
  // With a null buffer the call only reports the size needed; the second call writes the bytes.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::vector<unsigned char> first(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, first.data(), &size, 0, rgba.data(), 0, nullptr));
  png_image read;
  std::memset(&read, 0, sizeof read);
  read.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&read, first.data(), size));
  // Must stand between the begin and finish calls: begin fills in the file's own format, and the
  // size macros below as well as the conversion in finish go by the value set here.
  read.format = format;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(read));
  std::vector<unsigned char> colormap(PNG_IMAGE_COLORMAP_SIZE(read));
  EXPECT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, colormap.data()));
  png_alloc_size_t outSize = 0;
  // Only a palette format has a colour map to write. For the others the writer gets null.
  const void* map = (format & PNG_FORMAT_FLAG_COLORMAP) ? colormap.data() : nullptr;
  // The structure still describes the pixels just read, with their size, format and number of
  // palette entries, so it serves for writing as well.
  EXPECT_TRUE(png_image_write_to_memory(&read, nullptr, &outSize, 0, pixels.data(), 0, map));
  std::vector<unsigned char> out(outSize);
  EXPECT_TRUE(png_image_write_to_memory(&read, out.data(), &outSize, 0, pixels.data(), 0, map));
  out.resize(outSize);
  return out;
}

}  // namespace

// The header alone gives the size and alpha; a PNG read a row at a time gives exactly the rows the
// whole decoding gives, and the kinds the whole decoding would convert are left to it.
TEST(ImageTest, HeadersAndRowByRowDecoding) {
  // The rows flag says whether ImageRows takes this kind. A refusal is the expected result for the
  // grey and palette pictures, not an error.
  struct Case {
    const char* name;
    png_uint_32 format;
    bool alpha, rows;
  };
  for (const Case& c : {Case{"rgba", PNG_FORMAT_RGBA, true, true}, Case{"rgb", PNG_FORMAT_RGB, false, true},
                        Case{"grey", PNG_FORMAT_GRAY, false, false}, Case{"grey alpha", PNG_FORMAT_GA, true, false},
                        Case{"palette", PNG_FORMAT_RGBA_COLORMAP, true, false}}) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> png = encodePng(13, 9, c.format);
    int w = 0, h = 0;
    // Starts as the opposite of the expected answer, so the check fails if readHeader leaves it
    // unwritten.
    bool alpha = !c.alpha;
    ASSERT_TRUE(engine::Image::readHeader(png.data(), png.size(), w, h, alpha));
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(alpha, c.alpha);
    engine::Image whole;
    ASSERT_TRUE(whole.initWithImageData(png.data(), png.size()));
    engine::ImageRows rows;
    ASSERT_EQ(rows.open(png.data(), png.size()), c.rows);
    if (!c.rows) continue;
    // Four bytes a pixel for the RGB picture too, since the rows are compared with the RGBA pixels
    // of the whole decoding: row y starts at byte y * 52.
    std::vector<unsigned char> row(13 * 4);
    for (int y = 0; y < 9; ++y) {
      ASSERT_TRUE(rows.next(row.data())) << y;
      EXPECT_EQ(std::memcmp(row.data(), whole.getData() + y * 13 * 4, row.size()), 0) << y;
    }
    // After the ninth row there is nothing left, and next() says so instead of repeating a row.
    EXPECT_FALSE(rows.next(row.data()));
  }
  const std::vector<unsigned char> jpeg = encodeJpeg(6, 4);
  int w = 0, h = 0;
  bool alpha = true;
  ASSERT_TRUE(engine::Image::readHeader(jpeg.data(), jpeg.size(), w, h, alpha));
  // Checks both sizes in one number: width 6 and height 4 give 604.
  EXPECT_EQ(w * 100 + h, 604);
  EXPECT_FALSE(alpha);
  EXPECT_FALSE(engine::ImageRows().open(jpeg.data(), jpeg.size()));
}

// A PNG cut short opens (its header is whole) and stops at the rows it lacks, without a crash.
TEST(ImageTest, RowsOfACutPngStopWhereItEnds) {
  std::vector<unsigned char> png = encodePng(64, 64, PNG_FORMAT_RGBA);
  png.resize(png.size() / 2);
  engine::ImageRows rows;
  ASSERT_TRUE(rows.open(png.data(), png.size()));
  std::vector<unsigned char> row(64 * 4);
  int read = 0;
  while (rows.next(row.data())) ++read;
  EXPECT_LT(read, 64);
  // Once it has failed, next() keeps failing on a further call.
  EXPECT_FALSE(rows.next(row.data()));
  // Only the first half of the PNG signature; the other bytes are zero. A matching start alone
  // must not pass for a header.
  const unsigned char noise[32] = {0x89, 'P', 'N', 'G'};
  int w = 0, h = 0;
  bool alpha = false;
  EXPECT_FALSE(engine::Image::readHeader(noise, sizeof noise, w, h, alpha));
}
