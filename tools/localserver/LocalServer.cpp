// LocalServer.cpp - the routes of the local server on cpp-httplib.
#include "tools/localserver/LocalServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>

#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "services/app/Json.h"
#include "services/database/Tree.h"
#include "tools/localserver/DatabaseTree.h"
#include "tools/localserver/Files.h"
#include "tools/localserver/Placeholder.h"
#include "tools/localserver/TimeZone.h"

namespace localserver {

using services::Variant;
using services::database::isValidKey;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr size_t kMaxBody = 16u << 20;
constexpr int kListenBacklog = 128;  // a burst of new connections at once is queued, not refused
constexpr size_t kMaxAchievementsBytes = 4u << 20;
constexpr size_t kMaxPictureBytes = 8u << 20;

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
      if (stopping_) {
        return;
      }
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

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
      for (std::thread& thread : threads) {
        thread.join();
      }
    }
  }

  // Called on a request thread that will now serve a long-lived stream.
  static void leavePool() {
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
        if (jobs_.empty()) {
          break;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
      if (leaving_) {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(std::this_thread::get_id());
        break;
      }
    }
  }

  static thread_local Workers* current_;
  static thread_local bool leaving_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::list<std::thread> threads_;
  std::vector<std::thread::id> finished_;
  bool stopping_ = false;
};

thread_local Workers* Workers::current_ = nullptr;
thread_local bool Workers::leaving_ = false;

void reply(httplib::Response& res, int status, const Variant& body) {
  res.status = status;
  res.set_content(services::toJson(body), kJsonType);
}

void fail(httplib::Response& res, int status, const std::string& message) {
  reply(res, status, Variant(Variant::Map{{"error", Variant(message)}}));
}

// "/a/b.json" -> {"a", "b"}; "/.json" is the root. Every segment must be a valid key.
std::optional<Path> databasePath(const std::string& urlPath) {
  static const std::string kSuffix = ".json";
  if (urlPath.size() < 1 + kSuffix.size() || urlPath[0] != '/' ||
      urlPath.compare(urlPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return std::nullopt;
  }
  const std::string inner = urlPath.substr(1, urlPath.size() - 1 - kSuffix.size());
  Path path;
  if (inner.empty()) {
    return path;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = inner.find('/', start);
    const std::string segment =
        inner.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!isValidKey(segment)) {
      return std::nullopt;
    }
    path.push_back(segment);
    if (end == std::string::npos) {
      return path;
    }
    start = end + 1;
  }
}

std::string avatarText(const Variant& user) {
  const Variant avatar = services::database::valueAt(user, {"avatar"});
  const Variant settings = services::database::valueAt(avatar, {"settings"});
  const std::string index = std::to_string(settings.is_int64() ? settings.int64_value() : 1);
  const Variant social = services::database::valueAt(avatar, {"fbAvUrl"});
  if (social.is_string() && !social.mutable_string().empty()) {
    return social.mutable_string() + "|" + index;
  }
  return "0|" + index;
}

// The top players by `field`, best first; players with equal values keep their id order.
Variant leaderboard(const Variant& users, const std::string& field, size_t size) {
  struct Row {
    int64_t value;
    Variant entry;
  };
  std::vector<Row> rows;
  for (const auto& [id, user] : users.map()) {
    if (!user.is_map()) {
      continue;
    }
    const Variant amount = services::database::valueAt(user, {field});
    const int64_t value = amount.is_int64() ? amount.int64_value() : 0;
    const Variant name = services::database::valueAt(user, {"name"});
    rows.push_back(
        {value, Variant(Variant::Map{{"avatar", Variant(avatarText(user))},
                                     {"name", Variant(name.is_string() ? name.mutable_string() : "")},
                                     {field, Variant(value)}})});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.value > b.value; });
  Variant::Vector list;
  for (size_t i = 0; i < rows.size() && i < size; ++i) {
    list.push_back(std::move(rows[i].entry));
  }
  return Variant(std::move(list));
}

bool validPictureId(const std::string& id) {
  if (id.empty() || id.size() > 128) {
    return false;
  }
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

TreeLimits treeLimits(const Options& options) {
  TreeLimits limits;
  limits.maxTreeBytes = options.maxTreeBytes;
  limits.compactBytes = options.journalCompactBytes;
  limits.maxStreams = options.maxStreams;
  limits.streamBacklogBytes = options.streamBacklogBytes;
  return limits;
}

}  // namespace

