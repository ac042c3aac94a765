// GlyphAtlas.cpp - FreeType rasterising (with the stroker for outlines) and shelf packing.
#include "engine/render/GlyphAtlas.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <set>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/FontMetrics.h"

namespace engine {

// Turns a font, size, outline and codepoint into a letter cached for good, with a place in a page.
// On a miss, glyph() picks a face, has FreeType rasterise the letter, takes a spot from place()
// and fills the block that wait() opens there. Blocks stay on their page until takeWaiting() hands
// them over, joined where they touch. Letters and pictures share one shelf position, so only the
// last page is ever filled.
const char* const GlyphAtlas::kSystemFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// The initialiser runs once, so a failed start leaves null for the whole process; face() then
// makes entries without a face.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

void logOnce(const std::string& key, const std::string& line) {
  static std::set<std::string> seen;
  if (seen.insert(key).second) logLine(line);
}

}  // namespace

struct GlyphAtlas::Face {
  // FreeType reads a memory face from the caller's buffer without copying it, so the bytes must
  // outlive the face. They do: the destructor's body runs before the members are released.
  std::shared_ptr<const std::vector<char>> bytes;  // shared with the font's metrics
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

GlyphAtlas::GlyphAtlas() = default;
// Defaulted here, where Face is complete, because the map's unique_ptr has to delete it.
GlyphAtlas::~GlyphAtlas() = default;

// The entry returned is never null, but its face may be. A font that cannot be read is stored as
// well, so it is tried only once.
GlyphAtlas::Face* GlyphAtlas::face(const std::string& fontFile) {
  const std::string path = fontFile.empty() ? kSystemFontPath : fontFile;
  auto found = faces_.find(path);
  if (found != faces_.end()) return found->second.get();
  auto entry = std::make_unique<Face>();
  if (library() != nullptr) {
    entry->bytes = FontMetricsCache::fontBytes(path);
    if (!entry->bytes->empty() &&
        FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(entry->bytes->data()),
                           static_cast<FT_Long>(entry->bytes->size()), 0, &entry->face) != 0) {
      entry->face = nullptr;
    }
  }
  if (!entry->face)
    logOnce("font:" + path, "GlyphAtlas: cannot read the font " + path + "; using the system face");
  Face* raw = entry.get();
  faces_[path] = std::move(entry);
  return raw;
}

// FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 20.5 becomes 1312.
// This changes the size set on the shared face, which glyph() sets again before it loads a letter.
float GlyphAtlas::ascender(const std::string& fontFile, float size) {
  Face* f = face(fontFile);
  if (!f->face && !fontFile.empty()) f = face("");
  if (!f->face || FT_Set_Char_Size(f->face, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72) != 0)
    return size * 0.9f;
  return static_cast<float>(f->face->size->metrics.ascender) / 64.0f;
}

