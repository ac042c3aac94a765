// PlayTest.cpp - selections, the removal of a pair, the hint, reshuffles and the end of a level,
// with what the scene is asked at each step.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "BoardTestSupport.h"
#include "engine/base/Random.h"

using namespace boardtest;

namespace {

// What a player's touch does through the scene: flip the mark, tell the board.
void touch(GameBoard& board, int cell) {
  ZunkelObject* zunkel = board.getAtPosGameboard(cell);
  zunkel->selected = !zunkel->selected;
  board.setClick(cell, zunkel->selected);
}

// A multiset drops the positions but keeps how many tiles of each type stand, so two boards
// compare equal when tiles have merely changed places.
std::multiset<int> typesOf(const GameBoard& board) {
  std::multiset<int> types;
  for (int index = 0; index < board.getWidth() * board.getHeight(); ++index) {
    const ZunkelObject* cell = board.getAtPosGameboard(index);
    if (cell->alive) types.insert(cell->type);
  }
  return types;
}

// The cells come out in ascending order, which lets a test compare them with a sorted list.
std::vector<int> standingCells(const GameBoard& board) {
  std::vector<int> standing;
  for (int index = 0; index < board.getWidth() * board.getHeight(); ++index) {
    if (board.getAtPosGameboard(index)->alive) standing.push_back(index);
  }
  return standing;
}

}  // namespace

TEST(Play, JoinedPairIsDrawnDeselectedEatenSlidAndSearched) {
  auto board = boardFromAscii("AB\nAB");
  RecordingClassicScene scene;
  scene.board = board.get();
  ScopedBoardScene registered(&scene);
  // Two columns plus the border make the board four wide, so these are cells 5 and 9, the numbers
  // in the log lines below.
  const int a1 = cellOf(*board, 1, 1), a2 = cellOf(*board, 2, 1);
  EXPECT_TRUE(board->getSuggestZunkel().empty());  // nothing searched yet

  touch(*board, a1);
  // The first selection is kept by the board alone; the scene hears nothing until a second tile
  // completes the pair.
  EXPECT_TRUE(scene.log.lines.empty());
  touch(*board, a2);
  // The order matters: the line is drawn while the pair still stands, then the pair is deselected,
  // removed, and the board refreshed.
  const std::vector<std::string> expected = {"draw 2", "click 5 9", "eat 5 9", "refresh -1 -1"};
  EXPECT_EQ(scene.log.lines, expected);
  EXPECT_FALSE(board->getAtPosGameboard(a1)->selected);
  EXPECT_FALSE(board->getAtPosGameboard(a2)->selected);
  EXPECT_FALSE(board->getAtPosGameboard(a1)->alive);
  EXPECT_TRUE(board->getSelection().empty());
  // The search that follows the removal has already found the remaining B pair, so the hint needs
  // no extra call.
  EXPECT_EQ(board->getSuggestZunkel(), (std::vector<int>{cellOf(*board, 1, 2), cellOf(*board, 2, 2)}));
  EXPECT_EQ(board->getTilesLeft(), 2);
  EXPECT_EQ(groupInvariantError(*board), "");
}

