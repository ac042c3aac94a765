// GameBoard.cpp - the board model: the grid, the obstacle patterns, dealing by groups of four,
// and the group lists that follow every tile.
#include "board/GameBoard.h"

#include <algorithm>
#include <set>

#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

// Clamps a side into the accepted range and logs when it had to; the name only labels the log
// line. At the lower bound of 2 the grid is all border, so the playfield is empty.
int clampSide(int side, const char* name) {
  const int clamped = std::clamp(side, 2, GameBoard::kMaxSide);
  if (clamped != side) engine::log("GameBoard: %s %d out of range, using %d", name, side, clamped);
  return clamped;
}

}  // namespace

// Sets sizes and type numbers but lays no cells; the dealing constructor and createFromTypes both
// start here and fill the grid their own way. Animals take types 1 to typeCount and the obstacles
// the next two: with 41 animals wood is 42 and metal 43.
GameBoard::GameBoard(Blank, int typeCount_, int width_, int height_, int level_, bool isAI_)
    : width(clampSide(width_, "width")),
      height(clampSide(height_, "height")),
      level(level_),
      isAI(isAI_),
      typeCount(std::max(typeCount_, 1)) {
  if (typeCount != typeCount_) engine::log("GameBoard: type count %d out of range, using 1", typeCount_);
  woodType = typeCount + 1;
  metalType = typeCount + 2;
}

GameBoard::GameBoard(int typeCount_, int width_, int height_, int level_, bool isAI_)
    : GameBoard(Blank{}, typeCount_, width_, height_, level_, isAI_) {
  // Levels 5, 10, 15 and so on deal obstacles. Level 0 also divides by 5, so it needs the separate
  // lower bound to get a plain board.
  if (level >= 1 && level % 5 == 0) {
    createWoodAndMetal(level / 5);
  } else {
    obstacleKind = 0;
    init(0, 0);
  }
}

GameBoard::~GameBoard() = default;

// The outermost ring of the grid is border and never holds a tile. On a board 16 wide, cell 17
// (row 1, column 1) is the first playfield cell.
bool GameBoard::isPlayfield(int index) const {
  if (index < 0 || index >= width * height) return false;
  const int row = index / width;
  const int column = index % width;
  return row >= 1 && row <= height - 2 && column >= 1 && column <= width - 2;
}

ZunkelObject* GameBoard::getAtPosGameboard(int index) {
  if (index < 0 || index >= static_cast<int>(cells.size())) return nullptr;
  return &cells[index];
}

const ZunkelObject* GameBoard::getAtPosGameboard(int index) const {
  if (index < 0 || index >= static_cast<int>(cells.size())) return nullptr;
  return &cells[index];
}

std::vector<ZunkelObject*> GameBoard::getArrayZunkel() {
  std::vector<ZunkelObject*> list;
  list.reserve(cells.size());
  for (ZunkelObject& cell : cells) list.push_back(&cell);
  return list;
}

// --- dealing

void GameBoard::createWoodAndMetal(int k) {
  // Cycles through kinds 1 to 5: level 25 gives k = 5 and kind 5, level 30 gives k = 6 and kind 1
  // again.
  obstacleKind = ((k - 1) % 5) + 1;
  const int H = height;
  const int W = width;
  woodCells.clear();
  metalCells.clear();
  switch (obstacleKind) {
    case 1:
      // Metal in the four playfield corners, with wood on the two playfield neighbours of each: 4
      // + 8 = 12 cells, which is three groups.
      metalCells = {cellAt(1, 1), cellAt(1, W - 2), cellAt(H - 2, 1), cellAt(H - 2, W - 2)};
      woodCells = {cellAt(1, 2),     cellAt(2, 1),     cellAt(1, W - 3),     cellAt(2, W - 2),
                   cellAt(H - 3, 1), cellAt(H - 2, 2), cellAt(H - 3, W - 2), cellAt(H - 2, W - 3)};
      break;
    case 2:
      // Two parallel diagonals of wood, one down from the top right corner, one up from the bottom
      // left. With H = 10 and W = 16 they run from (1,14) to (8,7) and from (8,1) to (1,8). When H
      // equals W both are the same line, and the duplicate test below rejects the pattern.
      for (int r = 1; r <= H - 2; ++r) woodCells.push_back(cellAt(r, W - 1 - r));
      for (int c = 1; c <= H - 2; ++c) woodCells.push_back(cellAt(H - 1 - c, c));
      break;
    case 3:
      for (int i = 1; i <= H - 2; ++i) metalCells.push_back(cellAt(i, i));
      for (int c = 1; c <= H - 2; ++c) metalCells.push_back(cellAt(H - 1 - c, W - 1 - c));
      break;
    default: {
      // Kinds 4 and 5 share one shape, the outer ring of the playfield, in wood or in metal.
      std::vector<int>& ring = obstacleKind == 4 ? woodCells : metalCells;
      for (int r = 1; r <= H - 2; ++r) {
        for (int c = 1; c <= W - 2; ++c) {
          if (r == 1 || r == H - 2 || c == 1 || c == W - 2) ring.push_back(cellAt(r, c));
        }
      }
      break;
    }
  }

  // The patterns are drawn for the sizes in use; on any other size a pattern may overlap itself,
  // leave the playfield or break the groups of four. Then the level deals without obstacles.
  std::set<int> distinct;
  bool fits = true;
  for (const std::vector<int>* list : {&woodCells, &metalCells}) {
    // The insert fails on a cell already listed, so overlaps within a list and between wood and
    // metal are both caught.
    for (int index : *list) fits = fits && isPlayfield(index) && distinct.insert(index).second;
  }
  const int pattern = static_cast<int>(woodCells.size() + metalCells.size());
  const int playfield = (width - 2) * (height - 2);
  if (!fits || pattern == 0 || pattern % 4 != 0 || pattern > playfield) {
    engine::log("GameBoard: obstacle pattern %d does not fit a %d x %d board; dealing none", obstacleKind,
                width, height);
    obstacleKind = 0;
    woodCells.clear();
    metalCells.clear();
  }
  init(static_cast<int>(woodCells.size()), static_cast<int>(metalCells.size()));
}

