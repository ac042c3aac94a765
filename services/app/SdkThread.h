// SdkThread.h - one serial worker thread of the service stand-ins: tasks run in the order posted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace services::detail {

class SdkThread {
 public:
  explicit SdkThread(std::string name);
  ~SdkThread();
  SdkThread(const SdkThread&) = delete;
  SdkThread& operator=(const SdkThread&) = delete;

  // Queues a task; after stop() it is dropped.
  void post(std::function<void()> task);
  // Blocks until every task posted before this call has run (no-op on the worker itself).
  void drain();
  // Waits on the worker for up to `delay`; returns false when the thread is stopping.
  bool pause(std::chrono::milliseconds delay);
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
  void stop();

 private:
  void run();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool busy_ = false;
  std::thread thread_;
};

// The process-wide thread on which completions registered after a future completed are run.
SdkThread& callbackThread();

}  // namespace services::detail
