// EventStream.h - the listeners of one path over one server-sent-event stream, on a thread of
// its own. It keeps the path's value from the "put" and "patch" events, derives value and child
// events from each change, skips an event (or a record in one) it cannot use and goes on, and
// reopens a dropped stream after a growing pause; after a reopen the server's fresh "put" is
// compared with what was known, so listeners see only real changes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/database/Database.h"

namespace engine {
struct CurlFunctions;
}

namespace services::database::internal {

class EventStream {
 public:
  EventStream(std::weak_ptr<DatabaseCore> core, std::string url, Path path, const ConnectionOptions& options);
  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  void start();
  void add(ValueListener* listener);
  void add(ChildListener* listener);
  // Null removes every listener of that kind. Returns true when no listener of either kind is left.
  bool remove(ValueListener* listener);
  bool remove(ChildListener* listener);
  // Waits for a listener call in progress on the stream's thread (no-op on that thread).
  void waitForCallbacks();

  void stop();
  void join();
  bool onStreamThread() const { return std::this_thread::get_id() == threadId_; }
  bool finished() const { return finished_; }

 private:
  enum class Outcome { kReconnect, kStop };
  struct ValueEntry {
    ValueListener* listener;
    bool primed;
  };
  struct ChildEntry {
    ChildListener* listener;
    bool primed;
  };

  void run();
  bool openMulti();
  void wake();
  Outcome connectOnce(bool& receivedEvents);
  bool waitBeforeReconnect(std::chrono::milliseconds delay);
  bool stopping();
  void onBytes(const char* data, size_t size);
  void onLine(std::string line);
  void onEvent(const std::string& name, const std::string& data);
  void unusableEvent(const std::string& name, const char* why);
  void apply(const Variant& next);
  void primeNewListeners();
  void cancelAll(Error error, const std::string& message);
  bool hasValueListener(ValueListener* listener);
  bool hasChildListener(ChildListener* listener);
  DataSnapshot snapshot(const Path& path, const Variant& value) const;
  void deliverValue(ValueListener* listener, const Variant& value);
  void deliverChildren(ChildListener* listener, const Variant& before, const Variant& after);

  static size_t writeCallback(char* data, size_t size, size_t count, void* self);

  const std::weak_ptr<DatabaseCore> core_;
  const std::string url_;
  const Path path_;
  const ConnectionOptions options_;

  std::mutex listMutex_;  // the listener lists; never held during a callback
  std::vector<ValueEntry> values_;
  std::vector<ChildEntry> children_;
  std::mutex dispatchMutex_;  // held by the stream thread while it calls listeners

  std::mutex controlMutex_;
  std::condition_variable stopWake_;
  bool stopRequested_ = false;
  // Set once by the stream thread; read by other threads (their wake-ups) under controlMutex_.
  const engine::CurlFunctions* curl_ = nullptr;
  void* multi_ = nullptr;  // CURLM*
  std::atomic<bool> finished_{false};

  // Stream thread only.
  std::optional<Variant> known_;
  std::string buffer_;
  std::string eventName_;
  std::string eventData_;
  bool receivedEvent_ = false;
  bool reconnectNow_ = false;
  bool unusable_ = false;       // this connection sent an event that could not be used
  bool skippingEvent_ = false;  // the lines up to the next blank one belong to a refused event
  bool cancelled_ = false;
  std::chrono::steady_clock::time_point lastBytes_;
  void* easy_ = nullptr;  // CURL*

  std::thread thread_;
  std::thread::id threadId_;  // set once by start(); read by other threads
};

}  // namespace services::database::internal
