// HelperManager.cpp - the shared helpers: money texts, JSON member reads, splitting, UTF-8 texts, user
// ids, the texture list, encrypted text files and the clock.
#include "manager/HelperManager.h"

#include <rapidjson/document.h>

#include "app/JavaBridge.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "utils/HexToBinary.h"
#include "utils/JsonReader.h"

// An assertion message the way the engine writes them: it goes to the log and the program goes on.
#define HELPER_LOG_ASSERT(message) \
  engine::log("Assert failed: %s (%s, %s, line %d)", message, __FILE__, __func__, __LINE__)

// Helpers for texts, JSON members, ids and data files. The one thing they keep between calls is
// the texture list, read from its file on first use. Upper-casing and shortening both go through
// splitUtf8, so they handle whole characters rather than bytes. The JSON readers parse the text
// again at each call and answer "" for every failure, so a caller cannot tell a missing member
// from an empty one.
const std::vector<std::string> u_lower_characters = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z", "á", "à", "ả", "ã", "ạ", "ă", "ắ", "ằ", "ẳ", "ẵ", "ặ", "â", "ấ", "ầ", "ẩ", "ẫ",
    "ậ", "đ", "é", "è", "ẻ", "ẽ", "ẹ", "ê", "ế", "ề", "ể", "ễ", "ệ", "í", "ì", "ỉ", "ĩ", "ị", "ó", "ò", "ỏ",
    "õ", "ọ", "ô", "ố", "ồ", "ổ", "ỗ", "ộ", "ơ", "ớ", "ờ", "ở", "ỡ", "ợ", "ú", "ù", "ủ", "ũ", "ụ", "ư", "ứ",
    "ừ", "ử", "ữ", "ự", "ý", "ỳ", "ỷ", "ỹ", "ỵ", "æ", "ç", "ë", "î", "ï", "œ", "û", "ü", "ÿ", "ñ",
};

// Pairs with the table above by position: convertStringToUpperCase takes the entry at the index
// found there. Add or remove characters in both tables at the same place, or every later pair
// shifts.
const std::vector<std::string> u_upper_characters = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "Á", "À", "Ả", "Ã", "Ạ", "Ă", "Ắ", "Ằ", "Ẳ", "Ẵ", "Ặ", "Â", "Ấ", "Ầ", "Ẩ", "Ẫ",
    "Ậ", "Đ", "É", "È", "Ẻ", "Ẽ", "Ẹ", "Ê", "Ế", "Ề", "Ể", "Ễ", "Ệ", "Í", "Ì", "Ỉ", "Ĩ", "Ị", "Ó", "Ò", "Ỏ",
    "Õ", "Ọ", "Ô", "Ố", "Ồ", "Ổ", "Ỗ", "Ộ", "Ơ", "Ớ", "Ờ", "Ở", "Ỡ", "Ợ", "Ú", "Ù", "Ủ", "Ũ", "Ụ", "Ư", "Ứ",
    "Ừ", "Ử", "Ữ", "Ự", "Ý", "Ỳ", "Ỷ", "Ỹ", "Ỵ", "Æ", "Ç", "Ë", "Î", "Ï", "Œ", "Û", "Ü", "Ÿ", "Ñ",
};

