// RichTextMarkup.cpp - a single-pass reader with a stack of open tags and their styles.
#include "engine/text/RichTextMarkup.h"

#include <cctype>
#include <cstdlib>

#include "engine/text/Utf8.h"

namespace engine {
namespace {

// Reads markup in one pass into text, image and line-break elements, each carrying a full copy of
// its style. Plain characters gather in a pending buffer; at each tag the buffer is flushed with
// the style in force, and then the tag changes the stack of open tags. An opening tag pushes a
// modified copy of the current style, so closing it restores the outer style just by dropping
// entries. Entities are resolved only after the tags have been split off, and any error empties
// the output.
struct Open {
  std::string name;
  RichStyle style;  // the style in force inside this tag
};

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// Takes # with six or eight hex digits and checks them all before writing, so a bad value leaves
// the style untouched. Six digits keep the inherited alpha; #ff800040 gives 255, 128, 0 and alpha
// 64.
bool parseColor(const std::string& value, RichStyle& style) {
  if (value.size() != 7 && value.size() != 9) return false;
  if (value[0] != '#') return false;
  for (size_t i = 1; i < value.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(value[i]))) return false;
  auto byteAt = [&](size_t i) {
    return static_cast<unsigned char>(std::strtoul(value.substr(i, 2).c_str(), nullptr, 16));
  };
  style.r = byteAt(1);
  style.g = byteAt(3);
  style.b = byteAt(5);
  if (value.size() == 9) style.a = byteAt(7);
  return true;
}

// Resolves entities in character data; an unknown or broken entity stays as written.
std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const size_t end = text.find(';', i);
    // A semicolon more than 10 characters on is taken as unrelated to this ampersand. The longest
    // hex form without leading zeros, &#x10FFFF;, has its semicolon at distance 9 and still fits.
    if (end == std::string::npos || end - i > 10) {
      out.push_back('&');
      continue;
    }
    const std::string name = text.substr(i + 1, end - i - 1);
    std::string repl;
    if (name == "amp")
      repl = "&";
    else if (name == "lt")
      repl = "<";
    else if (name == "gt")
      repl = ">";
    else if (name == "quot")
      repl = "\"";
    else if (name == "apos")
      repl = "'";
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      char* stop = nullptr;
      const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // The whole digit string must be consumed, so &#12z; is refused, as are zero and values past
      // the last Unicode code point. Both &#65; and &#x41; give A.
      if (!digits.empty() && stop && *stop == '\0' && cp > 0 && cp <= 0x10FFFF) {
        repl = utf32ToUtf8(std::u32string(1, static_cast<char32_t>(cp)));
      }
    }
    // An empty replacement marks an unresolved entity: just the ampersand is written, and the
    // following characters are copied by the next rounds of the loop.
    if (repl.empty()) {
      out.push_back('&');
      continue;
    }
    out += repl;
    // Continues after the semicolon, so replaced text is not read again: &amp;lt; becomes &lt; and
    // stays that way.
    i = end;
  }
  return out;
}

struct Tag {
  bool closing = false;
  bool selfClosing = false;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  // The first of duplicate attributes wins. An absent one gives the same empty string as an empty
  // value, which is why callers ask has() where the difference matters.
  std::string attribute(const std::string& key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return "";
  }
  bool has(const std::string& key) const {
    for (const auto& kv : attributes)
      if (kv.first == key) return true;
    return false;
  }
};

// Reads the tag starting at markup[pos] == '<'; pos ends after '>'.
bool readTag(const std::string& s, size_t& pos, Tag& tag, std::string& error) {
  // Works on a local index; pos moves only when the whole tag has been read.
  size_t i = pos + 1;
  auto skipSpace = [&] {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  };
  if (i < s.size() && s[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < s.size() && isNameChar(s[i]))
    tag.name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++]))));
  // An empty name is allowed only in a closing tag, where it stands for the innermost open one.
  if (tag.name.empty() && !tag.closing) {
    error = "tag without a name";
    return false;
  }
  for (;;) {
    skipSpace();
    if (i >= s.size()) {
      error = "tag not closed with '>'";
      return false;
    }
    if (s[i] == '>') {
      pos = i + 1;
      return true;
    }
    // The slash and the bracket must be adjacent; a slash followed by a space falls through to the
    // attribute reader and fails as a bad character.
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>' && !tag.closing) {
      tag.selfClosing = true;
      pos = i + 2;
      return true;
    }
    if (tag.closing) {
      error = "closing tag with attributes";
      return false;
    }
    std::string key;
    while (i < s.size() && isNameChar(s[i]))
      key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++]))));
    if (key.empty()) {
      error = "bad character in tag";
      return false;
    }
    skipSpace();
    if (i >= s.size() || s[i] != '=') {
      error = "attribute without a value";
      return false;
    }
    ++i;
    skipSpace();
    if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) {
      error = "attribute value not quoted";
      return false;
    }
    const char quote = s[i++];
    // Only the same quote character ends the value, so it may contain the other kind of quote or a
    // > sign.
    const size_t end = s.find(quote, i);
    if (end == std::string::npos) {
      error = "attribute value not closed";
      return false;
    }
    tag.attributes.emplace_back(key, unescape(s.substr(i, end - i)));
    i = end + 1;
  }
}

}  // namespace

