// SceneRegistryTest.cpp - the current-scene registry, and boards reporting to the registered game
// scene after a type test.
#include "BoardTestSupport.h"
#include "classic/ClassicGameScene.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "manager/GameManager.h"
#include "versus/GameScene.h"

using namespace boardtest;

namespace {

// A registry of its own, so the process-wide one's history does not matter.
class FreshGameManager : public GameManager {
 public:
  FreshGameManager() = default;
};

// Recorded calls still reach the real scene, so play goes on as usual; winLevel is the exception
// and stops at the log.
class RecordingClassicGameScene : public ClassicGameScene {
 public:
  ENGINE_CREATE_FUNC(RecordingClassicGameScene)
  std::vector<std::string> calls;

  // Takes ownership and drops the board held before, so a pointer from an earlier getGameBoard()
  // must not be used after this.
  void useBoard(std::unique_ptr<GameBoard> board) { gameBoard = std::move(board); }
  void drawLines(int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) override {
    calls.push_back("draw " + std::to_string(n));
    // Forwarded after logging, so calls the base makes in turn land behind this one in the log.
    ClassicGameScene::drawLines(n, p1, p2, p3, p4);
  }
  void handelUIObject(HANDLE_STYLE style, int a, int b, const std::vector<int>& cells) override {
    // The cell list is not logged; an entry is the style and the two numbers, such as "click 7 8".
    calls.push_back(styleName(style) + " " + std::to_string(a) + " " + std::to_string(b));
    ClassicGameScene::handelUIObject(style, a, b, cells);
  }
  // Not forwarded to ClassicGameScene, so a won level leaves this scene and its log in place for
  // the checks.
  void winLevel(int level) override { calls.push_back("win " + std::to_string(level)); }
};

// A versus scene without boards until the test hands it one; it records the match ends it is told of.
class TestVersusScene : public GameScene {
 public:
  static TestVersusScene* create() {
    auto* scene = new (std::nothrow) TestVersusScene();
    if (scene == nullptr) return nullptr;
    // init runs before initOrNull sees its result, and the outcome can be null, hence the check
    // before the boards are touched.
    TestVersusScene* made = engine::initOrNull(scene, scene->init(SOLO_TIME_MODE));
    if (made != nullptr) {
      // Whatever init put on the two sides is dropped, so a side stays null until useBoard fills
      // it; the check of the untouched side relies on this.
      made->userBoard.reset();
      made->aiBoard.reset();
    }
    return made;
  }
  void useBoard(bool isAI, std::unique_ptr<GameBoard> board) {
    (isAI ? aiBoard : userBoard) = std::move(board);
  }
  // Replaces the game's own ending, so the scene and its boards stay as they were when the match
  // ended.
  void endGame(int level, bool isAI) override {
    ends.push_back(std::to_string(level) + (isAI ? " opponent" : " user"));
  }
  std::vector<std::string> ends;
};

// Runs frames of a fixed length; the scene's actions move with them.
void runFrames(int frames, float dt = 1.0f / 60.0f) {
  // The time step is passed in rather than measured, so 7 frames of 0.1 s are 0.7 s however slowly
  // the test runs.
  for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(dt);
}

class SceneTest : public ::testing::Test {
 protected:
  // Boards report to a process-wide registry, so each test clears the Director before and after
  // itself to keep scenes from leaking between tests.
  void SetUp() override { engine::Director::getInstance()->resetForTests(); }
  void TearDown() override { engine::Director::getInstance()->resetForTests(); }
};

}  // namespace

TEST_F(SceneTest, RegistryKeepsTheLastSceneAndIgnoresNull) {
  FreshGameManager registry;
  EXPECT_EQ(registry.getCurrentScene(), nullptr);
  registry.setCurrentScene(nullptr);
  EXPECT_EQ(registry.getCurrentScene(), nullptr);

  engine::RefPtr<engine::Scene> first = engine::Scene::create();
  engine::RefPtr<engine::Scene> second = engine::Scene::create();
  // Taken before registering, so a reference kept by setCurrentScene would show up as a
  // difference.
  const unsigned firstCount = first->getReferenceCount();
  registry.setCurrentScene(first.get());
  EXPECT_EQ(registry.getCurrentScene(), first.get());
  // Null leaves the registered scene in place; it does not clear the registry.
  registry.setCurrentScene(nullptr);
  EXPECT_EQ(registry.getCurrentScene(), first.get());
  registry.setCurrentScene(second.get());
  EXPECT_EQ(registry.getCurrentScene(), second.get());
  // Checked once first has been both registered and replaced, so a retain on entry or a release on
  // leaving would be caught.
  EXPECT_EQ(first->getReferenceCount(), firstCount) << "the registry neither retains nor releases";

  // A registered scene that has gone reads as none, never as a dangling scene.
  second.reset();
  engine::Director::getInstance()->resetForTests();  // drains the pool
  EXPECT_EQ(registry.getCurrentScene(), nullptr);
}

