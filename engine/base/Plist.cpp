// Plist.cpp - property lists on tinyxml2.
#include "engine/base/Plist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Turns property list text into engine values. The two public parsers have rootValue parse the
// text and find the wanted root, then readDict or readArray walks its children. readElement picks
// a conversion by tag name and calls back into those two for nested containers, so it is declared
// ahead of them. Text is copied into the values, so nothing returned points into the XML document.
Value readElement(const tinyxml2::XMLElement* element);

ValueMap readDict(const tinyxml2::XMLElement* dict) {
  ValueMap map;
  const tinyxml2::XMLElement* child = dict->FirstChildElement();
  while (child != nullptr) {
    if (std::string(child->Name()) != "key") {
      child = child->NextSiblingElement();  // a value without a key: skipped
      continue;
    }
    // GetText is null for an empty key element, which is then stored under "". A key that occurs
    // twice keeps its last value; a key with nothing after it is dropped.
    const char* key = child->GetText();
    const tinyxml2::XMLElement* value = child->NextSiblingElement();
    if (value == nullptr) break;
    map[key ? key : ""] = readElement(value);
    child = value->NextSiblingElement();
  }
  return map;
}

ValueVector readArray(const tinyxml2::XMLElement* array) {
  ValueVector vector;
  for (const tinyxml2::XMLElement* child = array->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    // An unknown tag still adds a null value, so the entries after it keep their index.
    vector.push_back(readElement(child));
  }
  return vector;
}

Value readInteger(const char* text) {
  if (text == nullptr) return Value(0);
  // strtoll reports overflow through errno but never clears it. A number that does not fit an int
  // becomes a DOUBLE: 3000000000 is kept as 3000000000.0 instead of wrapping.
  errno = 0;
  const long long v = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return Value(static_cast<double>(v));
  return Value(static_cast<int>(v));
}

Value readElement(const tinyxml2::XMLElement* element) {
  const std::string name = element->Name();
  const char* text = element->GetText();
  if (name == "dict") return Value(readDict(element));
  if (name == "array") return Value(readArray(element));
  if (name == "string" || name == "date" || name == "data") return Value(std::string(text ? text : ""));
  if (name == "integer") return readInteger(text);
  if (name == "real") return Value(text ? std::strtod(text, nullptr) : 0.0);
  if (name == "true") return Value(true);
  if (name == "false") return Value(false);
  return Value();
}

const tinyxml2::XMLElement* rootValue(tinyxml2::XMLDocument& doc, const std::string& xmlText,
                                      const char* expected, const std::string& what) {
  if (doc.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) {
    log("parsePlist: %s is not well-formed XML (%s)", what.c_str(), doc.ErrorStr());
    return nullptr;
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  // The plist wrapper is optional; an empty one leaves root null, which the next test catches.
  if (root != nullptr && std::string(root->Name()) == "plist") root = root->FirstChildElement();
  if (root == nullptr || std::string(root->Name()) != expected) {
    log("parsePlist: %s has no root <%s>", what.c_str(), expected);
    return nullptr;
  }
  return root;
}

}  // namespace

ValueMap parsePlist(const std::string& xmlText, const std::string& what) {
  // rootValue returns a pointer into doc, so doc must live until readDict has copied everything.
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLElement* root = rootValue(doc, xmlText, "dict", what);
  return root ? readDict(root) : ValueMap();
}

ValueVector parsePlistArray(const std::string& xmlText, const std::string& what) {
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLElement* root = rootValue(doc, xmlText, "array", what);
  return root ? readArray(root) : ValueVector();
}

}  // namespace engine
