// UserManager.cpp - the profile: the user file, the setters with their guards and side effects, and the
// single-field writes to the realtime database.
#include "manager/UserManager.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>

#include "app/GameServicesApp.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GameThread.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "manager/AchievementManager.h"
#include "manager/ChatChildListener.h"
#include "manager/GameManager.h"
#include "manager/HelperManager.h"
#include "manager/JsonManager.h"
#include "manager/OnlineKeyValueListener.h"
#include "manager/SoundManager.h"
#include "manager/UserNameRule.h"
#include "services/database/Database.h"
#include "utils/SaturatingAdd.h"

namespace {
// Keeps the player's profile in memory and mirrors its persistent fields to a JSON user file and,
// on request, to the realtime database. init gets the database handle and fills the fields from
// the file; after that a typical setter guards its value, changes the field, saves it, and then
// writes to the database and advances achievement progress. Saving one field means loading the
// whole document, replacing one member and writing it back. While a FileBatch lives, the setters
// share one document instead, and their database writes wait until it has been saved.
constexpr const char* kUserFile = "config/user.voq";

// Takes a null or non-object parent and answers null, so lookups can be chained: without a "user"
// object, the search for "classic" inside it also gives null and its fields read as defaults.
const rapidjson::Value* member(const rapidjson::Value* object, const char* key) {
  if (object == nullptr || !object->IsObject()) return nullptr;
  const auto it = object->FindMember(key);
  return it == object->MemberEnd() ? nullptr : &it->value;
}

// Missing or mistyped members read as "", 0 or false.
std::string readString(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  // The explicit length keeps a string whole even when it holds a NUL.
  return v != nullptr && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}
int readInt(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  // An integer beyond 32 bits is not an Int for RapidJSON and reads as 0 rather than being cut.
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
rapidjson::Value& objectMember(rapidjson::Value& parent, const char* key,
                               rapidjson::Document::AllocatorType& a) {
  auto it = parent.FindMember(key);
  if (it == parent.MemberEnd()) {
    // The key is copied into the document's allocator, so the caller's string need not outlive the
    // document. The new member is then looked up again, because AddMember moves the value in and
    // may move the member array.
    parent.AddMember(rapidjson::Value(key, a), rapidjson::Value(rapidjson::kObjectType), a);
    return parent[key];
  }
  // SetObject discards whatever value of another type stood here.
  if (!it->value.IsObject()) it->value.SetObject();
  return it->value;
}
}  // namespace

UserManager::UserManager() = default;

UserManager::~UserManager() {
  // The listeners are ours: the database must stop calling them before they go.
  if (database == nullptr) return;
  // Uses the path remembered when the listener was added. Building it from the current user id
  // could miss the listener if the id has changed since.
  if (onlineKeyListener)
    database->GetReference(onlineKeyListenerPath.c_str()).RemoveValueListener(onlineKeyListener.get());
  if (chatListener) database->GetReference("chatRoom1").RemoveChildListener(chatListener.get());
}

std::string UserManager::getUserFilePath() {
  return engine::FileUtils::getInstance()->getWritablePath() + "/" + kUserFile;
}

bool UserManager::init() {
  services::App* app = getOrCreateServicesApp();
  database = services::database::Database::GetInstance(app);
  // On a first run this also creates the user file, as loadUserData saves the template it falls
  // back to.
  readFields(loadUserData());
  return true;
}

// Fields are read in two ways. The first group is overwritten even when its member is missing, and
// so becomes "", 0 or false; the second group keeps its current value then. A new field should be
// placed by which of the two an older file without it needs.
void UserManager::readFields(const rapidjson::Document& doc) {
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
  readInt64IfPresent(user, "itemsUse", useItems);
  readIntIfPresent(user, "loginDays", loginDays);
  // Cleared first, so a document without "matchStake" means no stake instead of keeping the one
  // from an earlier read.
  stakeAtRisk = 0;
  readInt64IfPresent(user, "matchStake", stakeAtRisk);

  // Cleared for the same reason: progress of a previously loaded profile must not stay when the
  // new document has none.
  achievements.clear();
  readStringIfPresent(user, "achievements", achievements);
  // Not a member of the user file, so every load starts it at 0.
  startGameFee = 0;
}

rapidjson::Document UserManager::loadUserData() {
  const std::string path = getUserFilePath();
  JsonManager* json = JsonManager::getInstance();
  // The disk decides, not a search-path lookup: a saved file must never be seeded over.
  std::error_code error;
  if (std::filesystem::exists(path, error)) return json->readJsonFromFile(path.c_str());
  // The relative name finds the template, while the save goes to the writable path. The result of
  // the save is not needed here: the caller gets a usable document even when the write failed, and
  // the next load tries again.
  rapidjson::Document doc = json->readJsonFromFile(kUserFile);
  saveUserData(doc);
  return doc;
}

bool UserManager::saveUserData(rapidjson::Document& doc) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string dir = files->getWritablePath() + "/config";
  // The directory has to exist before the write; on a first run it may not.
  if (!files->isDirectoryExist(dir)) files->createDirectory(dir);
  if (JsonManager::getInstance()->writeJsonToFile(doc, getUserFilePath())) return true;
  engine::log("UserManager: the user file was not written; the old one is kept");
  return false;
}

