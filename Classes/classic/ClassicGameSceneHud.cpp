// ClassicGameSceneHud.cpp - the classic scene's HUD: background, more bar and light-off tutorial,
// support items, time bar, level badge and score; their handlers and refresh operations.
#include <cmath>

#include "classic/ClassicGameScene.h"
#include "classic/ClassicOutsideCalls.h"
#include "classic/ClassicScreenEffects.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/EncryptManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/GUIManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/ToastLayer.h"
#include "voq_lib/VOQButton.h"

namespace fx = ClassicScreenEffects;

namespace {

constexpr const char* kFont = "fonts/UVNNhanNang.ttf";
// Space kept between neighbouring HUD pieces and between the outer ones and the screen's left and
// right edges.
constexpr float kGap = 3.1f;
// One above the more button's 6, so the item toast draws over it.
constexpr int kItemToastZ = 7;
// Entry i titles barButtons[i] in initGUI and moreBarButtons[i] in updateUIWhenLanguageChanged, so
// a new or moved button needs its key at the same index.
const char* const kMoreBarKeys[] = {"STR_LIGHT_OFF", "STR_SETTINGS", "STR_EXIT"};

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

services::analytics::Parameter classicMode() {
  return services::analytics::Parameter("game_mode", "classic_mode");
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
  // The two half heights cancel, leaving y = -0.55 of the label's height, just under the button's
  // bottom edge: a label 20 high goes to -11. The height depends on font and text, so this must
  // come after the title is set.
  label->setPositionY(size.height / 2 - (size.height / 2 + 0.55f * label->getContentSize().height));
}

}  // namespace

