// Node.h - the scene-graph node: tree, names and tags, z-order, transform, visibility, opacity and
// colour, scheduling and actions. Subclasses extend it through the virtual hooks (init, onEnter,
// onExit, cleanup, update, draw, updateDisplayedOpacity/Color, setContentSize, ...).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  ENGINE_CREATE_FUNC(Node)
  virtual bool init() { return true; }
  ~Node() override;

  // ---- tree ----
  // A child that already has a parent, or this node itself, is refused with a log line.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);

  Node* getParent() const { return parent_; }
  // Sorted by local z-order; equal z-orders keep the order in which they were added (or reordered).
  const std::vector<Node*>& getChildren() const { return children_; }
  std::size_t getChildrenCount() const { return children_.size(); }

  Node* getChildByName(const std::string& name) const;
  Node* getChildByTag(int tag) const;
  template <class T>
  T* getChildByName(const std::string& name) const {
    return dynamic_cast<T*>(getChildByName(name));
  }
  // Depth first, in child order, among all descendants (not this node).
  Node* getDescendantByName(const std::string& name) const;
  template <class T>
  T* getDescendantByName(const std::string& name) const {
    return dynamic_cast<T*>(getDescendantByName(name));
  }

  // With cleanup the removed node's actions and callbacks (and its descendants') stop for good.
  virtual void removeFromParent(bool cleanup = true);
  void removeFromParentAndCleanup(bool cleanup) { removeFromParent(cleanup); }
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);

  // The scene this node is under (null when detached).
  Scene* getScene() const;

  // ---- identity ----
  const std::string& getName() const { return name_; }
  virtual void setName(const std::string& name) { name_ = name; }
  int getTag() const { return tag_; }
  virtual void setTag(int tag) { tag_ = tag; }
  void* getUserData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }

  // ---- order ----
  int getLocalZOrder() const { return localZOrder_; }
  // Moves the node among its siblings; it goes after the siblings of the same z-order.
  virtual void setLocalZOrder(int z);
  void setZOrder(int z) { setLocalZOrder(z); }
  // Across the whole scene: a higher global z-order is above (and takes touches before) every node
  // of a lower one, wherever it is in the tree; equal values keep the tree order. Default 0.
  float getGlobalZOrder() const { return globalZOrder_; }
  virtual void setGlobalZOrder(float z) { globalZOrder_ = z; }

  // ---- transform ----
  const Vec2& getPosition() const { return position_; }
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  void setNormalizedPosition(const Vec2& p);  // fraction of the parent's content size

  const Vec2& getAnchorPoint() const { return anchorPoint_; }
  virtual void setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }
  Vec2 getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
  }
  // When ignored, the node's lower-left corner (not its anchor) sits at its position.
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  virtual void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }

  const Size& getContentSize() const { return contentSize_; }
  virtual void setContentSize(const Size& size) { contentSize_ = size; }

  float getScale() const { return scaleX_; }  // the x scale, as when both are set together
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  virtual void setScale(float scale) { scaleX_ = scaleY_ = scale; }
  void setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
  }
  virtual void setScaleX(float sx) { scaleX_ = sx; }
  virtual void setScaleY(float sy) { scaleY_ = sy; }

  // Degrees, clockwise.
  float getRotation() const { return rotation_; }
  virtual void setRotation(float degrees) { rotation_ = degrees; }

  bool isFlippedX() const { return flippedX_; }
  virtual void setFlippedX(bool flipped) { flippedX_ = flipped; }
  bool isFlippedY() const { return flippedY_; }
  virtual void setFlippedY(bool flipped) { flippedY_ = flipped; }

  // Content space to parent space.
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  // Relative to the anchor point.
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  // The content rectangle in the parent's space (axis-aligned hull).
  virtual Rect getBoundingBox() const;
  // The content rectangle in world space (axis-aligned hull).
  Rect getWorldBoundingBox() const;

  // ---- look ----
  bool isVisible() const { return visible_; }
  virtual void setVisible(bool visible) { visible_ = visible; }
  // This node and every ancestor visible.
  bool isVisibleOnScreen() const;

  uint8_t getOpacity() const { return realOpacity_; }
  uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  virtual void setOpacity(uint8_t opacity);
  // displayed = own x parent's displayed / 255, passed on to the children when cascading.
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void setCascadeOpacityEnabled(bool enabled);

  const Color3B& getColor() const { return realColor_; }
  const Color3B& getDisplayedColor() const { return displayedColor_; }
  virtual void setColor(const Color3B& color);
  virtual void updateDisplayedColor(const Color3B& parentColor);
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  virtual void setCascadeColorEnabled(bool enabled);

  // ---- life on stage ----
  bool isRunning() const { return running_; }
  // Called when the node (through its scene) goes on stage: resumes its callbacks and actions.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  // Called when it leaves the stage: pauses its callbacks and actions.
  virtual void onExit();
  // Stops actions and callbacks of this node and its descendants.
  virtual void cleanup();

  // ---- drawing ----
  // Visits the children of negative z, draws itself, then the rest; skipped when invisible.
  virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
  virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

  // ---- scheduling (paused while the node is off stage) ----
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float dt);
  // Every `interval` seconds (0: every frame), repeat + 1 times, the first after `delay`.
  void schedule(const SchedulerFunc& callback, float interval, unsigned repeat, float delay,
                const std::string& key);
  void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
  void schedule(const SchedulerFunc& callback, const std::string& key) { schedule(callback, 0.0f, key); }
  void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();  // timers and the update
  bool isScheduled(const std::string& key) const;
  void pause();  // callbacks and actions
  void resume();

  // ---- actions ----
  // Starts the action now; it waits while the node is off stage. Returns the action.
  Action* runAction(Action* action);
  void stopAction(Action* action);
  void stopActionByTag(int tag);  // the first with the tag
  void stopAllActionsByTag(int tag);
  void stopAllActions();
  Action* getActionByTag(int tag) const;
  std::size_t getNumberOfRunningActions() const;

  Scheduler* getScheduler() const { return scheduler_; }
  ActionManager* getActionManager() const { return actionManager_; }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

 protected:
  Node();
  void insertChild(Node* child, int z);
  void detachChild(Node* child, std::size_t index, bool cleanup);
  static int nextArrival();

  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  std::string name_;
  int tag_ = INVALID_TAG;
  void* userData_ = nullptr;
  int localZOrder_ = 0;
  int arrival_ = 0;
  float globalZOrder_ = 0.0f;

  Vec2 position_;
  Vec2 anchorPoint_;
  Size contentSize_;
  float scaleX_ = 1.0f, scaleY_ = 1.0f;
  float rotation_ = 0.0f;
  bool ignoreAnchor_ = false;
  bool flippedX_ = false, flippedY_ = false;

  bool visible_ = true;
  uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
  Color3B realColor_ = Color3B::WHITE, displayedColor_ = Color3B::WHITE;
  bool cascadeOpacity_ = false, cascadeColor_ = false;

  bool running_ = false;
  Scheduler* scheduler_ = nullptr;
  ActionManager* actionManager_ = nullptr;
  EventDispatcher* eventDispatcher_ = nullptr;
};

}  // namespace engine
