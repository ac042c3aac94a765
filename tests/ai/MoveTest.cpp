// MoveTest.cpp - the opponent's moves: the two clicks and their waits, the busy lock, the special
// moves, clicks that must be dropped, boards that go away, and the catch-up after a pause.
#include "OpponentTestSupport.h"

using namespace aitest;

namespace {

// Two pairs far apart in columns 1 and 2; the hint is the pair of A (cells 13 and 73).
const char* const kTwoPairs = R"(
    AB........
    ..........
    ..........
    ..........
    ..........
    AB........)";
constexpr int kH0 = 13;
constexpr int kH1 = 73;

int countClicks(const std::vector<Click>& clicks, int a, int b) {
  return static_cast<int>(
      std::count_if(clicks.begin(), clicks.end(), [&](const Click& c) { return c.a == a && c.b == b; }));
}

}  // namespace

TEST_F(OpponentTest, AMoveClicksTwiceAtItsTimesRemovesThePairAndHoldsTheLock) {
  struct Case {
    GameBoard::AI_TYPE type;
    std::vector<double> script;  // d, c, u, (expert: few-tiles u, unlock u)
    double secondClick;
    double unlock;  // after the second click
  };
  const Case kCases[] = {
      {GameBoard::AI_EXPERT, {50, 5, 0.5, 0.5, 1.0 / 5.0}, 0.35, 0.51},
      {GameBoard::AI_HARD, {50, 5, 0.5}, 0.5, 0.35},
      {GameBoard::AI_BEGINNER, {50, 5, 0.5}, 0.5, 0.35},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    resetAIOpponentState();
    scene.clicks.clear();
    GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), c.type);
    ASSERT_EQ(board.getSuggestZunkel(), (std::vector<int>{kH0, kH1}));
    dueNow();
    engine::scriptRandom(c.script);
    scene.frame();
    ASSERT_EQ(engine::scriptedRandomLeft(), 0u);
    const double t0 = scene.now;
    ASSERT_EQ(scene.clicks.size(), 1u);
    EXPECT_EQ(scene.clicks[0].a, kH0);
    EXPECT_EQ(scene.clicks[0].b, -1);
    EXPECT_TRUE(board.getAtPosGameboard(kH0)->selected);
    EXPECT_TRUE(board.isAIMoveBusy());

    // While the move runs the tick only adds the frame time.
    aiOpponentState().nextAIDelay = 0.0f;
    const float before = aiOpponentState().aiElapsed;
    scene.frame();
    EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, before + kFrame);
    EXPECT_EQ(scene.clicks.size(), 1u);

    ASSERT_TRUE(scene.runUntil([&] { return scene.clicks.size() > 1; }, 2.0));
    const Click second = scene.clicks[1];
    EXPECT_GE(second.time, t0 + c.secondClick - 1e-6);
    EXPECT_LT(second.time, t0 + c.secondClick + kFrame);
    EXPECT_EQ(second.a, kH1);
    EXPECT_EQ(second.b, -1);
    ASSERT_GE(scene.clicks.size(), 3u);
    EXPECT_EQ(scene.clicks[2].a, kH0);  // the board's own deselecting click after the test
    EXPECT_EQ(scene.clicks[2].b, kH1);
    EXPECT_FALSE(board.getAtPosGameboard(kH0)->alive);
    EXPECT_FALSE(board.getAtPosGameboard(kH1)->alive);
    EXPECT_EQ(board.getTilesLeft(), 2);
    EXPECT_EQ(boardtest::groupInvariantError(board), "");

    // The lock goes with the move's last step; the next move follows at once (its delay has passed).
    const size_t clicksAfterMove = scene.clicks.size();
    scene.runUntil([&] { return !board.isAIMoveBusy(); }, 2.0);
    EXPECT_NEAR(scene.now, second.time + c.unlock, kFrame + 1e-6);
    EXPECT_EQ(scene.clicks.size(), clicksAfterMove);
    aiOpponentState().nextAIDelay = 0.0f;
    engine::scriptRandom({50});
    scene.frame();
    EXPECT_EQ(scene.clicks.size(), clicksAfterMove + 1);
    engine::scriptRandom({});
    scene.runFor(2.0);
  }
}

TEST_F(OpponentTest, TheTickWaitsWithoutAHintPair) {
  scene.board = boardtest::boardFromAscii(kTwoPairs, 0, true);  // not searched yet: no hint pair
  scene.board->setUpForAILoop(GameBoard::AI_EXPERT);
  dueNow();
  scene.runFor(1.0);
  EXPECT_TRUE(scene.clicks.empty());
  EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, 0.0f);
  scene.board->onValueGameBoardChange();
  moveNow();
  EXPECT_EQ(scene.clicks.size(), 1u);
}

