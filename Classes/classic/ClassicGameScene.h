// ClassicGameScene.h - one attempt at one classic level: the board, its tiles, the HUD, the level
// timer, time away, and the way out to the level-cleared or out-of-time screen.
//
// One class over four files by concern: ClassicGameScene.cpp (set-up, board wiring, timer, end of
// the level), ClassicGameSceneTiles.cpp (tiles and their effects), ClassicGameSceneHud.cpp (HUD and
// support items), ClassicGameScenePause.cpp (background time and connectivity).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardScene.h"
#include "board/GameBoard.h"
#include "classic/ClassicLevelRules.h"
#include "classic/ClassicScreenEffects.h"
#include "engine/scene/ProgressTimer.h"
#include "ui/BaseScene.h"
#include "ui/TileEffects.h"

namespace engine::ui {
class Button;
}

class ClassicGameScene : public BaseScene, public ClassicBoardScene {
 public:
  static constexpr const char* kSceneName = "ClassicGameScene";
  // Node names.
  static constexpr const char* kTileButtonPrefix = "tileButton|";
  static constexpr const char* kAnimal = "animal";
  static constexpr const char* kClickEffect = TileEffects::kClickEffect;
  static constexpr const char* kHintEffect = TileEffects::kHintEffect;
  static constexpr const char* kBackground = "background";
  static constexpr const char* kShuffleButton = "shuffleButton";
  static constexpr const char* kHintButton = "hintButton";
  static constexpr const char* kAddingTimeButton = "addingTimeButton";
  static constexpr const char* kRemainingItemNumber = "remainingItemNumber";
  static constexpr const char* kAddIcon = "addIcon";
  static constexpr const char* kButtonIcon = "buttonIcon";
  static constexpr const char* kTimeBarBackground = "timeBarBackground";
  static constexpr const char* kTimeBar = "timeBar";
  static constexpr const char* kFillingBarEffect = "fillingBarEffect";
  static constexpr const char* kScoreBackground = "scoreBackground";
  static constexpr const char* kScoreLabel = "scoreLabel";
  static constexpr const char* kHandButton = "handButton";
  static constexpr const char* kHandIcon = "handIcon";
  static constexpr const char* kWaittingLayer = "waittingLayer";
  static constexpr const char* kExplosionEffect = "explosionEffect";
  static constexpr const char* kMetalClickedEffect = "metalClickedEffect";
  // Our own names for nodes the Parts leave unnamed.
  static constexpr const char* kMoreButton = "moreButton";
  static constexpr const char* kMoreBar = "moreBar";
  static constexpr const char* kLightOffButton = "lightOffButton";
  static constexpr const char* kSettingsButton = "settingsButton";
  static constexpr const char* kExitButton = "exitButton";
  static constexpr const char* kLevelBadge = "levelBadge";
  static constexpr const char* kLevelLabel = "levelLabel";
  static constexpr const char* kLosingLayer = "classicLosingLayer";
  static constexpr const char* kAwayTooLongPopup = "awayTooLongPopup";
  static constexpr const char* kExitConfirmPopup = ClassicScreenEffects::kExitConfirmPopup;
  // The user default of the light-off tutorial.
  static constexpr const char* kLightOffTutorialKey = "IS_LIGHT_OFF_TUTORIAL_ACTIVE";
  // Action tags.
  static constexpr int kHintPulseTag = TileEffects::kHintPulseTag;
  static constexpr int kSelectionPulseTag = TileEffects::kSelectionPulseTag;
  static constexpr int kPopupZ = 8;
  static constexpr int kEndLayerZ = 1000;
  static constexpr int kPauseZ = 5000;
  // Seconds an item of adding time gives back.
  static constexpr float kAddedSeconds = 20.0f;

  static ClassicGameScene* createScene();
  static ClassicGameScene* create() { return createScene(); }
  // A network-checking scene: the base may already call its pause overrides inside its set-up.
  bool init() override;
  ~ClassicGameScene() override;

  void onEnter() override;
  void update(float dt) override;

