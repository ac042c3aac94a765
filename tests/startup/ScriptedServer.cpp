// ScriptedServer.cpp - the scripted loopback server.
#include "ScriptedServer.h"

#include <chrono>

// Serves GET requests on a loopback port from per-path queues of replies and records each request
// it sees. The handler runs on the server's side while tests script and read from their own
// thread, so one mutex guards both the queues and the record. Construction returns once the server
// reports that it is running, so a test can send requests straight away.
ScriptedServer::ScriptedServer() {
  server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    Request seen;
    seen.target = req.target;
    for (const auto& [name, value] : req.headers) seen.headers.emplace(name, value);
    requests_.push_back(std::move(seen));
    auto it = scripts_.find(req.path);
    if (it == scripts_.end() || it->second.empty()) {
      res.status = 404;
      return;
    }
    const Reply reply = it->second.front();
    // The last reply stays queued: with two scripted, the first request gets the first and later
    // ones get the second.
    if (it->second.size() > 1) it->second.pop_front();
    res.status = reply.status;
    res.set_content(reply.body, "application/octet-stream");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
  server_.stop();
  // stop() makes listen_after_bind return, which lets the join finish; destroying a still joinable
  // std::thread would terminate the process.
  if (thread_.joinable()) thread_.join();
}

void ScriptedServer::script(const std::string& path, std::vector<Reply> replies) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_[path] = std::deque<Reply>(replies.begin(), replies.end());
}

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<ScriptedServer::Request> ScriptedServer::requestsTo(const std::string& path) const {
  std::vector<Request> out;
  // Filters a copy that requests() took under the lock; locking mutex_ here as well would
  // deadlock. "/a?x=1" matches "/a", and without a '?' the whole target is compared.
  for (const Request& r : requests()) {
    if (r.target.substr(0, r.target.find('?')) == path) out.push_back(r);
  }
  return out;
}

void ScriptedServer::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.clear();
  requests_.clear();
}
