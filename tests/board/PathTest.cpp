// PathTest.cpp - the path test against a breadth-first reference, and the paths it draws.
#include <random>

#include "BoardTestSupport.h"
#include "engine/base/Random.h"

using namespace boardtest;

namespace {

// Each cell's screen position is (column, row), so drawn points read back as grid places.
void placeCellsOnScreen(GameBoard& board) {
  for (ZunkelObject* cell : board.getArrayZunkel()) cell->position = ZunkelPoint{cell->column(), cell->row()};
}

}  // namespace

// Random boards of every width in use, emptied to a random degree, every same-type pair tested
// both ways against the reference.
TEST(PathTest, AgreesWithBreadthFirstReferenceOnRandomBoards) {
  // This generator decides which tiles are cleared, while the engine's seed decides the deal; the
  // two do not disturb each other.
  std::mt19937 rng(12345);
  int joined = 0, refused = 0;
  for (int W : {12, 14, 16, 18, 20, 22}) {
    for (int round = 0; round < 30; ++round) {
      engine::seedRandom(static_cast<uint32_t>(W * 1000 + round));
      // Even rounds use their number as the level, so rounds 10 and 20 bring in wooden patterns;
      // odd rounds are dealt at level 0 without obstacles.
      GameBoard board(kTypeCount, W, 8, round % 2 == 0 ? round : 0, false);
      const int emptied = std::uniform_int_distribution<int>(0, 100)(rng);
      for (int index = 0; index < W * 8; ++index) {
        ZunkelObject* cell = board.getAtPosGameboard(index);
        // With emptied at 0 no tile goes, at 100 all of them do. The group lists are not updated
        // here, so these boards serve for path tests and not for a hint search.
        if (cell->alive && std::uniform_int_distribution<int>(0, 99)(rng) < emptied) cell->alive = false;
      }
      // Both orders of each pair are visited, since the search may treat its first and second tile
      // differently.
      for (int a = 0; a < W * 8; ++a) {
        for (int b = 0; b < W * 8; ++b) {
          const ZunkelObject* x = board.getAtPosGameboard(a);
          const ZunkelObject* y = board.getAtPosGameboard(b);
          if (a == b || !x->alive || !y->alive) continue;
          const bool expected = referenceConnects(board, a, b);
          GameBoard::PathPoints path;
          // findPath looks at geometry alone and is compared for every standing pair, whatever the
          // types. The type rule comes in with checkCanConnectWithVector below.
          ASSERT_EQ(board.findPath(a, b, &path), expected)
              << "width " << W << " round " << round << " " << a << "->" << b;
          if (x->type == y->type) {
            ASSERT_EQ(board.checkCanConnectWithVector(a, b, false), expected);
          } else {
            ASSERT_FALSE(board.checkCanConnectWithVector(a, b, false));
          }
          expected ? ++joined : ++refused;
        }
      }
    }
  }
  // Both outcomes are well represented.
  EXPECT_GT(joined, 5000);
  EXPECT_GT(refused, 5000);
}

