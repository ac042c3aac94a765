// GameManager.cpp - the game configuration, the current-scene registry and the picture queue.
#include "manager/GameManager.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "board/BoardScene.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Image.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Scene.h"
#include "manager/HelperManager.h"
#include "manager/JsonManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/ServerDataType.h"
#include "manager/UserManager.h"
#include "ui/BaseScene.h"

namespace {

// Fills the configuration lists from one JSON file, answers which scene is registered, and fetches
// social pictures through a queue. The JSON readers turn missing or mistyped members into empty,
// zero or null values, so init needs no error path of its own. Ids pass from fbIDsQueue through
// downloadAvatarsFunc to requestSocialPicture, whose reply saves the file and brings control back
// to the queue. An id being fetched stays at the head until its reply has been handled, and
// isDownloading stays true meanwhile.
constexpr const char* kConfigFile = "config/gameconfig.voq";

// Accepts null and non-objects, so lookups can be chained without tests in between. The result
// points into the document and is valid only while that document lives and is unchanged.
const rapidjson::Value* member(const rapidjson::Value* object, const char* key) {
  if (object == nullptr || !object->IsObject()) return nullptr;
  const auto it = object->FindMember(key);
  return it == object->MemberEnd() ? nullptr : &it->value;
}

std::string textOf(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

// A number written as text, one with a fraction or one outside the int range counts as missing and
// gives 0.
int intOf(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsInt() ? v->GetInt() : 0;
}

int64_t int64Of(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsInt64() ? v->GetInt64() : 0;
}

// Whole numbers are accepted too, so both 20 and 20.5 can be read.
float floatOf(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsNumber() ? static_cast<float>(v->GetDouble()) : 0.0f;
}

const rapidjson::Value* arrayOf(const rapidjson::Value* object, const char* key) {
  const rapidjson::Value* v = member(object, key);
  return v != nullptr && v->IsArray() ? v : nullptr;
}

IAPConfig readOffer(const rapidjson::Value& item) {
  IAPConfig offer;
  offer.rewardSupportItemNum = intOf(&item, "rewardSupportItemNum");
  offer.rewardMoney = int64Of(&item, "rewardMoney");
  offer.actualRewardMoney = int64Of(&item, "actualRewardMoney");
  offer.realPrice = intOf(&item, "realPrice");
  offer.gamePrice = int64Of(&item, "gamePrice");
  offer.salePercent = floatOf(&item, "salePercent");
  const rapidjson::Value* bigSale = member(&item, "isBigSale");
  // Only a JSON true sets the flag; 1 or "true" leaves it false.
  offer.isBigSale = bigSale != nullptr && bigSale->IsTrue();
  return offer;
}

CommonUserInfor readBot(const rapidjson::Value& item) {
  CommonUserInfor bot;
  // Bots show the social picture of their "fbID". Index 0 lies outside the built-in avatars, which
  // GUIManager numbers from 1.
  bot.avatar.useSocialPicture = true;
  bot.avatar.index = 0;
  bot.socialId = textOf(&item, "fbID");
  bot.name = textOf(&item, "name");
  return bot;
}

}  // namespace

// The lookup runs at each call rather than keeping a scene, so it follows later registrations. It
// gives null without a manager, without a registered scene, or when that scene is no BoardScene.
GameManager::GameManager() {
  // Boards report to the registered scene when it is one of the game scenes.
  setBoardSceneLookup([]() -> BoardScene* {
    GameManager* manager = GameManager::getExistingInstance();
    if (manager == nullptr) return nullptr;
    return dynamic_cast<BoardScene*>(manager->getCurrentScene());
  });
}

// Offers and bots are appended, so a second read would double them; the guard stops it once either
// list holds something, even if a setter filled it. With neither list filled the file is read
// again, which does not double the names, since they are assigned.
void GameManager::init() {
  if (!iapConfigs.empty() || !facebookAIers.empty()) return;  // read once
  const rapidjson::Document doc = JsonManager::getInstance()->readJsonFromFile(kConfigFile);
  // Null when the file gave no such member. The readers below then find no arrays and an empty
  // name text. The values point into doc, which has to outlive them.
  const rapidjson::Value* config = member(&doc, "gameconfig");

  if (const rapidjson::Value* offers = arrayOf(config, "iap_configs")) {
    for (const rapidjson::Value& item : offers->GetArray()) iapConfigs.push_back(readOffer(item));
  }
  if (const rapidjson::Value* bots = arrayOf(config, "bots")) {
    for (const rapidjson::Value& item : bots->GetArray()) facebookAIers.push_back(readBot(item));
  }
  aiNames = HelperManager::getAllSubStringInStringSeparatedVerticalBar(textOf(config, "AI_NAMES"));
}

void GameManager::setCurrentScene(engine::Scene* scene) {
  if (scene == nullptr) return;
  currentScene = engine::WeakRef<engine::Scene>(scene);
}

engine::Scene* GameManager::getCurrentScene() const { return currentScene.get(); }

void GameManager::callbackOnConnect() {
  if (auto* scene = dynamic_cast<BaseScene*>(getCurrentScene())) scene->removeFailedConnectionPopup();
}

void GameManager::callbackOnDisconnect() {
  if (auto* scene = dynamic_cast<BaseScene*>(getCurrentScene())) scene->showFailedConnectionPopup();
}

void GameManager::loginSuccess() {
  UserManager* profile = UserManager::getInstance();
  // The id is read from the profile here, so it must be stored there before this runs.
  profile->requestUserData(profile->getFacebookID(), nullptr);
}

std::string GameManager::getAvatarFolder() {
  return engine::FileUtils::getInstance()->getWritablePath() + "/avatars";
}

// The id goes into the path as it stands. Test it with isSafeKey first, as downloadAvatarsFunc and
// requestSocialPicture do.
std::string GameManager::getAvatarPath(const std::string& id) {
  return getAvatarFolder() + "/" + id + ".png";
}

void GameManager::downloadAvatarsForLeaderboards() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string folder = getAvatarFolder();
  if (!files->isDirectoryExist(folder)) files->createDirectory(folder);

