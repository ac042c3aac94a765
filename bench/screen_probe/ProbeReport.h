// ProbeReport.h - what a probe process tells the benchmark on its standard output: "first_frame"
// once its first frame is on screen, "peak_kib=N" (its own peak resident memory) at the end.
#pragma once

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace probe {

inline void firstFrameShown() {
  glFinish();
  std::printf("first_frame\n");
  std::fflush(stdout);
}

// The kernel's high-water mark of this process's resident memory (its own, not the spawner's).
inline long peakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

inline void reportPeak() {
  std::printf("peak_kib=%ld\n", peakKib());
  std::fflush(stdout);
}

}  // namespace probe
