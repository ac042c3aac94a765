// ZunkelObject.h - one cell of a board: what stands in it and where the scene shows it.
#pragma once

#include <cstdint>

// A screen point in design units.
struct ZunkelPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct ZunkelSize {
  float width = 0.0f;
  float height = 0.0f;
};

// A place in the grid: row first, then column (whole numbers held as floats).
struct GridPoint {
  float row = 0.0f;
  float column = 0.0f;
};

// A plain record; the board owns it, the scenes read and write it through the board's pointers.
struct ZunkelObject {
  // 0 on the border; 1..typeCount an animal; typeCount + 1 wood; typeCount + 2 metal.
  // The value stays behind when the tile leaves (a stale type).
  int32_t type = 0;
  bool alive = true;
  ZunkelSize size;
  ZunkelPoint position;
  GridPoint rowColumn;
  int32_t index = 0;
  bool selected = false;

  float row() const { return rowColumn.row; }
  float column() const { return rowColumn.column; }
};
