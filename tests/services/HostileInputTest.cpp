// HostileInputTest.cpp - the local server against a hostile or careless peer: writes nested past
// what the server can load again, keys of thousands of segments, requests from other sites, a
// full tree, bursts of connections. Each is refused or survived with the tree intact, and the
// server loads what it saved.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>

#include "services/app/Json.h"
#include "tests/services/RawSocket.h"
#include "tests/services/ServerFixture.h"

using services::Variant;

namespace {

// "/s/s/.../s" with `count` segments.
std::string segments(size_t count, const char* suffix = ".json") {
  // segments(2) gives "/s/s.json".
  std::string path;
  for (size_t i = 0; i < count; ++i) {
    path += "/s";
  }
  return path + suffix;
}

// {"x":{"x":...1...}} with `depth` objects.
std::string nested(size_t depth) {
  // nested(2) gives {"x":{"x":1}}: the number sits inside the innermost object, and as many braces
  // close as were opened.
  std::string text;
  for (size_t i = 0; i < depth; ++i) {
    text += "{\"x\":";
  }
  text += "1";
  return text + std::string(depth, '}');
}

// A child path of `count` segments as an update key.
std::string longKey(size_t count) {
  // The first segment is already there, so the loop starts at 1: longKey(3) gives "k/k/k".
  std::string key = "k";
  for (size_t i = 1; i < count; ++i) {
    key += "/k";
  }
  return key;
}

// Any method not named here is sent as GET, and the body is dropped for GET and DELETE. The result
// is empty when no response came, so callers test it before reading the status.
httplib::Result send(httplib::Client& http, const std::string& method, const std::string& path,
                     const std::string& body, const httplib::Headers& headers = {}) {
  if (method == "PUT") {
    return http.Put(path.c_str(), headers, body, "application/json");
  }
  if (method == "POST") {
    return http.Post(path.c_str(), headers, body, "application/json");
  }
  if (method == "PATCH") {
    return http.Patch(path.c_str(), headers, body, "application/json");
  }
  if (method == "DELETE") {
    return http.Delete(path.c_str(), headers);
  }
  return http.Get(path.c_str(), headers);
}

}  // namespace

class HostileInputTest : public ServerFixture {
 protected:
  httplib::Client client() {
    httplib::Client http("127.0.0.1", port_);
    http.set_read_timeout(20, 0);
    return http;
  }
};