// The reshuffle that a move's removal starts locks the board for 0.8 s; the move's own unlock,
// 0.35 s after its second click, must not lift that lock.
TEST_F(OpponentTest, AMovesUnlockLeavesTheReshuffleLock) {
  GameBoard& board = start(boardtest::boardFromAscii(R"(
      AAMMMMMMMM
      MMMMMMMMMM
      MMBMMMMBMM
      MMMMMMMMMM
      MMMMMMMMMM
      MMMMMMMMMM)",
                                                     0, true),
                           GameBoard::AI_NORMAL);
  QuietLog quiet;  // the reshuffles may log that they placed a pair
  moveNow();
  ASSERT_EQ(scene.clicks.size(), 1u);
  ASSERT_TRUE(scene.runUntil([&] { return board.isBoardBusy(); }, 1.0));
  const double reshuffled = scene.now;
  ASSERT_FALSE(board.getAtPosGameboard(cellAt(1, 1))->alive);

  const size_t clicks = scene.clicks.size();
  ASSERT_TRUE(scene.runUntil([&] { return !board.isAIMoveBusy(); }, 1.0));
  EXPECT_TRUE(board.isBoardBusy()) << "the move's unlock lifted the reshuffle's lock";
  aiOpponentState().nextAIDelay = 0.0f;
  ASSERT_TRUE(scene.runUntil([&] { return !board.isBoardBusy(); }, 1.0));
  EXPECT_NEAR(scene.now, reshuffled + GameBoard::kReshuffleLockSeconds, kFrame + 1e-6);
  EXPECT_EQ(scene.clicks.size(), clicks) << "a move started under the reshuffle lock";
  moveNow();
  EXPECT_EQ(scene.clicks.size(), clicks + 1);
}

TEST_F(OpponentTest, SpecialMoveSpendsAHintItemOfTheRecord) {
  setOpponentHints(3);
  GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), GameBoard::AI_HARD);
  aiOpponentState().nextAIDelay = 4.0f;
  aiOpponentState().aiElapsed = 4.0f;
  engine::scriptRandom({1, 5});  // d < 3: special; d < 6: a hint item
  scene.frame();
  EXPECT_EQ(engine::scriptedRandomLeft(), 0u);
  EXPECT_EQ(UserManager::getInstance()->getAIPlayer().hintItemNum, 2);
  EXPECT_EQ(scene.hintMarks,
            (std::vector<std::string>{"tileButtonAI|13 opponent", "tileButtonAI|73 opponent"}));
  EXPECT_EQ(std::count(scene.calls.begin(), scene.calls.end(), "items 100"), 1);
  EXPECT_TRUE(scene.clicks.empty());
  EXPECT_FALSE(board.isAIMoveBusy());
  EXPECT_FALSE(aiOpponentState().aiSpecialMove);
  EXPECT_FLOAT_EQ(aiOpponentState().nextAIDelay, 2.0f);
  EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, 0.0f);

  // With no item left nothing happens, and the delay is halved down to 1.5 s at least.
  setOpponentHints(0);
  scene.hintMarks.clear();
  aiOpponentState().aiElapsed = 2.0f;
  engine::scriptRandom({2, 1});
  scene.frame();
  EXPECT_EQ(UserManager::getInstance()->getAIPlayer().hintItemNum, 0);
  EXPECT_TRUE(scene.hintMarks.empty());
  EXPECT_EQ(std::count(scene.calls.begin(), scene.calls.end(), "items 100"), 1);
  EXPECT_TRUE(scene.clicks.empty());
  EXPECT_FLOAT_EQ(aiOpponentState().nextAIDelay, 1.5f);
  EXPECT_EQ(board.getTilesLeft(), 4);
}

TEST_F(OpponentTest, SpecialMoveHesitatesSelectingAndDeselecting) {
  for (GameBoard::AI_TYPE type : {GameBoard::AI_EXPERT, GameBoard::AI_EASY}) {
    SCOPED_TRACE(type);
    resetAIOpponentState();
    scene.clicks.clear();
    GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), type);
    aiOpponentState().nextAIDelay = 1.0f;
    aiOpponentState().aiElapsed = 1.0f;
    engine::scriptRandom({2, 6});  // special; d >= 6: a hesitation
    scene.frame();
    const double t0 = scene.now;
    ASSERT_EQ(scene.clicks.size(), 1u);
    EXPECT_EQ(scene.clicks[0].a, kH0);
    EXPECT_TRUE(board.getAtPosGameboard(kH0)->selected);
    EXPECT_EQ(board.getSelection(), std::vector<int>{kH0});
    EXPECT_TRUE(board.isAIMoveBusy());
    EXPECT_FALSE(aiOpponentState().aiSpecialMove);
    EXPECT_FLOAT_EQ(aiOpponentState().nextAIDelay, 1.5f);

    ASSERT_TRUE(scene.runUntil([&] { return scene.clicks.size() > 1; }, 1.0));
    EXPECT_NEAR(scene.clicks[1].time, t0 + 0.3, kFrame + 1e-6);
    EXPECT_EQ(scene.clicks[1].a, kH0);
    EXPECT_EQ(scene.clicks[1].b, -1);
    EXPECT_FALSE(board.getAtPosGameboard(kH0)->selected);
    EXPECT_TRUE(board.getSelection().empty());
    EXPECT_FALSE(board.isAIMoveBusy());
    EXPECT_EQ(board.getTilesLeft(), 4);
    scene.runFor(2.0);
  }
}

