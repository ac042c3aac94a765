// GameApplication.cpp - manager creation, the launch sequence, the app's background and foreground,
// and the active time at exit.
#include "app/GameApplication.h"

#include <rapidjson/document.h>

#include <filesystem>

#include "app/IAPAndroid.h"
#include "app/PicturePrefetch.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileSync.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Director.h"
#include "manager/AchievementManager.h"
#include "manager/AdsManager.h"
#include "manager/AnimationManager.h"
#include "manager/ChatManager.h"
#include "manager/EncryptManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/FileUtilsEncrypt.h"
#include "manager/GameManager.h"
#include "manager/HelperManager.h"
#include "manager/JsonManager.h"
#include "manager/LanguageManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/SoundManager.h"
#include "manager/UserFileShape.h"
#include "manager/UserManager.h"
#include "menus/SplashScene.h"
#include "ui/BaseScene.h"
#include "utils/HexToBinary.h"
#include "utils/JsonReader.h"
#include "versus/GameScene.h"

namespace {

std::string dataFileKey() { return hexToBinary(engine::settings().dataFileKey); }
std::string dataFileIV() { return hexToBinary(engine::settings().dataFileIV); }

// The document of a plaintext, or null when it is no JSON object.
bool parseObject(const std::string& text, rapidjson::Document& doc) {
  return readJson(text, doc) && doc.IsObject();
}

// The picture a sheet names by default: its own name ending in ".png".
std::string sheetPicture(const std::string& plist) { return plist.substr(0, plist.rfind('.')) + ".png"; }

}  // namespace

GameApplication::GameApplication() {
  AnimationManager::getInstance();
  GameManager::getInstance();
  HelperManager::getInstance();
  JsonManager::getInstance();
  LanguageManager::getInstance();
  UserManager::getInstance();
  LeaderboardManager::getInstance();
  ChatManager::getInstance();
  EventLoggerManager::getInstance();
  AchievementManager::getInstance();
  AdsManager::getInstance();
  // Before the Java part can call back.
  IAPAndroid::installJavaCallbacks();
}

GameApplication::~GameApplication() {
  const int64_t seconds = HelperManager::getTime() - GameManager::getInstance()->getActiveTime();
  EventLoggerManager* analytics = EventLoggerManager::getInstance();
  analytics->logEvent("active_time",
                      {services::analytics::Parameter("time", services::Variant::FromInt64(seconds))});
  // The process is ending: the event must be handled while the services still stand.
  analytics->flush();
  engine::AudioEngine::end();
}

void GameApplication::initGLContextAttrs() {
  engine::Application::setGLContextAttrs(engine::GLContextAttrs{8, 8, 8, 8, 24, 8, 0});
}

bool GameApplication::applicationDidFinishLaunching() {
  startSplashPrefetch();
  if (!engine::Application::hasWindow()) engine::Application::makeWindow(kWindowTitle);
  AdsManager::getInstance()->setUpAds(engine::JniHelper::getEnvOrNull(), nullptr);

  engine::Director* director = engine::Director::getInstance();
  director->setAnimationInterval(kFrameInterval);
  director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::NO_BORDER);

  const bool firstRun = readyProfile();

  engine::FileUtils* files = engine::FileUtils::getInstance();
  std::vector<std::string> paths = files->getSearchPaths();
  paths.push_back(files->getWritablePath());
  files->setSearchPaths(paths);

  EncryptManager* encrypt = EncryptManager::getInstance();
  encrypt->setEncryptEnabled(true, dataFileKey(), dataFileIV(), 0);
  loadSplashSheet();
  encrypt->setEncryptEnabled(false, "", "", 0);

  GameManager::getInstance()->init();
  ChatManager::getInstance()->init();
  LanguageManager::getInstance()->init(firstRun);
  engine::AnimationCache::getInstance();
  EventLoggerManager::getInstance()->init();
  SoundManager::preloadSoundEffectAndMusic();
  GameManager::getInstance()->setActiveTime(HelperManager::getTime());

  if (engine::Scene* splash = SplashScene::createScene()) {
    director->runWithScene(splash);
  } else {
    engine::log("GameApplication: the splash scene could not be made");
  }
  return true;
}

void GameApplication::startSplashPrefetch() {
  if (engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(kSplashSheet)) return;
  engine::FileUtils* files = engine::FileUtils::getInstance();
  // The files as the sheet's load will see them: decrypted, the writable directory searched first.
  auto layer = std::make_unique<FileUtilsEncrypt>(EncryptManager::prepareLayerKey(dataFileKey()),
                                                  EncryptManager::prepareIV(dataFileIV()));
  layer->setSearchPaths(files->getSearchPaths());
  layer->addSearchPath(files->getWritablePath(), true);
  splashPicture = std::make_unique<PicturePrefetch>(std::move(layer), sheetPicture(kSplashSheet));
}

void GameApplication::loadSplashSheet() {
  const std::shared_ptr<engine::Texture2D> prefetched = splashPicture ? splashPicture->handOver() : nullptr;
  splashPicture.reset();
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSplashSheet);
  // Held only by the cache and here: the sheet names another picture, so this one does not stay.
  if (prefetched && prefetched.use_count() == 2)
    engine::TextureCache::getInstance()->removeTextureForKey(prefetched->getPath());
}

