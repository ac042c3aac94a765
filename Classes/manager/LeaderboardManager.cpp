// LeaderboardManager.cpp - the leaderboard cache file, its two arrays and the lists built from them.
#include "manager/LeaderboardManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "manager/HelperManager.h"
#include "manager/JsonManager.h"
#include "manager/ServerDataType.h"
#include "utils/JsonReader.h"

namespace {

// This relative name is used in two ways: appended to the writable path it names the copy that
// gets updated, and passed bare to readJsonFromFile it finds the packaged copy through the search
// paths. writableFolder repeats the "config" part, so the two must change together.
constexpr const char* kCacheFile = "config/leaderboard.voq";
constexpr const char* kScoreArray = "scoreLeaderboard";
constexpr const char* kMoneyArray = "moneyLeaderboard";

std::string writablePath() { return engine::FileUtils::getInstance()->getWritablePath() + "/" + kCacheFile; }

std::string writableFolder() { return engine::FileUtils::getInstance()->getWritablePath() + "/config"; }

// Compares the text, not the pointer, so a caller may pass its own literal. Any name other than
// "moneyLeaderboard" reads "score".
const char* numberMemberOf(const char* arrayName) {
  return std::string(arrayName) == kMoneyArray ? "money" : "score";
}

// The array of the cache document, or null when the document lacks it.
template <typename V>
V* cacheArray(V& root, const char* arrayName) {
  // A failed read hands over a null root, and RapidJSON allows FindMember only on objects, so each
  // level is checked before the next lookup.
  if (!root.IsObject()) return nullptr;
  const auto boards = root.FindMember("leaderboards");
  if (boards == root.MemberEnd() || !boards->value.IsObject()) return nullptr;
  const auto array = boards->value.FindMember(arrayName);
  if (array == boards->value.MemberEnd() || !array->value.IsArray()) return nullptr;
  return &array->value;
}

std::string stringMember(const rapidjson::Value& object, const char* name) {
  const auto it = object.FindMember(name);
  return it != object.MemberEnd() && it->value.IsString()
             ? std::string(it->value.GetString(), it->value.GetStringLength())
             : std::string();
}

// The decimal integer (optional sign, digits) at the start of a word, or the fallback.
int leadingIntOr(const std::string& word, int fallback) {
  std::size_t i = 0;
  bool negative = false;
  // The index moves past the sign only when there is one: "-5" sets negative and leaves i at 1,
  // while "5" leaves it at 0.
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  if (i >= word.size() || word[i] < '0' || word[i] > '9') return fallback;
  int64_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    // Tested after each digit, so the value stays far below the int64_t limit however long the
    // word is. 2147483647 passes and 2147483648 gives the fallback; with a minus sign the same
    // limit holds, so the lowest result is -2147483647.
    if (value > INT32_MAX) return fallback;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

LeaderboardManager::LeaderboardManager() = default;
LeaderboardManager::~LeaderboardManager() = default;

void LeaderboardManager::decodeAvatarText(const std::string& text, CommonUserInfor& user) {
  const std::vector<std::string> words = HelperManager::getAllSubStringInStringSeparatedVerticalBar(text);
  // Leaves the user untouched, so the built-in avatar 1 set by readList stays in place. The same
  // holds for a malformed id below.
  if (words.size() < 2) return;
  // The length of the first word tells the two forms apart: in "0|3" it is one character, so the
  // second word is the avatar index 3, while "12345|0" carries the social id 12345. A
  // one-character id can therefore never be a social one.
  if (words[0].size() <= 1) {
    user.avatar.useSocialPicture = false;
    user.avatar.index = leadingIntOr(words[1], 1);
    user.socialId.clear();
    return;
  }
  // The id names a picture file and a request path, so only a plain id is taken.
  if (!isSafeKey(words[0])) {
    engine::log("LeaderboardManager: ignored an avatar with a malformed social id");
    return;
  }
  user.socialId = words[0];
  user.avatar.useSocialPicture = true;
  user.avatar.index = -1;
}

std::vector<CommonUserInfor> LeaderboardManager::readList(const rapidjson::Value& root,
                                                          const char* arrayName) {
  std::vector<CommonUserInfor> list;
  const rapidjson::Value* array = cacheArray(root, arrayName);
  if (array == nullptr) return list;
  const bool money = std::string(arrayName) == kMoneyArray;
  const char* numberName = numberMemberOf(arrayName);
  // An item that is not an object still gives a record, with avatar 1, so the list is as long as
  // the stored array.
  for (const rapidjson::Value& item : array->GetArray()) {
    CommonUserInfor user;
    user.avatar.useSocialPicture = false;
    user.avatar.index = 1;
    if (item.IsObject()) {
      decodeAvatarText(stringMember(item, "avatar"), user);
      user.name = HelperManager::limitUTF8Bytes(stringMember(item, "name"), kMaxNameBytes);
      const auto number = item.FindMember(numberName);
      // A missing number, a fraction such as 1.5 or a number stored as text counts as 0, and the
      // entry is kept.
      const int64_t value =
          number != item.MemberEnd() && number->value.IsInt64() ? number->value.GetInt64() : 0;
      (money ? user.money : user.score) = value;
    }
    list.push_back(std::move(user));
  }
  // The sort is stable, so equal numbers keep their stored order: 500, 900, 500 becomes 900, the
  // first 500, then the second 500.
  if (money) {
    std::stable_sort(list.begin(), list.end(),
                     [](const CommonUserInfor& a, const CommonUserInfor& b) { return a.money > b.money; });
  } else {
    std::stable_sort(list.begin(), list.end(),
                     [](const CommonUserInfor& a, const CommonUserInfor& b) { return a.score > b.score; });
  }
  return list;
}

// One bad item rejects the whole reply, so a board is never replaced in part. An empty array
// passes, and storing it empties the board.
bool LeaderboardManager::isWellFormedReply(const rapidjson::Value& reply, const char* numberName) {
  if (!reply.IsArray()) return false;
  for (const rapidjson::Value& item : reply.GetArray()) {
    if (!item.IsObject()) return false;
    const auto name = item.FindMember("name");
    const auto avatar = item.FindMember("avatar");
    const auto number = item.FindMember(numberName);
    if (name == item.MemberEnd() || !name->value.IsString()) return false;
    if (avatar == item.MemberEnd() || !avatar->value.IsString()) return false;
    if (number == item.MemberEnd() || !number->value.IsInt64()) return false;
  }
  return true;
}

// One read of the document feeds both lists, and each list is replaced whole. Without a usable
// document both end up empty.
bool LeaderboardManager::init() {
  const rapidjson::Document doc = loadUserData();
  scoreLeaderboardUsers = readList(doc, kScoreArray);
  moneyLeaderboardUsers = readList(doc, kMoneyArray);
  return true;
}

void LeaderboardManager::setScoreLeaderboardUsers(const std::string& json) { storeReply(json, kScoreArray); }

void LeaderboardManager::setMoneyLeaderboardUsers(const std::string& json) { storeReply(json, kMoneyArray); }

void LeaderboardManager::storeReply(const std::string& json, const char* arrayName) {
  if (json.empty()) return;
  rapidjson::Document reply;
  if (!readJson(json, reply) || !isWellFormedReply(reply, numberMemberOf(arrayName))) {
    engine::log("LeaderboardManager: ignored a %s reply that is not a list of players", arrayName);
    return;
  }
  // The whole document is loaded, changed and saved, because both boards share one file and the
  // other one has to survive the write.
  rapidjson::Document cache = loadUserData();
  rapidjson::Value* array = cacheArray<rapidjson::Value>(cache, arrayName);
  if (array != nullptr) {
    array->Clear();
    for (rapidjson::Value& item : reply.GetArray()) {
      // The parsed items belong to the reply's allocator and die with it when this function
      // returns, so each is copied deeply into memory owned by the cache document.
      array->PushBack(rapidjson::Value(item, cache.GetAllocator()), cache.GetAllocator());
    }
  }
  saveUserData(cache);
}

rapidjson::Document LeaderboardManager::loadUserData() {
  const std::string path = writablePath();
  // The writable copy wins as soon as it exists, so the packaged one is read only until the save
  // below has created it.
  if (engine::FileUtils::getInstance()->isFileExist(path))
    return JsonManager::getInstance()->readJsonFromFile(path.c_str());
  rapidjson::Document doc = JsonManager::getInstance()->readJsonFromFile(kCacheFile);
  saveUserData(doc);
  return doc;
}

// The document becomes the whole file, so pass the complete cache and not a single board. The
// folder has to exist before the write; when it cannot be created, nothing is written.
void LeaderboardManager::saveUserData(rapidjson::Document& doc) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  if (!files->isDirectoryExist(writableFolder()) && !files->createDirectory(writableFolder())) {
    engine::log("LeaderboardManager: cannot create the folder of the cache file");
    return;
  }
  JsonManager::getInstance()->writeJsonToFile(doc, writablePath());
}

std::vector<CommonUserInfor> LeaderboardManager::getClassicScoreLeaderboardUsers() const {
  return scoreLeaderboardUsers;
}

std::vector<CommonUserInfor> LeaderboardManager::getMoneyLeaderboardUsers() const {
  return moneyLeaderboardUsers;
}
