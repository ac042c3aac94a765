// SlideTest.cpp - the sixteen slide modes on small boards, and the diagonal example of the rules.
#include "BoardTestSupport.h"

using namespace boardtest;

namespace {

// The picture of a board's playfield in the letters of boardFromAscii ('.' for an empty cell).
std::string pictureOf(const GameBoard& board) {
  std::string out;
  // Row 0 and the last row are border, as are the outer columns, so the picture covers 1 to height
  // - 2 and 1 to width - 2.
  for (int r = 1; r <= board.getHeight() - 2; ++r) {
    if (r > 1) out += '\n';
    for (int c = 1; c <= board.getWidth() - 2; ++c) {
      const ZunkelObject* cell = board.getAtPosGameboard(cellOf(board, r, c));
      const int t = cell->type;
      // Checked before the type, since a removed cell may still hold its old one.
      if (!cell->alive)
        out += '.';
      else if (t == kWood)
        out += 'W';
      else if (t == kMetal)
        out += 'M';
      else if (t <= 26)
        out += static_cast<char>('A' + t - 1);
      else
        out += static_cast<char>('a' + t - 27);
    }
  }
  return out;
}

// Brings an indented raw string into the form pictureOf returns: spaces and empty rows go, rows
// are joined by one line break. An empty cell must therefore be written '.', never as a space.
std::string trimPicture(const std::string& picture) {
  std::string out;
  std::string row;
  // The added line break flushes the last row, which would otherwise be lost.
  for (char ch : picture + "\n") {
    if (ch == '\n') {
      if (!row.empty()) out += (out.empty() ? "" : "\n") + row;
      row.clear();
    } else if (ch != ' ') {
      row += ch;
    }
  }
  return out;
}

// The '*' cells of a picture: the removed pair.
std::vector<int> removedCells(const GameBoard& board, const std::string& picture) {
  std::vector<int> removed;
  // Trimmed first, so indentation does not shift the column count. Cells come out in reading
  // order, counted from 1 as cellOf expects.
  const std::string rows = trimPicture(picture);
  int r = 1, c = 1;
  for (char ch : rows) {
    if (ch == '\n') {
      ++r;
      c = 1;
      continue;
    }
    if (ch == '*') removed.push_back(cellOf(board, r, c));
    ++c;
  }
  return removed;
}

// No letter repeats, so a tile can be followed wherever it slides. M and W are left out because
// pictureOf writes them for metal and wood.
const char* const kBase = R"(
    ABCDEF
    G*H.IJ
    KLNOPQ
    RSTUVX
    YZa.*b
    cdefgh)";

}  // namespace

