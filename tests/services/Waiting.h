// Waiting.h - bounded waits for values delivered on other threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Generous upper bound: only reached when something is broken.
constexpr std::chrono::milliseconds kWaitLimit{10000};

template <typename T>
class Completion {
 public:
  // Notifies under the lock: the waiter may destroy this object as soon as it wakes.
  void set(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!value_) {
      value_ = std::move(value);
    }
    cv_.notify_all();
  }
  bool wait(std::chrono::milliseconds limit = kWaitLimit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, limit, [this] { return value_.has_value(); });
  }
  T value() {
    std::lock_guard<std::mutex> lock(mutex_);
    return *value_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<T> value_;
};

// A list filled from other threads; tests wait until it satisfies a condition.
template <typename T>
class Collected {
 public:
  void add(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(value));
    cv_.notify_all();
  }
  bool waitFor(const std::function<bool(const std::vector<T>&)>& done,
               std::chrono::milliseconds limit = kWaitLimit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return done(items_); });
  }
  bool waitForCount(size_t count, std::chrono::milliseconds limit = kWaitLimit) {
    return waitFor([count](const std::vector<T>& items) { return items.size() >= count; }, limit);
  }
  std::vector<T> items() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<T> items_;
};

// Polls `done` until it holds or the limit passes (for state that has no notification).
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
