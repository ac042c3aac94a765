// ClassicLosingLayer.cpp - the out-of-time screen's panel, its reveal, and the ways to more time.
#include "classic/ClassicLosingLayer.h"

#include <string_view>

#include "classic/ClassicGameScene.h"
#include "classic/ClassicLevelRules.h"
#include "classic/ClassicOutsideCalls.h"
#include "classic/ClassicScreenEffects.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/GUIManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "ui/CommonPopup.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"
#include "voq_lib/VOQSpriteWithHue.h"

namespace fx = ClassicScreenEffects;

namespace {

// Shows the out-of-time panel over the scene and lets the player gain time or leave. init runs
// build, wire and arrive in that order, because wire looks up the buttons that build has named and
// arrive slides in the finished panel before reveal shows its controls. The time bar's percentage
// is the state the handlers share: an item or an ad raises it through refill, which also enables
// the play button. Play hands the percentage to the parent scene and removes the layer, while a
// confirmed menu tap has the scene check the score first.
constexpr int kPopupZ = 100;
constexpr int kAdLayerZ = 1000;
constexpr const char* kFont = "fonts/UVNNhanNang.ttf";

engine::ui::Button* plainButton(const std::string& normal, const std::string& disabled = "") {
  return engine::ui::Button::create(normal, "", disabled, engine::ui::TextureResType::PLIST);
}

// A bitmap-font label; without the font the TrueType face stands in, so the text still shows.
VOQLabelBMFontAnimated* bmLabel(const char* font, const std::string& content) {
  if (auto* label = VOQLabelBMFontAnimated::createWithBMFont(font, content)) return label;
  engine::log("classic: no bitmap font \"%s\", the TrueType face stands in", font);
  return VOQLabelBMFontAnimated::createWithTTF(content, kFont, 30);
}

// Half a second per round, between scale 1.0 and 1.1. Each call makes a new action, because one
// action object cannot run on several nodes at once.
engine::ActionInterval* optionPulse() {
  return engine::RepeatForever::create(
      engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.0f), engine::ScaleTo::create(0.25f, 1.1f)));
}

}  // namespace

ClassicLosingLayer* ClassicLosingLayer::createLayer() {
  auto* layer = new (std::nothrow) ClassicLosingLayer();
  // init is called on the pointer in the next statement, so a failed allocation has to leave here.
  if (layer == nullptr) return nullptr;
  return engine::initOrNull(layer, layer->init());
}

bool ClassicLosingLayer::init() {
  if (!BaseLayer::initWithColor(engine::Color4B::BLACK)) return false;
  // The black colour starts out opaque; 127 of 255 makes it about half transparent, so the scene
  // stays visible behind the panel.
  setOpacity(127);
  build();
  wire();
  arrive();
  return true;
}

