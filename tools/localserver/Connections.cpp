// Connections.cpp - the gate that reads request heads, the request threads, and the socket
// stream the requests are answered on.
#include "tools/localserver/Connections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace localserver {

namespace {

using Clock = std::chrono::steady_clock;

// Takes each accepted socket from the library, gathers its request head on one polling thread and
// answers it on a pool thread. The accept loop runs the hand-over inline, which ends in
// Gate::admit; once the head is whole, the gate queues a job on Workers, and that job calls
// HttpServer::serve, which replays the head through a SocketStream. The descriptor has one owner
// at a time along this path, and that owner closes it. On shutdown the gate must stop before the
// workers, because it feeds them.
constexpr size_t kMaxHead = 64 * 1024;  // past this the request is answered by the library's own check
constexpr std::chrono::milliseconds kReadTimeout{5000};
constexpr std::chrono::milliseconds kWriteTimeout{5000};

// A passed deadline gives 0, so poll returns at once; a negative value would make it wait without
// end. The upper bound of an hour keeps the result within int.
int millisUntil(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1000 * 3600));
}

// A hang-up or error also counts as ready, so the caller's next recv or send reports it.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
  }
}

void closeConnection(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// On failure, or for an address that is not IPv4, ip and port keep the values they came in with.
void addressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                       : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0 || address.ss_family != AF_INET) {
    return;
  }
  const auto& in = reinterpret_cast<const sockaddr_in&>(address);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(in.sin_port);
}

// A connection whose head the gate has read already: reads give that first, then the socket,
// until the body's deadline.
class SocketStream : public httplib::Stream {
 public:
  // The deadline is a fixed moment, so it bounds the whole body however many reads that takes.
  SocketStream(int fd, std::string head, Clock::time_point readDeadline)
      : fd_(fd), head_(std::move(head)), readDeadline_(readDeadline) {}

  bool is_readable() const override { return offset_ < head_.size() || waitFor(fd_, POLLIN, readWait()); }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, kWriteTimeout.count()) && alive(); }

  ssize_t read(char* ptr, size_t size) override {
    // The gate reads in blocks, so head_ may already hold the start of the body. With 300 bytes
    // held and a size of 200, reads give 200, then 100, then turn to the socket.
    if (offset_ < head_.size()) {
      const size_t n = std::min(size, head_.size() - offset_);
      std::copy_n(head_.data() + offset_, n, ptr);
      offset_ += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      if (!waitFor(fd_, POLLIN, readWait())) {
        return -1;
      }
      const ssize_t n = ::recv(fd_, ptr, size, MSG_DONTWAIT);
      // poll can report data that is gone by the time of the recv; wait again, still under the
      // deadline.
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        continue;
      }
      return n;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!waitFor(fd_, POLLOUT, kWriteTimeout.count())) {
      return -1;
    }
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE and
    // could end the process.
    const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // 0 means nothing was taken this time, as opposed to -1 for a dead connection.
      return 0;
    }
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  int readWait() const {
    // With 12 s left of the body's time a read waits 5 s at most; with 2 s left, 2 s.
    return std::min(static_cast<int>(kReadTimeout.count()), millisUntil(readDeadline_));
  }
  bool alive() const {
    if (!waitFor(fd_, POLLIN, 0)) {
      return true;
    }
    // Readable means either data or the client's close. Peeking tells them apart (recv gives 0 on
    // a close) and leaves the byte for the next read.
    char probe;
    const ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && errno == EAGAIN);
  }

  // Borrowed: HttpServer::serve closes it after the stream is done.
  int fd_;
  std::string head_;
  size_t offset_ = 0;
  Clock::time_point readDeadline_;
};

