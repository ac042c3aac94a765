// ClassicTestEnv.h - a fresh profile for the classic tests: a temporary writable folder, the packaged
// data of the build, the user file made from the packaged template, the texts in English.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "manager/AchievementManager.h"
#include "manager/JsonManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "support/ScopedInstance.h"

namespace classictest {

struct ClassicProfileEnv {
  std::filesystem::path root;
  std::vector<std::string> savedSearchPaths;
  std::string savedWritable;
  std::optional<ScopedInstance<AchievementManager>> achievementScope;

  ClassicProfileEnv() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "classic-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    savedSearchPaths = files->getSearchPaths();
    savedWritable = files->getWritablePath();
    files->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
    files->setWritablePath(root.string());
    achievementScope.emplace();  // a fresh store, made on first use
    // First load: the packaged template becomes the user file.
    UserManager::getInstance()->init();
    LanguageManager::getInstance()->setCurrentLanguage("en");
    LanguageManager::getInstance()->loadLanguageFile();
  }
  ~ClassicProfileEnv() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths(savedSearchPaths);
    files->setWritablePath(savedWritable);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // The user file as stored on disk, decrypted.
  static rapidjson::Document userFile() {
    return JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
  }
  static int64_t stored(const rapidjson::Document& doc, const char* key) {
    const rapidjson::Value& user = doc["user"];
    return user.HasMember(key) ? user[key].GetInt64() : -1;
  }
  static int64_t storedClassic(const rapidjson::Document& doc, const char* key) {
    const rapidjson::Value& classic = doc["user"]["classic"];
    return classic.HasMember(key) ? classic[key].GetInt64() : -1;
  }
};

}  // namespace classictest
