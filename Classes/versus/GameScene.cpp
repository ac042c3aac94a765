// GameScene.cpp - the versus scene's set-up, its two boards and the board protocol for both: clicks,
// removals with scoring, level progression. The board view, HUD, opponent panel and the match's course
// (start, bars, end rules, pauses) have files of their own.
#include "versus/GameScene.h"

#include <cstdio>

#include "board/AIOpponentState.h"
#include "board/AnimalTypes.h"
#include "board/TileImageTable.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/platform/Device.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "versus/VersusOutsideCalls.h"

namespace {

constexpr int kBoardWidth = 12;
constexpr int kBoardHeight = 8;

// The name is the only link between a cell and its button: cell 14 is "tileButton|14" for the
// player and "tileButtonAI|14" for the opponent.
std::string tileButtonName(int cell, bool isAI) {
  return (isAI ? GameScene::kOpponentTileButtonPrefix : GameScene::kTileButtonPrefix) + std::to_string(cell);
}

}  // namespace

GameScene* GameScene::createScene(GAME_MODE mode) {
  GameScene* scene = new (std::nothrow) GameScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init(mode));
}

GameScene::~GameScene() = default;

bool GameScene::init(GAME_MODE mode) {
  if (!BaseScene::init(kSceneName, true)) return false;
  gameMode = mode;
  // Built again here because the member's default assumes the time mode.
  matchEnd = match_rules::MatchEnd(mode);
  resetAIOpponentState();

  userTileImages = tileImageTable(UserManager::getInstance()->getTileSetType());
  // The two obstacle types are the last two numbers of the image table: with 41 images, metal is
  // 41 and wood 40.
  userMetalType = static_cast<int>(userTileImages.size());
  userWoodType = userMetalType - 1;
  // The opponent's pictures are drawn once per match, whatever the player's setting.
  aiTileImages = tileImageTable(engine::random_int(1, 10) < 8 ? TILE_SET_3D_ANIMALS : TILE_SET_2D_ANIMALS);
  // The opponent's obstacle numbers come from the player's table, so both picture sets must hold
  // the same number of images.
  aiWoodType = userWoodType;
  aiMetalType = userMetalType;
  timeStep = match_rules::kTimeStep;
  // Reset after the base set-up, which may already have called the pause overrides, so the counts
  // start at zero here.
  pauseCount = 0;
  resumeCount = 0;

  initGUI();
  return true;
}

void GameScene::initGameboardGUI() {
  userLevelStart = aiLevelStart = HelperManager::getTime();
  // Each board has to exist before newLevelGame makes the tile buttons for it.
  createGameBoard(0, false);
  newLevelGame(false);
  createGameBoard(0, true);
  newLevelGame(true);
}

void GameScene::createGameBoard(int level, bool isAI) {
  std::unique_ptr<GameBoard>& side = isAI ? aiBoard : userBoard;
  // The new board is fully built before the old one is destroyed. Pointers taken earlier from
  // getGameBoard for this side dangle afterwards.
  side = std::make_unique<GameBoard>(kAnimalTypeCount, kBoardWidth, kBoardHeight, level, isAI);
}

engine::Node* GameScene::getTileButton(int cell, bool isAI) const {
  const engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  return parent != nullptr ? parent->getChildByName(tileButtonName(cell, isAI)) : nullptr;
}

engine::ProgressTimer* GameScene::getTimeBar(bool isAI) const {
  const engine::Node* bar = getChildByName(kVsBar);
  if (bar == nullptr) return nullptr;
  // In the time mode the player's bar is "timeBar0" inside "timeBarBackground0" and the opponent's
  // ends in 1. The score mode has no suffix, so both sides get the same bar.
  const std::string suffix = gameMode == SOLO_SCORE_MODE ? "" : (isAI ? "1" : "0");
  const engine::Node* border = bar->getChildByName(kTimeBarBackground + suffix);
  return border != nullptr ? border->getChildByName<engine::ProgressTimer>(kTimeBar + suffix) : nullptr;
}

void GameScene::clickAction(int cell, bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  ZunkelObject* zunkel = board->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  // A toggle: a second click on the same tile takes the selection back.
  zunkel->selected = !zunkel->selected;
  if (engine::Node* button = getTileButton(cell, isAI)) {
    if (zunkel->selected) {
      actionWhenClick(button, isAI);
    } else {
      removeClickEffect(button);
      // Back to the side's resting size, since the opponent's buttons are drawn smaller than the
      // player's.
      button->setScale(isAI ? kOpponentScale : 1.0f);
    }
  }
  // The board is told even when no button was found, and only after the mark has flipped.
  board->setClick(cell, zunkel->selected);
}

