// ScrollView.cpp - dragging, limits and timed scrolls of the inner container.
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Shows a window onto a larger inner container and scrolls by moving that container. Child calls
// are forwarded to the container, so only init() attaches anything to the view itself. Touches on
// the view and touches reported by child widgets both end in dragBy(), while the jump and scroll
// calls go through scrollInnerTo(), which either moves at once or sets up a run that update()
// advances each frame. A new touch stops such a run. Positions are zero or negative: y = 0 shows
// the bottom of the content.
ScrollView* ScrollView::create() {
  ScrollView* view = makeRef<ScrollView>();
  if (!view) return nullptr;
  return initOrNull(view, view->init());
}

bool ScrollView::init() {
  if (!Layout::init()) return false;
  inner_ = createInnerContainer();
  if (!inner_) return false;
  inner_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  inner_->setPropagateTouchEvents(true);
  // The Node version is needed because this class's addChild() would add the container to itself.
  Node::addChild(inner_, 1);
  setClippingEnabled(true);
  setTouchEnabled(true);
  scheduleUpdate();
  return true;
}

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
void ScrollView::addChild(Node* child, int localZOrder) { inner_->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
  inner_->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  inner_->addChild(child, localZOrder, name);
}
void ScrollView::removeChild(Node* child, bool cleanup) {
  // The container is refused here, since nearly every other method uses inner_ without a null
  // check.
  if (child == inner_) return;
  inner_->removeChild(child, cleanup);
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }

// The container is never made smaller than the view. With a view 100 high and a container of 200
// at y = -100, the top edge is at 100; growing to 300 moves y to 100 - 300 = -200, and the top
// stays at 100.
void ScrollView::setInnerContainerSize(const Size& size) {
  const Size view = contentSize_;
  const Size inner(std::max(size.width, view.width), std::max(size.height, view.height));
  // Keep the top edge where it was, as content grows downwards; a fresh view shows its top.
  const bool fresh = inner_->getContentSize().height == 0;
  const float oldTop = inner_->getPositionY() + inner_->getContentSize().height;
  inner_->setContentSize(inner);
  const float y = fresh ? view.height - inner.height : oldTop - inner.height;
  inner_->setPosition(clampToLimits(Vec2(inner_->getPositionX(), y)));
}

const Size& ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

// Sets the position as given, without applying the limits.
void ScrollView::setInnerContainerPosition(const Vec2& position) { inner_->setPosition(position); }
const Vec2& ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

// A view 100 high over content 300 high allows y from -200 (top shown) to 0 (bottom shown). The
// min with 0 keeps the lower bound from exceeding the upper one, which std::clamp requires.
Vec2 ScrollView::clampToLimits(const Vec2& p) const {
  const Size inner = inner_->getContentSize();
  const float minX = std::min(0.0f, contentSize_.width - inner.width);
  const float minY = std::min(0.0f, contentSize_.height - inner.height);
  return Vec2(std::clamp(p.x, minX, 0.0f), std::clamp(p.y, minY, 0.0f));
}

void ScrollView::onSizeChanged() {
  Layout::onSizeChanged();
  // Sizes can be set before init() has made the container.
  if (!inner_) return;
  const Size inner = inner_->getContentSize();
  const bool fresh = inner.width == 0 && inner.height == 0;
  inner_->setContentSize(
      Size(std::max(inner.width, contentSize_.width), std::max(inner.height, contentSize_.height)));
  // A container that had no size yet starts with its top showing; otherwise the position is kept
  // and only clamped.
  if (fresh) inner_->setPosition(Vec2(0, contentSize_.height - inner_->getContentSize().height));
  inner_->setPosition(clampToLimits(inner_->getPosition()));
}

void ScrollView::jumpToTop() {
  scrollInnerTo(Vec2(inner_->getPositionX(), contentSize_.height - inner_->getContentSize().height), 0);
}
void ScrollView::jumpToBottom() { scrollInnerTo(Vec2(inner_->getPositionX(), 0), 0); }
void ScrollView::jumpToLeft() { scrollInnerTo(Vec2(0, inner_->getPositionY()), 0); }
void ScrollView::jumpToRight() {
  scrollInnerTo(Vec2(contentSize_.width - inner_->getContentSize().width, inner_->getPositionY()), 0);
}
void ScrollView::scrollToTop(float s, bool a) {
  scrollInnerTo(Vec2(inner_->getPositionX(), contentSize_.height - inner_->getContentSize().height), s, a);
}
void ScrollView::scrollToBottom(float s, bool a) { scrollInnerTo(Vec2(inner_->getPositionX(), 0), s, a); }
void ScrollView::scrollToLeft(float s, bool a) { scrollInnerTo(Vec2(0, inner_->getPositionY()), s, a); }
void ScrollView::scrollToRight(float s, bool a) {
  scrollInnerTo(Vec2(contentSize_.width - inner_->getContentSize().width, inner_->getPositionY()), s, a);
}

