// UserDefault.h - small typed key/value settings kept in one file in the writable directory.
#pragma once

#include <map>
#include <string>

namespace engine {

class UserDefault {
 public:
  static UserDefault* getInstance();

  bool getBoolForKey(const char* key, bool defaultValue = false);
  int getIntegerForKey(const char* key, int defaultValue = 0);
  std::string getStringForKey(const char* key, const std::string& defaultValue = "");

  // Each set writes the file at once (temporary file, then rename), so a crash keeps the old content.
  void setBoolForKey(const char* key, bool value);
  void setIntegerForKey(const char* key, int value);
  void setStringForKey(const char* key, const std::string& value);

  // The file: the writable directory, then "/UserDefault.xml".
  static std::string getFilePath();

 private:
  UserDefault() = default;
  struct Entry {
    char type = 's';  // 'b', 'i' or 's'
    std::string text;
  };
  // Reloads when the writable directory changed since the last load (tests use fresh folders).
  void ensureLoaded();
  const Entry* find(const char* key);
  void set(const char* key, char type, std::string text);
  void save() const;

  std::string loadedFrom_;
  bool loaded_ = false;
  std::map<std::string, Entry> entries_;
};

}  // namespace engine