// A second click whose cell went in the meantime is dropped, and the first is let go.
TEST_F(OpponentTest, ASecondClickOnAGoneCellIsDropped) {
  GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), GameBoard::AI_HARD);
  QuietLog quiet;
  moveNow();
  ASSERT_EQ(scene.clicks.size(), 1u);
  board.getAtPosGameboard(kH1)->alive = false;  // as if its tile had been taken
  scene.runFor(0.6);
  EXPECT_EQ(countClicks(scene.clicks, kH1, -1), 0);
  EXPECT_EQ(countClicks(scene.clicks, kH0, -1), 2);  // selected, then let go
  EXPECT_TRUE(board.getSelection().empty());
  EXPECT_FALSE(board.getAtPosGameboard(kH0)->selected);
  EXPECT_TRUE(board.getAtPosGameboard(kH0)->alive);
}

// A pause cuts a move off after its first click; the resume sets the loop up again, and nothing of
// the old move lands afterwards (nor does its lock keep the opponent waiting).
TEST_F(OpponentTest, AResumedLoopDropsTheMoveThePauseCutOff) {
  GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), GameBoard::AI_NORMAL);
  moveNow();
  ASSERT_EQ(scene.clicks.size(), 1u);
  board.endAILoop();
  EXPECT_FALSE(scene.ticking());
  scene.frame();
  board.setUpForAILoop(GameBoard::AI_NORMAL);
  EXPECT_TRUE(scene.ticking());
  EXPECT_FALSE(board.isAIMoveBusy());
  EXPECT_TRUE(board.getSelection().empty());
  EXPECT_FALSE(board.getAtPosGameboard(kH0)->selected);
  ASSERT_EQ(scene.clicks.size(), 2u);  // the cut-off selection let go
  aiOpponentState().nextAIDelay = 10.0f;
  scene.runFor(1.0);
  EXPECT_EQ(scene.clicks.size(), 2u) << "the cut-off move's second click landed";
  EXPECT_EQ(board.getTilesLeft(), 4);
}

// The scene destroys the board (the match ends) while a move is pending and the tick is still
// scheduled: nothing runs on the freed board (the sanitizers watch).
TEST_F(OpponentTest, PendingStepsAndTheTickOfADestroyedBoardDoNothing) {
  start(boardtest::boardFromAscii(kTwoPairs, 0, true), GameBoard::AI_EXPERT);
  moveNow();
  ASSERT_EQ(scene.clicks.size(), 1u);
  scene.board.reset();
  dueNow();
  scene.runFor(3.0);
  EXPECT_EQ(scene.clicks.size(), 1u);
  EXPECT_EQ(scene.pendingSteps(), 0u);
}

TEST_F(OpponentTest, CatchUpRemovesTheGrantedPairsAllAtOnce) {
  struct Case {
    int pairs;
    double due;
  };
  for (const Case& c : {Case{1, 5.0}, Case{4, 1.25}, Case{5, 1.0}}) {
    SCOPED_TRACE(c.pairs);
    resetAIOpponentState();
    engine::seedRandom(3);
    GameBoard& board = start(std::make_unique<GameBoard>(boardtest::kTypeCount, kWidth, kHeight, 0, true),
                             GameBoard::AI_NORMAL);
    board.endAILoop();  // the scene stops the tick before its catch-up
    scene.clicks.clear();
    const int tiles = board.getTilesLeft();
    const double called = scene.now;
    board.setUpForAISkipLoop(c.pairs);
    EXPECT_EQ(board.getAISkipCount(), c.pairs);
    EXPECT_EQ(scene.pendingSteps(), static_cast<size_t>(c.pairs));
    scene.runFor(c.due - kFrame);
    EXPECT_EQ(board.getTilesLeft(), tiles) << "a pair went early";
    EXPECT_TRUE(scene.clicks.empty());
    scene.runFor(2 * kFrame);
    EXPECT_EQ(board.getTilesLeft(), tiles - 2 * c.pairs);
    EXPECT_EQ(boardtest::groupInvariantError(board), "");
    ASSERT_EQ(scene.clicks.size(), static_cast<size_t>(2 * c.pairs));
    for (const Click& click : scene.clicks) EXPECT_NEAR(click.time, called + c.due, kFrame + 1e-6);
  }
}

