// Action.h - the action bases: a timed change applied to one node, stepped by the ActionManager.
//
// Life of an action: startWithTarget(node) reads the node's start values; step(dt) is called once
// per frame and calls update(t) with t in [0, 1] (easings may pass values outside); the frame in
// which isDone() turns true ended with update(1), so the node is exactly in the end state; stop()
// detaches. An ActionInterval's first step counts as time 0: an action run in frame k with
// duration d reaches t = 1 in the frame whose time is d later.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // A fresh, not started copy (autoreleased).
  virtual Action* clone() const = 0;

  virtual void startWithTarget(Node* target);
  // Detaches from the target; a composite stops its running children too.
  virtual void stop();
  virtual bool isDone() const { return true; }
  virtual void step(float dt);
  virtual void update(float t);

  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Action() = default;
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration; }
  FiniteTimeAction* clone() const override = 0;

 protected:
  float duration_ = 0.0f;
};

// An action with a duration; time accumulates in double precision.
class ActionInterval : public FiniteTimeAction {
 public:
  ActionInterval* clone() const override = 0;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  double getElapsed() const { return elapsed_; }

 protected:
  bool initWithDuration(float duration);
  double elapsed_ = 0.0;
  bool firstTick_ = true;
};

// The value of a from-to action at time t. Eased times run past 0 and 1 (a back-out passes its end
// and comes back), so t is not clamped; only t exactly 1, the last step, lands on `to` without rounding.
template <class T>
T interpolateTo(const T& from, const T& to, float t) {
  return t == 1.0f ? to : from + (to - from) * t;
}

// Fires once, in the step after it starts (or when a sequence reaches it).
class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant* clone() const override = 0;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }

 protected:
  bool done_ = false;
};

}  // namespace engine
