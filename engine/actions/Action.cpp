// Action.cpp - the action bases.
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/scene/Scheduler.h"

namespace engine {

// Supplies the timing that the timed and instant actions build on. An interval turns frame times
// into a fraction and hands it to update, while an instant calls update(1) a single time. Starting
// resets the progress, so one object can run again.
void Action::startWithTarget(Node* target) {
  target_ = target;
  originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float duration) {
  duration_ = std::max(0.0f, duration);
  elapsed_ = 0.0;
  firstTick_ = true;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0.0;
  firstTick_ = true;
}

bool ActionInterval::isDone() const { return elapsed_ + Scheduler::TIME_EPSILON >= duration_; }

void ActionInterval::step(float dt) {
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0.0;
  } else {
    elapsed_ += dt;
  }
  // Stays exactly 1 for a zero duration, which avoids the division, and once the time is within
  // the epsilon of the end, matching isDone.
  float t = 1.0f;
  if (duration_ > 0.0f && elapsed_ + Scheduler::TIME_EPSILON < duration_) {
    t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
  }
  update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  if (done_) return;
  done_ = true;
  update(1.0f);
}

}  // namespace engine
