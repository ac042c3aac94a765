// TextLayout.h - lays a text out in lines and letters: word wrap at a width, explicit line breaks,
// horizontal and vertical alignment. Labels build their letter sprites from the result.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// One letter as a font gives it; positions are in points, y grows upwards from the line's top.
struct GlyphBox {
  float advance = 0.0f;
  float width = 0.0f;  // the drawn box
  float height = 0.0f;
  float xOffset = 0.0f;  // from the pen to the box's left edge
  float yOffset = 0.0f;  // from the line's top down to the box's top edge
  bool drawn = true;     // false for blanks: no letter sprite
  // Where the picture of the letter sits in its font texture (bitmap fonts).
  float srcX = 0.0f, srcY = 0.0f;
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual GlyphBox glyph(char32_t codepoint) = 0;
  virtual float kerning(char32_t left, char32_t right) {
    (void)left;
    (void)right;
    return 0.0f;
  }
  virtual float lineHeight() = 0;
};

struct LaidLetter {
  char32_t codepoint = 0;
  bool drawn = false;
  float x = 0.0f, y = 0.0f;  // centre of the letter's box, in the text's own coordinates (origin bottom left)
  float width = 0.0f, height = 0.0f;
  float srcX = 0.0f, srcY = 0.0f;
  int line = 0;
};

struct TextLayoutResult {
  std::vector<LaidLetter> letters;  // one per code point of the text, blanks included
  std::vector<float> lineWidths;
  float width = 0.0f;   // content size: the box when given, else the longest line
  float height = 0.0f;  // the box when given, else lines x line height
};

// maxLineWidth <= 0: no wrapping but at '\n'. boxWidth / boxHeight <= 0: as large as the text.
TextLayoutResult layoutText(const std::u32string& text, GlyphSource& font, float maxLineWidth, float boxWidth,
                            float boxHeight, TextHAlignment hAlign, TextVAlignment vAlign);

bool isBlank(char32_t codepoint);

}  // namespace engine
