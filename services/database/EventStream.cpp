// EventStream.cpp - one listened path: the event-stream connection, its parser and the listener
// events derived from each change.
#include "services/database/EventStream.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/CurlLibrary.h"
#include "services/app/Json.h"
#include "services/database/Http.h"

namespace services::database::internal {

namespace {
constexpr size_t kMaxPendingBytes = 64u << 20;  // one event larger than this is not believable
// Limit on how much of a non-200 reply is kept as the cancel message.
constexpr size_t kMaxErrorBytes = 4096;
// Longest single wait in a poll, and so about how late a silent stream or the end of a reconnect
// pause can be noticed. A wake-up cuts it short.
constexpr std::chrono::milliseconds kPollSlice{250};

// Every key and text inside is UTF-8, as the listeners read them. The reader bounds the nesting, so
// the recursion is bounded too.
bool textIsUtf8(const Variant& value) {
  if (value.is_string()) {
    return isValidUtf8(value.mutable_string());
  }
  if (value.is_vector()) {
    return std::all_of(value.vector().begin(), value.vector().end(), textIsUtf8);
  }
  if (value.is_map()) {
    return std::all_of(value.map().begin(), value.map().end(), [](const auto& member) {
      return isValidUtf8(member.first) && textIsUtf8(member.second);
    });
  }
  return true;
}

// Why a value cannot be kept `pathDepth` segments below the root, or null when it can.
const char* whyUnusable(size_t pathDepth, const Variant& value) {
  if (!fitsDepth(pathDepth, valueDepth(value))) {
    return "too deep";
  }
  return textIsUtf8(value) ? nullptr : "not UTF-8";
}

// The children of `map`, a value `parentDepth` segments below the root, that cannot be used are
// dropped; returns how many went. A patch's keys are child paths of any length.
size_t dropUnusable(Variant::Map& map, size_t parentDepth, bool keysArePaths) {
  // For a put, a key is one segment: below a parent at depth 2, each child is judged at depth 3. A
  // patch key may itself span several segments, which are all added.
  return std::erase_if(map, [&](const auto& member) {
    const size_t depth = parentDepth + (keysArePaths ? childPathDepth(member.first) : 1);
    return !isValidUtf8(member.first) || whyUnusable(depth, member.second) != nullptr;
  });
}
}  // namespace

EventStream::EventStream(std::weak_ptr<DatabaseCore> core, std::string url, Path path,
                         const ConnectionOptions& options)
    : core_(std::move(core)), url_(std::move(url)), path_(std::move(path)), options_(options) {}

// The stop must come first, since join alone would wait for a thread nobody has asked to end.
EventStream::~EventStream() {
  stop();
  join();
  if (multi_ != nullptr) {
    curl_->multi_cleanup(static_cast<CURLM*>(multi_));
  }
}

// On the stream's thread: the caller (often the game thread) does not wait for libcurl to load.
bool EventStream::openMulti() {
  // The library is fetched before the lock is taken, so a thread calling wake or stop is not held
  // up while it loads.
  const engine::CurlFunctions* curl = engine::curlLibrary();
  std::lock_guard<std::mutex> lock(controlMutex_);
  curl_ = curl;
  multi_ = curl != nullptr ? curl->multi_init() : nullptr;
  return multi_ != nullptr;
}

// The lock guards multi_, which the stream's thread sets in openMulti. While it is still null
// there is no poll to interrupt; the condition variable serves the thread that waits without
// libcurl.
void EventStream::wake() {
  std::lock_guard<std::mutex> lock(controlMutex_);
  if (multi_ != nullptr) {
    curl_->multi_wakeup(static_cast<CURLM*>(multi_));
  }
  stopWake_.notify_all();
}

void EventStream::start() {
  thread_ = std::thread([this] { run(); });
  threadId_ = thread_.get_id();
}

// Adding the same listener twice keeps one entry and does not deliver the value again. A new entry
// starts unprimed, meaning it has not heard the current value; the wake-up lets the stream's
// thread deliver that at once instead of after the current poll slice.
void EventStream::add(ValueListener* listener) {
  if (listener == nullptr) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    if (std::none_of(values_.begin(), values_.end(),
                     [&](const ValueEntry& e) { return e.listener == listener; })) {
      values_.push_back({listener, false});
    }
  }
  wake();
}