// Builds from the top right corner, and each part is placed from an earlier one: the items from
// the more button, the time bar and badge from the adding-time button's row, the score from the
// badge. Nodes get names because the handlers and refresh methods find them by name instead of
// through pointers. A picture that fails to load drops its own part and whatever hangs on it.
void ClassicGameScene::initGUI() {
  UserManager* user = UserManager::getInstance();
  const float left = visibleOrigin.x;
  const float right = visibleOrigin.x + visibleSize.width;
  const float top = visibleOrigin.y + visibleSize.height;

  if (engine::Sprite* background = fx::frameSprite("menu_background_02.png")) {
    background->setName(kBackground);
    background->setPosition(left + visibleSize.width / 2, visibleOrigin.y + visibleSize.height / 2);
    // 127 is the starting value; onLightOffClicked later switches between 0 and 204.
    background->setOpacity(127);
    addChild(background, 0);
  }

  VOQButton* more = VOQButton::create("gs/more_button.png", "", "", engine::ui::TextureResType::PLIST);
  // Stand-by place and width, so the items can still be lined up if the more button is not
  // created. They nearly match what a 70 by 70 button would give: 35 + 3.1 from the right and 35 +
  // 7 from the top.
  engine::Vec2 morePlace(right - 38, top - 42);
  float moreWidth = 70;
  if (more != nullptr) {
    const engine::Size size = more->getContentSize();
    moreWidth = size.width;
    morePlace = engine::Vec2(right - size.width / 2 - kGap, top - size.height / 2 - 0.1f * size.height);
    more->setName(kMoreButton);
    more->setPosition(morePlace);
    more->setPressedActionEnabled(true);
    more->setPressedColor(engine::Color3B(33, 137, 29));
    more->addClickEventListener([this](engine::Ref* sender) { onMoreButtonClicked(sender); });
    addChild(more, 6);

    auto* bar = engine::ui::Scale9Sprite::createWithSpriteFrameName("gs/more_bar.png");
    // An empty sprite takes over when the frame is missing, because the bar must exist to hold its
    // three buttons.
    if (bar == nullptr) bar = engine::ui::Scale9Sprite::create();
    bar->setName(kMoreBar);
    bar->setContentSize(engine::Size(64, 323));
    // 161.5 is half of the bar's 323, so its top edge lines up with the more button's top edge and
    // the bar hangs down from there.
    bar->setPosition(size.width / 2, size.height - 161.5f);
    bar->setVisible(false);
    // At z -1 the bar draws behind the button, and as its child it moves with it.
    more->addChild(bar, -1);

    struct BarButton {
      const char* name;
      const char* frame;
      float fromTop;
      int z;
      void (ClassicGameScene::*handler)(engine::Ref*);
    };
    // fromTop is measured down from the bar's top edge, so the centres sit at 222, 140 and 58, 82
    // apart. The light-off button's z of 100 draws it after the other two; its tutorial veil is
    // its child and could not cover them otherwise.
    const BarButton barButtons[] = {
        {kLightOffButton, "gs/light_off_ic.png", 101, 100, &ClassicGameScene::onLightOffClicked},
        {kSettingsButton, "setting_button.png", 183, 0, &ClassicGameScene::onSettingsClicked},
        {kExitButton, "gs/back_button.png", 265, 0, &ClassicGameScene::onBack},
    };
    for (std::size_t i = 0; i < std::size(barButtons); ++i) {
      const BarButton& b = barButtons[i];
      VOQButton* button = VOQButton::create(b.frame, "", "", engine::ui::TextureResType::PLIST);
      if (button == nullptr) continue;
      const float width = button->getContentSize().width;
      // Brings each icon to 63 wide, inside the 64 of the bar: a 126 wide picture gets scale 0.5.
      // The check avoids dividing by zero.
      if (width > 0) button->setScale(63 / width);
      button->setName(b.name);
      button->setPosition(32, 323 - b.fromTop);
      styleMoreBarTitle(button, text(kMoreBarKeys[i]));
      // Copied out so the lambda holds the method pointer itself; barButtons is gone once initGUI
      // returns.
      auto handler = b.handler;
      button->addClickEventListener([this, handler](engine::Ref* sender) { (this->*handler)(sender); });
      bar->addChild(button, b.z);
      moreBarButtons.push_back(button);
    }

    // Until the light-off button has been pressed once, a veil covers all but it.
    engine::Node* lightOff = bar->getChildByName(kLightOffButton);
    // The key defaults to false, so the tutorial shows on each visit until onLightOffClicked
    // stores true.
    if (lightOff != nullptr &&
        !engine::UserDefault::getInstance()->getBoolForKey(kLightOffTutorialKey, false)) {
      // The bar is opened here because the button to be pressed sits inside it.
      bar->setVisible(true);
      auto* veil =
          engine::ui::Button::create("9path/black_rec.png", "", "", engine::ui::TextureResType::PLIST);
      if (veil == nullptr) veil = engine::ui::Button::create();
      veil->setScale9Enabled(true);
      // The anchor is the point of the veil that lands on the button's centre: 0.8888 of 1331 is
      // 1183 from the left, 0.7022 of 900 is 632 from the bottom. The veil thus reaches much
      // further left and down than right and up, as suits a button near the top right corner.
      // Changing the size without the anchor shifts that point.
      veil->setAnchorPoint(engine::Vec2(0.8888054f, 0.7022222f));
      veil->setContentSize(engine::Size(1331, 900));
      veil->setScale(1.5f);
      veil->setOpacity(191);
      veil->setTag(100);
      veil->setName(kHandButton);
      veil->setPosition(lightOff->getContentSize().width / 2, lightOff->getContentSize().height / 2);
      // Behind the button's own picture, so the button stays bright while the rest is dimmed.
      lightOff->addChild(veil, -1);
      if (engine::Sprite* hand = fx::frameSprite("hand_icon.png")) {
        hand->setName(kHandIcon);
        hand->setPosition(8, 0);
        hand->setRotation(45);
        // The hand blinks, one second shown and one hidden, until onLightOffClicked removes it.
        hand->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::Show::create(), engine::DelayTime::create(1.0f),
                                     engine::Hide::create(), engine::DelayTime::create(1.0f))));
        lightOff->addChild(hand);
      }
    }
  }

  struct Item {
    const char* name;
    const char* background;
    const char* icon;
    int count;
    void (ClassicGameScene::*handler)(engine::Ref*);
  };
  // Listed from right to left: shuffle ends up nearest the more button, adding time furthest away.
  const Item items[] = {
      {kShuffleButton, "support_items/shuffle_bg.png", "support_items/shuffle_ic.png",
       user->getShuffleItemNum(), &ClassicGameScene::onShuffleItemClicked},
      {kHintButton, "support_items/hint_bg.png", "support_items/hint_ic.png", user->getHintItemNum(),
       &ClassicGameScene::onHintItemClicked},
      {kAddingTimeButton, "support_items/addingtime_bg.png", "support_items/addingtime_ic.png",
       user->getAddingTimeItemNum(), &ClassicGameScene::onAddingTimeItemClicked},
  };
  // Centre of the first item: half the more button, a gap, then 37 for half an item of 74. With a
  // width of 70 that is 75.1 left of the more button's centre.
  float x = morePlace.x - (moreWidth / 2 + 37 + kGap);
  float previousWidth = 0;
  for (const Item& item : items) {
    // Zero marks the first item, which needs no step. Later ones move left by the previous width
    // plus the gap, 77.1 for a width of 74.
    x -= previousWidth > 0 ? previousWidth + kGap : 0;
    auto handler = item.handler;
    engine::Node* button = GUIManager::addSupportItem(
        this, 5, item.name, item.background, item.icon, engine::Vec2(x, morePlace.y),
        [this, handler](engine::Ref* sender) { (this->*handler)(sender); }, item.count);
    // An item that could not be created still takes up 74, so the others keep their places.
    previousWidth = button != nullptr ? button->getContentSize().width : 74;
  }
  for (const Item& item : items) {
    engine::Node* button = getChildByName(item.name);
    if (button == nullptr) continue;
    // A slow squash and return, three seconds each way: slightly wider and lower at 1.02 by 0.9,
    // then back to full size.
    button->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 1.02f, 0.9f)),
                                 engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, 1.0f)))));
  }
  if (engine::Node* adding = getChildByName(kAddingTimeButton))
    playIdleItemHint(adding->getChildByName(kButtonIcon));
  // initGUI leaves the items hidden but already placed and with their actions started, so
  // revealing one only takes its visibility.
  for (const Item& item : items) {
    if (engine::Node* button = getChildByName(item.name)) button->setVisible(false);
  }
  for (const Item* item : {&items[2], &items[0], &items[1]}) {
    if (engine::Node* button = getChildByName(item->name)) {
      GUIManager::addSlidingLightEffectFunc(button, item->background, "menu_button_blend.png");
    }
  }

  // The bar, badge and score share the adding-time button's height, or the more button's when that
  // item is absent.
  const float rowY = getChildByName(kAddingTimeButton) != nullptr
                         ? getChildByName(kAddingTimeButton)->getPositionY()
                         : morePlace.y;
  if (engine::Sprite* barBackground = fx::frameSprite("gs/classic_timebar_bg.png")) {
    barBackground->setName(kTimeBarBackground);
    barBackground->setPosition(left + visibleSize.width / 2 + 25.5f, rowY);
    addChild(barBackground, 0);
    const engine::Size backSize = barBackground->getContentSize();
    if (engine::Sprite* fill = fx::frameSprite("gs/classic_timebar.png")) {
      timeBar = engine::ProgressTimer::create(fill);
      timeBar->setType(engine::ProgressTimer::Type::BAR);
      // With the midpoint at the left edge and change along x only, the bar empties from right to
      // left at full height.
      timeBar->setMidpoint(engine::Vec2(0, 0.5f));
      timeBar->setBarChangeRate(engine::Vec2(1, 0));
      timeBar->setPercentage(100);
      timeBar->setName(kTimeBar);
      timeBar->setPosition(backSize.width / 2, backSize.height / 2);
      barBackground->addChild(timeBar, 0);
      engine::ValueMap description =
          EncryptManager::getInstance()->getValueMapFromEncryptedFile("effects/filling_timebar.plist");
      // An empty description means the effect could not be read; the time bar then works without
      // particles.
      engine::ParticleSystem* filling =
          description.empty() ? nullptr : engine::ParticleSystem::create(description);
      if (filling != nullptr) {
        if (auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                "particle/filling_timebar_texture.png")) {
          filling->setDisplayFrame(frame);
        }
        // Grouped particles move along with their emitter, so those already in the air follow when
        // the effect is repositioned.
        filling->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
        filling->setName(kFillingBarEffect);
        // Starts at the right end, which is where the fill ends at 100 percent.
        filling->setPosition(timeBar->getContentSize().width, timeBar->getContentSize().height / 2);
        timeBar->addChild(filling, 0);
      }
    }
    // Stars at fixed shares of the background's width: on one 400 wide they stand at 80, 140 and
    // 200.
    for (float at : {0.2f, 0.35f, 0.5f}) {
      engine::Sprite* marker = fx::frameSprite("popup/endscreen/star.png");
      if (marker == nullptr) continue;
      marker->setPosition(backSize.width * at, backSize.height / 2);
      marker->setScale(0.57608694f);
      marker->runAction(fx::breathing(3.0f, 0.5876087f, 0.5184782f, 0.57608694f));
      barBackground->addChild(marker, 0);
    }
  }

  VOQButton* badge = VOQButton::create("gs/level_bg.png", "", "", engine::ui::TextureResType::PLIST);
  if (badge != nullptr) {
    const engine::Size size = badge->getContentSize();
    badge->setName(kLevelBadge);
    badge->setPosition(left + size.width / 2 + kGap, rowY);
    addChild(badge, 0);
    // level counts from 0, while the player sees levels from 1.
    if (engine::Label* label = fx::ttfLabel(fx::twoDigits(level + 1), kFont, 28)) {
      label->enableBold();
      label->setName(kLevelLabel);
      label->setPosition(size.width / 2, size.height / 2);
      badge->addChild(label);
    }
    // Placed from the badge's right edge, so without a badge there is no score either, and
    // updateUIWhenScoreChanged then finds no label and does nothing.
    if (engine::Sprite* scoreBackground = fx::frameSprite("gs/score_bg.png")) {
      const engine::Size scoreSize = scoreBackground->getContentSize();
      scoreBackground->setName(kScoreBackground);
      scoreBackground->setPosition(badge->getPositionX() + size.width / 2 + kGap + scoreSize.width / 2, rowY);
      addChild(scoreBackground, 0);
      const std::string score = TextFormat::format(text("STR_CLASSIC_SCORE"), user->getCurrentScore());
      if (engine::Label* label = fx::ttfLabel(score, kFont, 30)) {
        label->setName(kScoreLabel);
        label->setPosition(scoreSize.width / 2, scoreSize.height / 2);
        scoreBackground->addChild(label);
      }
    }
  }
}