void GameScene::eatZunk(int cell, bool isAI) {
  if (!isAI && UserManager::getInstance()->IsVibrationOn()) engine::Device::vibrate(0.4f);
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  // An already emptied cell stops here, so a repeated removal neither scores nor breaks wood
  // twice.
  if (board->getAtPosGameboard(cell) == nullptr) return;
  for (int broken : board->removeZunkAndBreakWood(cell)) {
    // The board's list can contain the removed cell itself, which gets its own effects below.
    if (broken == cell) continue;
    engine::Node* button = getTileButton(broken, isAI);
    if (!isAI) {
      SoundManager::playBreakingWoodendEffect();
      if (button != nullptr) addWoodenBoxBreakingEffect(button->getPositionX(), button->getPositionY());
    }
    // Buttons are hidden, not removed, so a lookup by name still finds them.
    if (button != nullptr) button->setVisible(false);
  }
  if (!isAI) SoundManager::playAteSoundEffect();
  if (engine::Node* button = getTileButton(cell, isAI)) {
    removeHintEffect(button);
    removeClickEffect(button);
    button->setVisible(false);
    addRemovalEffects(button, isAI);
  }
  // A reference, so the increment lands in the side's own member. Each tile counts one point, a
  // matched pair two; broken wood adds none.
  int& score = isAI ? aiScore : userScore;
  ++score;
  updateUserScore(score, !isAI);
  // Overtaking a finished side ends the match; the rules make the pair's second tile a no-op.
  if (matchEnd.overtakes(isAI, userScore, aiScore)) endGame(0, isAI);
}

bool GameScene::spendOpponentHintItem() {
  // This is a copy, so the lowered count must be written back with setAIPlayer. With no item left
  // nothing changes and the caller gets false.
  AIPlayer record = UserManager::getInstance()->getAIPlayer();
  if (record.hintItemNum < 1) return false;
  record.hintItemNum -= 1;
  UserManager::getInstance()->setAIPlayer(record);
  return true;
}

void GameScene::handelUIObject(HANDLE_STYLE style, bool isAI, int a, int b, const std::vector<int>& cells) {
  switch (style) {
    case HANDLE_CLICK:
      clickAction(a, isAI);
      clickAction(b, isAI);
      break;
    case HANDLE_EAT:
      eatZunk(a, isAI);
      eatZunk(b, isAI);
      break;
    case HANDLE_UPDATE:
      for (int cell : cells) {
        // Entries below 1 stand for no cell and are skipped.
        if (cell >= 1) removeHintEffect(getTileButton(cell, isAI));
      }
      // The re-skin rule is the refresh's: the opponent's icons keep their scale.
      refeshGame(isAI);
      break;
    case HANDLE_REFRESH:
      refeshGame(isAI);
      break;
    case HANDLE_NEW_LEVEL:
      // Nothing to draw for this style; the change of board goes through nextLevelGame.
      break;
  }
}

void GameScene::nextLevelGame(bool isAI) {
  GameBoard* old = getGameBoard(isAI);
  if (old == nullptr || matchEnd.isEnded()) return;
  // The opponent's loop has to end while its board still exists, because the next call destroys
  // it.
  if (isAI) old->endAILoop();
  // The level is read before the old board goes. A board that calls this is itself destroyed here
  // and must not touch its members afterwards.
  createGameBoard(old->getLevel(), isAI);
  newLevelGame(isAI);
}

void GameScene::unscheduleBoardCallback(const std::string& key) { unschedule(key); }

void GameScene::scheduleBoardCallback(const std::string& key, std::function<void(float)> tick) {
  schedule(std::move(tick), key);
}

void GameScene::runBoardStep(float delaySeconds, std::function<void()> step) {
  runAction(engine::Sequence::create(engine::DelayTime::create(delaySeconds),
                                     engine::CallFunc::create(std::move(step)), nullptr));
}

void GameScene::runBoardStepNextFrame(std::function<void()> step) {
  // The counter gives every step its own key, "boardStep|1", "boardStep|2" and so on, so steps
  // queued in the same frame don't collide in the scheduler.
  scheduleOnce([step = std::move(step)](float) { step(); }, 0.0f,
               "boardStep|" + std::to_string(++nextFrameSteps));
}
