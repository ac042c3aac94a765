// ProfileEnv.h - a fresh writable folder and a packaged folder per test, and helpers for data files.
#pragma once

#include <rapidjson/document.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "manager/JsonManager.h"

// Points the shared FileUtils at a new temporary folder tree while the object lives, and puts the
// former paths back on destruction. Only the packaged folder is searched, so a test sees just the
// files it wrote. Nested objects must end in reverse order, since each restores the paths it
// found. Data files are written and read through JsonManager, in the format the managers use.
struct ProfileEnv {
  std::filesystem::path root;
  std::string writable;
  std::string packaged;
  std::vector<std::string> savedSearchPaths;
  std::string savedWritable;

  ProfileEnv() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "profile-XXXXXX").string();
    // mkdtemp replaces the X letters in place, so it needs a modifiable buffer and not a literal.
    root = mkdtemp(tmpl.data());
    writable = (root / "writable").string();
    packaged = (root / "packaged").string();
    std::filesystem::create_directories(writable);
    std::filesystem::create_directories(packaged + "/config");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    savedSearchPaths = files->getSearchPaths();
    savedWritable = files->getWritablePath();
    files->setSearchPaths({packaged});
    files->setWritablePath(writable);
  }
  ~ProfileEnv() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths(savedSearchPaths);
    files->setWritablePath(savedWritable);
    // With an error code, remove_all reports a file system failure instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Stores a JSON text as an encrypted data file at a full path.
  static void writeDataFile(const std::string& fullPath, const char* json) {
    rapidjson::Document doc;
    doc.Parse(json);
    std::filesystem::create_directories(std::filesystem::path(fullPath).parent_path());
    JsonManager::getInstance()->writeJsonToFile(doc, fullPath);
  }
  static rapidjson::Document readDataFile(const std::string& fullPath) {
    return JsonManager::getInstance()->readJsonFromFile(fullPath.c_str());
  }
  std::string writablePath(const char* name) const { return writable + "/" + name; }
  std::string packagedPath(const char* name) const { return packaged + "/" + name; }
};
