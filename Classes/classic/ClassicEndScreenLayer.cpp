// ClassicEndScreenLayer.cpp - the level-cleared screen: the saves, the panel, the stars' timeline,
// the count-up and the three ways on.
#include "classic/ClassicEndScreenLayer.h"

#include <cstdio>
#include <string>

#include "classic/ClassicGameScene.h"
#include "classic/ClassicLevelRules.h"
#include "classic/ClassicOutsideCalls.h"
#include "classic/ClassicRunProgress.h"
#include "classic/ClassicScreenEffects.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/AnimationManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/ToastLayer.h"
#include "utils/SaturatingAdd.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"

namespace fx = ClassicScreenEffects;

namespace {

constexpr int kPopupZ = 100;
// Higher than kPopupZ, so the best-score toast stays in front of the exit popup when both are up.
constexpr int kToastZ = 1000;
// Counts among the children of this layer's parent, where the reward toast is added, not among
// this layer's own.
constexpr int kRewardToastZ = 100;
constexpr int kAdLayerZ = 1000;
// Each counting loop carries its own tag, so a tick can stop its loop without touching the other
// two.
constexpr int kMoneyTickTag = 51;
constexpr int kBonusTickTag = 52;
constexpr int kScoreTickTag = 53;
constexpr const char* kTitleFont = "fonts/popup_title-export.fnt";
constexpr const char* kLevelFont = "fonts/level_name-export.fnt";

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

// The format needs exactly one integer placeholder. build and the later look-ups must pass the
// same number, which is the index plus one; a name longer than 31 characters is cut.
std::string numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// A bitmap-font label; without the font the TrueType face stands in, so the text still shows.
VOQLabelBMFontAnimated* bmLabel(const char* font, const std::string& content) {
  if (auto* label = VOQLabelBMFontAnimated::createWithBMFont(font, content)) return label;
  engine::log("classic: no bitmap font \"%s\", the TrueType face stands in", font);
  return VOQLabelBMFontAnimated::createWithTTF(content, "fonts/UVNNhanNang.ttf", 30);
}

// Never returns the null of a missing frame: an empty sprite takes its place, so callers can size
// and fill it unchecked. A width of 0 leaves the sprite at its own size.
engine::ui::Scale9Sprite* nineSlice(const char* frame, float width, float height) {
  auto* sprite = engine::ui::Scale9Sprite::createWithSpriteFrameName(frame);
  if (sprite == nullptr) sprite = engine::ui::Scale9Sprite::create();
  if (width > 0) sprite->setContentSize(engine::Size(width, height));
  return sprite;
}

// The item's key, count and setter, 0 hint, 1 shuffle, 2 adding time.
const char* itemKey(int item) {
  // Any number other than 1 and 2 counts as the hint item, here, in itemCount and in
  // updateUIWhenAdsShowSuccess; the three must keep the same numbering.
  if (item == 2) return "STR_ADDING_TIME_SUPPORT_ITEM";
  if (item == 1) return "STR_SHUFFLE_ITEM";
  return "STR_HINT_ITEM";
}

int itemCount(int item) {
  UserManager* user = UserManager::getInstance();
  if (item == 2) return user->getAddingTimeItemNum();
  if (item == 1) return user->getShuffleItemNum();
  return user->getHintItemNum();
}

}  // namespace

// Creating the layer is not free of side effects: init runs while the arguments of initOrNull are
// evaluated, and it saves the cleared level.
ClassicEndScreenLayer* ClassicEndScreenLayer::createLayer(int level, int stars, long score, long bonus) {
  auto* layer = new (std::nothrow) ClassicEndScreenLayer();
  if (layer == nullptr) return nullptr;
  return engine::initOrNull(layer, layer->init(level, stars, score, bonus));
}

