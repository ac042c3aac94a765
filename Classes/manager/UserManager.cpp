// UserManager.cpp - loading the profile from the user file and the one-member setter cycle.
#include "manager/UserManager.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "manager/JsonManager.h"

namespace {
constexpr const char* kUserFile = "config/user.voq";

const rapidjson::Value* member(const rapidjson::Value* object, const char* key) {
  if (object == nullptr || !object->IsObject()) return nullptr;
  const auto it = object->FindMember(key);
  return it == object->MemberEnd() ? nullptr : &it->value;
}

// Missing or mistyped members read as "", 0 or false.
std::string readString(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}
int readInt(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsInt() ? v->GetInt() : 0;
}
int64_t readInt64(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsInt64() ? v->GetInt64() : 0;
}
bool readBool(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsTrue();
}

// These keep the field when the member is absent or of another type.
void readIntIfPresent(const rapidjson::Value* object, const char* key, int& field) {
  const rapidjson::Value* v = member(object, key);
  if (v != nullptr && v->IsInt()) field = v->GetInt();
}
void readInt64IfPresent(const rapidjson::Value* object, const char* key, int64_t& field) {
  const rapidjson::Value* v = member(object, key);
  if (v != nullptr && v->IsInt64()) field = v->GetInt64();
}
void readStringIfPresent(const rapidjson::Value* object, const char* key, std::string& field) {
  const rapidjson::Value* v = member(object, key);
  if (v != nullptr && v->IsString()) field.assign(v->GetString(), v->GetStringLength());
}

// The object at `key` inside `parent`, made (or made an object) when it is not one.
rapidjson::Value& objectMember(rapidjson::Value& parent, const char* key, rapidjson::Document::AllocatorType& a) {
  auto it = parent.FindMember(key);
  if (it == parent.MemberEnd()) {
    parent.AddMember(rapidjson::Value(key, a), rapidjson::Value(rapidjson::kObjectType), a);
    return parent[key];
  }
  if (!it->value.IsObject()) it->value.SetObject();
  return it->value;
}
}  // namespace

std::string UserManager::getUserFilePath() {
  return engine::FileUtils::getInstance()->getWritablePath() + "/" + kUserFile;
}

bool UserManager::init() {
  // The realtime-database handle (`database`) is taken by the database mirror's set-up.
  rapidjson::Document doc = loadUserData();
  const rapidjson::Value* user = member(&doc, "user");
  const rapidjson::Value* classic = member(user, "classic");
  const rapidjson::Value* settings = member(user, "gameSettings");
  const rapidjson::Value* avatarObject = member(user, "avatar");

  userID = readString(user, "userID");
  userName = readString(user, "name");
  dailyRewards = readString(user, "dailyRewards");
  money = readInt64(user, "money");
  score = readInt64(user, "score");
  keyNum = readInt(user, "keyNum");
  facebookID = readString(user, "facebookID");
  winNum = readInt64(user, "winNum");
  lossNum = readInt64(user, "lossNum");
  addingTimeItemNum = readInt(user, "addingTimeItemNum");
  hintItemNum = readInt(user, "hintItemNum");
  shuffleItemNum = readInt(user, "shuffleItemNum");
  currentLevel = readInt(classic, "currentLevel");
  currentScore = readInt(classic, "currentScore");
  regainAdsNum = readInt(user, "regainAdsNum");
  x2AdsNum = readInt(user, "x2AdsNum");
  currentLanguage = readString(settings, "currentLanguage");
  vibrationOn = readBool(settings, "isVibrationOn");
  soundOn = readBool(settings, "isSoundOn");
  musicOn = readBool(settings, "isMusicOn");
  tileSetType = static_cast<TILE_SET>(readInt(settings, "tileSetType"));
  gameVersion = readString(user, "gameVersion");
  currentDate = readString(user, "currentDate");
  leaderboardListUpdateNum = readInt(user, "leaderboardListUpdateNum");
  avatar.useSocialPicture = readBool(avatarObject, "isAvatarFbEnable");
  avatar.index = readInt(avatarObject, "id");

  readStringIfPresent(user, "onlinekey", onlineKey);
  readIntIfPresent(user, "versionAchiement", achivementVersion);
  readIntIfPresent(user, "totalPlayNum", totalPlayNum);
  readIntIfPresent(user, "winContinusNum", winContinusNum);
  readInt64IfPresent(user, "diamondSpent", useDiamonds);
  readIntIfPresent(user, "itemsUse", useItems);
  readIntIfPresent(user, "loginDays", loginDays);

  achievements.clear();
  startGameFee = 0;
  return true;
}

