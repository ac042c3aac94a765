// Node.cpp - the scene-graph node.
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// Takes a counted reference to each node, so a loop over the copy survives hooks that add, remove
// or release children while it runs. Loops that must skip a child which has left compare parent_
// themselves.
std::vector<RefPtr<Node>> heldCopy(const std::vector<Node*>& nodes) {
  return std::vector<RefPtr<Node>>(nodes.begin(), nodes.end());
}

// All four corners are transformed because after a rotation any of them can be the extreme one. A
// 100 x 50 node turned by 90 degrees gives a hull 50 wide and 100 tall.
Rect hullOf(const AffineTransform& t, const Size& size) {
  const Vec2 corners[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({0, size.height}),
                           t.apply({size.width, size.height})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

// The three pointers are cached without ownership and used up to the destructor, so these services
// have to outlive the node.
Node::Node() {
  Director* director = Director::getInstance();
  scheduler_ = director->getScheduler();
  actionManager_ = director->getActionManager();
  eventDispatcher_ = director->getEventDispatcher();
}

// The services are given this node as a raw pointer, and the scheduled lambdas capture it, so its
// registrations have to go before its memory does. Neither onExit nor cleanup is called from here.
Node::~Node() {
  actionManager_->removeAllActionsFromTarget(this);
  scheduler_->unscheduleAllForTarget(this);
  eventDispatcher_->removeEventListenersForTarget(this);
  std::vector<Node*> children;
  // With children_ emptied first, code run by a child's destructor cannot reach siblings that were
  // already released. A child with another holder lives on without a parent.
  children.swap(children_);
  for (Node* child : children) {
    child->parent_ = nullptr;
    child->release();
  }
}

int Node::nextArrival() {
  static int arrival = 0;
  return ++arrival;
}

// ---- tree ----

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

// The child is retained, linked and sorted in before its hooks run, so onEnter already sees its
// parent and siblings. The retain is paired with the release in detachChild or in the destructor.
void Node::addChild(Node* child, int localZOrder) {
  if (child == nullptr) {
    log("Node::addChild: null child");
    return;
  }
  if (child->parent_ != nullptr || child == this) {
    log("Node::addChild: child '%s' already has a parent", child->name_.c_str());
    return;
  }
  child->retain();
  child->parent_ = this;
  insertChild(child, localZOrder);
  if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
  if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
  if (running_) {
    // onEnter may remove the child again; the extra reference keeps it valid for the second call.
    RefPtr<Node> hold(child);
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  // Set before adding, so the child's onEnter can already read the tag. A child that has a parent
  // is about to be refused and keeps its old tag.
  if (child != nullptr && child->parent_ == nullptr) child->setTag(tag);
  addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  if (child != nullptr && child->parent_ == nullptr) child->setName(name);
  addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
  child->localZOrder_ = z;
  child->arrival_ = nextArrival();
  // upper_bound lands behind equal values: z 0 put into {-1, 0, 0, 2} goes to index 3, after both
  // zeros. The search needs a sorted list, so localZOrder_ of a listed child must not be changed
  // in place.
  auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                              [](int zOrder, const Node* n) { return zOrder < n->localZOrder_; });
  children_.insert(pos, child);
}

void Node::setLocalZOrder(int z) {
  // An unchanged value returns early, so the node keeps its place among equals instead of moving
  // behind them.
  if (z == localZOrder_) return;
  if (parent_ == nullptr) {
    localZOrder_ = z;
    return;
  }
  auto& siblings = parent_->children_;
  const auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end()) {
    // A part of a widget or label: its owner keeps it outside the public child list.
    localZOrder_ = z;
    return;
  }
  // The entry leaves the list before its z changes, which keeps the list sorted for the search in
  // insertChild. The parent's reference carries over, hence no retain or release.
  siblings.erase(it);
  parent_->insertChild(this, z);
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

Node* Node::getChildByTag(int tag) const {
  // INVALID_TAG is what untagged nodes carry, so a search for it would return the first untagged
  // child.
  if (tag == INVALID_TAG) return nullptr;
  for (Node* child : children_) {
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

Node* Node::getDescendantByName(const std::string& name) const {
  for (Node* child : children_) {
    if (child->name_ == name) return child;
    // A whole subtree is searched before the next sibling: with children A and B, a match deep
    // under A wins over B itself.
    if (Node* found = child->getDescendantByName(name)) return found;
  }
  return nullptr;
}

void Node::removeFromParent(bool cleanup) {
  if (parent_ != nullptr) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (child == nullptr || child->parent_ != this) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(child, static_cast<std::size_t>(it - children_.begin()), cleanup);
}

// Exit hooks and cleanup run while the child is still linked, so they can reach its parent and
// scene. The hold keeps the child alive through the hooks and past the release at the end.
void Node::detachChild(Node* child, std::size_t, bool cleanup) {
  RefPtr<Node> hold(child);
  if (running_ && child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  // onExit may have changed the children already.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end() || child->parent_ != this) return;
  children_.erase(it);
  child->parent_ = nullptr;
  // Full opacity and white are the neutral factors: they take the former parent's share out, and
  // the child shows its own values again.
  if (cascadeOpacity_) child->updateDisplayedOpacity(255);
  if (cascadeColor_) child->updateDisplayedColor(Color3B::WHITE);
  child->release();
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // removeChild checks parent_ again, so a child that a hook has already removed is skipped.
  // Children added by hooks during the loop stay.
  for (const RefPtr<Node>& child : heldCopy(children_)) removeChild(child.get(), cleanup);
}

Scene* Node::getScene() const {
  const Node* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- transform ----

void Node::setPosition(const Vec2& position) { position_ = position; }

void Node::setNormalizedPosition(const Vec2& p) {
  // The fraction is resolved once and not stored: (0.5, 0.5) in a 400 x 200 parent becomes (200,
  // 100) and stays there when the parent is resized. Without a parent the result is (0, 0), so add
  // the node first.
  const Size parentSize = parent_ ? parent_->contentSize_ : Size::ZERO;
  setPosition(Vec2(p.x * parentSize.width, p.y * parentSize.height));
}

AffineTransform Node::getNodeToParentTransform() const {
  const Vec2 anchor = getAnchorPointInPoints();
  float x = position_.x;
  float y = position_.y;
  // The shift uses the unscaled anchor offset, so scale and rotation still pivot about the anchor
  // when it is ignored for the position.
  if (ignoreAnchor_) {
    x += anchor.x;
    y += anchor.y;
  }
  const float radians = rotation_ * kPi / 180.0f;
  const float cs = rotation_ == 0.0f ? 1.0f : std::cos(radians);
  const float sn = rotation_ == 0.0f ? 0.0f : std::sin(radians);
  AffineTransform t;
  t.a = cs * scaleX_;
  t.b = -sn * scaleX_;
  t.c = sn * scaleY_;
  t.d = cs * scaleY_;
  // The translation is chosen so that the anchor lands on (x, y). For a 100 x 50 node with anchor
  // (0.5, 0.5), scale 2 and position (200, 100), tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 =
  // 50.
  t.tx = x - (t.a * anchor.x + t.c * anchor.y);
  t.ty = y - (t.b * anchor.x + t.d * anchor.y);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor is multiplied on the left, so the node's own transform applies first and the
  // root's last. Nothing is cached; the cost grows with the depth.
  for (const Node* p = parent_; p != nullptr; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const { return hullOf(getNodeToParentTransform(), contentSize_); }

Rect Node::getWorldBoundingBox() const { return hullOf(getNodeToWorldTransform(), contentSize_); }

// ---- look ----

bool Node::isVisibleOnScreen() const {
  for (const Node* n = this; n != nullptr; n = n->parent_) {
    if (!n->visible_) return false;
  }
  return true;
}

void Node::setOpacity(uint8_t opacity) {
  realOpacity_ = opacity;
  // A parent that does not cascade counts as fully opaque, the same neutral value that detachChild
  // passes.
  const uint8_t parentOpacity = parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255;
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // The product is an int and the division rounds down: own 128 under a parent's 128 gives 16384 /
  // 255 = 64. realOpacity_ stays untouched, so repeated updates do not compound.
  displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
  if (!cascadeOpacity_) return;
  for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (cascadeOpacity_ == enabled) return;
  cascadeOpacity_ = enabled;
  // Switching off passes 255 once to undo the share handed down earlier; after that,
  // updateDisplayedOpacity stops at this node.
  for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
  realColor_ = color;
  const Color3B parentColor = parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE;
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  // Each channel is scaled like the opacity, so white (255) leaves the node's own colour as it is
  // and black hides it.
  displayedColor_ = Color3B(static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                            static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                            static_cast<uint8_t>(realColor_.b * parentColor.b / 255));
  if (!cascadeColor_) return;
  for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (cascadeColor_ == enabled) return;
  cascadeColor_ = enabled;
  for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::WHITE);
}

// ---- life on stage ----

void Node::onEnter() {
  // Set before the children enter, so a child added by a hook is entered at once by addChild. The
  // running_ test in the loop then keeps it from entering twice.
  running_ = true;
  resume();
  for (const RefPtr<Node>& child : heldCopy(children_)) {
    if (child->parent_ == this && !child->running_) child->onEnter();
  }
}

void Node::onEnterTransitionDidFinish() {
  for (const RefPtr<Node>& child : heldCopy(children_)) {
    if (child->parent_ == this) child->onEnterTransitionDidFinish();
  }
}

void Node::onExitTransitionDidStart() {
  for (const RefPtr<Node>& child : heldCopy(children_)) {
    if (child->parent_ == this) child->onExitTransitionDidStart();
  }
}

void Node::onExit() {
  pause();
  running_ = false;
  for (const RefPtr<Node>& child : heldCopy(children_)) {
    if (child->parent_ == this && child->running_) child->onExit();
  }
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  // Works on descendants whether or not they are running, since paused actions and callbacks are
  // still registered.
  for (const RefPtr<Node>& child : heldCopy(children_)) child->cleanup();
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  if (!visible_) return;
  const AffineTransform world = parentToWorld * getNodeToParentTransform();
  std::size_t i = 0;
  // children_ is sorted, so this loop ends at the first z of 0 or more and the last loop goes on
  // from the same index. With z {-2, -1, 0, 3}, two children are drawn behind the node and two in
  // front.
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, world);
  draw(renderer, world);
  for (; i < children_.size(); ++i) children_[i]->visit(renderer, world);
}

void Node::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
  renderer.drawNode(*this, nodeToWorld);
}

// ---- scheduling ----

void Node::scheduleUpdateWithPriority(int priority) {
  // Off stage the update is registered as paused, and the resume in onEnter starts it. The lambda
  // holds the node only during the call, so that update may remove it; a pending update does not
  // keep it alive.
  scheduler_->scheduleUpdate(this, priority, !running_, [this](float dt) {
    RefPtr<Node> hold(this);
    update(dt);
  });
}

void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  scheduler_->schedule(
      [this, callback](float dt) {
        RefPtr<Node> hold(this);
        callback(dt);
      },
      this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
  schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
  // A repeat count of 0 means a single call, made after the delay.
  schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const { return scheduler_->isScheduled(key, this); }

void Node::pause() {
  // Affects this node only; children keep running. A node paused by hand is resumed the next time
  // it enters the stage.
  scheduler_->pauseTarget(this);
  actionManager_->pauseTarget(this);
}

void Node::resume() {
  scheduler_->resumeTarget(this);
  actionManager_->resumeTarget(this);
}

// ---- actions ----

Action* Node::runAction(Action* action) {
  if (action == nullptr) return nullptr;
  actionManager_->addAction(action, this, !running_);
  return action;
}

void Node::stopAction(Action* action) { actionManager_->removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const {
  return actionManager_->getNumberOfRunningActionsInTarget(this);
}

}  // namespace engine
