// Json.h - Variant to and from JSON text (the wire form of the database's REST interface).
#pragma once

#include <string>
#include <string_view>

#include "services/app/Variant.h"

namespace services {

// Compact JSON; a real that JSON cannot hold (NaN, infinity) is written as null.
std::string toJson(const Variant& value);

// Parses one JSON document (valid UTF-8, nesting at most kMaxJsonDepth); false on any error.
constexpr int kMaxJsonDepth = 64;
bool fromJson(std::string_view text, Variant& out);
// The same, but strings (and keys) that are not valid UTF-8 are kept as their bytes, for a reader that
// drops such records one by one instead of refusing the whole document.
bool fromJsonKeepingBytes(std::string_view text, Variant& out);
bool isValidUtf8(std::string_view text);

// False when `text` opens more than `limit` arrays and objects inside one another. Exact for valid
// JSON and linear, so it can run before a parser that would recurse or free a tree recursively.
bool jsonDepthWithin(std::string_view text, int limit);

}  // namespace services
