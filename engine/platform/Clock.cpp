// Clock.cpp - system time or a hand-moved time, behind one lock (replies may read it on other threads).
#include "engine/platform/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace engine {

namespace {
// Answers wall and steady time from the system clocks or from two stored values in seconds, chosen
// by one flag. The mutex guards the flag and both values, so a reader never sees a half-made
// change; the system clocks are read after it is released.
struct ClockState {
  std::mutex mutex;
  bool manual = false;
  double wall = 0.0;
  double steady = 0.0;
};
ClockState& state() {
  // Never deleted, so a thread still asking for the time during exit finds a live mutex.
  static ClockState* s = new ClockState();
  return *s;
}
}  // namespace

double Clock::wallTime() {
  ClockState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.manual) return s.wall;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

// Floor rounds towards minus infinity where a bare cast rounds towards zero: -0.5 gives -1, not 0.
int64_t Clock::wallTimeSeconds() { return static_cast<int64_t>(std::floor(wallTime())); }

double Clock::steadyTime() {
  ClockState& s = state();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.manual) return s.steady;
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

void Clock::setManual(double wallSeconds, double steadySeconds) {
  ClockState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.manual = true;
  s.wall = wallSeconds;
  s.steady = steadySeconds;
}

void Clock::setWallTime(double wallSeconds) {
  ClockState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.manual) s.wall = wallSeconds;
}

void Clock::advance(double seconds) {
  // Written as a negated test so that NaN is refused too, along with zero and negatives.
  if (!(seconds > 0.0)) return;
  ClockState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.wall += seconds;
  s.steady += seconds;
}

void Clock::useSystem() {
  ClockState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.manual = false;
}

bool Clock::isManual() {
  ClockState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.manual;
}

}  // namespace engine
