// GameScene.h - the versus match scene: owns the player's board and the opponent's, and shows
// what each decides. This holds the board wiring and the operations the boards call; the match's
// screen fills them in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardScene.h"
#include "board/GameBoard.h"
#include "engine/scene/Scene.h"

class GameScene : public engine::Scene, public VersusBoardScene {
 public:
  ENGINE_CREATE_FUNC(GameScene)
  bool init() override;
  ~GameScene() override;

  // A side's board: GameBoard(41, 12, 8, level, isAI), replacing that side's old one.
  void createGameBoard(int level, bool isAI);
  GameBoard* getGameBoard(bool isAI) const { return isAI ? aiBoard.get() : userBoard.get(); }
  bool isSideFinished(bool isAI) const { return isAI ? aiFinished : userFinished; }

  virtual int getPauseCount() const { return pauseCount; }
  virtual void setPauseCount(int count) { pauseCount = count; }
  virtual int getResumeCount() const { return resumeCount; }
  virtual void setResumeCount(int count) { resumeCount = count; }

  // A touch on a side's tile (or the board's HANDLE_CLICK): flips the mark and tells that board.
  virtual void clickAction(int cell, bool isAI);
  // Removes the cell's tile on that side, breaking the standing wooden tiles next to it.
  virtual void eatZunk(int cell, bool isAI);
  // Brings every tile of that side in line with its cell.
  virtual void refeshGame(bool isAI);

  // The opponent's hint item on one of its tile buttons (null: nothing), and its item counters.
  virtual void actionWhenUseHintItem(engine::Node* button, bool opponent);
  virtual void updateUIWhenSupportItemOfAIChanged(bool hint, bool shuffle, bool third);

  // What the boards ask of the scene.
  void drawLines(bool isAI, int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) override;
  void handelUIObject(HANDLE_STYLE style, bool isAI, int a, int b, const std::vector<int>& cells) override;
  void endGame(int level, bool isAI) override;
  void nextLevelGame(bool isAI) override;
  void unscheduleBoardCallback(const std::string& key) override;
  // A delay, then the call, as an action sequence on this scene.
  void runBoardStep(float delaySeconds, std::function<void()> step) override;

 protected:
  GameScene() = default;

  std::unique_ptr<GameBoard> userBoard;
  std::unique_ptr<GameBoard> aiBoard;
  bool userFinished = false;
  bool aiFinished = false;
  int pauseCount = 0;
  int resumeCount = 0;
};
