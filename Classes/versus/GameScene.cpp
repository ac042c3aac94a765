// GameScene.cpp - the versus scene's set-up, its board view and the board protocol for both boards,
// and the support items. The match's course (start, bars, end rules, pauses) is GameSceneMatch.cpp.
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
constexpr float kTileWidth = 66.0f;
constexpr float kTileHeight = 70.0f;
constexpr int kHintPulseTag = 24;
constexpr int kBarZ = 4;
constexpr int kItemZ = 7;
const char* const kHintPicture = "effects/selected_effect_01.png";

std::string tileButtonName(int cell, bool isAI) {
  return (isAI ? GameScene::kOpponentTileButtonPrefix : GameScene::kTileButtonPrefix) + std::to_string(cell);
}

std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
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

// A sheet frame as a sprite; a frame that is not loaded gives an empty sprite of `size`, so the
// screen keeps its layout and names.
engine::Sprite* frameSprite(const std::string& frame, engine::Size size = engine::Size()) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite != nullptr) return sprite;
  sprite = engine::Sprite::create();
  if (sprite != nullptr) sprite->setContentSize(size);
  return sprite;
}

// A button of a sheet frame, sized so it can be touched whether the frame is loaded or not.
engine::ui::Button* frameButton(const std::string& frame, engine::Size size) {
  engine::ui::Button* button = engine::ui::Button::create();
  if (button == nullptr) return nullptr;
  button->loadTextures(frame, frame, frame, engine::ui::TextureResType::PLIST);
  button->setScale9Enabled(true);
  button->setContentSize(size);
  return button;
}

engine::Label* textLabel(const std::string& text, float size) {
  engine::Label* label = engine::Label::createWithTTF(text, "fonts/UVNNhanNang.ttf", size);
  if (label == nullptr) label = engine::Label::createWithSystemFont(text, "Arial", size);
  return label;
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
  matchEnd = match_rules::MatchEnd(mode);
  resetAIOpponentState();

  userTileImages = tileImageTable(UserManager::getInstance()->getTileSetType());
  userMetalType = static_cast<int>(userTileImages.size());
  userWoodType = userMetalType - 1;
  // The opponent's pictures are drawn once per match, whatever the player's setting.
  aiTileImages = tileImageTable(engine::random_int(1, 10) < 8 ? TILE_SET_3D_ANIMALS : TILE_SET_2D_ANIMALS);
  aiWoodType = userWoodType;
  aiMetalType = userMetalType;
  timeStep = match_rules::kTimeStep;
  pauseCount = 0;
  resumeCount = 0;

  initGUI();
  return true;
}

void GameScene::onBack(engine::Ref*) {}

void GameScene::initGUI() {
  const engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  engine::Sprite* background = frameSprite("menu_background_02.png", visible);
  background->setName("background");
  background->setOpacity(204);
  background->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
  addChild(background, 0);
  initVsBarAndTimerBarGUI();
  initSupportItemsGUI();
  engine::Sprite* competitor = frameSprite("gs/competitor_screen.png", engine::Size(440, 290));
  competitor->setName(kCompetitorScreen);
  competitor->setPosition(engine::Vec2(1002.0f, 900.0f - 382.2f));
  addChild(competitor, 1);
  initGameboardGUI();
}

