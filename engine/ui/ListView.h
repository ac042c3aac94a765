// ListView.h - a scroll view whose children are items laid out in one column (vertical) or one row
// (horizontal), in order, with a margin between them (negative margins overlap).
#pragma once

#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine::ui {

class ListView : public ScrollView {
 public:
  enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };

  static ListView* create();
  bool init() override;

  void setDirection(Direction direction) override;
  void setItemsMargin(float margin);
  float getItemsMargin() const { return margin_; }
  void setGravity(Gravity gravity);

  // A model for the default items (cloned for each).
  void setItemModel(Widget* model);
  void pushBackDefaultItem();
  void insertDefaultItem(ssize_t index);
  void pushBackCustomItem(Widget* item);
  // An index past the end appends.
  void insertCustomItem(Widget* item, ssize_t index);
  void removeItem(ssize_t index);
  void removeLastItem();
  void removeAllItems();
  Widget* getItem(ssize_t index) const;
  const std::vector<Widget*>& getItems() const { return items_; }
  ssize_t getIndex(Widget* item) const;

  // Lays the items out now (every change does it already).
  void doLayout();
  void forceDoLayout() { doLayout(); }
  void refreshView() { doLayout(); }

  // Scrolls so that the item's point at `itemAnchor` lands at `positionRatioInView` of the view.
  void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchor,
                    float seconds = 1.0f);
  void jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchor);

  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  ListView() = default;
  ~ListView() override;

 protected:
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return ListView::create(); }
  void copySpecialProperties(Widget* model) override;
  void copyClonedWidgetChildren(Widget* model) override;
  Vec2 innerPositionForItem(ssize_t index, const Vec2& ratio, const Vec2& itemAnchor) const;
  Layout* createInnerContainer() override;
  // An item left the inner container by any path (its own removeFromParent included).
  void onItemLeft(Node* child);
  class ItemContainer;

  std::vector<Widget*> items_;  // held by the inner container
  RefPtr<Widget> model_;
  float margin_ = 0;
  Gravity gravity_ = Gravity::CENTER_VERTICAL;
};

}  // namespace engine::ui