TEST(PathTest, NamedShapesDrawTheirCorners) {
  struct Case {
    const char* name;
    const char* picture;
    std::pair<int, int> first, second;         // (row, column), border included
    std::vector<std::pair<int, int>> corners;  // empty: refused
  };
  // A path may turn twice at most, so it has two to four points. An L is listed from its upper
  // tile whichever tile was chosen first, while a Z starts at the first tile. Loops try below
  // before above and right before left. The refused shape would need turns at (1,3), (3,3) and
  // (3,2).
  const Case kCases[] = {
      {"straight in a row", "A.A", {1, 1}, {1, 3}, {{1, 1}, {1, 3}}},
      {"neighbours in a column", "A\nA", {1, 1}, {2, 1}, {{1, 1}, {2, 1}}},
      {"L below", "A.\n.A", {1, 1}, {2, 2}, {{1, 1}, {2, 1}, {2, 2}}},
      {"L above when below is blocked", "A.\nBA", {1, 1}, {2, 2}, {{1, 1}, {1, 2}, {2, 2}}},
      {"L drawn from the upper tile", "A.\n.A", {2, 2}, {1, 1}, {{1, 1}, {2, 1}, {2, 2}}},
      {"Z with a middle row", "A..\n...\n..A", {1, 1}, {3, 3}, {{1, 1}, {2, 1}, {2, 3}, {3, 3}}},
      {"Z drawn from the first tile", "A..\n...\n..A", {3, 3}, {1, 1}, {{3, 3}, {2, 3}, {2, 1}, {1, 1}}},
      {"Z with a middle column", "A..\nB.B\n..A", {1, 1}, {3, 3}, {{1, 1}, {1, 2}, {3, 2}, {3, 3}}},
      {"U over the top border", "ABA\nBBB", {1, 1}, {1, 3}, {{1, 1}, {0, 1}, {0, 3}, {1, 3}}},
      {"loop below before above", "ABA\n...", {1, 1}, {1, 3}, {{1, 1}, {2, 1}, {2, 3}, {1, 3}}},
      {"loop right before left", "A.\nB.\nA.", {1, 1}, {3, 1}, {{1, 1}, {1, 2}, {3, 2}, {3, 1}}},
      {"loop left when right is blocked", "AB\nBB\nAB", {1, 1}, {3, 1}, {{1, 1}, {1, 0}, {3, 0}, {3, 1}}},
      {"loop below blocked at its first row goes above",
       ".ABA.\n.B.B.\n.....\nBBBBB",
       {1, 2},
       {1, 4},
       {{1, 2}, {0, 2}, {0, 4}, {1, 4}}},
      {"three turns refused", "BA.B\nBB.B\nB..B\nBABB", {1, 2}, {4, 2}, {}},
      {"different types never join", "A.B", {1, 1}, {1, 3}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto board = boardFromAscii(c.picture);
    ASSERT_TRUE(board);
    placeCellsOnScreen(*board);
    RecordingClassicScene scene;
    ScopedBoardScene registered(&scene);
    const int first = cellOf(*board, c.first.first, c.first.second);
    const int second = cellOf(*board, c.second.first, c.second.second);
    const bool joined = board->checkCanConnectWithVector(first, second, true);
    EXPECT_EQ(joined, !c.corners.empty());
    // The reference ignores types: it would join the A and B of "A.B", so it is asked only about
    // equal tiles.
    if (board->getAtPosGameboard(first)->type == board->getAtPosGameboard(second)->type) {
      EXPECT_EQ(referenceConnects(*board, first, second), joined);
    }
    if (!joined) {
      // A refused pair must not leave a half-built line on the scene.
      EXPECT_EQ(scene.log.drawCount, 0);
      continue;
    }
    // Asserted because the points read below mean nothing unless a draw took place.
    ASSERT_EQ(scene.log.drawCount, 1);
    ASSERT_EQ(scene.log.lastDrawPoints, static_cast<int>(c.corners.size()));
    for (int i = 0; i < 4; ++i) {
      const ZunkelPoint p = scene.log.lastPoints[i];
      if (i < static_cast<int>(c.corners.size())) {
        // Cells were placed at x = column and y = row, so y is compared with the row and x with
        // the column.
        EXPECT_EQ(p.y, c.corners[i].first) << "point " << i;
        EXPECT_EQ(p.x, c.corners[i].second) << "point " << i;
      } else {
        // Points beyond the path's length must arrive as zeros; a straight line fills two of the
        // four.
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
      }
    }
  }
}

TEST(PathTest, DrawingGoesOnlyToAGameSceneAndOnlyWhenAsked) {
  auto board = boardFromAscii("A.A", 0, true);
  const int a = cellOf(*board, 1, 1), b = cellOf(*board, 1, 3);
  EXPECT_TRUE(board->checkCanConnectWithVector(a, b, true));  // no scene: the answer still comes

  RecordingVersusScene versus;
  {
    ScopedBoardScene registered(&versus);
    EXPECT_TRUE(board->checkCanConnectWithVector(a, b, false));
    EXPECT_TRUE(versus.log.lines.empty());
    EXPECT_TRUE(board->checkCanConnectWithVector(a, b, true));
    // The line names the side, here the opponent's, and the number of points, two for a straight
    // path.
    EXPECT_EQ(versus.log.lines, std::vector<std::string>{"draw ai 2"});
  }
  // A scene that is neither the classic nor the versus one: nothing can be drawn on it, yet the
  // pair must still be reported as joined.
  struct OtherScene : BoardScene {
  } other;
  ScopedBoardScene registered(&other);
  EXPECT_TRUE(board->checkCanConnectWithVector(a, b, true));
}

TEST(PathTest, OnlyStandingDistinctTilesJoin) {
  // Three equal tiles, so the type rule cannot be what refuses a pair in this test.
  auto board = boardFromAscii("A.A.A");
  const int a = cellOf(*board, 1, 1), b = cellOf(*board, 1, 3), c = cellOf(*board, 1, 5);
  EXPECT_FALSE(board->checkCanConnectWithVector(a, a, false));
  EXPECT_FALSE(board->checkCanConnectWithVector(-1, a, false));
  EXPECT_FALSE(board->checkCanConnectWithVector(a, 999, false));
  board->getAtPosGameboard(b)->alive = false;  // a stale A stays in the cell
  EXPECT_FALSE(board->checkCanConnectWithVector(a, b, false));
  // The straight line from a to c runs through the cell just emptied; its leftover type must not
  // block it.
  EXPECT_TRUE(board->checkCanConnectWithVector(a, c, false));
  // The border is never a tile, even with a type written into it.
  board->getAtPosGameboard(cellOf(*board, 0, 1))->type = 1;
  // This border cell lies directly above a and now has the same type, so neither distance nor type
  // explains the refusal.
  EXPECT_FALSE(board->checkCanConnectWithVector(a, cellOf(*board, 0, 1), false));
}

TEST(PathTest, CountingBetweenPoints) {
  auto board = boardFromAscii(R"(
      AB.C
      ..W.)");
  struct Case {
    GridPoint from, to;
    int count;
  };
  // Both ends are counted, in either direction, and wood counts too. Equal points give 1024 and
  // points sharing neither row nor column give 1025. Row 1.9 is cut down to 1: rounding it to 2
  // would make the points equal and give 1024 instead of 1. Columns left of the board add nothing.
  const Case kCases[] = {
      {{1, 1}, {1, 4}, 3},    {{1, 4}, {1, 1}, 3}, {{1, 2}, {2, 2}, 1},    {{1, 1}, {1, 1}, 1024},
      {{1, 1}, {2, 2}, 1025}, {{0, 0}, {0, 5}, 0}, {{1.9f, 3}, {2, 3}, 1}, {{1, -3}, {1, 2}, 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(board->countNumberObjectBetween(c.from, c.to), c.count)
        << c.from.row << "," << c.from.column << " -> " << c.to.row << "," << c.to.column;
  }
}