// Fills shelves from left to right with a one-pixel gap: after a 10 x 12 letter at (1, 1) the next
// goes to x = 12, and the shelf below starts at y = 14 if nothing taller follows. The largest side
// is 1022, as 1 + 1022 + 1 just fills a page.
bool GlyphAtlas::place(int width, int height, int& page, int& x, int& y) {
  if (width > kPageSize - 2 || height > kPageSize - 2) return false;
  if (pages_.empty()) {
    pages_.emplace_back();
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
  }
  if (shelfX_ + width + 1 > kPageSize) {
    shelfX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  // Checked for every letter, not just on a new shelf, since a taller one may not fit below the
  // current shelf's top.
  if (shelfY_ + height + 1 > kPageSize) {
    pages_.emplace_back();
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
  }
  page = static_cast<int>(pages_.size()) - 1;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += width + 1;
  shelfHeight_ = std::max(shelfHeight_, height);
  return true;
}

// The block starts one pixel before the letter and is two larger: 10 x 12 at (1, 1) gives 12 x 14
// at (0, 0). The reference holds until the next wait() on the same page.
GlyphAtlas::Block& GlyphAtlas::wait(Page& page, int x, int y, int width, int height) {
  Block& block = page.waiting.emplace_back();
  block.x = x - 1;
  block.y = y - 1;
  block.width = width + 2;
  block.height = height + 2;
  block.rgba.assign(static_cast<size_t>(block.width) * block.height * 4, 0);
  page.usedRows = std::max(page.usedRows, block.y + block.height);
  return block;
}

namespace {

// Coordinates count the ring, so a letter's own first pixel is (1, 1).
unsigned char* pixelAt(GlyphAtlas::Block& block, int x, int y) {
  return &block.rgba[(static_cast<size_t>(y) * block.width + x) * 4];
}

// The blocks of letters placed side by side on a shelf as one block. What lies under the shorter
// letters stays empty: a shelf's columns belong to the letter placed in them.
GlyphAtlas::Block joined(std::vector<GlyphAtlas::Block>::iterator from, std::vector<GlyphAtlas::Block>::iterator to) {
  GlyphAtlas::Block run;
  run.x = from->x;
  run.y = from->y;
  run.width = (to - 1)->x + (to - 1)->width - from->x;
  for (auto b = from; b != to; ++b) run.height = std::max(run.height, b->height);
  run.rgba.assign(static_cast<size_t>(run.width) * run.height * 4, 0);
  // Neighbours overlap by one column, but it is empty ring in both, so a later copy wipes nothing.
  for (auto b = from; b != to; ++b)
    for (int row = 0; row < b->height; ++row)
      std::copy_n(pixelAt(*b, 0, row), static_cast<size_t>(b->width) * 4, pixelAt(run, b->x - run.x, row));
  return run;
}

}  // namespace

// Relies on the blocks waiting in the order they were placed: only consecutive ones are compared.
std::vector<GlyphAtlas::Block> GlyphAtlas::takeWaiting(Page& page) {
  std::vector<Block> out;
  auto& waiting = page.waiting;
  for (auto from = waiting.begin(); from != waiting.end();) {
    // The next letter on the same shelf begins where this one's ring ends (the two rings share the gap).
    auto to = from + 1;
    while (to != waiting.end() && to->y == from->y && to->x == (to - 1)->x + (to - 1)->width - 1) ++to;
    if (to - from == 1)
      out.push_back(std::move(*from));
    else
      out.push_back(joined(from, to));
    from = to;
  }
  waiting.clear();
  waiting.shrink_to_fit();
  return out;
}

AtlasGlyph GlyphAtlas::addPicture(int width, int height, const unsigned char* rgba) {
  AtlasGlyph out;
  if (!place(width, height, out.page, out.x, out.y)) return out;
  out.present = true;
  out.width = width;
  out.height = height;
  Block& block = wait(pages_[static_cast<size_t>(out.page)], out.x, out.y, width, height);
  for (int row = 0; row < height; ++row)
    std::copy(rgba + row * width * 4, rgba + (row + 1) * width * 4, pixelAt(block, 1, row + 1));
  return out;
}

// The number is an index into fontFiles_, from which nothing is removed; glyph() looks the file up
// by it.
int GlyphAtlas::fontId(const std::string& fontFile) {
  auto found = fontIds_.find(fontFile);
  if (found != fontIds_.end()) return found->second;
  const int id = static_cast<int>(fontFiles_.size());
  fontFiles_.push_back(fontFile);
  fontIds_.emplace(fontFile, id);
  return id;
}

const AtlasGlyph& GlyphAtlas::glyph(const std::string& fontFile, float size, char32_t codepoint,
                                    int outline) {
  return glyph(fontId(fontFile), size, codepoint, outline);
}

const AtlasGlyph& GlyphAtlas::glyph(int id, float size, char32_t codepoint, int outline) {
  const int pixelSize = std::max(1, static_cast<int>(std::lround(size)));
  // Codepoint in bits 0-20, outline in 21-27, size in 28-43, font above. Font 2, size 24, outline
  // 1 and 'A' give 0x200180200041.
  const uint64_t key = (static_cast<uint64_t>(id) << 44) | (static_cast<uint64_t>(pixelSize & 0xffff) << 28) |
                       (static_cast<uint64_t>(outline & 0x7f) << 21) | (codepoint & 0x1fffff);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  // Stored before rasterising, so a letter that fails is remembered as missing and not tried
  // again. References to the map's values survive its growth.
  AtlasGlyph& out = glyphs_[key];
  const std::string& fontFile = fontFiles_[static_cast<size_t>(id)];

  // The label's face, else the system face when it lacks the letter.
  FT_Face ft = face(fontFile)->face;
  // Index 0 means the face lacks the letter. The system face takes over only if it has it.
  if (!ft || FT_Get_Char_Index(ft, codepoint) == 0) {
    FT_Face system = face("")->face;
    if (system && FT_Get_Char_Index(system, codepoint) != 0) ft = system;
  }
  if (!ft || FT_Get_Char_Index(ft, codepoint) == 0) return out;
  if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize)) != 0) return out;
  if (FT_Load_Glyph(ft, FT_Get_Char_Index(ft, codepoint), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
    return out;
  // Taken before stroking, so an outlined letter advances as far as the plain one.
  out.advance = static_cast<float>(ft->glyph->advance.x) / 64.0f;

  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(ft->glyph, &glyph) != 0) return out;
  if (outline > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library(), &stroker) == 0) {
      FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
      // Takes the outer border alone, which fills as a grown letter, not a hollow ring. The
      // stroked glyph replaces the original, which is freed.
      FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
      FT_Stroker_Done(stroker);
    }
  }
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(glyph);
    return out;
  }
  auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  out.present = true;
  out.left = static_cast<float>(bitmapGlyph->left);
  out.top = static_cast<float>(bitmapGlyph->top);
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  // A blank letter takes no room on the shelf, yet stays present so that its advance counts.
  if (out.width > 0 && out.height > 0 && place(out.width, out.height, out.page, out.x, out.y)) {
    Block& block = wait(pages_[static_cast<size_t>(out.page)], out.x, out.y, out.width, out.height);
    for (int row = 0; row < out.height; ++row) {
      // Rows are stepped by the pitch, which may be more than the width.
      const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
      unsigned char* dst = pixelAt(block, 1, row + 1);
      for (int col = 0; col < out.width; ++col) {
        const unsigned char a = src[col];
        dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = dst[col * 4 + 3] = a;
      }
    }
  } else {
    out.width = out.height = 0;  // a blank letter, or one too large for a page
  }
  FT_Done_Glyph(glyph);
  return out;
}

}  // namespace engine
