// GameBoardPlay.cpp - a board through a level: selections, removing a pair, the hint search,
// reshuffles and the end of the level, with the calls that let the scene show each step.
#include <algorithm>
#include <cstdlib>
#include <random>

#include "board/GameBoard.h"
#include "board/ReshuffleSeed.h"
#include "board/ScheduleKeys.h"
#include "engine/base/Log.h"

namespace {}  // namespace

void GameBoard::sendUI(HANDLE_STYLE style, int a, int b, const std::vector<int>& cellList) {
  if (auto* versus = sceneAs<VersusBoardScene>()) {
    versus->handelUIObject(style, isAI, a, b, cellList);
  } else if (auto* classic = sceneAs<ClassicBoardScene>()) {
    classic->handelUIObject(style, a, b, cellList);
  }
}

void GameBoard::runDelayedStep(float delaySeconds, std::function<void()> step) {
  auto* runner = sceneAs<BoardStepRunner>();
  if (runner == nullptr) return;
  std::weak_ptr<int> board = lifeToken;
  runner->runBoardStep(delaySeconds, [board, step = std::move(step)] {
    if (!board.expired()) step();
  });
}

// --- selection

bool GameBoard::acceptsSelection(int cell) const {
  if (finished || !isPlayfield(cell)) return false;
  const ZunkelObject& zunkel = cells[cell];
  if (!zunkel.alive || zunkel.type == 0 || isObstacleType(zunkel.type)) return false;
  return std::find(selection.begin(), selection.end(), cell) == selection.end();
}

void GameBoard::setClick(int cell, bool selected) {
  if (!selected) {
    selection.erase(std::remove(selection.begin(), selection.end(), cell), selection.end());
    return;
  }
  if (!acceptsSelection(cell)) return;
  selection.push_back(cell);
  if (selection.size() != 2) return;

  const int first = selection[0];
  const int second = selection[1];
  const bool joined = checkCanConnectWithVector(first, second, true);
  // Cleared before the scene is called: its deselecting calls come back into setClick.
  selection.clear();
  sendUI(HANDLE_CLICK, first, second, {});
  if (!joined) return;

  removeZunkInPosAndTypeList(first);
  removeZunkInPosAndTypeList(second);
  sendUI(HANDLE_EAT, first, second, {});
  // The scene eats the pair through removeZunkAndBreakWood; with no scene to show it, the board
  // eats it here, so the model never waits on a scene (a second call finds nothing left to do).
  removeZunkAndBreakWood(first);
  removeZunkAndBreakWood(second);
  dropZunkel(gravityMode(), first, second);
  onValueGameBoardChange();
}

std::vector<int> GameBoard::removeZunkAndBreakWood(int cell) {
  std::vector<int> left;
  if (!isPlayfield(cell) || !cells[cell].alive) return left;
  for (int neighbour : {cell - width, cell + width, cell - 1, cell + 1}) {
    if (!isPlayfield(neighbour)) continue;
    ZunkelObject& wood = cells[neighbour];
    if (!wood.alive || wood.type != woodType) continue;
    wood.alive = false;
    removeZunkInPosAndTypeList(neighbour);
    left.push_back(neighbour);
  }
  cells[cell].alive = false;
  removeZunkInPosAndTypeList(cell);  // nothing when the pair was already taken out of its group
  left.push_back(cell);
  return left;
}

// --- hint search

void GameBoard::searchHint() {
  hintPair.clear();
  closePairFound = false;
  tilesLeft = 0;
  const int animalGroups = animalGroupCount();
  for (int g = 0; g < animalGroups; ++g) {
    const std::vector<int>& list = groupCells[g];
    const int n = static_cast<int>(list.size());
    tilesLeft += n;
    if (closePairFound) continue;
    // The path rule is symmetric, so testing each unordered pair once, in list order, finds the
    // same hint as testing both orders.
    for (int i = 0; i < n && !closePairFound; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const int a = list[i];
        const int b = list[j];
        if (!checkCanConnectWithVector(a, b, false)) continue;
        const bool close = std::abs(a / width - b / width) < 3 && std::abs(a % width - b % width) < 3;
        if (hintPair.empty() || close) hintPair = {a, b};
        if (close) {
          closePairFound = true;
          break;
        }
      }
    }
  }
}

void GameBoard::onValueGameBoardChange() {
  if (finished) return;
  searchHint();
  if (!hintPair.empty()) return;
  if (tilesLeft > 0) {
    refreshGameboard();
    return;
  }
  endLevel();
}