// Endless loop on the adding-time icon: 12 seconds of rest, two wiggles, then the hint icon blinks
// and the shuffle icon spins. The follow-up takes about 3 seconds on other nodes while this loop
// is already resting again, so it is over before the next round.
void ClassicGameScene::playIdleItemHint(engine::Node* addingTimeIcon) {
  if (addingTimeIcon == nullptr) return;
  // The turns add up to zero (-30 + 45 - 15), so the icon ends each wiggle at the angle it started
  // from.
  auto wiggle = engine::Sequence::create(engine::EaseBackIn::create(engine::RotateBy::create(0.25f, -30)),
                                         engine::RotateBy::create(0.25f, 45),
                                         engine::EaseBackOut::create(engine::RotateBy::create(0.25f, -15)));
  // The buttons are looked up anew in each round, so a missing one merely drops its part of the
  // show.
  auto others = engine::CallFunc::create(engine::whileAlive(this, [this] {
    engine::Node* hint = getChildByName(kHintButton);
    engine::Node* shuffle = getChildByName(kShuffleButton);
    engine::Node* hintIcon = hint != nullptr ? hint->getChildByName(kButtonIcon) : nullptr;
    engine::Node* shuffleIcon = shuffle != nullptr ? shuffle->getChildByName(kButtonIcon) : nullptr;
    auto spin = engine::CallFunc::create([shuffleIcon] {
      if (shuffleIcon == nullptr) return;
      // Two turns forward, a pause, two turns back, leaving the angle unchanged.
      shuffleIcon->runAction(engine::Sequence::create(engine::RotateBy::create(0.5f, 720),
                                                      engine::DelayTime::create(0.5f),
                                                      engine::RotateBy::create(0.5f, -720)));
    });
    // With no hint icon to blink first, the scene itself runs the spin at once.
    if (hintIcon == nullptr) {
      runAction(spin);
      return;
    }
    // The icon shrinks to half size while hidden, then appears and grows back to full size, half a
    // second in all.
    auto blink = engine::Sequence::create(
        engine::Hide::create(),
        engine::Spawn::create(engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 0.5f)),
                              engine::DelayTime::create(0.25f)),
        engine::Show::create(),
        engine::Spawn::create(engine::EaseBackOut::create(engine::ScaleTo::create(0.25f, 1.0f)),
                              engine::DelayTime::create(0.25f)));
    hintIcon->runAction(engine::Sequence::create(engine::Repeat::create(blink, 3), spin));
  }));
  addingTimeIcon->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::DelayTime::create(12.0f), engine::Repeat::create(wiggle, 2), others)));
}