void GameScene::initVsBarAndTimerBarGUI() {
  const engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  engine::Sprite* bar = frameSprite("gs/gs_vs_bar.png", engine::Size(806, 120));
  const float h = bar->getContentSize().height;
  bar->setName(kVsBar);
  bar->setPosition(engine::Vec2(origin.x + visible.width / 2, origin.y + visible.height - h / 2));
  addChild(bar, kBarZ);

  UserManager* user = UserManager::getInstance();
  const AIPlayer opponent = user->getAIPlayer();
  auto addText = [bar](const std::string& text, float x, float y, float size) {
    engine::Label* label = textLabel(text, size);
    label->setPosition(engine::Vec2(x, y));
    bar->addChild(label);
    return label;
  };
  addText(HelperManager::shortenUTF8String(user->getUserName(), 18), 238.0f, h - 34.5f, 19.0f);
  addText(HelperManager::shortenUTF8String(opponent.name, 18), 566.0f, h - 34.5f, 19.0f);
  addText(HelperManager::convertMoneyIntToStringKMB(user->getMoney()), 220.0f, h - 56.0f, 19.0f);
  addText(HelperManager::convertMoneyIntToStringKMB(user->getScore()), 292.5f, h - 56.0f, 19.0f);
  addText(HelperManager::convertMoneyIntToStringKMB(opponent.money), 586.0f, h - 56.0f, 19.0f);
  addText(HelperManager::convertMoneyIntToStringKMB(opponent.score), 515.5f, h - 56.0f, 19.0f);
  addText("0", 360.5f, h - 28.0f, 30.0f)->setName(kUserScoreLabel);
  addText("0", 442.5f, h - 28.0f, 30.0f)->setName(kOpponentScoreLabel);

  // A border holding a bar that fills from its left end, full at the start.
  auto addTimeBar = [bar](const std::string& suffix, float x, float y) {
    engine::Sprite* border = frameSprite("gs/progress_bar_border.png", engine::Size(300, 24));
    border->setName(kTimeBarBackground + suffix);
    border->setPosition(engine::Vec2(x, y));
    bar->addChild(border);
    engine::ProgressTimer* progress = engine::ProgressTimer::create(frameSprite("gs/progress_bar.png"));
    progress->setName(kTimeBar + suffix);
    progress->setType(engine::ProgressTimer::Type::BAR);
    progress->setMidpoint(engine::Vec2(0.0f, 0.5f));
    progress->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
    progress->setPercentage(100.0f);
    const engine::Size size = border->getContentSize();
    progress->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    border->addChild(progress);
  };
  if (gameMode == SOLO_SCORE_MODE) {
    addTimeBar("", bar->getContentSize().width / 2, h - 73.5f);
  } else {
    addTimeBar("0", 232.5f, h - 73.5f);
    addTimeBar("1", 573.5f, h - 73.5f);
  }
}

void GameScene::initSupportItemsGUI() {
  const engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  UserManager* user = UserManager::getInstance();
  // The item buttons appear when the match starts.
  auto addItem = [this](const char* name, const char* frame, int count, float x, float y, bool hint) {
    engine::ui::Button* button = frameButton(frame, engine::Size(74, 74));
    button->setName(name);
    button->setPosition(engine::Vec2(x, y));
    button->setVisible(false);
    button->addClickEventListener(
        [this, hint](engine::Ref* sender) { useItem(hint, dynamic_cast<engine::Node*>(sender)); });
    engine::ui::Button* badge = frameButton("gs/remaining_item_num.png", engine::Size(34, 24));
    badge->setName(kRemainingItemNumber);
    badge->setEnabled(false);
    badge->setTitleText(twoDigits(count));
    badge->setVisible(count > 0);
    badge->setPosition(engine::Vec2(62.0f, 64.0f));
    button->addChild(badge);
    addChild(button, kItemZ);
  };
  const float y = origin.y + visible.height - 37.0f - 8.0f;
  const float shuffleX = origin.x + 37.0f + 3.1f;
  addItem(kShuffleButton, "support_items/shuffle_bg.png", user->getShuffleItemNum(), shuffleX, y, false);
  addItem(kHintButton, "support_items/hint_bg.png", user->getHintItemNum(), shuffleX + 74.0f + 3.1f, y, true);
}

void GameScene::initGameboardGUI() {
  userLevelStart = aiLevelStart = HelperManager::getTime();
  createGameBoard(0, false);
  newLevelGame(false);
  createGameBoard(0, true);
  newLevelGame(true);
}

