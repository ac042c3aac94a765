// ClassicScreenEffects.cpp - shared animations and node helpers of the classic screens.
#include "classic/ClassicScreenEffects.h"

#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/CommonPopup.h"

namespace ClassicScreenEffects {

// Supplies the classic screens with ready-made actions, screen positions, and sprite, label and
// popup builders. The functions that return an action leave it unstarted for the caller to run,
// while showWithPop and addSwingingLeaves start theirs at once. frameSprite is the guarded way to
// a sheet picture: it returns null when the frame is not loaded, and addSwingingLeaves then skips
// that leaf. Nothing is remembered between calls, so the functions can be used in any order.
engine::ActionInterval* pop() {
  return engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.1f, 1.1f, 0.9f)),
                                  engine::EaseBackOut::create(engine::ScaleTo::create(0.1f, 1.0f)));
}

void showWithPop(engine::Node* node) {
  if (node == nullptr) return;
  node->setVisible(true);
  node->runAction(pop());
}

// One breath lasts twice `half`: with 0.5 it takes a second. The scales are absolute, so a node
// resting at another size needs that size as `base`, or it settles at 1 after the first breath.
engine::ActionInterval* breathing(float half, float sx, float sy, float base) {
  return engine::RepeatForever::create(
      engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(half, sx, sy)),
                               engine::EaseBackOut::create(engine::ScaleTo::create(half, base))));
}

// Takes 2 x (0.125 + 0.125) = 0.5 s and ends at scale 1, whatever scale the node had before.
engine::ActionInterval* pulseTwice() {
  return engine::Repeat::create(
      engine::Sequence::create(engine::ScaleTo::create(0.125f, 1.2f), engine::ScaleTo::create(0.125f, 1.0f)),
      2);
}

// All four parts run together and only the move is eased. Their targets are absolute, so the
// caller sets the opacity, angle, scale and position the title starts from.
engine::ActionInterval* titleReveal(float duration, const engine::Vec2& target) {
  return engine::Spawn::create(engine::FadeIn::create(duration), engine::RotateTo::create(duration, 0.0f),
                               engine::ScaleTo::create(duration, 1.0f),
                               engine::EaseBackIn::create(engine::MoveTo::create(duration, target)));
}

void addSwingingLeaves(engine::Node* titleBar) {
  if (titleBar == nullptr) return;
  // Measured down from the top of the bar: a bar 100 high puts the leaves at 65.5.
  const float y = titleBar->getContentSize().height - 34.5f;
  struct Leaf {
    float x;
    bool flipped;
  };
  for (const Leaf& place : {Leaf{534.0f, false}, Leaf{14.0f, true}}) {
    engine::Sprite* leaf = frameSprite("popup/leaf.png");
    if (leaf == nullptr) continue;
    leaf->setFlippedX(place.flipped);
    leaf->setPosition(place.x, y);
    // The two turns are relative and cancel out, so the leaf is back at its first angle after
    // every 6 s and does not drift.
    const float turn = place.flipped ? -30.0f : 30.0f;
    leaf->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseBackIn::create(engine::RotateBy::create(3.0f, turn)),
                                 engine::EaseBackOut::create(engine::RotateBy::create(3.0f, -turn)))));
    titleBar->addChild(leaf, -1);
  }
}

engine::Vec2 panelStartPosition(const engine::Vec2& visibleOrigin, const engine::Size& visibleSize,
                                float panelHeight) {
  // With the origin at 0, a visible height of 900 and a panel 443 high, y is 900 + 221.5 = 1121.5,
  // which puts the lower edge of a centre-anchored panel exactly on the top edge.
  return {visibleOrigin.x + visibleSize.width / 2.0f,
          visibleOrigin.y + visibleSize.height + panelHeight / 2.0f};
}

engine::Vec2 panelRestPosition(const engine::Vec2& visibleOrigin, const engine::Size& visibleSize) {
  return {visibleOrigin.x + visibleSize.width / 2.0f, 492.0f};
}

engine::Sprite* frameSprite(const std::string& frame) {
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame) == nullptr) {
    engine::log("classic: no sprite frame \"%s\"", frame.c_str());
    return nullptr;
  }
  return engine::Sprite::createWithSpriteFrameName(frame);
}

engine::Label* ttfLabel(const std::string& text, const std::string& fontFile, float fontSize) {
  if (engine::Label* label = engine::Label::createWithTTF(text, fontFile, fontSize)) return label;
  engine::log("classic: no font \"%s\", the system face stands in", fontFile.c_str());
  return engine::Label::createWithSystemFont(text, fontFile, fontSize);
}

std::string twoDigits(int value) {
  char text[16];
  // Two digits are a minimum, not a limit: 7 gives "07" and 123 gives "123". The buffer holds the
  // longest 32-bit number with its sign.
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

void setNodeText(engine::Node* node, const std::string& text) {
  // A null node fails every cast, so it is ignored like a node of another kind.
  if (auto* label = dynamic_cast<engine::Label*>(node)) {
    label->setString(text);
  } else if (auto* widget = dynamic_cast<engine::ui::Text*>(node)) {
    widget->setString(text);
  } else if (auto* button = dynamic_cast<engine::ui::Button*>(node)) {
    button->setTitleText(text);
  }
}

std::string nodeText(const engine::Node* node) {
  if (const auto* label = dynamic_cast<const engine::Label*>(node)) return label->getString();
  if (const auto* widget = dynamic_cast<const engine::ui::Text*>(node)) return widget->getString();
  if (const auto* button = dynamic_cast<const engine::ui::Button*>(node)) return button->getTitleText();
  return "";
}

void addExitConfirmPopup(engine::Node* parent, int z, std::function<void()> onOk) {
  if (parent == nullptr) return;
  CommonPopup* popup = CommonPopup::createLayer("STR_EXIT_CONFIRM_POPUP", true, true);
  if (popup == nullptr) return;
  popup->setBackButtonVisible(true);
  popup->setExitButtonVisible(false);
  // The popup keeps `onOk` for a later press, so whatever it captures must still exist then.
  popup->setOKButtonCallBack(std::move(onOk));
  popup->setName(kExitConfirmPopup);
  parent->addChild(popup, z);
}

}  // namespace ClassicScreenEffects
