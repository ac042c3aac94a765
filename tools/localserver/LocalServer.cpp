// LocalServer.cpp - the routes of the local server on cpp-httplib.
#include "tools/localserver/LocalServer.h"

#include <httplib.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>

#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "services/app/Json.h"
#include "services/database/Tree.h"
#include "tools/localserver/Connections.h"
#include "tools/localserver/DatabaseTree.h"
#include "tools/localserver/Files.h"
#include "tools/localserver/Placeholder.h"
#include "tools/localserver/TimeZone.h"

namespace localserver {

using services::Variant;
using services::database::isValidKey;

namespace {

// Answers HTTP requests on loopback from a shared JSON tree, a few data files and generated
// pictures. start() opens the tree, registers the routes, binds the port and runs the accept loop
// on its own thread; each request then passes the own-address check before a route sees it.
// Database requests go through the same steps: the URL becomes a Path, the query and body are
// checked, the tree is called and its result becomes a status. Event streams stay open and wait on
// the tree, so stop() ends them before it stops the server and closes the tree last.
constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr size_t kMaxBody = 16u << 20;
constexpr int kListenBacklog = 128;  // a burst of new connections at once is queued, not refused
constexpr size_t kMaxAchievementsBytes = 4u << 20;
constexpr size_t kMaxPictureBytes = 8u << 20;

void reply(httplib::Response& res, int status, const Variant& body) {
  res.status = status;
  res.set_content(services::toJson(body), kJsonType);
}

// The body is never empty, so the error handler set in routes() leaves these replies as they are.
void fail(httplib::Response& res, int status, const std::string& message) {
  reply(res, status, Variant(Variant::Map{{"error", Variant(message)}}));
}

// "/a/b.json" -> {"a", "b"}; "/.json" is the root. Every segment must be a valid key.
std::optional<Path> databasePath(const std::string& urlPath) {
  static const std::string kSuffix = ".json";
  // The length test comes first so the subtraction below cannot wrap; the shortest path that
  // passes is "/.json", six characters.
  if (urlPath.size() < 1 + kSuffix.size() || urlPath[0] != '/' ||
      urlPath.compare(urlPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return std::nullopt;
  }
  // "/users/7.json" has 13 characters, so 13 - 1 - 5 = 7 are taken: "users/7".
  const std::string inner = urlPath.substr(1, urlPath.size() - 1 - kSuffix.size());
  Path path;
  // An empty Path is the root and differs from nullopt, which means the URL is refused.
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

// Gives "<url>|<index>" when the user has a picture URL, else "0|<index>". Settings that are not
// an integer count as 1, so a user with neither gets "0|1".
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

// The top players by `field`, best first; players with equal values keep their id order. The
// users are read in slices under the read lock (writers get in between) and only the best
// `size` are kept, so no copy of the users is made.
Variant leaderboard(const DatabaseTree& tree, const std::string& field, size_t size) {
  struct Row {
    int64_t value;
    std::string id;
    Variant entry;
  };
  // Serves as the "less" of the heap calls, which puts the worst row at the front, and of the
  // final sort, which puts the best first. All of them must use this same order. With 50 points
  // each, "a" comes before "b".
  auto better = [](const Row& a, const Row& b) {
    return a.value > b.value || (a.value == b.value && a.id < b.id);
  };
  std::vector<Row> best;  // a heap whose top is the worst kept
  tree.forEachChild({"users"}, [&](const std::string& id, const Variant& user) {
    // The size test also protects best.front() below: with size 0 the empty heap would already
    // count as full.
    if (!user.is_map() || size == 0) {
      return;
    }
    // A player whose field is missing or not an integer is ranked with 0, not left out.
    const auto amount = user.map().find(field);
    const int64_t value =
        amount != user.map().end() && amount->second.is_int64() ? amount->second.int64_value() : 0;
    // Tested before the entry is built, so most work is spared for players who do not make it.
    // With size 2 and 90 and 70 kept, a 60 stops here, while an 80 pushes out the 70.
    if (best.size() == size && !better(Row{value, id, {}}, best.front())) {
      return;
    }
    const Variant name = services::database::valueAt(user, {"name"});
    Row row{value, id,
            Variant(Variant::Map{{"avatar", Variant(avatarText(user))},
                                 {"name", Variant(name.is_string() ? name.mutable_string() : "")},
                                 {field, Variant(value)}})};
    if (best.size() == size) {
      // pop_heap only moves the worst row to the back; pop_back then removes it, so the heap never
      // grows past `size`.
      std::pop_heap(best.begin(), best.end(), better);
      best.pop_back();
    }
    best.push_back(std::move(row));
    std::push_heap(best.begin(), best.end(), better);
  });
  std::sort_heap(best.begin(), best.end(), better);
  Variant::Vector list;
  for (Row& row : best) {
    list.push_back(std::move(row.entry));
  }
  return Variant(std::move(list));
}

// What a database request's query asks of the answer.
struct Query {
  bool silent = false;   // print=silent: 204 and no body
  bool pretty = false;   // print=pretty
  bool shallow = false;  // shallow=true: a map's children as true
};

// "5s", "300ms", "1min": at most 15 minutes, as the hosted database takes it.
bool validTimeout(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
    ++digits;
  }
  // Nine digits at most keep stoll from throwing and the product in range: 999999999 min is about
  // 6e13 ms, well within a long long.
  if (digits == 0 || digits > 9) {
    return false;
  }
  const long long amount = std::stoll(text.substr(0, digits));
  const std::string unit = text.substr(digits);
  // A missing or unknown unit becomes -1 and fails the range test, as "0s" does. "15min" is 900000
  // ms and passes; "901s" is 901000 and does not.
  const long long ms = unit == "ms"    ? amount
                       : unit == "s"   ? amount * 1000
                       : unit == "min" ? amount * 60000
                                       : -1;
  return ms > 0 && ms <= 15 * 60000;
}

// The query keys the database serves: the ones the game sends (timeout) and the common ones the
// hosted database defines (print, shallow). Its filtering queries need indexes this server does
// not keep, and anything else is unknown: both are refused, as the hosted database refuses a
// query it cannot serve, rather than answered with the whole value.
bool readQuery(const httplib::Request& req, bool plainRead, Query& query, std::string& message) {
  static const char* const kFiltering[] = {"orderBy",    "limitToFirst", "limitToLast", "startAt",
                                           "startAfter", "endAt",        "endBefore",   "equalTo"};
  for (const auto& [key, value] : req.params) {
    // The parameters are a multimap, so a repeated key would otherwise be read twice and the last
    // value would win.
    if (req.params.count(key) > 1) {
      message = "Invalid query: " + key + " is given more than once.";
      return false;
    }
    if (key == "timeout") {
      if (!validTimeout(value)) {
        message = "Invalid query: timeout must be a number and ms, s or min, at most 15min.";
        return false;
      }
    } else if (key == "print") {
      if (value != "silent" && value != "pretty") {
        message = "Invalid query: print must be pretty or silent.";
        return false;
      }
      query.silent = value == "silent";
      query.pretty = value == "pretty";
    } else if (key == "shallow") {
      // Event streams and writes come with plainRead false, so even shallow=false is refused
      // there.
      if (!plainRead || (value != "true" && value != "false")) {
        message = "Invalid query: shallow=true or false, on a plain read only.";
        return false;
      }
      query.shallow = value == "true";
    } else if (std::find(std::begin(kFiltering), std::end(kFiltering), key) != std::end(kFiltering)) {
      message = "Invalid query: " + key + " needs an index, and this server keeps none.";
      return false;
    } else {
      message = "Invalid query: unknown parameter " + key + ".";
      return false;
    }
  }
  return true;
}

// The answer to a database request as its query asks for it.
void replyJson(httplib::Response& res, const Query& query, std::string json) {
  // Only successful requests get here, so print=silent never hides an error's body.
  if (query.silent) {
    res.status = 204;
    return;
  }
  if (query.pretty) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    rapidjson::StringStream in(json.c_str());
    rapidjson::Reader reader;
    // The reader feeds the writer directly, with no document in between, and the iterative flag
    // keeps deep nesting off the call stack. If the parse fails, the compact text is sent
    // unchanged.
    if (reader.Parse<rapidjson::kParseIterativeFlag>(in, writer)) {
      json.assign(buffer.GetString(), buffer.GetSize());
    }
  }
  res.status = 200;
  res.set_content(std::move(json), kJsonType);
}

// picture() makes a file name of the id, so slashes and dots are not let through: "../x" is
// refused, "user_7" passes. The length must be 1 to 128.
bool validPictureId(const std::string& id) {
  if (id.empty() || id.size() > 128) {
    return false;
  }
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

ConnectionLimits connectionLimits(const Options& options) {
  ConnectionLimits limits;
  limits.requestThreads = options.requestThreads;
  limits.headDeadline = options.requestHeadDeadline;
  return limits;
}

// Copies the tree's share of the options; journalCompactBytes becomes compactBytes here.
TreeLimits treeLimits(const Options& options) {
  TreeLimits limits;
  limits.maxTreeBytes = options.maxTreeBytes;
  limits.compactBytes = options.journalCompactBytes;
  limits.maxStreams = options.maxStreams;
  limits.streamBacklogBytes = options.streamBacklogBytes;
  limits.streamMemoryBytes = options.streamMemoryBytes;
  return limits;
}

}  // namespace

// The order of the members matters: tree and server are built from `options`, so it must be
// declared before them. Destruction runs the other way, so the server goes before the tree its
// handlers use.
struct LocalServer::Impl {
  explicit Impl(Options o)
      : options(std::move(o)),
        tree(options.dataDir, treeLimits(options)),
        server(connectionLimits(options)) {}