// Walks from "user" down the path and sets the last key. For {"classic", "currentLevel"} the loop
// enters "classic" and stops with key at "currentLevel"; for {"money"} it does not run and the
// parent stays "user". The path must hold at least one key, since the loop looks one past the
// current key from the start.
template <typename Make>
void UserManager::replaceMember(rapidjson::Document& doc, std::initializer_list<const char*> path,
                                Make makeValue) {
  rapidjson::Document::AllocatorType& a = doc.GetAllocator();
  // A document that is not an object is emptied into one, since members can be added only to an
  // object.
  if (!doc.IsObject()) doc.SetObject();
  rapidjson::Value* parent = &objectMember(doc, "user", a);
  const char* const* key = path.begin();
  for (; key + 1 != path.end(); ++key) parent = &objectMember(*parent, *key, a);

  // The value is made with this document's allocator, so a string in it lives as long as the
  // document does.
  rapidjson::Value value = makeValue(a);
  auto it = parent->FindMember(*key);
  if (it != parent->MemberEnd()) {
    // Assignment in RapidJSON moves: value is null afterwards and must not be used again.
    it->value = value;
  } else {
    parent->AddMember(rapidjson::Value(*key, a), value, a);
  }
}

template <typename Make>
void UserManager::saveField(std::initializer_list<const char*> path, Make makeValue) {
  // Within a batch the change goes into the shared document and the file is left alone; the
  // outermost FileBatch writes it once.
  if (batchDoc) {
    replaceMember(*batchDoc, path, makeValue);
    return;
  }
  // Starts from the file and not from the fields, so members this class does not know survive the
  // rewrite.
  rapidjson::Document doc = loadUserData();
  replaceMember(doc, path, makeValue);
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
  // Capturing by reference is fine because saveField calls the lambda before it returns. The
  // allocator makes the document hold its own copy of the text.
  saveField(path, [&value](rapidjson::Document::AllocatorType& a) {
    return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), a);
  });
}

// Replaces two members in one document, which two separate field saves would do with two loads and
// two writes. Inside a batch it edits the shared document and leaves the saving to the batch.
void UserManager::saveAvatarFields() {
  rapidjson::Document fresh;
  if (!batchDoc) fresh = loadUserData();
  rapidjson::Document& doc = batchDoc ? *batchDoc : fresh;
  const bool social = avatar.useSocialPicture;
  const int index = avatar.index;
  replaceMember(doc, {"avatar", "isAvatarFbEnable"},
                [social](rapidjson::Document::AllocatorType&) { return rapidjson::Value(social); });
  replaceMember(doc, {"avatar", "id"},
                [index](rapidjson::Document::AllocatorType&) { return rapidjson::Value(index); });
  if (!batchDoc) saveUserData(doc);
}

UserManager::FileBatch::FileBatch(UserManager* manager) : manager(manager) {
  // Only the outermost group, which finds the depth at 0, loads the file. A nested one just raises
  // the depth and works on the document already there.
  if (manager->batchDepth++ == 0) manager->batchDoc.emplace(manager->loadUserData());
}

UserManager::FileBatch::FileBatch(UserManager* manager, rapidjson::Document start) : manager(manager) {
  // In a nested group start is dropped, and the setters go on changing the outer group's document.
  if (manager->batchDepth++ == 0) manager->batchDoc.emplace(std::move(start));
}

