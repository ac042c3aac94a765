// Sheet.cpp - sprite sheets, single pictures and the contact sheet, from their JSON descriptions.
#include "Sheet.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>

#include "engine/platform/Settings.h"
#include "utils/AesCbc.h"
#include "utils/HexToBinary.h"

namespace fs = std::filesystem;

namespace artgen {

// Reads JSON art descriptions, paints their frames and writes them as a packed sheet with its
// property list, as single pictures or as a contact sheet. The three build functions share one
// path: parse the file, let paintAll turn each member into a FrameSpec and then a Canvas, gather
// the bytes in Output records and hand them to writeOutputs. Names, pictures, sizes and placements
// are matched by index, so they must stay in the same order. A dependency file is written last,
// because the Painters object knows its source files only after painting.
bool packFrames(const std::vector<Placement>& sizes, int gap, int maxSide, std::vector<Placement>& out,
                int& sheetWidth, int& sheetHeight) {
  // Sized up front because the loop below fills it in packing order while each slot keeps its
  // input index. The size stays 0 x 0 for empty input and on failure.
  out.assign(sizes.size(), Placement{});
  sheetWidth = sheetHeight = 0;
  if (sizes.empty()) return true;
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  // Tallest first, then widest, then the given order: the same input always packs the same way.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (sizes[a].height != sizes[b].height) return sizes[a].height > sizes[b].height;
    return sizes[a].width > sizes[b].width;
  });
  double area = 0;
  int widest = 0;
  for (const Placement& s : sizes) {
    area += double(s.width + gap) * (s.height + gap);
    widest = std::max(widest, s.width + 2 * gap);
  }
  // Aims for a roughly square sheet with a tenth of spare area, but never narrower than the widest
  // frame with a gap on both sides. Two 10 x 10 frames with gap 2 have area 288, so the width is
  // ceil(sqrt(316.8)) + 2 = 20.
  int width = std::max(widest, static_cast<int>(std::ceil(std::sqrt(area * 1.1))) + gap);
  // Rounds up to a multiple of 4: 18 becomes 20, and 20 stays 20.
  width = (width + 3) / 4 * 4;
  if (width > maxSide) return false;
  int x = gap, y = gap, shelf = 0;
  for (size_t i : order) {
    const Placement& s = sizes[i];
    // Starts a new shelf when the frame and its right gap would pass the edge. The first frame of
    // a shelf cannot trigger this, since the width covers the widest frame. In the 20-wide example
    // the second frame would end at 14 + 10 + 2 = 26, so it moves to x = 2, y = 14.
    if (x + s.width + gap > width) {
      y += shelf + gap;
      x = gap;
      shelf = 0;
    }
    out[i] = Placement{x, y, s.width, s.height};
    x += s.width + gap;
    shelf = std::max(shelf, s.height);
  }
  // The last shelf has not been added to y yet, so it is counted here with the bottom gap. The
  // example gives (14 + 10 + 2 + 3) / 4 * 4 = 28.
  const int height = (y + shelf + gap + 3) / 4 * 4;
  if (height > maxSide) return false;
  sheetWidth = width;
  sheetHeight = height;
  return true;
}

namespace {

// Escapes one character at a time from the source, so the ampersands it writes are not escaped
// again.
std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The fixed four tabs match the depth of a frame's entries; sheetPlist uses the same helpers for
// the metadata, where the depth is only cosmetic.
std::string key(const std::string& k) { return "\t\t\t\t<key>" + xmlEscaped(k) + "</key>\n"; }
std::string str(const std::string& v) { return "\t\t\t\t<string>" + xmlEscaped(v) + "</string>\n"; }

bool readWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool parseJsonFile(const std::string& path, rapidjson::Document& doc) {
  std::string text;
  if (!readWhole(path, text)) {
    std::cerr << "artgen: cannot read " << path << "\n";
    return false;
  }
  // Parse copies the strings it keeps into the document, so the local text may go away when this
  // returns. An empty file is a parse error, and a top-level array is refused as "not an object".
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    std::cerr << "artgen: " << path << ": offset " << doc.GetErrorOffset() << ": "
              << (doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError()) : "not an object")
              << "\n";
    return false;
  }
  return true;
}

