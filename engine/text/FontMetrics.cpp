// FontMetrics.cpp - FreeType faces opened from memory, with per-letter advances cached.
#include "engine/text/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/SystemFonts.h"

namespace engine {
namespace {

// Measures text for layout, either from FreeType faces or, when no font can be opened, from fixed
// proportions of the size. FontMetricsCache::trueType() looks for a face of that file and size,
// gets the file's bytes through fontBytes() and has openShared() build the metrics. The cache's
// mutex guards its maps and is released while files are read and faces opened; faceMutex() guards
// the FreeType calls on faces. The last part finds the bold file that belongs to a regular one by
// comparing the styles stored in the fonts.
class FixedMetrics : public FontMetrics {
 public:
  explicit FixedMetrics(float size) {
    size_ = size;
    // Size 20 gives a line height of 24, an ascender of 18 and, in advance(), 10 for each letter.
    lineHeight_ = std::round(size * 1.2f);
    ascender_ = std::round(size * 0.9f);
    fixed_ = true;
  }
  float advance(char32_t codepoint) override { return codepoint == U'\n' ? 0.0f : size_ * 0.5f; }
};

// Set up once, on the first call. Null when FreeType cannot start, so callers test the result
// before opening a face.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// FreeType faces are not thread safe; all face access goes through this lock.
std::mutex& faceMutex() {
  static std::mutex m;
  return m;
}

// Owns the face it is given and closes it in the destructor. The size must already be set on the
// face, since the constructor reads the scaled metrics.
class TrueTypeMetrics : public FontMetrics {
 public:
  TrueTypeMetrics(std::shared_ptr<const std::vector<char>> bytes, FT_Face face, float size)
      : bytes_(std::move(bytes)), face_(face) {
    size_ = size;
    fixed_ = false;
    // FreeType gives these in 1/64 pixel: 1216 means 19 pixels.
    lineHeight_ = static_cast<float>(face_->size->metrics.height) / 64.0f;
    ascender_ = static_cast<float>(face_->size->metrics.ascender) / 64.0f;
    // Some faces may report no usable height; lines would then fall on top of each other, so the
    // fixed proportion is used.
    if (lineHeight_ <= 0.0f) lineHeight_ = std::round(size * 1.2f);
  }
  ~TrueTypeMetrics() override {
    std::lock_guard<std::mutex> lock(faceMutex());
    // Runs before the members are destroyed, so bytes_ is still there while FreeType closes the
    // face.
    FT_Done_Face(face_);
  }
  float advance(char32_t codepoint) override {
    if (codepoint == U'\n') return 0.0f;
    // Also guards advances_. The lock must last until the advance is read, because loading another
    // glyph overwrites the face's single glyph slot.
    std::lock_guard<std::mutex> lock(faceMutex());
    auto found = advances_.find(codepoint);
    if (found != advances_.end()) return found->second;
    // Half the size stands in when the glyph cannot be loaded, and that value is cached like a
    // real one.
    float value = size_ * 0.5f;
    // A letter the font lacks maps to glyph 0, the font's "missing" glyph, and is measured with
    // that glyph's advance.
    const FT_UInt glyph = FT_Get_Char_Index(face_, codepoint);
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
      value = static_cast<float>(face_->glyph->advance.x) / 64.0f;
    }
    advances_[codepoint] = value;
    return value;
  }
  float kerning(char32_t left, char32_t right) override {
    std::lock_guard<std::mutex> lock(faceMutex());
    if (!FT_HAS_KERNING(face_)) return 0.0f;
    // Starts at zero, so a failed call means no kerning. Negative values pull the letters
    // together: -64 is one pixel less.
    FT_Vector delta{0, 0};
    FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right), FT_KERNING_DEFAULT,
                   &delta);
    return static_cast<float>(delta.x) / 64.0f;
  }

 private:
  // FreeType reads the face from this buffer for the face's whole life; the sizes of one file share it.
  std::shared_ptr<const std::vector<char>> bytes_;
  FT_Face face_;
  std::unordered_map<char32_t, float> advances_;
};

// faces holds strong references, so an opened size stays until clear() or until its entry is
// replaced. files holds weak ones: the bytes go away with the last face that uses them.
struct CacheState {
  std::mutex mutex;
  std::map<std::pair<std::string, int>, std::shared_ptr<FontMetrics>> faces;
  std::map<std::string, std::weak_ptr<const std::vector<char>>> files;  // read once for all its sizes
  std::map<std::string, std::string> boldSiblings;
};

