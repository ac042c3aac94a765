// Utf8.h - UTF-8 to code points and back, for labels that lay out one letter at a time.
#pragma once

#include <string>

namespace engine {

// Malformed bytes become U+FFFD each, so a bad text still lays out and never reads past its end.
std::u32string utf8ToUtf32(const std::string& text);
std::string utf32ToUtf8(const std::u32string& text);

}  // namespace engine
