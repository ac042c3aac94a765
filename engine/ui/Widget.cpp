// Widget.cpp - touch handling shared by every widget.
#include "engine/ui/Widget.h"

#include "engine/ui/Layout.h"

namespace engine::ui {

// Carries a touch from the event listener through press state to callbacks, and keeps size and
// cloning rules that subclasses build on. A press begins in onTouchBegan(), may gain or lose its
// highlight in onTouchMoved(), and ends in releaseUpEvent() or cancelUpEvent(). The highlighted_
// flag decides which, and pressCancelled_ stops a move from setting it again until the next press.
// Handlers that run callbacks hold a reference to the widget, since a callback may drop the last
// other one.
Widget* Widget::create() {
  Widget* widget = makeRef<Widget>();
  if (!widget) return nullptr;
  return initOrNull(widget, widget->init());
}

bool Widget::init() {
  if (!ProtectedNode::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  setBright(true);
  return true;
}

Widget::~Widget() {
  if (listener_) {
    // The listener's lambdas capture this, so it must be removed before the widget is gone;
    // release() balances the retain() in setTouchEnabled().
    getEventDispatcher()->removeEventListener(listener_);
    listener_->release();
    listener_ = nullptr;
  }
}

void Widget::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled && highlighted_) {
    // Disabled under a finger: that press can no longer click, even if enabled again before release.
    highlighted_ = false;
    pressCancelled_ = true;
  }
  setBright(enabled);
}

void Widget::setBright(bool bright) {
  bright_ = bright;
  if (!bright_) {
    // Resetting the style to NONE makes a later setBright(true) get past the equality check in
    // setBrightStyle() and run its hook.
    brightStyle_ = BrightStyle::NONE;
    onPressStateChangedToDisabled();
    return;
  }
  setBrightStyle(highlighted_ ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

void Widget::setBrightStyle(BrightStyle style) {
  if (brightStyle_ == style) return;
  brightStyle_ = style;
  if (style == BrightStyle::HIGHLIGHT)
    onPressStateChangedToPressed();
  else if (style == BrightStyle::NORMAL)
    onPressStateChangedToNormal();
}

void Widget::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  // A widget that is not bright keeps its disabled look, though highlighted_ still follows the
  // press.
  if (!bright_) {
    onPressStateChangedToDisabled();
    return;
  }
  setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

void Widget::cancelPress() {
  pressCancelled_ = true;
  setHighlighted(false);
}

void Widget::setTouchEnabled(bool enabled) {
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  if (enabled) {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
  } else if (listener_) {
    getEventDispatcher()->removeEventListener(listener_);
    listener_->release();
    listener_ = nullptr;
    // The touch in progress never reaches us again: leave the pressed look.
    pressCancelled_ = true;
    setHighlighted(false);
  }
}

void Widget::setSwallowTouches(bool swallow) {
  swallow_ = swallow;
  if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
  const Vec2 local = convertToNodeSpace(worldPoint);
  return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
  for (Node* p = getParent(); p; p = p->getParent()) {
    // Plain nodes are walked through too, so a clipping layout counts however far up it is. An
    // item half scrolled out of such a layout takes touches only on the half still inside.
    auto* layout = dynamic_cast<Layout*>(p);
    if (layout && layout->isClippingEnabled() && !layout->hitTest(worldPoint)) return false;
  }
  return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
  // Cleared directly so that setHighlighted(true) below cannot return early because of a flag left
  // by an earlier press.
  highlighted_ = false;
  pressCancelled_ = false;
  touchBegan_ = touch->getLocation();
  if (!enabled_ || !touchEnabled_ || !isVisibleOnScreen()) return false;
  if (!hitTest(touchBegan_) || !isClippingParentContainsPoint(touchBegan_)) return false;
  RefPtr<Widget> hold(this);
  setHighlighted(true);
  if (propagate_)
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
  if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
  return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
  RefPtr<Widget> hold(this);
  touchMoved_ = touch->getLocation();
  // Sliding off clears the highlight and sliding back restores it, so a release after returning
  // still clicks. Once the press is cancelled, moves leave the highlight alone.
  if (!pressCancelled_) setHighlighted(hitTest(touchMoved_) && enabled_ && isVisibleOnScreen());
  if (propagate_)
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
  if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
  RefPtr<Widget> hold(this);
  touchEnded_ = touch->getLocation();
  // The parent hears of the release before highlighted_ is read, so a cancelPress() from there
  // still prevents the click.
  if (propagate_)
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(TouchEventType::ENDED, this, touch);
  // Disabled or hidden since the press (a popup closed under the finger): no click.
  const bool inside = highlighted_ && enabled_ && isVisibleOnScreen();
  // The pressed look ends before the callbacks run, which is why the outcome was saved in inside
  // first.
  setHighlighted(false);
  if (inside)
    releaseUpEvent();
  else
    cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
  RefPtr<Widget> hold(this);
  (void)touch;
  setHighlighted(false);
  cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  // Hands the original sender upwards unchanged; the chain stops at a parent that is not a widget
  // or at a widget with propagation off.
  if (propagate_)
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, sender, touch);
}

void Widget::releaseUpEvent() {
  RefPtr<Widget> hold(this);
  // The touch callback gets ENDED before the click callback runs.
  if (touchCallback_) touchCallback_(this, TouchEventType::ENDED);
  if (clickCallback_) clickCallback_(this);
}

void Widget::cancelUpEvent() {
  RefPtr<Widget> hold(this);
  if (touchCallback_) touchCallback_(this, TouchEventType::CANCELED);
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
  ignoreSize_ = ignore;
  if (ignore) {
    ProtectedNode::setContentSize(getVirtualRendererSize());
  } else {
    ProtectedNode::setContentSize(customSize_);
  }
  onSizeChanged();
}

void Widget::setContentSize(const Size& size) {
  // Remembered even while the size follows the picture. With an 80x40 picture, asking for 100x50
  // leaves the content at 80x40, and ignoreContentAdaptWithSize(false) later applies 100x50.
  customSize_ = size;
  ProtectedNode::setContentSize(ignoreSize_ ? getVirtualRendererSize() : size);
  onSizeChanged();
}

void Widget::setSizeFromRenderer(const Size& size) {
  // Calls the base class directly so customSize_ is not overwritten; the layout hook runs even
  // when the size is kept.
  if (ignoreSize_) ProtectedNode::setContentSize(size);
  onSizeChanged();
}

Widget* Widget::createCloneInstance() { return Widget::create(); }

Widget* Widget::clone() {
  Widget* copy = createCloneInstance();
  if (!copy) return nullptr;
  copy->copyProperties(this);
  copy->copyClonedWidgetChildren(this);
  return copy;
}

void Widget::copyClonedWidgetChildren(Widget* model) {
  for (Node* child : model->getChildren()) {
    // Children that are not widgets are left out of the copy.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
      if (Widget* copy = widget->clone()) addChild(copy, widget->getLocalZOrder());
    }
  }
}

