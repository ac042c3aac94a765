// UserManagerDatabase.cpp - the profile's record in the realtime database: creation, the REST read of a
// first run, the start-up and social-login reads, removal, the online-key listener, the version read
// of the achievement definitions and the chat room's writes.
#include <rapidjson/document.h>

#include <cstdint>

#include "engine/base/Log.h"
#include "engine/platform/GameThread.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Director.h"
#include "manager/AchievementManager.h"
#include "manager/ChatChildListener.h"
#include "manager/GameManager.h"
#include "manager/HelperManager.h"
#include "manager/OnlineKeyValueListener.h"
#include "manager/UserManager.h"
#include "menus/ConflictProfilePopup.h"
#include "menus/MainMenuScene.h"
#include "services/database/Database.h"
#include "ui/BaseScene.h"
#include "utils/JsonReader.h"

using services::Future;
using services::Variant;
using services::database::DataSnapshot;

namespace {

// Keeps the profile in step with its record under "users" and carries the chat room's traffic. SDK
// reads complete in the two callbacks, which copy plain values out of the snapshot and post them
// to the game thread, where the apply methods change the profile. The REST read takes its own
// path: a reply either fills the profile from JSON, creates a record for an unknown id, or sends
// the request again. createNewUser is the shared writer for every case where a record is absent.
// The online-key listener follows userID, so a change of id has to unregister before and register
// after.
constexpr const char* kChatRoom = "chatRoom1";
constexpr int kMaxRestRequests = 3;

// Ids and keys name database nodes, URL paths and files: only plain keys get there.
bool usableId(const std::string& id, const char* what) {
  // An empty id is refused without a log entry; a key that is not plain is logged by its kind
  // only, not by its text.
  if (id.empty()) return false;
  if (isSafeKey(id)) return true;
  engine::log("UserManager: dropped a %s that is not a plain key", what);
  return false;
}

// A child of another kind than the one asked for reads as absent.
int64_t int64Child(const DataSnapshot& record, const char* name) {
  // Zero stands for absent as well as for a stored 0, so callers cannot tell the two apart.
  const DataSnapshot child = record.Child(name);
  return child.exists() && child.value().is_int64() ? child.value().int64_value() : 0;
}

std::string textChild(const DataSnapshot& record, const char* name) {
  const DataSnapshot child = record.Child(name);
  return child.exists() && child.value().is_string() ? child.value().mutable_string() : std::string();
}

// Keeps the low 32 bits instead of clamping: 4294967301, which is 2^32 + 5, becomes 5.
int low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// A missing key and an explicit JSON null both come back as nullptr. The argument must already be
// known to be an object, because FindMember requires one.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
  const auto it = object.FindMember(key);
  return it == object.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}

}  // namespace

// Both record reads complete here, on an SDK thread: only the snapshot is read, and plain copies go
// to the game thread. `scene` only tells the start-up read (a scene) from the social-login read.
void onGetValueCompletionCallback(const Future<DataSnapshot>& future, void* scene) {
  // A failed read must not pass for a missing record: the branch below would then write a new
  // record over one that may still exist.
  if (future.status() != services::kFutureStatusComplete || future.error() != 0) return;
  const DataSnapshot* record = future.result();
  if (record == nullptr) return;
  // The pointer is only compared with null and never dereferenced, so it does not matter whether
  // the scene still exists when the read completes.
  const bool startUp = scene != nullptr;

  if (!record->exists()) {
    engine::postToGameThread([startUp] {
      UserManager* profile = UserManager::getInstance();
      startUp ? profile->applyMissingStartUpRecord() : profile->applyNewSocialAccount();
    });
    return;
  }
  if (startUp) {
    const int64_t stake = int64Child(*record, "startGameFee");
    const std::string progress = textChild(*record, "achievements");
    // The lambda captures copies, because the snapshot belongs to the future and may be gone by
    // the time the game thread runs it.
    engine::postToGameThread(
        [stake, progress] { UserManager::getInstance()->applyStartUpRecord(stake, progress); });
    return;
  }
  UserManager::StoredRecord stored;
  // The key of the snapshot is the id the record was read under; applySocialLoginRecord compares
  // it with userID before it removes anything.
  stored.key = record->key_string();
  stored.name = textChild(*record, "name");
  stored.money = int64Child(*record, "money");
  stored.score = int64Child(*record, "score");
  stored.addingTimeItemNum = low32(int64Child(*record, "addingTimeItemNum"));
  stored.hintItemNum = low32(int64Child(*record, "hintItemNum"));
  stored.shuffleItemNum = low32(int64Child(*record, "shuffleItemNum"));
  stored.achievements = textChild(*record, "achievements");
  engine::postToGameThread([stored] { UserManager::getInstance()->applySocialLoginRecord(stored); });
}

