// Analytics.cpp - analytics calls queued to one SDK thread, logged and recorded there.
#include "services/analytics/Analytics.h"

#include <atomic>
#include <mutex>

#include "engine/base/Log.h"

namespace services::analytics {

namespace {

// Turns each analytics call into a Record on the caller's thread and posts it to one serial
// worker, which logs it and then appends it to gRecords. The worker starts on first use and is
// never deleted. gMutex guards gRecords between the worker and readers, and readers drain the
// worker first so that they see the calls posted before them.
detail::SdkThread& analyticsThread() {
  static detail::SdkThread* thread = new detail::SdkThread("analytics");
  return *thread;
}

// Never destroyed, like the thread that writes them: events still queued when the process ends
// are handled while its statics are torn down.
std::mutex& gMutex = *new std::mutex;
std::vector<Record>& gRecords = *new std::vector<Record>;
std::atomic<bool> gInitialized{false};

std::string describe(const Parameter& parameter) {
  if (parameter.value.is_string()) {
    return parameter.name + "=\"" + parameter.value.mutable_string() + "\"";
  }
  return parameter.name + "=" + parameter.value.DebugString();
}

void handle(Record record) {
  record.thread = std::this_thread::get_id();
  if (record.kind == Record::kEvent) {
    std::string line = "analytics: event " + record.name;
    for (const Parameter& parameter : record.parameters) {
      line += " " + describe(parameter);
    }
    engine::logLine(line);
  } else {
    engine::logLine("analytics: user property " + record.name + "=\"" + record.value + "\"");
  }
  // Taken only after the line is logged, so a reader copying the records does not hold up logging.
  std::lock_guard<std::mutex> lock(gMutex);
  gRecords.push_back(std::move(record));
}

}  // namespace

void Initialize(const App& /*app*/) {
  if (!gInitialized.exchange(true)) {
    engine::log("analytics: initialised");
  }
}

// Clears only the flag: calls are still queued and recorded, and the next Initialize logs its
// message again.
void Terminate() { gInitialized = false; }

bool IsInitialized() { return gInitialized; }

void LogEvent(const char* name) { LogEvent(name, nullptr, 0); }

void LogEvent(const char* name, const Parameter* parameters, size_t count) {
  Record record;
  record.kind = Record::kEvent;
  record.name = name ? name : "";
  if (parameters != nullptr) {
    // Copied before posting, so the caller's array need only last for this call. With a null array
    // the count is ignored.
    record.parameters.assign(parameters, parameters + count);
  }
  analyticsThread().post([record = std::move(record)]() mutable { handle(std::move(record)); });
}

void SetUserProperty(const char* name, const char* value) {
  Record record;
  record.kind = Record::kUserProperty;
  record.name = name ? name : "";
  record.value = value ? value : "";
  analyticsThread().post([record = std::move(record)]() mutable { handle(std::move(record)); });
}

Future<std::string> GetAnalyticsInstanceId() {
  detail::Promise<std::string> promise;
  // The lambda's copy of the promise shares its state with the returned future, and the queue's
  // order puts completion after earlier calls.
  analyticsThread().post([promise]() mutable { promise.succeed("desktop-analytics-instance"); });
  return promise.future();
}

std::vector<Record> recorded() {
  // Must come before the lock: handle() needs gMutex to finish, so draining while holding it would
  // never end.
  analyticsThread().drain();
  std::lock_guard<std::mutex> lock(gMutex);
  return gRecords;
}

void clearRecorded() {
  analyticsThread().drain();
  std::lock_guard<std::mutex> lock(gMutex);
  gRecords.clear();
}

}  // namespace services::analytics
