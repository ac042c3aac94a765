// LocalServer.h - every hosted service the game reaches, served on 127.0.0.1: the realtime
// database's REST interface with event streams, the cloud functions (leaderboards, achievement
// definitions), the time-zone API and the picture service.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/app/Variant.h"

namespace localserver {

// A tree the server can read back and hold on this machine: held in memory, a tree of many small
// records takes about 20 times its JSON size, so a 64th of the memory (16 to 512 MB).
size_t defaultMaxTreeBytes();

struct Options {
  int port = 0;  // 0: any free port
  // Holds "database.json" (the tree) and "pictures/<id>.png".
  std::filesystem::path dataDir = "localserver-data";
  // The achievement definitions: a JSON array, or an object whose "achievement" member is one.
  // Empty: dataDir / "achievements.json".
  std::filesystem::path achievementsFile;
  // Keys the time-zone API accepts; empty: the build's time-zone key settings.
  std::vector<std::string> timeZoneKeys;
  std::filesystem::path zoneInfoDir = "/usr/share/zoneinfo";
  // How many players a leaderboard holds.
  size_t leaderboardSize = 50;
  // A silent event stream gets a keep-alive this often.
  std::chrono::milliseconds keepAliveInterval{30000};
  // A silent stream is probed this often (a comment line), so a client that went away is
  // noticed within two probes.
  std::chrono::milliseconds streamProbeInterval{1000};
  // Threads that answer requests; event streams run on threads of their own.
  size_t requestThreads = 32;
  // A connection's request line and headers must come in within this; until they have, it waits
  // without holding a request thread.
  std::chrono::milliseconds requestHeadDeadline{5000};
  // Open event streams at most; one more is answered 503.
  size_t maxStreams = 128;
  // A stream whose unsent events pass this is closed (its client reconnects to a fresh value).
  size_t streamBacklogBytes = size_t{4} << 20;
  // What all streams together may hold (opening values included, one copy of each value they
  // share); past it a stream that is behind is closed and a new one answered 503.
  size_t streamMemoryBytes = size_t{256} << 20;
  // The JSON size (as saved) the whole tree may reach; a write past it is answered 507.
  size_t maxTreeBytes = defaultMaxTreeBytes();
  // The write journal is folded into a new snapshot once it passes this and the snapshot's size.
  size_t journalCompactBytes = size_t{8} << 20;
  // The time-zone API's clock; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
};

class LocalServer {
 public:
  explicit LocalServer(Options options);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Locks the data folder, loads the tree, binds 127.0.0.1 and serves on a thread of its own.
  // False (with a log line) when another server holds the folder, the tree's files are
  // unreadable or the port is taken.
  bool start();
  // Ends the event streams, stops serving, waits for the server thread and folds the journal
  // into the snapshot.
  void stop();

  int port() const { return port_; }
  std::string url() const;

  // Tests: closes every open event stream (clients reconnect) and counts streams.
  void dropStreams();
  size_t streamsOpened() const;
  size_t openStreams() const;
  size_t streamsOverrun() const;
  // The bytes of events the open streams hold (each shared event once).
  size_t streamBytesHeld() const;
  services::Variant tree() const;
  // Why start() failed ("" when it did not).
  const std::string& startError() const { return startError_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  std::thread thread_;
  std::string startError_;
};

}  // namespace localserver
