// DatabaseCore.cpp - requests in call order on one SDK thread; one event stream per listened path.
#include "services/database/DatabaseCore.h"

#include "engine/base/Log.h"
#include "services/app/Json.h"
#include "services/database/EventStream.h"
#include "services/database/Http.h"

namespace services::database {

namespace {

// The server's {"error": "..."} text when it sent one, else the body itself.
std::string serverMessage(const internal::HttpResult& reply) {
  // The body is parsed only to look for an error text. A body that is not a JSON object, or whose
  // "error" is missing or not a string, is returned as it came, cut to 200 bytes so that a long
  // page does not end up in a message.
  Variant body;
  if (fromJson(reply.body, body) && body.is_map()) {
    const auto it = body.map().find("error");
    if (it != body.map().end() && it->second.is_string()) {
      return it->second.mutable_string();
    }
  }
  return reply.body.substr(0, 200);
}

// The connection is checked first, because the status means nothing without a reply. A 204 is
// success, 403 is permission denied, 503 is unavailable, and whatever is left, such as 404 or 302,
// becomes kErrorOperationFailed.
Error errorOf(const internal::HttpResult& reply) {
  if (!reply.connected) {
    return kErrorNetworkError;
  }
  if (reply.status >= 200 && reply.status < 300) {
    return kErrorNone;
  }
  if (reply.status == 401 || reply.status == 403) {
    return kErrorPermissionDenied;
  }
  if (reply.status >= 500) {
    return kErrorUnavailable;
  }
  return kErrorOperationFailed;
}

std::string messageOf(const internal::HttpResult& reply) {
  return reply.connected ? serverMessage(reply) : reply.transportError;
}

// The failure is posted to the callback thread instead of being set on the calling thread, so a
// refused call completes asynchronously like one that was sent.
template <typename T>
Future<T> failedOnSdkThread(Error error, const char* message) {
  detail::Promise<T> promise;
  detail::callbackThread().post([promise, error, message]() mutable { promise.fail(error, message); });
  return promise.future();
}

}  // namespace

DatabaseCore::DatabaseCore(std::string url, const ConnectionOptions& options)
    : url_(std::move(url)), options_(options), requests_("database-requests") {
  while (!url_.empty() && url_.back() == '/') {
    url_.pop_back();
  }
}

DatabaseCore::~DatabaseCore() { shutdown(); }

void DatabaseCore::shutdown() {
  // The streams are moved out under the lock but stopped and joined after it is released. A
  // listener still running may call into this client and need mutex_, and joining its thread with
  // the lock held would deadlock.
  std::vector<std::shared_ptr<internal::EventStream>> streams;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) {
      return;
    }
    shutDown_ = true;
    for (auto& [key, stream] : streams_) {
      streams.push_back(stream);
    }
    streams_.clear();
    streams.insert(streams.end(), retired_.begin(), retired_.end());
    retired_.clear();
  }
  // All streams are told to stop before the first join, so they wind down side by side instead of
  // one after another.
  for (auto& stream : streams) {
    stream->stop();
  }
  for (auto& stream : streams) {
    stream->join();
  }
  requests_.stop();
}

std::string DatabaseCore::urlFor(const Path& path) const {
  std::string url = url_;
  for (const std::string& segment : path) {
    url += '/';
    url += encodeKey(segment);
  }
  return url + (path.empty() ? "/.json" : ".json");
}

Future<void> DatabaseCore::write(const char* method, const Path& path, const Variant* body) {
  if (!isValidPath(path)) {
    return failedOnSdkThread<void>(kErrorOperationFailed, "invalid path");
  }
  // A PATCH body is checked by the rules for updates, any other body by the rules for plain
  // values. A null body, as for a delete, needs no check.
  const bool update = std::string_view(method) == "PATCH";
  if (body != nullptr && (update ? !isValidUpdate(*body) : !hasValidKeys(*body))) {
    return failedOnSdkThread<void>(kErrorInvalidVariantType, "invalid key in value");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) {
      return failedOnSdkThread<void>(kErrorDisconnected, "the client is stopped");
    }
    reapLocked();
  }
  detail::Promise<void> promise;
  const std::string verb = method;
  const std::string url = urlFor(path);
  // The body is turned into text before the call returns, so the queued request does not depend on
  // the caller's Variant staying alive or unchanged.
  const std::string json = body != nullptr ? toJson(*body) : std::string();
  const bool hasBody = body != nullptr;
  requests_.post([this, promise, verb, url, json, hasBody]() mutable {
    internal::HttpResult reply;
    std::chrono::milliseconds pause = options_.reconnectMin;
    for (int attempt = 0;; ++attempt) {
      reply = internal::httpRequest(verb, url, hasBody ? &json : nullptr, options_);
      // Only a request that could not connect is repeated; after any other failure the server may
      // already have acted on it. With connectRetries 2, attempts 0, 1 and 2 are sent, with pauses
      // of reconnectMin and twice that between them. A negative count sets no limit, and a false
      // result from pause also ends the loop.
      if (!reply.couldNotConnect || (options_.connectRetries >= 0 && attempt >= options_.connectRetries) ||
          !requests_.pause(pause)) {
        break;
      }
      pause = std::min(pause * 2, options_.reconnectMax);
    }
    const Error error = errorOf(reply);
    if (error == kErrorNone) {
      promise.succeed();
    } else {
      engine::log("database: %s failed (%d)", verb.c_str(), static_cast<int>(reply.status));
      promise.fail(error, messageOf(reply));
    }
  });
  return promise.future();
}