bool parseRichTextMarkup(const std::string& markup, const RichStyle& defaults, std::vector<RichElement>& out,
                         std::string* error) {
  out.clear();
  std::vector<Open> stack;
  // The reference may point into the stack and is valid only until the next push or pop, so users
  // copy the style before changing the stack.
  auto current = [&]() -> const RichStyle& { return stack.empty() ? defaults : stack.back().style; };
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    RichElement element;
    element.type = RichElement::Type::TEXT;
    element.style = current();
    element.text = unescape(pending);
    out.push_back(std::move(element));
    pending.clear();
  };
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    out.clear();
    return false;
  };

  size_t pos = 0;
  while (pos < markup.size()) {
    const char c = markup[pos];
    if (c != '<') {
      pending.push_back(c);
      ++pos;
      continue;
    }
    Tag tag;
    std::string why;
    if (!readTag(markup, pos, tag, why)) return fail(why);
    // Must come before the stack changes, so that the gathered text gets the style it was written
    // under.
    flush();
    if (tag.closing) {
      if (stack.empty()) return fail("close without an open tag");
      if (tag.name.empty()) {
        stack.pop_back();
        continue;
      }
      // Searches from the innermost tag outwards, and closing a tag also closes those inside it:
      // with font, b, i open, closing b finds k = 2 and leaves only font.
      size_t k = stack.size();
      while (k > 0 && stack[k - 1].name != tag.name) --k;
      if (k == 0) return fail("</" + tag.name + "> matches no open tag");
      stack.resize(k - 1);
      continue;
    }
    // A break is never pushed, so it needs no closing slash.
    if (tag.name == "br") {
      RichElement element;
      element.type = RichElement::Type::NEWLINE;
      element.style = current();
      out.push_back(std::move(element));
      continue;
    }
    if (tag.name == "img") {
      RichElement element;
      element.type = RichElement::Type::IMAGE;
      element.style = current();
      element.imageSrc = tag.attribute("src");
      element.imageType = std::atoi(tag.attribute("type").c_str()) == 1 ? 1 : 0;
      // Without the attribute the element keeps its -1, meaning the picture's own size.
      if (tag.has("width"))
        element.imageWidth = static_cast<float>(std::atof(tag.attribute("width").c_str()));
      if (tag.has("height"))
        element.imageHeight = static_cast<float>(std::atof(tag.attribute("height").c_str()));
      out.push_back(std::move(element));
      // An image written without the closing slash counts as open and needs its own close.
      if (!tag.selfClosing) stack.push_back({tag.name, current()});
      continue;
    }
    RichStyle style = current();
    if (tag.name == "font") {
      if (tag.has("color")) parseColor(tag.attribute("color"), style);
      if (tag.has("face")) style.face = tag.attribute("face");
      if (tag.has("size")) {
        const float size = static_cast<float>(std::atof(tag.attribute("size").c_str()));
        // atof gives 0 for text that is no number, so a bad size keeps the inherited one.
        if (size > 0.0f) style.size = size;
      }
    } else if (tag.name == "b") {
      style.bold = true;
    } else if (tag.name == "i") {
      style.italic = true;
    } else if (tag.name == "u") {
      style.underline = true;
    } else if (tag.name == "del") {
      style.strikethrough = true;
    }
    if (!tag.selfClosing) stack.push_back({tag.name, style});
  }
  flush();
  // Names the innermost tag still open.
  if (!stack.empty()) return fail("<" + stack.back().name + "> left open");
  return true;
}

// Goes over the input once, so the ampersands it writes are not escaped again. Quotes are replaced
// too, and bytes of multi-byte UTF-8 letters pass through unchanged.
std::string escapeRichText(const std::string& text) {
  std::string out;
  for (char c : text) {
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
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace engine
