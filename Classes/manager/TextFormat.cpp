// TextFormat.cpp - the one placeholder filler for localised texts.
#include "manager/TextFormat.h"

#include <cctype>

namespace TextFormat {
namespace {

// Fills printf-style placeholders in a text from a list of ready-made strings, and can count them
// without filling. Both public functions walk the text in the same way and ask one parser whether
// a '%' starts a placeholder, so the count and the filling agree on what one is. The parser hands
// back a length and the padding wishes; filling pads the next argument and then skips that length.
struct Placeholder {
  std::size_t length = 0;  // 0: not a placeholder
  bool leftAlign = false;
  bool zeroPad = false;
  std::size_t width = 0;
};

// Unlike strchr, never matches the NUL a text may hold.
bool isOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Reads "%[flags][width][length]conversion" at text[pos] == '%'.
Placeholder readPlaceholder(std::string_view text, std::size_t pos) {
  // The length stays 0 until the conversion letter is accepted, so an early return means "not a
  // placeholder" even when flags were already read.
  Placeholder p;
  std::size_t i = pos + 1;
  // No space flag: in a text, "% d" is a percent sign before a word ("50% discount"), not a number.
  while (i < text.size() && isOneOf(text[i], "-0+#")) {
    if (text[i] == '-') p.leftAlign = true;
    if (text[i] == '0') p.zeroPad = true;
    ++i;
  }
  std::size_t width = 0;
  std::size_t digits = 0;
  // In "%02d" the flag loop has taken the 0, so the width here is 2. Three digits cap the width at
  // 999; a fourth one makes the whole thing plain text.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 3) {
    width = width * 10 + static_cast<std::size_t>(text[i] - '0');
    ++i;
    ++digits;
  }
  if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) return p;  // absurd width
  while (i < text.size() && isOneOf(text[i], "hlqjzt") && i - pos < 8) ++i;
  if (i >= text.size() || !isOneOf(text[i], "sdiu")) return p;
  p.width = width;
  p.length = i + 1 - pos;
  return p;
}

std::size_t utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (const unsigned char c : s) {
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so an accented letter of two bytes fills
    // one column.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string padded(const std::string& arg, const Placeholder& p) {
  const std::size_t shown = utf8Length(arg);
  if (shown >= p.width) return arg;
  const std::size_t fill = p.width - shown;
  if (p.leftAlign) return arg + std::string(fill, ' ');
  if (p.zeroPad) {
    const bool signedNumber = !arg.empty() && arg[0] == '-';
    // The zeros go after the sign: "-5" for "%04d" gives "-005".
    return signedNumber ? "-" + std::string(fill, '0') + arg.substr(1) : std::string(fill, '0') + arg;
  }
  return std::string(fill, ' ') + arg;
}

}  // namespace

std::string formatList(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    const Placeholder p = readPlaceholder(text, i);
    if (p.length == 0 || next >= args.size()) {
      // Only the '%' is copied; the characters after it come through the loop as ordinary text,
      // and no argument is used up.
      out.push_back('%');
      continue;
    }
    out += padded(args[next++], p);
    // The loop's own ++i makes the last step: "%02d" has length 4, so 3 are added here.
    i += p.length - 1;
  }
  return out;
}

int countPlaceholders(std::string_view text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    const Placeholder p = readPlaceholder(text, i);
    if (p.length == 0) continue;
    ++count;
    i += p.length - 1;
  }
  return count;
}

}  // namespace TextFormat