// Closes a group. Only the outermost one goes past the first line: it ends the batch, saves the
// document, and then sends the queued database writes in the order they were made.
UserManager::FileBatch::~FileBatch() {
  if (--manager->batchDepth > 0) return;
  rapidjson::Document doc = std::move(*manager->batchDoc);
  // Ends batch mode, so setters called from here on save to the file directly again.
  manager->batchDoc.reset();
  manager->saveUserData(doc);
  std::vector<PendingServerWrite> writes;
  // Swapping empties the queue before anything is sent, so the next batch starts with none of
  // these writes.
  writes.swap(manager->batchServerWrites);
  // The path is built at this point, so a write queued before a setUserID in the same batch goes
  // out under the new id.
  for (const PendingServerWrite& w : writes) manager->writeToServer(w.type, w.value, w.text);
}

namespace {

bool withServer(UserManager::SAVING_TYPE savingType) {
  return savingType == UserManager::SAVE_LOCAL_AND_SERVER;
}

template <typename T>
T notNegative(T value) {
  return value < 0 ? 0 : value;
}

AchievementManager* achievementStore() { return AchievementManager::getInstance(); }

}  // namespace

void UserManager::setUserID(const std::string& value) {
  // The id is a database key and part of file names: a '/' or a '.' would address something else.
  if (!value.empty() && !isSafeKey(value)) {
    engine::log("UserManager: refused a user id that is not made of letters, digits, '-' and '_'");
    return;
  }
  userID = value;
  saveStringField({"userID"}, userID);
}

void UserManager::setUserName(const std::string& value, SAVING_TYPE savingType) {
  // Names from a server record pass the same rule as typed ones.
  std::string name;
  // The rule hands back the name to keep in its second argument, and that one is stored and sent
  // rather than the raw value.
  if (checkUserName(value, &name) != UserNameCheck::Accepted) {
    if (!value.empty()) engine::log("UserManager: a name that the name rule refuses was not stored");
    return;
  }
  userName = name;
  saveStringField({"name"}, userName);
  if (withServer(savingType)) setUserDataToSever(SEVER_DATA_NAME, 0, userName);
}

void UserManager::setDailyRewards(const std::string& value, SAVING_TYPE savingType) {
  // An empty value is ignored, so this setter cannot clear the stored text.
  if (value.empty()) return;
  dailyRewards = value;
  saveStringField({"dailyRewards"}, dailyRewards);
  if (withServer(savingType)) setUserDataToSever(SEVER_DATA_DAILY_REWARDS, 0, dailyRewards);
}

void UserManager::setMoney(int64_t value, SAVING_TYPE savingType) {
  // The incoming value is compared before clamping. An equal value ends the call here, with no
  // database write either; -5 on a balance of 0 goes on, is stored as 0 and is saved.
  if (value == money) return;
  money = notNegative(value);
  saveInt64Field({"money"}, money);
  if (!withServer(savingType)) return;
  setUserDataToSever(SEVER_DATA_MONEY, money, "");
  // The limit itself counts: 1000001 is tracked, 1000000 is not.
  if (money >= kTrackedMoney) setUserDataToSever(SEVER_DATA_TRACKING_MONEY, money, "");
  achievementStore()->advanceGroup(AchievementGroup::Money, money);
}

void UserManager::setUseDiamonds(int64_t value, SAVING_TYPE savingType) {
  useDiamonds = notNegative(value);
  saveInt64Field({"diamondSpent"}, useDiamonds);
  if (withServer(savingType)) achievementStore()->advanceGroup(AchievementGroup::MoneySpent, useDiamonds);
}

// Like setMoney, an unchanged value writes nothing at all, even when the server was asked for.
void UserManager::setScore(int64_t value, SAVING_TYPE savingType) {
  if (value == score) return;
  score = notNegative(value);
  saveInt64Field({"score"}, score);
  if (withServer(savingType)) setUserDataToSever(SEVER_DATA_SCORE, score, "");
}

void UserManager::setKeyNum(int value) {
  keyNum = notNegative(value);
  saveIntField({"keyNum"}, keyNum);
}

