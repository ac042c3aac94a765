// GameSceneHud.cpp - the match scene's HUD: the background, the versus bar with both players and the
// time bars, the support items and the more bar, the exit confirmation and the refreshes.
#include <cmath>
#include <iterator>

#include "board/TileImageTable.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/EventLoggerManager.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "ui/CommonPopup.h"
#include "versus/GameScene.h"
#include "versus/GameSceneWidgets.h"
#include "versus/VersusOutsideCalls.h"
#include "voq_lib/VOQButton.h"

using namespace match_widgets;

namespace {

// Layers of the scene: tiles at 0, this bar at 4, the blocker before the match at 5, the items at
// 7, the waiting cover at 9 and popups at 11. A popup therefore covers everything named here.
constexpr int kBarZ = 4;
constexpr int kItemZ = 7;
constexpr int kPopupZ = 11;
constexpr float kGap = 3.1f;
// The order is that of barButtons in initSupportItemsGUI, and titles are matched to buttons by
// index. Adding or moving an entry means changing both lists.
const char* const kMoreBarKeys[] = {"STR_LIGHT_OFF", "STR_SETTINGS", "STR_EXIT"};

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

services::analytics::Parameter modeParameter(GAME_MODE mode) {
  return services::analytics::Parameter("game_mode", gameModeEventName(mode));
}

// The more bar's title style: below the icon, small and pale green.
void styleMoreBarTitle(VOQButton* button, const std::string& title) {
  button->setTitleFontName(kFont);
  button->setTitleFontSize(17);
  button->setTitleColor(engine::Color3B(224, 255, 208));
  button->setTitleText(title);
  engine::Label* label = button->getTitleLabel();
  if (label == nullptr) return;
  const engine::Size size = button->getContentSize();
  // The half heights cancel out, which leaves minus 0.55 of the label's height. A title 20 high is
  // centred at -11, so its upper edge lies 1 below the button's lower edge.
  label->setPositionY(size.height / 2 - (size.height / 2 + 0.55f * label->getContentSize().height));
}

// Takes half a second in all and ends at scale 1, so it suits nodes whose normal scale is 1.
engine::Sequence* pulseTwice(float peak) {
  return engine::Sequence::create(
      engine::ScaleTo::create(0.125f, peak), engine::ScaleTo::create(0.125f, 1.0f),
      engine::ScaleTo::create(0.125f, peak), engine::ScaleTo::create(0.125f, 1.0f));
}

}  // namespace

// Builds the scene's fixed parts, the background first. The background gets its name here because
// newLevelGame hands it to the user's intro and onLightOffButtonPressed dims it.
void GameScene::initGUI() {
  engine::Sprite* background = frameSprite("menu_background_02.png", visibleSize);
  background->setName(kBackground);
  // 204 of 255 is 80 percent. onLightOffButtonPressed restores the same number, so the two must be
  // changed together.
  background->setOpacity(204);
  background->setPosition(visibleOrigin + engine::Vec2(visibleSize.width / 2, visibleSize.height / 2));
  addChild(background, 0);
  initVsBarAndTimerBarGUI();
  initSupportItemsGUI();
  initCompetitorScreenAndChatBoxGUI();
  initGameboardGUI();
}