void EventStream::add(ChildListener* listener) {
  if (listener == nullptr) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    if (std::none_of(children_.begin(), children_.end(),
                     [&](const ChildEntry& e) { return e.listener == listener; })) {
      children_.push_back({listener, false});
    }
  }
  wake();
}

// Null removes every value listener. The result tells whether the stream has no listeners of
// either kind left, which is when the caller may stop it.
bool EventStream::remove(ValueListener* listener) {
  std::lock_guard<std::mutex> lock(listMutex_);
  std::erase_if(values_, [&](const ValueEntry& e) { return listener == nullptr || e.listener == listener; });
  return values_.empty() && children_.empty();
}

bool EventStream::remove(ChildListener* listener) {
  std::lock_guard<std::mutex> lock(listMutex_);
  std::erase_if(children_,
                [&](const ChildEntry& e) { return listener == nullptr || e.listener == listener; });
  return values_.empty() && children_.empty();
}

// Callbacks run with dispatchMutex_ held, so taking it once waits out the one in progress. On the
// stream's own thread the caller is inside such a callback, and locking again would deadlock.
void EventStream::waitForCallbacks() {
  if (std::this_thread::get_id() == threadId_) {
    return;
  }
  std::lock_guard<std::mutex> lock(dispatchMutex_);
}

void EventStream::stop() {
  {
    std::lock_guard<std::mutex> lock(controlMutex_);
    stopRequested_ = true;
  }
  wake();
}

void EventStream::join() {
  if (!thread_.joinable()) {
    return;
  }
  if (std::this_thread::get_id() == threadId_) {
    thread_.detach();  // stopped from one of its own callbacks; it ends by itself
  } else {
    thread_.join();
  }
}

bool EventStream::stopping() {
  std::lock_guard<std::mutex> lock(controlMutex_);
  return stopRequested_;
}

// Body of the stream's thread: connect, read until the connection ends, pause, and connect again
// until stopped or cancelled. finished_ is set last on every way out, as DatabaseCore joins a
// retired stream once it reads true.
void EventStream::run() {
  if (!openMulti()) {
    // Without libcurl the stream never connects: it waits to be stopped, as one whose server cannot
    // be reached (the reason is logged once, by the loader).
    std::unique_lock<std::mutex> lock(controlMutex_);
    stopWake_.wait(lock, [this] { return stopRequested_; });
    finished_ = true;
    return;
  }
  std::chrono::milliseconds delay = options_.reconnectMin;
  while (!stopping()) {
    bool receivedEvents = false;
    if (connectOnce(receivedEvents) == Outcome::kStop || stopping()) {
      break;
    }
    // A connection that brought usable events resets the pause before it is waited. With the
    // default options, failures in a row wait 100, 200, 400, 800, 1600, 3200 and then 5000 ms each
    // time.
    if (receivedEvents) {
      delay = options_.reconnectMin;
    }
    engine::log("database: stream %s dropped, reconnecting in %lld ms", joinPath(path_).c_str(),
                static_cast<long long>(delay.count()));
    if (!waitBeforeReconnect(delay)) {
      break;
    }
    delay = std::min(delay * 2, options_.reconnectMax);
  }
  finished_ = true;
}

