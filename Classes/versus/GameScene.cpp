// GameScene.cpp - the versus scene's side of the board protocol, for both boards.
#include "versus/GameScene.h"

#include <cstdio>

#include "board/AIOpponentState.h"
#include "board/AnimalTypes.h"
#include "board/ScheduleKeys.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "manager/UserManager.h"

namespace {

constexpr int kBoardWidth = 12;
constexpr int kBoardHeight = 8;
constexpr float kTileWidth = 66.0f;
constexpr float kTileHeight = 70.0f;
constexpr int kHintPulseTag = 24;
const char* const kHintPicture = "effects/selected_effect_01.png";

std::string tileButtonName(int cell, bool isAI) {
  return (isAI ? GameScene::kOpponentTileButtonPrefix : GameScene::kTileButtonPrefix) + std::to_string(cell);
}

// A badge is a label, a text widget or a button's title.
void setBadgeText(engine::Node* badge, const std::string& text) {
  if (auto* label = dynamic_cast<engine::Label*>(badge)) {
    label->setString(text);
  } else if (auto* widget = dynamic_cast<engine::ui::Text*>(badge)) {
    widget->setString(text);
  } else if (auto* button = dynamic_cast<engine::ui::Button*>(badge)) {
    button->setTitleText(text);
  }
}

}  // namespace

GameScene::~GameScene() = default;

bool GameScene::init() {
  if (!BaseScene::init(kSceneName, true)) return false;
  engine::Node* competitor = engine::Node::create();
  competitor->setName(kCompetitorScreen);
  addChild(competitor);
  return true;
}

void GameScene::onBack(engine::Ref* /*sender*/) {}

void GameScene::createGameBoard(int level, bool isAI) {
  std::unique_ptr<GameBoard>& side = isAI ? aiBoard : userBoard;
  side = std::make_unique<GameBoard>(kAnimalTypeCount, kBoardWidth, kBoardHeight, level, isAI);
}

void GameScene::startMatch(GameBoard::AI_TYPE type) {
  resetAIOpponentState();
  aiType = type;
  userFinished = false;
  aiFinished = false;
  for (bool isAI : {false, true}) {
    createGameBoard(0, isAI);
    layOutLevel(isAI);
  }
}

engine::Node* GameScene::getTileButton(int cell, bool isAI) const {
  const engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  return parent != nullptr ? parent->getChildByName(tileButtonName(cell, isAI)) : nullptr;
}

void GameScene::layOutLevel(bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  if (board == nullptr || parent == nullptr) return;
  const int height = board->getHeight();
  for (ZunkelObject* cell : board->getArrayZunkel()) {
    // Border cells get a place too: drawn paths turn there.
    cell->size = ZunkelSize{kTileWidth, kTileHeight};
    cell->position =
        ZunkelPoint{(cell->column() + 0.5f) * kTileWidth, (height - 0.5f - cell->row()) * kTileHeight};
    if (!board->isPlayfield(cell->index)) continue;
    // One button per cell, made for the side's first board and reused for every later one.
    engine::Node* button = getTileButton(cell->index, isAI);
    if (button == nullptr) {
      button = engine::Node::create();
      button->setName(tileButtonName(cell->index, isAI));
      button->setContentSize(engine::Size(kTileWidth, kTileHeight));
      parent->addChild(button);
    }
    removeHintEffect(button);
    button->setPosition(engine::Vec2(cell->position.x, cell->position.y));
    button->setVisible(cell->alive);
  }
  playLevelIntro(isAI);
}

void GameScene::onLevelIntroFinished(bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (board == nullptr) return;
  board->onValueGameBoardChange();
  // The search may have ended the level (and so replaced the board) already.
  if (isAI && getGameBoard(true) == board && !board->isFinished()) board->setUpForAILoop(aiType);
}

void GameScene::clickAction(int cell, bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  ZunkelObject* zunkel = board->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  zunkel->selected = !zunkel->selected;
  board->setClick(cell, zunkel->selected);
}

