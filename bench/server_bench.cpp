// server_bench.cpp - the local server on loopback under load: clients doing mixed reads and
// writes (a new connection per request, as the game's client does) while 50 clients listen to
// the chat room, and a one-key write on trees of 0, 32 and 64 MB.
// `server_bench --short` runs small sizes only (the CI pass); without it, the full figures.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/RawSocket.h"
#include "tools/localserver/LocalServer.h"

namespace {

bool gShort = false;

// The process id keeps concurrent runs apart and the counter keeps calls within one run apart, as
// in voq-server-bench-4242-tree-1. A folder left by an earlier process with the same id is cleared
// first, so its database.json cannot slip into this run.
std::filesystem::path freshFolder(const std::string& name) {
  static int counter = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("voq-server-bench-" + std::to_string(::getpid()) + "-" + name + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A snapshot of about `megabytes` MB of players, as the game stores them.
void writeTree(const std::filesystem::path& dir, size_t megabytes) {
  if (megabytes == 0) {
    return;
  }
  std::ofstream out(dir / "database.json", std::ios::binary);
  out << "{\"users\":{";
  size_t written = 0;
  // The size is tested before each player, so the players pass the target by less than one entry;
  // 1 MB here is 1 << 20 = 1048576 bytes. The comma goes in front of every player but the first,
  // which keeps the JSON valid wherever the loop stops.
  for (size_t i = 0; written < (megabytes << 20); ++i) {
    const std::string user =
        std::string(i ? "," : "") + "\"u" + std::to_string(i) + "\":{\"name\":\"Player " + std::to_string(i) +
        "\",\"money\":" + std::to_string(i * 7 % 100000) + ",\"score\":" + std::to_string(i * 13 % 9000) +
        ",\"avatar\":{\"settings\":3,\"fbAvUrl\":\"1000" + std::to_string(i) +
        "\"},\"level\":{\"classic\":12,\"versus\":4}}";
    out << user;
    written += user.size();
  }
  out << "}}";
}

struct Server {
  explicit Server(const std::string& name, size_t treeMegabytes = 0) : dir(freshFolder(name)) {
    writeTree(dir, treeMegabytes);
    localserver::Options options;
    options.dataDir = dir;
    options.maxTreeBytes = size_t{1} << 30;
    server = std::make_unique<localserver::LocalServer>(options);
    started = server->start();
  }
  ~Server() {
    // The server goes before its folder, so it is not running on files that are being deleted.
    server.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<localserver::LocalServer> server;
  bool started = false;
};

// Listeners on the chat room that read and drop everything, on one thread.
class Listeners {
 public:
  Listeners(int port, int count) {
    for (int i = 0; i < count; ++i) {
      sockets_.push_back(std::make_unique<RawSocket>(port));
      sockets_.back()->listen("/chatRoom1.json", port);
    }
    thread_ = std::thread([this] {
      std::vector<pollfd> fds;
      for (auto& socket : sockets_) {
        fds.push_back({socket->fd(), POLLIN, 0});
      }
      char buffer[65536];
      while (!stop_) {
        // The 50 ms limit lets the loop look at stop_ again even when no chat event arrives;
        // without it the destructor's join could wait forever on a quiet room.
        if (::poll(fds.data(), fds.size(), 50) <= 0) {
          continue;
        }
        for (pollfd& p : fds) {
          if (p.revents != 0 && ::recv(p.fd, buffer, sizeof buffer, 0) <= 0) {
            p.fd = -1;  // closed: poll skips it
          }
        }
      }
    });
  }
  ~Listeners() {
    // The thread must be joined before the members go: it still uses the sockets' descriptors, and
    // destroying a joinable std::thread ends the program.
    stop_ = true;
    thread_.join();
  }

 private:
  std::vector<std::unique_ptr<RawSocket>> sockets_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One request on a new connection, as the game's client sends it. Latency in microseconds, or
// -1 when it failed.
int64_t timedRequest(int port, int client, int i) {
  const auto start = std::chrono::steady_clock::now();
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(false);
  http.set_tcp_nodelay(true);  // as libcurl, the game's client, does
  // Spreads the clients over 1000 users: client 1 starts at 7919 % 1000 = 919 and wraps to user 0
  // at i = 81.
  const std::string user = "/users/u" + std::to_string((client * 7919 + i) % 1000);
  // A quarter are setter writes, one in eight a chat line; the rest are reads.
  auto send = [&]() -> httplib::Result {
    switch (i % 4) {
      case 0:
        return http.Put((user + "/money.json").c_str(), std::to_string(i), "application/json");
      case 1:
        if (i % 8 == 1) {
          return http.Put(("/chatRoom1/m" + std::to_string(client % 20) + ".json").c_str(),
                          R"({"name":"Ann","chat":"hello there"})", "application/json");
        }
        return http.Get((user + ".json").c_str());
      default:
        return http.Get((user + "/money.json").c_str());
    }
  };
  const httplib::Result res = send();
  if (!res || res->status != 200) {
    return -1;
  }
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

void mixedRequests(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int perClient = gShort ? 20 : 400;
  Server server("mixed");
  if (!server.started) {
    state.SkipWithError("the server did not start");
    return;
  }
  const int port = server.server->port();
  // Declared after server, so it is destroyed first and the listeners hang up while the server
  // still exists.
  Listeners listeners(port, gShort ? 5 : 50);
  std::vector<int64_t> latencies;
  int64_t failures = 0;
  double seconds = 0;
  for (auto _ : state) {
    // One list per client, sized before the threads start, so each thread appends to its own list
    // without a lock.
    std::vector<std::vector<int64_t>> each(clients);
    // The extra place is for this thread: the clients are held until it arrives, which keeps
    // thread creation out of the measured time.
    std::barrier start(clients + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        start.arrive_and_wait();
        for (int i = 0; i < perClient; ++i) {
          each[c].push_back(timedRequest(port, c, i));
        }
      });
    }
    const auto begin = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (auto& thread : threads) {
      thread.join();
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    for (const auto& list : each) {
      for (const int64_t latency : list) {
        if (latency < 0) {
          ++failures;
        } else {
          latencies.push_back(latency);
        }
      }
    }
  }
  std::sort(latencies.begin(), latencies.end());
  // Takes the entry at position p of the sorted list and turns microseconds into milliseconds.
  // With 10 latencies, 0.50 gives index 5 and 0.99 gives index 9; the min keeps p = 1 inside the
  // list.
  auto percentile = [&](double p) {
    return latencies.empty()
               ? 0.0
               : latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))] / 1000.0;
  };
  // Failed requests are left out of the rate, though the time they took stays in seconds.
  state.counters["req_per_s"] = static_cast<double>(latencies.size()) / seconds;
  state.counters["p50_ms"] = percentile(0.50);
  state.counters["p99_ms"] = percentile(0.99);
  state.counters["failed"] = static_cast<double>(failures);
}

void oneKeyWrite(benchmark::State& state) {
  Server server("tree", static_cast<size_t>(state.range(0)));
  if (!server.started) {
    state.SkipWithError("the server did not start");
    return;
  }
  httplib::Client http("127.0.0.1", server.server->port());
  int i = 0;
  for (auto _ : state) {
    auto res = http.Put("/users/u1/money.json", std::to_string(++i), "application/json");
    if (!res || res->status != 200) {
      state.SkipWithError("a write failed");
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      gShort = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  auto* mixed = benchmark::RegisterBenchmark("ServerMixedRequests/clients", mixedRequests);
  // Manual time is what the run passes to SetIterationTime. With 64 clients, 400 requests each and
  // 3 iterations, the full run sends 76800 requests.
  mixed->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(gShort ? 1 : 3);
  for (const int clients : gShort ? std::vector<int>{4} : std::vector<int>{16, 64}) {
    mixed->Arg(clients);
  }
  auto* write = benchmark::RegisterBenchmark("ServerOneKeyWrite/treeMB", oneKeyWrite);
  // Real time, because the server works on the request while this thread waits, and this thread's
  // CPU time would miss that.
  write->Unit(benchmark::kMicrosecond)->UseRealTime();
  for (const int megabytes : gShort ? std::vector<int>{0, 1} : std::vector<int>{0, 32, 64}) {
    write->Arg(megabytes);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