Future<DataSnapshot> DatabaseCore::read(const Path& path) {
  if (!isValidPath(path)) {
    return failedOnSdkThread<DataSnapshot>(kErrorOperationFailed, "invalid path");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) {
      return failedOnSdkThread<DataSnapshot>(kErrorDisconnected, "the client is stopped");
    }
    reapLocked();
  }
  detail::Promise<DataSnapshot> promise;
  // The snapshot gets a weak pointer, so a result the caller keeps does not hold the client alive.
  std::weak_ptr<DatabaseCore> self = weak_from_this();
  requests_.post([this, self, promise, path, url = urlFor(path)]() mutable {
    internal::HttpResult reply;
    std::chrono::milliseconds pause = options_.reconnectMin;
    for (int attempt = 0;; ++attempt) {
      reply = internal::httpRequest("GET", url, nullptr, options_);
      if (!reply.couldNotConnect || (options_.connectRetries >= 0 && attempt >= options_.connectRetries) ||
          !requests_.pause(pause)) {
        break;
      }
      pause = std::min(pause * 2, options_.reconnectMax);
    }
    const Error error = errorOf(reply);
    if (error != kErrorNone) {
      promise.fail(error, messageOf(reply));
      return;
    }
    Variant value;
    // A successful status is not enough: a body that does not parse fails the future instead of
    // passing for an empty value.
    if (!fromJson(reply.body, value)) {
      promise.fail(kErrorOperationFailed, "the reply is not JSON");
      return;
    }
    promise.succeed(DataSnapshot(self, path, normalized(value)));
  });
  return promise.future();
}

// Called with mutex_ held. Only streams that report finished are joined; since that flag is the
// last thing their threads set, the join is brief. The others stay for a later call.
void DatabaseCore::reapLocked() {
  std::erase_if(retired_, [](const std::shared_ptr<internal::EventStream>& stream) {
    if (!stream->finished()) {
      return false;
    }
    stream->join();
    return true;
  });
}

// Value and child listeners of one path share one stream, found under the joined path.
std::shared_ptr<internal::EventStream> DatabaseCore::streamFor(const Path& path) {
  // Called with mutex_ held.
  reapLocked();
  const std::string key = joinPath(path);
  auto it = streams_.find(key);
  if (it != streams_.end()) {
    if (!it->second->finished()) {
      return it->second;
    }
    // Cancelled by the server: its listeners are done; new ones get a stream of their own.
    retired_.push_back(it->second);
    streams_.erase(it);
  }
  auto stream = std::make_shared<internal::EventStream>(weak_from_this(), urlFor(path), path, options_);
  // The stream may receive its first value before the caller has added the listener. Nothing is
  // lost, as a listener added later is given the value already known.
  stream->start();
  streams_.emplace(key, stream);
  return stream;
}

void DatabaseCore::addValueListener(const Path& path, ValueListener* listener) {
  if (listener == nullptr || !isValidPath(path)) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shutDown_) {
    streamFor(path)->add(listener);
  }
}

void DatabaseCore::addChildListener(const Path& path, ChildListener* listener) {
  if (listener == nullptr || !isValidPath(path)) {
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shutDown_) {
    streamFor(path)->add(listener);
  }
}

bool DatabaseCore::afterRemoval(const std::string& key, const std::shared_ptr<internal::EventStream>& stream,
                                bool empty) {
  // Called with mutex_ held.
  if (!empty) {
    return false;
  }
  stream->stop();
  streams_.erase(key);
  if (stream->onStreamThread()) {
    // A listener removed itself from its own callback: the thread ends after it; a later call joins it.
    retired_.push_back(stream);
    return false;
  }
  return true;
}

// Shared by both kinds of listener; a null listener removes all of its kind. The stream is held by
// a local shared_ptr, so it outlives its removal from the map.
template <typename Listener>
void DatabaseCore::removeListener(const Path& path, Listener* listener) {
  std::shared_ptr<internal::EventStream> stream;
  bool joinHere = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reapLocked();
    const std::string key = joinPath(path);
    const auto it = streams_.find(key);
    if (it == streams_.end()) {
      return;
    }
    stream = it->second;
    // Removing the listener, testing for emptiness and unlisting the stream happen under one hold
    // of mutex_. Otherwise another thread could add a listener to a stream that is about to be
    // stopped.
    joinHere = afterRemoval(key, stream, stream->remove(listener));
  }
  // Outside the lock: a callback that is running may itself call into the database.
  stream->waitForCallbacks();
  // The stream is no longer listed anywhere, so no other thread joins it.
  if (joinHere) {
    stream->join();
  }
}

void DatabaseCore::removeValueListener(const Path& path, ValueListener* listener) {
  removeListener(path, listener);
}

void DatabaseCore::removeChildListener(const Path& path, ChildListener* listener) {
  removeListener(path, listener);
}

}  // namespace services::database
