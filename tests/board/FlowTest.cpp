// FlowTest.cpp - every level played to its end by the board's own hint pairs through setClick.
#include <map>

#include "BoardTestSupport.h"
#include "engine/base/Random.h"

using namespace boardtest;

namespace {

// The mark is flipped first and its new value handed to the board, so a second touch on the same
// cell would deselect it. The cell must lie on the board, as the pointer is used unchecked.
void touch(GameBoard& board, int cell) {
  ZunkelObject* zunkel = board.getAtPosGameboard(cell);
  zunkel->selected = !zunkel->selected;
  board.setClick(cell, zunkel->selected);
}

// Dead cells are passed over because they can keep the type of a tile that has gone.
std::map<int, int> standingTypes(const GameBoard& board) {
  std::map<int, int> counts;
  for (int index = 0; index < board.getWidth() * board.getHeight(); ++index) {
    const ZunkelObject* cell = board.getAtPosGameboard(index);
    if (cell->alive) counts[cell->type]++;
  }
  return counts;
}

// Plays the board's hint pairs until it has none; checks every move. Returns the moves made.
int playOut(GameBoard& board) {
  int moves = 0;
  for (; moves < 1000; ++moves) {
    // A copy, because the second touch starts a new search that replaces the board's own hint.
    const std::vector<int> hint = board.getSuggestZunkel();
    if (hint.empty()) break;
    // Read before the touches; afterwards the cell may be empty or hold another tile.
    const int pairType = board.getAtPosGameboard(hint[0])->type;
    const int tilesBefore = board.getTilesLeft();
    std::map<int, int> before = standingTypes(board);
    touch(board, hint[0]);
    touch(board, hint[1]);
    EXPECT_EQ(groupInvariantError(board), "") << "move " << moves;
    // The break skips the loop's own increment, so the winning move is counted here.
    if (board.isFinished()) {
      ++moves;
      break;
    }
    // Wood and metal are not part of this number, so wood broken by the move does not upset the
    // difference of two.
    EXPECT_EQ(board.getTilesLeft(), tilesBefore - 2) << "move " << moves;
    // Reshuffles and slides move types but never change how many of each stand.
    std::map<int, int> after = standingTypes(board);
    before[pairType] -= 2;
    // Wood next to a removed pair breaks, so its count may fall but not rise. It is compared
    // separately and then dropped from both maps; metal stays in and must not change.
    const int woodBefore = before[board.getWoodType()];
    before.erase(board.getWoodType());
    EXPECT_LE(after[board.getWoodType()], woodBefore);
    after.erase(board.getWoodType());
    // When the last two tiles of a type go, before holds that type with 0 while after has no such
    // key. Without this step the maps would differ.
    std::erase_if(before, [](const auto& entry) { return entry.second == 0; });
    std::erase_if(after, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(after, before) << "move " << moves;
    if (::testing::Test::HasFailure()) break;
  }
  return moves;
}

}  // namespace

TEST(Flow, EveryClassicLevelPlaysToItsEnd) {
  ScopedReshuffleSeed seed(100);
  // Level 7 plays at width 18, and each multiple of five at width 14.
  const int kWidths[] = {14, 16, 18, 20, 22};
  for (int level = 0; level <= 84; ++level) {
    SCOPED_TRACE("classic level " + std::to_string(level));
    // Each level has its own dealing seed, so its first layout does not depend on how the levels
    // before it went.
    engine::seedRandom(static_cast<uint32_t>(level + 1));
    GameBoard board(kTypeCount, kWidths[level % 5], 8, level, false);
    RecordingClassicScene scene;
    scene.board = &board;
    ScopedBoardScene registered(&scene);
    board.onValueGameBoardChange();  // the scene's call once the tiles are shown
    // Each animal group holds four tiles, which is two moves. Level 20 at width 14 has ten animal
    // groups beside its wood and must take 20 moves.
    const int animals = static_cast<int>(board.getGroupTypes().size()) - (board.getWoodCount() > 0) -
                        (board.getMetalCount() > 0);
    const int moves = playOut(board);
    // The checks inside playOut do not stop the test, so the loop over levels is ended here at the
    // first one that failed.
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(moves, animals * 2);
    EXPECT_TRUE(board.isFinished());
    EXPECT_EQ(board.getTilesLeft(), 0);
    EXPECT_EQ(scene.log.count("win") + scene.log.count("end"), 1);
    EXPECT_EQ(scene.log.lines.back(), (level > 83 ? "end " : "win ") + std::to_string(level));
  }
}

TEST(Flow, EveryVersusLevelMovesOnOrFinishes) {
  ScopedReshuffleSeed seed(200);
  for (bool isAI : {false, true}) {
    for (int level = 0; level <= 16; ++level) {
      SCOPED_TRACE(std::string(isAI ? "opponent" : "player") + " level " + std::to_string(level));
      engine::seedRandom(static_cast<uint32_t>(level + 50));
      // Held by pointer because the next-level callback below replaces the board while this test
      // still uses the variable.
      auto board = std::make_unique<GameBoard>(kTypeCount, 12, 8, level, isAI);
      RecordingVersusScene scene;
      scene.board = board.get();
      int nextLevel = -1;
      scene.onNextLevel = [&](bool side) {
        EXPECT_EQ(side, isAI);
        // The finished board has already raised its level, and the number must be read before that
        // board is destroyed.
        nextLevel = board->getLevel();
        board = std::make_unique<GameBoard>(kTypeCount, 12, 8, nextLevel, side);
        scene.board = board.get();
      };
      ScopedBoardScene registered(&scene);
      board->onValueGameBoardChange();
      scene.runSteps();  // reshuffle locks of the first search
      // playOut keeps a reference to the board. That holds because the replacement waits in the
      // scene's steps, which run only after playOut has returned.
      playOut(*board);
      ASSERT_FALSE(HasFailure());
      scene.runSteps();
      if (level <= 15) {
        EXPECT_EQ(nextLevel, level + 1);
        EXPECT_EQ(scene.log.count("next"), 1);
        EXPECT_EQ(scene.log.count("end"), 0);
        EXPECT_EQ(scene.log.count("unschedule"), isAI ? 1 : 0);
      } else {
        // Level 16 is the last one: it reports its end for the side that played it and asks for no
        // further board.
        EXPECT_EQ(scene.log.lines.back(), std::string("end ") + (isAI ? "ai " : "") + "16");
        EXPECT_EQ(scene.log.count("next"), 0);
      }
    }
  }
}
