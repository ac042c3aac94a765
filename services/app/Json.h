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

}  // namespace services