void UserManager::setAvatar(const Avatar& value, SAVING_TYPE savingType) {
  avatar = value;
  saveAvatarFields();
  // The database write carries the index; the social-picture flag goes to the user file alone.
  if (withServer(savingType)) setUserDataToSever(SEVER_DATA_AVATAR_SETTINGS, avatar.index, "");
}

void UserManager::setFaceBookID(const std::string& value, bool push) {
  if (value.empty()) return;
  // The social id names the picture cache file and may become the user id.
  if (!isSafeKey(value)) {
    engine::log("UserManager: refused a social id that is not made of letters, digits, '-' and '_'");
    return;
  }
  facebookID = value;
  saveStringField({"facebookID"}, facebookID);
  if (push) setUserDataToSever(SEVER_DATA_FB_AVATAR_URL, 0, facebookID);
}

void UserManager::setOnlineKey(const std::string& value, bool push) {
  if (value.empty()) return;
  if (push) {
    setUserDataToSever(SEVER_DATA_ONLINE_KEY, 0, onlineKey);
    return;
  }
  onlineKey = value;
  saveStringField({"onlinekey"}, onlineKey);
}

// With SAVE_LOCAL this only stores the total. With the server it counts as one win, however far
// the value moved: the streak and the plays each go up by 1. A streak of 4 becomes 5, and one of
// -3 becomes 1, since max(-3, 0) + 1 is 1. Use SAVE_LOCAL to copy in a total that is not a fresh
// win.
void UserManager::setWinNum(int64_t value, SAVING_TYPE savingType) {
  winNum = notNegative(value);
  saveInt64Field({"winNum"}, winNum);
  if (!withServer(savingType)) return;
  setUserDataToSever(SEVER_DATA_WIN_NUM, winNum, "");
  // A win starts a winning streak from nothing or from a losing one.
  setWinContinusNum(saturatingAdd(std::max(winContinusNum, 0), 1), SAVE_LOCAL_AND_SERVER);
  setTotalPlayNum(saturatingAdd(totalPlayNum, 1), savingType);
  achievementStore()->advanceGroup(AchievementGroup::Wins, winNum);
}

void UserManager::setLossNum(int64_t value, SAVING_TYPE savingType) {
  lossNum = notNegative(value);
  saveInt64Field({"lossNum"}, lossNum);
  if (!withServer(savingType)) return;
  setUserDataToSever(SEVER_DATA_LOST_NUMBER, lossNum, "");
  // The mirror of a win: losing streaks are kept as negative numbers, so -2 becomes -3, and a
  // winning streak of 4 drops straight to -1.
  setWinContinusNum(saturatingAdd(std::min(winContinusNum, 0), -1), SAVE_LOCAL_AND_SERVER);
  setTotalPlayNum(saturatingAdd(totalPlayNum, 1), savingType);
}

void UserManager::setWinContinusNum(int value, SAVING_TYPE savingType) {
  // Not clamped like the other counts, because the sign tells a winning streak from a losing one.
  winContinusNum = value;
  saveIntField({"winContinusNum"}, winContinusNum);
  if (!withServer(savingType)) return;
  advanceStreakGroup();
}

void UserManager::setTotalPlayNum(int value, SAVING_TYPE) {
  totalPlayNum = value;
  saveIntField({"totalPlayNum"}, totalPlayNum);
  // Advanced whatever the saving type.
  achievementStore()->advanceGroup(AchievementGroup::Plays, totalPlayNum);
}

void UserManager::setUseItems(int64_t value, SAVING_TYPE savingType) {
  useItems = notNegative(value);
  saveInt64Field({"itemsUse"}, useItems);
  if (withServer(savingType)) achievementStore()->advanceGroup(AchievementGroup::ItemsUsed, useItems);
}

void UserManager::setLoginDays(int value, SAVING_TYPE savingType) {
  loginDays = value;
  saveIntField({"loginDays"}, loginDays);
  if (withServer(savingType)) achievementStore()->advanceGroup(AchievementGroup::LoginDays, loginDays);
}

