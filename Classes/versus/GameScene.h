// GameScene.h - the versus match scene: owns the player's board and the opponent's, shows what each
// decides, and runs the match's course: the countdown, the bars, the end rules and the hand-over to
// the result, pauses with the opponent's catch-up, and the support items.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardScene.h"
#include "board/GameBoard.h"
#include "board/ScheduleKeys.h"
#include "ui/BaseScene.h"
#include "ui/TileEffects.h"
#include "versus/GameMode.h"
#include "versus/MatchRules.h"

namespace engine {
class ProgressTimer;
}

class GameScene : public BaseScene, public VersusBoardScene {
 public:
  static constexpr const char* kSceneName = "GameScene";

  // A match in `mode`: both first boards are laid out and their intros run; the countdown follows
  // the player's intro and starts the match.
  static GameScene* createScene(GAME_MODE mode);
  // A score-mode match (the screen fixtures' plain factory).
  static GameScene* create() { return createScene(SOLO_SCORE_MODE); }
  // A network-checking scene: the base may already call its pause overrides inside its set-up, before
  // any board or bar exists.
  bool init() override { return init(SOLO_SCORE_MODE); }
  // The exit confirmation (the more bar's exit button); the match goes on under it.
  void onBack(engine::Ref* sender) override;
  void onExitConfirmed();
  ~GameScene() override;

  // The opponent's board is drawn at this scale inside "competitorScreen".
  static constexpr float kOpponentScale = 0.520362f;
  // Support items of each kind a player may spend in one match.
  static constexpr int kItemUsesPerMatch = 5;

  // Node names.
  static constexpr const char* kCompetitorScreen = "competitorScreen";
  static constexpr const char* kTileButtonPrefix = "tileButton|";            // and the cell index
  static constexpr const char* kOpponentTileButtonPrefix = "tileButtonAI|";  // and the cell index
  static constexpr const char* kHintEffect = TileEffects::kHintEffect;
  static constexpr const char* kVsBar = "vsBar";
  static constexpr const char* kTimeBarBackground = "timeBarBackground";
  static constexpr const char* kTimeBar = "timeBar";
  static constexpr const char* kUserScoreLabel = "userCurrentScoreLabel";
  static constexpr const char* kOpponentScoreLabel = "competitorCurrentScoreLabel";
  static constexpr const char* kDisableLayer = "disableLayer";
  static constexpr const char* kHintButton = "hintButton";
  static constexpr const char* kShuffleButton = "shuffleButton";
  static constexpr const char* kRemainingItemNumber = "remainingItemNumber";
  static constexpr const char* kWaitingLayer = "waittingLayer";
  static constexpr const char* kNetworkErrorPopup = "popup_network_error";
  static constexpr const char* kUserGiveUpButton = "waitLostButtonUser";
  static constexpr const char* kOpponentGiveUpButton = "waitLostButtonAI";
  static constexpr const char* kOpponentTickKey = ::kOpponentTickKey;
  static constexpr const char* kBackground = "background";
  static constexpr const char* kAnimal = "animal";
  static constexpr const char* kClickEffect = TileEffects::kClickEffect;
  static constexpr const char* kExplosionEffect = "explosionEffect";
  static constexpr const char* kMetalClickedEffect = "metalClickedEffect";
  static constexpr const char* kUserAvatarBg = "userAvatarBg";
  static constexpr const char* kCompetitorAvatarBg = "competitorAvatarBg";
  static constexpr const char* kMoreButton = "moreButton";
  static constexpr const char* kMoreBar = "moreBar";
  static constexpr const char* kLightOffButton = "lightOffButton";
  static constexpr const char* kSettingsButton = "settingsButton";
  static constexpr const char* kExitButton = "exitButton";
  static constexpr const char* kExitConfirmPopup = "exitConfirmPopup";
  static constexpr const char* kChatBox = "chatBox";
  static constexpr const char* kChatIconList = "chatIconList";
  static constexpr const char* kChatIconFormat = "icon%02d.png";
  static constexpr const char* kChatIconPicture = "chat_icons/ic_%02d.png";
  static constexpr const char* kSentChatIcon = "sentChatIcon";
  static constexpr const char* kBetMoneyLabel = "betMoneyLabel";
  static constexpr const char* kSoloLevelBg = "soloLevelBg";
  static constexpr float kLevelLabelWidth = 80.0f;  // the widest a level label is drawn
  static constexpr const char* kUserLevelLabel = "levelLabel01";
  static constexpr const char* kOpponentLevelLabel = "levelLabel02";
  static constexpr const char* kCountdownDigit = "countdownDigit";
  static constexpr int kChatReplyTag = 1152;
  static constexpr int kChatIconCount = 15;
  // The opponent's possible answers to a chat icon (1 to 15); `secondDraw` is the extra draw icons 1
  // and 2 take.
  static std::vector<int> chatReplyCandidates(int icon, int secondDraw);

