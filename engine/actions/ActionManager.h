// ActionManager.h - runs the actions of every node, in the order their nodes first got an action.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager() = default;
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Retains the action and starts it on `target`. A paused target's actions wait (a node that is
  // not on stage is paused until it enters). An action that runs already is refused (log line).
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  // Steps every action once. The target and the running action are held for the step, so a
  // callback may remove its node, stop its own action or run new ones; actions run during the
  // pass are stepped in the same pass (their first step counts as time 0).
  void update(float dt);

 private:
  struct Busy;
  struct Element {
    Node* target = nullptr;        // null once the element is dead
    std::vector<Action*> actions;  // null slots are removed actions awaiting compaction
    bool paused = false;
  };
  Element* find(const Node* target) const;
  void removeAt(Element* element, std::size_t index);
  void killElement(Element* element);
  void compact();

  std::vector<std::unique_ptr<Element>> elements_;
  std::unordered_map<const Node*, Element*> byTarget_;
  int updating_ = 0;
};

}  // namespace engine