// Runs one connection from opening to clean-up. kStop ends the stream for good; kReconnect lets
// run try again after a pause.
EventStream::Outcome EventStream::connectOnce(bool& receivedEvents) {
  CURLM* multi = static_cast<CURLM*>(multi_);
  CURL* easy = curl_->easy_init();
  if (easy == nullptr) {
    return Outcome::kReconnect;
  }
  // writeCallback reads the reply's status through this handle, so it must be set before the
  // transfer runs.
  easy_ = easy;
  curl_slist* headers = curl_->slist_append(nullptr, "Accept: text/event-stream");
  curl_->easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  engine::setWebRequestOptions(*curl_, easy);
  curl_->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &EventStream::writeCallback);
  curl_->easy_setopt(easy, CURLOPT_WRITEDATA, this);
  buffer_.clear();
  eventName_.clear();
  eventData_.clear();
  receivedEvent_ = false;
  reconnectNow_ = false;
  unusable_ = false;
  lastBytes_ = std::chrono::steady_clock::now();
  curl_->multi_add_handle(multi, easy);

  Outcome outcome = Outcome::kReconnect;
  for (;;) {
    int running = 0;
    curl_->multi_perform(multi, &running);
    // Received bytes are parsed, and listeners called, inside multi_perform through writeCallback.
    // These flags may therefore have just been set and are looked at before anything else.
    if (cancelled_) {
      outcome = Outcome::kStop;
      break;
    }
    if (reconnectNow_) {
      break;
    }
    // The transfer has ended. A 4xx reply is final and cancels the listeners: 403 as permission
    // denied, 404 as a failed operation, with the body in buffer_ as the message. A 503, a
    // transport error or a plain end of stream leaves the outcome at reconnect.
    if (running == 0) {
      int queued = 0;
      CURLcode result = CURLE_OK;
      while (CURLMsg* message = curl_->multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          result = message->data.result;
        }
      }
      long status = 0;
      curl_->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      if (result == CURLE_OK && (status == 401 || status == 403)) {
        cancelAll(kErrorPermissionDenied, buffer_);
        outcome = Outcome::kStop;
      } else if (result == CURLE_OK && status >= 400 && status < 500) {
        cancelAll(kErrorOperationFailed, buffer_);
        outcome = Outcome::kStop;
      }
      break;
    }
    if (stopping()) {
      outcome = Outcome::kStop;
      break;
    }
    // Listeners added while the connection is quiet get the known value here, without waiting for
    // the server's next event.
    primeNewListeners();
    const auto silent = std::chrono::steady_clock::now() - lastBytes_;
    if (silent > options_.streamIdleTimeout) {
      engine::log("database: stream %s silent too long", joinPath(path_).c_str());
      break;
    }
    curl_->multi_poll(multi, nullptr, 0, static_cast<int>(kPollSlice.count()), nullptr);
  }
  // The handle leaves the multi handle before it is freed, and the header list goes last because
  // the easy handle refers to it without copying it.
  curl_->multi_remove_handle(multi, easy);
  curl_->easy_cleanup(easy);
  curl_->slist_free_all(headers);
  easy_ = nullptr;
  // A stream that sent something unusable is no sign of health: its pause keeps growing.
  receivedEvents = receivedEvent_ && !unusable_;
  return outcome;
}

// Returns false when the stream is stopped during the pause, true once the pause is over. The wait
// is cut into slices and still serves new listeners, so one added while the server is away hears
// the last known value.
bool EventStream::waitBeforeReconnect(std::chrono::milliseconds delay) {
  const auto end = std::chrono::steady_clock::now() + delay;
  for (;;) {
    if (stopping()) {
      return false;
    }
    primeNewListeners();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return true;
    }
    curl_->multi_poll(static_cast<CURLM*>(multi_), nullptr, 0,
                    static_cast<int>(std::min(left, kPollSlice).count()), nullptr);
  }
}

size_t EventStream::writeCallback(char* data, size_t size, size_t count, void* self) {
  auto* stream = static_cast<EventStream*>(self);
  const size_t bytes = size * count;
  long status = 0;
  stream->curl_->easy_getinfo(static_cast<CURL*>(stream->easy_), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    // Kept for the cancel message; never parsed as events.
    if (stream->buffer_.size() < kMaxErrorBytes) {
      stream->buffer_.append(data, std::min(bytes, kMaxErrorBytes - stream->buffer_.size()));
    }
    return bytes;
  }
  stream->onBytes(data, bytes);
  return bytes;
}