// Everything on the bar is its child and is placed from its upper edge through h: with a bar 120
// high, the names at h - 34.5 stand at 85.5. The user's side is on the left, the opponent's on the
// right. Score labels and time bars get names so that they can be found again later.
void GameScene::initVsBarAndTimerBarGUI() {
  engine::Sprite* bar = frameSprite("gs/gs_vs_bar.png", engine::Size(806, 120));
  const float h = bar->getContentSize().height;
  bar->setName(kVsBar);
  bar->setPosition(
      engine::Vec2(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + visibleSize.height - h / 2));
  addChild(bar, kBarZ);

  UserManager* user = UserManager::getInstance();
  const AIPlayer opponent = user->getAIPlayer();
  for (const auto& [name, x] : {std::pair{user->getUserName(), 238.0f}, std::pair{opponent.name, 566.0f}}) {
    engine::Label* label =
        engine::Label::createWithSystemFont(HelperManager::shortenUTF8String(name, 18), "Arial", 19);
    label->enableBold();
    label->setPosition(engine::Vec2(x, h - 34.5f));
    bar->addChild(label);
  }
  engine::Label* userScore = bitmapLabel("fonts/gs_blue_font-export.fnt", "0", 30);
  userScore->setName(kUserScoreLabel);
  userScore->setPosition(engine::Vec2(360.5f, h - 28.0f));
  bar->addChild(userScore);
  engine::Label* opponentScore = bitmapLabel("fonts/gs_red_font-export.fnt", "0", 30);
  opponentScore->setName(kOpponentScoreLabel);
  opponentScore->setPosition(engine::Vec2(442.5f, h - 28.0f));
  bar->addChild(opponentScore);

  const engine::Color4B blue(6, 54, 101, 255);
  const engine::Color4B red(106, 19, 3, 255);
  struct Figure {
    int64_t value;
    float x;
    engine::Color4B outline;
  };
  // Money stands on the outer side and score on the inner side for both players, so the opponent's
  // pair runs the other way: 515.5 for the score and 586 for the money.
  const Figure figures[] = {{user->getMoney(), 220.0f, blue},
                            {user->getScore(), 292.5f, blue},
                            {opponent.money, 586.0f, red},
                            {opponent.score, 515.5f, red}};
  for (const Figure& figure : figures) {
    engine::Label* label = ttfLabel(HelperManager::convertMoneyIntToStringKMB(figure.value), 19);
    label->enableOutline(figure.outline, 2);
    label->setPosition(engine::Vec2(figure.x, h - 56.0f));
    bar->addChild(label);
  }

  struct AvatarPlace {
    const char* name;
    float x;
    Avatar avatar;
    std::string socialId;
  };
  const AvatarPlace avatars[] = {{kUserAvatarBg, 118.0f, user->getAvatar(), user->getFacebookID()},
                                 {kCompetitorAvatarBg, 689.0f, opponent.avatar, opponent.socialId}};
  // Three levels deep: the named holder on the bar, the border in its centre, and the avatar, for
  // which the border is passed as the parent.
  for (const AvatarPlace& place : avatars) {
    engine::Sprite* holder = frameSprite("gs/avatar_bg.png", engine::Size(72, 72));
    holder->setName(place.name);
    holder->setPosition(engine::Vec2(place.x, h - 39.0f));
    bar->addChild(holder);
    engine::Sprite* border = frameSprite("gs/avatar_border.png", engine::Size(80, 80));
    border->setPosition(
        engine::Vec2(holder->getContentSize().width / 2, holder->getContentSize().height / 2));
    holder->addChild(border);
    GUIManager::addAvatar(border, place.avatar, place.socialId, "gs/avatar_bg.png");
  }

  // A border holding a bar that fills from its left end, full at the start.
  auto addTimeBar = [bar](const std::string& suffix, float x, float y) {
    // The suffix ends the names of both the border and the bar inside it, so one suffix leads to
    // the pair.
    engine::Sprite* border = frameSprite("gs/progress_bar_border.png", engine::Size(300, 24));
    border->setName(kTimeBarBackground + suffix);
    border->setPosition(engine::Vec2(x, y));
    bar->addChild(border);
    engine::ProgressTimer* progress = engine::ProgressTimer::create(frameSprite("gs/progress_bar.png"));
    progress->setName(kTimeBar + suffix);
    progress->setType(engine::ProgressTimer::Type::BAR);
    progress->setMidpoint(engine::Vec2(0.0f, 0.5f));
    // Lets the percentage change the width and not the height. Together with the midpoint at the
    // left edge, a bar 300 wide at 25 percent shows its left 75.
    progress->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
    progress->setPercentage(100.0f);
    const engine::Size size = border->getContentSize();
    progress->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    border->addChild(progress);
  };
  // In this mode one bar without a suffix stands in the middle. In the others the user's bar ends
  // in "0" and the opponent's in "1", so code that looks for a time bar has to choose the name by
  // mode.
  if (gameMode == SOLO_SCORE_MODE) {
    addTimeBar("", bar->getContentSize().width / 2, h - 73.5f);
  } else {
    addTimeBar("0", 232.5f, h - 73.5f);
    addTimeBar("1", 573.5f, h - 73.5f);
  }
}