bool ClassicEndScreenLayer::init(int level, int stars, long score, long bonus) {
  if (!BaseLayer::initWithColor(engine::Color4B::BLACK)) return false;
  // Saved before anything is shown: leaving at any later moment keeps the progress.
  const ClassicRunProgress::ClearedLevel saved = ClassicRunProgress::saveClearedLevel(score, bonus);
  if (saved.newBestScore) {
    const std::string message =
        TextFormat::format(text("STR_NEW_BEST_SCORE"), std::to_string(saved.runTotal));
    if (ToastLayer* toast = ToastLayer::createToastLayer(this, message, ToastLayer::TOAST_GREEN,
                                                         ToastLayer::TOAST_TOP_CENTER)) {
      addChild(toast, kToastZ);
    }
  }
  setOpacity(127);

  // These fields drive the count-up. With a score of 500 and a bonus of 120, shownScore runs from
  // 500 to 620 while bonusLeft runs from 120 to 0; previousScore is added just for the text.
  previousScore = saved.previousScore;
  shownScore = score;
  // Widened before the addition, so the sum is made in 64 bits even where long has 32.
  targetScore = static_cast<int64_t>(score) + bonus;
  bonusLeft = bonus;
  moneyShown = 0;
  // The order matters: wire finds the buttons by the names that build gives them, and arrive moves
  // the panel that build has added.
  build(level, stars, score, bonus);
  wire();
  arrive(stars);
  return true;
}

// Looks at the panel's direct children, so a label inside one of the small panels takes a second
// look-up from there. The result is null when the panel or the child is missing, and callers must
// allow for that.
engine::Node* ClassicEndScreenLayer::panelChild(const char* name) const {
  engine::Node* background = panel();
  return background != nullptr ? background->getChildByName(name) : nullptr;
}