// Creates the panel with its controls hidden, for reveal to show later. A piece whose picture is
// missing is left out instead of failing the layer, so the other methods look pieces up by name
// and test for null.
void ClassicLosingLayer::build() {
  auto* background = engine::ui::Scale9Sprite::createWithSpriteFrameName("popup/gray_bg_9path.png");
  // An empty sprite stands in because wire, arrive and reveal use the panel without a null test.
  if (background == nullptr) background = engine::ui::Scale9Sprite::create();
  background->setContentSize(engine::Size(kPanelWidth, kPanelHeight));
  background->setName(kBackground);
  background->setPosition(fx::panelStartPosition(visibleOrigin, visibleSize, kPanelHeight));
  addChild(background);
  const float w = kPanelWidth;
  const float h = kPanelHeight;

  if (auto* inner = engine::ui::Scale9Sprite::createWithSpriteFrameName("popup/inside_bg2.png")) {
    inner->setContentSize(engine::Size(838, 370));
    // Heights are written as distances from the panel's top edge, since y grows upwards from its
    // bottom: this centre lies 235.5 below the top.
    inner->setPosition(w / 2, h - 235.5f);
    background->addChild(inner);
  }

  if (auto* bar = VOQSpriteWithHue::createWithSpriteFrameName("popup/title_bg.png")) {
    bar->setHue(-0.80285144f);
    bar->setPosition(w / 2, h - 23.5f);
    background->addChild(bar);
    fx::addSwingingLeaves(bar);
    // Kept together with titleLabel for reveal, which runs the title's entrance only when both
    // were created.
    titleBar = bar;
    const engine::Size barSize = bar->getContentSize();
    auto* title = bmLabel("fonts/solo_lost_font-export.fnt",
                          LanguageManager::getInstance()->getStringForKey("STR_SOLO_LOSE"));
    if (title != nullptr) {
      // The title waits off its place, transparent and turned by 90 degrees; reveal later passes
      // the centre of the bar as its target.
      title->setPosition(barSize.width / 2 - 150, barSize.height / 2 + 200);
      title->setOpacity(0);
      title->setRotation(-90);
      title->runAction(fx::breathing(3.0f, 0.9f, 1.1f));
      bar->addChild(title);
      titleLabel = title;
    }
  }

  const std::string caption = LanguageManager::getInstance()->getStringForKey("STR_LOSING_OPTION_CAPTION");
  struct Option {
    const char* name;
    float x;
    const char* picture;
  };
  // Both options share one build path and differ in name, x and picture; the item option alone
  // gets a count badge at the end.
  for (const Option& option : {Option{kAddingTimeButton, 363, "gs/addingTime_button.png"},
                               Option{kAdsButton, 565, "popup/losing/ads_ic.png"}}) {
    engine::ui::Button* button = plainButton("popup/losing/option_bg.png");
    if (button == nullptr) continue;
    button->setPressedActionEnabled(true);
    button->setName(option.name);
    button->setPosition(option.x, h - 162);
    button->setVisible(false);
    background->addChild(button);
    const engine::Size size = button->getContentSize();
    if (engine::Sprite* picture = fx::frameSprite(option.picture)) {
      picture->setPosition(size.width / 2, size.height - 48);
      picture->runAction(optionPulse());
      button->addChild(picture);
    }
    if (engine::ui::Button* plate = plainButton("popup/losing/scale9spr.png")) {
      plate->setScale9Enabled(true);
      plate->setContentSize(engine::Size(90, 29));
      plate->setTitleFontName(kFont);
      plate->setTitleFontSize(24);
      plate->setTitleText(caption);
      if (engine::Label* title = plate->getTitleLabel()) {
        title->enableBold();
        title->runAction(optionPulse());
      }
      plate->setPosition(size.width / 2, size.height - 79.5f);
      button->addChild(plate);
    }
    if (auto* glow = VOQSpriteWithHue::createWithSpriteFrameName("effects/selected_effect_01.png")) {
      glow->setHue(-1.2740903f);
      const engine::Size glowSize = glow->getContentSize();
      // Stretches the glow to 153 x 103 whatever its frame size: a frame 100 wide gets an x scale
      // of 1.53. The size test avoids a division by zero.
      if (glowSize.width > 0 && glowSize.height > 0)
        glow->setScale(153 / glowSize.width, 103 / glowSize.height);
      glow->setPosition(size.width / 2, size.height / 2);
      // The animation must already be in the cache under this name; otherwise the glow stays a
      // still picture.
      if (engine::Animation* frames = engine::AnimationCache::getInstance()->getAnimation("hintEffect")) {
        glow->runAction(engine::Animate::create(frames));
      }
      button->addChild(glow);
    }
    // Compares the text of the names, as comparing two char pointers would only compare addresses.
    if (std::string_view(option.name) == kAddingTimeButton) {
      if (engine::ui::Button* count = plainButton("gs/remaining_item_num.png")) {
        // The badge is a button just for its picture and title, so it is disabled and does not
        // react to taps.
        count->setEnabled(false);
        count->setTitleFontName(kFont);
        count->setTitleFontSize(18);
        count->setTitleText(fx::twoDigits(UserManager::getInstance()->getAddingTimeItemNum()));
        if (engine::Label* title = count->getTitleLabel()) title->enableBold();
        GUIManager::fitTitleToBadge(count);
        // onAddingTimeClicked and updateUIWhenSupportItemChanged find the badge under the option
        // by this name.
        count->setName(kRemainingItemNumber);
        count->setPosition(52.0608f, (size.height - 9.5f) * 0.905405f);
        button->addChild(count);
      }
    }
  }

  engine::Sprite* frame = fx::frameSprite("gs/classic_timebar_bg.png");
  // The bar is a child of this frame, so showing the frame shows both, and getTimeBar follows the
  // same path. If either picture is missing, getTimeBar returns null, and refill and onPlayClicked
  // do nothing to the game.
  if (frame != nullptr) {
    frame->setName(kTimeBarBackground);
    frame->setPosition(w / 2, h - 246);
    frame->setVisible(false);
    background->addChild(frame);
    if (engine::Sprite* fill = fx::frameSprite("gs/classic_timebar.png")) {
      engine::ProgressTimer* bar = engine::ProgressTimer::create(fill);
      bar->setType(engine::ProgressTimer::Type::BAR);
      // A midpoint at the left edge and a change rate along x only make the bar fill from left to
      // right and drain back to the left.
      bar->setMidpoint(engine::Vec2(0, 0.5f));
      bar->setBarChangeRate(engine::Vec2(1, 0));
      bar->setPercentage(0);
      bar->setName(kTimeBar);
      bar->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
      frame->addChild(bar);
    }
  }

  if (engine::Label* label = bmLabel("fonts/popup_title-export.fnt", "0:0")) {
    label->setName(kTimeLabel);
    label->setPosition(w / 2, h - 295);
    label->setVisible(false);
    background->addChild(label);
  }

  if (engine::ui::Button* play =
          plainButton("popup/losing/play_btn.png", "popup/losing/disable_play_btn.png")) {
    play->setPressedActionEnabled(true);
    play->setName(kPlayButton);
    play->setPosition(560.5f, h - 367);
    play->setVisible(false);
    // Stays disabled until refill has put time on the bar.
    play->setEnabled(false);
    background->addChild(play);
  }
  if (engine::ui::Button* menu = plainButton("popup/losing/menu_btn.png")) {
    menu->setPressedActionEnabled(true);
    menu->setName(kMenuButton);
    menu->setPosition(367.5f, h - 367);
    menu->setVisible(false);
    background->addChild(menu);
  }
}

