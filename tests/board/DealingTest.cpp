// DealingTest.cpp - the grid, the obstacle patterns by level, the groups of four and the tables.
#include <map>
#include <set>

#include "BoardTestSupport.h"
#include "board/TileImageTable.h"
#include "engine/base/Random.h"

using namespace boardtest;

namespace {

// The obstacle cells a level must show on a W x H board, as (row, column) -> type.
std::map<std::pair<int, int>, int> expectedPattern(int kind, int W, int H) {
  // Rows and columns count the border, so the playfield runs from 1 to H - 2 and from 1 to W - 2.
  // A cell missing from the map must hold an ordinary tile; a kind without a pattern gives an
  // empty map.
  std::map<std::pair<int, int>, int> cells;
  switch (kind) {
    case 1:
      // Metal sits in the four playfield corners; on a 14 x 8 board these are (1,1), (1,12), (6,1)
      // and (6,12).
      for (auto rc : {std::pair{1, 1}, {1, W - 2}, {H - 2, 1}, {H - 2, W - 2}}) cells[rc] = kMetal;
      // Wood takes both playfield neighbours of each metal corner, eight cells in all.
      for (auto rc : {std::pair{1, 2},
                      {2, 1},
                      {1, W - 3},
                      {2, W - 2},
                      {H - 3, 1},
                      {H - 2, 2},
                      {H - 3, W - 2},
                      {H - 2, W - 3}}) {
        cells[rc] = kWood;
      }
      break;
    case 2:
      // Two parallel diagonals that fall to the left. With W = 12 and H = 8 the first runs from
      // (1,10) down to (6,5), the second from (6,1) up to (1,6).
      for (int r = 1; r <= H - 2; ++r) cells[{r, W - 1 - r}] = kWood;
      for (int k = 1; k <= H - 2; ++k) cells[{H - 1 - k, k}] = kWood;
      break;
    case 3:
      // The left-right mirror image of kind 2, in metal: (1,1) to (6,6), and for W = 12 and H = 8
      // also (6,10) back to (1,5).
      for (int i = 1; i <= H - 2; ++i) cells[{i, i}] = kMetal;
      for (int k = 1; k <= H - 2; ++k) cells[{H - 1 - k, W - 1 - k}] = kMetal;
      break;
    case 4:
    case 5:
      for (int r = 1; r <= H - 2; ++r) {
        for (int c = 1; c <= W - 2; ++c) {
          // The outermost ring of the playfield; kinds 4 and 5 differ in material alone.
          if (r == 1 || r == H - 2 || c == 1 || c == W - 2) cells[{r, c}] = kind == 4 ? kWood : kMetal;
        }
      }
      break;
    default:
      break;
  }
  return cells;
}

}  // namespace

TEST(Dealing, LevelsAndWidthsGiveTheirPatternAndGroupsOfFour) {
  struct Case {
    int level;
    int kind;
  };
  // The positive multiples of five from 5 to 25 walk through kinds 1 to 5, and 30 starts again at
  // 1. Levels 0, 7, 84 and the negative -5 expect no pattern.
  const Case kCases[] = {{0, 0},  {5, 1},  {10, 2}, {15, 3}, {20, 4},
                         {25, 5}, {30, 1}, {84, 0}, {7, 0},  {-5, 0}};
  engine::seedRandom(7);
  for (int W : {12, 14, 16, 18, 20, 22}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE("width " + std::to_string(W) + " level " + std::to_string(c.level));
      const int H = 8;
      GameBoard board(kTypeCount, W, H, c.level, false);
      EXPECT_EQ(board.getObstacleKind(), c.kind);
      EXPECT_EQ(groupInvariantError(board), "");

      const auto pattern = expectedPattern(c.kind, W, H);
      std::map<int, int> perType;
      int wood = 0, metal = 0;
      for (int index = 0; index < W * H; ++index) {
        const ZunkelObject* cell = board.getAtPosGameboard(index);
        const int r = index / W, col = index % W;
        // Cells lie row by row: on a 12-wide board index 27 is row 2, column 3.
        EXPECT_EQ(cell->index, index);
        EXPECT_EQ(cell->row(), r);
        EXPECT_EQ(cell->column(), col);
        EXPECT_FALSE(cell->selected);
        // Border cells are part of the array but stay dead with type 0, so they skip the pattern
        // check and the counts below.
        if (!board.isPlayfield(index)) {
          EXPECT_FALSE(cell->alive);
          EXPECT_EQ(cell->type, 0);
          continue;
        }
        EXPECT_TRUE(cell->alive);
        const auto it = pattern.find({r, col});
        if (it != pattern.end()) {
          EXPECT_EQ(cell->type, it->second) << "at " << r << "," << col;
        } else {
          EXPECT_GE(cell->type, 1);
          EXPECT_LE(cell->type, kTypeCount);
          // Pattern cells are left out here, so the number of keys is later the number of animal
          // groups.
          perType[cell->type]++;
        }
        wood += cell->type == kWood;
        metal += cell->type == kMetal;
      }
      EXPECT_EQ(wood, board.getWoodCount());
      EXPECT_EQ(metal, board.getMetalCount());

      // Exactly the types 1..n appear, four tiles each, one group each, in the order of the groups.
      const int n = static_cast<int>(perType.size());
      // At width 12 and kind 1, for instance, 12 groups of four plus 8 wood and 4 metal fill the
      // 10 x 6 playfield.
      EXPECT_EQ(n * 4 + wood + metal, (W - 2) * (H - 2));
      for (const auto& [type, count] : perType) {
        // There are n distinct keys, each at least 1; if none exceeds n, they are exactly 1 to n
        // without a gap.
        EXPECT_LE(type, n);
        EXPECT_EQ(count, 4) << "type " << type;
      }
      const auto& types = board.getGroupTypes();
      const auto& groups = board.getGroupCells();
      // Animal groups come first, then one group for wood and one for metal where the board has
      // them. The size is asserted because the checks below index by n.
      ASSERT_EQ(static_cast<int>(types.size()), n + (wood > 0) + (metal > 0));
      for (int g = 0; g < n; ++g) EXPECT_EQ(groups[g].size(), 4u);
      if (wood > 0) {
        EXPECT_EQ(types[n], kWood);
      }
      if (metal > 0) {
        EXPECT_EQ(types.back(), kMetal);
      }
    }
  }
}