// The request threads. A thread that goes on to serve an event stream leaves the pool (a fresh
// one takes its place at once) and ends with its stream, so streams never hold request threads.
class Workers : public httplib::TaskQueue {
 public:
  explicit Workers(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      spawn();
    }
  }
  ~Workers() override { shutdown(); }

  void enqueue(std::function<void()> job) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A job that comes after shutdown began is dropped without running.
      if (stopping_) {
        return;
      }
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

  // Idle threads wake and end, while jobs already queued are still run. It also waits for threads
  // that left the pool, so their streams must end for this to return. It must not run on one of
  // the pool's own threads, which would then join itself. A second call finds no threads and
  // returns.
  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    for (;;) {
      std::list<std::thread> threads;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(threads_);
        finished_.clear();
      }
      if (threads.empty()) {
        return;
      }
      // Joined without the mutex, since the ending threads still need it to leave their loops.
      for (std::thread& thread : threads) {
        thread.join();
      }
    }
  }

  static void leavePool() {
    // Does nothing on a thread outside the pool, and a second call within the same job adds no
    // further thread.
    if (current_ != nullptr && !leaving_) {
      leaving_ = true;
      current_->spawn();
    }
  }

 private:
  void spawn() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      return;
    }
    // Threads that left with their stream and have ended.
    for (const std::thread::id id : finished_) {
      const auto it = std::find_if(threads_.begin(), threads_.end(),
                                   [id](const std::thread& t) { return t.get_id() == id; });
      if (it != threads_.end()) {
        // The thread listed its id as its last act under the mutex, so joining it with the lock
        // held cannot deadlock.
        it->join();
        threads_.erase(it);
      }
    }
    finished_.clear();
    threads_.emplace_back([this] { run(); });
  }

  void run() {
    current_ = this;
    leaving_ = false;
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // The wait ends with no jobs only when stopping, so the queue is drained before the
        // threads go.
        if (jobs_.empty()) {
          break;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
      // leavePool ran inside this job and its replacement is already waiting for work. With 32
      // threads and two streams, 34 threads exist and 32 still take jobs.
      if (leaving_) {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(std::this_thread::get_id());
        break;
      }
    }
  }

  // Kept per thread so that the static leavePool finds the pool of the thread it is called on.
  static thread_local Workers* current_;
  static thread_local bool leaving_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::list<std::thread> threads_;
  // Ids of threads in threads_ that have left their loop and wait for the next spawn to join them.
  std::vector<std::thread::id> finished_;
  bool stopping_ = false;
};

thread_local Workers* Workers::current_ = nullptr;
thread_local bool Workers::leaving_ = false;

// The connections still sending their request heads, watched by one thread.
class Gate {
 public:
  using Ready = std::function<void(int fd, std::string head)>;
  Gate(const ConnectionLimits& limits, Ready ready) : limits_(limits), ready_(std::move(ready)) {
    // Made before the thread starts, as run polls it from its first round.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
  }
  ~Gate() { stop(); }

