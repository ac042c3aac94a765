// Connections.h - how the local server takes its connections: one gate thread reads the request
// line and headers of every new connection at once, under a deadline, and only a whole request
// head goes on to a request thread; so slow or silent clients never hold the threads others need.
#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

namespace localserver {

struct ConnectionLimits {
  size_t requestThreads = 32;
  // A connection's request line and headers must have come in within this.
  std::chrono::milliseconds headDeadline{5000};
  // And its body within this, once the head is in.
  std::chrono::milliseconds bodyDeadline{30000};
  // Connections waiting for their heads at most; past it the one waiting longest is dropped.
  size_t maxWaiting = 1024;
};

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(ConnectionLimits limits);
  ~HttpServer() override;

  // Called on a request thread that will now serve a long-lived stream: it leaves the pool and a
  // fresh thread takes its place at once.
  static void leavePool();

  class Connections;

 private:
  // Called by the accept loop with each new connection: hands it to the gate.
  bool process_and_close_socket(socket_t sock) override;
  // On a request thread: answers the request whose head the gate has read.
  void serve(int fd, std::string head);

  const ConnectionLimits limits_;
  Connections* connections_ = nullptr;  // while the accept loop runs
};

}  // namespace localserver
