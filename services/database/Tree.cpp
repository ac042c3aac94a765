// Tree.cpp - path and value-tree helpers.
#include "services/database/Tree.h"

#include <cstdio>

namespace services::database {

namespace {
constexpr size_t kMaxKeyBytes = 768;
}

Path splitPath(std::string_view path) {
  Path segments;
  size_t start = 0;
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

Path childPath(const Path& parent, std::string_view child) {
  Path path = parent;
  for (std::string& segment : splitPath(child)) {
    path.push_back(std::move(segment));
  }
  return path;
}

bool isValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes) {
    return false;
  }
  for (const char c : key) {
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
    for (const Variant& child : value.vector()) {
      if (!hasValidKeys(child)) {
        return false;
      }
    }
  }
  return true;
}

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

Variant normalized(const Variant& value) {
  if (value.is_vector()) {
    Variant::Map map;
    const Variant::Vector& items = value.vector();
    for (size_t i = 0; i < items.size(); ++i) {
      Variant child = normalized(items[i]);
      if (!child.is_null()) {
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

// Returns true when `node` became empty (and so must be removed by its parent).
bool setIn(Variant& node, const Path& path, size_t depth, Variant value) {
  if (depth == path.size()) {
    node = std::move(value);
    return node.is_null();
  }
  if (!node.is_map()) {
    if (value.is_null()) {
      return node.is_null();
    }
    node = Variant::EmptyMap();
  }
  Variant::Map& children = node.map();
  auto it = children.find(path[depth]);
  if (it == children.end()) {
    if (value.is_null()) {
      return children.empty();
    }
    it = children.emplace(path[depth], Variant()).first;
  }
  if (setIn(it->second, path, depth + 1, std::move(value))) {
    children.erase(it);
  }
  if (children.empty()) {
    node = Variant();
    return true;
  }
  return false;
}

}  // namespace

void setValueAt(Variant& root, const Path& path, const Variant& value) {
  setIn(root, path, 0, normalized(value));
}

std::string encodeKey(std::string_view key) {
  std::string encoded;
  for (const char c : key) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '~') {
      encoded += c;
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", u);
      encoded += buffer;
    }
  }
  return encoded;
}

}  // namespace services::database
