// HexToBinary.cpp - pair decoding of hex text.
#include "utils/HexToBinary.h"

#include <cctype>

namespace {
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return std::tolower(static_cast<unsigned char>(c)) - 87;
}
}  // namespace

std::string hexToBinary(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    // Unsigned, so that a stray character wraps instead of shifting a negative number.
    const unsigned byte =
        (static_cast<unsigned>(digitValue(hex[i])) << 4) + static_cast<unsigned>(digitValue(hex[i + 1]));
    out.push_back(static_cast<char>(byte & 0xff));
  }
  if (out.size() < 2) out.clear();
  return out;
}
