// GameBoardPath.cpp - the path test: two tiles join when a path of at most three straight
// segments through empty cells (the border included) links them. The sub-tests run in a fixed
// order; the first that succeeds decides which path is drawn.
#include <algorithm>
#include <cmath>

#include "board/GameBoard.h"

namespace {

constexpr int kSamePoint = 1024;
constexpr int kNotInLine = 1025;

}  // namespace

int GameBoard::countBetween(int r1, int c1, int r2, int c2) const {
  if (r1 == r2 && c1 == c2) return kSamePoint;
  int count = 0;
  if (r1 == r2) {
    const ZunkelObject* cell = &cells[std::min(c1, c2) + r1 * width];
    for (int n = std::abs(c2 - c1); n >= 0; --n, ++cell) count += cell->alive;
    return count;
  }
  if (c1 == c2) {
    const ZunkelObject* cell = &cells[c1 + std::min(r1, r2) * width];
    for (int n = std::abs(r2 - r1); n >= 0; --n, cell += width) count += cell->alive;
    return count;
  }
  return kNotInLine;
}

int GameBoard::countNumberObjectBetween(GridPoint from, GridPoint to) const {
  const int r1 = static_cast<int>(from.row);
  const int c1 = static_cast<int>(from.column);
  const int r2 = static_cast<int>(to.row);
  const int c2 = static_cast<int>(to.column);
  if (r1 == r2 && c1 == c2) return kSamePoint;
  if (r1 != r2 && c1 != c2) return kNotInLine;
  // Only the part of the segment inside the grid counts.
  auto inside = [this](int r, int c) { return r >= 0 && r < height && c >= 0 && c < width; };
  int count = 0;
  if (r1 == r2) {
    for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) count += inside(r1, c) && aliveAt(r1, c);
  } else {
    for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r) count += inside(r, c1) && aliveAt(r, c1);
  }
  return count;
}

bool GameBoard::checkLineY(int columnA, int columnB, int row, PathPoints* path) const {
  if (countBetween(row, columnA, row, columnB) >= 3) return false;
  *path = PathPoints{2, {cellAt(row, columnA), cellAt(row, columnB), -1, -1}};
  return true;
}

bool GameBoard::checkLineX(int rowA, int rowB, int column, PathPoints* path) const {
  if (countBetween(rowA, column, rowB, column) >= 3) return false;
  *path = PathPoints{2, {cellAt(rowA, column), cellAt(rowB, column), -1, -1}};
  return true;
}

// Z with a horizontal middle leg at a row between the two tiles.
int GameBoard::checkRectX(int first, int second, PathPoints* path) const {
  const int r1 = first / width, c1 = first % width;
  const int r2 = second / width, c2 = second % width;
  const bool firstIsLo = r1 <= r2;
  const int loR = firstIsLo ? r1 : r2, loC = firstIsLo ? c1 : c2;
  const int hiR = firstIsLo ? r2 : r1, hiC = firstIsLo ? c2 : c1;
  for (int k = loR + 1; k <= hiR; ++k) {
    // Once lo's own column is blocked, every lower row is blocked too.
    if (countBetween(loR, loC, k, loC) != 1) break;
    if (countBetween(k, loC, k, hiC) != 0) continue;
    if (k != hiR && countBetween(k, hiC, hiR, hiC) != 1) continue;
    *path = PathPoints{4, {first, cellAt(k, c1), cellAt(k, c2), second}};
    return k;
  }
  return -1;
}

// Z with a vertical middle leg at a column between the two tiles.
int GameBoard::checkRectY(int first, int second, PathPoints* path) const {
  const int r1 = first / width, c1 = first % width;
  const int r2 = second / width, c2 = second % width;
  const bool firstIsLo = c1 <= c2;
  const int loR = firstIsLo ? r1 : r2, loC = firstIsLo ? c1 : c2;
  const int hiR = firstIsLo ? r2 : r1, hiC = firstIsLo ? c2 : c1;
  for (int k = loC + 1; k <= hiC; ++k) {
    if (countBetween(loR, loC, loR, k) != 1) break;
    if (countBetween(loR, k, hiR, k) != 0) continue;
    if (k != hiC && countBetween(hiR, k, hiR, hiC) != 1) continue;
    *path = PathPoints{4, {first, cellAt(r1, k), cellAt(r2, k), second}};
    return k;
  }
  return -1;
}

