// HttpClient.h - GET requests on libcurl worker threads; replies are handed to the game thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpResponse;

class HttpRequest {
 public:
  enum class Type { GET };
  using Callback = std::function<void(HttpRequest* request, HttpResponse* response)>;

  void setRequestType(Type type) { type_ = type; }
  Type getRequestType() const { return type_; }
  void setUrl(const std::string& url) { url_ = url; }
  const std::string& getUrl() const { return url_; }
  // Whole header lines, e.g. "Content-Type: application/json; charset=utf-8".
  void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
  const std::vector<std::string>& getHeaders() const { return headers_; }
  void setTag(const std::string& tag) { tag_ = tag; }
  const std::string& getTag() const { return tag_; }
  void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
  const Callback& getCallback() const { return callback_; }
  // This request's own limit for the whole transfer, in milliseconds; 0 keeps the client's. A
  // request that runs past it completes as failed, like any other transport error.
  void setTimeoutMs(long milliseconds) { timeoutMs_ = milliseconds > 0 ? milliseconds : 0; }
  long getTimeoutMs() const { return timeoutMs_; }

  // The reply is dropped, not delivered, once this says the owner is gone. Checked on the game
  // thread right before the callback runs, so a scene that left in between never sees it.
  void setOwnerAlive(std::function<bool()> alive) { ownerAlive_ = std::move(alive); }
  bool isOwnerAlive() const { return !ownerAlive_ || ownerAlive_(); }
  // The usual owner: a node (a scene or a layer). Only a weak handle is kept.
  void setOwner(Ref* owner) {
    WeakRef<Ref> weak(owner);
    ownerAlive_ = [weak] { return weak.get() != nullptr; };
  }

 private:
  Type type_ = Type::GET;
  std::string url_;
  std::vector<std::string> headers_;
  std::string tag_;
  Callback callback_;
  std::function<bool()> ownerAlive_;
  long timeoutMs_ = 0;
};

class HttpResponse {
 public:
  // True when the transfer completed and the status is 2xx.
  bool isSucceed() const { return succeed_; }
  long getResponseCode() const { return code_; }
  const std::vector<char>* getResponseData() const { return &data_; }
  std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
  // Transport error text (time-out, refused, ...); empty when the transfer completed.
  const std::string& getErrorBuffer() const { return error_; }

 private:
  friend class HttpClient;
  bool succeed_ = false;
  long code_ = 0;
  std::vector<char> data_;
  std::string error_;
};

class HttpClient {
 public:
  static HttpClient* getInstance();
  // Stops the workers (in-flight transfers are aborted) and drops undelivered replies.
  static void destroyInstance();

  // Queues the request; a worker thread performs it and the reply is posted to the game thread.
  void send(std::shared_ptr<HttpRequest> request);

  void setTimeoutForConnect(int seconds) { connectTimeoutMs_ = seconds * 1000L; }
  void setTimeoutForRead(int seconds) { totalTimeoutMs_ = seconds * 1000L; }
  // Milliseconds, for tests of the time-out path.
  void setTimeoutsMs(long connectMs, long totalMs) {
    connectTimeoutMs_ = connectMs;
    totalTimeoutMs_ = totalMs;
  }
  int getTimeoutForConnect() const { return static_cast<int>(connectTimeoutMs_ / 1000); }
  int getTimeoutForRead() const { return static_cast<int>(totalTimeoutMs_ / 1000); }

  // How a finished reply reaches the game thread. The default (null) posts to the Director's
  // scheduler queue; tests of the client alone may run them themselves.
  using Poster = std::function<void(std::function<void()>)>;
  void setPoster(Poster poster);

  ~HttpClient();

 private:
  HttpClient();
  void workerLoop();
  void perform(const HttpRequest& request, HttpResponse& response);
  void deliver(std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpResponse> response);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<HttpRequest>> queue_;
  std::vector<std::thread> workers_;
  std::atomic<bool> stopping_{false};
  std::atomic<long> connectTimeoutMs_{30000};
  std::atomic<long> totalTimeoutMs_{60000};
  std::mutex posterMutex_;
  Poster poster_;
};

}  // namespace engine
