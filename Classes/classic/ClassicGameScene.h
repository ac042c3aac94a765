// ClassicGameScene.h - the classic level scene: owns the level's board and shows what it decides.
// This holds the board wiring and the operations the board calls; the level's screen fills them in.
#pragma once

#include <memory>
#include <vector>

#include "board/BoardScene.h"
#include "board/GameBoard.h"
#include "ui/BaseScene.h"

class ClassicGameScene : public BaseScene, public ClassicBoardScene {
 public:
  static constexpr const char* kSceneName = "ClassicGameScene";

  ENGINE_CREATE_FUNC(ClassicGameScene)
  // A network-checking scene: the base may already call its pause overrides inside its set-up.
  bool init() override;
  // The level screen fills it in.
  void onBack(engine::Ref* sender) override;
  ~ClassicGameScene() override;

  // One board per level attempt: GameBoard(41, columns + 2, 8, level, false).
  void createGameBoard(int level, int columns);
  GameBoard* getGameBoard() const { return gameBoard.get(); }

  // A touch on a tile (or the board's HANDLE_CLICK): flips the cell's mark and tells the board.
  virtual void clickAction(int cell);
  // Removes the cell's tile, breaking the standing wooden tiles next to it.
  virtual void eatZunk(int cell);
  // Brings every tile in line with its cell.
  virtual void refeshGame();

  // What the board asks of the scene.
  void drawLines(int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) override;
  void handelUIObject(HANDLE_STYLE style, int a, int b, const std::vector<int>& cells) override;
  void winLevel(int level) override;
  void endGame(int level) override;

 protected:
  ClassicGameScene() = default;

  std::unique_ptr<GameBoard> gameBoard;
};