TEST(Play, PairsThatDoNotJoinAreOnlyDeselected) {
  struct Case {
    const char* name;
    const char* picture;
    std::pair<int, int> first, second;
  };
  // The second picture holds two equal tiles whose shortest way between them has three turns, one
  // more than allowed.
  const Case kCases[] = {
      {"different types", "AB", {1, 1}, {1, 2}},
      {"equal tiles without a path", "BA.B\nBB.B\nB..B\nBABB", {1, 2}, {4, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto board = boardFromAscii(c.picture);
    RecordingClassicScene scene;
    scene.board = board.get();
    ScopedBoardScene registered(&scene);
    const auto before = typesOf(*board);
    const int first = cellOf(*board, c.first.first, c.first.second);
    const int second = cellOf(*board, c.second.first, c.second.second);
    touch(*board, first);
    touch(*board, second);
    // The click line stands alone: no draw, no removal and no refresh may follow a failed pair.
    EXPECT_EQ(scene.log.lines,
              std::vector<std::string>{"click " + std::to_string(first) + " " + std::to_string(second)});
    EXPECT_EQ(typesOf(*board), before);
    EXPECT_FALSE(board->getAtPosGameboard(first)->selected);
    EXPECT_TRUE(board->getSelection().empty());
  }
}

TEST(Play, SelectionIgnoresCellsThatHoldNoSelectableTile) {
  auto board = boardFromAscii("AW\nMA\n.A");
  const int a = cellOf(*board, 1, 1);
  const int dead = cellOf(*board, 3, 1);
  board->getAtPosGameboard(cellOf(*board, 3, 2))->alive = false;  // a stale A
  // Clearing the flag does not touch the group lists, so the tile is taken out of them as well.
  board->removeZunkInPosAndTypeList(cellOf(*board, 3, 2));
  RecordingClassicScene scene;
  scene.board = board.get();
  ScopedBoardScene registered(&scene);

  // In order: before the array, a border corner, a top border cell, past the end, a cell empty
  // from the start, the stale A, wood and metal.
  for (int cell : {-5, 0, 3, 1000, dead, cellOf(*board, 3, 2), cellOf(*board, 1, 2), cellOf(*board, 2, 1)}) {
    // The board is called directly, without flipping the mark, so its own filter is what gets
    // tested.
    board->setClick(cell, true);
    EXPECT_TRUE(board->getSelection().empty()) << cell;
  }
  board->setClick(a, true);
  board->setClick(a, true);  // the same cell twice is one selection
  EXPECT_EQ(board->getSelection(), std::vector<int>{a});
  board->setClick(a, false);
  EXPECT_TRUE(board->getSelection().empty());
  EXPECT_TRUE(scene.log.lines.empty());
}

// The board's own model is right whatever the scene does with the removal.
TEST(Play, RemovalBreaksWoodAndKeepsTheListsWithOrWithoutAScene) {
  // The A pair stands in one column with wood to its left and metal to the right of the upper A.
  // Two C tiles stay behind so that the level does not end.
  const char* picture = "WAM\nWA.\nCC.";
  struct Case {
    const char* name;
    bool withScene;
    bool sceneEats;
  };
  const Case kCases[] = {
      {"scene eats", true, true}, {"scene shows nothing", true, false}, {"no scene", false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto board = boardFromAscii(picture);
    RecordingClassicScene scene;
    scene.board = board.get();
    // With this off the scene does not act on the removal, and the board must still clear the
    // cells itself.
    scene.behaviour.eats = c.sceneEats;
    // Held by pointer so that registration can depend on the case; without it the board runs with
    // no scene at all.
    std::unique_ptr<ScopedBoardScene> registered;
    if (c.withScene) registered = std::make_unique<ScopedBoardScene>(&scene);
    touch(*board, cellOf(*board, 1, 2));
    touch(*board, cellOf(*board, 2, 2));
    EXPECT_FALSE(board->getAtPosGameboard(cellOf(*board, 1, 2))->alive);
    EXPECT_FALSE(board->getAtPosGameboard(cellOf(*board, 2, 2))->alive);
    EXPECT_FALSE(board->getAtPosGameboard(cellOf(*board, 1, 1))->alive) << "wood next to the pair breaks";
    EXPECT_FALSE(board->getAtPosGameboard(cellOf(*board, 2, 1))->alive);
    EXPECT_TRUE(board->getAtPosGameboard(cellOf(*board, 1, 3))->alive) << "metal never breaks";
    EXPECT_EQ(groupInvariantError(*board), "");
    // This is the number of wooden tiles at the start and does not fall when they break; both are
    // gone by now.
    EXPECT_EQ(board->getWoodCount(), 2);
    // The two C tiles; the standing metal is not counted.
    EXPECT_EQ(board->getTilesLeft(), 2);
  }
}

TEST(Play, HintPrefersTheFirstClosePair) {
  auto far = boardFromAscii("A....A\n......");
  far->onValueGameBoardChange();
  // Five columns apart is too far to be close, but with nothing better the pair is still offered.
  EXPECT_EQ(far->getSuggestZunkel(), (std::vector<int>{cellOf(*far, 1, 1), cellOf(*far, 1, 6)}));
  EXPECT_FALSE(far->isClosePairFound());

  auto mixed = boardFromAscii("A....A\n...BB.");
  mixed->onValueGameBoardChange();
  // The A group is searched first and does join, yet the neighbouring B pair takes its place as
  // the hint.
  EXPECT_EQ(mixed->getSuggestZunkel(), (std::vector<int>{cellOf(*mixed, 2, 4), cellOf(*mixed, 2, 5)}));
  EXPECT_TRUE(mixed->isClosePairFound());
  // All four tiles are counted, although the search for pairs could stop at the close one.
  EXPECT_EQ(mixed->getTilesLeft(), 4);
}

// The search tests each pair once; it must find what testing every ordered pair in list order finds.
TEST(Play, HintSearchMatchesTheOrderedPairSearch) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    engine::seedRandom(static_cast<uint32_t>(round));
    GameBoard board(kTypeCount, 12 + 2 * (round % 6), 8, round % 31, false);
    for (int index = 0; index < board.getWidth() * 8; ++index) {
      if (std::uniform_int_distribution<int>(0, 99)(rng) < 40) {
        ZunkelObject* cell = board.getAtPosGameboard(index);
        if (cell->alive) {
          cell->alive = false;
          // Both searches walk the group lists, so a cleared tile left in them would be counted as
          // standing.
          board.removeZunkInPosAndTypeList(index);
        }
      }
    }
    // The plain search must run before the board's own, which may reshuffle and change the lists
    // it reads.
    std::vector<int> hint;
    bool close = false;
    int tiles = 0;
    const auto& groups = board.getGroupCells();
    const int animals =
        static_cast<int>(groups.size()) - (board.getWoodCount() > 0) - (board.getMetalCount() > 0);
    for (int g = 0; g < animals; ++g) {
      for (int j : groups[g]) {
        ++tiles;
        // A continue and not a break, because the remaining tiles still have to be counted.
        if (close) continue;
        for (int k : groups[g]) {
          if (k == j || close || !board.checkCanConnectWithVector(j, k, false)) continue;
          const int W = board.getWidth();
          // Close means fewer than three rows and fewer than three columns apart: (2,4) and (2,5)
          // qualify, (1,1) and (1,6) do not.
          const bool near = std::abs(j / W - k / W) < 3 && std::abs(j % W - k % W) < 3;
          // The first joining pair is kept until a close one replaces it; later far pairs change
          // nothing.
          if (hint.empty() || near) hint = {j, k};
          close = near;
        }
      }
    }
    ScopedReshuffleSeed seed;
    board.onValueGameBoardChange();
    if (hint.empty() && tiles > 0) continue;  // reshuffled: another board now
    SCOPED_TRACE(round);
    EXPECT_EQ(board.getSuggestZunkel(), hint);
    EXPECT_EQ(board.isClosePairFound(), close);
    EXPECT_EQ(board.getTilesLeft(), tiles);
  }
}

TEST(Play, ReshuffleKeepsTilesAndCellsAndFindsAPair) {
  ScopedReshuffleSeed seed(11);
  engine::seedRandom(3);
  for (int level : {0, 5, 10, 20, 25}) {
    SCOPED_TRACE(level);
    GameBoard board(kTypeCount, 16, 8, level, false);
    RecordingClassicScene scene;
    scene.board = &board;
    ScopedBoardScene registered(&scene);
    const auto types = typesOf(board);
    const auto cells = standingCells(board);
    // Called directly, so the board is reshuffled even if it already has a joining pair.
    board.refreshGameboard();
    EXPECT_EQ(typesOf(board), types);
    EXPECT_EQ(standingCells(board), cells);
    EXPECT_EQ(groupInvariantError(board), "");
    EXPECT_FALSE(board.getSuggestZunkel().empty());
    // At least one, because a reshuffle that leaves no pair is followed by another.
    ASSERT_GE(scene.log.count("update 0 0"), 1);
    std::vector<int> updated = scene.log.lastUpdateCells;
    std::sort(updated.begin(), updated.end());
    // The scene has to hear of every standing cell, obstacles included. The order of the update is
    // left open, hence the sorting.
    EXPECT_EQ(updated, cells);
  }
}

TEST(Play, BoardWithoutAPairIsReshuffledUntilOneJoins) {
  ScopedReshuffleSeed seed(1);
  // Neither pair joins: the direct corners are taken by the other type, and a way around through
  // the border needs three turns.
  auto board = boardFromAscii("AB\nBA");
  RecordingClassicScene scene;
  scene.board = board.get();
  ScopedBoardScene registered(&scene);
  const auto types = typesOf(*board);
  board->onValueGameBoardChange();
  EXPECT_GE(scene.log.count("update"), 1);
  EXPECT_FALSE(board->getSuggestZunkel().empty());
  EXPECT_EQ(typesOf(*board), types);
  EXPECT_EQ(groupInvariantError(*board), "");
}

// A generator that never moves anything: the bound ends the loop and a pair is placed by hand.
TEST(Play, ReshuffleLoopIsBoundedAndThenPlacesAJoiningPair) {
  const char* picture = "AB\nBA";  // no pair joins in this order
  // The number of standing tiles in the picture; the seed search below draws for exactly this
  // many.
  const int n = 4;
  uint32_t identitySeed = 0;
  // Looks for a seed whose draws from 0..3, 0..2 and 0..1 are all zero, so a shuffle drawing the
  // same way leaves each tile in place. It is searched for at run time because the standard does
  // not fix how uniform_int_distribution turns generator output into numbers. A change to the
  // board's shuffle must be matched here.
  for (uint32_t s = 0;; ++s) {
    std::mt19937 generator(s);
    bool moves = false;
    for (int i = 0; i + 1 < n && !moves; ++i)
      moves = std::uniform_int_distribution<int>(0, n - 1 - i)(generator) > 0;
    if (!moves) {
      identitySeed = s;
      break;
    }
    // Ends the otherwise unbounded search with a failure; about one seed in 24 should qualify.
    ASSERT_LT(s, 100000u) << "no still seed found";
  }
  // The same seed is returned on each call, so each reshuffle repeats the same order. The source
  // is shared beyond this test, so the previous one is kept and put back.
  const ReshuffleSeedSource previous = setReshuffleSeedSource([identitySeed] { return identitySeed; });
  auto board = boardFromAscii(picture);
  ASSERT_EQ(board->getGroupCells().size(), 2u);
  RecordingClassicScene scene;
  scene.board = board.get();
  ScopedBoardScene registered(&scene);
  const auto types = typesOf(*board);
  ScopedLogCapture captured;
  board->onValueGameBoardChange();
  setReshuffleSeedSource(previous);
  EXPECT_TRUE(captured.contains("reshuffles found no pair; placing one"));

  // One update for each fruitless reshuffle up to the bound, and one more for the pair placed at
  // the end.
  EXPECT_EQ(scene.log.count("update"), GameBoard::kMaxReshuffles + 1);
  const std::vector<int> hint = board->getSuggestZunkel();
  ASSERT_EQ(hint.size(), 2u);
  EXPECT_TRUE(board->checkCanConnectWithVector(hint[0], hint[1], false));
  EXPECT_EQ(typesOf(*board), types);
  EXPECT_EQ(groupInvariantError(*board), "");
}

TEST(Play, ClassicLevelEndsOnceTheWayOfItsLevel) {
  struct Case {
    int level;
    const char* picture;
    const char* reported;
  };
  // Level 83 is the last to report a win and 84 reports the end. In the last case metal and an
  // unbroken wooden tile are left standing, which must not keep the level open.
  const Case kCases[] = {
      {0, "AA", "win 0"}, {83, "AA", "win 83"}, {84, "AA", "end 84"}, {10, "AAM\nMMW", "win 10"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.level);
    auto board = boardFromAscii(c.picture, c.level);
    RecordingClassicScene scene;
    scene.board = board.get();
    ScopedBoardScene registered(&scene);
    touch(*board, cellOf(*board, 1, 1));
    touch(*board, cellOf(*board, 1, 2));
    EXPECT_EQ(scene.log.lines.back(), c.reported);
    EXPECT_TRUE(board->isFinished());
    // Both calls reach a finished board and must not report its end a second time.
    board->onValueGameBoardChange();
    board->refreshGameboard();
    EXPECT_EQ(scene.log.count("win") + scene.log.count("end"), 1);
  }
}

TEST(Play, VersusSideMovesOnOrFinishes) {
  struct Case {
    int level;
    bool isAI;
    std::vector<std::string> tail;  // the last lines, after the pending steps ran
  };
  // Level 15 is the last that moves on and 16 finishes. Moving on goes through a step with zero
  // delay, so the step line comes before the next line; the opponent's side also stops its
  // schedule first.
  const Case kCases[] = {
      {15, false, {"refresh -1 -1", "step 0.0", "next player"}},
      {3, true, {"refresh ai -1 -1", "unschedule startGameSchedule", "step 0.0", "next ai"}},
      {16, false, {"refresh -1 -1", "end 16"}},
      {16, true, {"refresh ai -1 -1", "end ai 16"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.isAI ? " ai" : " player"));
    std::unique_ptr<GameBoard> board = boardFromAscii("AA", c.level, c.isAI);
    RecordingVersusScene scene;
    scene.board = board.get();
    int newLevel = -1;
    // As the versus scene does: the old board goes, a new one comes at the raised level.
    scene.onNextLevel = [&](bool isAI) {
      newLevel = board->getLevel();
      board = std::make_unique<GameBoard>(kTypeCount, 12, 8, newLevel, isAI);
      scene.board = board.get();
    };
    ScopedBoardScene registered(&scene);
    // Valid until runSteps below, where the callback destroys this board; it must not be used
    // after that.
    GameBoard* old = board.get();
    touch(*old, cellOf(*old, 1, 1));
    touch(*old, cellOf(*old, 1, 2));
    if (c.level <= 15) {
      EXPECT_EQ(old->getLevel(), c.level + 1);
      EXPECT_EQ(scene.log.count("next"), 0) << "the board is replaced only after its own calls returned";
      old->onValueGameBoardChange();
      old->newGameLevel();  // a finished board moves on once
      EXPECT_EQ(old->getLevel(), c.level + 1);
    }
    scene.runSteps();
    // Asserted because the next line steps back from the end of the log by the tail's length and
    // would leave the vector if the log were shorter.
    ASSERT_GE(scene.log.lines.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(scene.log.lines.end() - c.tail.size(), scene.log.lines.end()), c.tail);
    if (c.level <= 15) {
      EXPECT_EQ(newLevel, c.level + 1);
    }
    EXPECT_EQ(scene.log.count("next") + scene.log.count("end"), 1);
  }
}

// With no scene to hand over to, the call must leave the board open, unlike the versus case, where
// a board that moves on is finished.
TEST(Play, NewGameLevelWithoutAVersusSceneOnlyRaisesTheLevel) {
  auto board = boardFromAscii("AA", 4);
  board->newGameLevel();
  EXPECT_EQ(board->getLevel(), 5);
  EXPECT_FALSE(board->isFinished());
}

TEST(Play, VersusReshuffleLocksTheOpponentUntilItsStepRuns) {
  ScopedReshuffleSeed seed(2);
  RecordingVersusScene scene;
  ScopedBoardScene registered(&scene);
  auto board = boardFromAscii("AB..\nBA..", 2, true);
  scene.board = board.get();
  board->refreshGameboard();
  EXPECT_TRUE(board->isBoardBusy());
  // Asserted because the delay of the front step is read next, which an empty queue does not have.
  ASSERT_EQ(scene.steps.size(), 1u);
  EXPECT_FLOAT_EQ(scene.steps.front().first, GameBoard::kReshuffleLockSeconds);
  scene.runSteps();
  EXPECT_FALSE(board->isBoardBusy());

  // A second reshuffle inside the first one's lock: the first unlock leaves the second's lock on.
  board->refreshGameboard();
  board->refreshGameboard();
  ASSERT_EQ(scene.steps.size(), 2u);
  // Moved out before pop_front, which destroys the queue's element; the step can then run alone
  // while the second stays pending.
  auto firstUnlock = std::move(scene.steps.front().second);
  scene.steps.pop_front();
  firstUnlock();
  EXPECT_TRUE(board->isBoardBusy()) << "the first reshuffle's unlock lifted the second's lock";
  scene.runSteps();
  EXPECT_FALSE(board->isBoardBusy());

  // A step of a board that is gone does nothing.
  board->refreshGameboard();
  // The step is still waiting when its board is destroyed, so it has to notice that the board has
  // gone before touching it.
  board.reset();
  scene.runSteps();

  // The classic scene gets no lock.
  RecordingClassicScene classic;
  // Takes over while the versus registration above is still in scope; being declared later, it is
  // also destroyed first.
  ScopedBoardScene classicRegistered(&classic);
  auto other = boardFromAscii("AB..\nBA..");
  other->refreshGameboard();
  EXPECT_FALSE(other->isBoardBusy());
}
