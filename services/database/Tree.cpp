// Tree.cpp - path and value-tree helpers.
#include "services/database/Tree.h"

#include <algorithm>
#include <cstdio>

namespace services::database {

namespace {
constexpr size_t kMaxKeyBytes = 768;
}

Path splitPath(std::string_view path) {
  Path segments;
  size_t start = 0;
  // The bound is inclusive, so a path ending in '/' gets one more turn with an empty tail, which
  // is dropped. After the last segment start is size + 1, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    if (end > start) {
      segments.emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return segments;
}

std::string joinPath(const Path& path) {
  std::string joined;
  for (const std::string& segment : path) {
    if (!joined.empty()) {
      joined += '/';
    }
    joined += segment;
  }
  return joined;
}

// The child may name several levels: "b/c" under {"a"} gives {"a", "b", "c"}, and an empty child
// gives the parent itself.
Path childPath(const Path& parent, std::string_view child) {
  Path path = parent;
  for (std::string& segment : splitPath(child)) {
    path.push_back(std::move(segment));
  }
  return path;
}

bool isValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes || !isValidUtf8(key)) {
    return false;
  }
  for (const char c : key) {
    // With a signed char, the bytes of a multi-byte character would be negative and count as
    // control characters below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/') {
      return false;
    }
  }
  return true;
}

bool isValidPath(const Path& path) {
  for (const std::string& segment : path) {
    if (!isValidKey(segment)) {
      return false;
    }
  }
  return true;
}

bool hasValidKeys(const Variant& value) {
  if (value.is_map()) {
    for (const auto& [key, child] : value.map()) {
      if (!isValidKey(key) || !hasValidKeys(child)) {
        return false;
      }
    }
  } else if (value.is_vector()) {
    // List items have no keys of their own, but maps inside them do.
    for (const Variant& child : value.vector()) {
      if (!hasValidKeys(child)) {
        return false;
      }
    }
  }
  return true;
}

// Unlike splitPath, this drops no empty segment: "", "/a", "a/" and "a//b" all fail, because
// isValidKey refuses an empty key.
bool isValidChildPath(std::string_view path) {
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    if (!isValidKey(
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) {
      return false;
    }
    if (end == std::string_view::npos) {
      return true;
    }
    start = end + 1;
  }
}

bool isValidUpdate(const Variant& update) {
  if (!update.is_map()) {
    return false;
  }
  for (const auto& [key, value] : update.map()) {
    if (!isValidChildPath(key) || !hasValidKeys(value)) {
      return false;
    }
  }
  return true;
}

// Children are normalised first, so emptiness climbs: {"a": {"b": null}} becomes null as a whole.
// Recurses once per level, so stack use grows with the value's depth.
Variant normalized(const Variant& value) {
  if (value.is_vector()) {
    Variant::Map map;
    const Variant::Vector& items = value.vector();
    for (size_t i = 0; i < items.size(); ++i) {
      Variant child = normalized(items[i]);
      if (!child.is_null()) {
        // The key is the item's original index, so dropped items leave gaps: [null, 5, {}] becomes
        // {"1": 5}.
        map.emplace(std::to_string(i), std::move(child));
      }
    }
    return map.empty() ? Variant() : Variant(std::move(map));
  }
  if (value.is_map()) {
    Variant::Map map;
    for (const auto& [key, item] : value.map()) {
      Variant child = normalized(item);
      if (!child.is_null()) {
        map.emplace(key, std::move(child));
      }
    }
    return map.empty() ? Variant() : Variant(std::move(map));
  }
  return value;
}

// Follows maps only, so the tree should be in its normal form: a list or a scalar met before the
// path ends gives null. The result is a copy, and an empty path copies the whole root.
Variant valueAt(const Variant& root, const Path& path) {
  const Variant* node = &root;
  for (const std::string& segment : path) {
    if (!node->is_map()) {
      return Variant();
    }
    const auto it = node->map().find(segment);
    if (it == node->map().end()) {
      return Variant();
    }
    node = &it->second;
  }
  return *node;
}

namespace {

// The quoted text as the JSON writer writes it: control characters, quotes and backslashes
// take escapes (six bytes for "\u00XX").
size_t quotedWeight(std::string_view text) {
  size_t weight = 2;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) {
      weight += (c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r') ? 2 : 6;
    } else if (c == '"' || c == '\\') {
      weight += 2;
    } else {
      weight += 1;
    }
  }
  return weight;
}

size_t scalarWeight(const Variant& value) {
  switch (value.type()) {
    // assignAt relies on null weighing nothing: a member it has just created adds only its key
    // until a value is put there.
    case Variant::kTypeNull:
      return 0;
    case Variant::kTypeString:
      return quotedWeight(value.mutable_string());
    case Variant::kTypeBool:
      return value.bool_value() ? 4 : 5;
    case Variant::kTypeInt64: {
      // Starts with the first digit, plus the minus sign if there is one: -123 starts at 2 and
      // takes two divisions, giving 4. The value is never negated, which would overflow for the
      // lowest int64.
      size_t digits = value.int64_value() < 0 ? 2 : 1;
      for (int64_t v = value.int64_value(); v >= 10 || v <= -10; v /= 10) {
        ++digits;
      }
      return digits;
    }
    default:
      return 25;  // the longest a double is written
  }
}

// A map member: the quoted key, the colon and the comma.
size_t entryWeight(const std::string& key) { return quotedWeight(key) + 2; }

}  // namespace