// Splits on spaces first and then on dashes, so "1F1E6 1F1E7" and "1F1E6-1F1E7" give the same two
// code points. Empty pieces from doubled separators are skipped. Text that leaves no code point,
// such as "FE0F" alone, returns false.
bool readCodepoints(const std::string& text, std::vector<char32_t>& out) {
  std::istringstream in(text);
  std::string part;
  out.clear();
  while (std::getline(in, part, ' ')) {
    std::istringstream dashes(part);
    std::string hex;
    while (std::getline(dashes, hex, '-')) {
      if (hex.empty()) continue;
      char* end = nullptr;
      const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
      // Trailing characters that are not hex digits leave end short of the terminator. A number
      // too big for strtoul comes back as its maximum, so the upper limit catches that too.
      if (*end != '\0' || cp == 0 || cp > 0x10ffff) return false;
      if (cp == 0xFE0F) continue;  // the emoji presentation selector: every glyph here is colour anyway
      out.push_back(static_cast<char32_t>(cp));
    }
  }
  return !out.empty();
}

// Paints every frame of a description object ("frames" or "images"); false after printing the errors.
bool paintAll(const rapidjson::Value& frames, const std::string& jsonFile, Painters& painters,
              std::vector<std::string>& names, std::vector<Canvas>& pictures,
              std::vector<const rapidjson::Value*>* specs = nullptr) {
  // A bad frame does not stop the loop, so one run reports the errors of all frames. Results are
  // appended without clearing, which lets buildPreview collect several descriptions in the same
  // vectors.
  bool ok = true;
  for (auto it = frames.MemberBegin(); it != frames.MemberEnd(); ++it) {
    const std::string name = it->name.GetString();
    FrameSpec spec;
    std::string error;
    Canvas picture;
    if (readFrameSpec(name, it->value, spec, error)) picture = painters.paint(spec, error);
    if (!picture.valid()) {
      std::cerr << "artgen: " << jsonFile << ": " << (error.empty() ? name + ": not painted" : error) << "\n";
      ok = false;
      continue;
    }
    // Name, picture and optional spec are pushed together and only on success, which keeps the
    // indexes paired. The spec pointers point into the caller's document and last only as long as
    // it does, unchanged.
    names.push_back(name);
    pictures.push_back(std::move(picture));
    if (specs) specs->push_back(&it->value);
  }
  return ok;
}

// Call this after painting: filesRead grows while sources and fonts are being read, so an earlier
// call would give too short a list.
std::vector<std::string> dependencies(const std::string& jsonFile, const Painters& painters) {
  std::vector<std::string> deps{jsonFile};
  deps.insert(deps.end(), painters.filesRead().begin(), painters.filesRead().end());
  return deps;
}

}  // namespace

std::string sheetPlist(const std::vector<NamedPlacement>& frames, const std::string& textureFileName,
                       int sheetWidth, int sheetHeight) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n\t<dict>\n\t\t<key>frames</key>\n\t\t<dict>\n";
  for (const NamedPlacement& f : frames) {
    const Placement& r = f.rect;
    const std::string size = "{" + std::to_string(r.width) + "," + std::to_string(r.height) + "}";
    out += "\t\t\t<key>" + xmlEscaped(f.name) + "</key>\n\t\t\t<dict>\n";
    // A 10 x 10 frame at (2, 2) is written as "{{2,2},{10,10}}". The source rectangle and source
    // size repeat the placed size, and the offset is zero, because the whole picture is placed.
    out += key("frame") + str("{{" + std::to_string(r.x) + "," + std::to_string(r.y) + "}," + size + "}");
    out += key("offset") + str("{0,0}");
    out += key("rotated") + "\t\t\t\t<false/>\n";
    out += key("sourceColorRect") + str("{{0,0}," + size + "}");
    out += key("sourceSize") + str(size);
    out += "\t\t\t</dict>\n";
  }
  out += "\t\t</dict>\n\t\t<key>metadata</key>\n\t\t<dict>\n";
  out += key("format") + "\t\t\t\t<integer>2</integer>\n";
  out += key("realTextureFileName") + str(textureFileName);
  out += key("size") + str("{" + std::to_string(sheetWidth) + "," + std::to_string(sheetHeight) + "}");
  out += key("textureFileName") + str(textureFileName);
  out += "\t\t</dict>\n\t</dict>\n</plist>\n";
  return out;
}

