// Painters.h - turns one frame description (size and painter) into a picture of exactly that size.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Canvas.h"

namespace artgen {

struct FrameSpec {
  std::string name;  // the sprite-frame or picture name, for placeholders and messages
  int width = 0;
  int height = 0;
  std::string svg;                            // under the art folder's svg/
  std::string color;                          // "#rrggbb": the svg's currentColor
  std::map<std::string, std::string> params;  // "{{name}}" in the svg text becomes the value
  std::vector<char32_t> emoji;
  bool figure = false;  // the emoji as a flat two-colour figure
  std::string colors[2] = {"#3a6ea5", "#1d2b3a"};
  std::string face;         // svg drawn under an emoji or figure
  std::string faceColor;    // the face's currentColor
  double glyphScale = 0.8;  // the glyph's box as a share of the frame
  std::string caption;      // placeholder caption; empty: taken from the name
};

struct PainterConfig {
  std::string artDir;       // Resources/art
  std::string emojiFont;    // a colour emoji font with bitmap strikes
  std::string captionFont;  // a TrueType font for placeholder captions
};

class Painters {
 public:
  explicit Painters(PainterConfig config);
  ~Painters();
  Painters(const Painters&) = delete;
  Painters& operator=(const Painters&) = delete;

  // The picture of `spec`, or an invalid canvas with `error` set.
  Canvas paint(const FrameSpec& spec, std::string& error);
  // Every file read so far (sources and fonts), for the build's dependency file.
  const std::set<std::string>& filesRead() const { return filesRead_; }

  // A placeholder: a rounded panel coloured from the name with a short caption.
  Canvas placeholder(const FrameSpec& spec);
  // Draws `text` centred in the box, as big as fits up to `maxSize` pixels, light with a dark outline.
  void caption(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double maxSize);

 private:
  bool drawSvg(cairo_t* cr, const std::string& file, const std::string& color,
               const std::map<std::string, std::string>& params, double w, double h, std::string& error);
  // The colour glyph of `codepoint` at its bitmap strike; invalid when the font lacks it.
  Canvas emojiBitmap(char32_t codepoint, std::string& error);

  struct Fonts;
  PainterConfig config_;
  std::unique_ptr<Fonts> fonts_;
  std::set<std::string> filesRead_;
};

}  // namespace artgen
