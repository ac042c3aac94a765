// ScriptedServer.h - a loopback HTTP server whose replies a test scripts per path (status and body, in
// order), recording every request it received.
#pragma once

#include <httplib.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
  };
  struct Request {
    std::string target;  // path and query
    std::multimap<std::string, std::string> headers;
  };

  ScriptedServer();
  ~ScriptedServer();

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Replies for `path` in order; the last one repeats. A path without a script answers 404.
  void script(const std::string& path, std::vector<Reply> replies);
  std::vector<Request> requests() const;
  // Requests whose path (before any '?') is `path`.
  std::vector<Request> requestsTo(const std::string& path) const;
  void clear();

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<Reply>> scripts_;
  std::vector<Request> requests_;
};
