// Future.h - the result of an asynchronous stand-in call: status, error, message, result and
// completion callbacks that always run on an SDK thread, never inline on the caller.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "services/app/SdkThread.h"

namespace services {

enum FutureStatus { kFutureStatusComplete, kFutureStatusPending, kFutureStatusInvalid };

template <typename T>
class Future;

namespace detail {

struct Unit {};

template <typename T>
struct FutureState {
  using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;
  std::mutex mutex;
  std::condition_variable cv;
  bool complete = false;
  int error = 0;
  std::string message;
  std::optional<Stored> result;
  std::vector<std::function<void(const Future<T>&)>> callbacks;
};

}  // namespace detail

template <typename T>
class Future {
 public:
  using Stored = typename detail::FutureState<T>::Stored;
  using Callback = std::function<void(const Future<T>&)>;
  using FunctionPointer = void (*)(const Future<T>&, void* userData);

  Future() = default;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

  FutureStatus status() const {
    if (!state_) {
      return kFutureStatusInvalid;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->complete ? kFutureStatusComplete : kFutureStatusPending;
  }

  // 0 while pending or on success.
  int error() const {
    if (!state_) {
      return -1;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->error;
  }

  // Empty unless the call failed; valid while this future (or a copy) lives.
  const char* error_message() const {
    if (!state_) {
      return "";
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->message.c_str();
  }

  // The result once complete without error, else null.
  const Stored* result() const {
    if (!state_) {
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->complete && state_->error == 0 && state_->result ? &*state_->result : nullptr;
  }

  // Runs `callback` once on an SDK thread when the call completes (at once, on the SDK's
  // callback thread, when it already has).
  void OnCompletion(Callback callback) const {
    if (!state_ || !callback) {
      return;
    }
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (!state_->complete) {
      state_->callbacks.push_back(std::move(callback));
      return;
    }
    lock.unlock();
    Future<T> self = *this;
    detail::callbackThread().post([self, callback = std::move(callback)] { callback(self); });
  }

  void OnCompletion(FunctionPointer callback, void* userData) const {
    if (callback == nullptr) {
      return;
    }
    OnCompletion([callback, userData](const Future<T>& future) { callback(future, userData); });
  }

  // For tests and tools only: the game never blocks on a future.
  bool Wait(std::chrono::milliseconds timeout) const {
    if (!state_) {
      return false;
    }
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->cv.wait_for(lock, timeout, [this] { return state_->complete; });
  }

  void Release() { state_.reset(); }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

namespace detail {

// The producing side: the stand-in completes it on one of its own threads.
template <typename T>
class Promise {
 public:
  using Stored = typename FutureState<T>::Stored;

  Promise() : state_(std::make_shared<FutureState<T>>()) {}

  Future<T> future() const { return Future<T>(state_); }

  void succeed(Stored value = Stored{}) { finish(0, std::string(), std::move(value)); }
  void fail(int error, std::string message) { finish(error, std::move(message), std::nullopt); }

 private:
  void finish(int error, std::string message, std::optional<Stored> value) {
    std::vector<std::function<void(const Future<T>&)>> callbacks;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (state_->complete) {
        return;
      }
      state_->complete = true;
      state_->error = error;
      state_->message = std::move(message);
      state_->result = std::move(value);
      callbacks.swap(state_->callbacks);
    }
    state_->cv.notify_all();
    const Future<T> self(state_);
    for (auto& callback : callbacks) {
      callback(self);
    }
  }

  std::shared_ptr<FutureState<T>> state_;
};

}  // namespace detail
}  // namespace services