void GameScene::eatZunk(int cell, bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  if (board->getAtPosGameboard(cell) == nullptr) return;
  for (int left : board->removeZunkAndBreakWood(cell)) {
    if (left == cell) continue;
    if (engine::Node* button = getTileButton(left, isAI)) button->setVisible(false);
  }
  if (engine::Node* button = getTileButton(cell, isAI)) {
    removeHintEffect(button);
    button->setVisible(false);
  }
}

void GameScene::refeshGame(bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (board == nullptr) return;
  for (ZunkelObject* cell : board->getArrayZunkel()) {
    if (!board->isPlayfield(cell->index)) continue;
    if (engine::Node* button = getTileButton(cell->index, isAI)) button->setVisible(cell->alive);
  }
}

void GameScene::removeHintEffect(engine::Node* button) {
  if (button == nullptr) return;
  if (engine::Node* mark = button->getChildByName(kHintEffect)) button->removeChild(mark, true);
  button->stopAllActionsByTag(kHintPulseTag);
}

void GameScene::actionWhenUseHintItem(engine::Node* button, bool opponent) {
  if (button == nullptr) return;
  removeHintEffect(button);
  // A picture that is not there still leaves a mark to see.
  engine::Sprite* mark = engine::Sprite::create(kHintPicture);
  if (mark == nullptr) mark = engine::Sprite::create();
  if (mark == nullptr) return;
  mark->setName(kHintEffect);
  mark->setPosition(engine::Vec2(33.5f, button->getContentSize().height - 33.5f));
  if (engine::Animation* frames = engine::AnimationCache::getInstance()->getAnimation(kHintEffect)) {
    mark->runAction(engine::Animate::create(frames));
  }
  button->addChild(mark);
  const float scale = opponent ? kOpponentScale : 1.0f;
  engine::Action* pulse = engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(0.1f, scale), engine::ScaleTo::create(0.1f, scale * 0.95f), nullptr));
  pulse->setTag(kHintPulseTag);
  button->runAction(pulse);
}

bool GameScene::spendOpponentHintItem() {
  AIPlayer record = UserManager::getInstance()->getAIPlayer();
  if (record.hintItemNum < 1) return false;
  record.hintItemNum -= 1;
  UserManager::getInstance()->setAIPlayer(record);
  return true;
}

void GameScene::updateUIWhenSupportItemOfAIChanged(bool hint, bool shuffle, bool) {
  engine::Node* competitor = getChildByName(kCompetitorScreen);
  if (competitor == nullptr) return;
  const AIPlayer record = UserManager::getInstance()->getAIPlayer();
  auto show = [competitor](const char* buttonName, int count) {
    engine::Node* button = competitor->getChildByName(buttonName);
    engine::Node* badge = button != nullptr ? button->getChildByName(kRemainingItemNumber) : nullptr;
    if (badge == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof text, "%02d", count);
    setBadgeText(badge, text);
  };
  if (shuffle) show(kShuffleButton, record.shuffleItemNum);
  if (hint) show(kHintButton, record.hintItemNum);
}

void GameScene::drawLines(bool, int, ZunkelPoint, ZunkelPoint, ZunkelPoint, ZunkelPoint) {}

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
        if (cell >= 1) removeHintEffect(getTileButton(cell, isAI));
      }
      break;
    case HANDLE_REFRESH:
      refeshGame(isAI);
      break;
    case HANDLE_NEW_LEVEL:
      break;
  }
}

void GameScene::endGame(int, bool isAI) {
  unschedule(kOpponentTickKey);
  (isAI ? aiFinished : userFinished) = true;
}

void GameScene::nextLevelGame(bool isAI) {
  GameBoard* old = getGameBoard(isAI);
  if (old == nullptr) return;
  if (isAI) unschedule(kOpponentTickKey);
  createGameBoard(old->getLevel(), isAI);
  layOutLevel(isAI);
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
  scheduleOnce([step = std::move(step)](float) { step(); }, 0.0f,
               "boardStep|" + std::to_string(++nextFrameSteps));
}