// The order matters: createArrayType needs the two counts, and createGameboard needs the group
// types and the empty group lists it prepares. The pattern lists must already match the counts.
void GameBoard::init(int woodCount_, int metalCount_) {
  woodCount = woodCount_;
  metalCount = metalCount_;
  groupTypes.clear();
  groupCells.clear();
  selection.clear();
  hintPair.clear();
  createArrayType();
  createGameboard();
}

// Chooses one type per group of four. A 14 x 8 playfield has 28 groups; 12 obstacle cells take the
// room of 3, leaving n = 25 animal groups. When there are fewer types than groups, random repeats
// fill up, so two groups can share a type.
void GameBoard::createArrayType() {
  const int groups = (width - 2) * (height - 2) / 4;
  std::vector<int> types;
  for (int t = 1; t <= typeCount; ++t) types.push_back(t);
  while (static_cast<int>(types.size()) < groups) types.push_back(engine::random_int(1, typeCount));

  const int obstacles = woodCount + metalCount;
  const int obstacleGroups = obstacles > 3 ? obstacles / 4 : 0;
  const int n = std::max(groups - obstacleGroups, 0);
  for (int i = 0; i < n; ++i) {
    // i + j never passes n - 1, so the shuffle only reorders the first n entries.
    const int j = engine::random_int(0, n - 1 - i);
    std::swap(types[i], types[i + j]);
  }

  groupTypes.assign(types.begin(), types.begin() + n);
  // Wood then metal go last, whatever their cell count; animalGroupCount and createGameboard find
  // the groups by this order.
  if (woodCount > 0) groupTypes.push_back(woodType);
  if (metalCount > 0) groupTypes.push_back(metalType);
  groupCells.assign(groupTypes.size(), {});
}

void GameBoard::createCells() {
  cells.assign(static_cast<size_t>(width) * height, ZunkelObject{});
  for (int index = 0; index < width * height; ++index) {
    ZunkelObject& cell = cells[index];
    cell.rowColumn = GridPoint{static_cast<float>(index / width), static_cast<float>(index % width)};
    cell.index = index;
    if (!isPlayfield(index)) {
      cell.type = 0;
      cell.alive = false;
    }
  }
}

void GameBoard::createGameboard() {
  createCells();
  const int animalGroups = animalGroupCount();
  const int woodGroup = woodCount > 0 ? animalGroups : -1;
  const int metalGroup = metalCount > 0 ? static_cast<int>(groupTypes.size()) - 1 : -1;

  // -1 marks a cell left to the animals; any other value is the obstacle group that owns it.
  std::vector<int> pattern(cells.size(), -1);
  for (int index : woodCells) pattern[index] = woodGroup;
  for (int index : metalCells) pattern[index] = metalGroup;

  std::vector<int> open;  // animal groups that still have tiles to place
  for (int g = 0; g < animalGroups; ++g) open.push_back(g);

  bool leftOver = false;
  for (int index = 0; index < width * height; ++index) {
    if (!isPlayfield(index)) continue;
    ZunkelObject& cell = cells[index];
    int group = pattern[index];
    if (group < 0) {
      if (open.empty()) {
        // Only on a playfield that is not a multiple of four: the remainder stays empty.
        cell.type = 0;
        cell.alive = false;
        leftOver = true;
        continue;
      }
      // Each animal cell goes to a random group with room, and a group leaves the draw with its
      // fourth tile. On a playfield that is a multiple of four, every animal group therefore ends
      // with exactly four tiles.
      const int pick = engine::random_int(0, static_cast<int>(open.size()) - 1);
      group = open[pick];
      if (groupCells[group].size() + 1 == 4) open.erase(open.begin() + pick);
    }
    cell.type = groupTypes[group];
    cell.alive = true;
    groupCells[group].push_back(index);
  }
  if (leftOver)
    engine::log("GameBoard: a %d x %d playfield is not a multiple of four", width - 2, height - 2);
}

