// GameBoard.h - the model of one tile-connect board and the rules that run it through a level.
//
// Plain C++: the board decides, the scene shows. It reports to the registered game scene through
// the lookup of BoardScene.h and keeps its own model true whether or not a scene is there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardScene.h"
#include "board/ZunkelObject.h"

class GameBoard {
 public:
  // Corner points of a found path, ends included, in drawing order.
  struct PathPoints {
    int count = 0;
    int cells[4] = {-1, -1, -1, -1};
  };

  // Upper bound of reshuffles in a row before a connecting pair is placed by hand.
  static constexpr int kMaxReshuffles = 100;
  // Largest grid side accepted; larger (or smaller than 2) sizes are clamped.
  static constexpr int kMaxSide = 64;
  // Delay before the reshuffle lock of the versus scene lifts.
  static constexpr float kReshuffleLockSeconds = 0.8f;

  GameBoard(int typeCount, int width, int height, int level, bool isAI);
  virtual ~GameBoard();

  GameBoard(const GameBoard&) = delete;
  GameBoard& operator=(const GameBoard&) = delete;

  // A board laid out from given cell types (row-major, border included, 0 = empty cell).
  // Animal groups follow the ascending animal types, then wood, then metal. For tests, tools and
  // benchmarks that need a chosen position; null when the list does not fit the size.
  static std::unique_ptr<GameBoard> createFromTypes(int typeCount, int width, int height, int level,
                                                    bool isAI, const std::vector<int>& cellTypes);

  // --- cells and groups
  ZunkelObject* getAtPosGameboard(int index);  // null outside the grid
  const ZunkelObject* getAtPosGameboard(int index) const;
  std::vector<ZunkelObject*> getArrayZunkel();
  void swapTwoObject(int first, int second);
  void removeZunkInPosAndTypeList(int index);

  // --- path test
  bool checkCanConnectWithVector(int first, int second, bool draw);
  int countNumberObjectBetween(GridPoint from, GridPoint to) const;
  // The same test without the type check or any scene call; the found path goes to `path`.
  bool findPath(int first, int second, PathPoints* path) const;

  // --- selection, hint, reshuffle, level end
  void setClick(int cell, bool selected);
  void onValueGameBoardChange();
  // The search alone: recounts the animal tiles and finds the hint pair; never reshuffles and never
  // ends the level.
  void searchHint();
  void refreshGameboard();
  std::vector<int> getSuggestZunkel() const { return hintPair; }
  void newGameLevel();

  // Eats a cell: breaks every standing wooden tile on its four neighbours inside the playfield
  // (up, down, left, right), then removes the cell's own tile. Returns the cells that left, the
  // broken wood first and the cell last; empty when the cell had already gone. The scenes call it
  // from eatZunk and show the returned cells; only the board writes alive, types and groups.
  std::vector<int> removeZunkAndBreakWood(int cell);

  // --- slides
  void dropZunkel(int mode, int first, int second);
  int gravityMode() const { return level > 0 ? level % 16 : 0; }

  // Runs a step after a delay on the versus scene; the step does nothing once this board is gone.
  // Without a versus scene the step is dropped.
  void runDelayedStep(float delaySeconds, std::function<void()> step);

  // --- state read by the scenes and the opponent
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  int getLevel() const { return level; }
  bool isAIBoard() const { return isAI; }
  int getTilesLeft() const { return tilesLeft; }
  int getTypeCount() const { return typeCount; }
  int getWoodType() const { return woodType; }
  int getMetalType() const { return metalType; }
  int getWoodCount() const { return woodCount; }
  int getMetalCount() const { return metalCount; }
  int getObstacleKind() const { return obstacleKind; }
  bool isClosePairFound() const { return closePairFound; }
  bool isBoardBusy() const { return boardBusy; }
  void setBoardBusy(bool busy) { boardBusy = busy; }
  int getAISkipCount() const { return aiSkipCount; }
  void setAISkipCount(int pairs) { aiSkipCount = pairs; }
  const std::vector<int>& getGroupTypes() const { return groupTypes; }
  const std::vector<std::vector<int>>& getGroupCells() const { return groupCells; }
  const std::vector<int>& getSelection() const { return selection; }
  // The level has been reported as ended (won, finished, or moved on); input is ignored from then.
  bool isFinished() const { return finished; }