// The target is clamped first, so callers may pass positions beyond the limits. A time of zero or
// less moves at once and cancels a running scroll; this also keeps update() from dividing by zero.
// A positive time replaces any running scroll, starting from the current position.
void ScrollView::scrollInnerTo(const Vec2& position, float seconds, bool attenuated) {
  const Vec2 target = clampToLimits(position);
  if (seconds <= 0) {
    autoScrolling_ = false;
    inner_->setPosition(target);
    return;
  }
  autoScrolling_ = true;
  scrollFrom_ = inner_->getPosition();
  scrollTo_ = target;
  scrollTime_ = seconds;
  scrollElapsed_ = 0;
  scrollAttenuated_ = attenuated;
}

void ScrollView::update(float dt) {
  if (!autoScrolling_) return;
  scrollElapsed_ += dt;
  float t = std::min(1.0f, scrollElapsed_ / scrollTime_);
  // Cubic easing: halfway through the time, t = 0.5 becomes 1 - 0.125 = 0.875 of the distance.
  if (scrollAttenuated_) t = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);  // slows down at the end
  inner_->setPosition(scrollFrom_ + (scrollTo_ - scrollFrom_) * t);
  if (scrollElapsed_ >= scrollTime_) {
    // Lands on the exact target, free of rounding from the interpolation.
    inner_->setPosition(scrollTo_);
    autoScrolling_ = false;
  }
}

void ScrollView::dragBy(const Vec2& delta) {
  Vec2 d = delta;
  if (direction_ == Direction::VERTICAL) d.x = 0;
  if (direction_ == Direction::HORIZONTAL) d.y = 0;
  if (direction_ == Direction::NONE) return;
  // Bouncing lets the content follow past its limits while dragged; it settles on release.
  const Vec2 next = inner_->getPosition() + d;
  inner_->setPosition(bounce_ ? next : clampToLimits(next));
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
  if (!Layout::onTouchBegan(touch, event)) return false;
  // Stops a timed scroll, which would otherwise keep overwriting the position during the drag.
  autoScrolling_ = false;
  dragging_ = true;
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
  Layout::onTouchMoved(touch, event);
  if (dragging_) dragBy(touch->getDelta());
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
  Layout::onTouchEnded(touch, event);
  dragging_ = false;
  // Passing the current position works because scrollInnerTo() clamps it: inside the limits the
  // content stays put, and outside it glides back to the nearest limit in 0.2 seconds.
  if (bounce_) scrollInnerTo(inner_->getPosition(), 0.2f);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
  Layout::onTouchCancelled(touch, event);
  dragging_ = false;
  if (bounce_) scrollInnerTo(inner_->getPosition(), 0.2f);
}

// Lets a drag that starts on a child widget scroll the view, with the same drag state as a touch
// on the view itself. It does nothing while the view is disabled or not touchable.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
  if (!touchEnabled_ || !enabled_) return;
  switch (event) {
    case TouchEventType::BEGAN:
      autoScrolling_ = false;
      dragging_ = true;
      break;
    case TouchEventType::MOVED: {
      // Measured from where the touch began, so many small moves add up. Past the threshold the
      // child's press is cancelled, and the gesture counts as a scroll.
      const float offset = (touch->getLocation() - touch->getStartLocation()).length();
      if (offset > kChildFocusCancelOffset && sender->isHighlighted()) sender->cancelPress();
      if (dragging_) dragBy(touch->getDelta());
      break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
      dragging_ = false;
      if (bounce_) scrollInnerTo(inner_->getPosition(), 0.2f);
      break;
  }
}

void ScrollView::copySpecialProperties(Widget* model) {
  Layout::copySpecialProperties(model);
  auto* view = dynamic_cast<ScrollView*>(model);
  if (!view) return;
  direction_ = view->direction_;
  bounce_ = view->bounce_;
  scrollBar_ = view->scrollBar_;
  inertia_ = view->inertia_;
  // Size before position: setting the size moves the container, which would overwrite a position
  // copied earlier.
  setInnerContainerSize(view->getInnerContainerSize());
  inner_->setPosition(view->getInnerContainerPosition());
}

void ScrollView::copyClonedWidgetChildren(Widget* model) {
  auto* view = dynamic_cast<ScrollView*>(model);
  if (!view) return;
  // Copies from the model's container, and addChild() puts each clone in this view's own
  // container. Children that are not widgets are left out.
  for (Node* child : view->inner_->getChildren())
    if (auto* widget = dynamic_cast<Widget*>(child))
      if (Widget* copy = widget->clone()) addChild(copy, widget->getLocalZOrder());
}

}  // namespace engine::ui