  // --- board wiring
  GameBoard* getGameBoard() const { return gameBoard.get(); }
  // One board per level attempt: GameBoard(41, columns + 2, 8, level, false).
  void createGameBoard(int boardLevel, int columns);
  // Plays `board` in place of the dealt one and lays its tiles out again (tests and tools that
  // need a chosen position).
  void useBoard(std::unique_ptr<GameBoard> board);
  virtual void clickAction(int cell);
  virtual void eatZunk(int cell);
  virtual void refeshGame();
  void drawLines(int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) override;
  void handelUIObject(HANDLE_STYLE style, int a, int b, const std::vector<int>& cells) override;
  void winLevel(int level) override;
  void endGame(int level) override;
  void countinuesGame(int percent);
  void checkNewHightScore();

  // --- tiles (ClassicGameSceneTiles.cpp)
  void newLevelGame();
  engine::Node* getTileButton(int cell) const;
  void onTileClicked(engine::Ref* sender);
  void actionWhenClick(engine::Node* tile);
  void removeClickEffect(engine::Node* tile);
  void actionWhenUseHintItem(engine::Node* tile);
  void removeHintEffect(engine::Node* tile);
  void addWoodenBoxBreakingEffect(float x, float y);

  // --- HUD (ClassicGameSceneHud.cpp)
  void initGUI();
  void onBack(engine::Ref* sender) override;
  void updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool addingTime);
  void updateUIWhenTileSetChanged();
  void updateUIWhenLanguageChanged();
  void updateUIWhenScoreChanged();
  void onMoreButtonClicked(engine::Ref* sender);
  void onLightOffClicked(engine::Ref* sender);
  void onSettingsClicked(engine::Ref* sender);
  void onShuffleItemClicked(engine::Ref* sender);
  void onHintItemClicked(engine::Ref* sender);
  void onAddingTimeItemClicked(engine::Ref* sender);
  void onExitConfirmed();

  // --- background time and connectivity (ClassicGameScenePause.cpp)
  void onPause(bool byNetwork) override;
  void onResume(bool byNetwork) override;
  void showFailedConnectionPopup() override;
  void removeFailedConnectionPopup() override;
  void onAwayTooLongConfirmed();

  // --- state read by the screens and tests
  int getLevel() const { return level; }
  int getColumns() const { return cols; }
  int getRows() const { return rows; }
  int getLevelScore() const { return levelScore; }
  float getTileScale() const { return ClassicLevelRules::tileScaleForColumns(cols); }
  const ClassicLevelRules::LevelClock& getClock() const { return clock; }
  bool isTimerRunning() const { return timerRunning; }
  int getShowingEffect() const { return showingEffect; }
  const std::vector<std::string>& getTileImages() const { return tileImages; }

 protected:
  ClassicGameScene() = default;

  void startTimer();
  void stopTimer();
  // The level goes on: not cleared, not out of time, not ended by a long absence.
  bool isInPlay() const;
  void showLosingLayer();
  void onTilesShown();
  void runTileShowingAction(engine::Node* tile, engine::Node* icon, int row, int column, int order,
                            const engine::Vec2& position, float scale);
  void setIconPicture(engine::Node* button, int type);
  void loadTileImages();
  void initGameboardGUI();
  void playIdleItemHint(engine::Node* addingTimeIcon);
  void addSupportItemFlyInEffect(engine::Node* button, const std::string& image);
  // Spends one of an item; false when none is left (the shop opened instead).
  bool spendSupportItem(engine::Ref* sender, const char* event, int count, void (*store)(int), int* uses);

  int levelScore = 0;
  int rows = ClassicLevelRules::kRows;
  int cols = 12;
  int level = 0;
  std::unique_ptr<GameBoard> gameBoard;
  ClassicLevelRules::LevelClock clock;
  engine::ProgressTimer* timeBar = nullptr;
  int showingEffect = 0;
  std::vector<std::string> tileImages;
  int woodType = 0;
  int metalType = 0;
  std::vector<engine::ui::Button*> moreBarButtons;
  int addingTimeUses = 0;
  int shuffleUses = 0;
  int hintUses = 0;
  int64_t startTime = 0;
  double pausedAt = 0.0;  // steady clock, seconds
  int pauseDepth = 0;
  bool timerRunning = false;
  bool timerStoppedByConnection = false;
  bool levelCleared = false;
  bool awayTooLong = false;
};