// Writes the new score and makes the label swell to 1.5 and settle again. Both steps aim at fixed
// scales, so scores that follow each other quickly still leave the label at 1.
void GameScene::updateUserScore(int score, bool isUser) {
  engine::Node* bar = getChildByName(kVsBar);
  engine::Node* label =
      bar != nullptr ? bar->getChildByName(isUser ? kUserScoreLabel : kOpponentScoreLabel) : nullptr;
  if (label == nullptr) return;
  setNodeText(label, twoDigits(score));
  label->runAction(
      engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.25f, 1.5f)),
                               engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f))));
}

// Builds the shuffle and hint items at the upper left and the more button with its fold-out bar at
// the upper right, then starts their idle effects. The more button is created first because its
// height sets the upper margin of all three, but it is added to the scene last.
void GameScene::initSupportItemsGUI() {
  UserManager* user = UserManager::getInstance();
  const float top = visibleOrigin.y + visibleSize.height;
  const float right = visibleOrigin.x + visibleSize.width;
  VOQButton* more = VOQButton::create("gs/more_button.png", "gs/more_button.png", "gs/more_button.png",
                                      engine::ui::TextureResType::PLIST);
  // A tenth of the button's height: 70 gives 7, which is also the margin used when the button
  // could not be made.
  const float m = more != nullptr ? more->getContentSize().height / 10.0f : 7.0f;

  // 37 is half of the 74 assumed below as the item's width, so the item's left edge lies one gap
  // from the screen's edge.
  const float shuffleX = visibleOrigin.x + 37.0f + kGap;
  const float y = top - 37.0f - m;
  VOQButton* shuffle = GUIManager::addSupportItem(
      this, kItemZ, kShuffleButton, "support_items/shuffle_bg.png", "support_items/shuffle_ic.png",
      engine::Vec2(shuffleX, y),
      [this](engine::Ref* sender) { onShuffleButtonPressed(dynamic_cast<engine::Node*>(sender)); },
      user->getShuffleItemNum());
  // The centres are one item width plus one gap apart: with a width of 74 the hint item stands
  // 77.1 to the right of the shuffle item.
  const float shuffleWidth = shuffle != nullptr ? shuffle->getContentSize().width : 74.0f;
  VOQButton* hint = GUIManager::addSupportItem(
      this, kItemZ, kHintButton, "support_items/hint_bg.png", "support_items/hint_ic.png",
      engine::Vec2(shuffleX + shuffleWidth + kGap, y),
      [this](engine::Ref* sender) { onHintButtonPressed(dynamic_cast<engine::Node*>(sender)); },
      user->getHintItemNum());

  if (more != nullptr) {
    const engine::Size size = more->getContentSize();
    more->setName(kMoreButton);
    more->setPressedActionEnabled(true);
    more->setPressedColor(engine::Color3B(33, 137, 29));
    more->setPosition(engine::Vec2(right - size.width / 2 - kGap, top - size.height / 2 - m));
    more->addClickEventListener([this](engine::Ref* sender) { onMoreButtonPressed(sender); });
    addChild(more, kItemZ);
    auto* bar = engine::ui::Scale9Sprite::createWithSpriteFrameName("gs/more_bar.png");
    if (bar == nullptr) bar = engine::ui::Scale9Sprite::create();
    bar->setName(kMoreBar);
    bar->setContentSize(engine::Size(64, 323));
    // 161.5 is half of the bar's 323, so the bar's upper edge meets the button's and it hangs down
    // from there. It is a child of the button and moves with it.
    bar->setPosition(size.width / 2, size.height - 161.5f);
    bar->setVisible(false);
    // The negative order draws the bar behind the button it belongs to.
    more->addChild(bar, -1);
    struct BarButton {
      const char* name;
      const char* frame;
      float fromTop;
      void (GameScene::*handler)(engine::Ref*);
    };
    // fromTop is the distance from the bar's upper edge to the button's centre. In the bar of 323
    // the centres lie at 222, 140 and 58, which is 82 apart and leaves room for the title under
    // each icon.
    const BarButton barButtons[] = {
        {kLightOffButton, "gs/light_off_ic.png", 101, &GameScene::onLightOffButtonPressed},
        {kSettingsButton, "setting_button.png", 183, &GameScene::onSettingsButtonPressed},
        {kExitButton, "gs/back_button.png", 265, &GameScene::onBack},
    };
    for (std::size_t i = 0; i < std::size(barButtons); ++i) {
      const BarButton& b = barButtons[i];
      VOQButton* button = VOQButton::create(b.frame, b.frame, b.frame, engine::ui::TextureResType::PLIST);
      if (button == nullptr) continue;
      const float width = button->getContentSize().width;
      // Brings icons of different sizes to a width of 63: one 90 wide gets scale 0.7. The test
      // keeps an empty frame from causing a division by zero.
      if (width > 0) button->setScale(63 / width);
      button->setName(b.name);
      button->setPressedActionEnabled(true);
      button->setPosition(bar->getContentSize().width / 2, bar->getContentSize().height - b.fromTop);
      styleMoreBarTitle(button, text(kMoreBarKeys[i]));
      // Copied out because b refers to an entry of a local array, which is gone by the time the
      // button is pressed.
      auto handler = b.handler;
      button->addClickEventListener([this, handler](engine::Ref* sender) { (this->*handler)(sender); });
      bar->addChild(button);
      // Kept in the order of kMoreBarKeys, since updateUIWhenLanguageChanged pairs the two by
      // index.
      moreBarButtons.push_back(button);
    }
  }

  // The hint icon blinks three times, then the shuffle icon spins.
  engine::Node* hintIcon = hint != nullptr ? hint->getChildByName(GUIManager::kButtonIcon) : nullptr;
  engine::Node* shuffleIcon = shuffle != nullptr ? shuffle->getChildByName(GUIManager::kButtonIcon) : nullptr;
  if (hintIcon != nullptr) {
    // The fades take no time: the icon vanishes, shrinks to half size unseen for 0.25 seconds,
    // reappears and springs back to full size. One blink lasts half a second, the three together
    // 1.5.
    auto blink = engine::Sequence::create(
        engine::FadeOut::create(0.0f), engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 0.5f)),
        engine::FadeIn::create(0.0f), engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f)));
    // Runs as the last step of the hint icon's action, so without a hint icon the shuffle icon
    // does not spin either. Two turns forward and two back leave it at its first angle.
    auto spin = engine::CallFunc::create([shuffleIcon] {
      if (shuffleIcon == nullptr) return;
      shuffleIcon->runAction(engine::Sequence::create(engine::RotateBy::create(0.5f, 720),
                                                      engine::DelayTime::create(0.5f),
                                                      engine::RotateBy::create(0.5f, -720)));
    });
    hintIcon->runAction(engine::Sequence::create(engine::Repeat::create(blink, 3), spin));
  }
  for (const auto& [button, frame] :
       {std::pair{shuffle, "support_items/shuffle_bg.png"}, std::pair{hint, "support_items/hint_bg.png"}}) {
    if (button == nullptr) continue;
    // A slow breathing of six seconds a round: 2 percent wider and 10 percent lower, then back to
    // normal.
    button->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 1.02f, 0.9f)),
                                 engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, 1.0f)))));
    GUIManager::addSlidingLightEffectFunc(button, frame, "menu_button_blend.png");
    // The items appear when the match starts.
    button->setVisible(false);
  }
}

