// EventDispatcher.cpp - touch and key routing in scene-graph order.
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

// Each event gets a freshly sorted list of the listeners that may take part, built from the
// running scene's current draw order, and handlers are called down that list until one ends it. A
// touch is offered to listeners when it begins; those that accept record its id in claimed_, and
// later phases go to them alone. Handlers may change the scene or the listeners while they run, so
// the list holds references and each listener is tested again just before its call.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
  return initOrNull(listener, true);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* listener = new (std::nothrow) EventListenerKeyboard();
  return initOrNull(listener, true);
}

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (listener == nullptr || node == nullptr || listener->registered_) {
    log("EventDispatcher: listener refused (null, or registered already)");
    return;
  }
  // This reference is paired with the release in removeEventListener, which the destructor also
  // goes through for whatever is left.
  listener->retain();
  listener->registered_ = true;
  listener->node_ = node;
  listener->fixedPriority_ = 0;
  listener->order_ = ++nextOrder_;
  listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  if (listener == nullptr || priority == 0 || listener->registered_) {
    log("EventDispatcher: listener refused (null, priority 0, or registered already)");
    return;
  }
  listener->retain();
  listener->registered_ = true;
  listener->node_ = nullptr;
  listener->fixedPriority_ = priority;
  listener->order_ = ++nextOrder_;
  listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // The entry leaves the list and the fields are reset before release(), since that call may
  // destroy the listener.
  listeners_.erase(it);
  listener->registered_ = false;
  listener->node_ = nullptr;
  listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
  // Matches are gathered first because removeEventListener erases from listeners_, which would
  // invalidate the iterators of a loop over it.
  std::vector<EventListener*> removed;
  for (EventListener* l : listeners_) {
    if (l->node_ == node) removed.push_back(l);
  }
  for (EventListener* l : removed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
  std::vector<EventListener*> all = listeners_;
  for (EventListener* l : all) removeEventListener(l);
}

void EventDispatcher::collectDrawOrder(Node* node, std::vector<Node*>& out) const {
  const auto& children = node->getChildren();
  std::size_t i = 0;
  // Relies on children being sorted by ascending local z, as the loop stops at the first one that
  // is not negative. Children at -1, 0 and 2 give the order: child -1, this node, child 0, child
  // 2.
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], out);
  out.push_back(node);
  for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(bool touch, bool visibleOnly) const {
  std::unordered_map<const Node*, std::size_t> drawIndex;
  if (Scene* scene = Director::getInstance()->getRunningScene()) {
    std::vector<Node*> order;
    collectDrawOrder(scene, order);
    // Stability matters: nodes with equal global z keep the tree order collected above.
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
      return a->getGlobalZOrder() < b->getGlobalZOrder();
    });
    for (std::size_t i = 0; i < order.size(); ++i) drawIndex[order[i]] = i;
  }
  struct Entry {
    EventListener* listener;
    int band;  // 0 fixed negative, 1 nodes, 2 fixed positive
    long key;  // ascending within the band
  };
  std::vector<Entry> entries;
  for (EventListener* l : listeners_) {
    const bool isTouch = dynamic_cast<EventListenerTouchOneByOne*>(l) != nullptr;
    if (isTouch != touch || !l->enabled_) continue;
    if (l->node_ == nullptr) {
      entries.push_back({l, l->fixedPriority_ < 0 ? 0 : 2, static_cast<long>(l->fixedPriority_)});
      continue;
    }
    auto it = drawIndex.find(l->node_);
    // A node outside the running scene has no draw index, so its listener is left out of this
    // event.
    if (it == drawIndex.end() || !l->node_->isRunning()) continue;
    if (visibleOnly && !l->node_->isVisibleOnScreen()) continue;
    // The index is negated so that the node drawn last comes first: index 5 gives key -5, which
    // sorts ahead of -2 from index 2.
    entries.push_back({l, 1, -static_cast<long>(it->second)});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.band != b.band) return a.band < b.band;
    if (a.key != b.key) return a.key < b.key;
    // Keys tie when listeners share a node or a fixed priority.
    return a.listener->order_ > b.listener->order_;  // later registered first
  });
  // The references keep each listener alive until the dispatch loop ends, even if a handler
  // removes it from the dispatcher.
  std::vector<RefPtr<EventListener>> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.emplace_back(e.listener);
  return out;
}

