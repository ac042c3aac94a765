// Scheduler.cpp - per-frame updates, keyed timers and the locked game-thread queue.
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc fn) {
  for (const auto& e : updates_) {
    if (e->target == target && !e->removed) return;
  }
  auto entry = std::make_shared<UpdateEntry>(
      UpdateEntry{target, priority, paused || isTargetPaused(target), false, std::move(fn)});
  auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                              [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
  updates_.insert(pos, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
  for (const auto& e : updates_) {
    if (e->target == target) e->removed = true;
  }
  if (!updating_) purgeRemoved();
}

void Scheduler::schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
  for (const auto& t : timers_) {
    if (t->target == target && t->key == key && !t->removed) {
      t->interval = std::max(0.0f, interval);
      return;
    }
  }
  auto timer = std::make_shared<Timer>();
  timer->target = target;
  timer->key = key;
  timer->fn = std::move(fn);
  timer->interval = std::max(0.0f, interval);
  timer->delay = std::max(0.0f, delay);
  timer->repeat = repeat;
  timer->paused = paused || isTargetPaused(target);
  timer->delayDone = timer->delay <= 0.0;
  timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
  for (const auto& t : timers_) {
    if (t->target == target && t->key == key) t->removed = true;
  }
  if (!updating_) purgeRemoved();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const auto& t) { return t->target == target && t->key == key && !t->removed; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
  for (const auto& t : timers_) {
    if (t->target == target) t->removed = true;
  }
  for (const auto& e : updates_) {
    if (e->target == target) e->removed = true;
  }
  pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                       pausedTargets_.end());
  if (!updating_) purgeRemoved();
}

void Scheduler::unscheduleAll() {
  for (const auto& t : timers_) t->removed = true;
  for (const auto& e : updates_) e->removed = true;
  pausedTargets_.clear();
  if (!updating_) purgeRemoved();
}

void Scheduler::pauseTarget(void* target) {
  for (const auto& t : timers_) {
    if (t->target == target) t->paused = true;
  }
  for (const auto& e : updates_) {
    if (e->target == target) e->paused = true;
  }
  if (!isTargetPaused(target)) pausedTargets_.push_back(target);
}

void Scheduler::resumeTarget(void* target) {
  for (const auto& t : timers_) {
    if (t->target == target) t->paused = false;
  }
  for (const auto& e : updates_) {
    if (e->target == target) e->paused = false;
  }
  pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                       pausedTargets_.end());
}

bool Scheduler::isTargetPaused(const void* target) const {
  return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

void Scheduler::performFunctionInGameThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(std::move(fn));
}

void Scheduler::runFunctionsFromGameThreadQueue() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    batch.swap(queue_);
  }
  for (auto& fn : batch) fn();
}

std::size_t Scheduler::pendingGameThreadFunctions() const {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return queue_.size();
}

void Scheduler::discardGameThreadQueue() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    dropped.swap(queue_);
  }
}

void Scheduler::update(float dt) {
  const bool outer = !updating_;
  updating_ = true;

  // Copies keep each entry (and the closure running) alive even if it is unscheduled inside.
  const auto updates = updates_;
  for (const auto& e : updates) {
    if (!e->removed && !e->paused) e->fn(dt);
  }

  const auto timers = timers_;
  for (const auto& t : timers) {
    if (t->removed || t->paused) continue;
    t->elapsed += dt;
    t->sinceFired += dt;
    const double due = t->delayDone ? t->interval : t->delay;
    if (t->elapsed + TIME_EPSILON < due) continue;
    // Keep the left-over time, but never more than one interval of it.
    t->elapsed -= due;
    if (t->elapsed < 0.0 || t->elapsed >= t->interval) t->elapsed = 0.0;
    t->delayDone = true;
    const float passed = static_cast<float>(t->sinceFired);
    t->sinceFired = 0.0;
    ++t->timesFired;
    const bool last = t->repeat != REPEAT_FOREVER && t->timesFired > t->repeat;
    if (last) t->removed = true;
    t->fn(passed);
  }

  if (outer) {
    updating_ = false;
    purgeRemoved();
  }
}

void Scheduler::purgeRemoved() {
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& e) { return e->removed; }),
                 updates_.end());
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->removed; }),
                timers_.end());
}

}  // namespace engine