// L or U below (+1) or above (-1); drawn from the upper tile to the lower one.
int GameBoard::checkMoreLineX(int first, int second, int direction, PathPoints* path) const {
  const int r1 = first / width, r2 = second / width;
  const int lo = r1 <= r2 ? first : second;
  const int hi = lo == first ? second : first;
  const int loR = lo / width, loC = lo % width;
  const int hiR = hi / width, hiC = hi % width;
  // The leg that leaves the rows between the tiles runs down lo's column (below) or up hi's (above).
  const int legColumn = direction > 0 ? loC : hiC;
  if (loR != hiR && countBetween(loR, legColumn, hiR, legColumn) != 1) return -1;

  const int cornerR = direction > 0 ? hiR : loR;
  const int cornerC = direction > 0 ? loC : hiC;
  if (countBetween(loR, loC, cornerR, cornerC) == 1 && countBetween(hiR, hiC, cornerR, cornerC) == 1) {
    *path = PathPoints{3, {lo, cellAt(cornerR, cornerC), hi, -1}};
    return cornerR;
  }

  const int start = direction > 0 ? hiR + 1 : loR - 1;
  for (int row = start; row >= 0 && row < height; row += direction) {
    if (aliveAt(row, loC) || aliveAt(row, hiC)) return -1;
    if (countBetween(row, loC, row, hiC) == 0) {
      *path = PathPoints{4, {lo, cellAt(row, loC), cellAt(row, hiC), hi}};
      return row;
    }
  }
  return -1;
}

// L or U to the right (+1) or the left (-1); drawn from the left tile to the right one.
int GameBoard::checkMoreLineY(int first, int second, int direction, PathPoints* path) const {
  const int c1 = first % width, c2 = second % width;
  const int lo = c1 <= c2 ? first : second;
  const int hi = lo == first ? second : first;
  const int loR = lo / width, loC = lo % width;
  const int hiR = hi / width, hiC = hi % width;
  const int legRow = direction > 0 ? loR : hiR;
  if (loC != hiC && countBetween(legRow, loC, legRow, hiC) != 1) return -1;

  const int cornerR = direction > 0 ? loR : hiR;
  const int cornerC = direction > 0 ? hiC : loC;
  if (countBetween(loR, loC, cornerR, cornerC) == 1 && countBetween(hiR, hiC, cornerR, cornerC) == 1) {
    *path = PathPoints{3, {lo, cellAt(cornerR, cornerC), hi, -1}};
    return cornerC;
  }

  const int start = direction > 0 ? hiC + 1 : loC - 1;
  for (int column = start; column >= 0 && column < width; column += direction) {
    if (aliveAt(loR, column) || aliveAt(hiR, column)) return -1;
    if (countBetween(loR, column, hiR, column) == 0) {
      *path = PathPoints{4, {lo, cellAt(loR, column), cellAt(hiR, column), hi}};
      return column;
    }
  }
  return -1;
}

bool GameBoard::findPath(int first, int second, PathPoints* path) const {
  const int size = width * height;
  if (first < 0 || second < 0 || first >= size || second >= size || first == second) return false;
  // Only standing tiles join; a stale type in an empty cell is no tile.
  if (!cells[first].alive || !cells[second].alive) return false;
  PathPoints found;
  const int r1 = first / width, c1 = first % width;
  const int r2 = second / width, c2 = second % width;
  const bool ok =
      (r1 == r2 && checkLineY(c1, c2, r1, &found)) || (c1 == c2 && checkLineX(r1, r2, c1, &found)) ||
      checkRectX(first, second, &found) >= 0 || checkRectY(first, second, &found) >= 0 ||
      checkMoreLineX(first, second, 1, &found) >= 0 || checkMoreLineX(first, second, -1, &found) >= 0 ||
      checkMoreLineY(first, second, 1, &found) >= 0 || checkMoreLineY(first, second, -1, &found) >= 0;
  if (ok && path != nullptr) *path = found;
  return ok;
}

bool GameBoard::checkCanConnectWithVector(int first, int second, bool draw) {
  const int size = width * height;
  if (first < 0 || second < 0 || first >= size || second >= size) return false;
  if (cells[first].type != cells[second].type) return false;
  PathPoints path;
  if (!findPath(first, second, &path)) return false;
  if (draw) reportPath(path);
  return true;
}

void GameBoard::reportPath(const PathPoints& path) {
  ZunkelPoint p[4];
  for (int i = 0; i < path.count; ++i) p[i] = cells[path.cells[i]].position;
  if (auto* versus = sceneAs<VersusBoardScene>()) {
    versus->drawLines(isAI, path.count, p[0], p[1], p[2], p[3]);
  } else if (auto* classic = sceneAs<ClassicBoardScene>()) {
    classic->drawLines(path.count, p[0], p[1], p[2], p[3]);
  }
}
