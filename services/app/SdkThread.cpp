// SdkThread.cpp - the stand-ins' worker threads.
#include "services/app/SdkThread.h"

namespace services::detail {

// Runs posted tasks one at a time on a worker thread that starts in the constructor; thread_ is
// declared last so the mutex and queue exist before run() uses them. One condition variable serves
// the worker, drain() and pause(), hence notify_all throughout. stop() refuses new tasks, but
// run() still works off those already queued.
SdkThread::SdkThread(std::string name) : name_(std::move(name)), thread_([this] { run(); }) {}

SdkThread::~SdkThread() { stop(); }

void SdkThread::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      return;
    }
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
}

void SdkThread::drain() {
  if (isCurrent()) {
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough, as the last task may still be running. Stopping also ends the
  // wait, even with tasks left.
  cv_.wait(lock, [this] { return (tasks_.empty() && !busy_) || stopping_; });
}

bool SdkThread::pause(std::chrono::milliseconds delay) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A post wakes this wait too, but only stopping cuts the delay short.
  return !cv_.wait_for(lock, delay, [this] { return stopping_; });
}

void SdkThread::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) {
    // A thread cannot join itself, so a task that calls stop() detaches the worker instead.
    if (isCurrent()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

void SdkThread::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    cv_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
    if (tasks_.empty()) {
      return;  // stopping with nothing left
    }
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    // Released while the task runs, so the task may itself post or pause.
    lock.unlock();
    task();
    lock.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

SdkThread& callbackThread() {
  // Never destroyed: completions may still be posted while statics are torn down.
  static SdkThread* thread = new SdkThread("sdk-callbacks");
  return *thread;
}

}  // namespace services::detail