void GameScene::onHintButtonPressed(engine::Node* sender) { useItem(true, sender); }

void GameScene::onShuffleButtonPressed(engine::Node* sender) { useItem(false, sender); }

// Handles a press on either support item. The stock, the badge, the limit per match and, for a
// hint, the pair are all checked before a counter changes, so a refused press costs nothing. The
// event is logged ahead of the checks and therefore counts refused presses too.
void GameScene::useItem(bool hint, engine::Node* sender) {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent(hint ? "hint_item_clicked_num" : "shuffle_item_clicked_num",
                                              {modeParameter(gameMode)});
  if (sender == nullptr || userBoard == nullptr) return;
  UserManager* user = UserManager::getInstance();
  const int stored = hint ? user->getHintItemNum() : user->getShuffleItemNum();
  // With nothing in stock the press leads to the shop, and the limit per match is not looked at.
  if (stored < 1) {
    VersusOutsideCalls::openShop(this, kPopupZ);
    return;
  }
  engine::Node* badge = sender->getChildByName(kRemainingItemNumber);
  if (badge == nullptr) return;
  // Counts uses in this match, apart from the stock. newLevelGame reports the same counters in its
  // level event.
  int& used = hint ? hintItemUsedNum : shuffleItemUsedNum;
  if (used >= kItemUsesPerMatch) {
    VersusOutsideCalls::showToast(
        this, TextFormat::format(text("STR_LIMIT_ITEMS_IN_SOLO_MODES"), kItemUsesPerMatch), false);
    return;
  }
  // A new board has no pair to mark until its intro has ended: such a press spends nothing.
  const std::vector<int> pair = userBoard->getSuggestZunkel();
  // A shuffle needs no pair and goes on even when the list is empty.
  if (hint && pair.size() < 2) return;
  // From here on the item is spent: the match counter goes up and the stock goes down by one, so
  // the last item leaves 0, which brings up the add icon and later hides the badge.
  ++used;
  const int left = stored - 1;
  if (hint) {
    user->setHintItemNum(left, UserManager::SAVE_LOCAL_AND_SERVER);
  } else {
    user->setShuffleItemNum(left, UserManager::SAVE_LOCAL_AND_SERVER);
  }
  if (left < 1) {
    if (engine::Node* add = sender->getChildByName(GUIManager::kAddIcon)) add->setVisible(true);
  }
  setNodeText(badge, twoDigits(left));
  // The badge is hidden after the pulse rather than before it, so a new 0 can be seen for half a
  // second. The callback runs in the badge's own action, so the badge still exists when it is
  // used.
  badge->runAction(engine::Sequence::create(
      pulseTwice(1.2f), engine::CallFunc::create([badge, left] { badge->setVisible(left > 0); })));
  if (!hint) {
    userBoard->refreshGameboard();
    return;
  }
  // Marks both tiles of the pair on the user's board. The marks are taken off tiles that are
  // reused when newLevelGame sets up the next board.
  for (int cell : pair) actionWhenUseHintItem(getTileButton(cell, false), false);
}