rapidjson::Document UserManager::loadUserData() {
  const std::string path = getUserFilePath();
  JsonManager* json = JsonManager::getInstance();
  if (engine::FileUtils::getInstance()->isFileExist(path)) return json->readJsonFromFile(path.c_str());
  rapidjson::Document doc = json->readJsonFromFile(kUserFile);
  saveUserData(doc);
  return doc;
}

bool UserManager::saveUserData(rapidjson::Document& doc) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string dir = files->getWritablePath() + "/config";
  if (!files->isDirectoryExist(dir)) files->createDirectory(dir);
  if (JsonManager::getInstance()->writeJsonToFile(doc, getUserFilePath())) return true;
  engine::log("UserManager: the user file was not written; the old one is kept");
  return false;
}

template <typename Make>
void UserManager::saveField(std::initializer_list<const char*> path, Make makeValue) {
  rapidjson::Document doc = loadUserData();
  rapidjson::Document::AllocatorType& a = doc.GetAllocator();
  if (!doc.IsObject()) doc.SetObject();
  rapidjson::Value* parent = &objectMember(doc, "user", a);
  const char* const* key = path.begin();
  for (; key + 1 != path.end(); ++key) parent = &objectMember(*parent, *key, a);

  rapidjson::Value value = makeValue(a);
  auto it = parent->FindMember(*key);
  if (it != parent->MemberEnd()) {
    it->value = value;
  } else {
    parent->AddMember(rapidjson::Value(*key, a), value, a);
  }
  saveUserData(doc);
}

void UserManager::saveIntField(std::initializer_list<const char*> path, int value) {
  saveField(path, [value](rapidjson::Document::AllocatorType&) { return rapidjson::Value(value); });
}

void UserManager::saveInt64Field(std::initializer_list<const char*> path, int64_t value) {
  saveField(path, [value](rapidjson::Document::AllocatorType&) { return rapidjson::Value(value); });
}

void UserManager::saveBoolField(std::initializer_list<const char*> path, bool value) {
  saveField(path, [value](rapidjson::Document::AllocatorType&) { return rapidjson::Value(value); });
}

void UserManager::saveStringField(std::initializer_list<const char*> path, const std::string& value) {
  saveField(path, [&value](rapidjson::Document::AllocatorType& a) {
    return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), a);
  });
}

void UserManager::setUserID(const std::string& value) {
  userID = value;
  saveStringField({"userID"}, userID);
}

void UserManager::setMoney(int64_t value, SAVING_TYPE savingType) {
  if (value == money) return;
  money = value < 0 ? 0 : value;
  saveInt64Field({"money"}, money);
  (void)savingType;  // with SAVE_LOCAL_AND_SERVER: the database write and the money achievements
}

void UserManager::setKeyNum(int value) {
  keyNum = value < 0 ? 0 : value;
  saveIntField({"keyNum"}, keyNum);
}

void UserManager::setCurrentScore(int value) {
  if (value == currentScore) return;
  currentScore = value;
  saveIntField({"classic", "currentScore"}, currentScore);
}

void UserManager::setCurrentlanguage(const std::string& value) {
  currentLanguage = value;
  saveStringField({"gameSettings", "currentLanguage"}, currentLanguage);
}

void UserManager::setSoundSetting(bool value) {
  soundOn = value;
  saveBoolField({"gameSettings", "isSoundOn"}, soundOn);
}