TEST_F(SceneTest, BoardOfAGoneSceneMakesNoCalls) {
  auto board = boardFromAscii("AA\nBB");
  { engine::RefPtr<RecordingClassicGameScene> scene = RecordingClassicGameScene::create(); }
  // The scene registered itself when it was created. Its RefPtr is gone with the inner block, and
  // draining the pool ends it, so the clicks below meet a registry whose scene no longer exists.
  engine::Director::getInstance()->resetForTests();
  board->setClick(cellOf(*board, 1, 1), true);
  board->setClick(cellOf(*board, 1, 2), true);
  // The pair is still removed with no scene to tell: 4 tiles less 2.
  EXPECT_EQ(board->getTilesLeft(), 2);
}

TEST_F(SceneTest, BoardPlaysThroughTheRegisteredClassicScene) {
  engine::RefPtr<RecordingClassicGameScene> scene = RecordingClassicGameScene::create();
  ASSERT_TRUE(scene);
  EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), scene.get()) << "the scene registers itself";
  // Level 83 slides columns up: the Bs take the As' places.
  scene->useBoard(boardFromAscii("WAA\n.BB", 83));
  GameBoard* board = scene->getGameBoard();
  // The 3 x 2 picture gets a border and becomes 5 cells wide, so these are 1 * 5 + 2 = 7 and 8,
  // the numbers in the log below.
  const int a1 = cellOf(*board, 1, 2), a2 = cellOf(*board, 1, 3);

  scene->clickAction(a1);
  scene->clickAction(a2);
  EXPECT_FALSE(board->getAtPosGameboard(cellOf(*board, 1, 1))->alive) << "the wooden neighbour broke";
  EXPECT_EQ(groupInvariantError(*board), "");
  // The Bs slid from row 2 into row 1, so the hint names the same two cells, and the clicks that
  // follow repeat the first ones.
  EXPECT_EQ(board->getSuggestZunkel(), (std::vector<int>{a1, a2}));
  scene->clickAction(a1);
  scene->clickAction(a2);
  // The order matters as much as the calls: each pair is drawn, clicked, eaten and refreshed, and
  // the win comes after the last refresh.
  const std::vector<std::string> expected = {
      "draw 2", "click 7 8", "eat 7 8", "refresh -1 -1",  // the first pair
      "draw 2", "click 7 8", "eat 7 8", "refresh -1 -1",  // the last pair, slid into its place
      "win 83"};
  EXPECT_EQ(scene->calls, expected);
  EXPECT_FALSE(board->getAtPosGameboard(a1)->selected);
}

TEST_F(SceneTest, OtherScenesGetNoCallsAndTheBoardStillPlays) {
  engine::RefPtr<RecordingClassicGameScene> game = RecordingClassicGameScene::create();
  engine::RefPtr<engine::Scene> menu = engine::Scene::create();
  // Creating game registered it; menu now takes its place while game is still alive, so a call
  // reaching game would mean the board had bypassed the registry.
  GameManager::getInstance()->setCurrentScene(menu.get());
  auto board = boardFromAscii("AA\nBB");
  board->setClick(cellOf(*board, 1, 1), true);
  board->setClick(cellOf(*board, 1, 2), true);
  EXPECT_TRUE(game->calls.empty());
  EXPECT_EQ(board->getTilesLeft(), 2);
  EXPECT_EQ(groupInvariantError(*board), "");
}

TEST_F(SceneTest, ClassicSceneDealsTheLevelsBoard) {
  engine::RefPtr<ClassicGameScene> scene = ClassicGameScene::create();
  scene->createGameBoard(20, 16);
  const GameBoard* board = scene->getGameBoard();
  ASSERT_NE(board, nullptr);
  // 16 columns plus a border cell on either side; the height of 8 is likewise 6 rows plus 2.
  EXPECT_EQ(board->getWidth(), 18);
  EXPECT_EQ(board->getHeight(), 8);
  EXPECT_EQ(board->getLevel(), 20);
  EXPECT_EQ(board->getTypeCount(), 41);
  EXPECT_FALSE(board->isAIBoard());
}

