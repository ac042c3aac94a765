// ScrollView.h - a clipping view over a larger inner container that a drag moves. Children added to
// the view go into the inner container (itself the view's one child, so names are still found among
// descendants). Timed scrolls run on the view's per-frame update.
#pragma once

#include "engine/ui/Layout.h"

namespace engine::ui {

class ScrollView : public Layout {
 public:
  enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
  // A drag longer than this cancels the press of the child it started on.
  static constexpr float kChildFocusCancelOffset = 5.0f;

  static ScrollView* create();
  bool init() override;

  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  virtual void setDirection(Direction direction) { direction_ = direction; }
  Direction getDirection() const { return direction_; }
  Layout* getInnerContainer() const { return inner_; }
  // Never smaller than the view.
  void setInnerContainerSize(const Size& size);
  const Size& getInnerContainerSize() const;
  void setInnerContainerPosition(const Vec2& position);
  const Vec2& getInnerContainerPosition() const;

  void setBounceEnabled(bool enabled) { bounce_ = enabled; }
  bool isBounceEnabled() const { return bounce_; }
  void setScrollBarEnabled(bool enabled) { scrollBar_ = enabled; }
  bool isScrollBarEnabled() const { return scrollBar_; }
  void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }

  void jumpToTop();
  void jumpToBottom();
  void jumpToLeft();
  void jumpToRight();
  void scrollToTop(float seconds, bool attenuated = true);
  void scrollToBottom(float seconds, bool attenuated = true);
  void scrollToLeft(float seconds, bool attenuated = true);
  void scrollToRight(float seconds, bool attenuated = true);
  // Moves the inner container to `position` over `seconds` (0: at once), clamped to the limits.
  void scrollInnerTo(const Vec2& position, float seconds, bool attenuated = true);
  bool isAutoScrolling() const { return autoScrolling_; }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
  void update(float dt) override;

  ScrollView() = default;

 protected:
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return ScrollView::create(); }
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;
  Vec2 clampToLimits(const Vec2& position) const;
  void dragBy(const Vec2& delta);
  // The container the content lives in; a subclass may watch what leaves it.
  virtual Layout* createInnerContainer() { return Layout::create(); }

  Layout* inner_ = nullptr;
  Direction direction_ = Direction::VERTICAL;
  bool bounce_ = false;
  bool scrollBar_ = true;
  bool inertia_ = true;
  bool dragging_ = false;
  bool autoScrolling_ = false;
  Vec2 scrollFrom_, scrollTo_;
  float scrollTime_ = 0, scrollElapsed_ = 0;
  bool scrollAttenuated_ = true;
};

}  // namespace engine::ui