// An empty list or map counts as one level, and {"a": [1]} has depth 2: the map at depth 0 gives
// 1, the list at depth 1 gives 2.
size_t valueDepth(const Variant& value) {
  struct Item {
    const Variant* value;
    size_t depth;
  };
  std::vector<Item> pending{{&value, 0}};
  size_t deepest = 0;
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    if (item.value->is_map()) {
      deepest = std::max(deepest, item.depth + 1);
      for (const auto& [key, child] : item.value->map()) {
        pending.push_back({&child, item.depth + 1});
      }
    } else if (item.value->is_vector()) {
      deepest = std::max(deepest, item.depth + 1);
      for (const Variant& child : item.value->vector()) {
        pending.push_back({&child, item.depth + 1});
      }
    }
  }
  return deepest;
}

// Walks the path just as splitPath does, so the count equals the number of segments splitPath
// would return.
size_t childPathDepth(std::string_view path) {
  size_t segments = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    if (end > start) {
      ++segments;
    }
    start = end + 1;
  }
  return segments;
}

// For {"a": 12} the sum is 2 for the braces, 3 for the quoted key, 2 for colon and comma, and 2
// for the digits: 9, one more than the text, which has no comma after its last member.
size_t jsonWeight(const Variant& value) {
  std::vector<const Variant*> pending{&value};
  size_t weight = 0;
  while (!pending.empty()) {
    const Variant* node = pending.back();
    pending.pop_back();
    if (node->is_map()) {
      weight += 2;
      for (const auto& [key, child] : node->map()) {
        weight += entryWeight(key);
        pending.push_back(&child);
      }
    } else if (node->is_vector()) {
      weight += 2;
      for (const Variant& child : node->vector()) {
        weight += 1;
        pending.push_back(&child);
      }
    } else {
      weight += scalarWeight(*node);
    }
  }
  return weight;
}

// The returned change is summed from the parts touched, without weighing the whole tree again.
// Writing 5 at a/b in a null root adds 2 + 5 for the outer map and its key, 2 + 5 for the inner
// one and 1 for the digit: 15. The value must be normalised, since only null takes the removal
// branch; an empty map would be stored as it is.
int64_t assignAt(Variant& root, const Path& path, Variant value) {
  auto weightOf = [](const Variant& v) { return static_cast<int64_t>(jsonWeight(v)); };
  if (path.empty()) {
    // Both weights are taken before the move, which leaves value unspecified.
    const int64_t delta = weightOf(value) - weightOf(root);
    root = std::move(value);
    return delta;
  }
  if (value.is_null()) {
    // Find the value, remove it, then prune the parents it leaves empty.
    std::vector<Variant*> parents;
    Variant* node = &root;
    for (const std::string& segment : path) {
      if (!node->is_map()) {
        return 0;
      }
      const auto it = node->map().find(segment);
      if (it == node->map().end()) {
        return 0;
      }
      parents.push_back(node);
      node = &it->second;
    }
    // Weighed before the loop erases the node, after which the pointer is no longer valid.
    int64_t delta = -(weightOf(*node) + static_cast<int64_t>(entryWeight(path.back())));
    // Goes from the deepest parent up and stops at the first one that still has members. Removing
    // a/b from {"a": {"b": 5}} takes off 6 here, 7 for the emptied inner map and its key, and 2
    // for the root: 15, just what writing it added.
    for (size_t i = parents.size(); i-- > 0;) {
      Variant::Map& children = parents[i]->map();
      children.erase(path[i]);
      if (!children.empty()) {
        break;
      }
      // An empty map is stored as nothing: it goes from its own parent too.
      delta -= 2;
      *parents[i] = Variant();
      // The emptied map's entry in its own parent is erased on the next turn, but its key is paid
      // for here. The root has no such entry.
      if (i > 0) {
        delta -= static_cast<int64_t>(entryWeight(path[i - 1]));
      }
    }
    return delta;
  }
  int64_t delta = 0;
  Variant* node = &root;
  for (size_t i = 0; i < path.size(); ++i) {
    // A scalar or null in the way gives place to a map: its weight goes and two braces come in, so
    // replacing 7 changes the sum by 2 - 1.
    if (!node->is_map()) {
      delta += 2 - weightOf(*node);
      *node = Variant::EmptyMap();
    }
    Variant::Map& children = node->map();
    auto it = children.find(path[i]);
    if (it == children.end()) {
      delta += static_cast<int64_t>(entryWeight(path[i]));
      it = children.emplace(path[i], Variant()).first;
    }
    node = &it->second;
  }
  delta += weightOf(value) - weightOf(*node);
  *node = std::move(value);
  return delta;
}

// Normalising first means that writing an empty map or a list of nulls removes what is at the
// path, just as null does.
void setValueAt(Variant& root, const Path& path, const Variant& value) {
  assignAt(root, path, normalized(value));
}

// Works byte by byte, so "é" in UTF-8 becomes "%C3%A9", and a '/' becomes "%2F" and cannot split
// the URL's path.
std::string encodeKey(std::string_view key) {
  std::string encoded;
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '~') {
      encoded += c;
    } else {
      // Room for '%', two hex digits and the terminator; the unsigned byte keeps the number at two
      // digits.
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", u);
      encoded += buffer;
    }
  }
  return encoded;
}

}  // namespace services::database
