// FramePacer.h - real-time pacing of the frame loop: one frame per animation interval, sleeping (not
// spinning) until the next one is due, with the frame time clamped after a stall so the game never
// runs a burst of catch-up frames. Also keeps the frame-time figures --frames prints.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace desktop {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Longest frame time handed to the game: a stall (a debugger, a slow disk) counts this much.
  static constexpr double kMaxFrameSeconds = 0.25;

  explicit FramePacer(double intervalSeconds);
  void setInterval(double intervalSeconds) { interval_ = intervalSeconds; }
  // Sleeps until the next frame is due; returns its dt (seconds since the last frame, clamped).
  double waitForNextFrame();
  // The dt rule alone: measured time clamped to [0, kMaxFrameSeconds].
  static double clampFrameTime(double measuredSeconds);
  // Work time of the frame just run (called after the frame's work, before the wait).
  void recordWork(double seconds) { work_.push_back(seconds); }
  double elapsedSeconds() const;
  // "frames N, mean ... ms, p95 ... ms, max ... ms of work; mean interval ... ms".
  std::string summary() const;

 private:
  double interval_;
  Clock::time_point start_;
  Clock::time_point last_;
  Clock::time_point next_;
  bool first_ = true;
  std::vector<double> work_;
  std::vector<double> intervals_;
};

}  // namespace desktop
