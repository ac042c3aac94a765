// GameScene.h - the versus match scene: owns the player's board and the opponent's, and shows
// what each decides. This holds the board wiring, the operations the boards call and the tile
// buttons they are shown on; the match's screen fills in the rest.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardScene.h"
#include "board/GameBoard.h"
#include "ui/BaseScene.h"

class GameScene : public BaseScene, public VersusBoardScene {
 public:
  static constexpr const char* kSceneName = "GameScene";

  ENGINE_CREATE_FUNC(GameScene)
  // A network-checking scene: the base may already call its pause overrides inside its set-up.
  bool init() override;
  // The match screen fills it in.
  void onBack(engine::Ref* sender) override;
  ~GameScene() override;

  // The opponent's board is drawn at this scale inside "competitorScreen".
  static constexpr float kOpponentScale = 0.520362f;
  // Node names.
  static constexpr const char* kCompetitorScreen = "competitorScreen";
  static constexpr const char* kTileButtonPrefix = "tileButton|";            // and the cell index
  static constexpr const char* kOpponentTileButtonPrefix = "tileButtonAI|";  // and the cell index
  static constexpr const char* kHintEffect = "hintEffect";
  static constexpr const char* kHintButton = "hintButton";
  static constexpr const char* kShuffleButton = "shuffleButton";
  static constexpr const char* kRemainingItemNumber = "remainingItemNumber";

  // A side's board: GameBoard(41, 12, 8, level, isAI), replacing that side's old one.
  void createGameBoard(int level, bool isAI);
  GameBoard* getGameBoard(bool isAI) const { return isAI ? aiBoard.get() : userBoard.get(); }
  bool isSideFinished(bool isAI) const { return isAI ? aiFinished : userFinished; }

  // A new match: nothing of the last match's opponent timing carries over; both sides' first
  // boards (level 0) are dealt and laid out, and the opponent plays at `type`.
  void startMatch(GameBoard::AI_TYPE type);
  GameBoard::AI_TYPE getAIType() const { return aiType; }
  // A side's tile buttons for its current board, then the side's intro.
  void layOutLevel(bool isAI);
  // The side's tiles have been shown: its board searches its hint and, on the opponent's side,
  // the opponent starts.
  void onLevelIntroFinished(bool isAI);
  // The tile button of a cell: "tileButton|" on the scene, "tileButtonAI|" under "competitorScreen".
  engine::Node* getTileButton(int cell, bool isAI) const;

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
  // Ends the hint mark of a tile button (null: nothing).
  void removeHintEffect(engine::Node* button);

  // What the boards ask of the scene.
  void drawLines(bool isAI, int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) override;
  void handelUIObject(HANDLE_STYLE style, bool isAI, int a, int b, const std::vector<int>& cells) override;
  void endGame(int level, bool isAI) override;
  void nextLevelGame(bool isAI) override;
  void unscheduleBoardCallback(const std::string& key) override;
  void scheduleBoardCallback(const std::string& key, std::function<void(float)> tick) override;
  engine::Node* getOpponentTileButton(int cell) override { return getTileButton(cell, true); }
  // The hint mark on one of the tile buttons (null: nothing); `opponent` for the opponent's.
  void actionWhenUseHintItem(engine::Node* button, bool opponent) override;
  // The opponent record's item counts on "competitorScreen", as flagged; `third` is not used.
  void updateUIWhenSupportItemOfAIChanged(bool hint, bool shuffle, bool third) override;
  bool spendOpponentHintItem() override;
  // A delay, then the call, as an action sequence on this scene.
  void runBoardStep(float delaySeconds, std::function<void()> step) override;
  // What the settings popup and the shop ask after a change; the match screen fills them in.
  virtual void updateUIWhenLanguageChanged() {}
  virtual void updateUIWhenTileSetChanged() {}
  virtual void updateUIWhenSupportItemChanged(bool /*hint*/, bool /*shuffle*/, bool /*third*/) {}
  // A one-off callback of this scene's scheduler: a pause that stops every action keeps it.
  void runBoardStepNextFrame(std::function<void()> step) override;

 protected:
  GameScene() = default;

  // The side's intro; the match screen plays its animation and calls onLevelIntroFinished at its
  // end. Without one the level starts at once.
  virtual void playLevelIntro(bool isAI) { onLevelIntroFinished(isAI); }

  std::unique_ptr<GameBoard> userBoard;
  std::unique_ptr<GameBoard> aiBoard;
  GameBoard::AI_TYPE aiType = GameBoard::AI_NORMAL;
  bool userFinished = false;
  bool aiFinished = false;
  int pauseCount = 0;
  int resumeCount = 0;
  int nextFrameSteps = 0;  // keys of the one-off board steps
};
