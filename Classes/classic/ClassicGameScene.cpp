// ClassicGameScene.cpp - the classic scene's set-up, its side of the board protocol, the level
// timer and the end of the level.
#include "classic/ClassicGameScene.h"

#include "board/TileImageTable.h"
#include "classic/ClassicLosingLayer.h"
#include "classic/ClassicRunProgress.h"
#include "classic/ClassicScreenEffects.h"
#include "classic/ClassicWinScene.h"
#include "engine/actions/ActionInstant.h"
#include "engine/platform/Device.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Transition.h"
#include "manager/AnimationManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/ToastLayer.h"
#include "voq_lib/VOQButton.h"

namespace {

constexpr int kToastZ = 100;
// Used by eatZunk, so a matched pair asks for this vibration twice.
constexpr float kVibrateSeconds = 0.4f;
constexpr float kWinFadeSeconds = 1.0f;

}  // namespace

ClassicGameScene* ClassicGameScene::createScene() {
  auto* scene = new (std::nothrow) ClassicGameScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init());
}

ClassicGameScene::~ClassicGameScene() = default;

// The steps depend on each other: the clamped level chooses the board's columns, the loaded
// pictures give the wood and metal types, and the board is dealt last, once those types and the
// HUD exist.
bool ClassicGameScene::init() {
  if (!BaseScene::init(kSceneName, true)) return false;
  level = ClassicLevelRules::clampLevel(UserManager::getInstance()->getCurrentLevel());
  EventLoggerManager::getInstance()->logEvent("classic_scene_init",
                                              {services::analytics::Parameter("current_level", level)});
  loadTileImages();
  // Both types come from the size of the picture list, so loadTileImages has to run first. With 43
  // pictures, woodType is 42, the last index, and metalType is 43, one past the end, so metalType
  // must not be used as a plain index into tileImages.
  woodType = static_cast<int>(tileImages.size()) - 1;
  metalType = static_cast<int>(tileImages.size());
  initGUI();
  initGameboardGUI();
  return true;
}

// Any stored set other than the 3D animals falls back to the 2D ones, so an unexpected saved value
// still yields a picture list.
void ClassicGameScene::loadTileImages() {
  tileImages.clear();
  const TILE_SET set = UserManager::getInstance()->getTileSetType() == TILE_SET_3D_ANIMALS
                           ? TILE_SET_3D_ANIMALS
                           : TILE_SET_2D_ANIMALS;
  tileImages = tileImageTable(set);
}

void ClassicGameScene::initGameboardGUI() {
  createGameBoard(level, ClassicLevelRules::columnsForLevel(level));
  newLevelGame();
}

// The board is two cells wider and taller than the playable area, which leaves a one-cell border
// on each side. With 12 columns the width is 14, so row 1, column 1 is cell 15. cols is updated
// first because the cell arithmetic, tile scale and time limit read it.
void ClassicGameScene::createGameBoard(int boardLevel, int columns) {
  cols = columns;
  gameBoard = std::make_unique<GameBoard>(woodType - 1, cols + 2, rows + 2, boardLevel, false);
}

// Takes ownership of the board and drops the old one; null leaves the current game untouched. cols
// and rows are read back without the border before the tiles are laid out, so a board 14 wide
// gives 12 columns.
void ClassicGameScene::useBoard(std::unique_ptr<GameBoard> board) {
  if (board == nullptr) return;
  gameBoard = std::move(board);
  cols = gameBoard->getWidth() - 2;
  rows = gameBoard->getHeight() - 2;
  newLevelGame();
}

// startTime serves only the time reported when the level is won. It is separate from the level
// clock, which advances by frame time and can be stopped.
void ClassicGameScene::onEnter() {
  BaseScene::onEnter();
  startTime = HelperManager::getTime();
}

// --- the level timer

void ClassicGameScene::startTimer() {
  timerRunning = true;
  scheduleUpdate();
}

void ClassicGameScene::stopTimer() {
  timerRunning = false;
  unscheduleUpdate();
}

// The presence of a child named kLosingLayer is what marks the level as lost; no separate flag
// exists. A scene whose board has not been created yet still counts as in play.
bool ClassicGameScene::isInPlay() const {
  return !levelCleared && !awayTooLong && getChildByName(kLosingLayer) == nullptr &&
         (gameBoard == nullptr || !gameBoard->isFinished());
}

