// RichTextMarkup.h - the small XML-like markup of rich texts, read into styled runs and images.
//
// Tags: <font color='#rrggbb' face='file.ttf' size='30'>, <b>, <i>, <u>, <del>, <br/>,
// <img src='name' type='0|1' width='w' height='h'/> (type 1: a sprite frame name, 0: a file).
// "</>" closes the most recent open tag; "</name>" closes the most recent open tag of that name.
// An unknown tag name changes nothing but is tracked, so its close still matches. Attribute values
// are quoted with ' or ". Character data may use &amp; &lt; &gt; &quot; &apos; &#n; &#xh;.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct RichStyle {
  unsigned char r = 255, g = 255, b = 255, a = 255;
  std::string face;
  float size = 24.0f;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
};

struct RichElement {
  enum class Type { TEXT, IMAGE, NEWLINE };
  Type type = Type::TEXT;
  RichStyle style;
  std::string text;                               // TEXT: UTF-8 with entities resolved
  std::string imageSrc;                           // IMAGE
  int imageType = 0;                              // IMAGE: 0 file, 1 sprite frame
  float imageWidth = -1.0f, imageHeight = -1.0f;  // IMAGE: -1 means the picture's own
};

// Reads `markup`; false (and `error` says why) when a tag is not well formed, a close matches no
// open tag, or a tag is left open. Runs of text in one style come out as one element.
bool parseRichTextMarkup(const std::string& markup, const RichStyle& defaults, std::vector<RichElement>& out,
                         std::string* error = nullptr);

// Escapes text so it can be placed into markup as character data.
std::string escapeRichText(const std::string& text);

}  // namespace engine