std::shared_ptr<FontMetrics> openShared(std::shared_ptr<const std::vector<char>> fontBytes, float size) {
  // Null is the one failure signal here, covering empty bytes, a size that is not positive and
  // FreeType not starting.
  if (!fontBytes || fontBytes->empty() || size <= 0.0f || !library()) return nullptr;
  FT_Face face = nullptr;
  {
    std::lock_guard<std::mutex> lock(faceMutex());
    if (FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(fontBytes->data()),
                           static_cast<FT_Long>(fontBytes->size()), 0, &face) != 0) {
      return nullptr;
    }
    // The size is passed in 1/64 point, and at 72 dpi a point is a pixel: size 24 becomes 1536 and
    // gives 24 pixels.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72) != 0) {
      // No metrics object owns the face yet, so it has to be closed by hand.
      FT_Done_Face(face);
      return nullptr;
    }
  }
  return std::make_shared<TrueTypeMetrics>(std::move(fontBytes), face, size);
}

CacheState& cache() {
  static CacheState c;
  return c;
}

}  // namespace

float FontMetrics::textWidth(const std::u32string& text) {
  float width = 0.0f;
  // Kerning is added between neighbours: "AV" is the advance of A, the advance of V and kerning(A,
  // V). A newline does not start a new line here; the widths on both sides add up.
  for (size_t i = 0; i < text.size(); ++i) {
    width += advance(text[i]);
    if (i > 0) width += kerning(text[i - 1], text[i]);
  }
  return width;
}

std::shared_ptr<FontMetrics> FontMetrics::fixed(float size) { return std::make_shared<FixedMetrics>(size); }

std::shared_ptr<FontMetrics> FontMetrics::fromTrueType(std::vector<char> fontBytes, float size) {
  // The result does not enter the cache, so each call opens a new face.
  return openShared(std::make_shared<const std::vector<char>>(std::move(fontBytes)), size);
}