// Must run after build, since it finds the buttons by name. A button that build left out simply
// gets no handler.
void ClassicLosingLayer::wire() {
  engine::Node* background = panel();
  auto bind = [this, background](const char* name, void (ClassicLosingLayer::*handler)(engine::Ref*)) {
    if (auto* button = background->getChildByName<engine::ui::Button>(name)) {
      // The handler is captured by value because the parameter of bind is gone by the time a click
      // arrives.
      button->addClickEventListener([this, handler](engine::Ref* sender) { (this->*handler)(sender); });
    }
  };
  bind(kAddingTimeButton, &ClassicLosingLayer::onAddingTimeClicked);
  bind(kAdsButton, &ClassicLosingLayer::onAdsClicked);
  bind(kPlayButton, &ClassicLosingLayer::onPlayClicked);
  bind(kMenuButton, &ClassicLosingLayer::onMenuClicked);
}

// The slide takes 0.65 seconds and the pause 0.25, so reveal starts 0.9 seconds after the action
// does.
void ClassicLosingLayer::arrive() {
  engine::Node* background = panel();
  background->runAction(engine::Sequence::create(
      engine::EaseBackOut::create(
          engine::MoveTo::create(0.65f, fx::panelRestPosition(visibleOrigin, visibleSize))),
      engine::DelayTime::create(0.25f), engine::CallFunc::create([this] { reveal(); })));
}