// Unlike the record fields, a version of the wrong kind is dropped rather than read as 0, since a
// 0 would count as a version differing from the local one.
void onGetVersionAchieCompletionCallback(const Future<DataSnapshot>& future, void*) {
  if (future.status() != services::kFutureStatusComplete || future.error() != 0) return;
  const DataSnapshot* value = future.result();
  if (value == nullptr || !value->exists() || !value->value().is_int64()) return;
  const int version = low32(value->value().int64_value());
  engine::postToGameThread([version] { UserManager::getInstance()->applyAchievementVersion(version); });
}

// Writes the profile's current fields under the given id. A fresh online key is set first, even
// without a database, so the record written below carries the same key as the profile. The
// children are written one by one, not as a single step: a reader can meet a half-written record,
// and children not named here, such as winNum, keep whatever the node held.
void UserManager::createNewUser(const std::string& id, bool) {
  setOnlineKey(HelperManager::autogenerateUserID(4), false);
  if (database == nullptr || !usableId(id, "record id")) return;
  services::database::DatabaseReference record = database->GetReference("users").Child(id);
  // Widens every count to a 64-bit variant, the only number kind int64Child accepts when the
  // record is read back.
  const auto number = [](int64_t v) { return Variant::FromInt64(v); };
  record.Child("name").SetValue(Variant(userName));
  record.Child("money").SetValue(number(money));
  record.Child("score").SetValue(number(score));
  record.Child("key").SetValue(number(keyNum));
  // The slash makes a nested node, so takeOverRecord finds fbAvUrl and settings inside an "avatar"
  // object.
  record.Child("avatar/fbAvUrl").SetValue(Variant(facebookID));
  record.Child("avatar/settings").SetValue(number(avatar.index));
  record.Child("dailyRewards").SetValue(Variant(dailyRewards));
  record.Child("date").SetValue(Variant(currentDate));
  record.Child("addingTimeItemNum").SetValue(number(addingTimeItemNum));
  record.Child("hintItemNum").SetValue(number(hintItemNum));
  record.Child("shuffleItemNum").SetValue(number(shuffleItemNum));
  record.Child("onlineKey").SetValue(Variant(onlineKey));
  record.Child("startGameFee").SetValue(number(startGameFee));
  record.Child("achievements").SetValue(Variant(achievements));
}

void UserManager::getUserInfoFromServer(const std::string& id) {
  if (!usableId(id, "user id for the REST read")) return;
  // Counted before sending, so handleRestReply already sees this attempt when it decides whether
  // to try again.
  ++restRequestCount;
  auto request = std::make_shared<engine::HttpRequest>();
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(engine::settings().databaseHost + "/users/" + id + ".json");
  request->setHeaders({"Content-Type: application/json; charset=utf-8"});
  // The response callback holds a raw `this`. The request therefore carries a test on a weak copy
  // of lifeToken, which turns false once the token is gone, without keeping it alive.
  const std::weak_ptr<bool> alive = lifeToken;
  request->setOwnerAlive([alive] { return !alive.expired(); });
  request->setResponseCallback([this, id](engine::HttpRequest*, engine::HttpResponse* response) {
    // No response at all becomes status 0 with an empty body and so takes the same retry path as
    // an HTTP error.
    const long status = response != nullptr ? response->getResponseCode() : 0;
    handleRestReply(id, status, response != nullptr ? response->getResponseDataString() : std::string());
  });
  engine::HttpClient::getInstance()->send(std::move(request));
}

void UserManager::handleRestReply(const std::string& id, long status, const std::string& body) {
  if (status != 200) {
    // Repeats at once, with no delay, until restRequestCount has passed the limit; after that the
    // profile stays as it is and userID is not set here.
    if (restRequestCount <= kMaxRestRequests) getUserInfoFromServer(id);
    return;
  }
  // The database's REST interface answers a path without data with status 200 and the bare word
  // null, so this is an unknown id and not an error.
  if (body == "null") {
    setUserID(id);
    createNewUser(id);
    return;
  }
  rapidjson::Document record;
  // A body that does not parse, or is not an object, changes nothing: userID is only set once the
  // reply is known to be usable.
  if (!readJson(body, record) || !record.IsObject()) return;
  setUserID(id);
  takeOverRecord(record);
}