TEST(Dealing, NamedBoardsOfTheRules) {
  // The ring takes 2 * 12 + 2 * 4 = 32 of the 72 playfield cells; the other 40 make ten groups of
  // four.
  GameBoard ring(kTypeCount, 14, 8, 20, false);
  EXPECT_EQ(ring.getWoodCount(), 32);
  EXPECT_EQ(ring.getMetalCount(), 0);
  EXPECT_EQ(ring.getGroupTypes().size(), 11u);  // 10 animal groups and the wood group

  GameBoard diagonals(kTypeCount, 12, 8, 15, false);
  EXPECT_EQ(diagonals.getMetalCount(), 12);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(diagonals.getAtPosGameboard(cellOf(diagonals, i, i))->type, kMetal);
    EXPECT_EQ(diagonals.getAtPosGameboard(cellOf(diagonals, 7 - i, 11 - i))->type, kMetal);
  }
  // The two ends of the second diagonal in plain numbers, as a check on the index arithmetic in
  // the loop above.
  EXPECT_EQ(diagonals.getAtPosGameboard(cellOf(diagonals, 6, 10))->type, kMetal);
  EXPECT_EQ(diagonals.getAtPosGameboard(cellOf(diagonals, 1, 5))->type, kMetal);
}

TEST(Dealing, SameSeedDealsTheSameBoard) {
  // Seeding happens inside the lambda, so each call starts from the same state. The types are
  // copied out because the board dies when the lambda returns.
  auto deal = [] {
    engine::seedRandom(99);
    GameBoard board(kTypeCount, 16, 8, 3, false);
    std::vector<int> types;
    for (ZunkelObject* cell : board.getArrayZunkel()) types.push_back(cell->type);
    return types;
  };
  EXPECT_EQ(deal(), deal());
}

