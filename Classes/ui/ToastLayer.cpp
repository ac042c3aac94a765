// ToastLayer.cpp - the strip, its text and its slide in and out.
#include "ui/ToastLayer.h"

#include <algorithm>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/ui/Scale9Sprite.h"

// Shows a short message on a strip that slides in, holds and slides out. init does the work: it
// clears the earlier toast, builds strip and label, asks placesFor for the two ends of the slide
// and starts the movement on the strip, not on the layer. The earlier toast is looked up by name
// among the reference node's direct children, so replacement works only if the caller adds each
// toast to that same node.
ToastLayer* ToastLayer::createToastLayer(engine::Node* referenceNode, const std::string& text,
                                         E_TOAST_COLOR_TYPE colour, E_TOAST_POSITION position) {
  auto* toast = engine::makeRef<ToastLayer>();
  if (!toast) return nullptr;
  return engine::initOrNull(toast, toast->init(referenceNode, text, colour, position));
}

ToastLayer::Places ToastLayer::placesFor(int position, const engine::Vec2& origin,
                                         const engine::Size& visible, const engine::Size& strip) {
  const float left = origin.x + strip.width / 2;
  const float right = origin.x + visible.width - strip.width / 2;
  const float centre = origin.x + visible.width / 2;
  const float top = origin.y + visible.height - 1.5f * strip.height;
  const float bottom = origin.y + 1.5f * strip.height;
  // Targets at the top and bottom lie 1.5 strip heights inside the edge, so three heights put the
  // start 1.5 outside it. With a visible height of 640 and a strip 40 high, the top target is 580
  // and the start 700, whose lower edge at 680 is out of view.
  const engine::Vec2 above(0, 3 * strip.height);
  engine::Vec2 target;
  switch (position) {
    case TOAST_CENTER:
      target = engine::Vec2(centre, origin.y + visible.height / 2);
      // Here the start is usually still on the screen; the fade is what hides the strip there.
      return {target + above, target};
    case TOAST_TOP_LEFT:
      target = engine::Vec2(left, top);
      return {target + above, target};
    case TOAST_TOP_RIGHT:
      target = engine::Vec2(right, top);
      return {target + above, target};
    case TOAST_TOP_CENTER:
      target = engine::Vec2(centre, top);
      return {target + above, target};
    case TOAST_BOTTOM_LEFT:
      target = engine::Vec2(left, bottom);
      return {target - above, target};
    case TOAST_BOTTOM_RIGHT:
      target = engine::Vec2(right, bottom);
      return {target - above, target};
    case TOAST_BOTTOM_CENTER:
      target = engine::Vec2(centre, bottom);
      return {target - above, target};
    default:
      // The parameter is a plain int, so a value outside the enum can arrive; start and target are
      // then equal and the strip only fades.
      return {engine::Vec2::ZERO, engine::Vec2::ZERO};
  }
}

bool ToastLayer::init(engine::Node* referenceNode, const std::string& text, E_TOAST_COLOR_TYPE colour,
                      E_TOAST_POSITION position) {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(0);
  if (referenceNode != nullptr) {
    // This comes before the pictures are checked, so the earlier toast goes even when the new one
    // fails to build.
    if (engine::Node* earlier = referenceNode->getChildByName(kName)) earlier->removeFromParent(true);
  }
  setName(kName);

  engine::Label* label = engine::Label::createWithTTF(
      text, kFont, kFontSize, engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  engine::ui::Scale9Sprite* strip =
      engine::ui::Scale9Sprite::createWithSpriteFrameName(colour == TOAST_GREEN ? kGreenFrame : kRedFrame);
  if (label == nullptr || strip == nullptr) {
    engine::log("ToastLayer: the font or the strip picture is missing");
    return false;
  }
  strip->setName(kStrip);
  // A text 500 wide gets a strip of 600; one 300 wide would get 360 and is raised to 520.
  const float width = std::max(kStripWidthFactor * label->getContentSize().width, kMinStripWidth);
  strip->setContentSize(engine::Size(width, strip->getOriginalSize().height));
  // The label is a child of the strip; without the cascade it would stay fully visible while the
  // strip fades.
  strip->setCascadeOpacityEnabled(true);
  strip->setOpacity(0);
  addChild(strip);
  label->setPosition(strip->getContentSize().width / 2, strip->getContentSize().height / 2);
  strip->addChild(label);

  // Needs the strip's final size, so it must follow setContentSize.
  const Places places = placesFor(position, visibleOrigin, visibleSize, strip->getContentSize());
  strip->setPosition(places.start);
  // The run takes 0.5 + 2 + 0.5 = 3 seconds, and the strip ends where it began, at opacity 0.
  strip->runAction(engine::Sequence::create(
      engine::Spawn::create(engine::FadeIn::create(kSlideSeconds),
                            engine::EaseBackIn::create(engine::MoveTo::create(kSlideSeconds, places.target))),
      engine::DelayTime::create(kHoldSeconds),
      engine::Spawn::create(
          engine::FadeOut::create(kSlideSeconds),
          engine::EaseBackOut::create(engine::MoveTo::create(kSlideSeconds, places.start)))));
  setEnableLockTouch(false);
  return true;
}

void ToastLayer::onExitButtonPressed(engine::Ref* /*sender*/) {
  if (getParent() != nullptr) removeFromParent(true);
}