  void routes();
  void databaseGet(const httplib::Request& req, httplib::Response& res);
  void databaseWrite(const std::string& method, const httplib::Request& req, httplib::Response& res);
  void achievements(httplib::Response& res);
  void timeZone(const httplib::Request& req, httplib::Response& res);
  void picture(const std::string& id, httplib::Response& res);
  bool fromThisMachine(const httplib::Request& req) const;

  Options options;
  // Filled by start() once the port is known and before the accept loop runs; the handlers read it
  // without a lock.
  std::vector<std::string> ownHosts;  // "127.0.0.1:<port>", "localhost:<port>"
  // Borrowed from the server by the socket callback in start(), only to call listen() on it again.
  int listenFd = -1;
  DatabaseTree tree;
  HttpServer server;
  // Set by the server thread and polled by start(), hence atomic.
  std::atomic<bool> listenEnded{false};
};

// Only the server's own address: a page in a browser on this machine reaches loopback too, under
// its own host name (DNS rebinding) or as a cross-site request that carries its Origin.
bool LocalServer::Impl::fromThisMachine(const httplib::Request& req) const {
  const std::string host = req.get_header_value("Host");
  // The match is exact, port included: on port 8080 "localhost:8080" passes and a bare "localhost"
  // does not. A request without a Host header reads as "" and is refused.
  if (std::find(ownHosts.begin(), ownHosts.end(), host) == ownHosts.end()) {
    return false;
  }
  if (!req.has_header("Origin")) {
    return true;
  }
  const std::string origin = req.get_header_value("Origin");
  // Either own address will do, whichever one Host named, but the scheme must be http.
  return std::any_of(ownHosts.begin(), ownHosts.end(),
                     [&](const std::string& own) { return origin == "http://" + own; });
}

// The library tries routes in the order they were added and takes the first match. The catch-all
// GET must therefore stay below the named ones, or the database would answer them with 404.
void LocalServer::Impl::routes() {
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (fromThisMachine(req)) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    fail(res, 403, "Only this machine's own requests are served.");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Get("/getLeaderBoadMoney", [this](const httplib::Request&, httplib::Response& res) {
    reply(res, 200, leaderboard(tree, "money", options.leaderboardSize));
  });
  server.Get("/getLeaderBoadSore", [this](const httplib::Request&, httplib::Response& res) {
    reply(res, 200, leaderboard(tree, "score", options.leaderboardSize));
  });
  server.Get("/getArchievementConfig",
             [this](const httplib::Request&, httplib::Response& res) { achievements(res); });
  server.Get("/v2.1/get-time-zone",
             [this](const httplib::Request& req, httplib::Response& res) { timeZone(req, res); });
  // Exactly one segment may stand before "/picture": "/42/picture" gives "42", while
  // "/a/b/picture" falls through to the database route.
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
        // A body means a handler has already explained the error; the status itself is kept in
        // both cases.
        if (!res.body.empty()) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        fail(res, res.status, res.status == 404 ? "Not found." : "Bad request.");
        return httplib::Server::HandlerResponse::Handled;
      }));
}