TEST_F(SceneTest, VersusSideIsReplacedOnTheNextFrameAtTheRaisedLevel) {
  for (bool isAI : {false, true}) {
    SCOPED_TRACE(isAI ? "opponent" : "player");
    // SetUp runs once per test, not per pass, so the second side needs its own reset.
    engine::Director::getInstance()->resetForTests();
    engine::RefPtr<TestVersusScene> scene = TestVersusScene::create();
    engine::Director::getInstance()->runWithScene(scene.get());
    runFrames(1);
    scene->useBoard(isAI, boardFromAscii("AA", 15, isAI));
    scene->schedule([](float) {}, "startGameSchedule");
    GameBoard* old = scene->getGameBoard(isAI);
    old->onValueGameBoardChange();
    scene->clickAction(cellOf(*old, 1, 1), isAI);
    scene->clickAction(cellOf(*old, 1, 2), isAI);
    // Still the old board until its own calls have returned and a frame has passed.
    EXPECT_EQ(scene->getGameBoard(isAI), old);
    // Clearing level 15 raises the old board's own level to 16 at once; the new board is dealt a
    // frame later with that level.
    EXPECT_EQ(old->getLevel(), 16);
    EXPECT_EQ(scene->isScheduled("startGameSchedule"), !isAI) << "the opponent's tick stops at once";
    // From here old may no longer exist; only next is looked at.
    runFrames(1);
    const GameBoard* next = scene->getGameBoard(isAI);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getLevel(), 16);
    EXPECT_FALSE(next->isFinished());
    EXPECT_EQ(next->getWidth(), 12);
    EXPECT_EQ(next->isAIBoard(), isAI);
    EXPECT_EQ(groupInvariantError(*next), "");
    EXPECT_EQ(scene->getGameBoard(!isAI), nullptr) << "the other side is untouched";
  }
}

// A pause by the network stops every action of the scene; the side's replacement, due on the next
// frame, is not one of them and comes once the scene runs again.
TEST_F(SceneTest, VersusSideReplacementOutlivesAPauseThatStopsAllActions) {
  engine::RefPtr<TestVersusScene> scene = TestVersusScene::create();
  engine::Director::getInstance()->runWithScene(scene.get());
  runFrames(1);
  scene->useBoard(false, boardFromAscii("AA", 3));
  GameBoard* old = scene->getGameBoard(false);
  scene->clickAction(cellOf(*old, 1, 1), false);
  scene->clickAction(cellOf(*old, 1, 2), false);
  // Paused after the last click, when the replacement is already due; were it an action, the next
  // line would drop it for good.
  scene->pause();
  scene->stopAllActions();
  // Five frames, where a running scene needs one.
  runFrames(5);
  EXPECT_EQ(scene->getGameBoard(false), old) << "nothing happens while the scene is paused";
  scene->resume();
  runFrames(1);
  ASSERT_NE(scene->getGameBoard(false), old);
  EXPECT_EQ(scene->getGameBoard(false)->getLevel(), 4);
}

TEST_F(SceneTest, VersusLastLevelReportsTheMatchsEnd) {
  engine::RefPtr<TestVersusScene> scene = TestVersusScene::create();
  engine::Director::getInstance()->runWithScene(scene.get());
  runFrames(1);
  // Level 16 is the last of a match: clearing 15 deals a new board, while clearing 16 calls
  // endGame and keeps the old one.
  scene->useBoard(false, boardFromAscii("AA", 16));
  GameBoard* board = scene->getGameBoard(false);
  scene->clickAction(cellOf(*board, 1, 1), false);
  scene->clickAction(cellOf(*board, 1, 2), false);
  EXPECT_EQ(scene->ends, std::vector<std::string>{"16 user"});
  // One frame more than a replacement would take.
  runFrames(2);
  EXPECT_EQ(scene->getGameBoard(false), board);
}

TEST_F(SceneTest, VersusReshuffleLockLiftsAfterItsDelay) {
  // Fixes the shuffle, so the result does not change from run to run.
  ScopedReshuffleSeed seed(9);
  engine::RefPtr<TestVersusScene> scene = TestVersusScene::create();
  engine::Director::getInstance()->runWithScene(scene.get());
  runFrames(1);
  scene->useBoard(true, boardFromAscii("AB..\nBA..", 0, true));
  GameBoard* board = scene->getGameBoard(true);
  board->refreshGameboard();
  EXPECT_TRUE(board->isBoardBusy());
  // The two checks bracket the delay: still locked at 0.7 s, free by 0.9 s.
  runFrames(7, 0.1f);  // 0.7 s
  EXPECT_TRUE(board->isBoardBusy());
  runFrames(2, 0.1f);  // 0.9 s
  EXPECT_FALSE(board->isBoardBusy());

  // A pending step of a board the scene has replaced does nothing.
  board->refreshGameboard();
  // Replaces the side while the lock's release is still pending, so board must not be used below.
  scene->createGameBoard(0, true);
  // 1.0 s, long enough for the old board's pending step to fall due.
  runFrames(10, 0.1f);
  EXPECT_FALSE(scene->getGameBoard(true)->isBoardBusy());
}

TEST_F(SceneTest, ClassicLastLevelCountsAsWon) {
  engine::RefPtr<RecordingClassicGameScene> scene = RecordingClassicGameScene::create();
  // Levels count from 0, so 84 is the last of 85; it still goes through winLevel like the others.
  scene->useBoard(boardFromAscii("AA", 84));
  GameBoard* board = scene->getGameBoard();
  scene->clickAction(cellOf(*board, 1, 1));
  scene->clickAction(cellOf(*board, 1, 2));
  EXPECT_EQ(scene->calls.back(), "win 84");
  EXPECT_TRUE(board->isFinished());
}
