// HelperManager.h - small shared services: money texts, JSON member reads, splitting, UTF-8 upper-casing
// and shortening, user ids, the texture list, encrypted text files and the clock in seconds.
#pragma once

#include <cstdint>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "manager/BaseSingleton.h"

// Number punctuation with '.' between groups of three digits.
class dotted : public std::numpunct<char> {
 public:
  // Replaces the stream's locale by a copy of it that punctuates numbers this way.
  static void imbue(std::ostream& os) { os.imbue(std::locale(os.getloc(), new dotted())); }

 protected:
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

namespace VOQ_SUPPORT {

// The default stream text of the value, without zeros trailing after the decimal point. An exponent's
// digits ("1.5e+10") are never trimmed.
template <typename T>
std::string tostring(const T& value) {
  std::ostringstream os;
  os << value;
  std::string text = os.str();
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || text.find_first_of("eE") != std::string::npos) return text;
  while (text.size() > dot + 1 && text.back() == '0') text.pop_back();
  return text;
}

}  // namespace VOQ_SUPPORT

class HelperManager : public BaseSingleton<HelperManager> {
 public:
  static std::string convertMoneyIntToString(int64_t amount);
  static std::string convertMoneyIntToStringKMB(int64_t amount);

  static std::string getKeyContentOfJsonStr(const std::string& json, const std::string& key);
  static std::string getKeyContentOfJsonStr(const std::string& json, const std::string& key1,
                                            const std::string& key2);

  static std::vector<std::string> getAllSubStringInStringSeparatedVerticalBar(const std::string& text);
  static std::vector<std::string> getAllSubStringInStringSeparatedSpecialChar(const std::string& text,
                                                                              char separator);

  static void findAndReplaceAll(std::string& text, const std::string& from, const std::string& to);

  static std::string convertStringToUpperCase(const std::string& text);
  static std::string shortenUTF8String(const std::string& text, int n);
  // At most `maxBytes` bytes of the text, cut before a character that would not fit whole.
  static std::string limitUTF8Bytes(std::string text, std::size_t maxBytes);

  static std::string autogenerateUserID(int n);

  static std::vector<std::string> getSourceListFromSysFile();
  static std::string getStringFromEncryptedFile(const std::string& path);

  static int64_t getTime();

  // Empties the texture list cache, so the next call reads the file again (tests).
  static void resetSourceListForTests();

 private:
  friend class BaseSingleton<HelperManager>;
  HelperManager() = default;
};

// The letter tables of the upper-casing, same positions in both.
extern const std::vector<std::string> u_lower_characters;
extern const std::vector<std::string> u_upper_characters;