void EventStream::onBytes(const char* data, size_t size) {
  lastBytes_ = std::chrono::steady_clock::now();
  buffer_.append(data, size);
  // Bytes arrive cut at arbitrary places. From "event: put\nda" the first line is handled and "da"
  // stays in buffer_ until the rest comes.
  size_t start = 0;
  for (;;) {
    const size_t end = buffer_.find('\n', start);
    if (end == std::string::npos) {
      break;
    }
    std::string line = buffer_.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    start = end + 1;
    onLine(std::move(line));
    // After a cancel or a request to reconnect, the lines left in this chunk must not reach the
    // listeners.
    if (cancelled_ || reconnectNow_) {
      break;
    }
  }
  buffer_.erase(0, start);
  // What remains is one line without its end. It cannot be skipped, since nothing shows where it
  // stops, so the connection is given up.
  if (buffer_.size() > kMaxPendingBytes) {
    engine::log("database: stream %s sent an oversized line", joinPath(path_).c_str());
    unusable_ = true;
    reconnectNow_ = true;
  }
}

void EventStream::onLine(std::string line) {
  // An empty line closes an event. One without a name counts as "message", which onEvent ignores
  // apart from noting that something arrived.
  if (line.empty()) {
    if (!skippingEvent_ && (!eventName_.empty() || !eventData_.empty())) {
      onEvent(eventName_.empty() ? "message" : eventName_, eventData_);
    }
    eventName_.clear();
    eventData_.clear();
    skippingEvent_ = false;
    return;
  }
  if (line[0] == ':') {
    return;  // comment
  }
  const size_t colon = line.find(':');
  const std::string field = line.substr(0, colon);
  std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
  // One space after the colon belongs to the format; any more are part of the value.
  if (!value.empty() && value[0] == ' ') {
    value.erase(0, 1);
  }
  if (skippingEvent_) {
    return;  // the rest of an event already refused
  }
  if (field == "event") {
    eventName_ = value;
  } else if (field == "data") {
    // Several data lines form one text joined by newlines. The size is checked after each, because
    // an event made of many short lines never trips the limit in onBytes.
    if (!eventData_.empty()) {
      eventData_ += '\n';
    }
    eventData_ += value;
    if (eventData_.size() > kMaxPendingBytes) {
      unusableEvent(eventName_.empty() ? "message" : eventName_, "oversized");
      eventData_.clear();
      eventName_.clear();
      skippingEvent_ = true;
    }
  }
}