// Creates the whole screen at once, with the parts that appear later hidden or transparent. Later
// steps find most of them by name, and a picture that can't be loaded leaves its node out, so a
// name may lead to null.
void ClassicEndScreenLayer::build(int level, int stars, int64_t score, int64_t bonus) {
  const engine::Vec2 centre(visibleOrigin.x + visibleSize.width / 2,
                            visibleOrigin.y + visibleSize.height / 2);
  if (AnimationManager::getInstance() != nullptr) {
    AnimationManager::getInstance()->addParticleEffectToNode(this, "effects/fireworks.plist", centre, 0,
                                                             "particle/fireworks.png");
  }

  engine::Node* background = fx::frameSprite("popup/background.png");
  // A plain node of fixed size stands in for a missing picture, so the children still have a
  // parent and w and h become 926 and 560 instead of nothing.
  if (background == nullptr) {
    background = engine::Node::create();
    background->setContentSize(engine::Size(926, 560));
    background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  }
  const float w = background->getContentSize().width;
  const float h = background->getContentSize().height;
  background->setName(kBackground);
  // This is the place before the entrance; arrive moves the panel to its rest position.
  background->setPosition(fx::panelStartPosition(visibleOrigin, visibleSize, h));
  addChild(background);

  if (engine::Sprite* bar = fx::frameSprite("popup/title_bg.png")) {
    bar->setPosition(w / 2, h - 23.5f);
    background->addChild(bar);
    fx::addSwingingLeaves(bar);
    const engine::Size barSize = bar->getContentSize();
    if (auto* label = bmLabel(kTitleFont, text("STR_LEVEL_CLEARED"))) {
      // Off the middle of the bar, transparent and turned by a quarter until titleReveal in arrive
      // brings it to the centre.
      label->setPosition(barSize.width / 2 - 100, barSize.height / 2 + 100);
      label->setOpacity(0);
      label->setRotation(-90);
      label->runAction(fx::breathing(2.5f, 1.2f, 0.98f));
      bar->addChild(label);
      // Stays unset when the bar or the label could not be made, which is why arrive tests it.
      title = label;
    }
    if (AnimationManager::getInstance() != nullptr) {
      AnimationManager::getInstance()->addParticleEffectToNode(background, "effects/star_eff_02.plist",
                                                               bar->getPosition(), 0, "particle/star.png");
    }
  }

  if (auto* back =
          engine::ui::Button::create("shop/back_button.png", "", "", engine::ui::TextureResType::PLIST)) {
    back->setName(kBackButton);
    back->setPosition(58, h - 57);
    // Hidden until revealContents, so the screen can't be left through it while the stars are
    // still flying.
    back->setVisible(false);
    background->addChild(back);
  }
  if (auto* next = engine::ui::Button::create("popup/endscreen/next_button.png", "", "",
                                              engine::ui::TextureResType::PLIST)) {
    next->setName(kNextButton);
    next->setPosition(w / 2, h - 367);
    // Shown by tickScore once the score has reached its target, later than everything else on the
    // panel.
    next->setVisible(false);
    background->addChild(next);
  }

  engine::ui::Scale9Sprite* scoreBg = nineSlice("popup/endscreen/score_bg.png", 0, 0);
  // nineSlice was given no width, so the height here is the picture's own and just the width is
  // stretched.
  scoreBg->setContentSize(engine::Size(320, scoreBg->getContentSize().height));
  scoreBg->setName(kScoreBg);
  scoreBg->setPosition(w / 2, h - 256.5f);
  scoreBg->setVisible(false);
  background->addChild(scoreBg);
  if (auto* label = bmLabel(kTitleFont, text("STR_SCORE") + std::to_string(score))) {
    label->setName(kScoreLabel);
    label->setPosition(scoreBg->getContentSize().width / 2, scoreBg->getContentSize().height / 2);
    scoreBg->addChild(label);
  }

  // Borders and stars; the stars wait off their borders, turned and large, until they fly in.
  engine::Sprite* probe = fx::frameSprite("popup/endscreen/star_border.png");
  // The first border is loaded ahead of the loop for its width, which is the distance between
  // neighbouring stars, and the loop then uses it as border 1. With w 926 and b 200 the stars rest
  // at x 263, 463 and 663.
  const float b = probe != nullptr ? probe->getContentSize().width : 0.0f;
  const engine::Vec2 borderPlaces[kStarCount] = {
      {w / 2 - b, h - 168.5f}, {w / 2, h - 132.5f}, {w / 2 + b, h - 168.5f}};
  const float borderAngles[kStarCount] = {-15, 0, 15};
  for (int i = 0; i < kStarCount; ++i) {
    engine::Sprite* border =
        i == 0 && probe != nullptr ? probe : fx::frameSprite("popup/endscreen/star_border.png");
    if (border != nullptr) {
      border->setName(numbered(kStarBorderFormat, i + 1));
      border->setPosition(borderPlaces[i]);
      border->setRotation(borderAngles[i]);
      background->addChild(border);
    }
    if (engine::Sprite* star = fx::frameSprite("popup/endscreen/star.png")) {
      star->setName(numbered(kStarFormat, i + 1));
      // flyStar takes the star from this offset to its border. All the stars are created, and
      // those not earned simply stay at opacity 0.
      star->setPosition(borderPlaces[i] + engine::Vec2(-130, 100));
      star->setRotation(borderAngles[i] + static_cast<float>(engine::random_int(90, 180)));
      star->setScale(2.5f);
      star->setOpacity(0);
      background->addChild(star);
    }
  }
  (void)stars;

  // The order is the item numbering: 0 hint, 1 shuffle, 2 adding time. The same index picks the
  // count, the name and the value that a click sends to the ad.
  const char* itemPictures[kItemCount] = {"gs/hint_button.png", "gs/shuffle_button.png",
                                          "gs/addingTime_button.png"};
  // The first item is the lowest: with h 560 the three stand at y 197, 302 and 407.
  const float itemY[kItemCount] = {h - 363, h - 258, h - 153};
  for (int j = 0; j < kItemCount; ++j) {
    VOQButton* item = VOQButton::create("", "", "", engine::ui::TextureResType::PLIST);
    if (item == nullptr) continue;
    item->setScale9Enabled(true);
    item->loadTextureNormal("popup/endscreen/support_item_bg.png", engine::ui::TextureResType::PLIST);
    item->setContentSize(engine::Size(136, 92));
    item->setName(numbered(kSupportItemFormat, j + 1));
    item->setPosition(776, itemY[j]);
    item->setVisible(false);
    background->addChild(item);
    if (engine::Sprite* picture = fx::frameSprite(itemPictures[j])) {
      picture->setPosition(56.5f, 58.5f);
      item->addChild(picture);
    }
    engine::Sprite* badge = fx::frameSprite("popup/endscreen/ads.png");
    if (badge == nullptr) continue;
    badge->setPosition(68, 27);
    badge->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.125f, 1.05f), engine::ScaleTo::create(0.125f, 1.0f))));
    item->addChild(badge);
    const float badgeHeight = badge->getContentSize().height;
    if (engine::Label* count =
            engine::Label::createWithTTF(std::to_string(itemCount(j)), "fonts/UVNNhanNang.ttf", 22.5f)) {
      count->setPosition(46.5f, badgeHeight - 22);
      badge->addChild(count);
    }
    if (engine::Sprite* plus = fx::frameSprite("popup/endscreen/add1_ic.png")) {
      plus->setPosition(104, badgeHeight - 21);
      // Fades of zero length switch at once, so the plus sign blinks: 0.75 seconds off, 0.75
      // seconds on.
      plus->runAction(engine::RepeatForever::create(
          engine::Sequence::create(engine::FadeOut::create(0.0f), engine::DelayTime::create(0.75f),
                                   engine::FadeIn::create(0.0f), engine::DelayTime::create(0.75f))));
      badge->addChild(plus);
    }
  }

  engine::ui::Scale9Sprite* levelPanel = nineSlice("popup/endscreen/support_item_bg.png", 200, 150);
  levelPanel->setName(kLevelPanel);
  levelPanel->setPosition(154, h - 212);
  levelPanel->setVisible(false);
  background->addChild(levelPanel);
  engine::ui::Scale9Sprite* levelBar = nineSlice("popup/endscreen/scale9sprite.png", 200, 40);
  levelBar->setPosition(100, 113);
  levelPanel->addChild(levelBar);
  // level counts from zero, so level 0 is shown as 1.
  if (auto* label = bmLabel(kLevelFont, text("STR_LEVEL") + std::to_string(level + 1) + "/" +
                                            std::to_string(ClassicLevelRules::kLevelCount))) {
    label->setName(kLevelLabel);
    label->setPosition(100, 20);
    levelBar->addChild(label);
  }
  if (auto* label = bmLabel(kLevelFont, text("STR_BONUS") + std::to_string(bonus))) {
    label->setName(kBonusLabel);
    label->setPosition(100, 50);
    levelPanel->addChild(label);
  }

  engine::ui::Scale9Sprite* moneyPanel = nineSlice("popup/endscreen/money_bg.png", 227, 62);
  moneyPanel->setName(kMoneyPanel);
  moneyPanel->setPosition(155.5f, h - 328);
  moneyPanel->setVisible(false);
  background->addChild(moneyPanel);
  char money[16];
  // Pads to two digits, so an amount of 5 would read "+05".
  std::snprintf(money, sizeof money, "+%02d", static_cast<int>(ClassicRunProgress::kLevelMoney));
  if (auto* label = bmLabel("fonts/solo_diamond_font-export.fnt", money)) {
    label->setName(kMoneyLabel);
    // Anchored at its lower left corner, so the text keeps its left edge while the number grows.
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setPosition(77, 15);
    moneyPanel->addChild(label);
  }
  if (engine::Sprite* icon = fx::frameSprite("popup/solo_result/diamond.png")) {
    // A child of the background, not of the money panel, so it has to be hidden here and shown in
    // revealContents on its own.
    icon->setName(kMoneyIcon);
    icon->setPosition(62.5f, h - 327.5f);
    icon->setVisible(false);
    background->addChild(icon);
  }
}