void Widget::copyProperties(Widget* model) {
  setName(model->getName());
  setTag(model->getTag());
  setLocalZOrder(model->getLocalZOrder());
  setVisible(model->isVisible());
  setAnchorPoint(model->getAnchorPoint());
  setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
  setScaleX(model->getScaleX());
  setScaleY(model->getScaleY());
  setRotation(model->getRotation());
  setFlippedX(model->isFlippedX());
  setFlippedY(model->isFlippedY());
  setColor(model->getColor());
  setOpacity(model->getOpacity());
  setCascadeColorEnabled(model->isCascadeColorEnabled());
  setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
  // Runs before the size is copied, because loading pictures or text can resize the copy; the
  // lines below then settle the final size.
  copySpecialProperties(model);
  ignoreSize_ = model->ignoreSize_;
  customSize_ = model->customSize_;
  setContentSize(model->customSize_);
  if (model->ignoreSize_) ignoreContentAdaptWithSize(true);
  setSwallowTouches(model->swallow_);
  setPropagateTouchEvents(model->propagate_);
  setTouchEnabled(model->touchEnabled_);
  setEnabled(model->enabled_);
  // Must follow setEnabled(), which sets bright_ to the enabled state; an enabled model that is
  // not bright would otherwise give a bright copy.
  setBright(model->bright_);
  touchCallback_ = model->touchCallback_;
  clickCallback_ = model->clickCallback_;
  setPosition(model->getPosition());
}

}  // namespace engine::ui
