// GameScreens.cpp - building and readying the benchmarked screens on the packaged data.
#include "GameScreens.h"

#include <filesystem>
#include <functional>

#include "app/JavaBridge.h"
#include "classic/ClassicGameScene.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/DesignSize.h"
#include "engine/scene/Director.h"
#include "manager/AnimationManager.h"
#include "manager/EncryptManager.h"
#include "manager/GameManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/SettingsLayer.h"
#include "utils/HexToBinary.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"

namespace benchscreens {
namespace {

// Loads the game's data and brings a chosen screen to a repeatable state for a benchmark. Time is
// simulated: each step hands the director the same 1/60 second, so waits are counted in frames and
// not by the clock. showScreen installs a callback, and readyScreen then seeds the random numbers,
// builds the scene and steps until it is ready. The data has to be loaded before a screen is
// shown.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLevel68 = 68;

// Holds a callback only while showScreen runs; frame skips it when empty.
std::function<void()> g_afterFrame;

void frame() {
  engine::Director::getInstance()->mainLoop(kFrame);
  if (g_afterFrame) g_afterFrame();
}

struct Named {
  Screen screen;
  const char* name;
};
// Read in both directions, by nameOf and screenNamed. A new Screen value needs a row here and a
// case in readyScreen.
constexpr Named kNames[] = {{Screen::MAIN_MENU, "main_menu"},
                            {Screen::CLASSIC_LEVEL_68, "classic_level_68"},
                            {Screen::VERSUS_MATCH, "versus_match"},
                            {Screen::SETTINGS_OVER_LEVEL_68, "settings_over_level_68"}};

// Steps frames until `ready` (or `seconds` have gone); true when it became ready.
bool stepUntil(const std::function<bool()>& ready, float seconds) {
  // The condition is tested before each frame, so a screen that is already ready costs none. A
  // limit of 10 seconds is about 600 frames.
  for (float t = 0; t < seconds; t += kFrame) {
    if (ready()) return true;
    frame();
  }
  // Catches a condition that the very last frame made true.
  return ready();
}

void stepFor(float seconds) {
  // A condition that never holds uses up the whole time: 3 seconds are about 180 frames.
  stepUntil([] { return false; }, seconds);
}

void run(engine::Scene* scene) {
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr)
    director->runWithScene(scene);
  else
    director->replaceScene(scene);
  // One frame lets the director take up the new scene before the caller starts waiting on it.
  frame();
}

ClassicGameScene* levelInPlay() {
  // createScene takes no level, so the current level has to be set first.
  UserManager::getInstance()->setCurrentLevel(kLevel68);
  ClassicGameScene* scene = ClassicGameScene::createScene();
  if (scene == nullptr) return nullptr;
  run(scene);
  // Null here means that the timer did not start in time; the scene itself is still the running
  // one.
  return stepUntil([scene] { return scene->isTimerRunning(); }, 10.0f) ? scene : nullptr;
}

}  // namespace

const char* nameOf(Screen screen) {
  for (const Named& n : kNames)
    if (n.screen == screen) return n.name;
  return "?";
}

bool screenNamed(const std::string& name, Screen& out) {
  for (const Named& n : kNames) {
    // The match is exact, including case. For an unknown name out keeps its old value.
    if (name != n.name) continue;
    out = n.screen;
    return true;
  }
  return false;
}

void readPackagedData(const std::string& writableDir) {
  // From here on the engine's log messages are dropped.
  engine::setLogSink([](const std::string&) {});
  std::filesystem::create_directories(writableDir);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  // The paths are set before the managers below are initialised, so those already work with them.
  files->setWritablePath(writableDir);
  files->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources", std::string(VOQ_SOURCE_DIR) + "/Resources"});
  UserManager::getInstance()->init();
  LanguageManager::getInstance()->init(true);
  EncryptManager* encrypt = EncryptManager::getInstance();
  // Decryption is switched on just for the sprite sheets and off again right after the loop.
  encrypt->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                             hexToBinary(engine::settings().dataFileIV), 0);
  // The last three characters are swapped for the sheet's extension, so menu.png becomes
  // menu.plist. This relies on a three-letter extension.
  for (const std::string& picture : HelperManager::getSourceListFromSysFile())
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(picture.substr(0, picture.size() - 3) +
                                                                     "plist");
  encrypt->setEncryptEnabled(false, "", "", 0);
  AnimationManager::getInstance()->init();
}

void loadPackagedData(const std::string& writableDir) {
  // Only the first call does any work; a later call with another directory changes nothing.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  // Registered before any data is read, so a network check made during loading already gets its
  // answer, which is always yes.
  engine::JniHelper::registerDesktopMethod(JavaBridge::kAppActivityClass, "isNetworkAvailable",
                                           JavaBridge::kIsNetworkAvailableSignature,
                                           [](const std::vector<std::string>&) -> engine::JavaValue { return true; });
  readPackagedData(writableDir);
  GameManager::getInstance()->init();
  engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
  // Set after UserManager has been initialised, so each run starts from the same amount whatever
  // was saved before.
  UserManager::getInstance()->setMoney(250000, UserManager::SAVE_LOCAL);
}

static bool readyScreen(Screen screen) {
  engine::Director* director = engine::Director::getInstance();
  director->setDesignResolutionSize(engine::kDesignWidth, engine::kDesignHeight,
                                    engine::ResolutionPolicy::NO_BORDER);
  // Seeded again for every screen, so its random choices do not depend on what was shown earlier.
  engine::seedRandom(3);
  switch (screen) {
    case Screen::MAIN_MENU: {
      MainMenuScene* scene = MainMenuScene::createScene();
      if (scene == nullptr) return false;
      run(scene);
      stepFor(8.0f);  // the leaves, butterflies and glow points come in over the first seconds
      return true;
    }
    case Screen::CLASSIC_LEVEL_68:
      return levelInPlay() != nullptr;
    case Screen::VERSUS_MATCH: {
      // Chosen before the match scene is created, because createScene is given only the mode.
      MatchStake::choose(5000);
      GameScene* scene = GameScene::createScene(SOLO_SCORE_MODE);
      if (scene == nullptr) return false;
      run(scene);
      return stepUntil([scene] { return scene->isMatchStarted(); }, 15.0f);
    }
    case Screen::SETTINGS_OVER_LEVEL_68: {
      ClassicGameScene* level = levelInPlay();
      // A level that did not start also gives a null popup, so one test covers both failures.
      SettingsLayer* popup = level ? SettingsLayer::createLayer() : nullptr;
      if (popup == nullptr) return false;
      level->addChild(popup, ClassicGameScene::kPopupZ);
      stepFor(3.0f);  // its entrance
      return true;
    }
  }
  // Reached only by a value that matches none of the cases.
  return false;
}

bool showScreen(Screen screen, const std::function<void()>& afterFrame) {
  g_afterFrame = afterFrame;
  const bool shown = readyScreen(screen);
  // Cleared so that later frames cannot call into state the caller may have ended.
  g_afterFrame = nullptr;
  return shown;
}

}  // namespace benchscreens