// --- reshuffle

void GameBoard::shuffleOccupiedCells() {
  std::vector<int> occupied;
  for (const std::vector<int>& list : groupCells) occupied.insert(occupied.end(), list.begin(), list.end());

  std::mt19937 generator(nextReshuffleSeed());
  const int n = static_cast<int>(occupied.size());
  for (int i = 0; i + 1 < n; ++i) {
    std::uniform_int_distribution<int> draw(0, n - 1 - i);
    const int j = draw(generator);
    if (j > 0) std::swap(occupied[i], occupied[i + j]);
  }

  // Each group keeps its size and takes the next cells of the shuffled list; only types move.
  size_t next = 0;
  for (size_t g = 0; g < groupCells.size(); ++g) {
    for (int& index : groupCells[g]) {
      index = occupied[next++];
      cells[index].type = groupTypes[g];
    }
  }
  sendUI(HANDLE_UPDATE, 0, 0, occupied);
}

// Any two standing tiles can be joined (the two highest ones, over the top border at worst), so
// after too many unlucky reshuffles one same-type pair is placed on such two cells.
void GameBoard::placeConnectingPair() {
  std::vector<int> standing;
  for (int index = 0; index < width * height; ++index) {
    if (cells[index].alive) standing.push_back(index);
  }
  int x = -1;
  int y = -1;
  for (size_t i = 0; i < standing.size() && x < 0; ++i) {
    for (size_t j = i + 1; j < standing.size(); ++j) {
      if (!findPath(standing[i], standing[j], nullptr)) continue;
      x = standing[i];
      y = standing[j];
      break;
    }
  }
  int group = -1;
  for (int g = 0; g < animalGroupCount() && group < 0; ++g) {
    if (groupCells[g].size() >= 2) group = g;
  }
  if (x < 0 || group < 0) {
    engine::log("GameBoard: no pair can be placed");
    return;
  }

  std::vector<int> changed;
  for (int target : {x, y}) {
    if (groupOfCell(target, nullptr) == group) continue;
    const std::vector<int>& list = groupCells[group];
    const auto source = std::find_if(list.begin(), list.end(), [&](int c) { return c != x && c != y; });
    const int from = *source;  // the group has two cells and at most one of them is x or y
    swapTwoObject(target, from);
    changed.push_back(target);
    changed.push_back(from);
  }
  sendUI(HANDLE_UPDATE, 0, 0, changed);
}

void GameBoard::refreshGameboard() {
  if (finished) return;
  for (int attempt = 0; attempt < kMaxReshuffles; ++attempt) {
    shuffleOccupiedCells();
    searchHint();
    if (!hintPair.empty() || tilesLeft == 0) break;
  }
  if (hintPair.empty() && tilesLeft > 0) {
    engine::log("GameBoard: %d reshuffles found no pair; placing one", kMaxReshuffles);
    placeConnectingPair();
    searchHint();
  }
  // Holds the opponent off while the new tiles are shown.
  if (sceneAs<VersusBoardScene>() != nullptr) lockForReshuffle();
  if (hintPair.empty()) endLevel();
}

void GameBoard::lockForReshuffle() {
  boardBusy = true;
  const int generation = ++reshuffleLockGeneration;
  runDelayedStep(kReshuffleLockSeconds, [this, generation] {
    if (generation == reshuffleLockGeneration) boardBusy = false;
  });
}

// --- level end

void GameBoard::endLevel() {
  if (finished) return;
  if (auto* versus = sceneAs<VersusBoardScene>()) {
    if (level > 15) {
      finished = true;
      versus->endGame(level, isAI);
    } else {
      newGameLevel();
    }
  } else if (auto* classic = sceneAs<ClassicBoardScene>()) {
    finished = true;
    if (level > 83) {
      classic->endGame(level);
    } else {
      classic->winLevel(level);
    }
  }
}

void GameBoard::newGameLevel() {
  if (finished) return;
  ++level;
  auto* versus = sceneAs<VersusBoardScene>();
  if (versus == nullptr) return;
  finished = true;
  if (isAI) versus->unscheduleBoardCallback(kOpponentTickKey);
  // The scene replaces this board; that waits until the board's own calls have returned, so no
  // board code runs on a freed board.
  const bool side = isAI;
  std::weak_ptr<int> board = lifeToken;
  versus->runBoardStepNextFrame([board, versus, side] {
    if (!board.expired()) versus->nextLevelGame(side);
  });
}
