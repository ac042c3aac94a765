// Painters.cpp - placeholders (cairo + FreeType captions), SVG (librsvg), colour emoji (FreeType bitmap
// strikes) and the flat two-colour figures made from the same glyphs.
#include "Painters.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace artgen {

// The FreeType state shared by the painters. Each face is opened on first use, and its tried flag
// tells "not opened yet" from "failed", so a missing font is attempted only once.
struct Painters::Fonts {
  FT_Library library = nullptr;
  FT_Face emoji = nullptr;
  FT_Face caption = nullptr;
  cairo_font_face_t* captionFace = nullptr;
  bool triedEmoji = false;
  bool triedCaption = false;

  // Users go before what they use: the cairo face, then the FreeType faces, then the library.
  ~Fonts() {
    if (captionFace) cairo_font_face_destroy(captionFace);
    if (caption) FT_Done_Face(caption);
    if (emoji) FT_Done_Face(emoji);
    if (library) FT_Done_FreeType(library);
  }
};

Painters::Painters(PainterConfig config) : config_(std::move(config)), fonts_(std::make_unique<Fonts>()) {
  FT_Init_FreeType(&fonts_->library);
}

// Defined here rather than inline because the unique_ptr can delete Fonts only where that type is
// complete.
Painters::~Painters() = default;

namespace {

// Adds a closed path and leaves filling or stroking to the caller. The four arcs run from the top
// right corner round to the top left, and cairo joins them with straight edges. The radius is
// capped at half the shorter side, where neighbouring arcs just meet.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// "popup/btn_close.png" -> "btn close".
std::string captionFromName(const std::string& name) {
  std::string base =
      name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
  if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
  for (char& c : base) {
    if (c == '_' || c == '-') c = ' ';
  }
  return base;
}

// Divides out the alpha first, so a half-transparent edge pixel counts as light as the solid
// colour it belongs to: 0x80404040 gives about 0.5, not 0.25. A fully transparent pixel counts as
// white, which also avoids dividing by zero.
double luminance(uint32_t argb) {
  const double a = (argb >> 24) / 255.0;
  if (a <= 0) return 1.0;
  const double r = ((argb >> 16) & 0xff) / 255.0 / a;
  const double g = ((argb >> 8) & 0xff) / 255.0 / a;
  const double b = (argb & 0xff) / 255.0 / a;
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// Coverage scales the colour's own alpha, and the channels are scaled with it as cairo's format
// requires. Opaque white at coverage 0.5 becomes 0x80808080.
uint32_t premultiplied(const double rgba[4], double coverage) {
  const double a = rgba[3] * coverage;
  auto ch = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v * a, 0.0, 1.0) * 255)); };
  return (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (ch(rgba[0]) << 16) | (ch(rgba[1]) << 8) |
         ch(rgba[2]);
}

// Draws `picture` scaled to fit a box of share `scale` of (w, h), centred.
void drawCentred(cairo_t* cr, const Canvas& picture, double w, double h, double scale) {
  // The smaller ratio wins, so the picture keeps its proportions and fits both ways. A 136 x 128
  // glyph in a 64 x 64 box at scale 1 gets 64 / 136, is 64 wide and about 60 high, with roughly 2
  // pixels free above and below. The picture must be valid, since its sides are divisors.
  const double fit = std::min(w * scale / picture.width(), h * scale / picture.height());
  const double dw = picture.width() * fit, dh = picture.height() * fit;
  cairo_save(cr);
  cairo_translate(cr, (w - dw) / 2, (h - dh) / 2);
  cairo_scale(cr, fit, fit);
  cairo_set_source_surface(cr, picture.surface(), 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the source is installed.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_restore(cr);
}

// "w", "h", or either with one operator and a number: "w-4", "h/2", "w*0.25", "h+1".
bool sizeExpression(const std::string& text, double w, double h, double& value) {
  if (text.empty() || (text[0] != 'w' && text[0] != 'h')) return false;
  value = text[0] == 'w' ? w : h;
  if (text.size() == 1) return true;
  const char op = text[1];
  char* end = nullptr;
  const double n = std::strtod(text.c_str() + 2, &end);
  // Demands a number right after the operator and nothing behind it, so "w-" and "w-4px" are
  // refused.
  if (end == text.c_str() + 2 || *end != '\0') return false;
  switch (op) {
    case '-':
      value -= n;
      return true;
    case '+':
      value += n;
      return true;
    case '*':
      value *= n;
      return true;
    case '/':
      // Division by zero is refused like a malformed expression.
      value = n != 0 ? value / n : 0;
      return n != 0;
    default:
      return false;
  }
}

}  // namespace

