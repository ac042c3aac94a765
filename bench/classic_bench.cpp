// classic_bench.cpp - the classic level scene headless: one frame of a 20-column level (120 tiles
// and their actions) in play and in the intro, and one matched pair through the scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "GameScreens.h"
#include "board/ReshuffleSeed.h"
#include "board/TileImageTable.h"
#include "classic/ClassicGameScene.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "manager/UserManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTwentyColumnLevel = 68;

void addFrame(const std::string& name, float width, float height) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  if (cache->getSpriteFrameByName(name) != nullptr) return;
  auto texture = engine::Texture2D::createPlaceholder(width, height, name);
  cache->addSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect(0, 0, width, height)), name);
}

// A quiet world with the game's data and pictures, at level 68, the tutorial done; a frame no sheet
// has yet is a blank picture of its size.
void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  benchscreens::readPackagedData((std::filesystem::temp_directory_path() / "voq-classic-bench").string());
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