// A button that build could not create gives a null cast and is left unwired. Items are VOQButton
// objects, handled here through the Button type.
void ClassicEndScreenLayer::wire() {
  if (auto* back = dynamic_cast<engine::ui::Button*>(panelChild(kBackButton))) {
    back->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
  }
  if (auto* next = dynamic_cast<engine::ui::Button*>(panelChild(kNextButton))) {
    next->addClickEventListener([this](engine::Ref* sender) { onNextClicked(sender); });
  }
  for (int j = 0; j < kItemCount; ++j) {
    auto* item = dynamic_cast<engine::ui::Button*>(panelChild(numbered(kSupportItemFormat, j + 1).c_str()));
    // j is captured by value, so each button keeps its own item number after the loop has ended.
    if (item != nullptr) item->addClickEventListener([this, j](engine::Ref*) { onItemClicked(j); });
  }
}

// The panel takes 0.8 seconds to come in and rests for 0.5 seconds; then the title and the stars
// start together.
void ClassicEndScreenLayer::arrive(int stars) {
  panel()->runAction(engine::Sequence::create(
      engine::EaseBackOut::create(
          engine::MoveTo::create(0.8f, fx::panelRestPosition(visibleOrigin, visibleSize))),
      engine::DelayTime::create(0.5f), engine::CallFunc::create([this, stars] {
        if (title != nullptr && title->getParent() != nullptr) {
          const engine::Size barSize = title->getParent()->getContentSize();
          title->runAction(fx::titleReveal(0.5f, engine::Vec2(barSize.width / 2, barSize.height / 2)));
        }
        // At least one star has to fly, even for a count of 0, because the landing of the last one
        // leads to revealContents. Without it the buttons would stay hidden and the count-up would
        // not start.
        const int earned = std::clamp(stars, 1, kStarCount);
        for (int i = 0; i < earned; ++i) flyStar(i, earned);
      })));
}