void LocalServer::Impl::databaseGet(const httplib::Request& req, httplib::Response& res) {
  // Tested apart from databasePath() so that a URL that is no database address gets 404, while a
  // bad key in one gets 400.
  if (req.path.size() < 5 || req.path.compare(req.path.size() - 5, 5, ".json") != 0) {
    fail(res, 404, "Not found.");
    return;
  }
  const std::optional<Path> path = databasePath(req.path);
  if (!path) {
    fail(res, 400, "Invalid path: Invalid token in path");
    return;
  }
  // A substring search, so the type is also found in a longer Accept list.
  const bool listening = req.get_header_value("Accept").find("text/event-stream") != std::string::npos;
  Query query;
  std::string message;
  if (!readQuery(req, !listening, query, message)) {
    fail(res, 400, message);
    return;
  }
  if (!listening) {
    replyJson(res, query, query.shallow ? tree.getShallowJson(*path) : tree.getJson(*path));
    return;
  }
  std::shared_ptr<DatabaseTree::Stream> stream = tree.openStream(*path);
  if (!stream) {
    fail(res, 503, "Too many listeners; try again later.");
    return;
  }
  // Done only after the stream is open: a refused listener is answered like any short request, and
  // only a lasting one leaves the request threads.
  HttpServer::leavePool();
  res.set_header("Cache-Control", "no-cache");
  // Shared because the provider below is called again and again and must be copyable; each call
  // has to see the time the last one stored.
  auto lastEvent = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, stream, lastEvent](size_t, httplib::DataSink& sink) {
        std::vector<DatabaseTree::Event> events;
        // The shorter interval wins, so a keep-alive set below the probe interval still comes on
        // time. With the defaults the wait is 1 s, and a keep-alive replaces the probe after 30 s
        // of silence.
        const auto wait = std::min(options.streamProbeInterval, options.keepAliveInterval);
        // False ends the response, after which the library runs the releaser below and the stream
        // is closed.
        if (!tree.nextEvents(*stream, wait, events)) {
          return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (events.empty()) {
          // Only events and keep-alives reset this time. If probes did too, one each second would
          // keep the 30 s from ever passing.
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
          // In slices: the library copies what it is given into each chunk, and a large value
          // shared by many streams must not be copied once per stream.
          constexpr size_t kSlice = 64 * 1024;
          // An event of 150000 bytes goes out as 65536, 65536 and 18928.
          for (size_t from = 0; from < event->size(); from += kSlice) {
            if (!sink.write(event->data() + from, std::min(kSlice, event->size() - from))) {
              return false;
            }
          }
        }
        // True makes the library call the provider again for the next events.
        return true;
      },
      [this, stream](bool) { tree.closeStream(stream); });
}

