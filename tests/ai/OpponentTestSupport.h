// OpponentTestSupport.h - a versus scene for the opponent's board that keeps its own clock, runs
// the board's delayed steps and the keyed tick frame by frame, and records what it was asked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/AIOpponentState.h"
#include "board/BoardScene.h"
#include "board/BoardTestSupport.h"
#include "board/GameBoard.h"
#include "board/ScheduleKeys.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "manager/UserManager.h"

namespace aitest {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 12;
constexpr int kHeight = 8;
constexpr const char* kTickKey = kOpponentTickKey;

inline int cellAt(int row, int column) { return column + row * kWidth; }

// Swallows the log for the life of the object.
class QuietLog {
 public:
  QuietLog() : previous_(engine::setLogSink([](const std::string&) {})) {}
  ~QuietLog() { engine::setLogSink(std::move(previous_)); }

 private:
  engine::LogSink previous_;
};

// A HANDLE_CLICK as the scene saw it, with the scene's clock.
struct Click {
  double time;
  int a;
  int b;
};

class OpponentScene : public VersusBoardScene {
 public:
  std::unique_ptr<GameBoard> board;
  GameBoard::AI_TYPE strength = GameBoard::AI_NORMAL;
  // nextLevelGame deals the next board and starts the opponent on it after the intro.
  bool dealsNextLevel = true;
  float introSeconds = 1.0f;

  double now = 0.0;
  std::vector<Click> clicks;
  std::vector<std::string> calls;  // scheduling, level and item calls, in order
  std::vector<std::string> hintMarks;
  int boardsDealt = 0;
  bool matchEnded = false;
  int endedLevel = -1;

  OpponentScene() : competitorScreen(engine::Node::create()) {}
  ~OpponentScene() override {
    board.reset();
    engine::AutoreleasePool::getInstance().clear();
  }

  // --- what the board asks
  void drawLines(bool, int, ZunkelPoint, ZunkelPoint, ZunkelPoint, ZunkelPoint) override {}
  void handelUIObject(HANDLE_STYLE style, bool isAI, int a, int b, const std::vector<int>&) override {
    EXPECT_TRUE(isAI);
    if (style == HANDLE_CLICK) clicks.push_back({now, a, b});
    boardtest::playHandle(board.get(), boardtest::SceneBehaviour{clicksBack, true}, style, a, b);
  }
  void endGame(int level, bool) override {
    calls.push_back("end " + std::to_string(level));
    ticks.erase(kTickKey);
    matchEnded = true;
    endedLevel = level;
  }
  void nextLevelGame(bool) override {
    calls.push_back("next");
    if (!dealsNextLevel || board == nullptr) return;
    const int level = board->getLevel();
    board = std::make_unique<GameBoard>(boardtest::kTypeCount, kWidth, kHeight, level, true);
    ++boardsDealt;
    layOut();
    later(introSeconds, [this] {
      board->onValueGameBoardChange();
      board->setUpForAILoop(strength);
    });
  }
  void unscheduleBoardCallback(const std::string& key) override {
    calls.push_back("unschedule " + key);
    ticks.erase(key);
  }
  void scheduleBoardCallback(const std::string& key, std::function<void(float)> tick) override {
    calls.push_back("schedule " + key);
    ticks[key] = std::move(tick);
  }
  void runBoardStep(float delaySeconds, std::function<void()> step) override {
    later(delaySeconds, std::move(step));
  }
  engine::Node* getOpponentTileButton(int cell) override {
    return competitorScreen->getChildByName("tileButtonAI|" + std::to_string(cell));
  }
  // As the versus scene does: from the opponent record.
  bool spendOpponentHintItem() override {
    AIPlayer record = UserManager::getInstance()->getAIPlayer();
    if (record.hintItemNum < 1) return false;
    record.hintItemNum -= 1;
    UserManager::getInstance()->setAIPlayer(record);
    return true;
  }
  void actionWhenUseHintItem(engine::Node* button, bool opponent) override {
    hintMarks.push_back((button != nullptr ? button->getName() : std::string("null")) +
                        (opponent ? " opponent" : ""));
  }
  void updateUIWhenSupportItemOfAIChanged(bool hint, bool shuffle, bool third) override {
    calls.push_back(std::string("items ") + (hint ? "1" : "0") + (shuffle ? "1" : "0") + (third ? "1" : "0"));
  }

  // --- the test's side
  // A new match: the level-0 board, shown for the intro, then played.
  void startMatch(GameBoard::AI_TYPE type) {
    strength = type;
    board = std::make_unique<GameBoard>(boardtest::kTypeCount, kWidth, kHeight, 0, true);
    layOut();
    later(introSeconds, [this] {
      board->onValueGameBoardChange();
      board->setUpForAILoop(strength);
    });
  }

  // One tile button per playfield cell, as the versus scene lays them out.
  void layOut() {
    competitorScreen->removeAllChildren();
    if (board == nullptr) return;
    for (int index = 0; index < kWidth * kHeight; ++index) {
      if (!board->isPlayfield(index)) continue;
      engine::Node* button = engine::Node::create();
      button->setName("tileButtonAI|" + std::to_string(index));
      competitorScreen->addChild(button);
    }
    engine::AutoreleasePool::getInstance().clear();
  }

