// classic_bench.cpp - the classic level scene headless: one frame of a 20-column level (120 tiles
// and their actions) in play and in the intro, and one matched pair through the scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "board/ReshuffleSeed.h"
#include "board/TileImageTable.h"
#include "classic/ClassicGameScene.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "manager/AnimationManager.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "utils/HexToBinary.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTwentyColumnLevel = 68;

void addFrame(const std::string& name, float width, float height) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  if (cache->getSpriteFrameByName(name) != nullptr) return;
  auto texture = engine::Texture2D::createPlaceholder(width, height, name);
  cache->addSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect(0, 0, width, height)), name);
}

// The packaged data of this build as the loading scene readies it: the profile, the texts, the
// sheets (read through the decrypting layer) and the frame animations; particle descriptions and
// fonts are read from the same folder when a level asks for them.
void loadPackagedData() {
  engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  UserManager::getInstance()->init();
  LanguageManager::getInstance()->init(true);
  EncryptManager* encrypt = EncryptManager::getInstance();
  encrypt->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                             hexToBinary(engine::settings().dataFileIV), 0);
  for (const std::string& picture : HelperManager::getSourceListFromSysFile()) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(picture.substr(0, picture.size() - 3) +
                                                                     "plist");
  }
  encrypt->setEncryptEnabled(false, "", "", 0);
  AnimationManager::getInstance()->init();
}

// A quiet world with the game's data and pictures, at level 68, the tutorial done; a frame no sheet
// has yet is a blank picture of its size.
void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  engine::setLogSink([](const std::string&) {});
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "voq-classic-bench";
  std::filesystem::create_directories(dir);
  engine::FileUtils::getInstance()->setWritablePath(dir.string());
  loadPackagedData();
  for (const std::string& name : tileImageTable(TILE_SET_3D_ANIMALS)) addFrame(name, 96, 110);
  for (const char* name : {"gs/tile.png", "effects/selected_effect_01.png", "effects/clicked_eff/sk_00.png",
                           "effects/lightning02/lightning_01.png", "effects/lightning01/light_01.png",
                           "effects/lightning01/light_02.png", "effects/lightning01/light_03.png"}) {
    addFrame(name, 69, 70);
  }
  engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
  setReshuffleSeedSource([next = 5u]() mutable { return next++; });
}

ClassicGameScene* startLevel() {
  engine::Director* director = engine::Director::getInstance();
  director->resetForTests();
  engine::seedRandom(3);
  UserManager::getInstance()->setCurrentLevel(kTwentyColumnLevel);
  ClassicGameScene* scene = ClassicGameScene::createScene();
  director->runWithScene(scene);
  director->mainLoop(kFrame);
  return scene;
}

void playUntilInPlay(ClassicGameScene* scene) {
  for (int frames = 0; frames < 600 && !scene->isTimerRunning(); ++frames) {
    engine::Director::getInstance()->mainLoop(kFrame);
  }
}

void BM_ClassicFrameInPlay(benchmark::State& state) {
  prepare();
  ClassicGameScene* scene = startLevel();
  playUntilInPlay(scene);
  engine::Director* director = engine::Director::getInstance();
  int frames = 0;
  for (auto _ : state) {
    director->mainLoop(kFrame);
    // Stays in play: the timer is given back long before the limit.
    if (++frames % 3000 == 0) {
      state.PauseTiming();
      scene->countinuesGame(100);
      state.ResumeTiming();
    }
  }
  state.counters["tiles"] = scene->getRows() * scene->getColumns();
}
BENCHMARK(BM_ClassicFrameInPlay);

void BM_ClassicFrameInIntro(benchmark::State& state) {
  prepare();
  startLevel();
  engine::Director* director = engine::Director::getInstance();
  int frames = 0;
  for (auto _ : state) {
    director->mainLoop(kFrame);
    // The intro lasts about a second: a fresh level every 30 frames.
    if (++frames % 30 == 0) {
      state.PauseTiming();
      startLevel();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ClassicFrameInIntro);

void BM_ClassicMatchedPair(benchmark::State& state) {
  prepare();
  ClassicGameScene* scene = startLevel();
  playUntilInPlay(scene);
  for (auto _ : state) {
    GameBoard* board = scene->getGameBoard();
    if (board->isFinished() || board->getTilesLeft() < 4) {
      state.PauseTiming();
      scene = startLevel();
      playUntilInPlay(scene);
      board = scene->getGameBoard();
      state.ResumeTiming();
    }
    const std::vector<int> pair = board->getSuggestZunkel();
    scene->clickAction(pair[0]);
    scene->clickAction(pair[1]);
  }
}
BENCHMARK(BM_ClassicMatchedPair);

}  // namespace
