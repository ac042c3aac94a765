// GlyphAtlas.h - letters rasterised by FreeType into atlas pages (white, premultiplied alpha), plain
// or outlined, for the renderer to upload and draw. A font that cannot be read falls back to the
// system face; a letter no face has is reported missing (drawn as nothing).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct AtlasGlyph {
  bool present = false;
  int page = 0;
  int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels (row 0 at the top)
  float left = 0, top = 0;                  // bitmap's offset from the pen and the baseline (y up)
  float advance = 0;
};

class GlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  // The face used when a label names none (system font) or its own cannot be read.
  static const char* const kSystemFontPath;

  // Pixels placed in a page and not yet sent, with a ring of empty pixels around them (what
  // filtering reads beside a letter): (x, y) is the ring's top-left corner in the page.
  struct Block {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned char> rgba;  // width x height x 4, row 0 at the top
  };

  // A page's pixels live in the renderer's texture alone: only what was placed since it last took
  // them waits here.
  struct Page {
    std::vector<Block> waiting;
    int usedRows = 0;      // rows from here down hold nothing yet
    unsigned texture = 0;  // the renderer's
    bool changed() const { return !waiting.empty(); }
  };

  GlyphAtlas();
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // `fontFile` as the file layer resolves it ("" for the system face); size in pixels; outline in
  // pixels (0 for the plain letter).
  const AtlasGlyph& glyph(const std::string& fontFile, float size, char32_t codepoint, int outline = 0);
  // The same through the font's number (see fontId): no string is compared per letter.
  const AtlasGlyph& glyph(int fontId, float size, char32_t codepoint, int outline = 0);
  // A small number standing for the font file, stable for the atlas's life.
  int fontId(const std::string& fontFile);
  // A small picture of the renderer's own (RGBA, premultiplied, row 0 at the top) kept in a page, so
  // solid shapes and placeholders batch with text.
  AtlasGlyph addPicture(int width, int height, const unsigned char* rgba);
  std::vector<Page>& pages() { return pages_; }
  // What waits in the page, letters side by side on a shelf joined into one block, and the page
  // then holds nothing waiting. Each block covers only pixels that belong to its own letters or to
  // the empty gaps between letters, so blocks sent in any order never cover an earlier letter.
  static std::vector<Block> takeWaiting(Page& page);
  // The face's ascender at the size (the system face's for an unreadable file).
  float ascender(const std::string& fontFile, float size);

 private:
  struct Face;
  Face* face(const std::string& fontFile);
  bool place(int width, int height, int& page, int& x, int& y);
  // A block for the pixels at (x, y), its ring empty; the caller fills its inside.
  static Block& wait(Page& page, int x, int y, int width, int height);

  std::map<std::string, std::unique_ptr<Face>> faces_;
  std::map<std::string, int> fontIds_;
  std::vector<std::string> fontFiles_;
  // Keyed by font number, pixel size, outline and codepoint packed into one number.
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  std::vector<Page> pages_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