void ClassicEndScreenLayer::flyStar(int index, int stars) {
  engine::Node* star = panelChild(numbered(kStarFormat, index + 1).c_str());
  engine::Node* border = panelChild(numbered(kStarBorderFormat, index + 1).c_str());
  // When the star picture is missing the panel carries the sequence, with a plain delay as long as
  // the flight, so landStar still comes at its usual time.
  engine::Node* carrier = star != nullptr ? star : panel();
  const engine::Vec2 target = border != nullptr ? border->getPosition() : carrier->getPosition();
  const float angle = border != nullptr ? border->getRotation() : 0.0f;
  engine::FiniteTimeAction* flight = nullptr;
  if (star != nullptr) {
    flight = engine::Spawn::create(engine::FadeIn::create(0.5f), engine::RotateTo::create(0.5f, angle),
                                   engine::ScaleTo::create(0.5f, 1.0f),
                                   engine::EaseBackIn::create(engine::MoveTo::create(0.5f, target)));
  } else {
    flight = engine::DelayTime::create(0.5f);
  }
  // Each star leaves 0.6 seconds after the one before and flies for 0.5 seconds, so three stars
  // land at 0.5, 1.1 and 1.7 seconds and never fly at once.
  carrier->runAction(
      engine::Sequence::create(engine::DelayTime::create(0.6f * static_cast<float>(index)), flight,
                               engine::CallFunc::create([this, index, stars] { landStar(index, stars); })));
}

void ClassicEndScreenLayer::landStar(int index, int stars) {
  SoundManager::playStarEffect();
  engine::Node* star = panelChild(numbered(kStarFormat, index + 1).c_str());
  engine::Node* border = panelChild(numbered(kStarBorderFormat, index + 1).c_str());
  if (star != nullptr && AnimationManager::getInstance() != nullptr) {
    AnimationManager* animations = AnimationManager::getInstance();
    animations->addParticleEffectToNode(star, "effects/star_eff.plist", -1, "particle/iap_eff_texture.png");
    animations->addParticleEffectToNode(star, "effects/star_eff.plist", -1, "popup/endscreen/star.png");
    animations->addParticleEffectToNode(star, "effects/star_eff_03.plist", 0, "particle/star.png");
  }
  if (star != nullptr) star->runAction(fx::breathing(1.0f, 1.1f, 0.9f));
  if (border != nullptr) border->runAction(fx::breathing(1.0f, 1.1f, 0.9f));
  // Five times the current frame time, about 0.083 seconds at 60 frames per second. Each landing
  // measures again, and the value of the last one is in force when startTickers reads it.
  tickPeriod = engine::Director::getInstance()->getDeltaTime() * 10.0f * 0.5f;
  // stars is the clamped number from arrive, so exactly one landing is the last, and the contents
  // are revealed once, after its pop has ended.
  const bool last = index == stars - 1;
  panel()->runAction(engine::Sequence::create(fx::pop(), engine::CallFunc::create([this, last] {
                                                if (last) revealContents();
                                              })));
}