// Copies each field that is present with the expected type; a missing, null or mistyped one leaves
// the profile's current value alone. The record must be a JSON object.
void UserManager::takeOverRecord(const rapidjson::Value& record) {
  const auto text = [&record](const char* key) -> const rapidjson::Value* {
    const rapidjson::Value* v = member(record, key);
    return v != nullptr && v->IsString() ? v : nullptr;
  };
  // IsInt accepts only whole numbers that fit an int, so 3000000000 is skipped here, while the
  // 64-bit reader below accepts it.
  const auto int32 = [&record](const char* key) -> const rapidjson::Value* {
    const rapidjson::Value* v = member(record, key);
    return v != nullptr && v->IsInt() ? v : nullptr;
  };
  const auto int64 = [&record](const char* key) -> const rapidjson::Value* {
    const rapidjson::Value* v = member(record, key);
    return v != nullptr && v->IsInt64() ? v : nullptr;
  };
  const auto str = [](const rapidjson::Value* v) {
    // The explicit length keeps text with an embedded zero character whole.
    return std::string(v->GetString(), v->GetStringLength());
  };

  if (const auto* v = text("achievements")) achievements = str(v);
  if (const auto* v = int32("addingTimeItemNum")) setAddingTimeItemNum(v->GetInt(), SAVE_LOCAL);
  if (const auto* v = text("dailyRewards")) setDailyRewards(str(v), SAVE_LOCAL);
  if (const auto* v = int32("hintItemNum")) setHintItemNum(v->GetInt(), SAVE_LOCAL);
  if (const auto* v = int32("key")) setKeyNum(v->GetInt());
  if (const auto* v = int64("money")) setMoney(v->GetInt64(), SAVE_LOCAL);
  if (const auto* v = text("name")) setUserName(str(v), SAVE_LOCAL);
  if (const auto* v = text("onlineKey")) setOnlineKey(str(v), false);
  if (const auto* v = int64("score")) setScore(v->GetInt64(), SAVE_LOCAL);
  if (const auto* v = int64("shuffleItemNum")) setShuffleItemNum(low32(v->GetInt64()), SAVE_LOCAL);
  if (const auto* v = int64("startGameFee")) startGameFee = v->GetInt64();
  if (const auto* v = int64("winNum")) setWinNum(low32(v->GetInt64()), SAVE_LOCAL);
  if (const auto* v = int64("lostNumber")) setLossNum(low32(v->GetInt64()), SAVE_LOCAL);
  // The avatar is replaced as a unit. Without an "avatar" object the current one stays; with one,
  // a missing or mistyped index becomes 1, and a non-empty fbAvUrl selects the social picture.
  const rapidjson::Value* avatarObject = member(record, "avatar");
  if (avatarObject != nullptr && avatarObject->IsObject()) {
    const rapidjson::Value* picture = member(*avatarObject, "fbAvUrl");
    const rapidjson::Value* settings = member(*avatarObject, "settings");
    Avatar taken;
    taken.useSocialPicture = picture != nullptr && picture->IsString() && picture->GetStringLength() > 0;
    taken.index = settings != nullptr && settings->IsInt() ? settings->GetInt() : 1;
    setAvatar(taken, SAVE_LOCAL);
  }
}

// The scene travels as the callback's context: a non-null one selects the start-up handling, null
// the social-login handling.
void UserManager::requestUserData(const std::string& id, engine::Node* scene) {
  if (database == nullptr || !usableId(id, "record id")) return;
  database->GetReference("users").Child(id).GetValue().OnCompletion(onGetValueCompletionCallback, scene);
}

void UserManager::applyStartUpRecord(int64_t stake, const std::string& progressText) {
  startGameFee = stake;
  setUserDataToSever(SEVER_DATA_START_GAME_FEE, stake, "");
  AchievementManager::getInstance()->setachievementsFromUserData(progressText);
}

void UserManager::applyMissingStartUpRecord() {
  // The record went missing (a social login removed it and the player left before choosing): the
  // profile is written again under its own id.
  if (userID.empty()) return;
  createNewUser(userID);
}

// Deletes the whole node with its children. Callers pass userID unchecked, so the id test here is
// what stops an empty one.
void UserManager::removeOldUser(const std::string& id) {
  if (database == nullptr || !usableId(id, "record id")) return;
  database->GetReference("users").Child(id).RemoveValue();
}

void UserManager::registerListenerKey() {
  if (database == nullptr || userID.empty() || !isSafeKey(userID)) return;
  if (!onlineKeyListener) onlineKeyListener = std::make_unique<OnlineKeyValueListener>();
  // One registration at a time: a listener already added elsewhere leaves that path first.
  if (!onlineKeyListenerPath.empty()) {
    // Uses the remembered path, not one built from userID, which may have changed since the
    // listener was added.
    database->GetReference(onlineKeyListenerPath.c_str()).RemoveValueListener(onlineKeyListener.get());
  }
  onlineKeyListenerPath = "users/" + userID + "/onlineKey";
  database->GetReference(onlineKeyListenerPath.c_str()).AddValueListener(onlineKeyListener.get());
}