void ClassicGameScene::update(float dt) {
  if (timeBar == nullptr) return;
  // The limit is worked out from cols on every frame, so a board swapped in through useBoard gets
  // the time that suits its width.
  const ClassicLevelRules::LevelClock::Step step =
      clock.step(dt, ClassicLevelRules::timeLimitForColumns(cols));
  // The bar's particle only rides on the bar's end; the time runs out whether or not it is there.
  auto* particle = timeBar->getChildByName(kFillingBarEffect);
  const float barWidth = timeBar->getContentSize().width;
  if (step == ClassicLevelRules::LevelClock::Step::OutOfTime) {
    timeBar->setPercentage(0);
    if (particle != nullptr) particle->setPositionX(0);
    // Stopping before the layer appears keeps later frames from running the clock out again behind
    // it.
    stopTimer();
    showLosingLayer();
    return;
  }
  // used is the share of time gone. With 30 of 120 seconds elapsed it is 0.25, so the bar stands
  // at 75 percent and the particle sits at three quarters of its width.
  const float used = clock.elapsed / clock.timeLimit;
  timeBar->setPercentage(100.0f - used * 100.0f);
  if (particle != nullptr) particle->setPositionX(barWidth * (1.0f - used));
}

void ClassicGameScene::showLosingLayer() {
  // Both update and endGame come here, and the name set below is what lets this check keep a
  // second layer from being stacked on the first.
  if (getChildByName(kLosingLayer) != nullptr) return;
  if (ClassicLosingLayer* layer = ClassicLosingLayer::createLayer()) {
    layer->setName(kLosingLayer);
    addChild(layer, kEndLayerZ);
  }
}

// --- board wiring

void ClassicGameScene::clickAction(int cell) {
  // Toggles the selection: a second call on the same cell undoes the first. The board's state
  // changes even if the tile has no button, and setClick passes on the new value, so it has to
  // follow the toggle.
  if (cell < 1 || !gameBoard) return;
  ZunkelObject* zunkel = gameBoard->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  engine::Node* button = getTileButton(cell);
  if (zunkel->selected) {
    zunkel->selected = false;
    if (button != nullptr) {
      removeClickEffect(button);
      button->setScale(getTileScale());
    }
  } else {
    zunkel->selected = true;
    if (button != nullptr) actionWhenClick(button);
  }
  gameBoard->setClick(cell, zunkel->selected);
}

void ClassicGameScene::eatZunk(int cell) {
  if (UserManager::getInstance()->IsVibrationOn()) engine::Device::vibrate(kVibrateSeconds);
  if (cell < 1 || !gameBoard) return;
  // The board breaks the wood and removes the tile; the scene shows what left, wood first.
  const std::vector<int> gone = gameBoard->removeZunkAndBreakWood(cell);
  if (gone.empty()) return;
  // The last entry is the clicked tile itself, handled after the loop, so three entries mean two
  // wooden boxes and one tile.
  for (std::size_t i = 0; i + 1 < gone.size(); ++i) {
    engine::Node* button = getTileButton(gone[i]);
    if (button == nullptr) continue;
    SoundManager::playBreakingWoodendEffect();
    addWoodenBoxBreakingEffect(button->getPositionX(), button->getPositionY());
    button->setVisible(false);
  }

  engine::Node* button = getTileButton(cell);
  if (button != nullptr) {
    removeHintEffect(button);
    if (AnimationManager::getInstance() != nullptr) {
      AnimationManager::getInstance()->addParticleEffectToNode(
          this, "effects/clicked_effect_01.plist", button->getPosition(), 0, "particle/iap_eff_texture.png");
    }
    if (engine::Sprite* explosion = ClassicScreenEffects::frameSprite("effects/clicked_eff/sk_00.png")) {
      explosion->setName(kExplosionEffect);
      explosion->setPosition(button->getPosition());
      engine::Animation* frames = engine::AnimationCache::getInstance()->getAnimation("effect03");
      explosion->runAction(engine::Sequence::create(
          frames != nullptr ? engine::Animate::create(frames) : nullptr, engine::RemoveSelf::create()));
      addChild(explosion, 1000);
    }
  }
  SoundManager::playAteSoundEffect();
  // The button is hidden, not removed, so refeshGame can show the same button again if the board
  // says its tile is alive.
  if (button != nullptr) button->setVisible(false);
  // One point per removed tile, so a pair adds 2; wood broken along the way adds nothing.
  ++levelScore;
  updateUIWhenScoreChanged();
}

// Brings the buttons back in line with the board, which is the authority on which tiles are alive
// and what type they have. Only playable cells are walked.
void ClassicGameScene::refeshGame() {
  if (!gameBoard) return;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= cols; ++column) {
      // Row by row over the bordered width: with 12 columns, column 3 of row 2 is 3 + 2 * 14 = 31.
      const int cell = column + row * (cols + 2);
      const ZunkelObject* zunkel = gameBoard->getAtPosGameboard(cell);
      auto* button = dynamic_cast<VOQButton*>(getTileButton(cell));
      if (zunkel == nullptr || button == nullptr) continue;
      if (button->isVisible() != zunkel->alive) button->setVisible(zunkel->alive);
      setIconPicture(button, zunkel->type);
    }
  }
}

