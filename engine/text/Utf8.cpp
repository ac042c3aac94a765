// Utf8.cpp - strict decoding (overlongs, surrogates and cut sequences rejected).
#include "engine/text/Utf8.h"

namespace engine {

// Converts text between UTF-8 bytes and code points in both directions. Decoding reads the lead
// byte for the sequence length, gathers six bits from each continuation byte, then checks the
// result; encoding picks the byte count from the size of the code point. Neither direction fails:
// what cannot be represented turns into U+FFFD.
std::u32string utf8ToUtf32(const std::string& text) {
  std::u32string out;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < n; ++j) {
      const unsigned char cc = static_cast<unsigned char>(text[i + j]);
      if ((cc & 0xC0) != 0x80) break;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // A cut sequence gives one U+FFFD and skips just the bytes that fitted. For E2 82 41, j stops
    // at 2, so 41 is read next as a letter of its own.
    if (j != static_cast<size_t>(extra) + 1) {
      out.push_back(0xFFFD);
      i += j;
      continue;
    }
    static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms by length: C0 80 yields 0, below the two-byte minimum 0x80.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    out.push_back(cp);
    i += j;
  }
  return out;
}

std::string utf32ToUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) {
    // Replaced before the length is chosen, so U+FFFD takes the three-byte branch.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace engine