// Shared by the three item setters; field is the member itself, changed in place. With the server,
// a drop counts as items used: going from 5 to 3 adds 2 to useItems, and a rise adds nothing. A
// caller that lowers a count for another reason should pass SAVE_LOCAL.
void UserManager::setItemCount(int& field, const char* key, SEVER_DATA_TYPE type, int value,
                               SAVING_TYPE savingType) {
  if (value == field) return;
  // Taken before the field changes, since the number of items used is worked out at the end. It is
  // compared with the clamped value, so 5 set to -1 counts 5 used and not 6.
  const int before = field;
  field = notNegative(value);
  saveIntField({key}, field);
  if (!withServer(savingType)) return;
  setUserDataToSever(type, field, "");
  // The subtraction is done in 64 bits, and the sum saturates instead of wrapping.
  if (field < before) setUseItems(saturatingAdd(useItems, int64_t{before} - field), SAVE_LOCAL_AND_SERVER);
}

void UserManager::setAddingTimeItemNum(int value, SAVING_TYPE savingType) {
  setItemCount(addingTimeItemNum, "addingTimeItemNum", SEVER_DATA_ADDING_TIME_ITEM_NUM, value, savingType);
}

void UserManager::setHintItemNum(int value, SAVING_TYPE savingType) {
  setItemCount(hintItemNum, "hintItemNum", SEVER_DATA_HINT_ITEM_NUM, value, savingType);
}

void UserManager::setShuffleItemNum(int value, SAVING_TYPE savingType) {
  setItemCount(shuffleItemNum, "shuffleItemNum", SEVER_DATA_SHUFFLE_ITEM_NUM, value, savingType);
}

void UserManager::setCurrentLevel(int value) {
  if (value == currentLevel) return;
  currentLevel = value;
  saveIntField({"classic", "currentLevel"}, currentLevel);
  // There is no saving type here, so any change of level advances the achievements.
  achievementStore()->advanceGroup(AchievementGroup::Level, currentLevel);
}

void UserManager::setCurrentScore(int value) {
  if (value == currentScore) return;
  currentScore = value;
  saveIntField({"classic", "currentScore"}, currentScore);
}

void UserManager::setRegainAdsNum(int value) {
  if (value == regainAdsNum) return;
  regainAdsNum = value;
  saveIntField({"regainAdsNum"}, regainAdsNum);
}

void UserManager::setX2AdsNum(int value) {
  if (value == x2AdsNum) return;
  x2AdsNum = value;
  saveIntField({"x2AdsNum"}, x2AdsNum);
}

void UserManager::setCurrentlanguage(const std::string& value) {
  currentLanguage = value;
  saveStringField({"gameSettings", "currentLanguage"}, currentLanguage);
}

void UserManager::setSoundSetting(bool value) {
  soundOn = value;
  saveBoolField({"gameSettings", "isSoundOn"}, soundOn);
}

void UserManager::setMusicSetting(bool value) {
  // Besides saving a file write, this keeps the music from being paused or resumed again when the
  // setting has not changed.
  if (value == musicOn) return;
  if (value) {
    SoundManager::resumeAllBackgroundMusics();
  } else {
    SoundManager::pauseAllBackgroundMusics();
  }
  musicOn = value;
  saveBoolField({"gameSettings", "isMusicOn"}, musicOn);
}

void UserManager::setVibrationSetting(bool value) {
  vibrationOn = value;
  saveBoolField({"gameSettings", "isVibrationOn"}, vibrationOn);
}

void UserManager::setTileSetType(TILE_SET value) {
  if (value == tileSetType) return;
  tileSetType = value;
  saveIntField({"gameSettings", "tileSetType"}, static_cast<int>(tileSetType));
}

void UserManager::setCurrentDate(const std::string& value, bool push) {
  // Copied before the overwrite, because the day count below depends on whether the date really
  // changed.
  const std::string before = currentDate;
  currentDate = value;
  saveStringField({"currentDate"}, currentDate);
  if (!push) return;
  setUserDataToSever(SEVER_DATA_DATE, 0, currentDate);
  // Pushing the same date twice writes it twice but counts one login day.
  if (currentDate != before) setLoginDays(saturatingAdd(loginDays, 1), SAVE_LOCAL_AND_SERVER);
}

void UserManager::setLeaderboardListUpdateNum(int value) {
  leaderboardListUpdateNum = value;
  saveIntField({"leaderboardListUpdateNum"}, leaderboardListUpdateNum);
}

void UserManager::setLoginFromFB(bool value) {
  // Kept in memory only: neither the user file nor the database gets it, so it has to be set again
  // in each run.
  loginFromFB = value;
  if (loginFromFB) achievementStore()->advanceGroup(AchievementGroup::SocialLogin, 1);
}