  bool isPlayfield(int index) const;
  bool isObstacleType(int type) const { return type == woodType || type == metalType; }

 private:
  struct Blank {};
  explicit GameBoard(Blank, int typeCount, int width, int height, int level, bool isAI);

  // dealing
  void createWoodAndMetal(int k);
  void init(int woodCount, int metalCount);
  void createArrayType();
  void createGameboard();
  void createCells();

  // groups
  int groupOfCell(int index, int* position) const;
  int animalGroupCount() const;

  // path sub-tests; each fills `path` on success
  int countBetween(int r1, int c1, int r2, int c2) const;
  bool aliveAt(int row, int column) const { return cells[column + row * width].alive; }
  int cellAt(int row, int column) const { return column + row * width; }
  bool checkLineX(int rowA, int rowB, int column, PathPoints* path) const;
  bool checkLineY(int columnA, int columnB, int row, PathPoints* path) const;
  int checkRectX(int first, int second, PathPoints* path) const;
  int checkRectY(int first, int second, PathPoints* path) const;
  int checkMoreLineX(int first, int second, int direction, PathPoints* path) const;
  int checkMoreLineY(int first, int second, int direction, PathPoints* path) const;
  void reportPath(const PathPoints& path);

  // play
  bool acceptsSelection(int cell) const;
  void shuffleOccupiedCells();
  void placeConnectingPair();
  void endLevel();
  // Sets boardBusy for kReshuffleLockSeconds; a later lock replaces an earlier one, whose step
  // then leaves the flag alone.
  void lockForReshuffle();

  // slides
  void compactRun(const std::vector<int>& run);
  void compactRow(int row, bool towardLeft, int fromColumn, int toColumn);
  void compactColumn(int column, bool towardTop, int fromRow, int toRow);
  void handleLevel13Or14DependPart(int quadrant, GridPoint cell, int halfWidth, int halfHeight);
  static int quadrantOf(GridPoint p, int halfWidth, int halfHeight);

  // scene calls
  // The registered scene, when it is of kind T (a classic or versus scene, or a step runner).
  template <class T>
  static T* sceneAs() {
    return dynamic_cast<T*>(currentBoardScene());
  }
  void sendUI(HANDLE_STYLE style, int a, int b, const std::vector<int>& cellList);

  int width = 0;
  int height = 0;
  std::vector<ZunkelObject> cells;  // never resized after dealing: the scenes keep pointers
  std::vector<int> groupTypes;
  std::vector<std::vector<int>> groupCells;
  int level = 0;
  std::vector<int> selection;
  std::vector<int> hintPair;
  bool isAI = false;
  int woodCount = 0;
  int metalCount = 0;
  int tilesLeft = 0;
  int obstacleKind = 0;
  int aiSkipCount = 0;
  int woodType = 0;
  int metalType = 0;
  int typeCount = 0;
  bool closePairFound = false;
  bool boardBusy = false;
  std::vector<int> metalCells;
  std::vector<int> woodCells;

  bool finished = false;
  int reshuffleLockGeneration = 0;  // the lock whose step may lift boardBusy
  // Delayed steps hold a weak handle on this; it dies with the board.
  std::shared_ptr<int> lifeToken = std::make_shared<int>(0);

  // --- computer opponent (GameBoardAI.cpp)
 public:
  // Strength of the opponent, fastest first.
  enum AI_TYPE { AI_EXPERT = 0, AI_HARD = 1, AI_NORMAL = 2, AI_EASY = 3, AI_BEGINNER = 4 };
  void setUpForAILoop(AI_TYPE type);
  void endAILoop();
  void setUpForAISkipLoop(int pairs);
  // One of the opponent's own moves is under way (the reshuffle lock is boardBusy, kept apart).
  bool isAIMoveBusy() const { return aiMoveLock != 0; }

 private:
  friend struct GameBoardAI;
  int aiMoveLock = 0;        // id of the move that holds the lock, 0 when free
  int aiMoveSerial = 0;      // last move id handed out
  int aiStepGeneration = 0;  // bumped to drop every pending step of the opponent's moves
  bool aiLoopSetUp = false;  // the loop has been set up on this board before
};