namespace {

// Holds 62 characters, which is why autogenerateUserID draws an index from 0 to 61. Change both
// together.
constexpr const char* kIdAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr const char* kSysFile = "config/sys.voq";

// A reference to one shared list, made at the first call; reading and resetting work on the same
// object.
std::vector<std::string>& textureListCache() {
  static std::vector<std::string> cache;
  return cache;
}

// Splits into code points; a byte that starts no well-formed sequence is one character on its own,
// so no sequence is ever cut.
std::vector<std::string> splitUtf8(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    // The lead byte's top bits give the length: 110 means two bytes, 1110 three and 11110 four.
    // "á" is C3 A1, and C3 >> 5 is 6, so it takes two.
    if ((c >> 5) == 0x6) {
      len = 2;
    } else if ((c >> 4) == 0xE) {
      len = 3;
    } else if ((c >> 3) == 0x1E) {
      len = 4;
    }
    // A sequence running past the end of the text fails here, before any byte beyond it is read.
    // The loop then asks that each following byte has the form 10xxxxxx.
    bool whole = i + len <= text.size();
    for (std::size_t k = 1; whole && k < len; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) whole = false;
    }
    // Falling back to one byte means i always advances and the pieces joined together give the
    // input back unchanged.
    if (!whole) len = 1;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

// Compares plain characters, so the bytes of multi-byte letters, which may be negative as char,
// need no cast and the locale plays no part.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first word of a piece, or "" when it holds none.
std::string firstWord(const std::string& piece) {
  std::size_t begin = 0;
  while (begin < piece.size() && isSpace(piece[begin])) ++begin;
  std::size_t end = begin;
  while (end < piece.size() && !isSpace(piece[end])) ++end;
  return piece.substr(begin, end - begin);
}

// The object test comes first because FindMember may only be called on an object. The key is
// wrapped with its length and not copied, which is enough for the one search. Numbers and other
// values that are no strings give "".
std::string stringMember(const rapidjson::Value& object, const std::string& key) {
  if (!object.IsObject()) return "";
  const auto it =
      object.FindMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size())));
  if (it == object.MemberEnd() || !it->value.IsString()) return "";
  return std::string(it->value.GetString(), it->value.GetStringLength());
}

// Parses `json` into `doc`; false (with the assertion messages) when it is no JSON object.
bool parseObject(const std::string& json, rapidjson::Document& doc) {
  if (json.empty()) {
    HELPER_LOG_ASSERT("empty JSON text");
    return false;
  }
  if (!readJson(json, doc)) {
    HELPER_LOG_ASSERT("JSON text does not parse");
    return false;
  }
  if (!doc.IsObject()) {
    HELPER_LOG_ASSERT("JSON root is not an object");
    return false;
  }
  return true;
}

}  // namespace

std::string HelperManager::convertMoneyIntToString(int64_t amount) {
  std::ostringstream os;
  dotted::imbue(os);
  os << static_cast<long long>(amount);
  return os.str();
}

// Cuts without rounding and keeps at most one decimal: 1999 gives "1.9K" and 1234567 gives "1.2M".
// Amounts up to 999, negative ones included, are written out in full.
std::string HelperManager::convertMoneyIntToStringKMB(int64_t amount) {
  int cut = 0;
  const char* suffix = "";
  if (amount > 999999999) {
    cut = 9;
    suffix = "B";
  } else if (amount > 999999) {
    cut = 6;
    suffix = "M";
  } else if (amount > 999) {
    cut = 3;
    suffix = "K";
  }
  std::string digits = std::to_string(amount);
  if (cut == 0) return digits;
  // The first digit being cut off is the tenths digit. For 1500 it is '5', giving "1.5K"; for 1050
  // it is '0', so the decimal is left out and the result is "1K".
  const char removedFirst = digits[digits.size() - static_cast<std::size_t>(cut)];
  digits.resize(digits.size() - static_cast<std::size_t>(cut));
  if (removedFirst != '0') {
    digits.push_back('.');
    digits.push_back(removedFirst);
  }
  return digits + suffix;
}

std::string HelperManager::getKeyContentOfJsonStr(const std::string& json, const std::string& key) {
  rapidjson::Document doc;
  if (!parseObject(json, doc)) return "";
  return stringMember(doc, key);
}

std::string HelperManager::getKeyContentOfJsonStr(const std::string& json, const std::string& key1,
                                                  const std::string& key2) {
  rapidjson::Document doc;
  if (!parseObject(json, doc)) return "";
  const auto outer =
      doc.FindMember(rapidjson::Value(key1.c_str(), static_cast<rapidjson::SizeType>(key1.size())));
  if (outer == doc.MemberEnd()) return "";
  // The outer value may be of any kind; stringMember answers "" when it is no object.
  return stringMember(outer->value, key2);
}

std::vector<std::string> HelperManager::getAllSubStringInStringSeparatedVerticalBar(const std::string& text) {
  return getAllSubStringInStringSeparatedSpecialChar(text, '|');
}