struct LocalServer::Impl {
  explicit Impl(Options o) : options(std::move(o)), tree(options.dataDir, treeLimits(options)) {}

  void routes();
  void databaseGet(const httplib::Request& req, httplib::Response& res);
  void databaseWrite(const std::string& method, const httplib::Request& req, httplib::Response& res);
  void achievements(httplib::Response& res);
  void timeZone(const httplib::Request& req, httplib::Response& res);
  void picture(const std::string& id, httplib::Response& res);
  bool fromThisMachine(const httplib::Request& req) const;

  Options options;
  std::vector<std::string> ownHosts;  // "127.0.0.1:<port>", "localhost:<port>"
  int listenFd = -1;
  DatabaseTree tree;
  httplib::Server server;
  std::atomic<bool> listenEnded{false};
};

// Only the server's own address: a page in a browser on this machine reaches loopback too, under
// its own host name (DNS rebinding) or as a cross-site request that carries its Origin.
bool LocalServer::Impl::fromThisMachine(const httplib::Request& req) const {
  const std::string host = req.get_header_value("Host");
  if (std::find(ownHosts.begin(), ownHosts.end(), host) == ownHosts.end()) {
    return false;
  }
  if (!req.has_header("Origin")) {
    return true;
  }
  const std::string origin = req.get_header_value("Origin");
  return std::any_of(ownHosts.begin(), ownHosts.end(),
                     [&](const std::string& own) { return origin == "http://" + own; });
}

void LocalServer::Impl::routes() {
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (fromThisMachine(req)) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    fail(res, 403, "Only this machine's own requests are served.");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Get("/getLeaderBoadMoney", [this](const httplib::Request&, httplib::Response& res) {
    reply(res, 200, leaderboard(tree.get({"users"}), "money", options.leaderboardSize));
  });
  server.Get("/getLeaderBoadSore", [this](const httplib::Request&, httplib::Response& res) {
    reply(res, 200, leaderboard(tree.get({"users"}), "score", options.leaderboardSize));
  });
  server.Get("/getArchievementConfig",
             [this](const httplib::Request&, httplib::Response& res) { achievements(res); });
  server.Get("/v2.1/get-time-zone",
             [this](const httplib::Request& req, httplib::Response& res) { timeZone(req, res); });
  server.Get(R"(/([^/]+)/picture)", [this](const httplib::Request& req, httplib::Response& res) {
    picture(req.matches[1].str(), res);
  });
  server.Get(R"(/.*)",
             [this](const httplib::Request& req, httplib::Response& res) { databaseGet(req, res); });
  server.Put(R"(/.*)",
             [this](const httplib::Request& req, httplib::Response& res) { databaseWrite("PUT", req, res); });
  server.Patch(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    databaseWrite("PATCH", req, res);
  });
  server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    databaseWrite("POST", req, res);
  });
  server.Delete(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    databaseWrite("DELETE", req, res);
  });
  // Only fills in a body for errors that have none (unknown routes, refused requests).
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        fail(res, res.status, res.status == 404 ? "Not found." : "Bad request.");
        return httplib::Server::HandlerResponse::Handled;
      }));
}

void LocalServer::Impl::databaseGet(const httplib::Request& req, httplib::Response& res) {
  if (req.path.size() < 5 || req.path.compare(req.path.size() - 5, 5, ".json") != 0) {
    fail(res, 404, "Not found.");
    return;
  }
  const std::optional<Path> path = databasePath(req.path);
  if (!path) {
    fail(res, 400, "Invalid path: Invalid token in path");
    return;
  }
  if (req.get_header_value("Accept").find("text/event-stream") == std::string::npos) {
    res.status = 200;
    res.set_content(tree.getJson(*path), kJsonType);
    return;
  }
  std::shared_ptr<DatabaseTree::Stream> stream = tree.openStream(*path);
  if (!stream) {
    fail(res, 503, "Too many listeners; try again later.");
    return;
  }
  Workers::leavePool();
  res.set_header("Cache-Control", "no-cache");
  auto lastEvent = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, stream, lastEvent](size_t, httplib::DataSink& sink) {
        std::vector<DatabaseTree::Event> events;
        const auto wait = std::min(options.streamProbeInterval, options.keepAliveInterval);
        if (!tree.nextEvents(*stream, wait, events)) {
          return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (events.empty()) {
          if (now - *lastEvent >= options.keepAliveInterval) {
            *lastEvent = now;
            static const std::string kKeepAlive = formatEvent("keep-alive", "null");
            return sink.write(kKeepAlive.data(), kKeepAlive.size());
          }
          // A comment line: clients skip it, and a second write to a client that went away fails.
          return sink.write(":\n", 2);
        }
        *lastEvent = now;
        for (const DatabaseTree::Event& event : events) {
          if (!sink.write(event->data(), event->size())) {
            return false;
          }
        }
        return true;
      },
      [this, stream](bool) { tree.closeStream(stream); });
}

