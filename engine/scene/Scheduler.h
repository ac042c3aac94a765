// Scheduler.h - per-frame updates, keyed interval callbacks and the game-thread queue.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
 public:
  // Repeat count meaning "until unscheduled".
  static constexpr unsigned REPEAT_FOREVER = std::numeric_limits<unsigned>::max() - 1;
  // Two times closer than this are the same time (frame steps are milliseconds apart).
  static constexpr double TIME_EPSILON = 1e-5;

  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Per-frame update of `target`; lower priority runs first, ties in the order scheduled.
  // Scheduling a target again changes nothing.
  void scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc fn);
  void unscheduleUpdate(void* target);

  // Keyed callback. Fires first after `delay` (or after `interval` when delay is 0), then every
  // `interval` seconds (0: every frame), `repeat` + 1 times in all; left-over time is kept so a
  // 1 s timer stepped at 1/60 s fires on frames 60, 120, ... A frame fires a timer at most once.
  // Scheduling an existing key of the same target only changes its interval.
  void schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                const std::string& key);
  void schedule(SchedulerFunc fn, void* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(fn), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
  }
  void unschedule(const std::string& key, void* target);
  bool isScheduled(const std::string& key, const void* target) const;

  // Timers and the update of one target.
  void unscheduleAllForTarget(void* target);
  // Everything, on every target.
  void unscheduleAll();

  // Constant time in the number of targets: a scene of thousands of nodes pauses each on its exit.
  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(const void* target) const;

  // Any thread. Runs at the start of the next frame, in arrival order; functions posted while the
  // queue runs wait for the frame after.
  void performFunctionInGameThread(std::function<void()> fn);
  // Called by the Director; tests may call it directly.
  void runFunctionsFromGameThreadQueue();
  std::size_t pendingGameThreadFunctions() const;
  void discardGameThreadQueue();

  // Runs the updates, then the timers. Entries added during the pass start on the next frame;
  // entries removed during it do not run. Callbacks may unschedule anything, their own included.
  void update(float dt);

 private:
  struct UpdateEntry {
    void* target;
    int priority;
    bool paused;
    bool removed = false;
    SchedulerFunc fn;
  };
  struct Timer {
    void* target;
    std::string key;
    SchedulerFunc fn;
    double interval;
    double delay;
    unsigned repeat;
    bool paused;
    bool removed = false;
    bool delayDone = false;
    double elapsed = 0.0;     // since the last firing (or since scheduled)
    double sinceFired = 0.0;  // handed to the callback
    unsigned timesFired = 0;
  };
  // What one target has scheduled, so that pausing, resuming and unscheduling it never walk the
  // whole list. The flat lists keep the running order; both share the entries.
  struct TargetRecord {
    bool paused = false;
    std::shared_ptr<UpdateEntry> update;
    std::vector<std::shared_ptr<Timer>> timers;
  };
  TargetRecord* findRecord(const void* target);
  const TargetRecord* findRecord(const void* target) const;
  void dropRecordIfIdle(const void* target);
  void markRemoved(UpdateEntry& entry);
  void markRemoved(Timer& timer);
  void retireTimer(const std::shared_ptr<Timer>& timer);
  // Removed entries are dropped from the flat lists once they are half of them, and after each pass.
  void purgeIfWorthIt();
  void purgeRemoved();

  std::vector<std::shared_ptr<UpdateEntry>> updates_;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::unordered_map<const void*, TargetRecord> targets_;
  std::size_t removedEntries_ = 0;
  bool updating_ = false;

  mutable std::mutex queueMutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