// Must run while userID is still set, as an empty one returns before anything is removed. The
// listener leaves the database before it is destroyed, because the database was given only a raw
// pointer to it.
void UserManager::unRegisterListenerKey() {
  if (database == nullptr || userID.empty()) return;
  if (onlineKeyListener && !onlineKeyListenerPath.empty()) {
    database->GetReference(onlineKeyListenerPath.c_str()).RemoveValueListener(onlineKeyListener.get());
  }
  onlineKeyListener.reset();
  onlineKeyListenerPath.clear();
}

void UserManager::getVersionAchiement(engine::Node*) {
  if (database == nullptr) return;
  database->GetReference("versionAchiement")
      .GetValue()
      .OnCompletion(onGetVersionAchieCompletionCallback, nullptr);
}

void UserManager::applyAchievementVersion(int version) {
  AchievementManager* store = AchievementManager::getInstance();
  // Tests for difference, not for order: with local version 4, an announced 3 is handled as a new
  // version too.
  if (getAchivementVersion() == version) {
    store->setNeedToDownAchiementConfig(false);
    return;
  }
  // Adopted by the achievements once the definitions of this version are saved, so a failed
  // download is tried again at the next launch.
  store->setAnnouncedAchievementVersion(version);
}

void UserManager::registerListenerChat() {
  // A second call does nothing, so the room has one listener from here and a message is not
  // delivered twice.
  if (database == nullptr || chatListener) return;
  chatListener = std::make_unique<ChatChildListener>();
  database->GetReference(kChatRoom).AddChildListener(chatListener.get());
}

void UserManager::pushChat(const std::string& key, const std::string& text) {
  // An empty or non-plain key would address the whole room or another node.
  if (database == nullptr || !usableId(key, "chat key")) return;
  // The first character tells which kind of avatar follows: index 7 gives "0|7", a social picture
  // gives "1|" and the social id.
  const std::string avatarText =
      avatar.useSocialPicture ? "1|" + facebookID : "0|" + std::to_string(avatar.index);
  Variant::Map message;
  message["name"] = Variant(userName);
  message["avatar"] = Variant(avatarText);
  message["chat"] = Variant(text);
  // One write for the whole map, so the message arrives with its three fields together. Pushing
  // again under the same key replaces the earlier message.
  database->GetReference(kChatRoom).Child(key).SetValue(Variant(message));
}

void UserManager::removeChat(const std::string& key) {
  if (database == nullptr || !usableId(key, "chat key")) return;
  database->GetReference(kChatRoom).Child(key).RemoveValue();
}

void UserManager::applySocialLoginRecord(const StoredRecord& record) {
  // The player chooses between the two profiles; only a scene of the game's base can show the choice.
  auto* scene = dynamic_cast<BaseScene*>(GameManager::getInstance()->getCurrentScene());
  // Leaving here, or when the popup fails below, keeps the installation's own record in place.
  if (scene == nullptr) return;
  ConflictProfilePopup* popup = ConflictProfilePopup::createPopup(
      record.key, record.name, record.money, record.score, record.hintItemNum, record.shuffleItemNum,
      record.addingTimeItemNum, record.achievements);
  if (popup == nullptr) return;
  scene->addChild(popup, ConflictProfilePopup::kSceneZOrder);
  // The installation's own record goes only once the player has the choice in front of them (both
  // choices write the profile under the account's id), and never when it is the account's record
  // itself (a second login with the same account).
  if (userID != record.key) removeOldUser(userID);
}

void UserManager::applyNewSocialAccount() {
  // The social account is new: this installation's record moves to the social id.
  unRegisterListenerKey();
  // Must come before setUserID, since it needs the old id. The listener is already off, so it does
  // not see its own node disappear.
  removeOldUser(userID);
  const std::string socialId = facebookID;
  setUserID(socialId);
  createNewUser(socialId);
  // Builds its path from userID and so has to follow setUserID; it then watches the record just
  // written.
  registerListenerKey();
  AchievementManager::getInstance()->setachievementsFromUserData("");
  if (engine::Scene* menu = MainMenuScene::createScene()) {
    engine::Director::getInstance()->replaceScene(menu);
  } else {
    engine::log("UserManager: the main menu could not be made");
  }
}
