// Log.cpp - the debug log; the sink is guarded because service threads log too.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {
// Never destroyed: service threads still log while the process's statics are torn down.
std::mutex& sinkMutex() {
  static std::mutex& m = *new std::mutex;
  return m;
}
LogSink& currentSink() {
  static LogSink& sink = *new LogSink;
  return sink;
}
}  // namespace

void logLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    line.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
  logLine(line);
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace engine