void LocalServer::Impl::databaseWrite(const std::string& method, const httplib::Request& req,
                                      httplib::Response& res) {
  // Unlike a read, a write to a URL without ".json" gets 400, not 404.
  const std::optional<Path> path = databasePath(req.path);
  if (!path) {
    fail(res, 400, "Invalid path: Invalid token in path");
    return;
  }
  Query query;
  std::string message;
  if (!readQuery(req, false, query, message)) {
    fail(res, 400, message);
    return;
  }
  // Turns a result into a reply. True means the error has been written and the caller must not
  // write another; false means the write was saved and the caller still has to answer.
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
      case WriteResult::kOverlap:
        fail(res, 400, "Invalid data; one path of the update is, or is inside, another of its paths.");
        return true;
      // Leaves the switch for the 500 below. There is no default case, so a compiler can warn when
      // a new result is not handled.
      case WriteResult::kNotSaved:
        break;
    }
    fail(res, 500, "The write could not be saved.");
    return true;
  };
  // Judges the path alone, before the body is parsed. The result of refused() is not needed, as
  // kTooDeep always gives true.
  if (!services::database::fitsDepth(path->size(), 0)) {
    refused(WriteResult::kTooDeep);
    return;
  }
  // Handled before the parse, because a DELETE needs no body.
  if (method == "DELETE") {
    if (!refused(tree.remove(*path))) {
      replyJson(res, query, "null");
    }
    return;
  }
  Variant body;
  if (!services::fromJson(req.body, body)) {
    fail(res, 400, "Invalid data; couldn't parse JSON object, array, or value.");
    return;
  }
  // An update must be an object, and its keys have their own check because they may be paths, not
  // just single keys.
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
  // Applies to PUT, PATCH and POST alike, and before the tree is touched, so a refused body
  // changes nothing.
  if (!hasValidText(body)) {
    fail(res, 400, "Invalid data; a key or text that is not UTF-8.");
    return;
  }

  WriteResult result = WriteResult::kNotSaved;
  Variant answer;
  // Each method has its own answer: PUT returns the value as normalized() gives it, PATCH returns
  // the body as sent, and POST returns the new key that push() fills in, as {"name": key}. The
  // answer is sent only if the write was saved.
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
    replyJson(res, query, services::toJson(answer));
  }
}

