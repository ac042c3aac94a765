// Scheduler.cpp - per-frame updates, keyed timers and the locked game-thread queue.
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

// Runs per-frame updates and keyed timers for targets, and hands functions from other threads to
// the game thread. Each target's record shares its entries with the two run lists, updates_ and
// timers_. Unscheduling takes an entry out of the record at once but only marks it in the run
// list; a later purge sweeps it out. While update runs, marked entries keep their closures, so a
// callback may unschedule itself. The queue has its own lock and is run by its own call, not by
// update.
void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc fn) {
  TargetRecord& record = targets_[target];
  // A target has one update at most; a second call changes neither its function nor its priority.
  if (record.update) return;
  auto entry = std::make_shared<UpdateEntry>(
      UpdateEntry{target, priority, paused || record.paused, false, std::move(fn)});
  // Lower priorities run first and equal ones in order of scheduling: with -1, 0, 0, 5 a new 0
  // goes in at index 3.
  auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                              [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
  updates_.insert(pos, entry);
  record.update = std::move(entry);
}

void Scheduler::unscheduleUpdate(void* target) {
  TargetRecord* record = findRecord(target);
  if (record == nullptr || !record->update) return;
  const std::shared_ptr<UpdateEntry> entry = std::move(record->update);
  record->update.reset();
  dropRecordIfIdle(target);
  // Marking may destroy the closure, which may call back into the scheduler, so the record is
  // settled first. The record pointer may be dead by now.
  markRemoved(*entry);
  purgeIfWorthIt();
}

void Scheduler::schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
  TargetRecord& record = targets_[target];
  for (const auto& t : record.timers) {
    if (t->key == key) {
      // For a key already in use only the interval changes; the new function, repeat, delay and
      // pause flag are dropped.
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
  timer->paused = paused || record.paused;
  timer->delayDone = timer->delay <= 0.0;
  timers_.push_back(timer);
  record.timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
  TargetRecord* record = findRecord(target);
  if (record == nullptr) return;
  auto it = std::find_if(record->timers.begin(), record->timers.end(),
                         [&](const auto& t) { return t->key == key; });
  if (it == record->timers.end()) return;
  // Holds the timer, since the erase below ends the iterator.
  const std::shared_ptr<Timer> timer = *it;
  record->timers.erase(it);
  dropRecordIfIdle(target);
  markRemoved(*timer);
  purgeIfWorthIt();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  const TargetRecord* record = findRecord(target);
  if (record == nullptr) return false;
  return std::any_of(record->timers.begin(), record->timers.end(),
                     [&](const auto& t) { return t->key == key; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  const TargetRecord record = std::move(it->second);
  // The record goes before any closure does, and the target's pause flag goes with it.
  targets_.erase(it);
  for (const auto& t : record.timers) markRemoved(*t);
  if (record.update) markRemoved(*record.update);
  purgeIfWorthIt();
}

void Scheduler::unscheduleAll() {
  targets_.clear();
  // Copies: a closure let go here may unschedule something itself.
  const auto timers = timers_;
  const auto updates = updates_;
  for (const auto& t : timers) markRemoved(*t);
  for (const auto& e : updates) markRemoved(*e);
  if (!updating_) purgeRemoved();
}

void Scheduler::pauseTarget(void* target) {
  // Makes a record even for a target with nothing scheduled, so that what is scheduled later
  // starts paused.
  TargetRecord& record = targets_[target];
  record.paused = true;
  for (const auto& t : record.timers) t->paused = true;
  if (record.update) record.update->paused = true;
}

void Scheduler::resumeTarget(void* target) {
  TargetRecord* record = findRecord(target);
  if (record == nullptr) return;
  record->paused = false;
  for (const auto& t : record->timers) t->paused = false;
  if (record->update) record->update->paused = false;
  // A record that existed only to remember the pause is no longer needed.
  dropRecordIfIdle(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
  const TargetRecord* record = findRecord(target);
  return record != nullptr && record->paused;
}

Scheduler::TargetRecord* Scheduler::findRecord(const void* target) {
  auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : &it->second;
}

const Scheduler::TargetRecord* Scheduler::findRecord(const void* target) const {
  auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : &it->second;
}

void Scheduler::dropRecordIfIdle(const void* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  const TargetRecord& record = it->second;
  // A paused record is kept even when empty. Callers must not use their record pointer after this
  // call.
  if (!record.paused && !record.update && record.timers.empty()) targets_.erase(it);
}

void Scheduler::markRemoved(UpdateEntry& entry) {
  // Counting an entry once keeps removedEntries_ equal to the marked entries still in the lists.
  if (entry.removed) return;
  entry.removed = true;
  ++removedEntries_;
  // Outside a pass no callback runs, so the closure (and what it holds) can go now.
  if (updating_) return;
  // The closure is moved out and dies at the end of the function, when the entry is already in its
  // final state.
  const SchedulerFunc gone = std::move(entry.fn);
  entry.fn = nullptr;
}

void Scheduler::markRemoved(Timer& timer) {
  if (timer.removed) return;
  timer.removed = true;
  ++removedEntries_;
  if (updating_) return;
  const SchedulerFunc gone = std::move(timer.fn);
  timer.fn = nullptr;
}

void Scheduler::retireTimer(const std::shared_ptr<Timer>& timer) {
  markRemoved(*timer);
  TargetRecord* record = findRecord(timer->target);
  if (record == nullptr) return;
  std::erase(record->timers, timer);
  dropRecordIfIdle(timer->target);
}

void Scheduler::performFunctionInGameThread(std::function<void()> fn) {
  // Calling an empty std::function would throw when the queue is run.
  if (!fn) return;
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(std::move(fn));
}

void Scheduler::runFunctionsFromGameThreadQueue() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // The functions run without the lock, so they may queue more; those wait for the next call.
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
    // The dropped functions are destroyed after the lock is released, so their destructors may use
    // the queue.
    dropped.swap(queue_);
  }
}

void Scheduler::update(float dt) {
  // A nested update leaves the flag and the purge to the outermost one, whose loops are still
  // running.
  const bool outer = !updating_;
  updating_ = true;

  // Copies keep each entry (and the closure running) alive even if it is unscheduled inside.
  const auto updates = updates_;
  for (const auto& e : updates) {
    // Checked at each entry's turn, so an earlier callback can still stop or pause a later one in
    // this pass.
    if (!e->removed && !e->paused) e->fn(dt);
  }

  const auto timers = timers_;
  for (const auto& t : timers) {
    if (t->removed || t->paused) continue;
    t->elapsed += dt;
    t->sinceFired += dt;
    const double due = t->delayDone ? t->interval : t->delay;
    // The small allowance lets a timer fire when rounding leaves the summed steps just short of
    // the due time.
    if (t->elapsed + TIME_EPSILON < due) continue;
    // Keep the left-over time, but never more than one interval of it.
    t->elapsed -= due;
    // With interval 0.5, 0.6 elapsed leaves 0.1 for the next round, but 1.2 leaves 0.7, which is
    // reset to 0: a long frame fires once, not twice. Interval 0 always resets and fires on each
    // pass.
    if (t->elapsed < 0.0 || t->elapsed >= t->interval) t->elapsed = 0.0;
    t->delayDone = true;
    const float passed = static_cast<float>(t->sinceFired);
    t->sinceFired = 0.0;
    ++t->timesFired;
    // The repeat count excludes the first firing: repeat 2 fires three times, repeat 0 once.
    const bool last = t->repeat != REPEAT_FOREVER && t->timesFired > t->repeat;
    // Retired before its last call, so the callback can schedule the same key again and get a new
    // timer.
    if (last) retireTimer(t);
    t->fn(passed);
  }

  if (outer) {
    updating_ = false;
    if (removedEntries_ > 0) purgeRemoved();
  }
}

void Scheduler::purgeIfWorthIt() {
  if (updating_) return;
  // Sweeps only when more than half the entries are marked: of 10, 5 are left and 6 are purged.
  // Unscheduling many targets then does not walk the lists every time.
  if (removedEntries_ * 2 > updates_.size() + timers_.size()) purgeRemoved();
}

void Scheduler::purgeRemoved() {
  // The removed entries leave the lists first and are let go last: their closures may call back.
  std::vector<std::shared_ptr<UpdateEntry>> goneUpdates;
  std::vector<std::shared_ptr<Timer>> goneTimers;
  // The stable partition keeps the priority order and leaves the removed entries whole at the
  // tail, ready to be moved out.
  auto keptUpdates =
      std::stable_partition(updates_.begin(), updates_.end(), [](const auto& e) { return !e->removed; });
  goneUpdates.assign(std::make_move_iterator(keptUpdates), std::make_move_iterator(updates_.end()));
  updates_.erase(keptUpdates, updates_.end());
  auto keptTimers =
      std::stable_partition(timers_.begin(), timers_.end(), [](const auto& t) { return !t->removed; });
  goneTimers.assign(std::make_move_iterator(keptTimers), std::make_move_iterator(timers_.end()));
  timers_.erase(keptTimers, timers_.end());
  // Reset before the local lists die, so entries marked by their closures' callbacks are counted
  // afresh.
  removedEntries_ = 0;
}

}  // namespace engine