bool EventDispatcher::stillTakesPart(const EventListener* l, bool needVisible) const {
  // An earlier handler of the same event may have removed or hidden this one's node.
  if (!l->registered_ || !l->enabled_) return false;
  // A removed listener has a null node too, so registered_ has to be tested before a null node can
  // mean fixed priority.
  if (l->node_ == nullptr) return true;
  if (!l->node_->isRunning()) return false;
  return !needVisible || l->node_->isVisibleOnScreen();
}

bool EventDispatcher::tap(const Vec2& worldPoint, int id) {
  const bool taken = dispatchTouch(TouchPhase::BEGAN, worldPoint, id);
  dispatchTouch(TouchPhase::ENDED, worldPoint, id);
  // The result comes from the BEGAN call, because dispatchTouch returns false for the other
  // phases.
  return taken;
}

Vec2 EventDispatcher::worldCenterOf(const Node* node) {
  const Size& size = node->getContentSize();
  return node->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

bool EventDispatcher::dispatchTouch(TouchPhase phase, const Vec2& worldPoint, int id) {
  if (!enabled_) return false;
  auto known = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id_ == id; });
  Touch touch;
  if (phase == TouchPhase::BEGAN) {
    // A touch id that began again without ending: forget every old claim on it.
    if (known != touches_.end()) touches_.erase(known);
    for (EventListener* l : listeners_) {
      if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l)) {
        t->claimed_.erase(std::remove(t->claimed_.begin(), t->claimed_.end(), id), t->claimed_.end());
      }
    }
    touch.id_ = id;
    touch.location_ = touch.previous_ = touch.start_ = worldPoint;
    touches_.push_back(touch);
  } else {
    if (known == touches_.end()) return false;  // never began (or began while input was off)
    known->previous_ = known->location_;
    known->location_ = worldPoint;
    // Handlers get a local copy, so a handler that dispatches another touch and changes touches_
    // cannot leave them with a dangling pointer.
    touch = *known;
    // An ended or cancelled touch is forgotten before the handlers run, so its id can begin again
    // from inside one.
    if (phase != TouchPhase::MOVED) touches_.erase(known);
  }

  bool taken = false;
  Event event(Event::Type::TOUCH);
  for (const RefPtr<EventListener>& holder : orderedListeners(true, phase == TouchPhase::BEGAN)) {
    // The static cast holds because orderedListeners(true, ...) lets through this listener type
    // only.
    auto* l = static_cast<EventListenerTouchOneByOne*>(holder.get());
    if (!stillTakesPart(l, phase == TouchPhase::BEGAN)) continue;
    // Holds the node through the call in case the handler detaches it; for a fixed-priority
    // listener it is null, and so is the event's target.
    RefPtr<Node> node(l->node_);
    event.currentTarget_ = node.get();
    auto claimed = std::find(l->claimed_.begin(), l->claimed_.end(), id);
    if (phase == TouchPhase::BEGAN) {
      // A listener with no onTouchBegan can never claim a touch, so its other touch handlers stay
      // silent.
      if (!l->onTouchBegan || !l->onTouchBegan(&touch, &event)) continue;
      l->claimed_.push_back(id);
      taken = true;
    } else {
      if (claimed == l->claimed_.end()) continue;
      if (phase == TouchPhase::MOVED) {
        if (l->onTouchMoved) l->onTouchMoved(&touch, &event);
      } else {
        // The claim goes before the handler is called, since the handler could change claimed_ and
        // invalidate this iterator.
        l->claimed_.erase(claimed);
        auto& handler = phase == TouchPhase::ENDED ? l->onTouchEnded : l->onTouchCancelled;
        if (handler) handler(&touch, &event);
      }
    }
    // Reached only by a listener that holds this touch; one that refused it has already moved on
    // to the next, so its swallow flag does not block those below.
    if (l->swallow_ || event.isStopped()) break;
  }
  return taken;
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
  if (!enabled_) return;
  Event event(Event::Type::KEYBOARD);
  for (const RefPtr<EventListener>& holder : orderedListeners(false, false)) {
    // The false argument only excludes touch listeners, so the type is still checked here.
    auto* l = dynamic_cast<EventListenerKeyboard*>(holder.get());
    if (l == nullptr || !stillTakesPart(l, false)) continue;
    RefPtr<Node> node(l->node_);
    event.currentTarget_ = node.get();
    auto& handler = pressed ? l->onKeyPressed : l->onKeyReleased;
    if (handler) handler(key, &event);
    if (event.isStopped()) break;
  }
}

}  // namespace engine
