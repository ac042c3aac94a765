// ActionManager.cpp - action bookkeeping that survives removal from inside a callback.
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// Holds off compaction while lists are walked; releases may re-enter through destructors.
struct ActionManager::Busy {
  // The count nests: a removal made by a callback during update() takes it from 1 to 2 and back to
  // 1 without compacting, and only the outermost Busy, on reaching 0, compacts.
  explicit Busy(ActionManager& m) : manager(m) { ++manager.updating_; }
  ~Busy() {
    if (--manager.updating_ == 0) manager.compact();
  }
  ActionManager& manager;
};

// The lists hold raw retained pointers, so each action has to be released here; destroying the
// elements alone would leak them.
ActionManager::~ActionManager() { removeAllActions(); }

// Gives null for a node without a live element. Dead elements have left the map already, even
// while they still sit in elements_.
ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (action == nullptr || target == nullptr) return;
  if (action->getTarget() != nullptr) {
    // One action object has one set of start values: a second node needs a clone().
    log("ActionManager::addAction: action runs already; run a clone on a second node");
    return;
  }
  Element* element = find(target);
  if (element == nullptr) {
    // Each element has its own allocation, so the pointers in byTarget_ and in a running update()
    // stay valid when elements_ grows.
    elements_.push_back(std::make_unique<Element>());
    element = elements_.back().get();
    element->target = target;
    // The argument counts only for a new element; a node that has one already keeps its current
    // paused state.
    element->paused = paused;
    byTarget_[target] = element;
  }
  Busy busy(*this);
  // Retained and listed before it starts, so that manager calls made during startWithTarget()
  // already find it.
  action->retain();
  element->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAt(Element* element, std::size_t index) {
  Action* action = element->actions[index];
  if (action == nullptr) return;
  // The slot is emptied before stop() and release(), so a nested call cannot remove the same
  // action twice. It is not erased, as that would shift the indices update() is walking.
  element->actions[index] = nullptr;
  if (action->getTarget() != nullptr) action->stop();
  action->release();
}

void ActionManager::removeAction(Action* action) {
  if (action == nullptr) return;
  Busy busy(*this);
  // Searches the elements one by one; an action sits in one list at most, so the first hit ends
  // the search.
  for (const auto& element : elements_) {
    if (element->target == nullptr) continue;
    auto& list = element->actions;
    auto it = std::find(list.begin(), list.end(), action);
    if (it != list.end()) {
      removeAt(element.get(), static_cast<std::size_t>(it - list.begin()));
      return;
    }
  }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Busy busy(*this);
  Element* element = find(target);
  // INVALID_TAG matches nothing here, so untagged actions cannot be removed by passing it.
  if (element == nullptr || tag == Action::INVALID_TAG) return;
  for (std::size_t i = 0; i < element->actions.size(); ++i) {
    if (element->actions[i] != nullptr && element->actions[i]->getTag() == tag) {
      removeAt(element, i);
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Busy busy(*this);
  Element* element = find(target);
  if (element == nullptr || tag == Action::INVALID_TAG) return;
  for (std::size_t i = 0; i < element->actions.size(); ++i) {
    if (element->actions[i] != nullptr && element->actions[i]->getTag() == tag) removeAt(element, i);
  }
}

void ActionManager::killElement(Element* element) {
  // Unlinked and marked dead before any action is stopped: an action that a stop() or a destructor
  // runs on the same node then gets a fresh element instead of joining this one.
  byTarget_.erase(element->target);
  element->target = nullptr;
  std::vector<Action*> actions;
  // Swapped into a local list, so nested calls cannot change what this loop walks.
  actions.swap(element->actions);
  for (Action* action : actions) {
    if (action == nullptr) continue;
    if (action->getTarget() != nullptr) action->stop();
    action->release();
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Busy busy(*this);
  Element* element = find(target);
  if (element == nullptr) return;
  killElement(element);
}

void ActionManager::removeAllActions() {
  Busy busy(*this);
  for (const auto& element : elements_) {
    if (element->target != nullptr) killElement(element.get());
  }
}

// Returns the earliest added match, without retaining it for the caller.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  const Element* element = find(target);
  if (element == nullptr || tag == Action::INVALID_TAG) return nullptr;
  for (Action* action : element->actions) {
    if (action != nullptr && action->getTag() == tag) return action;
  }
  return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  const Element* element = find(target);
  if (element == nullptr) return 0;
  // Slots emptied during a pass stay until compaction, so the list's size would count too many.
  return static_cast<std::size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                                [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
  // Without an element this does nothing and is not remembered; the next addAction() decides the
  // state through its own argument.
  if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
  Busy busy(*this);
  // Indexed, with the size read again each turn, because a callback may append. With two elements,
  // an action run on a new node lands at index 2 and is reached in this pass.
  for (std::size_t e = 0; e < elements_.size(); ++e) {
    Element* element = elements_[e].get();
    if (element->target == nullptr || element->paused) continue;
    RefPtr<Node> holdTarget(element->target);
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
      // Keeps the action alive through step() even if its callback removes it, so the pointer
      // comparison and isDone() below remain valid.
      RefPtr<Action> action(element->actions[i]);
      if (!action) continue;
      action->step(dt);
      // The step may have removed the action, the element or the target's actions.
      if (element->target == nullptr) break;
      // The slot is checked again because the step may have emptied it; a finished action leaves
      // in the same pass as its last step.
      if (i < element->actions.size() && element->actions[i] == action.get() && action->isDone()) {
        removeAt(element, i);
      }
      // A pause made by a callback takes effect at once: the node's remaining actions are not
      // stepped in this pass.
      if (element->paused) break;
    }
  }
}

// Runs only when no list is being walked. A list of {null, B, null} becomes {B}, and an element
// left with no actions dies, its paused state with it.
void ActionManager::compact() {
  for (const auto& element : elements_) {
    auto& list = element->actions;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (element->target != nullptr && list.empty()) {
      // The map entry goes before the element is destroyed below, or find() would return a
      // dangling pointer.
      byTarget_.erase(element->target);
      element->target = nullptr;
    }
  }
  elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                 [](const auto& element) { return element->target == nullptr; }),
                  elements_.end());
}

}  // namespace engine
