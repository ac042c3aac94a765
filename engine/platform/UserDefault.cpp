// UserDefault.cpp - the settings file is a small XML document read and written with tinyxml2.
#include "engine/platform/UserDefault.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// Keeps typed settings in a map and mirrors them to an XML file. The getters go through find(),
// which loads the file when needed, and return the caller's default when the key is absent or its
// type letter differs. The setters go through set(), which replaces one entry and rewrites the
// whole file.
UserDefault* UserDefault::getInstance() {
  static UserDefault instance;
  return &instance;
}

std::string UserDefault::getFilePath() {
  return FileUtils::getInstance()->getWritablePath() + "/UserDefault.xml";
}

void UserDefault::ensureLoaded() {
  const std::string path = getFilePath();
  if (loaded_ && path == loadedFrom_) return;
  // Set before reading, so an absent or unreadable file counts as loaded with no entries and is
  // not tried again on each call.
  loaded_ = true;
  loadedFrom_ = path;
  entries_.clear();

  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("userDefault");
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* e = root->FirstChildElement("entry"); e;
       e = e->NextSiblingElement("entry")) {
    const char* key = e->Attribute("key");
    const char* type = e->Attribute("type");
    // Only the first letter of the type counts, so an empty type cannot be used.
    if (key == nullptr || type == nullptr || type[0] == '\0') continue;
    // GetText gives null for an element without text, which is how a stored empty string comes
    // back.
    const char* text = e->GetText();
    entries_[key] = Entry{type[0], text != nullptr ? text : ""};
  }
}

const UserDefault::Entry* UserDefault::find(const char* key) {
  ensureLoaded();
  if (key == nullptr) return nullptr;
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
  const Entry* e = find(key);
  if (e == nullptr || e->type != 'b') return defaultValue;
  return e->text == "true";
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
  const Entry* e = find(key);
  if (e == nullptr || e->type != 'i') return defaultValue;
  // Text that starts with no digits gives 0, not the default; "12x" gives 12.
  return static_cast<int>(std::strtol(e->text.c_str(), nullptr, 10));
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
  const Entry* e = find(key);
  if (e == nullptr || e->type != 's') return defaultValue;
  return e->text;
}

void UserDefault::setBoolForKey(const char* key, bool value) { set(key, 'b', value ? "true" : "false"); }
void UserDefault::setIntegerForKey(const char* key, int value) { set(key, 'i', std::to_string(value)); }
void UserDefault::setStringForKey(const char* key, const std::string& value) { set(key, 's', value); }

void UserDefault::set(const char* key, char type, std::string text) {
  if (key == nullptr) return;
  // save() writes out the whole map, so without loading first the other entries in the file would
  // be lost.
  ensureLoaded();
  entries_[key] = Entry{type, std::move(text)};
  save();
}

void UserDefault::save() const {
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration());
  tinyxml2::XMLElement* root = doc.NewElement("userDefault");
  doc.InsertEndChild(root);
  for (const auto& [key, entry] : entries_) {
    tinyxml2::XMLElement* e = doc.NewElement("entry");
    e->SetAttribute("key", key.c_str());
    e->SetAttribute("type", std::string(1, entry.type).c_str());
    e->SetText(entry.text.c_str());
    root->InsertEndChild(e);
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);

  // CStrSize counts the terminating null, which must not land in the file. The path is the one
  // ensureLoaded() last recorded.
  if (!FileUtils::getInstance()->writeBytesToFile(
          printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1), loadedFrom_)) {
    // The new value stays in memory, and the next set tries to write it again.
    log("UserDefault: could not save its file");
  }
}

}  // namespace engine