// Runs after the last star. The score, bonus and money begin to count while their panels pop in,
// and the next button stays hidden until tickScore ends.
void ClassicEndScreenLayer::revealContents() {
  startTickers();
  if (engine::Node* back = panelChild(kBackButton)) back->setVisible(true);
  fx::showWithPop(panelChild(kLevelPanel));
  if (engine::Node* next = panelChild(kNextButton)) {
    // Popped while still hidden; it shows when the score has been counted.
    next->runAction(engine::Sequence::create(fx::pop(), fx::breathing(3.0f, 1.08f, 0.95f)));
  }
  fx::showWithPop(panelChild(kScoreBg));
  fx::showWithPop(panelChild(kMoneyPanel));
  fx::showWithPop(panelChild(kMoneyIcon));
  for (int j = 0; j < kItemCount; ++j)
    fx::showWithPop(panelChild(numbered(kSupportItemFormat, j + 1).c_str()));
}

void ClassicEndScreenLayer::startTickers() {
  // One step serves all three counters, so they finish at different times. It has to be above
  // zero: otherwise a score below its target would never get there and the next button would not
  // appear.
  step = ClassicLevelRules::countUpStep(tickPeriod, targetScore);
  struct Ticker {
    int tag;
    void (ClassicEndScreenLayer::*tick)();
  };
  for (const Ticker& ticker : {Ticker{kMoneyTickTag, &ClassicEndScreenLayer::tickMoney},
                               Ticker{kBonusTickTag, &ClassicEndScreenLayer::tickBonus},
                               Ticker{kScoreTickTag, &ClassicEndScreenLayer::tickScore}}) {
    // Copied so that the callback holds the member pointer itself; the list that ticker refers to
    // is gone once the loop has ended.
    auto tick = ticker.tick;
    // The delay comes first, so the starting values stand for one period before the first change.
    engine::Action* loop = engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(tickPeriod), engine::CallFunc::create([this, tick] { (this->*tick)(); })));
    loop->setTag(ticker.tag);
    // The loops run on the layer itself, because the ticks call stopActionByTag on the layer.
    runAction(loop);
  }
}

// Changes the text and nothing that is saved. The last step is cut to the exact amount: with a
// step of 7 and an amount of 20 it shows 7, 14 and 20.
void ClassicEndScreenLayer::tickMoney() {
  SoundManager::playCoinEffect();
  moneyShown += static_cast<int32_t>(step);
  if (moneyShown >= ClassicRunProgress::kLevelMoney) {
    moneyShown = static_cast<int32_t>(ClassicRunProgress::kLevelMoney);
    stopActionByTag(kMoneyTickTag);
  }
  engine::Node* moneyPanel = panelChild(kMoneyPanel);
  if (moneyPanel != nullptr)
    fx::setNodeText(moneyPanel->getChildByName(kMoneyLabel), "+" + std::to_string(moneyShown));
}

// Counts down to exactly zero: a bonus of 120 with a step of 50 gives 70, 20 and 0. A bonus of 0
// is finished at the first tick.
void ClassicEndScreenLayer::tickBonus() {
  bonusLeft -= step;
  if (bonusLeft <= 0) {
    bonusLeft = 0;
    stopActionByTag(kBonusTickTag);
  }
  engine::Node* levelPanel = panelChild(kLevelPanel);
  if (levelPanel != nullptr) {
    fx::setNodeText(levelPanel->getChildByName(kBonusLabel), text("STR_BONUS") + std::to_string(bonusLeft));
  }
}

