// ai_bench.cpp - the computer opponent on the 12 x 8 versus board: the per-frame tick while it
// waits, and one whole move (the tick that fires, both clicks, the removal, the slide, the new
// hint search and the unlock).
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/AIOpponentState.h"
#include "board/AnimalTypes.h"
#include "board/BoardScene.h"
#include "board/GameBoard.h"
#include "board/ReshuffleSeed.h"
#include "engine/base/Random.h"
#include "manager/UserManager.h"

namespace {

constexpr int kTypeCount = kAnimalTypeCount;
constexpr int kWidth = 12;
constexpr int kHeight = 8;
constexpr float kFrame = 1.0f / 60.0f;

// Does for the board what the versus scene does, with no drawing and no clock: delayed steps wait
// in a queue until the benchmark runs them.
class BenchVersusScene : public VersusBoardScene {
 public:
  std::unique_ptr<GameBoard> board;
  std::function<void(float)> tick;
  std::deque<std::function<void()>> steps;
  bool nextLevel = false;

  void drawLines(bool, int, ZunkelPoint, ZunkelPoint, ZunkelPoint, ZunkelPoint) override {}
  void handelUIObject(HANDLE_STYLE style, bool, int a, int b, const std::vector<int>&) override {
    for (int cell : {a, b}) {
      if (cell < 1) continue;
      ZunkelObject* zunkel = board->getAtPosGameboard(cell);
      if (style == HANDLE_CLICK) {
        zunkel->selected = !zunkel->selected;
        board->setClick(cell, zunkel->selected);
      } else if (style == HANDLE_EAT) {
        board->removeZunkAndBreakWood(cell);
      }
    }
  }
  void endGame(int, bool) override { nextLevel = true; }
  void nextLevelGame(bool) override { nextLevel = true; }
  void unscheduleBoardCallback(const std::string&) override { tick = nullptr; }
  void scheduleBoardCallback(const std::string&, std::function<void(float)> callback) override {
    tick = std::move(callback);
  }
  void runBoardStep(float, std::function<void()> step) override { steps.push_back(std::move(step)); }

  void runSteps() {
    while (!steps.empty()) {
      std::function<void()> step = std::move(steps.front());
      steps.pop_front();
      step();
    }
  }
  // A fresh board, searched and with the loop set up, as after the level's intro.
  void deal(int level) {
    steps.clear();
    nextLevel = false;
    board = std::make_unique<GameBoard>(kTypeCount, kWidth, kHeight, level, true);
    board->onValueGameBoardChange();
    board->setUpForAILoop(GameBoard::AI_NORMAL);
  }
};

class RegisteredScene {
 public:
  RegisteredScene() {
    UserManager::getInstance();
    engine::seedRandom(1);
    resetAIOpponentState();
    previous_ = setBoardSceneLookup([this] { return static_cast<BoardScene*>(&scene); });
    seeds_ = setReshuffleSeedSource([next = 1u]() mutable { return next++; });
  }
  ~RegisteredScene() {
    setBoardSceneLookup(std::move(previous_));
    setReshuffleSeedSource(std::move(seeds_));
  }
  BenchVersusScene scene;

 private:
  BoardSceneLookup previous_;
  ReshuffleSeedSource seeds_;
};

// The tick on a frame when the delay has not passed yet: what the opponent costs every frame.
void BM_OpponentTickWaiting(benchmark::State& state) {
  RegisteredScene registered;
  registered.scene.deal(1);
  aiOpponentState().nextAIDelay = 1e30f;
  aiOpponentState().aiElapsed = 0.0f;
  const std::function<void(float)> tick = registered.scene.tick;
  for (auto _ : state) {
    tick(kFrame);
    benchmark::DoNotOptimize(aiOpponentState().aiElapsed);
  }
}
BENCHMARK(BM_OpponentTickWaiting);

// One whole move on a level-1 board (rows slide left after a removal); a board that has been
// played out is dealt again outside the timing.
void BM_OpponentMove(benchmark::State& state) {
  RegisteredScene registered;
  BenchVersusScene& scene = registered.scene;
  scene.deal(1);
  for (auto _ : state) {
    if (scene.nextLevel || scene.board->getSuggestZunkel().empty() || scene.tick == nullptr) {
      state.PauseTiming();
      scene.deal(1);
      state.ResumeTiming();
    }
    aiOpponentState().nextAIDelay = 0.0f;
    scene.tick(kFrame);
    scene.runSteps();
    benchmark::DoNotOptimize(scene.board->getTilesLeft());
  }
}
BENCHMARK(BM_OpponentMove);

}  // namespace
