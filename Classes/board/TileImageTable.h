// TileImageTable.h - the tile sets and the picture of every cell type in each.
#pragma once

#include <string>
#include <vector>

enum TILE_SET {
  TILE_SET_3D_ANIMALS = 1,
  TILE_SET_2D_ANIMALS = 2,
};

// 43 names; a cell of type t shows entry t - 1 (41 animals, then wood, then metal).
// Any value other than TILE_SET_3D_ANIMALS gives the 2D set.
const std::vector<std::string>& tileImageTable(int tileSet);
