// HttpClient.cpp - a few libcurl worker threads; each reply is posted back, then checked for its owner.
#include "engine/platform/HttpClient.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/CurlLibrary.h"
#include "engine/platform/GameThread.h"

namespace engine {
namespace {

// Each worker carries one transfer at a time, so at most four requests are in flight and a fifth
// waits in queue_ until a worker is free.
constexpr int kWorkers = 4;
// A reply larger than this is cut off and reported as failed: nothing the game asks for comes near it.
constexpr size_t kMaxBody = 32u * 1024u * 1024u;

// Created and deleted without a lock, so getInstance() and destroyInstance() belong on one thread.
HttpClient* g_instance = nullptr;

// What the two libcurl callbacks share with perform(). It lives on perform()'s stack for one
// transfer; body points into the response being filled and stopping at the client's own flag.
struct Transfer {
  std::vector<char>* body;
  const std::atomic<bool>* stopping;
  bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Checked before appending, so the body never exceeds the limit of 33,554,432 bytes: with
  // 33,554,000 held, a 16,384-byte chunk is refused whole. The flag lets perform() report the size
  // instead of libcurl's generic write error.
  if (transfer->body->size() + bytes > kMaxBody) {
    transfer->tooLarge = true;
    return 0;  // aborts the transfer
  }
  transfer->body->insert(transfer->body->end(), data, data + bytes);
  return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<Transfer*>(user);
  return transfer->stopping->load() ? 1 : 0;  // non-zero aborts: shutting down
}

}  // namespace

HttpClient* HttpClient::getInstance() {
  if (!g_instance) g_instance = new HttpClient();
  return g_instance;
}

void HttpClient::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

// libcurl is loaded by the first request's worker, not here: the client is made during the start.
HttpClient::HttpClient() {
  // Started in the body, not the initialiser list: workerLoop() uses stopping_ and other members
  // declared after workers_, and all of them are constructed by now.
  for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex although it is atomic: otherwise a worker that had just found the queue
    // empty could miss the notification and sleep on, and join() would never return.
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void HttpClient::setPoster(Poster poster) {
  std::lock_guard<std::mutex> lock(posterMutex_);
  poster_ = std::move(poster);
}

// A null request is ignored, and one sent during shutdown is dropped without its callback being
// run.
void HttpClient::send(std::shared_ptr<HttpRequest> request) {
  if (!request) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(request));
  }
  wake_.notify_one();
}

void HttpClient::workerLoop() {
  for (;;) {
    std::shared_ptr<HttpRequest> request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping is tested before the queue, so leftover requests are not started.
      if (stopping_) return;
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    auto response = std::make_shared<HttpResponse>();
    perform(*request, *response);
    // A transfer aborted by the shutdown ends here, so its failure is not reported to the
    // callback.
    if (stopping_) return;
    deliver(std::move(request), std::move(response));
  }
}

void HttpClient::perform(const HttpRequest& request, HttpResponse& response) {
  std::string unavailable;
  const CurlFunctions* lib = curlLibrary(&unavailable);
  if (!lib) {
    response.error_ = unavailable;
    response.code_ = -1;
    return;
  }
  CURL* curl = lib->easy_init();
  if (!curl) {
    response.error_ = "curl_easy_init failed";
    return;
  }
  Transfer transfer{&response.data_, &stopping_};
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const std::string& line : request.getHeaders()) headers = lib->slist_append(headers, line.c_str());

  lib->easy_setopt(curl, CURLOPT_URL, request.getUrl().c_str());
  lib->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  if (headers) lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Only the web: a URL carrying server data must not reach file:// or other schemes, redirects included.
  setWebRequestOptions(*lib, curl);
  lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  const long ownLimit = request.getTimeoutMs();
  const long totalMs = ownLimit > 0 ? ownLimit : totalTimeoutMs_.load();
  // Connecting may not outlast the whole transfer. With the defaults it gets min(30000, 60000) =
  // 30000 ms; a request with its own limit of 5000 ms gets 5000 for both.
  lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(connectTimeoutMs_.load(), totalMs));
  lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
  lib->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  // libcurl calls the progress function only when this is off; without it a shutdown would wait
  // for running transfers to end or time out.
  lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode result = lib->easy_perform(curl);
  long code = 0;
  lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  response.code_ = code;
  if (result == CURLE_OK) {
    // A 404 is a completed transfer: succeed_ stays false, error_ stays empty and the body is kept
    // for the callback.
    response.succeed_ = code >= 200 && code < 300;
  } else {
    response.error_ =
        transfer.tooLarge ? "reply too large" : (errorText[0] ? errorText : lib->easy_strerror(result));
    response.data_.clear();
    // -1 marks a failure before any status arrived. A transfer that breaks off after a 200 header
    // keeps code 200, so callers must test isSucceed(), not the code.
    if (code == 0) response.code_ = -1;
  }
  // The list is freed after the transfer because libcurl keeps the pointer, not a copy.
  lib->slist_free_all(headers);
  lib->easy_cleanup(curl);
}

void HttpClient::deliver(std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpResponse> response) {
  // Holds both objects until the callback has returned and touches nothing of the client, so a
  // reply already posted can still run after the client is deleted. The callback gets plain
  // pointers.
  auto run = [request, response] {
    if (!request->isOwnerAlive()) return;  // its scene is gone: drop
    if (request->getCallback()) request->getCallback()(request.get(), response.get());
  };
  Poster poster;
  {
    std::lock_guard<std::mutex> lock(posterMutex_);
    // Copied so that the poster runs outside the lock; one that calls setPoster() itself would
    // otherwise deadlock.
    poster = poster_;
  }
  if (poster) {
    poster(std::move(run));
  } else {
    postToGameThread(std::move(run));
  }
}

}  // namespace engine