// Shared by the three item handlers, which apply their effect only when this returns true, meaning
// one item was spent. The click sound and the log entry come first, so presses with nothing left
// count too. store is a plain function pointer, so the lambdas passed in cannot capture anything;
// uses points to the scene's tally for that item.
bool ClassicGameScene::spendSupportItem(engine::Ref* sender, const char* event, int count, void (*store)(int),
                                        int* uses) {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent(event, {classicMode()});
  auto* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr) return false;
  // Nothing left: the press opens the shop instead, and stock and tally stay as they are.
  if (count < 1) {
    ClassicOutsideCalls::openShop(this, kPopupZ);
    return false;
  }
  // The last item is going, so the add icon comes up now; the number is hidden only after its
  // pulse.
  if (count == 1) {
    if (engine::Node* add = button->getChildByName(kAddIcon)) add->setVisible(true);
  }
  engine::Node* badge = button->getChildByName(kRemainingItemNumber);
  // Stock and tally are not touched before this point, so leaving here spends nothing.
  if (badge == nullptr) return false;
  ++*uses;
  store(count - 1);
  fx::setNodeText(badge, fx::twoDigits(count - 1));
  const bool left = count - 1 > 0;
  // Hiding waits for the pulse to end: going from 1 to 0, the player still sees the zero before
  // the number goes. With any left it stays visible.
  badge->runAction(engine::Sequence::create(
      fx::pulseTwice(), engine::CallFunc::create([badge, left] { badge->setVisible(left); })));
  return true;
}

