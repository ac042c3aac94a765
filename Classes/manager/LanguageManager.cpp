// LanguageManager.cpp - choosing, loading and looking up the texts of the current language.
#include "manager/LanguageManager.h"

#include <cstring>

#include "engine/platform/Application.h"
#include "manager/JsonManager.h"
#include "manager/UserManager.h"

namespace {

// The code becomes part of a file path and comes from the profile file: only the two languages the
// game has may get there.
bool isKnownLanguage(const std::string& code) { return code == "vi" || code == "en"; }

}  // namespace

void LanguageManager::init(bool firstRun) {
  if (firstRun) {
    currentLanguage = engine::Application::getCurrentLanguageCode() == "vi" ? "vi" : "en";
    // Kept in the profile, so the second launch does not fall back to the template's language.
    UserManager::getInstance()->setCurrentlanguage(currentLanguage);
  } else {
    const std::string stored = UserManager::getInstance()->getCurrentLanguage();
    currentLanguage = isKnownLanguage(stored) ? stored : "en";
  }
  loadLanguageFile();
}

void LanguageManager::loadLanguageFile() {
  const std::string path = "localization/" + currentLanguage + ".voq";
  table = JsonManager::getInstance()->readJsonFromFile(path.c_str());
}

void LanguageManager::setCurrentLanguage(const std::string& code) {
  if (!isKnownLanguage(code)) return;
  if (code == currentLanguage && !table.IsNull()) return;
  currentLanguage = code;
  loadLanguageFile();
  UserManager::getInstance()->setCurrentlanguage(code);
}

std::string LanguageManager::getStringForKey(const std::string& key) const {
  if (!table.IsObject()) return "";
  for (const auto& member : table.GetObject()) {
    if (member.name.GetStringLength() != key.size() ||
        std::memcmp(member.name.GetString(), key.data(), key.size()) != 0) {
      continue;
    }
    if (!member.value.IsString()) return "";
    return std::string(member.value.GetString(), member.value.GetStringLength());
  }
  return "";
}