// Treats the SVG as a text template: named parameters go in first, then size expressions, and only
// then is the result parsed, coloured and rendered into the box of w by h. On failure error starts
// with the cause and the caller adds the frame's name.
bool Painters::drawSvg(cairo_t* cr, const std::string& file, const std::string& color,
                       const std::map<std::string, std::string>& params, double w, double h,
                       std::string& error) {
  const std::string path = config_.artDir + "/svg/" + file;
  // Recorded before the file is opened, so a missing source is listed as well.
  filesRead_.insert(path);
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot read " + path;
      return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Frames of one animation share a source and differ by their parameters.
  for (const auto& [name, value] : params) {
    const std::string mark = "{{" + name + "}}";
    // The search resumes behind the inserted value, so a value that contains its own mark cannot
    // loop forever. A value may hold "{{w}}", because the size pass runs afterwards.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  // The frame's own size: "{{w}}", "{{h}}" and one step of arithmetic on them ("{{w-4}}", "{{h/2}}"),
  // so a nine-slice source keeps its corners unstretched at every size.
  for (size_t open = text.find("{{"); open != std::string::npos; open = text.find("{{", open)) {
    const size_t close = text.find("}}", open);
    // An opening mark without a closing one gives an empty inner text, which sizeExpression
    // refuses, so the replace below never sees a missing close. A parameter the frame did not
    // supply also ends up in this error.
    const std::string inner = text.substr(open + 2, close == std::string::npos ? 0 : close - open - 2);
    double value = 0;
    if (!sizeExpression(inner, w, h, value)) {
      error = path + ": no value for {{" + inner + "}}";
      return false;
    }
    char number[32];
    // %g writes the shortest usual form: 60 stays "60" and 33 / 2 becomes "16.5".
    std::snprintf(number, sizeof number, "%g", value);
    text.replace(open, close + 2 - open, number);
  }
  GError* gerror = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &gerror);
  if (!handle) {
    error = "cannot read " + path + (gerror ? std::string(": ") + gerror->message : "");
    if (gerror) g_error_free(gerror);
    return false;
  }
  if (!color.empty()) {
    // currentColor in the source takes the frame's colour, so one source serves every colour.
    const std::string css = "svg { color: " + color + " !important; }";
    // The stylesheet must be in place before rendering. The !important lets it win over a plain
    // color rule in the source.
    if (!rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(css.data()), css.size(),
                                    &gerror)) {
      error = path + ": colour not applied";
      if (gerror) g_error_free(gerror);
      g_object_unref(handle);
      return false;
    }
  }
  RsvgRectangle viewport{0, 0, w, h};
  const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
  if (!ok) {
    error = path + ": " + (gerror ? gerror->message : "not drawn");
    if (gerror) g_error_free(gerror);
  }
  g_object_unref(handle);
  return ok;
}

// Returns the glyph at the size the font stores it, leaving scaling to drawCentred. Each failure
// sets error and returns an invalid canvas.
Canvas Painters::emojiBitmap(char32_t codepoint, std::string& error) {
  Fonts& f = *fonts_;
  if (!f.triedEmoji) {
    f.triedEmoji = true;
    filesRead_.insert(config_.emojiFont);
    if (FT_New_Face(f.library, config_.emojiFont.c_str(), 0, &f.emoji) != 0) f.emoji = nullptr;
    // Colour bitmap fonts have fixed strikes; the largest is scaled down by cairo.
    if (f.emoji && f.emoji->num_fixed_sizes > 0) {
      int best = 0;
      for (int i = 1; i < f.emoji->num_fixed_sizes; ++i) {
        if (f.emoji->available_sizes[i].height > f.emoji->available_sizes[best].height) best = i;
      }
      // The chosen strike stays selected on the face, so later calls need not pick it again.
      FT_Select_Size(f.emoji, best);
    }
  }
  if (!f.emoji) {
    error = "cannot open the emoji font " + config_.emojiFont;
    return Canvas();
  }
  const FT_UInt index = FT_Get_Char_Index(f.emoji, codepoint);
  if (index == 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(codepoint));
    error = std::string("the emoji font has no glyph for U+") + hex;
    return Canvas();
  }
  // FT_LOAD_COLOR asks for the colour bitmap. FT_Render_Glyph leaves a glyph that is already a
  // bitmap as it is.
  if (FT_Load_Glyph(f.emoji, index, FT_LOAD_COLOR) != 0 ||
      FT_Render_Glyph(f.emoji->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    error = "cannot load an emoji glyph";
    return Canvas();
  }
  // This refers to the face's single glyph slot, which the next load overwrites, so the pixels are
  // copied into a canvas of their own.
  const FT_Bitmap& bm = f.emoji->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) {
    error = "the emoji glyph is not a colour bitmap";
    return Canvas();
  }
  Canvas out(static_cast<int>(bm.width), static_cast<int>(bm.rows));
  // FreeType's BGRA is premultiplied, byte for byte cairo's ARGB32 on little-endian machines.
  cairo_surface_flush(out.surface());
  unsigned char* dst = cairo_image_surface_get_data(out.surface());
  const int stride = cairo_image_surface_get_stride(out.surface());
  // Copied row by row because the two buffers may pad their rows differently.
  for (unsigned row = 0; row < bm.rows; ++row) {
    std::memcpy(dst + row * stride, bm.buffer + row * bm.pitch, bm.width * 4);
  }
  cairo_surface_mark_dirty(out.surface());
  return out;
}

