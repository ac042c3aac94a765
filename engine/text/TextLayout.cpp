// TextLayout.cpp - greedy word wrap; a word wider than the line is broken between letters.
#include "engine/text/TextLayout.h"

#include <algorithm>

namespace engine {

// Places a text's letters in two passes. The first moves a pen along the text, breaks lines at
// newlines or before words that would pass the limit, and records each letter's pen position, its
// line and the line widths. The second needs those finished widths and the line count to align the
// lines in the box and turn pen positions into letter centres. Blanks stay in the result but are
// marked as not drawn.
bool isBlank(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x3000 || c == 0xA0;
}

TextLayoutResult layoutText(const std::u32string& text, GlyphSource& font, float maxLineWidth, float boxWidth,
                            float boxHeight, TextHAlignment hAlign, TextVAlignment vAlign) {
  TextLayoutResult result;
  const float lineHeight = font.lineHeight();
  // The explicit limit comes first, then the box width; 0 turns wrapping off.
  const float wrapAt = maxLineWidth > 0.0f ? maxLineWidth : (boxWidth > 0.0f ? boxWidth : 0.0f);
  std::vector<GlyphBox> boxes;
  boxes.reserve(text.size());
  for (char32_t c : text) boxes.push_back(font.glyph(c));

  // Pen positions per letter, line by line.
  std::vector<float> penX(text.size(), 0.0f);
  std::vector<int> lineOf(text.size(), 0);
  int line = 0;
  float pen = 0.0f;
  size_t lineStart = 0;
  // Kerning applies only between letters of the same line, so the first letter of a line starts at
  // pen 0.
  auto place = [&](size_t i) {
    if (i > lineStart && i > 0) pen += font.kerning(text[i - 1], text[i]);
    penX[i] = pen;
    lineOf[i] = line;
    pen += boxes[i].advance;
  };
  std::vector<float> widths;
  // Takes the furthest right edge of a non-blank letter, so blanks between words still count
  // through the letters after them.
  auto lineWidth = [&](size_t from, size_t to) {  // [from, to), trailing blanks not counted
    float w = 0.0f;
    for (size_t k = from; k < to; ++k)
      if (!isBlank(text[k])) w = std::max(w, penX[k] + boxes[k].advance);
    return w;
  };
  // Call this only once the letters before `at` are placed, because the width is read from their
  // pen positions.
  auto newLine = [&](size_t at) {
    widths.push_back(lineWidth(lineStart, at));
    ++line;
    pen = 0.0f;
    lineStart = at;
  };

  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (c == U'\n') {
      // The newline itself gets a place on the line it ends, which keeps one result letter per
      // code point.
      place(i);
      newLine(i + 1);
      ++i;
      continue;
    }
    if (isBlank(c)) {
      place(i);
      ++i;
      continue;
    }
    // A word: letters up to the next blank.
    size_t end = i;
    float wordWidth = 0.0f;
    while (end < text.size() && !isBlank(text[end])) wordWidth += boxes[end++].advance;
    // At a limit of 100, with the pen at 70, a word of 40 moves down; the blanks before it stay
    // behind.
    if (wrapAt > 0.0f && pen > 0.0f && pen + wordWidth > wrapAt) newLine(i);
    for (size_t k = i; k < end; ++k) {
      // Breaks a word too wide for a line: eight letters of 10 at a limit of 35 split into 3, 3
      // and 2.
      if (wrapAt > 0.0f && pen > 0.0f && pen + boxes[k].advance > wrapAt) newLine(k);
      place(k);
    }
    i = end;
  }
  widths.push_back(lineWidth(lineStart, text.size()));

  const int lines = static_cast<int>(widths.size());
  const float textHeight = lineHeight * static_cast<float>(lines);
  float longest = 0.0f;
  for (float w : widths) longest = std::max(longest, w);
  result.width = boxWidth > 0.0f ? boxWidth : longest;
  result.height = boxHeight > 0.0f ? boxHeight : textHeight;
  result.lineWidths = widths;

  float top = result.height;  // the first line's top edge
  if (boxHeight > 0.0f) {
    // For a box of 100 and a text of 60, the top edge is at 80 when centred, leaving 20 above and
    // below, and at 60 for bottom alignment.
    if (vAlign == TextVAlignment::CENTER) top = (result.height + textHeight) / 2.0f;
    if (vAlign == TextVAlignment::BOTTOM) top = textHeight;
  }
  result.letters.resize(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    const int l = lineOf[k];
    float shift = 0.0f;
    if (hAlign == TextHAlignment::CENTER) shift = (result.width - widths[static_cast<size_t>(l)]) / 2.0f;
    if (hAlign == TextHAlignment::RIGHT) shift = result.width - widths[static_cast<size_t>(l)];
    LaidLetter& out = result.letters[k];
    const GlyphBox& box = boxes[k];
    out.codepoint = text[k];
    out.drawn = box.drawn && !isBlank(text[k]);
    out.line = l;
    out.width = box.width;
    out.height = box.height;
    out.srcX = box.srcX;
    out.srcY = box.srcY;
    const float lineTop = top - lineHeight * static_cast<float>(l);
    // Offsets lead to the box's left and top edges; half its size is then added or taken off,
    // since x and y name the centre.
    out.x = shift + penX[k] + box.xOffset + box.width / 2.0f;
    out.y = lineTop - box.yOffset - box.height / 2.0f;
  }
  return result;
}

}  // namespace engine