void UserManager::setAchivementVersion(int value) {
  if (value == achivementVersion) return;
  achivementVersion = value;
  saveIntField({"versionAchiement"}, achivementVersion);
}

void UserManager::setStartGameFee(int64_t value, SAVING_TYPE savingType) {
  // Not saved to the user file. The amount that must outlast the process goes through
  // setStakeAtRisk.
  startGameFee = value;
  if (withServer(savingType)) setUserDataToSever(SEVER_DATA_START_GAME_FEE, startGameFee, "");
}

void UserManager::setAchievements(const std::string& value, SAVING_TYPE savingType) {
  // Kept in the user file too: claims must survive a launch without the server.
  if (value != achievements) {
    achievements = value;
    saveStringField({"achievements"}, achievements);
  }
  if (withServer(savingType)) setUserDataToSever(SEVER_DATA_ACHIEVEMENTS, 0, achievements);
}

// Turns the signed streak into progress for one of two groups: 3 advances the winning group by 3,
// -3 the losing group by 3, and 0 neither.
void UserManager::advanceStreakGroup() {
  if (winContinusNum >= 1) {
    achievementStore()->advanceGroup(AchievementGroup::WinningStreak, winContinusNum);
  } else if (winContinusNum < 0) {
    // Widened before negating, because the lowest int has no positive counterpart in 32 bits.
    achievementStore()->advanceGroup(AchievementGroup::LosingStreak, -int64_t{winContinusNum});
  }
}

// Goes to the achievement groups directly instead of through the setters, which would also raise
// counters such as the plays and the streak.
void UserManager::reDriveAchievementGroups() {
  AchievementManager* store = achievementStore();
  store->advanceGroup(AchievementGroup::Plays, totalPlayNum);
  advanceStreakGroup();
  store->advanceGroup(AchievementGroup::Wins, winNum);
  store->advanceGroup(AchievementGroup::Level, currentLevel);
  store->advanceGroup(AchievementGroup::MoneySpent, useDiamonds);
  store->advanceGroup(AchievementGroup::ItemsUsed, useItems);
  store->advanceGroup(AchievementGroup::LoginDays, loginDays);
  // The flag has no count behind it, so its progress is a fixed 1, given only after a social login
  // in this run.
  if (loginFromFB) store->advanceGroup(AchievementGroup::SocialLogin, 1);
  store->advanceGroup(AchievementGroup::Money, money);
}

void UserManager::setStakeAtRisk(int64_t value, SAVING_TYPE savingType) {
  stakeAtRisk = notNegative(value);
  // Saved before the database write, so the local record of the stake does not depend on the
  // server.
  saveInt64Field({"matchStake"}, stakeAtRisk);
  // Shares its database type with setStartGameFee, so both write to the same place and the later
  // value stands.
  if (withServer(savingType)) setUserDataToSever(SEVER_DATA_START_GAME_FEE, stakeAtRisk, "");
}

void UserManager::setUserDataToSever(SEVER_DATA_TYPE type, int64_t value, const std::string& text, bool) {
  // The queue holds its own copy of the text, so the caller's string may be gone by the time the
  // batch ends.
  if (batchDoc) {
    batchServerWrites.push_back({type, value, text});
    return;
  }
  writeToServer(type, value, text);
}

// The single point where these field writes leave for the database. A missing database, an empty
// id or a type without a target ends it silently; an id that gives no path is logged. In none of
// these cases is the caller told.
void UserManager::writeToServer(SEVER_DATA_TYPE type, int64_t value, const std::string& text) {
  if (database == nullptr || userID.empty()) return;
  const std::optional<ServerDataTarget> target = serverDataTarget(type);
  if (!target) return;
  const std::optional<std::string> path = serverDataPath(type, userID);
  if (!path) {
    engine::log("UserManager: no database write for a user id that is not a plain key");
    return;
  }
  services::database::DatabaseReference ref = database->GetReference().Child(*path);
  // The target decides which argument is sent and the other is ignored, which is why the setters
  // pass 0 beside a text and "" beside a number.
  if (target->isText) {
    ref.SetValue(services::Variant(text));
  } else {
    ref.SetValue(services::Variant::FromInt64(value));
  }
}