// Starts the title's entrance at once; the panel waits 0.3 seconds, plays the sound and pops, and
// only then are the controls shown. Each of them may be absent, depending on what build could
// create.
void ClassicLosingLayer::reveal() {
  engine::Node* background = panel();
  if (titleLabel != nullptr && titleBar != nullptr) {
    const engine::Size barSize = titleBar->getContentSize();
    titleLabel->runAction(fx::titleReveal(0.3f, engine::Vec2(barSize.width / 2, barSize.height / 2)));
  }
  background->runAction(
      engine::Sequence::create(engine::DelayTime::create(0.3f),
                               engine::CallFunc::create([] { SoundManager::playShowingTileEffect(); }),
                               fx::pop(), engine::CallFunc::create([this, background] {
                                 fx::showWithPop(background->getChildByName(kPlayButton));
                                 fx::showWithPop(background->getChildByName(kTimeLabel));
                                 if (engine::Node* menu = background->getChildByName(kMenuButton)) {
                                   // The menu button appears kMenuDelay after the other controls
                                   // and without their pop.
                                   menu->runAction(engine::Sequence::create(
                                       engine::DelayTime::create(kMenuDelay), engine::Show::create()));
                                 }
                                 fx::showWithPop(background->getChildByName(kAddingTimeButton));
                                 fx::showWithPop(background->getChildByName(kAdsButton));
                                 // Only a show: the bar always drains to 0 and the player must add time to go
                                 // on.
                                 if (engine::ProgressTimer* bar = getTimeBar()) {
                                   // A draw of 0.4 starts the bar at 54 percent; it then drains to
                                   // 0 in 0.75 seconds.
                                   const float from = 50.0f + 10.0f * engine::random_real();
                                   bar->runAction(engine::ProgressFromTo::create(0.75f, from, 0.0f));
                                 }
                                 fx::showWithPop(background->getChildByName(kTimeBarBackground));
                               })));
}

engine::ProgressTimer* ClassicLosingLayer::getTimeBar() const {
  engine::Node* background = panel();
  engine::Node* frame = background != nullptr ? background->getChildByName(kTimeBarBackground) : nullptr;
  return frame != nullptr ? frame->getChildByName<engine::ProgressTimer>(kTimeBar) : nullptr;
}

float ClassicLosingLayer::getBarPercent() const {
  engine::ProgressTimer* bar = getTimeBar();
  return bar != nullptr ? bar->getPercentage() : 0.0f;
}

// Sets bar, label and play button together so they agree. Without a bar it changes none of them.
void ClassicLosingLayer::refill(int percent, const std::string& label) {
  engine::ProgressTimer* bar = getTimeBar();
  if (bar == nullptr) return;
  // Ends a drain that is still running, which would otherwise overwrite the new percentage on its
  // next frame.
  bar->stopAllActions();
  bar->setPercentage(static_cast<float>(percent));
  fx::setNodeText(panel()->getChildByName(kTimeLabel), label);
  if (auto* play = panel()->getChildByName<engine::ui::Button>(kPlayButton)) play->setEnabled(true);
}