void ClassicGameScene::onShuffleItemClicked(engine::Ref* sender) {
  const int count = UserManager::getInstance()->getShuffleItemNum();
  auto store = [](int n) {
    UserManager::getInstance()->setShuffleItemNum(n, UserManager::SAVE_LOCAL_AND_SERVER);
  };
  if (!spendSupportItem(sender, "cl_shuffle_item_clicked_num", count, store, &shuffleUses)) return;
  if (gameBoard) gameBoard->refreshGameboard();
}

void ClassicGameScene::onHintItemClicked(engine::Ref* sender) {
  const int count = UserManager::getInstance()->getHintItemNum();
  auto store = [](int n) {
    UserManager::getInstance()->setHintItemNum(n, UserManager::SAVE_LOCAL_AND_SERVER);
  };
  if (!spendSupportItem(sender, "cl_hint_item_clicked_num", count, store, &hintUses)) return;
  if (!gameBoard) return;
  // The suggested cells use the board's own numbering, which getTileButton turns into the buttons
  // to highlight.
  for (int cell : gameBoard->getSuggestZunkel()) actionWhenUseHintItem(getTileButton(cell));
}

void ClassicGameScene::onAddingTimeItemClicked(engine::Ref* sender) {
  const int count = UserManager::getInstance()->getAddingTimeItemNum();
  auto store = [](int n) {
    UserManager::getInstance()->setAddingTimeItemNum(n, UserManager::SAVE_LOCAL_AND_SERVER);
  };
  if (!spendSupportItem(sender, "cl_time_item_cliced_num", count, store, &addingTimeUses)) return;
  // The message and the clock both use kAddedSeconds, so the text matches the time given. The cast
  // drops any fraction.
  const std::string message =
      TextFormat::format(text("STR_ADDING_TIME_ITEM_USED"), static_cast<int>(kAddedSeconds));
  if (ToastLayer* toast = ToastLayer::createToastLayer(this, message, ToastLayer::TOAST_GREEN,
                                                       ToastLayer::TOAST_TOP_CENTER)) {
    addChild(toast, kItemToastZ);
  }
  // Outside the toast's check, so the time is given back even when no toast could be made.
  clock.giveBack(kAddedSeconds);
}

