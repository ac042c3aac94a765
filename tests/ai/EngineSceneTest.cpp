// EngineSceneTest.cpp - the opponent on a real engine scene: its tick a keyed callback of the
// scene's scheduler, its waits action sequences, the Director stepped with a fixed frame time.
#include <iostream>

#include "OpponentTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace aitest;

namespace {

// Runs whole opponent matches on a live engine scene, with no player input. The scene below stands
// between board and engine: the board asks it to schedule its tick and delay its steps, and its
// clicks come back through handelUIObject, which counts them and plays them on that same board.
// The fixture makes this scene the running one and has the board scene lookup find it there, so a
// test only calls startLevel and then steps frames. Both tests read the counters the scene
// gathers.
class EngineVersusScene : public engine::Scene, public VersusBoardScene {
 public:
  ENGINE_CREATE_FUNC(EngineVersusScene)

  std::unique_ptr<GameBoard> board;
  GameBoard::AI_TYPE strength = GameBoard::AI_EXPERT;
  int clicks = 0;
  int pairs = 0;
  bool ended = false;
  int endedLevel = -1;

  // Replaces the current board at once, but its opponent starts one second later. The callback
  // reads board and strength when it runs, so strength must be set by then.
  void startLevel(int level) {
    board = std::make_unique<GameBoard>(boardtest::kTypeCount, kWidth, kHeight, level, true);
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this] {
                                         // A new board has no hint pair until this search, and the
                                         // tick makes no move without one.
                                         board->onValueGameBoardChange();
                                         board->setUpForAILoop(strength);
                                       }),
                                       nullptr));
  }

  void drawLines(bool, int, ZunkelPoint, ZunkelPoint, ZunkelPoint, ZunkelPoint) override {}
  void handelUIObject(HANDLE_STYLE style, bool, int a, int b, const std::vector<int>&) override {
    if (style == HANDLE_CLICK) ++clicks;
    if (style == HANDLE_EAT) ++pairs;
    boardtest::playHandle(board.get(), boardtest::SceneBehaviour{}, style, a, b);
  }
  void endGame(int level, bool) override {
    unschedule(kTickKey);
    ended = true;
    endedLevel = level;
  }
  // The level is read into the argument before startLevel replaces the board it comes from.
  void nextLevelGame(bool) override { startLevel(board->getLevel()); }
  void unscheduleBoardCallback(const std::string& key) override { unschedule(key); }
  void scheduleBoardCallback(const std::string& key, std::function<void(float)> tick) override {
    schedule(tick, key);
  }
  // The wait is an action of the scene, so pausing the scene holds back a pending step as well as
  // the tick.
  void runBoardStep(float delaySeconds, std::function<void()> step) override {
    runAction(engine::Sequence::create(engine::DelayTime::create(delaySeconds),
                                       engine::CallFunc::create(std::move(step)), nullptr));
  }

 protected:
  EngineVersusScene() = default;
};

class EngineOpponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserManager::getInstance();
    engine::scriptRandom({});
    engine::seedRandom(5);
    resetAIOpponentState();
    director()->resetForTests();
    previousLookup = setBoardSceneLookup(
        [] { return dynamic_cast<BoardScene*>(engine::Director::getInstance()->getRunningScene()); });
    scene = EngineVersusScene::create();
    director()->runWithScene(scene);
    director()->mainLoop(kFrame);
  }
  void TearDown() override {
    director()->resetForTests();
    setBoardSceneLookup(std::move(previousLookup));
  }
  static engine::Director* director() { return engine::Director::getInstance(); }
  void runFor(double seconds) {
    // Rounds to the nearest frame, so a product just under a whole number does not lose one: 1.66
    // s gives 99.6, hence 100 frames.
    for (int frames = static_cast<int>(seconds * 60.0 + 0.5); frames > 0; --frames)
      director()->mainLoop(kFrame);
  }
  // Checks only after a frame has been stepped, so a condition that already holds still costs one
  // frame.
  bool runUntil(const std::function<bool()>& done, double limit) {
    for (int frames = static_cast<int>(limit * 60.0); frames > 0; --frames) {
      director()->mainLoop(kFrame);
      if (done()) return true;
    }
    return false;
  }

  // As a member it is in force before SetUp and until after TearDown.
  boardtest::ScopedReshuffleSeed reshuffleSeed{5};
  QuietLog quiet;
  EngineVersusScene* scene = nullptr;
  BoardSceneLookup previousLookup;
};

}  // namespace

TEST_F(EngineOpponentTest, TheOpponentPlaysAMatchToItsEnd) {
  scene->strength = GameBoard::AI_EXPERT;
  scene->startLevel(0);
  ASSERT_TRUE(runUntil([&] { return scene->ended; }, 2000.0));
  EXPECT_EQ(scene->endedLevel, 16);
  // 420 + 72 = 492 pairs over 17 boards, which fits levels 0 to 16.
  EXPECT_EQ(scene->pairs, 14 * 30 + 3 * 24);
  // Well under a second a move at most (0.31 to 0.75 s, and the move's own 0.85 to 0.9 s).
  std::cout << "expert match on the engine: " << director()->getTotalFrames() / 60.0 << " s\n";
  EXPECT_LT(director()->getTotalFrames(), 60u * 600u);
  EXPECT_EQ(boardtest::groupInvariantError(*scene->board), "");
}

// The scene pauses in the middle of a move (its callbacks and actions stand still), then resumes:
// the loop is set up again and the catch-up grants three pairs; the cut-off move never lands.
TEST_F(EngineOpponentTest, PauseStopsTheOpponentAndTheCatchUpGrantsItsPairs) {
  scene->strength = GameBoard::AI_NORMAL;
  scene->startLevel(0);
  // Stops between the two clicks of the first move, so no pair has gone yet and the later count of
  // 3 is the catch-up's alone.
  ASSERT_TRUE(runUntil([&] { return scene->board->isAIMoveBusy(); }, 10.0));
  ASSERT_EQ(scene->board->getSelection().size(), 1u);
  const int clicks = scene->clicks;
  const int tiles = scene->board->getTilesLeft();

  scene->board->endAILoop();
  scene->pause();
  runFor(10.0);
  EXPECT_EQ(scene->clicks, clicks) << "the opponent played while paused";

  scene->resume();
  aiOpponentState().nextAIDelay = 100.0f;  // only the catch-up plays from here
  scene->board->setUpForAILoop(GameBoard::AI_NORMAL);
  scene->board->setUpForAISkipLoop(3);
  EXPECT_TRUE(scene->board->getSelection().empty());
  // Three grants fall due after 5 / 3 s, or 100 frames. This steps 98 of them, and the next three
  // frames cross the due time.
  runFor(5.0 / 3.0 - 2 * kFrame);
  EXPECT_EQ(scene->board->getTilesLeft(), tiles);
  runFor(3 * kFrame);
  EXPECT_EQ(scene->board->getTilesLeft(), tiles - 6);
  EXPECT_EQ(scene->pairs, 3);
  runFor(2.0);
  EXPECT_EQ(scene->pairs, 3) << "the cut-off move landed after the resume";
  EXPECT_TRUE(scene->board->getSelection().empty());
  EXPECT_EQ(boardtest::groupInvariantError(*scene->board), "");
}