// The board's requests to the scene arrive here. Click and eat use the cells a and b, update uses
// only the list, and the remaining two ignore all of them.
void ClassicGameScene::handelUIObject(HANDLE_STYLE style, int a, int b, const std::vector<int>& cells) {
  switch (style) {
    case HANDLE_CLICK:
      clickAction(a);
      clickAction(b);
      break;
    case HANDLE_EAT:
      eatZunk(a);
      eatZunk(b);
      break;
    case HANDLE_UPDATE:
      for (int cell : cells) {
        if (cell < 1) continue;
        auto* button = dynamic_cast<VOQButton*>(getTileButton(cell));
        const ZunkelObject* zunkel = gameBoard ? gameBoard->getAtPosGameboard(cell) : nullptr;
        if (button == nullptr || zunkel == nullptr) continue;
        removeHintEffect(button);
        setIconPicture(button, zunkel->type);
      }
      break;
    case HANDLE_NEW_LEVEL:
      newLevelGame();
      break;
    case HANDLE_REFRESH:
      refeshGame();
      break;
  }
}

// --- the end of the level

void ClassicGameScene::winLevel(int clearedLevel) {
  auto* background = getChildByName(kTimeBarBackground);
  auto* bar = background != nullptr ? background->getChildByName<engine::ProgressTimer>(kTimeBar) : nullptr;
  // The stars are read from the bar, so without it nothing is stopped, logged or shown.
  if (bar == nullptr) return;
  // Stopped here, not left running through the fade: a level cleared in its last second is won.
  stopTimer();
  // Makes isInPlay false while this scene is still on display during the fade.
  levelCleared = true;
  const int stars = ClassicLevelRules::starsForBarPercent(bar->getPercentage());
  char event[48];
  // Levels count from 0 and the event name from 1, so board level 4 logs "classic_level_5_time".
  // The buffer holds the name with any int in it.
  std::snprintf(event, sizeof event, "classic_level_%d_time",
                (gameBoard ? gameBoard->getLevel() : clearedLevel) + 1);
  using services::analytics::Parameter;
  EventLoggerManager::getInstance()->logEvent(
      event, {Parameter("time", static_cast<int64_t>(HelperManager::getTime() - startTime)),
              Parameter("adding_time_clicked_num", addingTimeUses), Parameter("hint_clicked_num", hintUses),
              Parameter("shuffle_clicked_num", shuffleUses), Parameter("mode", "classic")});
  const int64_t bonus = ClassicLevelRules::bonusFor(stars, rows, cols);
  ClassicWinScene* win =
      ClassicWinScene::createScene(clearedLevel, stars, levelScore, static_cast<long>(bonus));
  if (win == nullptr) return;
  engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kWinFadeSeconds, win));
}

// Ending on the last level counts as a win and goes through winLevel, which stops the timer
// itself; ending on any other level shows the losing layer.
void ClassicGameScene::endGame(int endedLevel) {
  if (endedLevel == ClassicLevelRules::kLastLevel) {
    stopAllActions();
    winLevel(ClassicLevelRules::kLastLevel);
    return;
  }
  stopTimer();
  showLosingLayer();
}

// percent is on the bar's scale, where 100 is full. The clock is set before the timer starts,
// because the next update redraws the bar from the clock.
void ClassicGameScene::countinuesGame(int percent) {
  clock.continueAt(percent);
  if (timeBar != nullptr) timeBar->setPercentage(static_cast<float>(percent));
  startTimer();
}

void ClassicGameScene::checkNewHightScore() {
  stopAllActions();
  // Adds this attempt's points to the stored run score, for example 1200 + 84 = 1284. The cast
  // comes before the addition so the sum is made in 64 bits.
  const int64_t runScore = static_cast<int64_t>(UserManager::getInstance()->getCurrentScore()) + levelScore;
  // Settled before the menu is created, so the best score is dealt with even if the menu cannot be
  // made and this scene stays.
  const bool newBest = ClassicRunProgress::settleBestScore(runScore);
  MainMenuScene* menu = MainMenuScene::createScene();
  if (menu == nullptr) return;
  // On the new menu: a toast added to this scene would go with it at once.
  if (newBest) {
    const std::string message = TextFormat::format(
        LanguageManager::getInstance()->getStringForKey("STR_NEW_BEST_SCORE"), std::to_string(runScore));
    if (ToastLayer* toast = ToastLayer::createToastLayer(menu, message, ToastLayer::TOAST_GREEN,
                                                         ToastLayer::TOAST_TOP_CENTER)) {
      menu->addChild(toast, kToastZ);
    }
  }
  engine::Director::getInstance()->replaceScene(menu);
}
