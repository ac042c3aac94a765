// Plist.h - reads XML property lists (sprite sheets, particle descriptions) into values.
// Works on text, so a file layer can hand over bytes it read (and decrypted) itself.
#pragma once

#include <string>

#include "engine/base/Value.h"

namespace engine {

// The root <dict> as a map. dict -> MAP, array -> VECTOR, string/date/data -> STRING (data stays
// base64 text), integer -> INTEGER, real -> DOUBLE, true/false -> BOOLEAN.
// Malformed XML, or a root that is not a dict, gives an empty map and one log line naming `what`.
ValueMap parsePlist(const std::string& xmlText, const std::string& what = "plist");
// The same for a root <array>.
ValueVector parsePlistArray(const std::string& xmlText, const std::string& what = "plist");

}  // namespace engine
