// BMFontConfiguration.cpp - line-by-line reader of "key=value" records.
#include "engine/text/BMFontConfiguration.h"

#include <cstdlib>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Reads a bitmap-font description into lookup tables and serves glyphs from them. fields() splits
// a line into a key-to-text map, parse() uses the line's first word to decide where the values go,
// and load() adds a cache by file name, guarded by g_cacheMutex. BMFontGlyphs then answers the
// text layout from the finished configuration.
std::map<std::string, std::string> fields(const std::string& line) {
  std::map<std::string, std::string> out;
  // Starting at the first space skips the record's kind; a line without a space gives an empty
  // map.
  size_t i = line.find(' ');
  while (i != std::string::npos && i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t eq = line.find('=', i);
    if (eq == std::string::npos) break;
    const std::string key = line.substr(i, eq - i);
    size_t end;
    std::string value;
    // Quoted values may hold spaces, as in face="My Font". Without a closing quote the value runs
    // to the end of the line.
    if (eq + 1 < line.size() && line[eq + 1] == '"') {
      end = line.find('"', eq + 2);
      if (end == std::string::npos) end = line.size();
      value = line.substr(eq + 2, end - eq - 2);
      ++end;
    } else {
      end = line.find(' ', eq + 1);
      if (end == std::string::npos) end = line.size();
      value = line.substr(eq + 1, end - eq - 1);
    }
    out[key] = value;
    i = end;
  }
  return out;
}

float num(const std::map<std::string, std::string>& f, const char* key) {
  // A missing key and text that is not a number both read as 0.
  auto found = f.find(key);
  return found == f.end() ? 0.0f : static_cast<float>(std::atof(found->second.c_str()));
}

std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<BMFontConfiguration>> g_cache;

}  // namespace

std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text) {
  auto config = std::make_shared<BMFontConfiguration>();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline() leaves the '\r' of Windows line ends, which would otherwise stick to the last
    // value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string kind = line.substr(0, line.find(' '));
    const auto f = fields(line);
    if (kind == "info") {
      // The sign is dropped: size=-32 gives 32.
      config->fontSize_ = std::abs(num(f, "size"));
    } else if (kind == "common") {
      config->lineHeight_ = num(f, "lineHeight");
    } else if (kind == "page") {
      // Only page 0 supplies the picture; a page line without an id counts as page 0, because
      // num() returns 0.
      if (num(f, "id") == 0 && f.count("file")) config->picture_ = f.at("file");
    } else if (kind == "char") {
      const long id = std::atol(f.count("id") ? f.at("id").c_str() : "-1");
      // A missing id became -1 above; it and values beyond the Unicode range skip this line, not
      // the whole font.
      if (id < 0 || id > 0x10FFFF) continue;
      BMFontChar c;
      c.x = num(f, "x");
      c.y = num(f, "y");
      c.width = num(f, "width");
      c.height = num(f, "height");
      c.xOffset = num(f, "xoffset");
      c.yOffset = num(f, "yoffset");
      c.xAdvance = num(f, "xadvance");
      config->chars_[static_cast<char32_t>(id)] = c;
    } else if (kind == "kerning") {
      const long first = std::atol(f.count("first") ? f.at("first").c_str() : "-1");
      const long second = std::atol(f.count("second") ? f.at("second").c_str() : "-1");
      if (first >= 0 && second >= 0)
        config->kerning_[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = num(f, "amount");
    }
  }
  if (config->lineHeight_ <= 0 || config->chars_.empty()) return nullptr;
  return config;
}

std::shared_ptr<BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto found = g_cache.find(fntFile);
    if (found != g_cache.end()) return found->second;
  }
  // Failures are not cached, so a file that appears later is found by the next call.
  if (fntFile.empty() || !FileUtils::getInstance()->isFileExist(fntFile)) return nullptr;
  auto config = parse(FileUtils::getInstance()->getStringFromFile(fntFile));
  if (!config) {
    log("BMFont: cannot read %s", fntFile.c_str());
    return nullptr;
  }
  // The lock is not held while reading, so two threads may parse the same file; the later result
  // stays in the cache and both remain usable.
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache[fntFile] = config;
  return config;
}

std::string BMFontConfiguration::picturePath(const std::string& fntFile) const {
  if (picture_.empty()) return "";
  const size_t slash = fntFile.find_last_of('/');
  // "fonts/a.fnt" with picture "a.png" gives "fonts/a.png".
  return (slash == std::string::npos ? "" : fntFile.substr(0, slash + 1)) + picture_;
}

void BMFontConfiguration::purgeCache() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_cache.clear();
}

const BMFontChar* BMFontConfiguration::find(char32_t codepoint) const {
  auto found = chars_.find(codepoint);
  // The pointer leads into chars_ and is valid only while this configuration lives.
  return found == chars_.end() ? nullptr : &found->second;
}

float BMFontConfiguration::kerning(char32_t left, char32_t right) const {
  // Order counts: the pair A, V is a different entry from V, A.
  auto found = kerning_.find({left, right});
  return found == kerning_.end() ? 0.0f : found->second;
}

GlyphBox BMFontGlyphs::glyph(char32_t codepoint) {
  GlyphBox box;
  const BMFontChar* c = config_->find(codepoint);
  if (!c) {
    box.drawn = false;
    return box;
  }
  box.advance = c->xAdvance;
  box.width = c->width;
  box.height = c->height;
  box.xOffset = c->xOffset;
  box.yOffset = c->yOffset;
  box.srcX = c->x;
  box.srcY = c->y;
  // A space usually has no picture area, so it is not drawn but still moves the pen by its
  // advance.
  box.drawn = c->width > 0 && c->height > 0;
  return box;
}

}  // namespace engine
