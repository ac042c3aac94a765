// Log.h - the engine's debug log: printf-style lines to stderr, with a sink tests can read.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Writes one line (no trailing newline needed). Never pass a secret to it.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

// Replaces where lines go (null restores stderr). Returns the previous sink.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