void GameScene::createGameBoard(int level, bool isAI) {
  std::unique_ptr<GameBoard>& side = isAI ? aiBoard : userBoard;
  side = std::make_unique<GameBoard>(kAnimalTypeCount, kBoardWidth, kBoardHeight, level, isAI);
}

engine::Node* GameScene::getTileButton(int cell, bool isAI) const {
  const engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  return parent != nullptr ? parent->getChildByName(tileButtonName(cell, isAI)) : nullptr;
}

engine::ProgressTimer* GameScene::getTimeBar(bool isAI) const {
  const engine::Node* bar = getChildByName(kVsBar);
  if (bar == nullptr) return nullptr;
  const std::string suffix = gameMode == SOLO_SCORE_MODE ? "" : (isAI ? "1" : "0");
  const engine::Node* border = bar->getChildByName(kTimeBarBackground + suffix);
  return border != nullptr ? border->getChildByName<engine::ProgressTimer>(kTimeBar + suffix) : nullptr;
}

void GameScene::newLevelGame(bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  if (board == nullptr || parent == nullptr) return;
  int64_t& levelStart = isAI ? aiLevelStart : userLevelStart;
  const int64_t now = HelperManager::getTime();
  char event[32];
  std::snprintf(event, sizeof event, isAI ? "ai_level_%d_time" : "level_%d_time", board->getLevel() + 1);
  EventLoggerManager::getInstance()->logEvent(
      event, {{"time", services::Variant::FromInt64(now - levelStart)},
              {"hint_clicked_num", services::Variant(hintItemUsedNum)},
              {"shuffle_clicked_num", services::Variant(shuffleItemUsedNum)},
              {"adding_time_clicked_num", services::Variant(addingTimeItemUsedNum)},
              {"game_mode", services::Variant(gameModeEventName(gameMode))}});
  levelStart = now;

  bool& firstLevel = isAI ? aiFirstLevel : userFirstLevel;
  const bool firstBoard = firstLevel;
  firstLevel = false;
  if (!isAI && firstBoard) {
    // Nothing is touched before the match starts.
    const engine::Director* director = engine::Director::getInstance();
    engine::ui::Button* blocker = engine::ui::Button::create();
    blocker->setName(kDisableLayer);
    blocker->setScale9Enabled(true);
    blocker->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    blocker->setContentSize(director->getVisibleSize());
    blocker->setPosition(director->getVisibleOrigin());
    addChild(blocker, 5);
  }

  const std::vector<std::string>& images = isAI ? aiTileImages : userTileImages;
  const int woodType = isAI ? aiWoodType : userWoodType;
  const int height = board->getHeight();
  engine::Node* lastTile = nullptr;
  for (ZunkelObject* cell : board->getArrayZunkel()) {
    const int row = cell->row();
    const int column = cell->column();
    const float x = isAI ? 24.656105f + 34.343895f * column : 78.5f + kTileWidth * column;
    const float y =
        isAI ? parent->getContentSize().height - 14.074657f - 36.425343f * row : 692.5f - kTileHeight * row;
    // Border cells get a place too: drawn paths turn there.
    cell->position = ZunkelPoint{x, y};
    cell->size = ZunkelSize{kTileWidth, kTileHeight};
    if (row < 1 || row > height - 2 || !board->isPlayfield(cell->index)) continue;
    // One button per cell, made for the side's first board and reused for every later one.
    auto* button = dynamic_cast<engine::ui::Button*>(getTileButton(cell->index, isAI));
    if (button == nullptr) {
      button = frameButton("gs/tile.png", engine::Size(kTileWidth, kTileHeight));
      button->setName(tileButtonName(cell->index, isAI));
      button->setPosition(engine::Vec2(x, y));
      if (isAI) {
        button->setScale(kOpponentScale);
        button->setEnabled(false);
      } else {
        const int index = cell->index;
        button->addClickEventListener([this, index](engine::Ref*) { onTileButtonPressed(index); });
      }
      parent->addChild(button, 0);
    }
    removeHintEffect(button);
    engine::Node* icon = button->getChildByName("animal");
    const int type = cell->type;
    const std::string picture = type >= 1 && type <= static_cast<int>(images.size()) ? images[type - 1] : "";
    if (icon != nullptr) button->removeChild(icon, true);
    icon = frameSprite(picture, engine::Size(kTileWidth, kTileHeight));
    icon->setName("animal");
    icon->setTag(100 + row);
    icon->setScale(type < woodType ? 0.5f : 1.0f);
    icon->setPosition(engine::Vec2(kTileWidth / 2, kTileHeight / 2));
    button->addChild(icon);
    button->setVisible(cell->alive);
    lastTile = button;
  }
  // The intro runs on the last tile's own node: pausing the scene's actions does not stop it.
  engine::CallFunc* ended =
      engine::CallFunc::create([this, isAI, firstBoard] { onLevelIntroEnded(isAI, firstBoard); });
  engine::Node* runner = lastTile != nullptr ? lastTile : parent;
  runner->runAction(engine::Sequence::create(engine::DelayTime::create(kIntroSeconds), ended, nullptr));
}