// Sizes the rules were not drawn for still give a consistent board, never a crash.
TEST(Dealing, UnusualSizesStayConsistent) {
  struct Case {
    int width, height, level, typeCount;
  };
  // The cases cover empty and negative sides, a one-cell playfield, a playfield of 3 x 6 = 18
  // cells that does not divide by four, too few types for the board, and a width above the limit.
  const Case kCases[] = {{0, 0, 0, 41}, {-3, 8, 5, 41},  {3, 3, 0, 41},  {4, 4, 5, 41},
                         {5, 8, 0, 41}, {8, 12, 10, 41}, {6, 6, 20, 41}, {14, 8, 0, 3},
                         {14, 8, 0, 0}, {500, 8, 0, 41}, {12, 8, 25, -7}};
  // Declared outside the loop so that it still holds the messages of every case when they are
  // checked at the end.
  ScopedLogCapture captured;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " +
                 std::to_string(c.level));
    GameBoard board(c.typeCount, c.width, c.height, c.level, false);
    EXPECT_GE(board.getWidth(), 2);
    EXPECT_LE(board.getWidth(), GameBoard::kMaxSide);
    EXPECT_EQ(groupInvariantError(board), "");
    // Measured against the sides the board reports, since it may have corrected the ones it was
    // given.
    EXPECT_EQ(board.getArrayZunkel().size(), static_cast<size_t>(board.getWidth() * board.getHeight()));
    EXPECT_EQ(board.getAtPosGameboard(-1), nullptr);
    EXPECT_EQ(board.getAtPosGameboard(board.getWidth() * board.getHeight()), nullptr);
    board.onValueGameBoardChange();  // no scene: a search, maybe reshuffles, nothing else
    EXPECT_EQ(groupInvariantError(board), "");
  }
  EXPECT_TRUE(captured.contains("width 500 out of range, using 64"));
  // The pattern 2 formula used above shows the misfit: at row 10 of an 8-wide board, W - 1 - r is
  // -3, a column off the board.
  EXPECT_TRUE(captured.contains("obstacle pattern 2 does not fit a 8 x 12 board"));
}

TEST(Dealing, SwapAndRemoveKeepTheGroupLists) {
  // The picture is the playfield alone; a border is added around it, so the top left A is cell
  // (1,1). A is type 1 and B is type 2.
  auto board = boardFromAscii(R"(
      AB.W
      BA.W)");
  ASSERT_TRUE(board);
  const int a = cellOf(*board, 1, 1);
  const int empty = cellOf(*board, 1, 3);
  board->getAtPosGameboard(a)->alive = false;
  board->removeZunkInPosAndTypeList(a);
  EXPECT_EQ(groupInvariantError(*board), "");

  // A tile moved into an empty cell: the list names its new cell, the old cell keeps a stale type.
  const int b = cellOf(*board, 1, 2);
  board->swapTwoObject(empty, b);
  EXPECT_EQ(groupInvariantError(*board), "");
  EXPECT_EQ(board->getAtPosGameboard(empty)->type, 2);
  EXPECT_FALSE(board->getAtPosGameboard(b)->alive);

  // Two standing tiles of one group exchanged keep one entry each.
  auto same = boardFromAscii("AA");
  same->swapTwoObject(cellOf(*same, 1, 1), cellOf(*same, 1, 2));
  EXPECT_EQ(groupInvariantError(*same), "");

  // A broken wooden tile taken out twice leaves the group once.
  const int w = cellOf(*board, 1, 4);
  // This picture has no metal, so the last group is the wood, with two entries before the removal.
  const size_t woodBefore = board->getGroupCells().back().size();
  board->getAtPosGameboard(w)->alive = false;
  board->removeZunkInPosAndTypeList(w);
  board->removeZunkInPosAndTypeList(w);
  EXPECT_EQ(board->getGroupCells().back().size(), woodBefore - 1);
  EXPECT_EQ(groupInvariantError(*board), "");

  // Indexes outside the playfield are ignored.
  board->swapTwoObject(-1, b);
  board->swapTwoObject(0, b);
  board->removeZunkInPosAndTypeList(10000);
  EXPECT_EQ(groupInvariantError(*board), "");
}

TEST(Dealing, TileTablesHoldBothSets) {
  struct Case {
    int set;
    const char* first;
    const char* fifth;
    const char* sixth;
    const char* last;
  };
  const Case kCases[] = {
      {TILE_SET_3D_ANIMALS, "animals/alligator.png", "animals/fish.png", "animals/frog.png",
       "animals/iguana.png"},
      {TILE_SET_2D_ANIMALS, "animals_02/alligator.png", "animals_02/fix.png", "animals_02/fox.png",
       "animals_02/pig.png"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.set);
    const auto& table = tileImageTable(c.set);
    ASSERT_EQ(table.size(), 43u);
    EXPECT_EQ(table[0], c.first);
    EXPECT_EQ(table[4], c.fifth);
    EXPECT_EQ(table[5], c.sixth);
    EXPECT_EQ(table[40], c.last);
    // Types start at 1 and the table at 0, so a tile's image is found at its type minus one.
    EXPECT_EQ(table[kWood - 1], "gs/wooden_tile.png");
    EXPECT_EQ(table[kMetal - 1], "gs/metal_tile.png");
    // A set drops duplicates, so a size of 43 means that no image is listed twice.
    EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), 43u);
  }
  // A set number outside the two known ones falls back to the 2D animals.
  EXPECT_EQ(tileImageTable(7)[0], "animals_02/alligator.png");
}
