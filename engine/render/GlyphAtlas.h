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

  struct Page {
    std::vector<unsigned char> rgba;  // kPageSize x kPageSize x 4
    bool dirty = true;
    unsigned texture = 0;  // the renderer's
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
  // The face's ascender at the size (the system face's for an unreadable file).
  float ascender(const std::string& fontFile, float size);

 private:
  struct Face;
  Face* face(const std::string& fontFile);
  bool place(int width, int height, int& page, int& x, int& y);

  std::map<std::string, std::unique_ptr<Face>> faces_;
  std::map<std::string, int> fontIds_;
  std::vector<std::string> fontFiles_;
  // Keyed by font number, pixel size, outline and codepoint packed into one number.
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  std::vector<Page> pages_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