void GameScene::onLevelIntroEnded(bool isAI, bool firstBoard) {
  if (!firstBoard) {
    startLevelTimer(isAI);
  } else if (isAI) {
    onOpponentFirstTilesShown();
  } else {
    showStartCountdown();
  }
}

void GameScene::onTileButtonPressed(int cell) {
  SoundManager::playClickEffect();
  const GameBoard* board = getGameBoard(false);
  const ZunkelObject* zunkel = board != nullptr ? board->getAtPosGameboard(cell) : nullptr;
  if (zunkel == nullptr) return;
  // Obstacles are never selected.
  if (zunkel->type == userWoodType) {
    SoundManager::playClickedWoodenEffect();
    return;
  }
  if (zunkel->type == userMetalType) {
    SoundManager::playClickedMetalEffect();
    return;
  }
  clickAction(cell, false);
}

void GameScene::clickAction(int cell, bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  ZunkelObject* zunkel = board->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  zunkel->selected = !zunkel->selected;
  if (engine::Node* button = getTileButton(cell, isAI); button != nullptr && !zunkel->selected) {
    button->setScale(isAI ? kOpponentScale : 1.0f);
  }
  board->setClick(cell, zunkel->selected);
}

void GameScene::eatZunk(int cell, bool isAI) {
  if (!isAI && UserManager::getInstance()->IsVibrationOn()) engine::Device::vibrate(0.4f);
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  if (board->getAtPosGameboard(cell) == nullptr) return;
  for (int broken : board->removeZunkAndBreakWood(cell)) {
    if (broken == cell) continue;
    if (!isAI) SoundManager::playBreakingWoodendEffect();
    if (engine::Node* button = getTileButton(broken, isAI)) button->setVisible(false);
  }
  if (!isAI) SoundManager::playAteSoundEffect();
  if (engine::Node* button = getTileButton(cell, isAI)) {
    removeHintEffect(button);
    button->setVisible(false);
  }
  int& score = isAI ? aiScore : userScore;
  ++score;
  updateUserScore(score, !isAI);
  // Overtaking a finished side ends the match; the rules make the pair's second tile a no-op.
  if (matchEnd.overtakes(isAI, userScore, aiScore)) endGame(0, isAI);
}

void GameScene::updateUserScore(int score, bool isUser) {
  engine::Node* bar = getChildByName(kVsBar);
  engine::Node* label =
      bar != nullptr ? bar->getChildByName(isUser ? kUserScoreLabel : kOpponentScoreLabel) : nullptr;
  if (label == nullptr) return;
  setBadgeText(label, twoDigits(score));
  label->runAction(engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.25f, 1.5f)),
                                            engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f)),
                                            nullptr));
}