void LocalServer::Impl::databaseWrite(const std::string& method, const httplib::Request& req,
                                      httplib::Response& res) {
  const std::optional<Path> path = databasePath(req.path);
  if (!path) {
    fail(res, 400, "Invalid path: Invalid token in path");
    return;
  }
  auto refused = [&res](WriteResult result) {
    switch (result) {
      case WriteResult::kSaved:
        return false;
      case WriteResult::kTooDeep:
        fail(res, 400, "Invalid data; the path and the value nest deeper than 64.");
        return true;
      case WriteResult::kTooLarge:
        fail(res, 507, "The database is full.");
        return true;
      case WriteResult::kNotSaved:
        break;
    }
    fail(res, 500, "The write could not be saved.");
    return true;
  };
  if (!services::database::fitsDepth(path->size(), 0)) {
    refused(WriteResult::kTooDeep);
    return;
  }
  if (method == "DELETE") {
    if (!refused(tree.remove(*path))) {
      reply(res, 200, Variant());
    }
    return;
  }
  Variant body;
  if (!services::fromJson(req.body, body)) {
    fail(res, 400, "Invalid data; couldn't parse JSON object, array, or value.");
    return;
  }
  if (method == "PATCH") {
    if (!body.is_map()) {
      fail(res, 400, "Invalid data; couldn't parse JSON object.");
      return;
    }
    if (!services::database::isValidUpdate(body)) {
      fail(res, 400, "Invalid data; invalid key in object.");
      return;
    }
  } else if (!services::database::hasValidKeys(body)) {
    fail(res, 400, "Invalid data; invalid key in object.");
    return;
  }

  WriteResult result = WriteResult::kNotSaved;
  Variant answer;
  if (method == "PUT") {
    result = tree.put(*path, body);
    answer = services::database::normalized(body);
  } else if (method == "PATCH") {
    result = tree.patch(*path, body.map());
    answer = body;
  } else {
    std::string key;
    result = tree.push(*path, body, key);
    answer = Variant(Variant::Map{{"name", Variant(key)}});
  }
  if (!refused(result)) {
    reply(res, 200, answer);
  }
}

void LocalServer::Impl::achievements(httplib::Response& res) {
  const std::filesystem::path file =
      options.achievementsFile.empty() ? options.dataDir / "achievements.json" : options.achievementsFile;
  const std::optional<std::string> text = readRegularFile(file, kMaxAchievementsBytes);
  if (!text) {
    fail(res, 404, "No achievement definitions.");
    return;
  }
  Variant definitions;
  if (!services::fromJson(*text, definitions)) {
    fail(res, 500, "The achievement definitions are not JSON.");
    return;
  }
  if (definitions.is_map() && definitions.map().count("achievement")) {
    definitions = definitions.map().at("achievement");
  }
  if (!definitions.is_vector()) {
    fail(res, 500, "The achievement definitions are not a list.");
    return;
  }
  reply(res, 200, definitions);
}

