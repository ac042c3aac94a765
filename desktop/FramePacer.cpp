// FramePacer.cpp - deadline pacing with a reset after a stall, and the frame-time summary.
#include "desktop/FramePacer.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <thread>

namespace desktop {

// Paces a frame loop against a steady clock and sums up its timings at the end. The wait sleeps to
// a moving deadline and returns the clamped time since the previous frame, while the caller
// reports each frame's work separately. The two lists can differ in length, because the first wait
// records no interval.
FramePacer::FramePacer(double intervalSeconds)
    : interval_(intervalSeconds), start_(Clock::now()), last_(start_), next_(start_) {}

double FramePacer::clampFrameTime(double measuredSeconds) {
  return std::clamp(measuredSeconds, 0.0, kMaxFrameSeconds);
}

double FramePacer::waitForNextFrame() {
  const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval_));
  // The first frame has no predecessor to measure, so it returns the nominal interval at once and
  // only sets the schedule going.
  if (first_) {
    first_ = false;
    last_ = next_ = Clock::now();
    next_ += interval;
    return interval_;
  }
  Clock::time_point now = Clock::now();
  if (now < next_) {
    std::this_thread::sleep_until(next_);
    now = Clock::now();
  }
  // Behind by more than a frame: start the schedule again from now instead of catching up.
  next_ = now - next_ > interval ? now + interval : next_ + interval;
  const double measured = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // The unclamped time is stored, so a stall shows in the summary although the game gets at most
  // 0.25 s.
  intervals_.push_back(measured);
  return clampFrameTime(measured);
}

double FramePacer::elapsedSeconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

std::string FramePacer::summary() const {
  // Guards the division and back() below, which need at least one sample.
  if (work_.empty()) return "frames 0";
  std::vector<double> sorted = work_;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
  // Integer arithmetic picks the rank: 200 samples give index 190, and a single one gives 0.
  const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
  const double meanInterval = intervals_.empty()
                                  ? 0.0
                                  : std::accumulate(intervals_.begin(), intervals_.end(), 0.0) /
                                        static_cast<double>(intervals_.size());
  char line[256];
  std::snprintf(
      line, sizeof line,
      "frames %zu, work per frame mean %.2f ms, p95 %.2f ms, max %.2f ms; mean frame interval %.2f ms",
      sorted.size(), mean * 1000, p95 * 1000, sorted.back() * 1000, meanInterval * 1000);
  return line;
}

}  // namespace desktop