void GameScene::refeshGame(bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (board == nullptr) return;
  const std::vector<std::string>& images = isAI ? aiTileImages : userTileImages;
  for (ZunkelObject* cell : board->getArrayZunkel()) {
    if (!board->isPlayfield(cell->index)) continue;
    engine::Node* button = getTileButton(cell->index, isAI);
    if (button == nullptr) continue;
    button->setVisible(cell->alive);
    auto* icon = button->getChildByName<engine::Sprite>("animal");
    const int type = cell->type;
    if (icon == nullptr || type < 1 || type > static_cast<int>(images.size())) continue;
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(images[type - 1])) {
      icon->setSpriteFrame(picture->getSpriteFrame());
    }
    if (!isAI) icon->setScale(type < userWoodType ? 0.5f : 1.0f);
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
    if (badge != nullptr) setBadgeText(badge, twoDigits(count));
  };
  if (shuffle) show(kShuffleButton, record.shuffleItemNum);
  if (hint) show(kHintButton, record.hintItemNum);
}

void GameScene::useItem(bool hint, engine::Node* sender) {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent(
      hint ? "hint_item_clicked_num" : "shuffle_item_clicked_num",
      {{"game_mode", services::Variant(gameModeEventName(gameMode))}});
  if (sender == nullptr || userBoard == nullptr) return;
  UserManager* user = UserManager::getInstance();
  const int stored = hint ? user->getHintItemNum() : user->getShuffleItemNum();
  if (stored < 1) {
    VersusOutsideCalls::openShop(this, 11);
    return;
  }
  engine::Node* badge = sender->getChildByName(kRemainingItemNumber);
  if (badge == nullptr) return;
  int& used = hint ? hintItemUsedNum : shuffleItemUsedNum;
  if (used >= kItemUsesPerMatch) {
    const std::string limit =
        LanguageManager::getInstance()->getStringForKey("STR_LIMIT_ITEMS_IN_SOLO_MODES");
    VersusOutsideCalls::showToast(this, TextFormat::format(limit, kItemUsesPerMatch), false);
    return;
  }
  // A new board has no pair to mark until its intro has ended: such a press spends nothing.
  const std::vector<int> pair = userBoard->getSuggestZunkel();
  if (hint && pair.size() < 2) return;
  ++used;
  if (hint) {
    user->setHintItemNum(stored - 1, UserManager::SAVE_LOCAL_AND_SERVER);
  } else {
    user->setShuffleItemNum(stored - 1, UserManager::SAVE_LOCAL_AND_SERVER);
  }
  const int left = stored - 1;
  setBadgeText(badge, twoDigits(left));
  badge->runAction(engine::Sequence::create(
      engine::ScaleTo::create(0.125f, 1.2f), engine::ScaleTo::create(0.125f, 1.0f),
      engine::ScaleTo::create(0.125f, 1.2f), engine::ScaleTo::create(0.125f, 1.0f),
      engine::CallFunc::create([badge, left] { badge->setVisible(left > 0); }), nullptr));
  if (!hint) {
    userBoard->refreshGameboard();
    return;
  }
  for (int cell : pair) actionWhenUseHintItem(getTileButton(cell, false), false);
}

void GameScene::onHintButtonPressed(engine::Node* sender) { useItem(true, sender); }

void GameScene::onShuffleButtonPressed(engine::Node* sender) { useItem(false, sender); }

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
      refeshGame(isAI);
      break;
    case HANDLE_REFRESH:
      refeshGame(isAI);
      break;
    case HANDLE_NEW_LEVEL:
      break;
  }
}

void GameScene::nextLevelGame(bool isAI) {
  GameBoard* old = getGameBoard(isAI);
  if (old == nullptr || matchEnd.isEnded()) return;
  if (isAI) old->endAILoop();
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
  scheduleOnce([step = std::move(step)](float) { step(); }, 0.0f,
               "boardStep|" + std::to_string(++nextFrameSteps));
}
