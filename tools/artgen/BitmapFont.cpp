// BitmapFont.cpp - bitmap fonts (BMFont text .fnt and one page picture) drawn from a TrueType font with
// FreeType through cairo: a vertical gradient fill, a round outline and a drop shadow per glyph.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "BitmapFont.h"
#include "Sheet.h"

namespace fs = std::filesystem;

namespace artgen {
namespace {

// Every letter Vietnamese writes, both cases, beside ASCII.
const char32_t kVietnamese[] = {U'À', U'Á', U'Â', U'Ã', U'È', U'É', U'Ê', U'Ì', U'Í', U'Ò', U'Ó',
                                U'Ô', U'Õ', U'Ù', U'Ú', U'Ý', U'à', U'á', U'â', U'ã', U'è', U'é',
                                U'ê', U'ì', U'í', U'ò', U'ó', U'ô', U'õ', U'ù', U'ú', U'ý', U'Ă',
                                U'ă', U'Đ', U'đ', U'Ĩ', U'ĩ', U'Ũ', U'ũ', U'Ơ', U'ơ', U'Ư', U'ư'};

// Builds the set of characters to draw. The std::set drops duplicates, so an extra that the base
// set already holds costs nothing, and it yields ascending code points, which is the order of the
// char lines in the .fnt text.
std::vector<char32_t> charSet(const std::string& kind, const std::string& extra) {
  std::set<char32_t> out;
  if (kind == "digits") {
    for (char c : std::string("0123456789+-x:/%., ")) out.insert(static_cast<unsigned char>(c));
  } else {
    for (char32_t c = 32; c < 127; ++c) out.insert(c);
    for (char32_t c : kVietnamese) out.insert(c);
    // The precomposed Vietnamese letters with tone marks lie in this range, both ends included.
    for (char32_t c = 0x1EA0; c <= 0x1EF9; ++c) out.insert(c);
  }
  // UTF-8 extras.
  for (size_t i = 0; i < extra.size();) {
    const auto b = static_cast<unsigned char>(extra[i]);
    // The lead byte gives the length of the sequence: 110xxxxx is two bytes, 1110xxxx is three,
    // and what remains counts as four. For "é", bytes C3 A9, n is 2, cp starts as 3, and the next
    // step makes (3 << 6) | 0x29 = U+00E9.
    const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
    // The bound on i + k keeps a sequence cut short at the end of the string from reading past it.
    for (int k = 1; k < n && i + k < extra.size(); ++k) cp = (cp << 6) | (extra[i + k] & 0x3f);
    out.insert(cp);
    i += n;
  }
  return {out.begin(), out.end()};
}

// The initial values are the defaults for keys the JSON leaves out. Only ttf has no usable
// default, so readFontSpec demands it. fill[0] is the top colour and fill[1] the bottom one.
struct FontSpec {
  std::string ttf;
  double size = 32;
  std::string chars = "text";
  std::string extra;
  double fill[2][4] = {{1, 1, 1, 1}, {0.85, 0.85, 0.85, 1}};
  double outline = 0;
  double outlineColor[4] = {0, 0, 0, 1};
  double shadow = 0;  // pixels down and right
};

bool readFontSpec(const std::string& name, const rapidjson::Value& o, FontSpec& spec, std::string& error) {
  // A key that is absent or of the wrong type leaves the default standing without an error, so a
  // "size" given as a string still means 32. The two colour keys below are stricter and fail on a
  // wrong type.
  auto str = [&](const char* key, std::string& into) {
    const auto m = o.FindMember(key);
    if (m != o.MemberEnd() && m->value.IsString()) into = m->value.GetString();
  };
  auto num = [&](const char* key, double& into) {
    const auto m = o.FindMember(key);
    if (m != o.MemberEnd() && m->value.IsNumber()) into = m->value.GetDouble();
  };
  str("ttf", spec.ttf);
  str("chars", spec.chars);
  str("extra", spec.extra);
  num("size", spec.size);
  num("outline", spec.outline);
  num("shadow", spec.shadow);
  if (spec.ttf.empty() || spec.size < 4 || spec.size > 200 || spec.outline < 0 || spec.outline > 12) {
    error = name + ": a font has \"ttf\", a \"size\" of 4 to 200 and an \"outline\" of 0 to 12";
    return false;
  }
  if (spec.chars != "text" && spec.chars != "digits") {
    error = name + ": \"chars\" is \"text\" or \"digits\"";
    return false;
  }
  if (const auto fill = o.FindMember("fill"); fill != o.MemberEnd()) {
    // The type tests must stay ahead of the GetString calls, which are valid only on string
    // values. The || chain stops at the first test that fails.
    if (!fill->value.IsArray() || fill->value.Size() != 2 || !fill->value[0].IsString() ||
        !fill->value[1].IsString() || !parseColor(fill->value[0].GetString(), spec.fill[0]) ||
        !parseColor(fill->value[1].GetString(), spec.fill[1])) {
      error = name + ": \"fill\" is [\"#top\", \"#bottom\"]";
      return false;
    }
  }
  if (const auto c = o.FindMember("outlineColor"); c != o.MemberEnd()) {
    if (!c->value.IsString() || !parseColor(c->value.GetString(), spec.outlineColor)) {
      error = name + ": \"outlineColor\" is \"#rrggbb\"";
      return false;
    }
  }
  return true;
}

std::string resolveTtf(const std::string& ttf) {
  return fs::path(ttf).is_absolute() ? ttf : "/usr/share/fonts/truetype/" + ttf;
}

// One rendered character with its metrics in whole pixels: the offsets place the picture from the
// pen position and from the top of the line. It can be moved but not copied, because Canvas owns
// its surface through a unique_ptr.
struct Glyph {
  char32_t codepoint;
  Canvas picture;  // invalid for blank glyphs (the space)
  int xOffset = 0, yOffset = 0, xAdvance = 0;
};

}  // namespace

// Works in three passes: render each glyph into a canvas of its own, pack those canvases onto one
// page, then write the text that points into the page. The outputs are appended only at the very
// end, so a font that fails adds none.
bool paintBitmapFont(const std::string& name, const rapidjson::Value& json, std::vector<Output>& outputs,
                     std::set<std::string>& filesRead, std::string& error) {
  FontSpec spec;
  if (!readFontSpec(name, json, spec, error)) return false;
  const std::string ttf = resolveTtf(spec.ttf);
  filesRead.insert(ttf);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The library has to exist before a face can be opened, and || keeps that order. When only the
  // face fails, the library is already live and is released here.
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, ttf.c_str(), 0, &face) != 0) {
    if (library) FT_Done_FreeType(library);
    error = name + ": cannot open " + ttf;
    return false;
  }
  // The cairo face draws through the FreeType face without taking ownership of it, so both are
  // released separately once the glyphs are done.
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  // Room around the ink for the part of the outline that lies outside the shape, plus one pixel
  // for smoothed edges. An outline of 1.5 gives a pad of 3.
  const double pad = std::ceil(spec.outline) + 1;
  const int shadow = static_cast<int>(std::ceil(spec.shadow));

  // Measuring needs a context, and a context needs a surface. Nothing is drawn on this one.
  Canvas scratch(4, 4);
  ContextPtr measure = scratch.context();
  cairo_set_font_face(measure.get(), cairoFace);
  cairo_set_font_size(measure.get(), spec.size);
  cairo_font_extents_t fe;
  cairo_font_extents(measure.get(), &fe);
  // Distance from the top of the line to the baseline, rounded up. The yOffset of each glyph is
  // counted from the same line top, so the two must keep using one value.
  const int base = static_cast<int>(std::ceil(fe.ascent));
  const int lineHeight = static_cast<int>(std::ceil(fe.ascent + fe.descent + spec.outline));

  std::vector<Glyph> glyphs;
  // A missing glyph clears this flag and leaves the loop instead of returning, so the font objects
  // are released on the failing path too.
  bool ok = true;
  for (char32_t cp : charSet(spec.chars, spec.extra)) {
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    // FreeType answers 0 for a character the font lacks. One such character fails the whole font,
    // so a label never meets a silent gap.
    if (index == 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(cp));
      error = name + ": " + ttf + " has no glyph for U+" + hex;
      ok = false;
      break;
    }
    cairo_glyph_t g{index, 0, 0};
    cairo_text_extents_t ext;
    cairo_glyph_extents(measure.get(), &g, 1, &ext);
    Glyph out;
    out.codepoint = cp;
    // The outline widens the advance once, not once per side: 14.3 with an outline of 2 gives 16.
    out.xAdvance = static_cast<int>(std::lround(ext.x_advance + spec.outline));
    // A glyph without ink, such as the space, keeps its advance but gets no picture. It still
    // receives a char line, with an empty rectangle.
    if (ext.width <= 0 || ext.height <= 0) {
      glyphs.push_back(std::move(out));
      continue;
    }
    // The ink box is widened to whole pixels before padding. With x_bearing 1.3, width 10.2,
    // outline 2 and shadow 2, left is 1, the right edge is 12 and pad is 3, so w = 12 - 1 + 6 + 2
    // = 19 and xOffset = 1 - 3 = -2.
    const double left = std::floor(ext.x_bearing), top = std::floor(ext.y_bearing);
    const int w = static_cast<int>(std::ceil(ext.x_bearing + ext.width) - left + 2 * pad) + shadow;
    const int h = static_cast<int>(std::ceil(ext.y_bearing + ext.height) - top + 2 * pad) + shadow;
    out.picture = Canvas(w, h);
    out.xOffset = static_cast<int>(left - pad);
    // y_bearing is negative above the baseline. With base 26, top -21 and pad 3, the picture
    // starts 2 pixels below the top of the line.
    out.yOffset = static_cast<int>(base + top - pad);
    ContextPtr cr = out.picture.context();
    cairo_set_font_face(cr.get(), cairoFace);
    cairo_set_font_size(cr.get(), spec.size);
    // Round joins keep the stroke within half its width of the path. Mitred corners could spike
    // past the pad and be clipped.
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    // The glyph origin inside the picture, chosen so that the rounded ink corner lands at (pad,
    // pad).
    const double ox = pad - left, oy = pad - top;
    if (shadow > 0) {
      // The shadow goes down first so the outline and fill cover it. It is stroked as well as
      // filled, which gives it the silhouette of the outlined letter.
      cairo_glyph_t s{index, ox + spec.shadow, oy + spec.shadow};
      cairo_glyph_path(cr.get(), &s, 1);
      cairo_set_source_rgba(cr.get(), 0, 0, 0, 0.45);
      cairo_set_line_width(cr.get(), 2 * spec.outline);
      cairo_stroke_preserve(cr.get());
      cairo_fill(cr.get());
    }
    cairo_glyph_t at{index, ox, oy};
    if (spec.outline > 0) {
      cairo_glyph_path(cr.get(), &at, 1);
      cairo_set_source_rgba(cr.get(), spec.outlineColor[0], spec.outlineColor[1], spec.outlineColor[2],
                            spec.outlineColor[3]);
      // A stroke is centred on the path and the fill later hides its inner half, so double the
      // width leaves spec.outline pixels visible outside.
      cairo_set_line_width(cr.get(), 2 * spec.outline);
      cairo_stroke(cr.get());
    }
    // The gradient runs over the line, cap height to baseline, so every letter shades alike.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, oy - fe.ascent * 0.75, 0, oy);
    // Beyond its end stops the gradient repeats the nearest colour, so accents above it take the
    // top colour and descenders the bottom one.
    cairo_pattern_add_color_stop_rgba(gradient, 0, spec.fill[0][0], spec.fill[0][1], spec.fill[0][2],
                                      spec.fill[0][3]);
    cairo_pattern_add_color_stop_rgba(gradient, 1, spec.fill[1][0], spec.fill[1][1], spec.fill[1][2],
                                      spec.fill[1][3]);
    // The path is built again because cairo_stroke and cairo_fill both consume it.
    cairo_glyph_path(cr.get(), &at, 1);
    cairo_set_source(cr.get(), gradient);
    cairo_fill(cr.get());
    cairo_pattern_destroy(gradient);
    glyphs.push_back(std::move(out));
  }
  measure.reset();
  cairo_font_face_destroy(cairoFace);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) return false;

  std::vector<Placement> sizes;
  // Blank glyphs are left out of packing, so drawn[k] leads from the k-th packed rectangle back to
  // its index in glyphs.
  std::vector<size_t> drawn;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (!glyphs[i].picture.valid()) continue;
    sizes.push_back(Placement{0, 0, glyphs[i].picture.width(), glyphs[i].picture.height()});
    drawn.push_back(i);
  }
  std::vector<Placement> placed;
  int width = 0, height = 0;
  if (!packFrames(sizes, 2, 4096, placed, width, height)) {
    error = name + ": the glyphs do not fit a 4096 x 4096 page";
    return false;
  }
  // Canvas makes no surface for a side of zero, hence the minimum of 4.
  Canvas page(std::max(width, 4), std::max(height, 4));
  // Entries of blank glyphs are never assigned below and keep their initial value.
  std::vector<Placement> where(glyphs.size());
  for (size_t k = 0; k < drawn.size(); ++k) {
    // No extrusion is needed, since the pad already surrounds the ink.
    page.blit(glyphs[drawn[k]].picture, placed[k].x, placed[k].y, 0);
    where[drawn[k]] = placed[k];
  }
  // Relies on the name ending in ".fnt", which buildFonts checks. A name shorter than four
  // characters would wrap the subtraction.
  const std::string stem = name.substr(0, name.size() - 4);  // without ".fnt"
  // The .fnt names its picture by bare file name because both land in the same folder:
  // "fonts/title.fnt" writes "fonts/title.png" but refers to "title.png".
  const std::string pageFile = fs::path(stem).filename().string() + ".png";
  std::ostringstream fnt;
  fnt << "info face=\"" << fs::path(ttf).stem().string() << "\" size=" << static_cast<int>(spec.size)
      << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2\n"
      << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << page.width()
      << " scaleH=" << page.height() << " pages=1 packed=0\n"
      << "page id=0 file=\"" << pageFile << "\"\n"
      << "chars count=" << glyphs.size() << "\n";
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    fnt << "char id=" << static_cast<unsigned>(g.codepoint) << " x=" << where[i].x << " y=" << where[i].y
        << " width=" << where[i].width << " height=" << where[i].height << " xoffset=" << g.xOffset
        << " yoffset=" << g.yOffset << " xadvance=" << g.xAdvance << " page=0 chnl=15\n";
  }
  // Labels read fonts while the plain file layer is installed, so fonts are stored as they are.
  outputs.push_back(Output{name, fnt.str(), false});
  outputs.push_back(Output{stem + ".png", page.pngBytes(), false});
  return true;
}

