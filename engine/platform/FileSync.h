// FileSync.h - makes written files durable off the game thread: one background thread fsyncs each
// renamed file and its folder, at most once per interval, and at once when the host asks.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace engine {

// The shortest time between two background flushes: a burst of writes costs one flush.
constexpr std::chrono::milliseconds kFileSyncInterval{250};

// Marks a complete file (already in place under its name) to be made durable. Any thread.
// `replaced`, when not -1, is an open descriptor of the file the rename replaced: the flusher closes it,
// so the old file's last release (which waits for its pages still being written) is not the caller's.
void scheduleFileSync(const std::string& fullPath, int replaced = -1);
// Makes every marked file durable now, on the calling thread (the game going to the background or
// ending); returns once they are on disk.
void syncPendingFiles();

// Tests: the interval (counted from now), and an observer told of each file synced, on the thread
// that synced it (null: none).
void setFileSyncInterval(std::chrono::milliseconds interval);
void setFileSyncObserver(std::function<void(const std::string& fullPath)> observer);

}  // namespace engine