void ClassicLosingLayer::onAddingTimeClicked(engine::Ref* sender) {
  SoundManager::playClickEffect();
  UserManager* user = UserManager::getInstance();
  const int count = user->getAddingTimeItemNum();
  // With no item left, nothing is spent or refilled; the popup's OK button opens the shop instead.
  if (count < 1) {
    CommonPopup* popup = CommonPopup::createLayer("STR_NOT_ENOUGHT_ADDING_TIME_ITEM", true, true);
    if (popup == nullptr) return;
    popup->setOKButtonCallBack(engine::whileAlive(this, [this, popup] {
      SoundManager::playClickEffect();
      ClassicOutsideCalls::openShop(this, kPopupZ);
      // The popup is removed last, because releasing it can destroy the callback that is running
      // here.
      popup->removeFromParent(true);
    }));
    addChild(popup, kPopupZ);
    return;
  }
  if (getTimeBar() != nullptr) {
    const float percent = getBarPercent();
    // A full bar cannot grow: the item stays in the bag.
    if (!ClassicLevelRules::itemSpendsAt(percent)) return;
    // A bar at 42.7 becomes 42 + 16 = 58, and the label 58 x 1.8 = 104.4 seconds, shown as "1:44".
    const int refilled = ClassicLevelRules::percentAfterItem(percent);
    refill(refilled, ClassicLevelRules::itemTimeLabel(refilled));
  }
  // count was at least 1 on reaching this line, so the stored number cannot go below 0. A full bar
  // has already returned above.
  user->setAddingTimeItemNum(count - 1, UserManager::SAVE_LOCAL_AND_SERVER);
  auto* option = dynamic_cast<engine::Node*>(sender);
  engine::Node* badge = option != nullptr ? option->getChildByName(kRemainingItemNumber) : nullptr;
  if (badge == nullptr) return;
  // Reads the count back from the user data, so the badge shows what is stored.
  fx::setNodeText(badge, fx::twoDigits(user->getAddingTimeItemNum()));
  badge->runAction(fx::pulseTwice());
}

void ClassicLosingLayer::onAdsClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  // Opening the ad adds no time here; the refill happens in updateUIWhenAdsShowSuccess.
  ClassicOutsideCalls::openRewardedAd(this, "", "", kAdLayerZ);
}

void ClassicLosingLayer::updateUIWhenAdsShowSuccess() {
  // A report that comes in after the layer has left its scene is ignored.
  if (getParent() == nullptr) return;
  // From an empty bar the first ad gives 15 percent and "0:30", a second one 30 percent and "1:0".
  // Near the top the result stays at 100.
  const int refilled = ClassicLevelRules::percentAfterAd(getBarPercent());
  refill(refilled, ClassicLevelRules::adTimeLabel(refilled));
}

// Only the third flag matters here, as this screen shows no other item; the badge is then
// refreshed from the user data.
void ClassicLosingLayer::updateUIWhenSupportItemChanged(bool, bool, bool addingTime) {
  if (!addingTime) return;
  engine::Node* option = panel()->getChildByName(kAddingTimeButton);
  engine::Node* badge = option != nullptr ? option->getChildByName(kRemainingItemNumber) : nullptr;
  if (badge == nullptr) return;
  fx::setNodeText(badge, fx::twoDigits(UserManager::getInstance()->getAddingTimeItemNum()));
  badge->runAction(fx::pulseTwice());
}

void ClassicLosingLayer::onPlayClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  if (getTimeBar() == nullptr) return;
  const int percent = static_cast<int>(getBarPercent());
  // The fraction is cut first, so 0.9 counts as 0 and is refused. Continuing at 0 percent would
  // leave the player no time.
  if (percent < 1) return;
  // Keeps the layer alive to the end of the method, even if the scene's call or the removal drops
  // the last other reference.
  engine::RefPtr<ClassicLosingLayer> hold(this);
  if (auto* scene = dynamic_cast<ClassicGameScene*>(getParent())) scene->countinuesGame(percent);
  removeFromParent(true);
}

void ClassicLosingLayer::onMenuClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  ClassicScreenEffects::addExitConfirmPopup(this, kPopupZ, engine::whileAlive(this, [this] {
                                              SoundManager::playClickEffect();
                                              // Same need as in onPlayClicked: the layer is still
                                              // used after the scene's call. The parent is asked
                                              // for before the removal, as there is none
                                              // afterwards.
                                              engine::RefPtr<ClassicLosingLayer> hold(this);
                                              if (auto* scene = dynamic_cast<ClassicGameScene*>(getParent()))
                                                scene->checkNewHightScore();
                                              removeFromParent(true);
                                            }));
}
