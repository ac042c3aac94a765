// RichTextLayout.h - lays rich-text elements out in lines at a fixed width, wrapping between words.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/text/RichTextMarkup.h"
#include "engine/text/TextLayout.h"

namespace engine {

struct RichPiece {
  RichElement::Type type = RichElement::Type::TEXT;
  RichStyle style;
  std::string text;  // TEXT: the part of a run on one line
  std::string imageSrc;
  int imageType = 0;
  size_t element = 0;  // index of the element it came from
  float x = 0, y = 0;  // bottom-left corner, origin at the layout's bottom left
  float width = 0, height = 0;
  int line = 0;
};

struct RichLayoutResult {
  std::vector<RichPiece> pieces;
  float width = 0, height = 0;
  int lines = 0;
};

// imageSize gives an image element's size (its own picture's when the element gives -1).
// width <= 0: no wrapping but at <br/>.
RichLayoutResult layoutRichText(const std::vector<RichElement>& elements, float width, TextHAlignment align,
                                const std::function<void(const RichElement&, float& w, float& h)>& imageSize);

}  // namespace engine