// Collects the results of all fonts in memory and writes them only after the last one succeeds, so
// a bad entry leaves the output folder untouched by this run.
int buildFonts(const std::string& jsonFile, const Options& options) {
  std::ifstream in(jsonFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  // Reading through buffer iterators does not set the stream's fail state at the end of the file,
  // so !in still tells whether the file opened. The member tests run from general to specific,
  // because looking up "fonts" is valid only on an object that has it.
  if (!in || doc.HasParseError() || !doc.IsObject() || !doc.HasMember("fonts") || !doc["fonts"].IsObject() ||
      doc["fonts"].MemberCount() == 0) {
    std::cerr << "artgen: " << jsonFile << ": not a description with \"fonts\"\n";
    return 1;
  }
  std::vector<Output> outputs;
  std::set<std::string> filesRead;
  std::string firstName;
  for (auto it = doc["fonts"].MemberBegin(); it != doc["fonts"].MemberEnd(); ++it) {
    const std::string name = it->name.GetString();
    if (firstName.empty()) firstName = name;
    std::string error;
    // Five characters means at least one before the extension.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".fnt") != 0) {
      std::cerr << "artgen: " << jsonFile << ": " << name << ": a bitmap font's name ends in .fnt\n";
      return 1;
    }
    if (!paintBitmapFont(name, it->value, outputs, filesRead, error)) {
      std::cerr << "artgen: " << jsonFile << ": " << error << "\n";
      return 1;
    }
  }
  std::string error;
  if (!writeOutputs(options.outDir, outputs, error)) {
    std::cerr << "artgen: " << error << "\n";
    return 1;
  }
  // The description comes first, then the font files, sorted and without repeats because they come
  // from a set.
  std::vector<std::string> deps{jsonFile};
  deps.insert(deps.end(), filesRead.begin(), filesRead.end());
  if (!options.depfile.empty() &&
      !writeDepfile(options.depfile, (fs::path(options.outDir) / firstName).string(), deps)) {
    std::cerr << "artgen: cannot write " << options.depfile << "\n";
    return 1;
  }
  return 0;
}

}  // namespace artgen