  GAME_MODE getGameMode() const { return gameMode; }
  GameBoard* getGameBoard(bool isAI) const { return isAI ? aiBoard.get() : userBoard.get(); }
  bool isSideFinished(bool isAI) const { return matchEnd.isFinished(isAI); }
  int getScore(bool isAI) const { return isAI ? aiScore : userScore; }
  bool isMatchStarted() const { return matchStarted; }
  bool isMatchEnded() const { return matchEnd.isEnded(); }
  bool isPaused() const { return pauseClock.isPaused(); }
  float getPausedSeconds() const { return pauseClock.pausedSeconds(); }
  GameBoard::AI_TYPE getAIType() const { return aiType; }
  // The tile button of a cell: "tileButton|" on the scene, "tileButtonAI|" under "competitorScreen".
  engine::Node* getTileButton(int cell, bool isAI) const;
  // A side's time bar: the shared one in the score mode (either side), the side's own in the time mode.
  engine::ProgressTimer* getTimeBar(bool isAI) const;

  virtual int getPauseCount() const { return pauseCount; }
  virtual void setPauseCount(int count) { pauseCount = count; }
  virtual int getResumeCount() const { return resumeCount; }
  virtual void setResumeCount(int count) { resumeCount = count; }

  // A side's board: GameBoard(41, 12, 8, level, isAI), replacing that side's old one.
  void createGameBoard(int level, bool isAI);
  // The set-up's last step: both boards, each laid out with its intro.
  void initGameboardGUI();
  // A side's tile buttons for its current board, then the side's intro.
  void newLevelGame(bool isAI);

  // The press of one of the player's tile buttons: obstacles only sound, other tiles are clicked.
  void onTileButtonPressed(int cell);
  // One tile of a new board: its intro, and for the bottom-right tile (order 59) the callback.
  void showTileWithIntroAnimation(engine::Node* button, engine::Node* icon, const engine::Vec2& position,
                                  int row, int column, int order, std::function<void()> done,
                                  engine::Node* background, float scale, bool isAI);
  // The side's level label on the level plate.
  void updateLevelUI(bool isAI);
  // The selection effect of a tile button, and its end.
  void actionWhenClick(engine::Node* button, bool isAI);
  void removeClickEffect(engine::Node* button);
  // The burst of a broken wooden tile on the scene.
  void addWoodenBoxBreakingEffect(float x, float y);
  // The effects of a removed tile at its button, on the side's parent.
  void addRemovalEffects(engine::Node* button, bool isAI);
  // A touch on a side's tile (or the board's HANDLE_CLICK): flips the mark and tells that board.
  virtual void clickAction(int cell, bool isAI);
  // Removes the cell's tile on that side (breaking the standing wooden tiles next to it), scores it
  // and applies the overtaking rule.
  virtual void eatZunk(int cell, bool isAI);
  // Brings every tile of that side in line with its cell.
  virtual void refeshGame(bool isAI);
  // Ends the hint mark of a tile button (null: nothing).
  void removeHintEffect(engine::Node* button);
  // The live score of a side on the versus bar.
  void updateUserScore(int score, bool isUser);

  // --- the match's course
  // The player's first intro has ended: 3, 2, 1, then the match starts.
  void showStartCountdown();
  // A countdown digit has shown; 1 starts the match (now, or at the resume when paused).
  void startMatch(int n);
  // A later board's intro has ended: the side's bar restarts (time mode) and the side plays.
  void startLevelTimer(bool isAI);
  void onOpponentFirstTilesShown() {}
  void onMatchTimeUp();
  void onLevelTimeUp(bool isAI);
  void onTimeUpAfterResume(bool isAI);
  // The give-up button of the player's waiting overlay: a loss.
  void onGiveUpWaiting(bool isAI);
  // Chooses the opponent's strength from the profile and starts its loop.
  void autoSelectAI();
  // Covers a side whose time ran out.
  void addWaitingLayerWhenUserLostInSoloMode(bool isAI);