std::unique_ptr<GameBoard> GameBoard::createFromTypes(int typeCount, int width, int height, int level,
                                                      bool isAI, const std::vector<int>& cellTypes) {
  // Sizes are refused here because the constructor would clamp them, and the list would no longer
  // match the grid.
  if (width < 2 || height < 2 || width > kMaxSide || height > kMaxSide || typeCount < 1) return nullptr;
  if (cellTypes.size() != static_cast<size_t>(width) * height) return nullptr;
  std::unique_ptr<GameBoard> board(new GameBoard(Blank{}, typeCount, width, height, level, isAI));
  board->createCells();

  // Unlike a dealt board, all tiles of one animal type form a single group here, however many
  // there are. The set yields them in ascending order.
  std::set<int> animals;
  for (int index = 0; index < width * height; ++index) {
    const int type = cellTypes[index];
    if (type < 0 || type > board->metalType) return nullptr;
    if (!board->isPlayfield(index)) {
      if (type != 0) return nullptr;
      continue;
    }
    if (type == board->woodType)
      ++board->woodCount;
    else if (type == board->metalType)
      ++board->metalCount;
    else if (type > 0)
      animals.insert(type);
  }
  board->groupTypes.assign(animals.begin(), animals.end());
  if (board->woodCount > 0) board->groupTypes.push_back(board->woodType);
  if (board->metalCount > 0) board->groupTypes.push_back(board->metalType);
  board->groupCells.assign(board->groupTypes.size(), {});

  for (int index = 0; index < width * height; ++index) {
    if (!board->isPlayfield(index)) continue;
    ZunkelObject& cell = board->cells[index];
    cell.type = cellTypes[index];
    cell.alive = cell.type != 0;
    if (!cell.alive) continue;
    // The search cannot fail: the first pass put every type found on the playfield into
    // groupTypes.
    const auto it = std::find(board->groupTypes.begin(), board->groupTypes.end(), cell.type);
    board->groupCells[it - board->groupTypes.begin()].push_back(index);
  }
  return board;
}

// --- groups

int GameBoard::animalGroupCount() const {
  return static_cast<int>(groupTypes.size()) - (woodCount > 0 ? 1 : 0) - (metalCount > 0 ? 1 : 0);
}

// Finds the group by the cell's current type, so call it before that type changes. Groups may
// share a type, so a miss in one list moves on to the next. An empty cell gives -1 and leaves
// position unwritten.
int GameBoard::groupOfCell(int index, int* position) const {
  const int type = cells[index].type;
  for (size_t g = 0; g < groupTypes.size(); ++g) {
    if (groupTypes[g] != type) continue;
    const std::vector<int>& list = groupCells[g];
    for (size_t p = list.size(); p-- > 0;) {
      if (list[p] != index) continue;
      if (position != nullptr) *position = static_cast<int>(p);
      return static_cast<int>(g);
    }
  }
  return -1;
}

// Swaps what stands on two cells, while index and rowColumn stay with the cell. One cell may be
// empty: it has no group, so only the tile's own entry is redirected.
void GameBoard::swapTwoObject(int first, int second) {
  if (!isPlayfield(first) || !isPlayfield(second) || first == second) return;
  // Find both places before writing, so two cells of one group cannot overwrite each other.
  int firstPos = -1;
  int secondPos = -1;
  const int firstGroup = groupOfCell(first, &firstPos);
  const int secondGroup = groupOfCell(second, &secondPos);
  if (firstGroup >= 0) groupCells[firstGroup][firstPos] = second;
  if (secondGroup >= 0) groupCells[secondGroup][secondPos] = first;
  // Must follow the group lookups above, which read the old types.
  std::swap(cells[first].type, cells[second].type);
  std::swap(cells[first].alive, cells[second].alive);
}

// Only takes the cell out of its group list; type and alive stay as they are. Call it while the
// cell still has its type, or the group is not found. A repeated call does nothing.
void GameBoard::removeZunkInPosAndTypeList(int index) {
  if (index < 0 || index >= width * height) return;
  int position = -1;
  const int group = groupOfCell(index, &position);
  if (group < 0) return;
  groupCells[group].erase(groupCells[group].begin() + position);
}