bool readFrameSpec(const std::string& name, const rapidjson::Value& json, FrameSpec& spec,
                   std::string& error) {
  // Clears whatever an earlier call left, so absent fields fall back to the defaults in FrameSpec.
  spec = FrameSpec{};
  spec.name = name;
  if (!json.IsObject()) {
    error = name + ": a frame is an object";
    return false;
  }
  const auto size = json.FindMember("size");
  if (size == json.MemberEnd() || !size->value.IsArray() || size->value.Size() != 2 ||
      !size->value[0].IsInt() || !size->value[1].IsInt()) {
    error = name + ": \"size\" is [width, height] in whole design units";
    return false;
  }
  spec.width = size->value[0].GetInt();
  spec.height = size->value[1].GetInt();
  // An absent field counts as success and leaves the default untouched; only a present field of
  // another type fails. The chain below stops at the first failure, so the error names that field.
  auto text = [&](const char* field, std::string& into) {
    const auto m = json.FindMember(field);
    if (m == json.MemberEnd()) return true;
    if (!m->value.IsString()) {
      error = name + ": \"" + field + "\" is a string";
      return false;
    }
    into = m->value.GetString();
    return true;
  };
  std::string emoji, figure;
  if (!text("svg", spec.svg) || !text("color", spec.color) || !text("face", spec.face) ||
      !text("faceColor", spec.faceColor) || !text("emoji", emoji) || !text("figure", figure) ||
      !text("caption", spec.caption)) {
    return false;
  }
  // Adds up the non-empty fields as 0 or 1. An empty string counts as absent, and a total of zero
  // is accepted, so a frame may name no source at all.
  const int painters = !spec.svg.empty() + !emoji.empty() + !figure.empty();
  if (painters > 1) {
    error = name + ": at most one of \"svg\", \"emoji\" and \"figure\"";
    return false;
  }
  if (!emoji.empty() || !figure.empty()) {
    spec.figure = !figure.empty();
    if (!readCodepoints(spec.figure ? figure : emoji, spec.emoji)) {
      error = name + ": emoji code points are hex numbers, e.g. \"1F40A\"";
      return false;
    }
  }
  // Only checks the format; the parsed values are dropped and the spec keeps the text. An empty
  // colour means it was not given and passes.
  for (const std::string* c : {&spec.color, &spec.faceColor}) {
    double rgba[4];
    if (!c->empty() && !parseColor(*c, rgba)) {
      error = name + ": colours are \"#rrggbb\"";
      return false;
    }
  }
  if (const auto colors = json.FindMember("colors"); colors != json.MemberEnd()) {
    if (!colors->value.IsArray() || colors->value.Size() != 2 || !colors->value[0].IsString() ||
        !colors->value[1].IsString()) {
      error = name + ": \"colors\" is [\"#rrggbb\", \"#rrggbb\"]";
      return false;
    }
    spec.colors[0] = colors->value[0].GetString();
    spec.colors[1] = colors->value[1].GetString();
  }
  if (const auto params = json.FindMember("params"); params != json.MemberEnd()) {
    if (!params->value.IsObject()) {
      error = name + ": \"params\" is an object of names and values";
      return false;
    }
    for (auto p = params->value.MemberBegin(); p != params->value.MemberEnd(); ++p) {
      if (p->value.IsString()) {
        spec.params[p->name.GetString()] = p->value.GetString();
      } else if (p->value.IsNumber()) {
        char number[32];
        // Six significant digits without trailing zeros: 2.0 becomes "2", 0.25 stays "0.25" and
        // 1234567 becomes "1.23457e+06". The longest such text fits easily in the 32 bytes.
        std::snprintf(number, sizeof number, "%g", p->value.GetDouble());
        spec.params[p->name.GetString()] = number;
      } else {
        error = name + ": a parameter is a string or a number";
        return false;
      }
    }
  }
  if (const auto scale = json.FindMember("glyphScale"); scale != json.MemberEnd()) {
    // Zero is refused, while values above 1 are allowed and make the glyph's box larger than the
    // frame.
    if (!scale->value.IsNumber() || scale->value.GetDouble() <= 0 || scale->value.GetDouble() > 2) {
      error = name + ": \"glyphScale\" is a number in (0, 2]";
      return false;
    }
    spec.glyphScale = scale->value.GetDouble();
  }
  return true;
}

