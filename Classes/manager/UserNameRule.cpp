// UserNameRule.cpp - the one rule for display names, shared by the renaming popup and the profile store.
#include "manager/UserNameRule.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "manager/HelperManager.h"

namespace {

// Decides whether a text may serve as a display name. checkUserName trims blanks, hands the
// trimmed text back, decodes it strictly into code points, then tests length, forbidden characters
// and reserved words. Decoding comes first because the length limit and the character ranges apply
// to code points, not bytes.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Strict decoding: overlong forms, surrogates and values past U+10FFFF are invalid.
std::optional<std::vector<char32_t>> decodeStrict(const std::string& text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      // Each lead byte sets the number of continuation bytes and the smallest value that form may
      // hold. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, which passes the minimum of 0x80; C0 80
      // gives 0 and is refused as overlong.
      extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      return std::nullopt;
    }
    for (size_t k = 1; k <= extra; ++k) {
      // The text ends in the middle of a character.
      if (i + k >= text.size()) return std::nullopt;
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

bool isForbidden(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true;  // control characters
  // Embeddings, overrides and isolates reorder the text around a name on other players' screens.
  if (cp >= 0x202A && cp <= 0x202E) return true;
  if (cp >= 0x2066 && cp <= 0x2069) return true;
  return false;
}

}  // namespace

UserNameCheck checkUserName(const std::string& text, std::string* trimmed) {
  // Trimming by bytes cannot split a character, as every byte of a multi-byte UTF-8 sequence is
  // 0x80 or higher.
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  const std::string name = text.substr(begin, end - begin);
  // Set before the checks, so the caller receives the trimmed text for a refused name as well.
  if (trimmed) *trimmed = name;
  if (name.empty()) return UserNameCheck::Empty;

  const std::optional<std::vector<char32_t>> points = decodeStrict(name);
  // Twenty two-byte letters take 40 bytes and still pass; a twenty-first is refused.
  if (!points || points->size() > static_cast<size_t>(kUserNameMaxLength)) return UserNameCheck::Refused;
  for (char32_t cp : *points) {
    if (isForbidden(cp)) return UserNameCheck::Refused;
  }
  if (name == "NONAME") return UserNameCheck::Refused;
  if (HelperManager::convertStringToUpperCase(name) == "ADMIN") return UserNameCheck::Refused;
  return UserNameCheck::Accepted;
}