// Turns one event into the new full value of the path and hands it to apply. Even a keep-alive
// marks the connection as having received something, which lets the reconnect pause reset.
void EventStream::onEvent(const std::string& name, const std::string& data) {
  receivedEvent_ = true;
  if (name == "keep-alive") {
    return;
  }
  if (name == "cancel") {
    Variant reason;
    // The reason may be a JSON string or bare text; whatever does not parse as a string is passed
    // on unchanged.
    const std::string message = fromJson(data, reason) && reason.is_string() ? reason.mutable_string() : data;
    cancelAll(kErrorPermissionDenied, message);
    cancelled_ = true;
    return;
  }
  if (name == "auth_revoked") {
    // The listeners stay and are not told; only the connection is replaced.
    reconnectNow_ = true;
    return;
  }
  if (name != "put" && name != "patch") {
    return;
  }
  Variant event;
  if (!fromJsonKeepingBytes(data, event) || !event.is_map() || !event.map().count("path") ||
      !event.map().at("path").is_string()) {
    unusableEvent(name, "malformed");
    return;
  }
  // Bounded before the path is split or the value applied: a tree nested past the limit would
  // exhaust the stack when it is walked or freed.
  const std::string& atText = event.map().at("path").mutable_string();
  const size_t atDepth = childPathDepth(atText);
  if (!fitsDepth(path_.size() + atDepth, 0) || !isValidUtf8(atText)) {
    unusableEvent(name, isValidUtf8(atText) ? "too deep" : "not UTF-8");
    return;
  }
  const auto payload = event.map().find("data");
  // An event without "data" is treated as carrying null.
  Variant value = payload == event.map().end() ? Variant() : payload->second;
  const Path at = splitPath(atText);
  const size_t depth = path_.size() + at.size();
  size_t dropped = 0;
  if (name == "patch") {
    if (!value.is_map()) {
      unusableEvent(name, "malformed");
      return;
    }
    dropped = dropUnusable(value.map(), depth, true);
  } else if (at.empty() && value.is_map()) {
    // The whole value, a room's full list for instance: one bad record must not keep the others out.
    dropped = dropUnusable(value.map(), depth, false);
  } else if (const char* why = whyUnusable(depth, value)) {
    unusableEvent(name, why);
    if (known_ || !at.empty()) {
      return;
    }
    // Nothing known yet: the listeners hear that there is nothing they can use, and wait for more.
    value = Variant();
  }
  if (dropped > 0) {
    engine::log("database: stream %s left out %zu unusable record(s) of a %s event", joinPath(path_).c_str(),
                dropped, name.c_str());
    unusable_ = true;
  }
  // The change is made on a copy, so apply can still compare it with the old value. known_
  // outlives the connection: after a reconnect, the server's full value is compared with the last
  // one, and listeners hear only what differs.
  Variant next = known_ ? *known_ : Variant();
  if (name == "put") {
    setValueAt(next, at, value);
  } else {
    // A patch replaces just the children it names: {a:1, b:2} patched with {b:3, c:4} becomes
    // {a:1, b:3, c:4}. All of them are set before the single apply, so value listeners never see
    // half a patch.
    for (const auto& [key, child] : value.map()) {
      setValueAt(next, childPath(at, key), child);
    }
  }
  apply(next);
}

void EventStream::unusableEvent(const std::string& name, const char* why) {
  // Skipped, and the stream goes on with the next event: one bad record must never stall the
  // listeners. The connection no longer counts as healthy, so a server that drops it keeps a growing
  // pause before the next.
  engine::log("database: stream %s skipped a %s event (%s)", joinPath(path_).c_str(), name.c_str(), why);
  unusable_ = true;
}

bool EventStream::hasValueListener(ValueListener* listener) {
  std::lock_guard<std::mutex> lock(listMutex_);
  return std::any_of(values_.begin(), values_.end(),
                     [&](const ValueEntry& e) { return e.listener == listener; });
}

bool EventStream::hasChildListener(ChildListener* listener) {
  std::lock_guard<std::mutex> lock(listMutex_);
  return std::any_of(children_.begin(), children_.end(),
                     [&](const ChildEntry& e) { return e.listener == listener; });
}

DataSnapshot EventStream::snapshot(const Path& path, const Variant& value) const {
  return DataSnapshot(core_, path, value);
}

void EventStream::deliverValue(ValueListener* listener, const Variant& value) {
  // An earlier callback or another thread may have removed the listener since the list was copied.
  // The check and the call both happen under dispatchMutex_, which is what lets waitForCallbacks
  // promise that no call follows a removal.
  if (hasValueListener(listener)) {
    listener->OnValueChanged(snapshot(path_, value));
  }
}

