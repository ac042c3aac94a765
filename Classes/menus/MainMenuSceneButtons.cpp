// MainMenuSceneButtons.cpp - the main menu's mode buttons with their icons, labels and animations, and
// the corner buttons: watch-an-ad, about, settings and achievements with its red dot.
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "manager/AchievementManager.h"
#include "manager/LanguageManager.h"
#include "menus/MainMenuScene.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"

namespace {

// Builds two groups of buttons as children of the scene. The mode buttons come from one loop that
// reads a table for icon and place and the class's arrays for name and text key, all by one index,
// which a click then passes to onModeButtonClicked. The corner buttons at the top right are placed
// in a chain, one from another. Idle motion runs as endless actions whose rounds end where they
// began, so nothing drifts however long the menu stays open.
constexpr const char* kModeFont = "fonts/UVNBaiSau_N.ttf";

// labelX is in the button's own unscaled coordinates, while x and y are scene coordinates.
struct ModeButtonLook {
  const char* icon;
  float labelX;
  float x, y;
};
// Rows must stay in the order of kModeButtonNames and kModeButtonKeys, since one index reads all
// three. y falls by 80 a row while x alternates between 721.5 and 810.5, which gives a zigzag
// column.
constexpr ModeButtonLook kModeLooks[MainMenuScene::kModeButtonCount] = {
    {"mm_store_icon.png", 97, 721.5f, 541.5f},
    {"mm_score_icon.png", 97, 810.5f, 461.5f},
    {"mm_clock_icon.png", 79, 721.5f, 381.5f},
    {"mm_classic_icon.png", 97, 810.5f, 301.5f},
};
// Resting scale; the pulse in buildModeButtons returns to this same value, so its loop has no
// jump.
constexpr float kModeScale = 0.7644628f;

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

// Logs and returns null when the frame is not loaded; callers test the result and leave that
// ornament out.
engine::Sprite* frameSprite(const char* frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite == nullptr) engine::log("MainMenuScene: no frame %s", frame);
  return sprite;
}

VOQButton* pictureButton(const char* frame) {
  VOQButton* button = VOQButton::create(frame, "", "", engine::ui::TextureResType::PLIST);
  if (button == nullptr) {
    engine::log("MainMenuScene: no frame %s", frame);
    return nullptr;
  }
  button->setPressedActionEnabled(true);
  return button;
}

}  // namespace

// Each pass finishes a button with its children before adding it to the scene. The buttons share
// one picture, so if it is missing the method stops instead of trying the other indexes.
void MainMenuScene::buildModeButtons() {
  for (int i = 0; i < kModeButtonCount; ++i) {
    const ModeButtonLook& look = kModeLooks[i];
    VOQButton* button = VOQButton::create("mm_common_button.png", "mm_common_button.png",
                                          "mm_common_button.png", engine::ui::TextureResType::PLIST);
    if (button == nullptr) {
      engine::log("MainMenuScene: no mode button picture");
      return;
    }
    button->setPressedActionEnabled(true);
    button->setScale(kModeScale);
    button->setName(kModeButtonNames[i]);
    button->setPosition(engine::Vec2(look.x, look.y));
    // The content size ignores the scale, which suits the children: they are placed in the
    // button's unscaled space and shrink with it.
    const engine::Size size = button->getContentSize();
    const float h = size.height;
    // Six-second pulse: three seconds to a wider, flatter shape (0.780 by 0.688), three back to
    // the even 0.764.
    button->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 0.7797521f, 0.6880165f)),
        engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, kModeScale)))));

    if (engine::Sprite* icon = frameSprite(look.icon)) {
      icon->setPosition(engine::Vec2(i == 2 ? 50.0f : 56.0f, h / 2));
      button->addChild(icon);
      const float ih = icon->getContentSize().height;
      // -30 + 45 - 15 = 0, so the icon is at its first angle again after each five-second round.
      if (i == 0 || i == 3) {
        icon->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::DelayTime::create(2.0f),
                                     engine::EaseBackIn::create(engine::RotateBy::create(1.0f, -30.0f)),
                                     engine::RotateBy::create(1.0f, 45.0f),
                                     engine::EaseBackOut::create(engine::RotateBy::create(1.0f, -15.0f)))));
      } else if (i == 1) {
        // Two columns by two rows, k even on the left and k odd on the right; that parity picks
        // the direction below.
        const engine::Vec2 places[4] = {
            {20.5f, ih - 12}, {36.5f, ih - 12}, {20.5f, ih - 19}, {36.5f, ih - 19}};
        for (int k = 0; k < 4; ++k) {
          engine::Sprite* bar = frameSprite("mm_score_icon2.png");
          if (bar == nullptr) break;
          bar->setPosition(places[k]);
          icon->addChild(bar);
          const float s = k % 2 == 0 ? 1.0f : -1.0f;  // even: down, up, up, down; odd: the reverse
          // The offsets sum to zero. A left bar at y 50 goes to 48, 50, 52 and back to 50, its
          // right neighbour to 52, 50, 48 and 50.
          const float steps[4] = {-2 * s, 2 * s, 2 * s, -2 * s};
          std::vector<engine::FiniteTimeAction*> seq{engine::DelayTime::create(2.0f)};
          for (int m = 0; m < 4; ++m) {
            if (m > 0) seq.push_back(engine::DelayTime::create(0.2f));
            // Zero duration makes each step a jump; the 0.2 s pauses hold each position long
            // enough to be seen.
            seq.push_back(engine::MoveBy::create(0.0f, engine::Vec2(0, steps[m])));
          }
          bar->runAction(engine::RepeatForever::create(engine::Sequence::createWithVector(seq)));
        }
      } else {
        if (engine::Sprite* hand = frameSprite("mm_clock_icon2.png")) {
          // Anchored at the middle of its bottom edge, the hand turns about its foot; 720 degrees
          // is two full turns, so it stops where it started.
          hand->setAnchorPoint(engine::Vec2(0.5f, 0));
          hand->setPosition(engine::Vec2(24, ih - 28));
          icon->addChild(hand);
          hand->runAction(engine::RepeatForever::create(
              engine::Sequence::create(engine::DelayTime::create(2.0f),
                                       engine::EaseBackOut::create(engine::RotateBy::create(2.0f, 720.0f)))));
        }
      }
    }

    VOQLabelBMFontAnimated* label =
        VOQLabelBMFontAnimated::createWithTTF(text(kModeButtonKeys[i]), kModeFont, 26.23f);
    if (label != nullptr) {
      label->setName(kMenuLabel);
      // Anchored at its left edge, so a longer translation grows to the right, away from the icon.
      label->setAnchorPoint(engine::Vec2(0, 0.5f));
      label->setPosition(engine::Vec2(look.labelX, h / 2));
      label->setTextColor(engine::Color4B(228, 255, 232, 255));
      label->enableOutline(engine::Color4B(40, 188, 57, 255), 4);
      button->addChild(label);
      // The callback comes first, so the text swells as soon as the action starts and then every
      // eight seconds. It gets the label as a plain Node, hence the cast.
      label->runAction(engine::RepeatForever::create(
          engine::Sequence::create(engine::CallFuncN::create([](engine::Node* node) {
                                     if (auto* swelling = dynamic_cast<VOQLabelBMFontAnimated*>(node))
                                       swelling->animateInSwell(1.5f);
                                   }),
                                   engine::DelayTime::create(8.0f))));
    }
    // One round takes 2.5 + 5 + 5 = 12.5 s.
    addLightSweep(button, "mm_common_button.png", {0.75f, 4, true, 2.5f, 5, 5});
    // i is captured by value, so each button keeps its own index after the loop has moved on.
    button->addClickEventListener([this, i](engine::Ref*) { onModeButtonClicked(i); });
    addChild(button, kButtonZ);
  }
}