// Draws one centred line of white text with a dark edge, shrunk to fit the box. Without a font,
// with empty text or in a box too small, it draws nothing and reports no error, since a caption is
// optional.
void Painters::caption(cairo_t* cr, const std::string& text, double x, double y, double w, double h,
                       double maxSize) {
  Fonts& f = *fonts_;
  if (!f.triedCaption) {
    f.triedCaption = true;
    filesRead_.insert(config_.captionFont);
    if (FT_New_Face(f.library, config_.captionFont.c_str(), 0, &f.caption) == 0) {
      f.captionFace = cairo_ft_font_face_create_for_ft_face(f.caption, 0);
    } else {
      f.caption = nullptr;
    }
  }
  if (!f.captionFace || text.empty()) return;
  cairo_save(cr);
  cairo_set_font_face(cr, f.captionFace);
  // The height sets the first size: a box 20 high with maxSize 28 starts at 16, then tries 14.4,
  // 12.96 and so on down to 6.
  double size = std::min(maxSize, h * 0.8);
  cairo_text_extents_t ext;
  for (;;) {
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text.c_str(), &ext);
    if (ext.width <= w * 0.9 || size <= 6) break;
    size = std::max(6.0, size * 0.9);
  }
  // Text that stopped shrinking at 6 may still use up to 98% of the width, and anything wider is
  // left out. A box lower than 7.5 starts below 6 and is skipped too.
  if (ext.width > w * 0.98 || size < 6) {
    cairo_restore(cr);
    return;
  }
  // Subtracting the bearings centres the visible ink instead of the text origin.
  const double tx = x + (w - ext.width) / 2 - ext.x_bearing;
  const double ty = y + (h - ext.height) / 2 - ext.y_bearing;
  cairo_move_to(cr, tx, ty);
  // The text is taken as a path so that one shape can be stroked and then filled. Filling last
  // covers the inner half of the stroke and keeps the letters at full weight.
  cairo_text_path(cr, text.c_str());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.15, 0.85);
  cairo_set_line_width(cr, std::max(1.5, size / 7));
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The colour comes from the frame's name, so a frame looks the same on each run and differently
// named frames tend to be told apart.
Canvas Painters::placeholder(const FrameSpec& spec) {
  Canvas out(spec.width, spec.height);
  if (!out.valid()) return out;
  ContextPtr cr = out.context();
  double rgb[3];
  colorForName(spec.name, rgb);
  const double w = spec.width, h = spec.height;
  // The border stroke straddles its path, so one pixel of inset keeps the outer half of a 2-pixel
  // border on the canvas. Tiny frames give up the inset to keep their area.
  const double inset = std::min(w, h) > 8 ? 1 : 0;
  roundedRect(cr.get(), inset, inset, w - 2 * inset, h - 2 * inset, std::min(w, h) * 0.18);
  cairo_set_source_rgb(cr.get(), rgb[0], rgb[1], rgb[2]);
  cairo_fill_preserve(cr.get());
  cairo_set_source_rgb(cr.get(), rgb[0] * 0.55, rgb[1] * 0.55, rgb[2] * 0.55);
  cairo_set_line_width(cr.get(), std::min(w, h) > 24 ? 2 : 1);
  cairo_stroke(cr.get());
  if (std::min(w, h) >= 12) {
    caption(cr.get(), spec.caption.empty() ? captionFromName(spec.name) : spec.caption, 2, 2, w - 4, h - 4,
            28);
  }
  return out;
}