bool writeOutputs(const std::string& outDir, const std::vector<Output>& outputs, std::string& error) {
  const std::string keyBytes = hexToBinary(engine::settings().dataFileKey);
  const std::string ivBytes = hexToBinary(engine::settings().dataFileIV);
  // The 32 bytes match the 256-bit key size passed to encrypt, and 16 bytes is one AES block. The
  // check runs before the loop even if no output is encrypted, so the preview needs well-formed
  // settings too.
  if (keyBytes.size() != 32 || ivBytes.size() != 16) {
    error = "the build's data-file key or IV is malformed";
    return false;
  }
  for (const Output& o : outputs) {
    const fs::path path = fs::path(outDir) / o.path;
    std::error_code ec;
    // The error code is not looked at here; if the folder is missing, opening the temporary file
    // fails and the flush check below reports it.
    fs::create_directories(path.parent_path(), ec);
    const std::string bytes =
        o.encrypted ? crypto::aes::encrypt(o.bytes, reinterpret_cast<const unsigned char*>(keyBytes.data()),
                                           256, reinterpret_cast<const unsigned char*>(ivBytes.data()))
                    : o.bytes;
    // Empty bytes count as a failure for plain outputs as well, so no empty file replaces an
    // existing one.
    if (bytes.empty()) {
      error = "cannot encrypt " + path.string();
      return false;
    }
    // The temporary file sits beside its target, so the rename stays within one folder and readers
    // see either the old file or the complete new one. Outputs renamed before a later failure stay
    // in place.
    const fs::path temp = path.string() + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Flushing brings out write errors while they can still be reported, and the enclosing block
      // closes the file before the rename.
      if (!out.flush()) {
        error = "cannot write " + temp.string();
        return false;
      }
    }
    fs::rename(temp, path, ec);
    if (ec) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

bool writeDepfile(const std::string& path, const std::string& target, const std::vector<std::string>& deps) {
  auto escaped = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == ' ' || c == '#' || c == '\\') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  std::ofstream out(path, std::ios::trunc);
  out << escaped(target) << ":";
  // Dependencies become absolute, so they do not hang on the folder the build tool reads them
  // from. The target is written as given and has to match the name the build uses for it.
  for (const std::string& d : deps) out << " \\\n  " << escaped(fs::absolute(d).lexically_normal().string());
  out << "\n";
  return static_cast<bool>(out.flush());
}

int buildSheet(const std::string& jsonFile, const Options& options) {
  rapidjson::Document doc;
  if (!parseJsonFile(jsonFile, doc)) return 1;
  const auto sheet = doc.FindMember("sheet");
  const auto frames = doc.FindMember("frames");
  if (sheet == doc.MemberEnd() || !sheet->value.IsString() || frames == doc.MemberEnd() ||
      !frames->value.IsObject()) {
    std::cerr << "artgen: " << jsonFile << ": a sheet has \"sheet\" (a path) and \"frames\" (an object)\n";
    return 1;
  }
  // Sheets are encrypted unless the description holds a boolean false; a value of another type is
  // ignored.
  bool encrypted = true;
  if (const auto e = doc.FindMember("encrypted"); e != doc.MemberEnd() && e->value.IsBool())
    encrypted = e->value.GetBool();
  const std::string base = sheet->value.GetString();

  Painters painters(options.fonts);
  std::vector<std::string> names;
  std::vector<Canvas> pictures;
  if (!paintAll(frames->value, jsonFile, painters, names, pictures)) return 1;

  std::vector<Placement> sizes;
  for (const Canvas& c : pictures) sizes.push_back(Placement{0, 0, c.width(), c.height()});
  std::vector<Placement> placed;
  int width = 0, height = 0;
  // Two pixels between frames: one of each frame's edge repeated, one clear.
  if (!packFrames(sizes, 2, 4096, placed, width, height)) {
    std::cerr << "artgen: " << jsonFile << ": the frames do not fit a 4096 x 4096 picture; split the sheet\n";
    return 1;
  }
  // With no frames the packer returns 0 x 0, so this minimum gives a 4 x 4 picture. The property
  // list takes its size from the atlas and therefore agrees with it.
  Canvas atlas(std::max(width, 4), std::max(height, 4));
  std::vector<NamedPlacement> named;
  for (size_t i = 0; i < pictures.size(); ++i) {
    atlas.blit(pictures[i], placed[i].x, placed[i].y, 1);
    named.push_back(NamedPlacement{names[i], placed[i]});
  }
  // The property list names the picture without its folder: a base of "ui/icons" writes
  // "ui/icons.png" but records "icons.png".
  const std::string pictureName = fs::path(base).filename().string() + ".png";
  std::vector<Output> outputs{
      {base + ".png", atlas.pngBytes(), encrypted},
      {base + ".plist", sheetPlist(named, pictureName, atlas.width(), atlas.height()), encrypted}};
  std::string error;
  if (!writeOutputs(options.outDir, outputs, error)) {
    std::cerr << "artgen: " << error << "\n";
    return 1;
  }
  if (!options.depfile.empty() &&
      !writeDepfile(options.depfile, (fs::path(options.outDir) / (base + ".plist")).string(),
                    dependencies(jsonFile, painters))) {
    std::cerr << "artgen: cannot write " << options.depfile << "\n";
    return 1;
  }
  return 0;
}