bool GameApplication::readyProfile() {
  UserManager* profile = UserManager::getInstance();
  const std::string path = UserManager::getUserFilePath();
  // Asked of the disk, not of the search paths: a saved file the lookup misses would be seeded over.
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) {
    profile->init();  // seeds the file from the template
    return true;
  }

  EncryptManager* encrypt = EncryptManager::getInstance();
  // The writable directory is no search path yet: the relative name is the packaged template.
  const std::string templateText = encrypt->decryptTextFile(kUserFile, dataFileKey(), dataFileIV());
  const std::string savedText = encrypt->decryptTextFile(path, dataFileKey(), dataFileIV());

  rapidjson::Document saved;
  if (!parseObject(savedText, saved) || !isProfileShaped(saved)) {
    // Nothing in it can be carried; it is kept for support and the run starts as a first run does.
    std::error_code error;
    std::filesystem::rename(path, path + kDamagedSuffix, error);
    if (error) {
      engine::log("GameApplication: the user file is no profile and could not be kept aside");
    } else {
      engine::log("GameApplication: the user file is no profile; kept as %s%s, starting from the template",
                  kUserFile, kDamagedSuffix);
    }
    profile->init();
    return true;
  }

  if (HelperManager::getKeyContentOfJsonStr(templateText, "user", "gameVersion") ==
      HelperManager::getKeyContentOfJsonStr(savedText, "user", "gameVersion")) {
    profile->init();
    return false;
  }
  migrateProfile(templateText);
  return false;
}

void GameApplication::migrateProfile(const std::string& templateText) {
  UserManager* profile = UserManager::getInstance();
  profile->init();
  const std::string userID = profile->getUserID();
  const std::string userName = profile->getUserName();
  const int64_t money = profile->getMoney();
  const int64_t score = profile->getScore();
  const Avatar avatar = profile->getAvatar();
  const std::string dailyRewards = profile->getDailyRewards();
  const int addingTime = profile->getAddingTimeItemNum();
  const int hint = profile->getHintItemNum();
  const int shuffle = profile->getShuffleItemNum();
  const int wins = profile->getWinNum();
  const int losses = profile->getLossNum();
  const int plays = profile->getTotalPlayNum();
  const int streak = profile->getWinContinusNum();
  const int64_t spent = profile->getUseDiamonds();
  const int64_t itemsUsed = profile->getUseItems();
  const int64_t loginDays = profile->getLoginDays();

  // The template with the carried values is built in memory through the setters (their guards
  // included) and written once: a stop or a failed write leaves the old file whole, and the next
  // launch migrates again.
  rapidjson::Document migrated;
  if (!parseObject(templateText, migrated)) migrated.SetObject();
  profile->readFields(migrated);
  {
    UserManager::FileBatch oneWrite(profile, std::move(migrated));
    const auto local = UserManager::SAVE_LOCAL;
    profile->setUserID(userID);
    profile->setUserName(userName, local);
    profile->setMoney(money, local);
    profile->setScore(score, local);
    profile->setAvatar(avatar, local);
    profile->setDailyRewards(dailyRewards, local);
    profile->setAddingTimeItemNum(addingTime, local);
    profile->setHintItemNum(hint, local);
    profile->setShuffleItemNum(shuffle, local);
    profile->setWinNum(wins, local);
    profile->setLossNum(losses, local);
    profile->setTotalPlayNum(plays, local);
    profile->setWinContinusNum(streak, local);
    profile->setUseDiamonds(spent, local);
    profile->setUseItems(itemsUsed, local);
    profile->setLoginDays(static_cast<int>(loginDays), local);
  }
  profile->init();
}

void GameApplication::applicationDidEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
  EventLoggerManager::getInstance()->logEvent(kBackgroundEvent);
  enteredBackground = true;
  engine::Scene* current = GameManager::getInstance()->getCurrentScene();
  if (auto* game = dynamic_cast<GameScene*>(current)) game->setPauseCount(game->getResumeCount() + 1);
  if (auto* scene = dynamic_cast<BaseScene*>(current)) scene->onPause(false);
  if (SoundManager::isMusicEffectEnable()) SoundManager::pauseAllBackgroundMusics();
  if (SoundManager::isSoundEffectEnable()) SoundManager::pauseAllSoundEffects();
  // The app may be killed in the background without another call: what was saved goes to disk now.
  engine::syncPendingFiles();
}

void GameApplication::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
  engine::Scene* current = GameManager::getInstance()->getCurrentScene();
  if (auto* game = dynamic_cast<GameScene*>(current)) {
    game->setResumeCount(game->getResumeCount() + 1);
    // A foreground without its background (the engine missed one): the scene still resumes.
    if (game->getPauseCount() < game->getResumeCount()) enteredBackground = true;
  }
  if (enteredBackground) {
    if (auto* scene = dynamic_cast<BaseScene*>(current)) scene->onResume(false);
  }
  enteredBackground = false;
  EventLoggerManager::getInstance()->logEvent(kForegroundEvent);
  if (SoundManager::isMusicEffectEnable()) SoundManager::resumeAllBackgroundMusics();
  if (SoundManager::isSoundEffectEnable()) SoundManager::resumeAllSoundEffects();
}