// With a score of 500, a bonus of 120 and a step of 50, shownScore goes to 550, 600 and then 620,
// cut at the target. Without a bonus the first tick already ends the count and shows the next
// button.
void ClassicEndScreenLayer::tickScore() {
  SoundManager::playCoinEffect();
  shownScore += step;
  if (shownScore >= targetScore) {
    shownScore = targetScore;
    stopActionByTag(kScoreTickTag);
    if (engine::Node* next = panelChild(kNextButton)) next->setVisible(true);
  }
  engine::Node* scoreBg = panelChild(kScoreBg);
  if (scoreBg != nullptr) {
    // The total of the earlier levels is added here alone, so the comparison with targetScore
    // stays within this level's points.
    fx::setNodeText(scoreBg->getChildByName(kScoreLabel),
                    text("STR_SCORE") + std::to_string(previousScore + shownScore));
  }
}

void ClassicEndScreenLayer::onNextClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  // The choice holds both the decision and the new counter. The counter is stored even when no ad
  // is shown, so clicks without an ad count as well.
  const ClassicLevelRules::InterstitialChoice choice =
      ClassicLevelRules::nextInterstitial(ClassicOutsideCalls::getExitInterstitialAdsCount());
  ClassicOutsideCalls::setExitInterstitialAdsCount(choice.counter);
  if (choice.show) ClassicOutsideCalls::showInterstitial();
  // If no scene can be created, this screen stays up and the button can be pressed again.
  if (engine::Scene* next = ClassicGameScene::createScene())
    engine::Director::getInstance()->replaceScene(next);
}

void ClassicEndScreenLayer::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  // Nothing is left yet: the popup receives onExitConfirmed as its callback, and the change of
  // scene waits for that.
  ClassicScreenEffects::addExitConfirmPopup(this, kPopupZ,
                                            engine::whileAlive(this, [this] { onExitConfirmed(); }));
}

void ClassicEndScreenLayer::onExitConfirmed() {
  SoundManager::playClickEffect();
  // Shares its counter with the next button, so both ways out move the same count, but this choice
  // depends on the current level too.
  const ClassicLevelRules::InterstitialChoice choice = ClassicLevelRules::backInterstitial(
      UserManager::getInstance()->getCurrentLevel(), ClassicOutsideCalls::getExitInterstitialAdsCount());
  ClassicOutsideCalls::setExitInterstitialAdsCount(choice.counter);
  if (choice.show) ClassicOutsideCalls::showInterstitial();
  if (engine::Scene* menu = MainMenuScene::createScene()) engine::Director::getInstance()->replaceScene(menu);
}

void ClassicEndScreenLayer::onItemClicked(int item) {
  SoundManager::playClickEffect();
  // The item number goes out as text. Nothing is credited here; that happens in
  // updateUIWhenAdsShowSuccess.
  ClassicOutsideCalls::openRewardedAd(this, std::to_string(item), "", kAdLayerZ);
}

void ClassicEndScreenLayer::updateUIWhenAdsShowSuccess(int itemKind) {
  engine::Node* parent = getParent();
  if (parent == nullptr) return;
  const std::string message = TextFormat::format(text("STR_MONEY_REWARD"), text(itemKey(itemKind)));
  if (ToastLayer* toast = ToastLayer::createToastLayer(this, message, ToastLayer::TOAST_GREEN,
                                                       ToastLayer::TOAST_TOP_CENTER)) {
    // Added to the parent rather than to this layer, so the toast is a sibling of the end screen.
    parent->addChild(toast, kRewardToastZ);
  }
  UserManager* user = UserManager::getInstance();
  constexpr auto kServer = UserManager::SAVE_LOCAL_AND_SERVER;
  if (itemKind == 2) {
    // saturatingAdd keeps a count that is already at its maximum there, instead of letting it
    // overflow.
    user->setAddingTimeItemNum(saturatingAdd(user->getAddingTimeItemNum(), 1), kServer);
  } else if (itemKind == 1) {
    user->setShuffleItemNum(saturatingAdd(user->getShuffleItemNum(), 1), kServer);
  } else {
    user->setHintItemNum(saturatingAdd(user->getHintItemNum(), 1), kServer);
  }
}