std::shared_ptr<FontMetrics> FontMetricsCache::trueType(const std::string& fontFile, float size) {
  // The size is keyed in hundredths, which avoids comparing floats: 12.5 becomes 1250, and 24.0
  // and 24.004 share 2400 and so the face opened first.
  const auto key = std::make_pair(fontFile, static_cast<int>(std::lround(size * 100.0f)));
  {
    std::lock_guard<std::mutex> lock(cache().mutex);
    auto found = cache().faces.find(key);
    if (found != cache().faces.end()) return found->second;
  }
  if (fontFile.empty() || !FileUtils::getInstance()->isFileExist(fontFile)) return nullptr;
  const std::shared_ptr<const std::vector<char>> bytes = fontBytes(fontFile);
  // fontBytes() returns an empty buffer, not null, for a file it cannot read.
  if (bytes->empty()) return nullptr;
  auto metrics = openShared(bytes, size);
  if (!metrics) {
    log("FontMetrics: %s is not a usable font", fontFile.c_str());
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(cache().mutex);
  // If two threads opened the same face at once, the later one replaces the earlier in the map;
  // the earlier lives on with its holder.
  cache().faces[key] = metrics;
  return metrics;
}

std::shared_ptr<const std::vector<char>> FontMetricsCache::fontBytes(const std::string& fontFile) {
  {
    std::lock_guard<std::mutex> lock(cache().mutex);
    // operator[] may add an empty entry here; lock() gives null for it, as for one whose bytes are
    // gone, and the file is then read.
    if (auto bytes = cache().files[fontFile].lock()) return bytes;
  }
  auto bytes = std::make_shared<const std::vector<char>>(readFontFile(fontFile));
  std::lock_guard<std::mutex> lock(cache().mutex);
  // Another thread may have read it meanwhile: theirs is kept, so one copy stays.
  if (auto theirs = cache().files[fontFile].lock()) return theirs;
  cache().files[fontFile] = bytes;
  return bytes;
}

std::shared_ptr<FontMetrics> FontMetricsCache::trueTypeOrFixed(const std::string& fontFile, float size) {
  auto metrics = trueType(fontFile, size);
  return metrics ? metrics : FontMetrics::fixed(size);
}

namespace {

bool looksLikeFont(const std::vector<char>& bytes) {
  if (bytes.size() < 4) return false;
  const std::string tag(bytes.data(), 4);
  // The length 4 is needed because the first signature starts with a zero byte, where a plain C
  // string would end.
  return tag == std::string("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf" ||
         tag == "wOFF";
}

}  // namespace

// Tries the engine's file layer first and the file on disk second, if the first result does not
// start like a font. When neither does, the file layer's bytes are returned, possibly empty, and
// opening the face decides.
std::vector<char> FontMetricsCache::readFontFile(const std::string& fontFile) {
  const Data data = FileUtils::getInstance()->getDataFromFile(fontFile);
  std::vector<char> bytes;
  if (!data.isNull())
    bytes.assign(reinterpret_cast<const char*>(data.getBytes()),
                 reinterpret_cast<const char*>(data.getBytes()) + data.getSize());
  if (looksLikeFont(bytes)) return bytes;
  const std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile);
  std::ifstream in(path.empty() ? fontFile : path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<char> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return looksLikeFont(plain) ? plain : bytes;
}

namespace {

struct FaceStyle {
  std::string family;
  bool bold = false;
  bool italic = false;
};

// Opens a temporary face just to read its names and flags, so the bytes need to last only for the
// call. Of a font collection, only the first face is examined.
std::optional<FaceStyle> styleOf(const std::vector<char>& bytes) {
  if (bytes.empty() || !library()) return std::nullopt;
  std::lock_guard<std::mutex> lock(faceMutex());
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                         static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
    return std::nullopt;
  FaceStyle style;
  style.family = face->family_name ? face->family_name : "";
  style.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  style.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  FT_Done_Face(face);
  return style;
}

std::string findBoldSibling(const std::string& fontFile) {
  const auto own = styleOf(FontMetricsCache::readFontFile(fontFile));
  // A face that is already bold needs no sibling, and one without a family name cannot be matched.
  // An empty string means "none" throughout.
  if (!own || own->bold || own->family.empty()) return "";
  const std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
  if (full.empty()) return "";
  const std::filesystem::path folder = std::filesystem::path(full).parent_path();
  std::error_code ec;
  std::vector<std::filesystem::path> candidates;
  // With ec, a folder that cannot be opened gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // The comparison is case-sensitive, so a file ending in ".TTF" is not considered.
    const std::string ending = entry.path().extension().string();
    if (entry.is_regular_file(ec) && (ending == ".ttf" || ending == ".otf")) candidates.push_back(entry.path());
  }
  std::sort(candidates.begin(), candidates.end());  // the same choice on every machine
  for (const auto& candidate : candidates) {
    if (candidate == std::filesystem::path(full)) continue;
    // The sibling is named as the game names the first face: the same folder under the search path.
    const std::string name =
        (std::filesystem::path(fontFile).parent_path() / candidate.filename()).generic_string();
    const auto style = styleOf(FontMetricsCache::readFontFile(name));
    // Family and slant must match as well as weight, so a regular face does not get a bold italic
    // or another family's bold.
    if (style && style->bold && style->italic == own->italic && style->family == own->family) return name;
  }
  return "";
}

}  // namespace

std::string FontMetricsCache::boldSiblingOf(const std::string& fontFile) {
  {
    std::lock_guard<std::mutex> lock(cache().mutex);
    auto found = cache().boldSiblings.find(fontFile);
    if (found != cache().boldSiblings.end()) return found->second;
  }
  const std::string sibling = fontFile.empty() ? "" : findBoldSibling(fontFile);
  std::lock_guard<std::mutex> lock(cache().mutex);
  // "None" is stored too, because a search may read many fonts in the folder; it is not repeated
  // until clear().
  cache().boldSiblings[fontFile] = sibling;
  return sibling;
}

std::string FontMetricsCache::fileOfFace(const std::string& face, bool bold) {
  // A face that is not a file is taken as a system font name, and the bold wish is passed on to
  // that lookup.
  if (face.empty() || !FileUtils::getInstance()->isFileExist(face)) return systemFontFile(face, bold);
  const std::string bolder = bold ? boldSiblingOf(face) : "";
  // Without a bold sibling the regular file is returned, so a bold request can end in a face that
  // is not bold.
  return bolder.empty() ? face : bolder;
}

void FontMetricsCache::clear() {
  std::lock_guard<std::mutex> lock(cache().mutex);
  // Dropping the last reference to a face runs its destructor, which takes faceMutex() while the
  // cache's mutex is held. Code holding faceMutex() must therefore not lock the cache, or the two
  // could deadlock. Metrics already handed out stay usable.
  cache().faces.clear();
  cache().files.clear();
  cache().boldSiblings.clear();
}

}  // namespace engine