int buildImages(const std::string& jsonFile, const Options& options) {
  rapidjson::Document doc;
  if (!parseJsonFile(jsonFile, doc)) return 1;
  const auto images = doc.FindMember("images");
  // An empty object is refused because the dependency file below uses the first name as its
  // target.
  if (images == doc.MemberEnd() || !images->value.IsObject() || images->value.MemberCount() == 0) {
    std::cerr << "artgen: " << jsonFile << ": \"images\" is an object of pictures\n";
    return 1;
  }
  Painters painters(options.fonts);
  std::vector<std::string> names;
  std::vector<Canvas> pictures;
  std::vector<const rapidjson::Value*> specs;
  if (!paintAll(images->value, jsonFile, painters, names, pictures, &specs)) return 1;
  std::vector<Output> outputs;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto e = specs[i]->FindMember("encrypted");
    // The default is the reverse of a sheet's: a single picture is stored plain unless its own
    // description holds a boolean true.
    const bool encrypted = e != specs[i]->MemberEnd() && e->value.IsBool() && e->value.GetBool();
    // The member name is the output path as it stands, extension included.
    outputs.push_back(Output{names[i], pictures[i].pngBytes(), encrypted});
  }
  std::string error;
  if (!writeOutputs(options.outDir, outputs, error)) {
    std::cerr << "artgen: " << error << "\n";
    return 1;
  }
  if (!options.depfile.empty() &&
      !writeDepfile(options.depfile, (fs::path(options.outDir) / names.front()).string(),
                    dependencies(jsonFile, painters))) {
    std::cerr << "artgen: cannot write " << options.depfile << "\n";
    return 1;
  }
  return 0;
}

int buildPreview(const std::vector<std::string>& jsonFiles, const std::string& outPng,
                 const Options& options) {
  Painters painters(options.fonts);
  std::vector<std::string> names;
  std::vector<Canvas> pictures;
  for (const std::string& file : jsonFiles) {
    rapidjson::Document doc;
    if (!parseJsonFile(file, doc)) return 1;
    // A description may hold either field or both. Absent ones are skipped here, and only an empty
    // total is an error.
    for (const char* field : {"frames", "images"}) {
      const auto m = doc.FindMember(field);
      if (m != doc.MemberEnd() && m->value.IsObject() && !paintAll(m->value, file, painters, names, pictures))
        return 1;
    }
  }
  if (pictures.empty()) {
    std::cerr << "artgen: nothing to preview\n";
    return 1;
  }
  constexpr int kCell = 150, kLabel = 18, kColumns = 10;
  // Rounds up: 23 pictures give (23 + 9) / 10 = 3 rows, and so a sheet of 1500 x 504.
  const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
  Canvas sheet(kColumns * kCell, rows * (kCell + kLabel));
  ContextPtr cr = sheet.context();
  cairo_set_source_rgb(cr.get(), 0.36, 0.42, 0.40);
  cairo_paint(cr.get());
  for (size_t i = 0; i < pictures.size(); ++i) {
    const double x = (i % kColumns) * kCell, y = (i / kColumns) * (kCell + kLabel);
    const Canvas& p = pictures[i];
    // Shrinks to leave 5 pixels on each side of the cell but never enlarges. A 300 x 200 picture
    // gets 140 / 300, about 0.47, and a 40 x 40 one keeps its size with 55 pixels around it.
    const double fit = std::min(1.0, std::min((kCell - 10.0) / p.width(), (kCell - 10.0) / p.height()));
    cairo_save(cr.get());
    cairo_translate(cr.get(), x + (kCell - p.width() * fit) / 2, y + (kCell - p.height() * fit) / 2);
    cairo_scale(cr.get(), fit, fit);
    cairo_set_source_surface(cr.get(), p.surface(), 0, 0);
    cairo_paint(cr.get());
    // Undoes the shift and scale, so the caption uses sheet coordinates and the next cell does not
    // build on this one.
    cairo_restore(cr.get());
    const std::string& n = names[i];
    const size_t slash = n.find_last_of('/');
    painters.caption(cr.get(), slash == std::string::npos ? n : n.substr(slash + 1), x, y + kCell, kCell,
                     kLabel, 12);
  }
  cr.reset();
  std::string error;
  if (!writeOutputs(
          fs::path(outPng).parent_path().string().empty() ? "." : fs::path(outPng).parent_path().string(),
          {Output{fs::path(outPng).filename().string(), sheet.pngBytes(), false}}, error)) {
    std::cerr << "artgen: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace artgen