  // Takes over the descriptor: from here the gate closes it or hands it on.
  void admit(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) {
        closeConnection(fd);
        return;
      }
      admitted_.push_back(fd);
    }
    signal();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) {
        return;
      }
      stopping_ = true;
    }
    signal();
    // The thread must be gone before wake_ is closed, or it could poll a descriptor number that
    // has been reused.
    thread_.join();
    ::close(wake_);
  }

 private:
  struct Waiting {
    int fd;
    Clock::time_point deadline;
    std::string head;
  };

  void signal() {
    // Several signals before one wake-up add up in the counter and cause a single round, which
    // takes all of admitted_.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }

  void run() {
    // New connections go to the back with the same allowance, so the front has the earliest
    // deadline and is the one to drop when the gate is full.
    std::deque<Waiting> waiting;  // oldest first
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
          break;
        }
        for (const int fd : admitted_) {
          if (waiting.size() >= limits_.maxWaiting) {
            closeConnection(waiting.front().fd);
            waiting.pop_front();
          }
          waiting.push_back({fd, Clock::now() + limits_.headDeadline, {}});
        }
        admitted_.clear();
      }
      // The wake-up descriptor takes slot 0, so waiting[i] belongs to polled[i + 1].
      std::vector<pollfd> polled{{wake_, POLLIN, 0}};
      for (const Waiting& w : waiting) {
        polled.push_back({w.fd, POLLIN, 0});
      }
      // With nobody waiting, only a signal ends the poll. The minimum of 1 ms matters because 0.4
      // ms left rounds down to 0 and would make the loop spin.
      const int timeout = waiting.empty() ? -1 : std::max(1, millisUntil(waiting.front().deadline));
      if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
        break;
      }
      if (polled[0].revents != 0) {
        uint64_t count;
        // Reading resets the counter; otherwise every later poll would return at once.
        [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
      }
      std::deque<Waiting> still;
      const Clock::time_point now = Clock::now();
      for (size_t i = 0; i < waiting.size(); ++i) {
        Waiting& w = waiting[i];
        // Input is read before the deadline is checked, so a head completed in this round is still
        // served.
        if (polled[i + 1].revents != 0 && !readMore(w)) {
          continue;  // handed on, or gone
        }
        if (w.deadline <= now) {
          timedOut(w.fd);  // however often it sends a byte
          continue;
        }
        still.push_back(std::move(w));
      }
      waiting.swap(still);
    }
    for (const Waiting& w : waiting) {
      closeConnection(w.fd);
    }
    // Descriptors admitted after the last round are still here. admit checks stopping_ under the
    // same mutex, so none can follow once a stop is under way.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const int fd : admitted_) {
      closeConnection(fd);
    }
    admitted_.clear();
  }

  // False when the connection leaves the gate: its head is whole (handed on) or it is gone.
  bool readMore(Waiting& w) {
    char buffer[16384];
    const ssize_t n = ::recv(w.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      return true;
    }
    if (n <= 0) {
      closeConnection(w.fd);
      return false;
    }
    // The end mark may be split between reads, so the search steps back three characters. If the
    // head held 100 bytes ending in \r\n\r and \n comes next, it starts at 97 and finds the mark.
    const size_t from = w.head.size() > 3 ? w.head.size() - 3 : 0;
    w.head.append(buffer, static_cast<size_t>(n));
    const bool whole = w.head.find("\r\n\r\n", from) != std::string::npos ||
                       w.head.find("\n\n", from) != std::string::npos || w.head.size() > kMaxHead;
    if (!whole) {
      return true;
    }
    // The head goes on with whatever body bytes followed it, and the descriptor now belongs to the
    // request job.
    ready_(w.fd, std::move(w.head));
    return false;
  }

  static void timedOut(int fd) {
    // Content-Length must match the body, here 40 bytes, if the text is changed.
    static const char kAnswer[] =
        "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: application/json; "
        "charset=utf-8\r\nContent-Length: 40\r\n\r\n{\"error\":\"The request came too slowly.\"}";
    [[maybe_unused]] const ssize_t n = ::send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    // Unread input at the close would reset the connection before the client reads the answer.
    ::shutdown(fd, SHUT_WR);
    char drain[4096];
    while (::recv(fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
    ::close(fd);
  }

  const ConnectionLimits limits_;
  const Ready ready_;
  int wake_ = -1;
  std::mutex mutex_;
  std::vector<int> admitted_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

// The task queue the library's accept loop hands each connection to: runs the hand-over at once
// (it only passes the socket to the gate), and owns the gate and the request threads.
class HttpServer::Connections : public httplib::TaskQueue {
 public:
  Connections(HttpServer& server, const ConnectionLimits& limits)
      : workers_(std::max<size_t>(1, limits.requestThreads)),
        gate_(limits, [this, &server](int fd, std::string head) {
          workers_.enqueue(
              [&server, fd, head = std::move(head)]() mutable { server.serve(fd, std::move(head)); });
        }) {}
  ~Connections() override { shutdown(); }

  void enqueue(std::function<void()> job) override { job(); }
  void shutdown() override {
    // The gate goes first: once its thread has ended, no new job can reach workers that are
    // stopping.
    gate_.stop();
    workers_.shutdown();
  }
  Gate& gate() { return gate_; }

 private:
  // Declared before gate_, so it exists before the gate's thread can call into it and is destroyed
  // after it.
  Workers workers_;
  Gate gate_;
};

HttpServer::HttpServer(ConnectionLimits limits) : limits_(limits) {
  new_task_queue = [this] {
    // The library owns the queue it gets here and deletes it when listening ends; connections_
    // only borrows it.
    connections_ = new Connections(*this, limits_);
    return connections_;
  };
}

HttpServer::~HttpServer() = default;

void HttpServer::leavePool() { Workers::leavePool(); }

bool HttpServer::process_and_close_socket(socket_t sock) {
  // Returns before the request is read or answered, so the accept loop is free for the next
  // connection.
  connections_->gate().admit(sock);
  return true;
}

void HttpServer::serve(int fd, std::string head) {
  // The body's time starts when a request thread takes the job, so waiting in the queue does not
  // use it up.
  SocketStream stream(fd, std::move(head), Clock::now() + limits_.bodyDeadline);
  bool closed = false;
  // One request per connection: a kept-alive connection would hold its thread while idle.
  process_request(stream, true, closed, std::function<void(httplib::Request&)>());
  closeConnection(fd);
}

}  // namespace localserver