TEST(Slide, EveryModeMovesItsLines) {
  struct Case {
    const char* name;
    int level;
    const char* before;
    const char* after;
  };
  // The mode is the level modulo 16, except that 13 and 14 work at those very levels only: 31 = 16
  // + 15 slides, 29 and 30 do not. Only lines through a removed cell close up, older gaps
  // included: G*H.IJ becomes GHIJ.., while AB.C at level 31 keeps its gap. In modes 13 and 14 it
  // is the gap that travels toward the centre or the corner: N moves out from (3,3) to (2,2) in
  // 13, A moves in from (1,1) in 14.
  const Case kCases[] = {
      {"0 nothing", 0, kBase, "ABCDEF\nG.H.IJ\nKLNOPQ\nRSTUVX\nYZa..b\ncdefgh"},
      {"0 at level 16", 16, kBase, "ABCDEF\nG.H.IJ\nKLNOPQ\nRSTUVX\nYZa..b\ncdefgh"},
      {"1 rows left", 1, kBase, "ABCDEF\nGHIJ..\nKLNOPQ\nRSTUVX\nYZab..\ncdefgh"},
      {"2 rows right", 2, kBase, "ABCDEF\n..GHIJ\nKLNOPQ\nRSTUVX\n..YZab\ncdefgh"},
      {"3 columns up", 3, kBase, "ABCDEF\nGLH.IJ\nKSNOPQ\nRZTUVX\nYda.gb\nc.ef.h"},
      {"4 columns down", 4, kBase, "A.CD.F\nGBH.EJ\nKLNOIQ\nRSTUPX\nYZa.Vb\ncdefgh"},
      {"5 halves of columns to the middle", 5, kBase, "A.CDEF\nGBH.IJ\nKLNOPQ\nRSTUVX\nYZa.gb\ncdef.h"},
      {"6 halves of columns away from the middle", 6, kBase,
       "ABCDEF\nGLH.IJ\nK.NOPQ\nRSTU.X\nYZa.Vb\ncdefgh"},
      {"7 halves of rows to the middle", 7, kBase, "ABCDEF\n.GHIJ.\nKLNOPQ\nRSTUVX\nYZab..\ncdefgh"},
      {"8 halves of rows away from the middle", 8, kBase, "ABCDEF\nGH..IJ\nKLNOPQ\nRSTUVX\nYZa..b\ncdefgh"},
      {"9 upper rows left, lower right", 9, kBase, "ABCDEF\nGHIJ..\nKLNOPQ\nRSTUVX\n..YZab\ncdefgh"},
      {"10 upper rows right, lower left", 10, kBase, "ABCDEF\n..GHIJ\nKLNOPQ\nRSTUVX\nYZab..\ncdefgh"},
      {"11 left columns up, right down", 11, kBase, "ABCD.F\nGLH.EJ\nKSNOIQ\nRZTUPX\nYda.Vb\nc.efgh"},
      {"12 left columns down, right up", 12, kBase, "A.CDEF\nGBH.IJ\nKLNOPQ\nRSTUVX\nYZa.gb\ncdef.h"},
      {"13 diagonals toward the centre", 13, kBase, "ABCDEF\nGNH.IJ\nKL.OPQ\nRST.VX\nYZa.Ub\ncdefgh"},
      {"13 only at level 13", 29, kBase, "ABCDEF\nG.H.IJ\nKLNOPQ\nRSTUVX\nYZa..b\ncdefgh"},
      {"14 diagonals toward the corners", 14, kBase, ".BCDEF\nGAH.IJ\nKLNOPQ\nRSTUVX\nYZa.hb\ncdefg."},
      {"14 only at level 14", 30, kBase, "ABCDEF\nG.H.IJ\nKLNOPQ\nRSTUVX\nYZa..b\ncdefgh"},
      {"15 even rows left, odd right", 15, kBase, "ABCDEF\nGHIJ..\nKLNOPQ\nRSTUVX\n..YZab\ncdefgh"},
      {"15 at level 31", 31, "AB.C\n*D.E\nF..G\nHIJK\n*L.M\n..NO", "AB.C\nDE..\nF..G\nHIJK\n..LM\n..NO"},
      {"1 one row once, obstacles slide too", 1, "A*W*.M\nBBBBBB", "AWM...\nBBBBBB"},
      {"1 no gap ahead moves nothing", 1, "AB*\nCD*", "AB.\nCD."},
      {"5 never across the middle", 5, "A\nB\n*\n*\nC\nD", ".\nA\nB\nC\nD\n."},
      {"5 upper half closes downward", 5, "A\n*\n.\nB\n*\nC", ".\n.\nA\nB\nC\n."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto board = boardFromAscii(c.before, c.level);
    ASSERT_TRUE(board);
    const std::vector<int> removed = removedCells(*board, c.before);
    // Both entries are indexed below, so a picture without exactly two '*' stops here.
    ASSERT_EQ(removed.size(), 2u);
    RecordingClassicScene scene;
    // Declared after scene, so it is destroyed before the scene it refers to.
    ScopedBoardScene registered(&scene);
    // The '*' cells already stand empty, so the slide can run without clicks or a removal.
    board->dropZunkel(board->gravityMode(), removed[0], removed[1]);
    EXPECT_EQ(pictureOf(*board), trimPicture(c.after));
    EXPECT_EQ(groupInvariantError(*board), "");
    // One refresh per slide, even when nothing moves or both removed cells share a row.
    EXPECT_EQ(scene.log.lines, std::vector<std::string>{"refresh -1 -1"});
  }
}

// On a full 14 x 8 board at level 13, removing (1,1) and (6,12) moves two tiles along each
// diagonal; at level 14 the same corners move nothing.
TEST(Slide, DiagonalExampleOfTheRules) {
  for (int level : {13, 14}) {
    SCOPED_TRACE(level);
    std::vector<int> types(14 * 8, 0);
    for (int r = 1; r <= 6; ++r) {
      // Gives types 1 to 41. One step down a diagonal adds 14 modulo 41, so neighbours there
      // differ and a slide cannot go unnoticed: (1,1) is 15, (2,2) is 29, (3,3) is 2.
      for (int c = 1; c <= 12; ++c) types[c + r * 14] = (r * 13 + c) % 41 + 1;
    }
    auto board = GameBoard::createFromTypes(kTypeCount, 14, 8, level, false, types);
    const int first = cellOf(*board, 1, 1), second = cellOf(*board, 6, 12);
    for (int cell : {first, second}) {
      // This board was dealt full, so the pair is taken out by hand before the slide.
      board->getAtPosGameboard(cell)->alive = false;
      board->removeZunkInPosAndTypeList(cell);
    }
    board->dropZunkel(board->gravityMode(), first, second);
    EXPECT_EQ(groupInvariantError(*board), "");
    auto typeAt = [&](int r, int c) { return board->getAtPosGameboard(cellOf(*board, r, c))->type; };
    auto aliveAt = [&](int r, int c) { return board->getAtPosGameboard(cellOf(*board, r, c))->alive; };
    auto dealt = [&](int r, int c) { return types[c + r * 14]; };
    if (level == 13) {
      EXPECT_EQ(typeAt(1, 1), dealt(2, 2));
      EXPECT_EQ(typeAt(2, 2), dealt(3, 3));
      EXPECT_FALSE(aliveAt(3, 3));
      EXPECT_EQ(typeAt(6, 12), dealt(5, 11));
      EXPECT_EQ(typeAt(5, 11), dealt(4, 10));
      EXPECT_FALSE(aliveAt(4, 10));
    }
    int changed = 0;
    for (int r = 1; r <= 6; ++r) {
      for (int c = 1; c <= 12; ++c) {
        const bool wasStanding = cellOf(*board, r, c) != first && cellOf(*board, r, c) != second;
        // Compares with the board as it would be with only the pair removed; the type of an empty
        // cell is ignored.
        changed += aliveAt(r, c) != wasStanding || (aliveAt(r, c) && typeAt(r, c) != dealt(r, c));
      }
    }
    // At 13 three cells change on each diagonal: the corner is filled, the next holds another tile
    // and the third is empty, so 2 * 3 = 6. At 14 nothing lies beyond a corner to slide in.
    EXPECT_EQ(changed, level == 13 ? 6 : 0);
  }
}
