// EventDispatcher.h - touches and keys: one-by-one touch listeners with swallowing, keyboard
// listeners (the back key), and the entry points a host or a test uses to inject input.
//
// Order: listeners of nodes go topmost first, that is in reverse draw order of the running scene
// (higher global z-order first; then higher local z first; among equal z the later added first; a
// child above its parent unless its z is negative). A node's listener takes part only while the
// node is in the running scene; it takes a new touch only while it and every ancestor are visible
// (keys need no visibility). Fixed-priority listeners run before the nodes' (priority < 0) or
// after them (> 0).
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;

// Handed to listeners for the length of one call; copy what must be kept.
class Touch {
 public:
  int getID() const { return id_; }
  // World (design-resolution) coordinates.
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }

 private:
  friend class EventDispatcher;
  int id_ = 0;
  Vec2 location_, previous_, start_;
};

class Event {
 public:
  enum class Type { TOUCH, KEYBOARD };
  explicit Event(Type type) : type_(type) {}
  Type getType() const { return type_; }
  Node* getCurrentTarget() const { return currentTarget_; }
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

 private:
  friend class EventDispatcher;
  Type type_;
  Node* currentTarget_ = nullptr;
  bool stopped_ = false;
};

class EventListener : public Ref {
 public:
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isRegistered() const { return registered_; }
  Node* getAssociatedNode() const { return node_; }

 protected:
  EventListener() = default;

 private:
  friend class EventDispatcher;
  bool enabled_ = true;
  bool registered_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  long order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();

  // A listener that takes a touch in onTouchBegan (returns true) gets its moved, ended and
  // cancelled events; when it swallows, the listeners after it never see the touch.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

  void setSwallowTouches(bool swallow) { swallow_ = swallow; }
  bool isSwallowTouches() const { return swallow_; }

 private:
  friend class EventDispatcher;
  EventListenerTouchOneByOne() = default;
  bool swallow_ = false;
  std::vector<int> claimed_;  // ids of the touches it took
};

enum class KeyCode { KEY_NONE, KEY_BACK, KEY_ESCAPE, KEY_ENTER, KEY_SPACE, KEY_MENU };

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() = default;
};

class EventDispatcher {
 public:
  enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

  EventDispatcher() = default;
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Retains the listener until it is removed or its node is freed.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority 0 is refused: it stands for the nodes' own place.
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node);
  void removeAllEventListeners();

  // Off during a scene transition: injected input is dropped.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  // Injection: a touch at a world point. Returns true when some listener took a BEGAN touch.
  bool dispatchTouch(TouchPhase phase, const Vec2& worldPoint, int id = 0);
  // The desktop sends Escape as KEY_BACK.
  void dispatchKey(KeyCode key, bool pressed);
  // Began then ended at one point; true when a listener took it.
  bool tap(const Vec2& worldPoint, int id = 0);
  // Where to tap a node: the centre of its content, in world coordinates.
  static Vec2 worldCenterOf(const Node* node);

 private:
  // visibleOnly: a new touch needs a visible node; a taken one follows its listener to the end.
  std::vector<RefPtr<EventListener>> orderedListeners(bool touch, bool visibleOnly) const;
  void collectDrawOrder(Node* node, std::vector<Node*>& out) const;
  bool stillTakesPart(const EventListener* listener, bool needVisible) const;

  std::vector<EventListener*> listeners_;
  long nextOrder_ = 0;
  bool enabled_ = true;
  std::vector<Touch> touches_;  // touches between began and ended
};

}  // namespace engine
