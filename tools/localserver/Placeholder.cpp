// Placeholder.cpp - the portraits, read once from the build's art, and the generated square picture,
// encoded with libpng into memory.
#include "tools/localserver/Placeholder.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "tools/localserver/Files.h"

namespace localserver {

namespace {

// Gives every id a PNG that stays the same between calls. portraitPicture() picks one of the
// portraits by the id's hash and falls back to placeholderPicture(), which draws a square in
// colours taken from that hash. The portraits are read on first use and shared under a mutex;
// setPortraitFolder() drops them, so the next call reads the new folder.
constexpr size_t kMaxPortraitBytes = size_t{1} << 20;

uint32_t hashOf(const std::string& id) {
  uint32_t hash = 2166136261u;  // FNV-1a: the same id always gets the same picture
  for (const char c : id) {
    // The product wraps modulo 2^32 by design, and the cast makes bytes above 127 hash alike
    // whether char is signed or not.
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash;
}

struct Portraits {
  std::mutex mutex;
  std::filesystem::path folder = VOQ_PORTRAIT_DIR;
  // Kept apart from `pictures` so that a folder without portraits is not read again on each call.
  bool loaded = false;
  std::vector<std::string> pictures;  // in name order, so an id keeps its portrait between runs
};

Portraits& portraits() {
  static Portraits instance;
  return instance;
}

std::vector<std::string> readPortraits(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error_code a missing folder gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("portrait_", 0) == 0 && entry.path().extension() == ".png") files.push_back(entry.path());
  }
  // Directory order is unspecified, and the index picked from the hash relies on a fixed one.
  std::sort(files.begin(), files.end());
  std::vector<std::string> pictures;
  for (const std::filesystem::path& file : files) {
    if (std::optional<std::string> png = readRegularFile(file, kMaxPortraitBytes); png && !png->empty())
      pictures.push_back(std::move(*png));
  }
  return pictures;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Given to libpng because its default flush would treat the string as a FILE.
void noFlush(png_structp) {}

}  // namespace

void setPortraitFolder(const std::filesystem::path& folder) {
  Portraits& all = portraits();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.folder = folder;
  all.loaded = false;
  all.pictures.clear();
}

std::string portraitPicture(const std::string& id) {
  Portraits& all = portraits();
  {
    // Held while loading, so first calls at the same time read the folder once; released before
    // any drawing.
    std::lock_guard<std::mutex> lock(all.mutex);
    if (!all.loaded) {
      all.pictures = readPortraits(all.folder);
      all.loaded = true;
    }
    if (!all.pictures.empty()) return all.pictures[hashOf(id) % all.pictures.size()];
  }
  return placeholderPicture(id);
}

std::string placeholderPicture(const std::string& id, int size) {
  const uint32_t hash = hashOf(id);
  // Seven bits per channel give 64 to 191, so the 60 added for the inner square reaches 251 at
  // most and still fits a byte.
  const png_byte base[3] = {static_cast<png_byte>(64 + (hash & 0x7f)),
                            static_cast<png_byte>(64 + ((hash >> 8) & 0x7f)),
                            static_cast<png_byte>(64 + ((hash >> 16) & 0x7f))};
  std::vector<png_byte> pixels(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A lighter inner square, so the picture reads as an avatar frame.
      const bool inner = x > size / 5 && x < size - size / 5 && y > size / 5 && y < size - size / 5;
      for (int ch = 0; ch < 3; ++ch) {
        pixels[(static_cast<size_t>(y) * size + x) * 3 + ch] =
            inner ? static_cast<png_byte>(base[ch] + 60) : base[ch];
      }
    }
  }

  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return {};
  }
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the caller then gets an empty string.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * size * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace localserver