  const LeaderboardManager* boards = LeaderboardManager::getInstance();
  // The braced list holds its own copies of both lists for the whole loop.
  for (const auto& list : {boards->getClassicScoreLeaderboardUsers(), boards->getMoneyLeaderboardUsers()}) {
    for (const CommonUserInfor& user : list) {
      if (user.socialId.empty()) continue;
      // The search covers ids queued earlier as well, so a player on both leaderboards is queued
      // once.
      if (std::find(fbIDsQueue.begin(), fbIDsQueue.end(), user.socialId) != fbIDsQueue.end()) continue;
      fbIDsQueue.push_back(user.socialId);
    }
  }
  downloadAvatarsFunc();
}

void GameManager::addNewAvatarNeedToDown(const std::string& id) {
  fbIDsQueue.push_back(id);
  // While a download runs, its reply handler goes on through the queue and reaches the new id by
  // itself.
  if (!isDownloading) downloadAvatarsFunc();
}

// Drops unusable and already cached ids from the head until one needs a request, then returns and
// leaves that id queued. With A cached and B and C not, A is erased and B requested; B's reply
// erases B and calls this again for C.
void GameManager::downloadAvatarsFunc() {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  while (!fbIDsQueue.empty()) {
    isDownloading = true;
    const std::string id = fbIDsQueue.front();
    // Names a file and a request path: anything but a plain key is dropped here.
    if (!isSafeKey(id)) {
      engine::log("GameManager: dropped a queued picture id that is not a plain key");
    } else if (!files->isFileExist(getAvatarPath(id))) {
      // The request holds only a weak reference. Once the manager is destroyed the token expires,
      // the owner test says false, and the handler that uses `this` is not run.
      const std::weak_ptr<bool> alive = lifeToken;
      // The handler ignores whether a picture was saved: a failed id leaves the queue like any
      // other, so one bad picture cannot hold up the rest.
      requestSocialPicture(
          id, [alive] { return !alive.expired(); },
          [this](bool) {
            finishFirstDownload();
            if (isDownloading) downloadAvatarsFunc();
          });
      return;
    }
    fbIDsQueue.erase(fbIDsQueue.begin());
  }
  isDownloading = false;
}

// Clearing the flag on an empty queue tells the reply handler not to start another round. The
// first test covers a queue that is already empty, where erasing would be undefined.
void GameManager::finishFirstDownload() {
  if (!fbIDsQueue.empty()) fbIDsQueue.erase(fbIDsQueue.begin());
  if (fbIDsQueue.empty()) isDownloading = false;
}

void GameManager::requestSocialPicture(const std::string& id, std::function<bool()> ownerAlive,
                                       std::function<void(bool saved)> done) {
  if (!isSafeKey(id)) {
    engine::log("GameManager: no picture request for an id that is not a plain key");
    done(false);
    return;
  }
  auto request = std::make_shared<engine::HttpRequest>();
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(engine::settings().pictureHost + "/" + id + "/picture?type=square");
  request->setOwnerAlive(std::move(ownerAlive));
  // Worked out now and captured by value, so the reply handler needs neither the caller's id
  // string nor a manager.
  const std::string path = getAvatarPath(id);
  request->setResponseCallback(
      [path, done = std::move(done)](engine::HttpRequest*, engine::HttpResponse* response) {
        bool saved = false;
        if (response != nullptr && response->getResponseCode() == 200) {
          const std::vector<char>& body = *response->getResponseData();
          engine::Image image;
          // Decoding comes before saving because the queue and the avatar builder test only that
          // the file exists. A body that is no picture would otherwise be kept as one.
          if (image.initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size())) {
            engine::FileUtils* files = engine::FileUtils::getInstance();
            // addNewAvatarNeedToDown does not create the folder, so it may still be missing here.
            if (!files->isDirectoryExist(getAvatarFolder())) files->createDirectory(getAvatarFolder());
            saved = image.saveToFile(path, true);
          }
        }
        // Runs after failures too; the queue depends on it to move on.
        done(saved);
      });
  engine::HttpClient::getInstance()->send(std::move(request));
}