// Picks one of three ways: a placeholder when neither svg nor emoji is given, the SVG alone when
// there is one, otherwise the emoji, over an optional SVG face. An invalid canvas means failure.
Canvas Painters::paint(const FrameSpec& spec, std::string& error) {
  if (spec.width <= 0 || spec.height <= 0 || spec.width > 4096 || spec.height > 4096) {
    error = spec.name + ": the size must be 1 to 4096 on each side";
    return Canvas();
  }
  if (spec.svg.empty() && spec.emoji.empty()) return placeholder(spec);

  Canvas out(spec.width, spec.height);
  ContextPtr cr = out.context();
  const double w = spec.width, h = spec.height;
  if (!spec.svg.empty()) {
    if (!drawSvg(cr.get(), spec.svg, spec.color, spec.params, w, h, error)) {
      error = spec.name + ": " + error;
      return Canvas();
    }
    return out;
  }
  // The face is drawn into the same context before the glyph and so lies beneath it.
  if (!spec.face.empty() && !drawSvg(cr.get(), spec.face, spec.faceColor, {}, w, h, error)) {
    error = spec.name + ": " + error;
    return Canvas();
  }

  // A sequence is drawn from its first code point; the emoji presentation selector adds nothing here.
  Canvas glyph = emojiBitmap(spec.emoji.front(), error);
  if (!glyph.valid()) {
    error = spec.name + ": " + error;
    return Canvas();
  }
  if (!spec.figure) {
    drawCentred(cr.get(), glyph, w, h, spec.glyphScale);
    return out;
  }

  // The figure: the glyph at twice the size, every covered pixel put into one of two flat colours by
  // its lightness (the darker third of the glyph takes the second colour), then scaled down smooth.
  double light[4], dark[4];
  if (!parseColor(spec.colors[0], light) || !parseColor(spec.colors[1], dark)) {
    error = spec.name + ": colours are \"#rrggbb\"";
    return Canvas();
  }
  Canvas big(spec.width * 2, spec.height * 2);
  {
    // The inner scope ends the drawing context before the pixels are read and rewritten directly.
    ContextPtr bc = big.context();
    drawCentred(bc.get(), glyph, big.width(), big.height(), spec.glyphScale);
  }
  std::vector<double> lum;
  for (int y = 0; y < big.height(); ++y) {
    for (int x = 0; x < big.width(); ++x) {
      const uint32_t p = big.pixel(x, y);
      // Only pixels more than half covered are sampled, so faint edges do not shift the threshold.
      if ((p >> 24) > 128) lum.push_back(luminance(p));
    }
  }
  // Stands only when no pixel is covered enough to be sampled.
  double threshold = 0.35;
  if (!lum.empty()) {
    // nth_element puts just the wanted rank in place, which is cheaper than a full sort. With 300
    // samples the threshold is the value at index 100. The later test is strictly less than, so a
    // glyph of one single lightness becomes entirely light.
    std::nth_element(lum.begin(), lum.begin() + lum.size() / 3, lum.end());
    threshold = lum[lum.size() / 3];
  }
  cairo_surface_flush(big.surface());
  for (int y = 0; y < big.height(); ++y) {
    for (int x = 0; x < big.width(); ++x) {
      const uint32_t p = big.pixel(x, y);
      const double coverage = (p >> 24) / 255.0;
      if (coverage <= 0) continue;
      // The old alpha is carried over as coverage, so smooth edges survive the recolouring. The
      // pixel is read before it is overwritten, which lets the pass run in place.
      big.setPixel(x, y, premultiplied(luminance(p) < threshold ? dark : light, coverage));
    }
  }
  // Tells cairo that the memory changed behind its back before the surface is used as a source.
  cairo_surface_mark_dirty(big.surface());
  cairo_save(cr.get());
  // Halving brings the double-size picture back to the frame's size, and the filter blends the
  // hard border between the two colours.
  cairo_scale(cr.get(), 0.5, 0.5);
  cairo_set_source_surface(cr.get(), big.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BEST);
  cairo_paint(cr.get());
  cairo_restore(cr.get());
  return out;
}

}  // namespace artgen
