// FontMetrics.h - glyph advances and line heights for labels and rich text: real ones from FreeType
// when the font file is there, else a fixed advance so layouts stay deterministic without fonts.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FontMetrics {
 public:
  // Metrics of `fontBytes` (a TrueType file's contents) at `size` points; null when FreeType cannot
  // read them.
  static std::shared_ptr<FontMetrics> fromTrueType(std::vector<char> fontBytes, float size);
  // The fallback: every letter `0.5 * size` wide, lines `1.2 * size` high.
  static std::shared_ptr<FontMetrics> fixed(float size);

  virtual ~FontMetrics() = default;
  virtual float advance(char32_t codepoint) = 0;
  // Kerning between two letters (0 for the fixed metrics).
  virtual float kerning(char32_t left, char32_t right) {
    (void)left;
    (void)right;
    return 0.0f;
  }
  float lineHeight() const { return lineHeight_; }
  float ascender() const { return ascender_; }
  float size() const { return size_; }
  bool isFixed() const { return fixed_; }

  float textWidth(const std::u32string& text);

 protected:
  float size_ = 0.0f;
  float lineHeight_ = 0.0f;
  float ascender_ = 0.0f;
  bool fixed_ = true;
};

// Loaded faces by (font file, size): a font is read and opened once per process.
class FontMetricsCache {
 public:
  // The font is read through the engine's file utilities (so a decrypting delegate applies).
  // Null when the file is missing or not a font.
  static std::shared_ptr<FontMetrics> trueType(const std::string& fontFile, float size);
  // trueType(), or the fixed metrics when that gives null.
  static std::shared_ptr<FontMetrics> trueTypeOrFixed(const std::string& fontFile, float size);
  static void clear();
  // A font file's bytes through the file layer; a file the layer turns into something that is no
  // font (a plain system font read through a decrypting layer) is read again as it is on disk.
  // Empty when there is no such file.
  static std::vector<char> readFontFile(const std::string& fontFile);
  // readFontFile's bytes, read once and shared by everyone who holds them (metrics and the glyph
  // atlas's faces alike): a font is in memory once.
  static std::shared_ptr<const std::vector<char>> fontBytes(const std::string& fontFile);
  // The bold face of `fontFile`'s family beside it in its folder (a file of the same family name with
  // the bold style and the same slant), as a path the file layer opens; "" when the face is bold
  // itself, is no font, or has no such sibling. Asked once per file.
  static std::string boldSiblingOf(const std::string& fontFile);
  // The font file a label draws `face` with, so the layout measures the letters that are drawn: the
  // file itself (its bold sibling when bold and there is one) when the file layer has it, else the
  // installed file of the system face the name stands for; "" when neither (fixed metrics then).
  static std::string fileOfFace(const std::string& face, bool bold);
};

}  // namespace engine

#include "engine/text/TextLayout.h"

namespace engine {

// Glyphs of a TrueType (or fixed) face for the text layout: each letter fills its advance and the line.
class TrueTypeGlyphs : public GlyphSource {
 public:
  explicit TrueTypeGlyphs(std::shared_ptr<FontMetrics> metrics) : metrics_(std::move(metrics)) {}
  GlyphBox glyph(char32_t codepoint) override {
    GlyphBox box;
    box.advance = metrics_->advance(codepoint);
    box.width = box.advance;
    box.height = metrics_->lineHeight();
    box.drawn = !isBlank(codepoint);
    return box;
  }
  float kerning(char32_t left, char32_t right) override { return metrics_->kerning(left, right); }
  float lineHeight() override { return metrics_->lineHeight(); }

 private:
  std::shared_ptr<FontMetrics> metrics_;
};

}  // namespace engine
