// ListView.cpp - items kept in order; the layout runs at once after every change.
#include "engine/ui/ListView.h"

#include <algorithm>

namespace engine::ui {

// Tells its list when a child leaves, so the list never keeps an item it no longer holds.
class ListView::ItemContainer : public Layout {
 public:
  static ItemContainer* create(ListView* list) {
    ItemContainer* container = makeRef<ItemContainer>();
    if (!container) return nullptr;
    container->list_ = list;
    return initOrNull(container, container->init());
  }
  void detachList() { list_ = nullptr; }
  // Catches an item taken straight out of the container, past the list's own methods. The parent
  // is compared before and after, so the list hears of it only when the child really left this
  // container.
  void removeChild(Node* child, bool cleanup) override {
    // Removal may drop the last reference, and the child is still used below.
    RefPtr<Node> hold(child);
    const bool mine = child != nullptr && child->getParent() == this;
    Layout::removeChild(child, cleanup);
    if (mine && list_ != nullptr && child->getParent() != this) list_->onItemLeft(child);
  }

 private:
  ListView* list_ = nullptr;
};

// Gives the container a pointer back to this list, which the destructor has to clear.
Layout* ListView::createInnerContainer() { return ItemContainer::create(this); }

ListView::~ListView() {
  // Someone may still hold the container.
  if (auto* container = dynamic_cast<ItemContainer*>(inner_)) container->detachList();
}

// For removals the list started itself, the item is already gone from items_, so this returns
// without a second layout.
void ListView::onItemLeft(Node* child) {
  auto it = std::find(items_.begin(), items_.end(), child);
  if (it == items_.end()) return;
  items_.erase(it);
  doLayout();
}

ListView* ListView::create() {
  ListView* list = makeRef<ListView>();
  if (!list) return nullptr;
  return initOrNull(list, list->init());
}

bool ListView::init() {
  if (!ScrollView::init()) return false;
  setDirection(Direction::VERTICAL);
  return true;
}

void ListView::setDirection(Direction direction) {
  // Any direction other than horizontal becomes vertical, as items are laid out along one axis.
  ScrollView::setDirection(direction == Direction::HORIZONTAL ? Direction::HORIZONTAL : Direction::VERTICAL);
  doLayout();
}

void ListView::setItemsMargin(float margin) {
  margin_ = margin;
  doLayout();
}

void ListView::setGravity(Gravity gravity) {
  gravity_ = gravity;
  doLayout();
}

void ListView::setItemModel(Widget* model) { model_ = model; }

void ListView::pushBackDefaultItem() {
  if (model_) pushBackCustomItem(model_->clone());
}

void ListView::insertDefaultItem(ssize_t index) {
  if (model_) insertCustomItem(model_->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) {
  insertCustomItem(item, static_cast<ssize_t>(items_.size()));
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
  // An item that has a parent is refused, which also keeps the same widget from entering the list
  // twice.
  if (!item || item->getParent()) return;
  // With three items, index -5 becomes 0 and 99 becomes 3, the end.
  index = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(items_.size()));
  // items_ decides the order on screen, not the order of the container's children. It holds plain
  // pointers, while the container has the items as children.
  items_.insert(items_.begin() + index, item);
  inner_->addChild(item);
  doLayout();
}

void ListView::removeItem(ssize_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  Widget* item = items_[static_cast<size_t>(index)];
  // Erased before the container lets go, so the onItemLeft call that follows finds nothing to do.
  items_.erase(items_.begin() + index);
  inner_->removeChild(item, true);
  doLayout();
}

// For an empty list the index is -1, which removeItem ignores.
void ListView::removeLastItem() { removeItem(static_cast<ssize_t>(items_.size()) - 1); }

void ListView::removeAllItems() {
  std::vector<Widget*> items;
  // Emptying items_ first makes each onItemLeft return early, so the layout runs once at the end
  // instead of once per item.
  items.swap(items_);
  for (Widget* item : items) inner_->removeChild(item, true);
  doLayout();
}

void ListView::removeChild(Node* child, bool cleanup) {
  // Callers may pass an item to the list itself although its parent is the container; such items
  // take the removeItem path.
  auto it = std::find(items_.begin(), items_.end(), child);
  if (it != items_.end()) {
    removeItem(it - items_.begin());
    return;
  }
  ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
  removeAllItems();
  ScrollView::removeAllChildrenWithCleanup(cleanup);
}

Widget* ListView::getItem(ssize_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(Widget* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : it - items_.begin();
}

void ListView::onSizeChanged() {
  ScrollView::onSizeChanged();
  doLayout();
}

// Sizes the container to its items, settles its scroll position, then places the items one after
// another. Three items 100 high with margin 10 need 320. In a view 300 high a fresh container gets
// y = 300 - 320 = -20, and the items' bottoms are at 220, 110 and 0.
void ListView::doLayout() {
  // A layout can be asked for before the container exists.
  if (!inner_) return;
  const bool vertical = direction_ != Direction::HORIZONTAL;
  float total = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Widget* item = items_[i];
    total += vertical ? item->getContentSize().height * item->getScaleY()
                      : item->getContentSize().width * item->getScaleX();
    // The margin goes between items, so none is added after the last.
    if (i + 1 < items_.size()) total += margin_;
  }
  const Size view = contentSize_;
  // Never smaller than the view, so a short vertical list still starts at the view's top.
  const Size inner = vertical ? Size(view.width, std::max(total, view.height))
                              : Size(std::max(total, view.width), view.height);
  // Must be read before the resize. Growing from 320 to 430 with the top at 300 moves y from -20
  // to -130 and leaves the top at 300.
  const float topBefore = inner_->getPositionY() + inner_->getContentSize().height;
  inner_->setContentSize(inner);
  if (vertical) {
    // Keep the content's top where it was (a fresh list shows its top).
    const bool fresh = topBefore == 0 && inner_->getPositionY() == 0;
    const float y = fresh ? view.height - inner.height : topBefore - inner.height;
    inner_->setPosition(clampToLimits(Vec2(0, y)));
  } else {
    inner_->setPosition(clampToLimits(Vec2(inner_->getPositionX(), 0)));
  }

  // The y axis points up, so a vertical list runs down from the container's top and a horizontal
  // one runs right from 0.
  float cursor = vertical ? inner.height : 0;
  for (Widget* item : items_) {
    const float w = item->getContentSize().width * item->getScaleX();
    const float h = item->getContentSize().height * item->getScaleY();
    const Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : item->getAnchorPoint();
    float left, bottom;
    if (vertical) {
      bottom = cursor - h;
      switch (gravity_) {
        case Gravity::RIGHT:
          left = inner.width - w;
          break;
        case Gravity::CENTER_HORIZONTAL:
          left = (inner.width - w) / 2;
          break;
        // Gravities meant for the other axis end here and align left; in a horizontal list the
        // default centres instead.
        default:
          left = 0;
          break;
      }
      cursor = bottom - margin_;
    } else {
      left = cursor;
      switch (gravity_) {
        case Gravity::TOP:
          bottom = inner.height - h;
          break;
        case Gravity::BOTTOM:
          bottom = 0;
          break;
        default:
          bottom = (inner.height - h) / 2;
          break;
      }
      cursor = left + w + margin_;
    }
    // Turns the bottom left corner into the position of the anchor: an item 100 wide with anchor
    // 0.5 at left 0 gets x = 50.
    item->setPosition(left + anchor.x * w, bottom + anchor.y * h);
  }
}

// Finds the container position that puts a chosen point of the item on a chosen point of the view.
// With an item from 110 to 210 in a view 300 high and both ratios 0.5, y is 150 - 160 = -10.
Vec2 ListView::innerPositionForItem(ssize_t index, const Vec2& ratio, const Vec2& itemAnchor) const {
  const Widget* item = getItem(index);
  // A bad index gives the current position as the target.
  if (!item) return inner_->getPosition();
  const float w = item->getContentSize().width * item->getScaleX();
  const float h = item->getContentSize().height * item->getScaleY();
  const Vec2 anchor = item->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : item->getAnchorPoint();
  const Vec2 itemPoint(item->getPositionX() - anchor.x * w + itemAnchor.x * w,
                       item->getPositionY() - anchor.y * h + itemAnchor.y * h);
  const Vec2 viewPoint(contentSize_.width * ratio.x, contentSize_.height * ratio.y);
  Vec2 position = viewPoint - itemPoint;
  // Across the list's direction the container stays where it is.
  if (direction_ == Direction::VERTICAL) position.x = inner_->getPositionX();
  if (direction_ == Direction::HORIZONTAL) position.y = inner_->getPositionY();
  return position;
}

void ListView::scrollToItem(ssize_t index, const Vec2& ratio, const Vec2& itemAnchor, float seconds) {
  scrollInnerTo(innerPositionForItem(index, ratio, itemAnchor), seconds);
}

void ListView::jumpToItem(ssize_t index, const Vec2& ratio, const Vec2& itemAnchor) {
  scrollInnerTo(innerPositionForItem(index, ratio, itemAnchor), 0);
}

void ListView::copySpecialProperties(Widget* model) {
  ScrollView::copySpecialProperties(model);
  auto* list = dynamic_cast<ListView*>(model);
  if (!list) return;
  // Written straight to the fields, so no layout runs here; adding the items does that.
  margin_ = list->margin_;
  gravity_ = list->gravity_;
  // The copy shares the model widget rather than getting a clone of it.
  model_ = list->model_;
}

void ListView::copyClonedWidgetChildren(Widget* model) {
  auto* list = dynamic_cast<ListView*>(model);
  if (!list) return;
  // Copies go in through pushBackCustomItem, so they are real items of the new list, in the same
  // order.
  for (Widget* item : list->items_)
    if (Widget* copy = item->clone()) pushBackCustomItem(copy);
}

}  // namespace engine::ui
