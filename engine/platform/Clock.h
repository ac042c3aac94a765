// Clock.h - the one clock for wall time (seconds since 1970, UTC) and steady time (seconds since an
// arbitrary start, never going back). Tests switch it to manual time and move it by hand.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  static double wallTime();
  static int64_t wallTimeSeconds();  // whole seconds
  static double steadyTime();

  // Manual time: both clocks stand still at the given values until moved.
  static void setManual(double wallSeconds, double steadySeconds = 0.0);
  static void setWallTime(double wallSeconds);  // manual mode only: steady time is untouched
  // Moves both manual clocks forward (negative values are ignored).
  static void advance(double seconds);
  static void useSystem();
  static bool isManual();
};

}  // namespace engine
