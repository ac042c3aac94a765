// Widget.h - the base of the UI widgets: enabled and touch switches, press states with hooks a
// subclass can override, touch and click callbacks, clipping-aware hit tests, and clone().
//
// Touch rules: a widget takes a touch that begins inside it while it is enabled, touch-enabled and
// visible with all its ancestors (and inside every clipping ancestor); a disabled widget takes
// nothing, so the touch goes on to what lies below. The click callback runs on a release inside the
// widget; a release outside, or a cancel, ends the press without a click. Widgets inside a scroll
// view pass their touches to it, so dragging a list item scrolls the list and cancels the press.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/ProtectedNode.h"

namespace engine::ui {

enum class TextureResType { LOCAL = 0, PLIST = 1 };

class Widget : public ProtectedNode {
 public:
  enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
  enum class BrightStyle { NONE, NORMAL, HIGHLIGHT };
  using TextureResType = ui::TextureResType;
  using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ccWidgetClickCallback = std::function<void(Ref*)>;

  static Widget* create();
  bool init() override;
  ~Widget() override;

  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setBright(bool bright);
  bool isBright() const { return bright_; }
  void setBrightStyle(BrightStyle style);
  void setHighlighted(bool highlighted);
  // Ends the press for the rest of this touch (a scrolling parent took the drag); no click follows.
  void cancelPress();
  bool isHighlighted() const { return highlighted_; }
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const { return swallow_; }
  void setPropagateTouchEvents(bool propagate) { propagate_ = propagate; }
  bool isPropagateTouchEvents() const { return propagate_; }

  void addTouchEventListener(ccWidgetTouchCallback callback) { touchCallback_ = std::move(callback); }
  void addClickEventListener(ccWidgetClickCallback callback) { clickCallback_ = std::move(callback); }

  // The world point lies in the widget's content rectangle.
  virtual bool hitTest(const Vec2& worldPoint) const;
  bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  // A child widget's touch, handed up to containers that scroll.
  virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

  // True (the default for picture widgets): the size follows the picture. False: setContentSize wins.
  virtual void ignoreContentAdaptWithSize(bool ignore);
  bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
  void setContentSize(const Size& size) override;
  const Size& getCustomSize() const { return customSize_; }
  virtual Size getVirtualRendererSize() const { return contentSize_; }

  const Vec2& getTouchBeganPosition() const { return touchBegan_; }
  const Vec2& getTouchMovePosition() const { return touchMoved_; }
  const Vec2& getTouchEndPosition() const { return touchEnded_; }

  // A copy with the same properties and cloned widget children (callbacks included).
  Widget* clone();

  Widget* getWidgetParent() const { return dynamic_cast<Widget*>(getParent()); }

  Widget() = default;

 protected:
  // Press-state hooks: run when the widget turns normal, pressed or disabled.
  virtual void onPressStateChangedToNormal() {}
  virtual void onPressStateChangedToPressed() {}
  virtual void onPressStateChangedToDisabled() {}
  // Size changes (content size or picture) land here; subclasses lay their parts out.
  virtual void onSizeChanged() {}
  virtual void releaseUpEvent();
  virtual void cancelUpEvent();

  virtual Widget* createCloneInstance();
  virtual void copySpecialProperties(Widget* model) { (void)model; }
  virtual void copyClonedWidgetChildren(Widget* model);
  void copyProperties(Widget* model);
  // Sets the content size from the picture without marking a custom size.
  void setSizeFromRenderer(const Size& size);

  bool enabled_ = true;
  bool bright_ = true;
  bool highlighted_ = false;
  bool pressCancelled_ = false;
  bool touchEnabled_ = false;
  bool swallow_ = true;
  bool propagate_ = true;
  bool ignoreSize_ = false;
  BrightStyle brightStyle_ = BrightStyle::NONE;
  Size customSize_;
  Vec2 touchBegan_, touchMoved_, touchEnded_;
  ccWidgetTouchCallback touchCallback_;
  ccWidgetClickCallback clickCallback_;
  EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace engine::ui
