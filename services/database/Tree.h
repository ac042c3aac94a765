// Tree.h - paths and value trees as the realtime database keeps them: keys, child paths, the
// normal form of a stored value, and writing a value at a path. Shared by the client and the
// local server so both read paths the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/app/Json.h"
#include "services/app/Variant.h"

namespace services::database {

using Path = std::vector<std::string>;

// "a//b/" -> {"a", "b"}; empty segments are dropped.
Path splitPath(std::string_view path);
// {"a", "b"} -> "a/b"; the root is "".
std::string joinPath(const Path& path);
Path childPath(const Path& parent, std::string_view child);

using services::isValidUtf8;
// A key the hosted database accepts: 1 to 768 bytes of UTF-8, no '.', '$', '#', '[', ']', '/',
// and no control character.
bool isValidKey(std::string_view key);
bool isValidPath(const Path& path);
// Every map key inside `value` is a valid key.
bool hasValidKeys(const Variant& value);
// A child path as an update names it ("a" or "a/b"): every segment a valid key, none empty.
bool isValidChildPath(std::string_view path);
// An update: a map whose keys are valid child paths and whose values have valid keys.
bool isValidUpdate(const Variant& update);

// The stored form: lists become maps keyed "0", "1", ...; nulls and empty maps vanish (an empty
// result is null).
Variant normalized(const Variant& value);

// The value at `path` under `root`, or null when there is none.
Variant valueAt(const Variant& root, const Path& path);
// Writes `value` (normalised) at `path`, creating parents; null removes it and prunes parents
// left empty. Iterative, so a long path cannot exhaust the stack.
void setValueAt(Variant& root, const Path& path, const Variant& value);

// The deepest tree either side keeps or reads: the nesting the JSON reader accepts, so any tree
// that was stored can be loaded again. A tree's depth is the path of a value plus the value's own.
constexpr size_t kMaxTreeDepth = 64;
// Nesting of a value: 0 for a scalar or null, 1 + the deepest child for a list or map.
// Iterative, so it is safe on any value.
size_t valueDepth(const Variant& value);
// Segments of a child path as an update names it ("a/b" -> 2), counted without splitting.
size_t childPathDepth(std::string_view path);
// A value of depth `valueDepth` fits under a path of `pathDepth` segments.
inline bool fitsDepth(size_t pathDepth, size_t valueDepth) {
  return pathDepth <= kMaxTreeDepth && valueDepth <= kMaxTreeDepth - pathDepth;
}

// The bytes of a value's JSON text as it is written (escapes counted; a comma per member and
// the longest form of a double, so never less): the measure of a tree's size.
size_t jsonWeight(const Variant& value);
// setValueAt for an already normalised value; returns the change in jsonWeight of `root`.
int64_t assignAt(Variant& root, const Path& path, Variant value);

// Percent-encodes one key for a URL.
std::string encodeKey(std::string_view key);

}  // namespace services::database