// Updates the flagged items after their stock has changed and leaves the others alone. It reads
// the counts from UserManager, so the new stock must be stored there before the call.
void GameScene::updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool /*third*/) {
  UserManager* user = UserManager::getInstance();
  struct Item {
    bool flagged;
    const char* name;
    int count;
    const char* flyIn;
  };
  const Item items[] = {{hint, kHintButton, user->getHintItemNum(), "gs/hint_button.png"},
                        {shuffle, kShuffleButton, user->getShuffleItemNum(), "gs/shuffle_button.png"}};
  for (const Item& item : items) {
    engine::Node* button = item.flagged ? getChildByName(item.name) : nullptr;
    if (button == nullptr) continue;
    if (engine::Node* badge = button->getChildByName(kRemainingItemNumber)) {
      // Badge and add icon take turns: a count of 1 or more shows the badge, 0 shows the add icon.
      // Here the badge changes at once, without waiting for the pulse as useItem does.
      badge->setVisible(item.count > 0);
      setNodeText(badge, twoDigits(item.count));
      badge->runAction(pulseTwice(1.2f));
      addSupportItemBurstEffect(button, item.flyIn);
    }
    if (engine::Node* add = button->getChildByName(GUIManager::kAddIcon)) add->setVisible(item.count < 1);
  }
}

// Lets five small copies of a picture fly into the button from an arc around it. The radius is
// drawn once, so all five start equally far away and arrive together.
void GameScene::addSupportItemBurstEffect(engine::Node* button, const std::string& frame) {
  engine::Node* parent = button != nullptr ? button->getParent() : nullptr;
  if (parent == nullptr) return;
  const float r = static_cast<float>(engine::random_int(300, 350));
  const engine::Vec2 target = button->getPosition();
  float degrees = -90.0f;
  for (int i = 0; i < 5; ++i) {
    // Lowered before use, so the copies start at -105, -120, -135, -150 and -165 degrees, all
    // below and to the left of the button. At radius 300 the first begins about 78 to the left and
    // 290 below.
    degrees -= 15.0f;
    engine::Sprite* copy = engine::Sprite::createWithSpriteFrameName(frame);
    if (copy == nullptr) return;
    const float width = copy->getContentSize().width;
    // Scales to a width of 34 whatever the frame's size: one 68 wide gets 0.5.
    if (width > 0) copy->setScale(34 / width);
    const float radians = degrees * 3.14159265f / 180.0f;
    copy->setPosition(target + engine::Vec2(r * std::cos(radians), r * std::sin(radians)));
    parent->addChild(copy, 10000);
    copy->runAction(engine::EaseBackOut::create(engine::MoveTo::create(0.5f, target)));
    // Runs beside the move, not after it. The move ends at 0.5 seconds and the fade at 0.55, so a
    // copy reaches the button just before it is gone, and then it removes itself.
    copy->runAction(engine::Sequence::create(engine::FadeOut::create(0.55f), engine::RemoveSelf::create()));
  }
}

