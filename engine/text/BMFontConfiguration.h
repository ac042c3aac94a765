// BMFontConfiguration.h - the text form of bitmap-font description files (.fnt): glyph rectangles in
// the font picture, offsets, advances, kerning and the line height.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/text/TextLayout.h"

namespace engine {

struct BMFontChar {
  float x = 0, y = 0, width = 0, height = 0;
  float xOffset = 0, yOffset = 0, xAdvance = 0;
};

class BMFontConfiguration {
 public:
  // Null when the description cannot be read (no "common" line with a line height, or no chars).
  static std::shared_ptr<BMFontConfiguration> parse(const std::string& text);
  // Read through the engine's file layer, cached by file name; null when missing or unreadable.
  static std::shared_ptr<BMFontConfiguration> load(const std::string& fntFile);
  static void purgeCache();

  float lineHeight() const { return lineHeight_; }
  float fontSize() const { return fontSize_; }
  const std::string& pictureFile() const { return picture_; }  // relative to the .fnt's folder
  // The font picture's path as the texture cache knows it ("" without one).
  std::string picturePath(const std::string& fntFile) const;
  const BMFontChar* find(char32_t codepoint) const;
  float kerning(char32_t left, char32_t right) const;

 private:
  float lineHeight_ = 0;
  float fontSize_ = 0;
  std::string picture_;
  std::unordered_map<char32_t, BMFontChar> chars_;
  std::map<std::pair<char32_t, char32_t>, float> kerning_;
};

// Glyphs of a bitmap font for the text layout; a letter the font lacks takes no room and draws nothing.
class BMFontGlyphs : public GlyphSource {
 public:
  explicit BMFontGlyphs(std::shared_ptr<BMFontConfiguration> config) : config_(std::move(config)) {}
  GlyphBox glyph(char32_t codepoint) override;
  float kerning(char32_t left, char32_t right) override { return config_->kerning(left, right); }
  float lineHeight() override { return config_->lineHeight(); }

 private:
  std::shared_ptr<BMFontConfiguration> config_;
};

}  // namespace engine
