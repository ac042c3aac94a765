// BaseLayer.cpp - the touch lock that makes a layer modal.
#include "ui/BaseLayer.h"

#include "engine/scene/Director.h"

// Sets up the colour layer, then lays a button over the visible area at z-order -1, beneath
// children added at 0 or above. Popups call this before placing their panel, because the panel's
// position is computed from the visible size and origin noted here.
bool BaseLayer::initWithColor(const engine::Color4B& color) {
  if (!engine::LayerColor::initWithColor(color)) return false;
  engine::Director* director = engine::Director::getInstance();
  visibleSize = director->getVisibleSize();
  visibleOrigin = director->getVisibleOrigin();

  lockTouchButton = engine::ui::Button::create();
  if (lockTouchButton == nullptr) return false;
  // With the anchor at the lower-left corner, a position is the area's corner, so setLockTouchArea
  // can pass rect.origin unchanged.
  lockTouchButton->setAnchorPoint(engine::Vec2::ZERO);
  lockTouchButton->setScale9Enabled(true);
  lockTouchButton->setContentSize(visibleSize);
  lockTouchButton->setPosition(visibleOrigin);
  addChild(lockTouchButton, kLockTouchZOrder);
  return true;
}

void BaseLayer::setEnableLockTouch(bool enabled) {
  if (lockTouchButton != nullptr) lockTouchButton->setVisible(enabled);
}

void BaseLayer::setLockTouchArea(const engine::Rect& rect) {
  if (lockTouchButton == nullptr) return;
  lockTouchButton->setPosition(rect.origin);
  lockTouchButton->setContentSize(rect.size);
}

void BaseLayer::onExitButtonPressed(engine::Ref* /*sender*/) {}
