// LanguageManager.h - the current language ("vi" or "en") and its table of texts by key.
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "manager/BaseSingleton.h"

class LanguageManager : public BaseSingleton<LanguageManager> {
 public:
  ~LanguageManager() override = default;

  // A first run follows the device language ("vi" stays Vietnamese, anything else is English) without
  // storing it; a later run starts in the profile's language (English when it is neither "vi" nor "en").
  void init(bool firstRun);
  // Replaces the table with "localization/<current language>.voq"; a failed read leaves it empty.
  virtual void loadLanguageFile();

  std::string getCurrentLanguage() const { return currentLanguage; }
  // Loads the language and stores its code in the profile, unless it is already the loaded one. Codes
  // other than "vi" and "en" are ignored.
  void setCurrentLanguage(const std::string& code);
  // The text of the first member named `key`, or "" when there is none.
  std::string getStringForKey(const std::string& key) const;

 protected:
  friend class BaseSingleton<LanguageManager>;
  LanguageManager() { table.SetNull(); }

 private:
  rapidjson::Document table;
  std::string currentLanguage = "vi";
};