// Order matters: settings takes its place from the about button and achievements from settings, so
// a missing picture ends the chain and the later buttons are not built. The ad button has its own
// block, since no other button is placed from it.
void MainMenuScene::buildCornerButtons() {
  const float right = visibleOrigin.x + visibleSize.width;
  const float top = visibleOrigin.y + visibleSize.height;
  if (VOQButton* ads = pictureButton("mm_coin_ads.png")) {
    ads->setName(kAdMoneyButton);
    // 0.55 widths from the edge to the centre leaves a gap of 0.05 widths: 5 units for a button
    // 100 wide.
    ads->setPosition(engine::Vec2(right - 0.55f * ads->getContentSize().width, 589.5f));
    // Five quiet seconds, then a shake of 0.3 s; -30 + 60 - 60 + 60 - 30 = 0 brings it back to its
    // first angle.
    ads->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(5.0f), engine::RotateBy::create(0.1f, -30.0f),
        engine::RotateBy::create(0.05f, 60.0f), engine::RotateBy::create(0.05f, -60.0f),
        engine::RotateBy::create(0.05f, 60.0f), engine::RotateBy::create(0.05f, -30.0f))));
    ads->addClickEventListener([this](engine::Ref*) { onAdMoneyButtonClicked(); });
    addChild(ads, kButtonZ);
  }
  VOQButton* about = pictureButton("about_button.png");
  if (about == nullptr) return;
  const engine::Size aboutSize = about->getContentSize();
  about->setName(kAboutButton);
  about->setPosition(engine::Vec2(right - 0.55f * aboutSize.width, top - 0.55f * aboutSize.height));
  about->addClickEventListener([this](engine::Ref*) { onAboutClicked(); });
  addChild(about, kButtonZ);

  VOQButton* settings = pictureButton("setting_button.png");
  if (settings == nullptr) return;
  settings->setName(kSettingsButton);
  // With buttons 80 wide the centres stand 88 apart, leaving 8 between them.
  settings->setPosition(
      engine::Vec2(about->getPositionX() - 1.1f * settings->getContentSize().width, about->getPositionY()));
  settings->addClickEventListener([this](engine::Ref*) { onSettingsClicked(); });
  addChild(settings, kButtonZ);

  VOQButton* achievements = pictureButton("achievement_button.png");
  if (achievements == nullptr) return;
  achievements->setName(kAchievementButton);
  achievements->setPosition(engine::Vec2(settings->getPositionX() - 1.1f * settings->getContentSize().width,
                                         settings->getPositionY()));
  achievements->addClickEventListener([this](engine::Ref*) { onAchievementClicked(); });
  addChild(achievements, kButtonZ);

  // Decided once per build: a claim does not hide it until the next visit.
  if (engine::Sprite* dot = frameSprite("red_icon.png")) {
    dot->setName(kRedDot);
    dot->setPosition(engine::Vec2(55, achievements->getContentSize().height - 13.5f));
    dot->setVisible(AchievementManager::getInstance()->hasAchievementComplete());
    // The blink jumps between opacity 63 and 255 each half second. It leaves the visible flag
    // alone, so a hidden dot stays hidden.
    dot->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.0f, 63), engine::DelayTime::create(0.5f),
                                 engine::FadeTo::create(0.0f, 255), engine::DelayTime::create(0.5f))));
    achievements->addChild(dot);
  }
}