  // --- pauses
  void onPause(bool byNetwork) override;
  void onResume(bool byNetwork) override;
  // The network reports: the popup of the scene base, then a network pause or resume.
  void showFailedConnectionPopup() override;
  void removeFailedConnectionPopup() override;
  // The catch-up of the time away.
  void skipTimerPauseGame(float x);
  // Ends the match under the network-error popup.
  void stopMatchWithNetworkError();
  void onNetworkErrorConfirmed();

  // --- support items
  void onHintButtonPressed(engine::Node* sender);
  void onShuffleButtonPressed(engine::Node* sender);
  int getHintItemUsedNum() const { return hintItemUsedNum; }
  int getShuffleItemUsedNum() const { return shuffleItemUsedNum; }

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
  virtual void updateUIWhenLanguageChanged();
  virtual void updateUIWhenTileSetChanged();
  virtual void updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool third);
  // Five copies of `frame` fly into an item button after a purchase.
  void addSupportItemBurstEffect(engine::Node* button, const std::string& frame);

  // --- the more bar
  void onMoreButtonPressed(engine::Ref* sender);
  void onLightOffButtonPressed(engine::Ref* sender);
  void onSettingsButtonPressed(engine::Ref* sender);

  // --- the icon chat
  void onChatIconPressed(const std::string& picture, int icon);
  void replyWithAIChatIcon(int icon);
  // A one-off callback of this scene's scheduler: a pause that stops every action keeps it.
  void runBoardStepNextFrame(std::function<void()> step) override;

  // How long a board's intro lasts until the tile animations are in place.
  static constexpr float kIntroSeconds = 1.0f;

 protected:
  GameScene() = default;
  bool init(GAME_MODE mode);

  void initGUI();
  void initVsBarAndTimerBarGUI();
  void initSupportItemsGUI();
  void initCompetitorScreenAndChatBoxGUI();
  // A chat icon over an avatar of the versus bar for 1.8 s.
  void showChatIcon(const std::string& picture, const char* avatarName);
  // The end of a side's intro: the countdown, nothing, or the side's level start.
  void onLevelIntroEnded(bool isAI, bool firstBoard);
  // Runs a bar from `fromPercent` to 0 in `seconds`, then `onEnd`.
  void runBar(engine::ProgressTimer* bar, float fromPercent, float seconds, std::function<void()> onEnd);
  void startMatchNow();
  void startLevelNow(bool isAI);
  // The outcome of endGame: nothing, a side covered, or the hand-over.
  void applyOutcome(match_rules::MatchEnd::Outcome outcome, bool isAI);
  // The result replaces this scene; the match's clocks and the opponent stop first.
  void handOverResult(int result);
  void stopMatchClocks();
  // True when the pause took what was left of a bar and so ended the match.
  bool restartBarsAfterPause(float x, bool newBoard);
  void useItem(bool hint, engine::Node* sender);

  GAME_MODE gameMode = SOLO_TIME_MODE;
  std::unique_ptr<GameBoard> userBoard;
  std::unique_ptr<GameBoard> aiBoard;
  GameBoard::AI_TYPE aiType = GameBoard::AI_NORMAL;
  int userScore = 0;
  int aiScore = 0;
  match_rules::MatchEnd matchEnd{SOLO_TIME_MODE};
  match_rules::PauseClock pauseClock;
  bool userFirstLevel = true;
  bool aiFirstLevel = true;
  bool matchStarted = false;
  bool matchStartPending = false;     // the countdown ended under a pause
  bool levelStartPending[2] = {};     // a later board's intro ended under a pause (user, opponent)
  float barLength[2] = {0.0f, 0.0f};  // the length each level bar last ran with (user, opponent)
  int timeStep = match_rules::kTimeStep;
  std::vector<std::string> userTileImages;
  std::vector<std::string> aiTileImages;
  int userWoodType = 0;
  int userMetalType = 0;
  int aiWoodType = 0;
  int aiMetalType = 0;
  int64_t userLevelStart = 0;
  int64_t aiLevelStart = 0;
  int addingTimeItemUsedNum = 0;
  int shuffleItemUsedNum = 0;
  int hintItemUsedNum = 0;
  int pauseCount = 0;
  int resumeCount = 0;
  int nextFrameSteps = 0;                     // keys of the one-off board steps
  int showingEffect = 0;                      // the intro drawn for the board laid out last
  std::vector<engine::Node*> moreBarButtons;  // light off, settings, exit; children of the scene
};