void LocalServer::Impl::achievements(httplib::Response& res) {
  const std::filesystem::path file =
      options.achievementsFile.empty() ? options.dataDir / "achievements.json" : options.achievementsFile;
  // Read anew for each request, so an edited file is served without a restart. One over 4 MB gets
  // the same 404 as a missing one.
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
  // Both forms end up as the bare list: {"achievement": [...]} is unwrapped, and an array is taken
  // as it is.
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
  // Errors of this route carry "status" and "message" instead of the "error" member fail() writes.
  auto failed = [&res](const char* message) {
    reply(res, 400, Variant(Variant::Map{{"status", Variant("FAILED")}, {"message", Variant(message)}}));
  };
  const std::string key = req.get_param_value("key");
  if (key.empty() || std::find(options.timeZoneKeys.begin(), options.timeZoneKeys.end(), key) ==
                         options.timeZoneKeys.end()) {
    failed("Invalid API key.");
    return;
  }
  // A missing format counts as JSON, but "by" below must be given.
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
  // The timestamp sent is shifted to local time, not plain Unix time: 1700000000 at an offset of
  // 25200 becomes 1700025200. formatLocalTime gets the same shifted value.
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
  // The user's own file comes first, then portraitPicture(), which itself falls back to a drawn
  // square.
  std::optional<std::string> png =
      readRegularFile(options.dataDir / "pictures" / (id + ".png"), kMaxPictureBytes);
  if (!png) {
    png = portraitPicture(id);
  }
  // Empty when the drawing failed or the file holds no bytes.
  if (png->empty()) {
    fail(res, 500, "No picture.");
    return;
  }
  res.status = 200;
  res.set_content(*png, "image/png");
}