  void later(float delaySeconds, std::function<void()> step) {
    pending.push_back({now + delaySeconds, nextSeq++, std::move(step)});
  }

  // One frame: the keyed ticks, then every step that has come due (steps they add included).
  void frame(float dt = kFrame) {
    now += dt;
    const auto running = ticks;
    for (const auto& [key, tick] : running) {
      if (ticks.count(key) != 0) tick(dt);
    }
    runDueSteps();
  }
  void runFor(double seconds, float dt = kFrame) {
    const double until = now + seconds - 1e-9;
    while (now < until) frame(dt);
  }
  // Frames until `done` holds (checked after each frame) or `limit` seconds pass; false on timeout.
  bool runUntil(const std::function<bool()>& done, double limit, float dt = kFrame) {
    const double until = now + limit;
    while (now < until) {
      frame(dt);
      if (done()) return true;
    }
    return false;
  }
  bool ticking() const { return ticks.count(kTickKey) != 0; }
  std::size_t pendingSteps() const { return pending.size(); }

  bool clicksBack = true;  // the scene calls setClick back, as the game scenes do

 private:
  struct Pending {
    double due;
    long seq;
    std::function<void()> step;
  };
  void runDueSteps() {
    for (;;) {
      auto next = pending.end();
      for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->due > now + 1e-6) continue;
        if (next == pending.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq))
          next = it;
      }
      if (next == pending.end()) return;
      std::function<void()> step = std::move(next->step);
      pending.erase(next);
      step();
    }
  }

  engine::RefPtr<engine::Node> competitorScreen;
  std::map<std::string, std::function<void(float)>> ticks;
  std::vector<Pending> pending;
  long nextSeq = 0;
};

// A 10 x 6 playfield with every cell taken: one pair of type 1 on the top row (columns 1 and 6,
// far apart; columns 1 and 2 when `closePair`), the other edge tiles of unique types and a
// checkerboard of two types inside, so that pair is the only one that connects. Cells turn into
// metal, inside first, until `animals` animal tiles are left: fewer tiles, no new path.
inline std::unique_ptr<GameBoard> solidBoard(int level, int animals, bool closePair) {
  std::vector<int> types(static_cast<size_t>(kWidth) * kHeight, 0);
  const int pairCells[2] = {cellAt(1, 1), closePair ? cellAt(1, 2) : cellAt(1, 6)};
  int unique = 2;
  std::vector<int> inside;
  std::vector<int> edge;
  for (int row = 1; row <= kHeight - 2; ++row) {
    for (int column = 1; column <= kWidth - 2; ++column) {
      const int index = cellAt(row, column);
      const bool onEdge = row == 1 || row == kHeight - 2 || column == 1 || column == kWidth - 2;
      if (index == pairCells[0] || index == pairCells[1]) {
        types[index] = 1;
      } else if (onEdge) {
        types[index] = unique++;
        edge.push_back(index);
      } else {
        types[index] = (row + column) % 2 == 0 ? 40 : 41;
        inside.push_back(index);
      }
    }
  }
  std::vector<int> toMetal = inside;
  toMetal.insert(toMetal.end(), edge.begin(), edge.end());
  const int playfield = (kWidth - 2) * (kHeight - 2);
  for (int i = 0; i < playfield - animals && i < static_cast<int>(toMetal.size()); ++i) {
    types[toMetal[i]] = boardtest::kMetal;
  }
  return GameBoard::createFromTypes(boardtest::kTypeCount, kWidth, kHeight, level, true, types);
}

// Every test starts a fresh match state, a seeded engine and no script, with `scene` registered.
class OpponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserManager::getInstance();  // its opponent record draws from the shared engine: made before any script
    engine::scriptRandom({});
    engine::seedRandom(7);
    resetAIOpponentState();
    previousLookup = setBoardSceneLookup([this] { return static_cast<BoardScene*>(&scene); });
  }
  void TearDown() override {
    engine::scriptRandom({});
    setBoardSceneLookup(std::move(previousLookup));
  }

  // Puts `board` on the scene, runs its first hint search and sets the loop up with `script` as
  // the set-up's draws.
  GameBoard& start(std::unique_ptr<GameBoard> board, GameBoard::AI_TYPE type,
                   std::vector<double> script = {}) {
    scene.board = std::move(board);
    scene.strength = type;
    scene.layOut();
    scene.board->onValueGameBoardChange();
    engine::scriptRandom(std::move(script));
    scene.board->setUpForAILoop(type);
    return *scene.board;
  }
  // The next tick moves at once.
  static void dueNow() {
    aiOpponentState().nextAIDelay = 0.0f;
    aiOpponentState().aiElapsed = 0.0f;
  }
  // The next frame makes an ordinary move (the draw that could make it a special one is scripted).
  void moveNow() {
    dueNow();
    engine::scriptRandom({50});
    scene.frame();
  }
  static void setOpponentHints(int count) {
    AIPlayer record = UserManager::getInstance()->getAIPlayer();
    record.hintItemNum = count;
    UserManager::getInstance()->setAIPlayer(record);
  }

  boardtest::ScopedReshuffleSeed reshuffleSeed{11};
  OpponentScene scene;
  BoardSceneLookup previousLookup;
};

}  // namespace aitest
