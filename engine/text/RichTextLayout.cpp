// RichTextLayout.cpp - pieces are gathered per line, then lines are stacked from the top.
#include "engine/text/RichTextLayout.h"

#include <algorithm>

#include "engine/text/FontMetrics.h"
#include "engine/text/Utf8.h"

namespace engine {

// Turns styled elements into positioned pieces in two passes. The first walks the elements in
// order and appends text runs and images to the last entry of a list of lines, which tracks the
// width used and the tallest piece so far. Text is taken word by word into a pending run, which
// becomes a piece when the line breaks or the element ends, so a piece never mixes two elements.
// The second pass sums the line heights, shifts each line for the alignment and gives its pieces
// their final corners.
RichLayoutResult layoutRichText(
    const std::vector<RichElement>& elements, float width, TextHAlignment align,
    const std::function<void(const RichElement&, float& w, float& h)>& imageSize) {
  struct Line {
    std::vector<RichPiece> pieces;
    float width = 0;
    float height = 0;
  };
  std::vector<Line> lines(1);
  auto newLine = [&] { lines.emplace_back(); };
  // x is counted from the line's start here; the alignment shift and y have to wait until the
  // widths and heights of the lines are final.
  auto add = [&](RichPiece piece) {
    Line& line = lines.back();
    piece.x = line.width;
    piece.line = static_cast<int>(lines.size() - 1);
    line.width += piece.width;
    line.height = std::max(line.height, piece.height);
    line.pieces.push_back(std::move(piece));
  };

  for (size_t e = 0; e < elements.size(); ++e) {
    const RichElement& element = elements[e];
    if (element.type == RichElement::Type::NEWLINE) {
      auto metrics =
          FontMetricsCache::trueTypeOrFixed(FontMetricsCache::fileOfFace(element.style.face, false), element.style.size);
      // The break's own face sets a minimum height, so two breaks in a row leave a visible blank
      // line.
      lines.back().height = std::max(lines.back().height, metrics->lineHeight());
      newLine();
      continue;
    }
    if (element.type == RichElement::Type::IMAGE) {
      RichPiece piece;
      piece.type = RichElement::Type::IMAGE;
      piece.style = element.style;
      piece.imageSrc = element.imageSrc;
      piece.imageType = element.imageType;
      piece.element = e;
      float w = element.imageWidth, h = element.imageHeight;
      if (imageSize) imageSize(element, w, h);
      // A size still at -1 after the callback becomes 0, so the piece cannot pull the line's width
      // backwards.
      piece.width = std::max(0.0f, w);
      piece.height = std::max(0.0f, h);
      // Only a line that already has some width is left for a new one, so an image wider than the
      // limit overhangs its line instead of leaving an empty one above it.
      if (width > 0 && lines.back().width > 0 && lines.back().width + piece.width > width) newLine();
      add(std::move(piece));
      continue;
    }
    // A piece is measured in the face it is drawn with (a system face's file, the bold face when bold
    // and its family has one).
    auto metrics = FontMetricsCache::trueTypeOrFixed(
        FontMetricsCache::fileOfFace(element.style.face, element.style.bold), element.style.size);
    const std::u32string text = utf8ToUtf32(element.text);
    std::u32string run;  // letters of the current piece
    float runWidth = 0;
    auto flushRun = [&] {
      if (run.empty()) return;
      RichPiece piece;
      piece.type = RichElement::Type::TEXT;
      piece.style = element.style;
      piece.text = utf32ToUtf8(run);
      piece.element = e;
      piece.width = runWidth;
      piece.height = metrics->lineHeight();
      add(std::move(piece));
      run.clear();
      runWidth = 0;
    };
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == U'\n') {
        flushRun();
        lines.back().height = std::max(lines.back().height, metrics->lineHeight());
        newLine();
        ++i;
        continue;
      }
      // The next word with the blanks before it.
      size_t end = i;
      while (end < text.size() && text[end] != U'\n' && isBlank(text[end])) ++end;
      while (end < text.size() && !isBlank(text[end])) ++end;
      const std::u32string word = text.substr(i, end - i);
      const float wordWidth = metrics->textWidth(word);
      // The space taken so far: pieces already placed, including those of earlier elements, plus
      // the run not yet flushed.
      const float used = lines.back().width + runWidth;
      if (width > 0 && used > 0 && used + wordWidth > width) {
        flushRun();
        newLine();
        // A line does not start with the blanks that ended the previous one.
        size_t skip = 0;
        while (skip < word.size() && isBlank(word[skip])) ++skip;
        std::u32string rest = word.substr(skip);
        for (char32_t c : rest) {
          const float w = metrics->advance(c);
          // The test for a used width above 0 lets the first letter onto an empty line even when
          // it alone is wider than the limit.
          if (width > 0 && lines.back().width + runWidth > 0 && lines.back().width + runWidth + w > width) {
            flushRun();
            newLine();
          }
          run.push_back(c);
          runWidth += w;
        }
      } else if (width > 0 && used == 0 && wordWidth > width) {
        for (char32_t c : word) {
          const float w = metrics->advance(c);
          if (lines.back().width + runWidth > 0 && lines.back().width + runWidth + w > width) {
            flushRun();
            newLine();
          }
          run.push_back(c);
          runWidth += w;
        }
      } else {
        run += word;
        runWidth += wordWidth;
      }
      i = end;
    }
    flushRun();
  }
  // A break at the very end opens a line that nothing fills; it is dropped so that it does not
  // count in the result.
  if (lines.size() > 1 && lines.back().pieces.empty() && lines.back().height == 0) lines.pop_back();

  RichLayoutResult result;
  float total = 0, longest = 0;
  for (const Line& line : lines) {
    total += line.height;
    longest = std::max(longest, line.width);
  }
  result.width = width > 0 ? width : longest;
  result.height = total;
  result.lines = static_cast<int>(lines.size());
  // y grows upwards, so stacking starts at the total: heights 30 and 20 give a total of 50, a
  // first line with its bottom at 20 and a second at 0.
  float top = total;
  for (Line& line : lines) {
    const float bottom = top - line.height;
    // With a result width of 200 and a line of 120, centring shifts by 40 and right alignment by
    // 80.
    float shift = 0;
    if (align == TextHAlignment::CENTER) shift = (result.width - line.width) / 2;
    if (align == TextHAlignment::RIGHT) shift = result.width - line.width;
    for (RichPiece& piece : line.pieces) {
      piece.x += shift;
      piece.y = bottom;
      result.pieces.push_back(std::move(piece));
    }
    top = bottom;
  }
  return result;
}

}  // namespace engine
