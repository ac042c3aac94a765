// JsonManager.h - reads and writes the game's JSON data files (encrypted, compact JSON inside).
#pragma once

#include <rapidjson/document.h>

#include <string>

#include "manager/BaseSingleton.h"

class JsonManager : public BaseSingleton<JsonManager> {
 public:
  ~JsonManager() override = default;

  virtual void init() {}
  // The document stored in the file (relative names through the search paths). Any failed read gives
  // the empty document (null root) and one log line.
  virtual rapidjson::Document readJsonFromFile(const char* path);
  // Stores `doc` as the whole file at the full path `path`; false (logged) when the write failed.
  virtual bool writeJsonToFile(rapidjson::Document& doc, std::string path);
  virtual std::string jsonToString(rapidjson::Document& doc);

 protected:
  friend class BaseSingleton<JsonManager>;
  JsonManager() = default;
};
