// HexToBinary.h - turns the hex-text key and IV settings into bytes.
#pragma once

#include <string>
#include <string_view>

// Decodes pairs of hex digits (either case); a last single digit is ignored, and a result shorter than
// two bytes is empty. Characters are not checked: a non-digit counts as its lower-case code minus 87.
std::string hexToBinary(std::string_view hex);