void GameScene::onMoreButtonPressed(engine::Ref* /*sender*/) {
  SoundManager::playClickEffect();
  engine::Node* more = getChildByName(kMoreButton);
  engine::Node* bar = more != nullptr ? more->getChildByName(kMoreBar) : nullptr;
  // The bar's own visibility is the state, so each press turns it over.
  if (bar != nullptr) bar->setVisible(!bar->isVisible());
}

void GameScene::onLightOffButtonPressed(engine::Ref* /*sender*/) {
  EventLoggerManager::getInstance()->logEvent("light_off_clicked_num", {modeParameter(gameMode)});
  SoundManager::playClickEffect();
  // The opacity serves as the switch: 0 means dark and goes back to 204, while anything else goes
  // to 0.
  if (engine::Node* background = getChildByName(kBackground))
    background->setOpacity(background->getOpacity() == 0 ? 204 : 0);
}

void GameScene::onSettingsButtonPressed(engine::Ref* /*sender*/) {
  SoundManager::playClickEffect();
  VersusOutsideCalls::openSettings(this, kPopupZ);
}

// Asks before leaving; the scene is left in onExitConfirmed, once the popup's OK button is
// pressed. The popup's name is what marks the question as open, so it has to be set for the test
// below to work.
void GameScene::onBack(engine::Ref* /*sender*/) {
  // The back key again while the confirmation shows: it is already asked.
  if (getChildByName(kExitConfirmPopup) != nullptr) return;
  SoundManager::playClickEffect();
  CommonPopup* popup = CommonPopup::createLayer("STR_EXIT_CONFIRM_POPUP", true, true);
  if (popup == nullptr) return;
  popup->setName(kExitConfirmPopup);
  popup->setBackButtonVisible(true);
  popup->setExitButtonVisible(false);
  popup->setOKButtonCallBack(engine::whileAlive(this, [this] { onExitConfirmed(); }));
  addChild(popup, kPopupZ);
}

void GameScene::onExitConfirmed() {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent("solo_exit_clicked_num");
  VersusOutsideCalls::openMainMenu();
}

// Loads the pictures of the chosen set and puts them on the buttons already there. The opponent's
// images are left as they are.
void GameScene::updateUIWhenTileSetChanged() {
  userTileImages = tileImageTable(UserManager::getInstance()->getTileSetType());
  refeshGame(false);
}

namespace {

// Searches depth first, the node itself before its children, and returns the first match. The
// starting node must not be null.
engine::Node* findInTree(engine::Node* node, const std::string& name) {
  if (node->getName() == name) return node;
  for (engine::Node* child : node->getChildren()) {
    if (engine::Node* found = findInTree(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

// Rewrites the texts in place, so a change of language in the middle of a match keeps the board
// and the open covers as they are.
void GameScene::updateUIWhenLanguageChanged() {
  // Bounded by both lists, because no buttons were stored if the more button could not be made.
  for (std::size_t i = 0; i < moreBarButtons.size() && i < std::size(kMoreBarKeys); ++i) {
    if (auto* button = dynamic_cast<VOQButton*>(moreBarButtons[i]))
      styleMoreBarTitle(button, text(kMoreBarKeys[i]));
  }
  if (engine::Node* stake = findInTree(this, kBetMoneyLabel)) {
    setNodeText(stake,
                text("STR_BET") + " : " +
                    HelperManager::convertMoneyIntToStringKMB(UserManager::getInstance()->getStartGameFee()));
  }
  // The waiting covers hang at different depths, the user's in the scene and the opponent's in the
  // competitor screen, hence the search through the whole tree. A side without a cover has no such
  // text and is skipped.
  for (const auto& [label, button] : {std::pair{"waittingTextAI", kOpponentGiveUpButton},
                                      std::pair{"waittingTextUser", kUserGiveUpButton}}) {
    engine::Node* waiting = findInTree(this, label);
    if (waiting == nullptr) continue;
    setNodeText(waiting, text("STR_WILL_LOSE"));
    if (engine::Node* giveUp = findInTree(this, button)) setNodeText(giveUp, text("STR_WILL_LOSE_BUTTON"));
  }
  updateLevelUI(true);
  updateLevelUI(false);
}