void ClassicGameScene::onMoreButtonClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  engine::Node* more = getChildByName(kMoreButton);
  engine::Node* bar = more != nullptr ? more->getChildByName(kMoreBar) : nullptr;
  if (bar != nullptr) bar->setVisible(!bar->isVisible());
}

// The background switch and the log entry happen on every press; the lower half runs once, on the
// press that completes the tutorial.
void ClassicGameScene::onLightOffClicked(engine::Ref* sender) {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent("light_off_clicked_num", {classicMode()});
  if (engine::Node* background = getChildByName(kBackground)) {
    // The first press takes the starting 127 to 0, the next goes to 204, and from then on it
    // alternates between the two.
    background->setOpacity(background->getOpacity() == 0 ? 204 : 0);
  }
  engine::UserDefault* defaults = engine::UserDefault::getInstance();
  // Later presses stop here, which also leaves the bar open for them.
  if (defaults->getBoolForKey(kLightOffTutorialKey, false)) return;
  defaults->setBoolForKey(kLightOffTutorialKey, true);
  if (auto* lightOff = dynamic_cast<engine::Node*>(sender)) {
    // Hand and veil are children of the light-off button, which is the sender, so they are removed
    // from it and not from the scene.
    lightOff->removeChildByName(kHandIcon);
    lightOff->removeChildByName(kHandButton);
  }
  engine::Node* more = getChildByName(kMoreButton);
  // Closes the bar that initGUI had opened for the tutorial.
  if (engine::Node* bar = more != nullptr ? more->getChildByName(kMoreBar) : nullptr) bar->setVisible(false);
}

void ClassicGameScene::onSettingsClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  ClassicOutsideCalls::openSettings(this, kPopupZ);
}

void ClassicGameScene::onBack(engine::Ref*) {
  // The back key again while the confirmation shows: it is already asked.
  if (getChildByName(kExitConfirmPopup) != nullptr) return;
  SoundManager::playClickEffect();
  ClassicScreenEffects::addExitConfirmPopup(this, kPopupZ,
                                            engine::whileAlive(this, [this] { onExitConfirmed(); }));
}

void ClassicGameScene::onExitConfirmed() {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent("classic_exit_clicked_num");
  ClassicOutsideCalls::showInterstitial();
  // If the menu cannot be created, the player stays in this scene.
  if (MainMenuScene* menu = MainMenuScene::createScene()) engine::Director::getInstance()->replaceScene(menu);
}

// Only the flagged items are refreshed, with counts read afresh from UserManager, so the new
// number must be stored there before the call. It does not change whether the item button itself
// is visible.
void ClassicGameScene::updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool addingTime) {
  UserManager* user = UserManager::getInstance();
  struct Item {
    bool flagged;
    const char* name;
    int count;
    const char* flyIn;
  };
  const Item items[] = {
      {hint, kHintButton, user->getHintItemNum(), "gs/hint_button.png"},
      {shuffle, kShuffleButton, user->getShuffleItemNum(), "gs/shuffle_button.png"},
      {addingTime, kAddingTimeButton, user->getAddingTimeItemNum(), "gs/addingTime_button.png"},
  };
  for (const Item& item : items) {
    engine::Node* button = item.flagged ? getChildByName(item.name) : nullptr;
    if (button == nullptr) continue;
    if (engine::Node* badge = button->getChildByName(kRemainingItemNumber)) {
      badge->setVisible(item.count > 0);
      fx::setNodeText(badge, fx::twoDigits(item.count));
      badge->runAction(fx::pulseTwice());
      addSupportItemFlyInEffect(button, item.flyIn);
    }
    // The opposite of the badge's condition: at 0 the add icon shows, from 1 on the number does.
    if (engine::Node* add = button->getChildByName(kAddIcon)) add->setVisible(item.count < 1);
  }
}

