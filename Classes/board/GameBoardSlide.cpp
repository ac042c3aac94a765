// GameBoardSlide.cpp - the slide modes: after a removed pair the tiles of the pair's rows,
// columns or diagonals close up, in a direction that the level chooses.
#include <algorithm>
#include <vector>

#include "board/GameBoard.h"

// Quadrants count 1 upper left, 2 upper right, 3 lower left, 4 lower right, which are the row
// numbers of kTowardCentre. With halfWidth 8, column 7 is left and column 8 right.
int GameBoard::quadrantOf(GridPoint p, int halfWidth, int halfHeight) {
  const bool left = p.column <= halfWidth - 1;
  const bool upper = p.row <= halfHeight - 1;
  if (upper) return left ? 1 : 2;
  return left ? 3 : 4;
}

// The run is ordered from the end the tiles move toward; each tile keeps its order and jumps
// into the first empty cell ahead of it.
void GameBoard::compactRun(const std::vector<int>& run) {
  // filled is the next slot to settle; every slot before it holds a standing tile. For tile A, a
  // gap, tile B: A stays, filled becomes 1, then B swaps into slot 1 and the gap ends last.
  size_t filled = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (!cells[run[i]].alive) continue;
    if (i != filled) swapTwoObject(run[filled], run[i]);
    ++filled;
  }
}

void GameBoard::compactRow(int row, bool towardLeft, int fromColumn, int toColumn) {
  std::vector<int> run;
  for (int c = fromColumn; c <= toColumn; ++c) run.push_back(cellAt(row, c));
  // compactRun fills from run[0], so the end that the tiles move toward has to come first.
  if (!towardLeft) std::reverse(run.begin(), run.end());
  compactRun(run);
}

void GameBoard::compactColumn(int column, bool towardTop, int fromRow, int toRow) {
  std::vector<int> run;
  for (int r = fromRow; r <= toRow; ++r) run.push_back(cellAt(r, column));
  if (!towardTop) std::reverse(run.begin(), run.end());
  compactRun(run);
}

void GameBoard::handleLevel13Or14DependPart(int quadrant, GridPoint cell, int halfWidth, int halfHeight) {
  // Level 13 runs toward the centre inside the quadrant, level 14 toward the nearest corner.
  static const int kTowardCentre[5][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  // In quadrant 1 level 13 steps by (1, 1), down and right, and level 14 by (-1, -1).
  const int sign = level == 13 ? 1 : -1;
  const int dRow = sign * kTowardCentre[quadrant][0];
  const int dColumn = sign * kTowardCentre[quadrant][1];
  std::vector<int> run;
  int row = static_cast<int>(cell.row);
  int column = static_cast<int>(cell.column);
  // The pair's cell is first in the run, so the tiles slide back toward it, against the direction
  // of the walk.
  while (row >= 1 && column >= 1 && row <= height - 2 && column <= width - 2) {
    const GridPoint here{static_cast<float>(row), static_cast<float>(column)};
    // Level 14 needs no such check: walking outward from a quadrant meets the border before
    // another quadrant.
    if (level == 13 && quadrantOf(here, halfWidth, halfHeight) != quadrant) break;
    run.push_back(cellAt(row, column));
    row += dRow;
    column += dColumn;
  }
  compactRun(run);
}

// Expects the pair's cells to be emptied already, as setClick does; a mode outside 1 to 15 moves
// nothing, but the refresh is still sent.
void GameBoard::dropZunkel(int mode, int first, int second) {
  if (!isPlayfield(first) || !isPlayfield(second)) {
    sendUI(HANDLE_REFRESH, -1, -1, {});
    return;
  }
  const int W = width;
  const int H = height;
  const int halfW = W / 2;
  const int halfH = H / 2;
  // A pair that shares a row or column leaves one entry after the duplicates go, so that line is
  // compacted once.
  std::vector<int> rows = {first / W, second / W};
  std::vector<int> columns = {first % W, second % W};
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());

  switch (mode) {
    case 1:
    case 2:
      for (int r : rows) compactRow(r, mode == 1, 1, W - 2);
      break;
    case 3:
    case 4:
      for (int c : columns) compactColumn(c, mode == 3, 1, H - 2);
      break;
    case 5:
    case 6:
      for (int c : columns) {
        // Mode 5 closes both halves toward the middle, mode 6 away from it. With H 10 the halves
        // are rows 1 to 4 and 5 to 8.
        compactColumn(c, mode == 6, 1, halfH - 1);
        compactColumn(c, mode == 5, halfH, H - 2);
      }
      break;
    case 7:
    case 8:
      for (int r : rows) {
        compactRow(r, mode == 8, 1, halfW - 1);
        compactRow(r, mode == 7, halfW, W - 2);
      }
      break;
    case 9:
    case 10:
      // Mode 9 sends upper rows left and lower rows right; mode 10 does the reverse.
      for (int r : rows) compactRow(r, (r < halfH) == (mode == 9), 1, W - 2);
      break;
    case 11:
    case 12:
      for (int c : columns) compactColumn(c, (c < halfW) == (mode == 11), 1, H - 2);
      break;
    case 13:
    case 14:
      // The handler takes its direction from level, not from mode, so both must agree.
      if (level == mode) {
        const ZunkelObject& a = cells[first];
        const ZunkelObject& b = cells[second];
        const int quadrantA = quadrantOf(a.rowColumn, halfW, halfH);
        const int quadrantB = quadrantOf(b.rowColumn, halfW, halfH);
        handleLevel13Or14DependPart(quadrantA, a.rowColumn, halfW, halfH);
        handleLevel13Or14DependPart(quadrantB, b.rowColumn, halfW, halfH);
      }
      break;
    case 15:
      for (int r : rows) compactRow(r, r % 2 == 0, 1, W - 2);
      break;
    default:
      break;
  }
  sendUI(HANDLE_REFRESH, -1, -1, {});
}