TEST_F(HostileInputTest, WritesPastTheDepthThatLoadsAreRefusedAndEverySavedTreeLoads) {
  // This value is read back after every case, to show that neither a refused write nor a restart
  // has harmed it.
  ASSERT_EQ(client().Put("/users/u1.json", R"({"name":"Ann"})", "application/json")->status, 200);

  struct Case {
    const char* name;
    const char* method;
    std::string path;
    std::string body;
    int status;
  };
  // The depth that counts is the path plus the nesting of the body, and 64 is the last accepted.
  // Four segments with 60 objects make 64 and pass; 61 make 65 and fail. A push adds a key of its
  // own, so 64 segments become 65. For a patch the segments inside the key count too: /p/q with
  // c/d is four. The GET passes at 70 because it stores nothing.
  const Case cases[] = {
      {"put at 70 segments", "PUT", segments(70), "1", 400},
      {"put at 65 segments", "PUT", segments(65), "1", 400},
      {"put at 64 segments", "PUT", segments(64), "1", 200},
      {"body 61 deep under 4 segments", "PUT", "/a/b/c/d.json", nested(61), 400},
      {"body 60 deep under 4 segments", "PUT", "/a/b/c/d.json", nested(60), 200},
      {"body past the reader's nesting", "PUT", "/x.json", nested(65), 400},
      {"push one level past", "POST", segments(64), "1", 400},
      {"patch key of 50000 segments", "PATCH", "/users.json", "{\"" + longKey(50000) + "\":1}", 400},
      {"patch key of 20000 segments", "PATCH", "/users.json", "{\"" + longKey(20000) + "\":1}", 400},
      {"patch key and body past the limit", "PATCH", "/p/q.json", "{\"c/d\":" + nested(61) + "}", 400},
      {"patch key and body at the limit", "PATCH", "/p/q.json", "{\"c/d\":" + nested(60) + "}", 200},
      {"delete at 70 segments", "DELETE", segments(70), "", 400},
      {"get at 70 segments", "GET", segments(70), "", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case because the server is restarted at the end of the loop, and client()
    // reads the current port_.
    auto http = client();
    const Variant before = server_->tree();
    auto res = send(http, c.method, c.path, c.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    // A refusal must carry a JSON object with "error" and leave the tree exactly as it was before
    // the request.
    if (c.status != 200) {
      Variant error;
      ASSERT_TRUE(services::fromJson(res->body, error));
      EXPECT_TRUE(error.map().count("error"));
      EXPECT_EQ(server_->tree(), before);
    }
    EXPECT_EQ(http.Get("/users/u1/name.json")->body, "\"Ann\"") << "still answering";

    // The restart follows refused cases as well as accepted ones, so a write that was refused in
    // memory but reached the disk would show up here.
    const Variant saved = server_->tree();
    stopServer();
    startServer();
    EXPECT_EQ(server_->tree(), saved) << "a restart loads what was saved";
  }
}

TEST_F(HostileInputTest, OnlyRequestsForThisServersOwnAddressAreServed) {
  auto http = client();
  const std::string own = "127.0.0.1:" + std::to_string(port_);
  struct Case {
    const char* name;
    httplib::Headers headers;
    int status;
  };
  // Both the name and the port must match. A Host given here is sent in place of the one the
  // client would fill in, which is how a rebound DNS name looks to the server. A request without
  // an Origin is accepted, but the literal "null" is refused.
  const Case cases[] = {
      {"plain client", {}, 200},
      {"localhost", {{"Host", "localhost:" + std::to_string(port_)}}, 200},
      {"same origin", {{"Origin", "http://" + own}}, 200},
      {"rebound host name", {{"Host", "evil.example:" + std::to_string(port_)}}, 403},
      {"own address, other port", {{"Host", "127.0.0.1:1"}}, 403},
      {"cross-site origin", {{"Origin", "http://evil.example"}}, 403},
      {"origin with another port", {{"Origin", "http://127.0.0.1:1"}}, 403},
      {"opaque origin", {{"Origin", "null"}}, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Variant before = server_->tree();
    auto write = send(http, "PUT", "/users/u1/money.json", "5", c.headers);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->status, c.status);
    // Reads are held to the same rule as writes, so a foreign origin gets an error in place of the
    // data.
    auto read = send(http, "GET", "/users/u1/money.json", "", c.headers);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, c.status);
    if (c.status != 200) {
      EXPECT_EQ(server_->tree(), before);
      EXPECT_NE(read->body.find("error"), std::string::npos);
    }
  }
}

class FullTreeTest : public HostileInputTest {
 protected:
  localserver::Options options() override {
    localserver::Options o = HostileInputTest::options();
    // 65,536 bytes, small enough for a few 20 KB texts to fill. The other settings come from the
    // parent fixture.
    o.maxTreeBytes = 64 * 1024;
    return o;
  }
};

TEST_F(FullTreeTest, AWritePastTheSizeLimitGets507AndChangesNothing) {
  auto http = client();
  // 20,002 bytes with its quotes. Three of these and their keys stay just above 60,000, under the
  // limit of 65,536, and a fourth would pass 80,000.
  const std::string big = "\"" + std::string(20000, 'm') + "\"";
  ASSERT_EQ(http.Put("/chat/a.json", big, "application/json")->status, 200);
  ASSERT_EQ(http.Put("/chat/b.json", big, "application/json")->status, 200);
  ASSERT_EQ(http.Put("/chat/c.json", big, "application/json")->status, 200);
  const Variant before = server_->tree();
  for (const char* method : {"PUT", "POST", "PATCH"}) {
    SCOPED_TRACE(method);
    const std::string body = std::string(method) == "PATCH" ? "{\"d\":" + big + "}" : big;
    // PUT replaces all of /chat, so a single text would shrink the tree. It needs four of them to
    // go over, while POST and PATCH only have to add one to the three already there.
    auto res = send(http, method, "/chat.json",
                    std::string(method) == "PUT"
                        ? "{\"x\":" + big + "," + "\"y\":" + big + ",\"z\":" + big + ",\"w\":" + big + "}"
                        : body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 507);
    EXPECT_EQ(server_->tree(), before);
  }
  // Writes that shrink the tree, or keep it within the limit, still go through.
  EXPECT_EQ(http.Put("/chat/a.json", "\"short\"", "application/json")->status, 200);
  // With a cut down to "short", b, c and this new text again come to about 60,000 bytes and fit.
  EXPECT_EQ(http.Post("/chat.json", big, "application/json")->status, 200);
  stopServer();
  startServer();
  // The children are a, b, c and the one pushed, so the refused writes left nothing on disk.
  EXPECT_EQ(server_->tree().map().at("chat").map().size(), 4u);
}

TEST_F(FullTreeTest, TheLimitCountsTheTreeAsSavedAndHoldsUnderConcurrentWrites) {
  auto http = client();
  // Control characters take six bytes each in JSON: 12,000 of them pass a 64 KB tree.
  std::string escaped = "\"";
  for (int i = 0; i < 12000; ++i) {
    escaped += "\\u0001";
  }
  escaped += "\"";
  EXPECT_EQ(http.Put("/chat/control.json", escaped, "application/json")->status, 507);

  // Sixteen writers at once, each with 10 KB: only those that fit are taken.
  constexpr int kWriters = 16;
  // Releases all writers together so that their size checks overlap. If checking and writing were
  // separate steps, several could count on the same free space. Sixteen texts come to 160,000
  // bytes, and at most six fit.
  std::barrier start(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    // i is captured by value because the loop goes on changing it while the threads run.
    writers.emplace_back([&, i] {
      httplib::Client own("127.0.0.1", port_);
      start.arrive_and_wait();
      // The response is ignored because which writers get in depends on timing. Only the total
      // afterwards is checked.
      own.Put("/chat/w" + std::to_string(i) + ".json", "\"" + std::string(10000, 'w') + "\"",
              "application/json");
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
  EXPECT_LE(services::toJson(server_->tree()).size(), size_t{64} * 1024);
  stopServer();
  // The extra 100 bytes leave room for the wrapper around the saved tree, with its format number
  // and checksum, which takes 63.
  EXPECT_LE(std::filesystem::file_size(dataDir_ / "database.json"), size_t{64} * 1024 + 100);
}

class SlowClientTest : public HostileInputTest {
 protected:
  localserver::Options options() override {
    localserver::Options o = HostileInputTest::options();
    o.requestThreads = 4;
    // A client has 1.5 s to finish its request head.
    o.requestHeadDeadline = std::chrono::milliseconds(1500);
    return o;
  }
};

TEST_F(SlowClientTest, ClientsSendingTheirHeadsSlowlyHoldNoThreadAndAreCutOff) {
  // Twice as many trickling clients as request threads, one byte every 100 ms.
  std::vector<std::unique_ptr<RawSocket>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawSocket>(port_));
    // One byte each, so that all eight requests have begun before the others are sent.
    ASSERT_TRUE(slow.back()->send("G"));
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    const std::string rest =
        "ET /users.json HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\nX-Slow: ";
    // The text continues the "G" already sent. Once it runs out, each round adds an x to the
    // X-Slow value, so the blank line that ends a head never comes. 200 rounds take about 20 s,
    // far past the deadline.
    for (size_t i = 0; trickling && i < 200; ++i) {
      for (auto& socket : slow) {
        socket->send(std::string(1, i < rest.size() ? rest[i] : 'x'));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Joins the thread even when an ASSERT returns early, since destroying a joinable std::thread
  // ends the program. Being declared last it is destroyed first, so the thread has stopped before
  // its sockets go.
  struct Stop {
    std::atomic<bool>& flag;
    std::thread& thread;
    ~Stop() {
      flag = false;
      thread.join();
    }
  } stop{trickling, trickle};
  // Others are served meanwhile.
  auto http = client();
  // Shorter than the usual 20 s, so a request stuck behind the slow clients fails here.
  http.set_read_timeout(3, 0);
  for (int i = 0; i < 8; ++i) {
    auto res = http.Put("/users/u" + std::to_string(i) + ".json", "1", "application/json");
    ASSERT_TRUE(res) << "request " << i;
    EXPECT_EQ(res->status, 200);
  }
  // And the slow ones are answered 408 once their time is up.
  for (auto& socket : slow) {
    EXPECT_TRUE(socket->readUntil("\r\n\r\n"));
    // rfind from position 0 is a prefix test: the answer must start with this status line.
    EXPECT_EQ(socket->received().rfind("HTTP/1.1 408", 0), 0u) << socket->received();
  }
}

TEST_F(HostileInputTest, ASecondServerOnTheSameFolderRefusesToStart) {
  auto http = client();
  ASSERT_EQ(http.Put("/k.json", "1", "application/json")->status, 200);
  localserver::Options second = options();
  // Port 0 lets the system pick a free one, so the start can fail over the folder but not over a
  // port in use.
  second.port = 0;
  localserver::LocalServer other(second);
  EXPECT_FALSE(other.start());
  EXPECT_NE(other.startError().find("another local server"), std::string::npos) << other.startError();
  EXPECT_EQ(http.Put("/k.json", "2", "application/json")->status, 200) << "the first keeps serving";
  stopServer();
  localserver::LocalServer after(second);
  EXPECT_TRUE(after.start()) << "the folder is free once the first has stopped";
  // The value is 2, written after the second server was turned away, so the failed start did not
  // disturb the first one's data.
  EXPECT_EQ(after.tree(), services::Variant(Variant::Map{{"k", Variant(2)}}));
}

TEST_F(HostileInputTest, ABurstOf64NewConnectionsIsServedWhole) {
  constexpr int kClients = 64;
  // Holds every thread until all 64 are ready, so the connections arrive as one burst.
  std::barrier start(kClients);
  std::atomic<int> served{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      httplib::Client http("127.0.0.1", port_);
      // 0.9 s, just under that retry, so a dropped connection counts as a failure and is not
      // hidden by a late success.
      http.set_connection_timeout(0, 900000);  // a refused connection is retried only after 1 s
      start.arrive_and_wait();
      auto res = http.Put("/burst/c" + std::to_string(i) + ".json", "1", "application/json");
      if (res && res->status == 200) {
        ++served;
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(served.load(), kClients);
  // Each client writes its own key, so the tree must hold as many children as there were
  // successful answers.
  EXPECT_EQ(server_->tree().map().at("burst").map().size(), static_cast<size_t>(kClients));
}