// Compares two values child by child: removals first, then additions and changes in key order.
// From {a:1, b:2} to {b:3, c:4} the listener hears a removed, b changed with a null previous key,
// and c added after "b". The listener is looked up before each call, as any callback may remove
// it.
void EventStream::deliverChildren(ChildListener* listener, const Variant& before, const Variant& after) {
  const Variant::Map& old = before.map();
  const Variant::Map& now = after.map();
  for (const auto& [key, value] : old) {
    if (!now.count(key)) {
      if (!hasChildListener(listener)) {
        return;
      }
      listener->OnChildRemoved(snapshot(childPath(path_, key), value));
    }
  }
  std::string previous;
  bool hasPrevious = false;
  for (const auto& [key, value] : now) {
    const auto it = old.find(key);
    if (it == old.end() || it->second != value) {
      if (!hasChildListener(listener)) {
        return;
      }
      const DataSnapshot child = snapshot(childPath(path_, key), value);
      const char* previousKey = hasPrevious ? previous.c_str() : nullptr;
      if (it == old.end()) {
        listener->OnChildAdded(child, previousKey);
      } else {
        listener->OnChildChanged(child, previousKey);
      }
    }
    // Unchanged children also move the previous key on, so it names the neighbour in the full list
    // and not the last child reported.
    previous = key;
    hasPrevious = true;
  }
}

// Stores the new value and tells the listeners. It works on copies of the lists, because
// listMutex_ must be free during callbacks, which may add or remove listeners.
void EventStream::apply(const Variant& next) {
  std::lock_guard<std::mutex> dispatch(dispatchMutex_);
  const Variant before = known_ ? *known_ : Variant();
  known_ = next;
  std::vector<ValueEntry> values;
  std::vector<ChildEntry> children;
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    values = values_;
    children = children_;
    // The copies keep the old primed flags, while the real entries are marked under the same lock.
    // A listener added after this point stays unprimed and is served by primeNewListeners, so it
    // gets the value exactly once.
    for (auto& entry : values_) {
      entry.primed = true;
    }
    for (auto& entry : children_) {
      entry.primed = true;
    }
  }
  for (const ValueEntry& entry : values) {
    // A primed listener is called only if the value changed; a new one is called regardless, even
    // for null.
    if (!entry.primed || before != next) {
      deliverValue(entry.listener, next);
    }
  }
  for (const ChildEntry& entry : children) {
    // For a new listener the comparison starts from null, so every existing child is reported as
    // added.
    deliverChildren(entry.listener, entry.primed ? before : Variant(), next);
  }
}

// Gives the known value to listeners that joined after it arrived. Before the first value there is
// nothing to give, and they stay unprimed until apply reaches them.
void EventStream::primeNewListeners() {
  if (!known_) {
    return;
  }
  std::lock_guard<std::mutex> dispatch(dispatchMutex_);
  std::vector<ValueListener*> values;
  std::vector<ChildListener*> children;
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    for (auto& entry : values_) {
      if (!entry.primed) {
        entry.primed = true;
        values.push_back(entry.listener);
      }
    }
    for (auto& entry : children_) {
      if (!entry.primed) {
        entry.primed = true;
        children.push_back(entry.listener);
      }
    }
  }
  for (ValueListener* listener : values) {
    deliverValue(listener, *known_);
  }
  for (ChildListener* listener : children) {
    deliverChildren(listener, Variant(), *known_);
  }
}

// Tells every listener that no more events will come. The entries stay in the lists until they are
// removed, but the stream ends after this, and DatabaseCore opens a new one for the next listener
// on the path.
void EventStream::cancelAll(Error error, const std::string& message) {
  std::lock_guard<std::mutex> dispatch(dispatchMutex_);
  std::vector<ValueEntry> values;
  std::vector<ChildEntry> children;
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    values = values_;
    children = children_;
  }
  engine::log("database: listening at %s cancelled", joinPath(path_).c_str());
  for (const ValueEntry& entry : values) {
    if (hasValueListener(entry.listener)) {
      entry.listener->OnCancelled(error, message.c_str());
    }
  }
  for (const ChildEntry& entry : children) {
    if (hasChildListener(entry.listener)) {
      entry.listener->OnCancelled(error, message.c_str());
    }
  }
}

}  // namespace services::database::internal
