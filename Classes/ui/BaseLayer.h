// BaseLayer.h - the base of every popup and full-screen layer: a colour layer that notes the visible area
// and is made modal by an invisible full-screen button beneath all its other children.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

class BaseLayer : public engine::LayerColor {
 public:
  static constexpr int kLockTouchZOrder = -1;

  using engine::LayerColor::initWithColor;
  // The colour layer's set-up, then the touch-lock button over the visible area.
  bool initWithColor(const engine::Color4B& color) override;
  // Hidden, the lock takes no touches: touches that miss the layer's widgets reach what lies below.
  virtual void setEnableLockTouch(bool enabled);
  // The lock covers only this rectangle (layer coordinates, origin at its lower-left corner).
  virtual void setLockTouchArea(const engine::Rect& rect);
  // Every popup binds its close button here; the base does nothing.
  virtual void onExitButtonPressed(engine::Ref* sender);

  engine::ui::Button* getLockTouchButton() const { return lockTouchButton; }
  const engine::Size& getVisibleSize() const { return visibleSize; }
  const engine::Vec2& getVisibleOrigin() const { return visibleOrigin; }

 protected:
  BaseLayer() = default;

  engine::Size visibleSize;
  engine::Vec2 visibleOrigin;
  engine::ui::Button* lockTouchButton = nullptr;  // owned by the scene graph
};