// Sends five copies of the picture from an arc at the lower left into the button. They join the
// button's parent, because the target is the button's position in that parent's coordinates.
void ClassicGameScene::addSupportItemFlyInEffect(engine::Node* button, const std::string& image) {
  engine::Node* parent = button != nullptr ? button->getParent() : nullptr;
  if (parent == nullptr) return;
  // One radius for all five copies, so they start on the same arc; it varies from call to call.
  const float r = static_cast<float>(engine::random_int(300, 350));
  const engine::Vec2 target = button->getPosition();
  for (float degrees : {-105.0f, -120.0f, -135.0f, -150.0f, -165.0f}) {
    engine::Sprite* copy = fx::frameSprite(image);
    // All copies use the same picture, so if one fails there is no point in trying the rest.
    if (copy == nullptr) return;
    const float width = copy->getContentSize().width;
    if (width > 0) copy->setScale(34 / width);
    const float radians = degrees * 3.14159265f / 180.0f;
    // Angles from -105 to -165 point down and left, towards the screen's inside for buttons at the
    // top right. With r = 300 and -120 degrees the copy starts 150 left of and about 260 below the
    // button.
    copy->setPosition(target + engine::Vec2(r * std::cos(radians), r * std::sin(radians)));
    // The fade lasts 0.05 seconds longer than the flight, so a copy is nearly gone on arrival; it
    // then removes itself, and nothing else has to keep track of it.
    copy->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::EaseBackOut::create(engine::MoveTo::create(0.5f, target)),
                              engine::FadeOut::create(0.55f)),
        engine::RemoveSelf::create()));
    parent->addChild(copy, 10000);
  }
}

// The new images must be loaded before the loop, which only swaps pictures; the pieces and their
// types stay as they are.
void ClassicGameScene::updateUIWhenTileSetChanged() {
  loadTileImages();
  if (!gameBoard) return;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= cols; ++column) {
      // Cells are numbered with a border of one around the board, so a row is cols + 2 long and
      // the loops start at 1. With 10 columns, row 2, column 3 is cell 27.
      const int cell = column + row * (cols + 2);
      auto* button = dynamic_cast<VOQButton*>(getTileButton(cell));
      const ZunkelObject* zunkel = gameBoard->getAtPosGameboard(cell);
      // Cells without a button or a piece have no picture to change.
      if (button == nullptr || zunkel == nullptr) continue;
      removeHintEffect(button);
      setIconPicture(button, zunkel->type);
    }
  }
}

void ClassicGameScene::updateUIWhenLanguageChanged() {
  // Bounded by both lists, so neither is read past its end.
  for (std::size_t i = 0; i < moreBarButtons.size() && i < std::size(kMoreBarKeys); ++i) {
    if (auto* button = dynamic_cast<VOQButton*>(moreBarButtons[i]))
      styleMoreBarTitle(button, text(kMoreBarKeys[i]));
  }
  // The score's wording is translated as well, so it is formatted again; its label pulses as a
  // side effect.
  updateUIWhenScoreChanged();
}

void ClassicGameScene::updateUIWhenScoreChanged() {
  engine::Node* background = getChildByName(kScoreBackground);
  engine::Node* label = background != nullptr ? background->getChildByName(kScoreLabel) : nullptr;
  if (label == nullptr) return;
  // Adds the points of the running level to the stored score for display only: 1200 stored and 300
  // in this level show as 1500. Nothing is saved here.
  const int score = UserManager::getInstance()->getCurrentScore() + levelScore;
  fx::setNodeText(label, TextFormat::format(text("STR_CLASSIC_SCORE"), score));
  label->runAction(fx::pulseTwice());
}