size_t defaultMaxTreeBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  constexpr size_t kLeast = size_t{16} << 20;
  constexpr size_t kMost = size_t{512} << 20;
  // sysconf gives -1 when it cannot tell, which the casts below would turn into a huge size.
  if (pages <= 0 || pageSize <= 0) {
    return kLeast;
  }
  // 8 GB of memory gives 128 MB; 512 MB would give 8 and is raised to 16, and 64 GB would give
  // 1024 and is cut to 512.
  return std::clamp(static_cast<size_t>(pages) * static_cast<size_t>(pageSize) / 64, kLeast, kMost);
}

LocalServer::LocalServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
  if (impl_->options.timeZoneKeys.empty()) {
    impl_->options.timeZoneKeys = engine::settings().timeZoneApiKeys;
  }
}

// The thread must be joined before thread_ is destroyed, or the program would be terminated.
LocalServer::~LocalServer() { stop(); }

bool LocalServer::start() {
  startError_.clear();
  if (!impl_->tree.open(startError_)) {
    engine::log("localserver: %s", startError_.c_str());
    return false;
  }
  impl_->routes();
  impl_->server.set_tcp_nodelay(true);  // replies go out at once, not after the client's delayed ack
  impl_->server.set_payload_max_length(kMaxBody);
  // The library listens with a short backlog; the listening socket is kept to widen it after
  // the bind. SO_REUSEADDR only: a second server must never share the port.
  impl_->server.set_socket_options([this](socket_t fd) {
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Runs inside the bind calls below, so the descriptor is known by the time listen() needs it.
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
  // A failed bind gives -1 on either way; port_ then goes back to 0 and the tree opened above is
  // closed again.
  if (port_ <= 0) {
    startError_ = "cannot bind 127.0.0.1:" + std::to_string(impl_->options.port);
    engine::log("localserver: %s", startError_.c_str());
    port_ = 0;
    impl_->tree.close();
    return false;
  }
  // On a socket that already listens, a second listen() just changes the backlog.
  if (impl_->listenFd >= 0) {
    ::listen(impl_->listenFd, kListenBacklog);
  }
  impl_->ownHosts = {"127.0.0.1:" + std::to_string(port_), "localhost:" + std::to_string(port_)};
  // Cleared before the thread starts, or a value left from an earlier run would end the wait below
  // too soon.
  impl_->listenEnded = false;
  thread_ = std::thread([this] {
    // Blocks until the server stops. The flag set after it also ends the wait in start() when the
    // loop never gets going.
    impl_->server.listen_after_bind();
    impl_->listenEnded = true;
  });
  // A stop() before the accept loop runs would be missed by the server and never end it.
  while (!impl_->server.is_running() && !impl_->listenEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The order matters: ended streams let their providers return, the server then stops and its
// thread is joined, and only then is the tree closed, as handlers may use it until that point.
void LocalServer::stop() {
  impl_->tree.endStreams(true);
  impl_->server.stop();
  if (thread_.joinable()) {
    thread_.join();
  }
  impl_->tree.close();
}

// Before a successful start() the port in it is 0.
std::string LocalServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// False, unlike in stop(), because the server goes on and clients may connect again.
void LocalServer::dropStreams() { impl_->tree.endStreams(false); }

size_t LocalServer::streamsOpened() const { return impl_->tree.streamsOpened(); }

size_t LocalServer::openStreams() const { return impl_->tree.openStreams(); }

size_t LocalServer::streamsOverrun() const { return impl_->tree.streamsOverrun(); }

size_t LocalServer::streamBytesHeld() const { return impl_->tree.streamBytesHeld(); }

Variant LocalServer::tree() const { return impl_->tree.root(); }

}  // namespace localserver