// Keeps one word per piece and drops pieces without one: "An Binh||Chi" split at '|' gives "An"
// and "Chi". Names with spaces are therefore cut at the first space.
std::vector<std::string> HelperManager::getAllSubStringInStringSeparatedSpecialChar(const std::string& text,
                                                                                    char separator) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    std::string word = firstWord(text.substr(start, end - start));
    if (!word.empty()) words.push_back(std::move(word));
    // Steps over the separator. After the last piece, end is the text's size, so start passes it
    // and the loop stops.
    start = end + 1;
  }
  return words;
}

void HelperManager::findAndReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text is found at every position, so the loop would not end.
  if (from.empty()) return;
  std::size_t pos = text.find(from);
  while (pos != std::string::npos) {
    text.replace(pos, from.size(), to);
    // The search resumes after the inserted text. Replacing "a" with "aa" therefore ends instead
    // of finding its own output again.
    pos = text.find(from, pos + to.size());
  }
}

std::string HelperManager::convertStringToUpperCase(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const std::string& ch : splitUtf8(text)) {
    std::size_t i = 0;
    while (i < u_lower_characters.size() && u_lower_characters[i] != ch) ++i;
    // Characters not in the table, such as digits, capitals and stray bytes, pass through
    // unchanged.
    out += i < u_lower_characters.size() ? u_upper_characters[i] : ch;
  }
  return out;
}

// Here n counts characters, not bytes: "áb" with n = 1 gives "á". A negative n means no limit,
// while 0 gives an empty text.
std::string HelperManager::shortenUTF8String(const std::string& text, int n) {
  if (text.empty() || n < 0) return text;
  std::vector<std::string> chars = splitUtf8(text);
  if (chars.size() <= static_cast<std::size_t>(n)) return text;
  chars.resize(static_cast<std::size_t>(n));
  std::string out;
  for (const std::string& ch : chars) out += ch;
  return out;
}

std::string HelperManager::limitUTF8Bytes(std::string text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte to be cut. If it continues a character, the cut moves back to that
  // character's lead byte, so the character goes as a whole. "aé" is three bytes; with a limit of
  // 2 the cut moves from 2 to 1 and leaves "a".
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// The device id wins whenever there is one, whatever its length; n sets the length of the random
// id only.
std::string HelperManager::autogenerateUserID(int n) {
  const std::string deviceId = JavaBridge::getDeviceID();
  if (!deviceId.empty()) return deviceId;
  std::string id;
  for (int i = 0; i < n; ++i) id.push_back(kIdAlphabet[engine::random_int(0, 61)]);
  return id;
}

// Only a list with entries counts as cached, so a read that yields nothing is tried again at the
// next call. A missing file is logged and does not stop the read.
std::vector<std::string> HelperManager::getSourceListFromSysFile() {
  std::vector<std::string>& cache = textureListCache();
  if (!cache.empty()) return cache;
  engine::FileUtils* files = engine::FileUtils::getInstance();
  if (!files->isFileExist(kSysFile)) HELPER_LOG_ASSERT("config/sys.voq not found");
  const std::string text = files->getStringFromFile(kSysFile);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Files with Windows line ends would otherwise leave a '\r' at the end of each name.
    std::erase(line, '\r');
    // An empty line names no texture; loading "" would only fail later.
    if (!line.empty()) cache.push_back(std::move(line));
    start = end + 1;
  }
  return cache;
}

std::string HelperManager::getStringFromEncryptedFile(const std::string& path) {
  const engine::Settings& s = engine::settings();
  // The settings hold key and IV as text, and both are converted at each call before decryption.
  return EncryptManager::getInstance()->decryptTextFile(path, hexToBinary(s.dataFileKey),
                                                        hexToBinary(s.dataFileIV));
}

// Through the engine's one wall clock, so tests can set the time.
int64_t HelperManager::getTime() { return engine::Clock::wallTimeSeconds(); }

void HelperManager::resetSourceListForTests() { textureListCache().clear(); }
