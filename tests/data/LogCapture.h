// LogCapture.h - collects the engine's log lines for the life of a test.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Log.h"

struct LogCapture {
  std::vector<std::string> lines;
  engine::LogSink previous;
  LogCapture() {
    previous = engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { engine::setLogSink(previous); }
  void clear() { lines.clear(); }
};