void LocalServer::Impl::timeZone(const httplib::Request& req, httplib::Response& res) {
  auto failed = [&res](const char* message) {
    reply(res, 400, Variant(Variant::Map{{"status", Variant("FAILED")}, {"message", Variant(message)}}));
  };
  const std::string key = req.get_param_value("key");
  if (key.empty() || std::find(options.timeZoneKeys.begin(), options.timeZoneKeys.end(), key) ==
                         options.timeZoneKeys.end()) {
    failed("Invalid API key.");
    return;
  }
  if (req.has_param("format") && req.get_param_value("format") != "json") {
    failed("Only the JSON format is served.");
    return;
  }
  if (req.get_param_value("by") != "zone") {
    failed("Only the lookup by zone is served.");
    return;
  }
  const std::string zone = req.get_param_value("zone");
  const auto now = options.clock ? options.clock() : std::chrono::system_clock::now();
  const int64_t utc = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const std::optional<ZoneTime> local = zoneTimeAt(options.zoneInfoDir, zone, utc);
  if (!local) {
    failed("Record not found.");
    return;
  }
  const int64_t localSeconds = utc + local->offsetSeconds;
  reply(res, 200,
        Variant(Variant::Map{{"status", Variant("OK")},
                             {"message", Variant("")},
                             {"zoneName", Variant(zone)},
                             {"abbreviation", Variant(local->abbreviation)},
                             {"gmtOffset", Variant(local->offsetSeconds)},
                             {"dst", Variant(local->dst ? "1" : "0")},
                             {"timestamp", Variant(localSeconds)},
                             {"formatted", Variant(formatLocalTime(localSeconds))}}));
}

void LocalServer::Impl::picture(const std::string& id, httplib::Response& res) {
  if (!validPictureId(id)) {
    fail(res, 400, "Invalid user id.");
    return;
  }
  std::optional<std::string> png =
      readRegularFile(options.dataDir / "pictures" / (id + ".png"), kMaxPictureBytes);
  if (!png) {
    png = portraitPicture(id);
  }
  if (png->empty()) {
    fail(res, 500, "No picture.");
    return;
  }
  res.status = 200;
  res.set_content(*png, "image/png");
}

LocalServer::LocalServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
  if (impl_->options.timeZoneKeys.empty()) {
    impl_->options.timeZoneKeys = engine::settings().timeZoneApiKeys;
  }
}

LocalServer::~LocalServer() { stop(); }

bool LocalServer::start() {
  startError_.clear();
  if (!impl_->tree.open(startError_)) {
    engine::log("localserver: %s", startError_.c_str());
    return false;
  }
  impl_->routes();
  const size_t threads = std::max<size_t>(1, impl_->options.requestThreads);
  impl_->server.new_task_queue = [threads] { return new Workers(threads); };
  impl_->server.set_keep_alive_timeout(1);
  impl_->server.set_tcp_nodelay(true);  // replies go out at once, not after the client's delayed ack
  impl_->server.set_payload_max_length(kMaxBody);
  // The library listens with a short backlog; the listening socket is kept to widen it after
  // the bind. SO_REUSEADDR only: a second server must never share the port.
  impl_->server.set_socket_options([this](socket_t fd) {
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl_->listenFd = fd;
  });
  // Loopback only: the stand-ins are for this machine.
  if (impl_->options.port == 0) {
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
  } else if (impl_->server.bind_to_port("127.0.0.1", impl_->options.port)) {
    port_ = impl_->options.port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    startError_ = "cannot bind 127.0.0.1:" + std::to_string(impl_->options.port);
    engine::log("localserver: %s", startError_.c_str());
    port_ = 0;
    impl_->tree.close();
    return false;
  }
  if (impl_->listenFd >= 0) {
    ::listen(impl_->listenFd, kListenBacklog);
  }
  impl_->ownHosts = {"127.0.0.1:" + std::to_string(port_), "localhost:" + std::to_string(port_)};
  impl_->listenEnded = false;
  thread_ = std::thread([this] {
    impl_->server.listen_after_bind();
    impl_->listenEnded = true;
  });
  // A stop() before the accept loop runs would be missed by the server and never end it.
  while (!impl_->server.is_running() && !impl_->listenEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void LocalServer::stop() {
  impl_->tree.endStreams(true);
  impl_->server.stop();
  if (thread_.joinable()) {
    thread_.join();
  }
  impl_->tree.close();
}

std::string LocalServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LocalServer::dropStreams() { impl_->tree.endStreams(false); }

size_t LocalServer::streamsOpened() const { return impl_->tree.streamsOpened(); }

size_t LocalServer::openStreams() const { return impl_->tree.openStreams(); }

size_t LocalServer::streamsOverrun() const { return impl_->tree.streamsOverrun(); }

Variant LocalServer::tree() const { return impl_->tree.root(); }

}  // namespace localserver