// A catch-up in the middle of a move: the move's pending click is cancelled and its selection
// let go first, so exactly the granted pair goes.
TEST_F(OpponentTest, CatchUpCancelsAPendingMove) {
  GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), GameBoard::AI_HARD);
  moveNow();
  ASSERT_EQ(scene.clicks.size(), 1u);
  board.endAILoop();
  board.setUpForAISkipLoop(1);
  EXPECT_TRUE(board.getSelection().empty());
  EXPECT_FALSE(board.getAtPosGameboard(kH0)->selected);
  EXPECT_FALSE(board.isAIMoveBusy());
  scene.runFor(4.9);
  EXPECT_EQ(countClicks(scene.clicks, kH1, -1), 0) << "the cancelled move's click landed";
  EXPECT_EQ(board.getTilesLeft(), 4);
  scene.runFor(0.2);
  EXPECT_EQ(countClicks(scene.clicks, kH0, kH1), 2);  // the granted pair, then the board's deselect
  EXPECT_EQ(board.getTilesLeft(), 2);
  EXPECT_TRUE(board.getSelection().empty());
}

TEST_F(OpponentTest, CatchUpWithoutAHintPairSearchesInstead) {
  scene.board = boardtest::boardFromAscii(kTwoPairs, 0, true);
  GameBoard& board = *scene.board;
  ASSERT_TRUE(board.getSuggestZunkel().empty());
  board.setUpForAISkipLoop(2);
  // The first grant found no pair and ran the search; the second is then played on its pair.
  EXPECT_EQ(board.getSuggestZunkel(), (std::vector<int>{kH0, kH1}));
  EXPECT_EQ(scene.pendingSteps(), 1u);
  scene.runFor(2.6);
  EXPECT_EQ(board.getTilesLeft(), 2);
}

// Grants beyond the pairs left: the level ends as usual, the next board comes, and the grants left
// over do nothing to it.
TEST_F(OpponentTest, CatchUpThatEmptiesTheBoardMovesToTheNextLevel) {
  GameBoard& first = start(boardtest::boardFromAscii(kTwoPairs, 3, true), GameBoard::AI_HARD);
  first.endAILoop();
  scene.introSeconds = 10.0f;
  first.setUpForAISkipLoop(4);
  scene.runFor(1.3);
  EXPECT_EQ(scene.boardsDealt, 1);
  ASSERT_NE(scene.board, nullptr);
  EXPECT_EQ(scene.board->getLevel(), 4);
  EXPECT_EQ(scene.clicks.size(), 4u);  // two pairs, each with the board's deselect
  const std::vector<ZunkelObject*> cells = scene.board->getArrayZunkel();
  EXPECT_TRUE(std::all_of(cells.begin(), cells.end(), [&](const ZunkelObject* cell) {
    return cell->alive == scene.board->isPlayfield(cell->index);
  }));
}

TEST_F(OpponentTest, NoCatchUpForNoPairs) {
  GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), GameBoard::AI_HARD);
  for (int pairs : {0, -3}) {
    board.setUpForAISkipLoop(pairs);
    EXPECT_EQ(board.getAISkipCount(), pairs);
    EXPECT_EQ(scene.pendingSteps(), 0u);
  }
}

TEST_F(OpponentTest, TheLoopIsTheOpponentBoardsOnTheVersusSceneOnly) {
  // The player's board never plays itself.
  scene.board = boardtest::boardFromAscii(kTwoPairs, 0, false);
  scene.board->onValueGameBoardChange();
  scene.board->setUpForAILoop(GameBoard::AI_EXPERT);
  scene.board->endAILoop();
  EXPECT_TRUE(scene.calls.empty());

  GameBoard& board = start(boardtest::boardFromAscii(kTwoPairs, 0, true), GameBoard::AI_EXPERT);
  EXPECT_EQ(scene.calls,
            (std::vector<std::string>{"unschedule startGameSchedule", "schedule startGameSchedule"}));
  board.endAILoop();
  EXPECT_FALSE(scene.ticking());

  // Any other scene: the delay is drawn, nothing is scheduled.
  resetAIOpponentState();
  boardtest::RecordingClassicScene classic;
  const BoardSceneLookup versus = setBoardSceneLookup([&] { return static_cast<BoardScene*>(&classic); });
  scene.calls.clear();
  board.setUpForAILoop(GameBoard::AI_HARD);
  board.endAILoop();
  board.setUpForAISkipLoop(2);
  EXPECT_TRUE(aiOpponentState().firstDelayDrawn);
  EXPECT_TRUE(scene.calls.empty());
  EXPECT_EQ(scene.pendingSteps(), 0u);
  setBoardSceneLookup(versus);
}
