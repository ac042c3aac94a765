// HttpClientTest.cpp - the HTTP client against a cpp-httplib server on 127.0.0.1.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/platform/CurlLibrary.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

using namespace engine;

namespace {

// A loopback server on a free port, serving a few fixed routes.
class LoopbackServer {
 public:
  // The routes are registered before the listening thread starts, so no request can meet a
  // half-filled table. Binding to any free port lets several runs share the machine, and url()
  // puts the chosen port into the address. The constructor returns only once the server reports
  // that it is running, so a test may send at once.
  LoopbackServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello body", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    server_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Voq"),
                      "text/plain");
    });
    server_.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      // The explicit length of 4 keeps the leading zero byte. Built from the literal alone, the
      // string would end at that byte and the body would be empty.
      res.set_content(std::string("\0\1\2\xff", 4), "application/octet-stream");
    });
    // Holds the reply until the destructor sets released_, or for 5 seconds at most. The client's
    // time-out tests rely on this delay being much longer than their own limits.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(slowMutex_);
      slowRelease_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The flag is set under the mutex and announced before the server is stopped, so a handler still
  // waiting in /slow wakes up and finishes. Without that, the join could last until the handler's
  // 5 seconds are over.
  ~LoopbackServer() {
    {
      std::lock_guard<std::mutex> lock(slowMutex_);
      released_ = true;
    }
    slowRelease_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex slowMutex_;
  std::condition_variable slowRelease_;
  // Guarded by slowMutex_. As the wait tests it as its predicate, a handler that starts waiting
  // after the notification still returns at once.
  bool released_ = false;
};

// Stands for the game thread: posted closures wait here until the test runs them.
class PostedQueue {
 public:
  // May run on a thread other than the test's, so the queue is touched only under the lock.
  void post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
    cv_.notify_all();
  }
  // Waits for n posts, then runs them on the calling thread.
  bool runWhenPosted(size_t n) {
    std::vector<std::function<void()>> ready;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // More than n posts also satisfy the wait. After 10 seconds without enough posts it gives up
      // and returns false, so a lost reply fails the test instead of hanging it.
      if (!cv_.wait_for(lock, std::chrono::seconds(10), [&] { return queue_.size() >= n; })) return false;
      // Takes the whole queue, including posts beyond n, and leaves it empty for the next call.
      ready.swap(queue_);
    }
    // The closures run after the lock is released, so one that posts again does not deadlock on
    // the mutex.
    for (auto& fn : ready) fn();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::function<void()>> queue_;
};

// What the response callback saw, copied out so that a test can check it after the callback has
// returned. The called flag tells a reply that was dropped from one that reported a failure.
struct Reply {
  bool called = false;
  bool succeed = false;
  long code = 0;
  std::string body;
  std::string error;
  std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dropping the old client first means that time-outs and posters set by an earlier test do not
    // carry over to this one.
    HttpClient::destroyInstance();
    HttpClient::getInstance()->setPoster([this](std::function<void()> fn) { posted_.post(std::move(fn)); });
  }
  // The poster holds a pointer to this fixture. TearDown runs before the members are destroyed, so
  // the client is gone before posted_ and server_ are.
  void TearDown() override { HttpClient::destroyInstance(); }

  // Builds a request without sending it, so a test can still change its URL, owner or time-out.
  // The callback writes through a reference: the Reply must live until the callback has run or can
  // no longer run.
  std::shared_ptr<HttpRequest> get(const std::string& path, Reply& reply,
                                   std::vector<std::string> headers = {}) {
    auto request = std::make_shared<HttpRequest>();
    request->setUrl(server_.url(path));
    request->setHeaders(headers);
    request->setResponseCallback([&reply](HttpRequest*, HttpResponse* response) {
      reply.called = true;
      reply.succeed = response->isSucceed();
      reply.code = response->getResponseCode();
      reply.body = response->getResponseDataString();
      reply.error = response->getErrorBuffer();
      reply.thread = std::this_thread::get_id();
    });
    return request;
  }

  LoopbackServer server_;
  PostedQueue posted_;
};

TEST_F(HttpClientTest, RepliesCarryStatusAndBodyAndRunWhereThePosterRunsThem) {
  struct Case {
    const char* path;
    bool succeed;
    long code;
    std::string body;
  };
  // A 404 counts as not succeeded, but its code and body must still reach the callback. The binary
  // case shows that zero and non-ASCII bytes survive the way into a string.
  const Case cases[] = {
      {"/hello", true, 200, "hello body"},
      {"/missing", false, 404, "nope"},
      {"/binary", true, 200, std::string("\0\1\2\xff", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Reply reply;
    HttpClient::getInstance()->send(get(c.path, reply));
    ASSERT_TRUE(posted_.runWhenPosted(1));
    ASSERT_TRUE(reply.called);
    EXPECT_EQ(reply.succeed, c.succeed);
    EXPECT_EQ(reply.code, c.code);
    EXPECT_EQ(reply.body, c.body);
    // The closure was run by runWhenPosted() on this thread, so a callback made directly from a
    // worker would show another thread id here.
    EXPECT_EQ(reply.thread, std::this_thread::get_id());
  }
}

// RTLD_NOLOAD returns a handle only when the library is already in the process, so asking does not
// itself load it.
bool curlIsLoaded() { return dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD) != nullptr; }

// Each in a fresh process: whether libcurl is loaded is the process's state.
TEST_F(HttpClientTest, LibcurlIsLoadedByTheFirstRequestNotByTheStartOrTheClient) {
  // The threadsafe style starts the test binary again for the child instead of only forking. The
  // child therefore has its own server thread, and no library loaded by an earlier test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (curlIsLoaded()) {
          // Each early exit prints its own message, so a failed match shows at which stage the
          // library came in.
          std::fprintf(stderr, "loaded at the start\n");
          std::exit(1);
        }
        HttpClient::getInstance()->setTimeoutsMs(5000, 5000);
        if (curlIsLoaded()) {
          std::fprintf(stderr, "loaded by the client\n");
          std::exit(1);
        }
        Reply reply;
        HttpClient::getInstance()->send(get("/hello", reply));
        const bool answered = posted_.runWhenPosted(1) && reply.succeed && reply.body == "hello body";
        std::fprintf(stderr, "answered %d loaded %d\n", answered, curlIsLoaded());
        std::exit(answered && curlIsLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "answered 1 loaded 1");
}

TEST_F(HttpClientTest, WithoutLibcurlEveryRequestFailsSayingWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setCurlLibraryFileForTests("libcurl-absent.so.4");
        for (int i = 0; i < 2; ++i) {
          // Two rounds, because the second request must give the same reason as the first and not
          // just an empty failure.
          Reply reply;
          HttpClient::getInstance()->send(get("/hello", reply));
          // The code is -1 and not an HTTP status, since no server has answered.
          if (!posted_.runWhenPosted(1) || reply.succeed || reply.code != -1) std::exit(1);
          std::fprintf(stderr, "reply: %s\n", reply.error.c_str());
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "http: libcurl \\(libcurl-absent.so.4\\) cannot be loaded: [^\n]*; every request fails\n"
      "(.|\n)*reply: libcurl \\(libcurl-absent.so.4\\) cannot be loaded"
      "(.|\n)*reply: libcurl \\(libcurl-absent.so.4\\) cannot be loaded");
}

// The route joins both header values with a bar, so one comparison covers them. The semicolon and
// the blank inside the first value must arrive unchanged.
TEST_F(HttpClientTest, SendsHeaderLines) {
  Reply reply;
  HttpClient::getInstance()->send(
      get("/headers", reply, {"Content-Type: application/json; charset=utf-8", "X-Voq: 42"}));
  ASSERT_TRUE(posted_.runWhenPosted(1));
  EXPECT_EQ(reply.body, "application/json; charset=utf-8|42");
}

TEST_F(HttpClientTest, TimeOutIsAFailedReplyWithAnError) {
  // Both limits are far below the 5 seconds for which /slow holds its answer, so the client gives
  // up first and the text "late" must not show up in the body.
  HttpClient::getInstance()->setTimeoutsMs(1000, 300);
  Reply reply;
  HttpClient::getInstance()->send(get("/slow", reply));
  ASSERT_TRUE(posted_.runWhenPosted(1));
  EXPECT_TRUE(reply.called);
  EXPECT_FALSE(reply.succeed);
  EXPECT_TRUE(reply.body.empty());
  EXPECT_FALSE(reply.error.empty());
}

TEST_F(HttpClientTest, ARequestsOwnTimeOutHoldsWhateverTheClientAllows) {
  // The client would wait a minute; this one request gives up after 300 ms, the next keeps the
  // client's limit and is answered.
  HttpClient::getInstance()->setTimeoutsMs(60000, 60000);
  Reply silent;
  std::shared_ptr<HttpRequest> request = get("/slow", silent);
  request->setTimeoutMs(300);
  const auto start = std::chrono::steady_clock::now();
  HttpClient::getInstance()->send(request);
  ASSERT_TRUE(posted_.runWhenPosted(1));
  // The bound equals the time /slow waits by itself. Staying under it shows that the request's own
  // 300 ms ended the transfer, not the late answer or the client's minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(silent.succeed);
  EXPECT_FALSE(silent.error.empty());

  Reply answered;
  HttpClient::getInstance()->send(get("/headers", answered, {"X-Voq: 1"}));
  ASSERT_TRUE(posted_.runWhenPosted(1));
  EXPECT_TRUE(answered.succeed);
}

TEST_F(HttpClientTest, RefusedConnectionAndForeignSchemeFail) {
  // The second address names a local file: an empty body shows that nothing was read from it.
  for (const std::string& url : {std::string("http://127.0.0.1:1/x"), std::string("file:///etc/hostname")}) {
    SCOPED_TRACE(url);
    Reply reply;
    auto request = get("/", reply);
    // Replaces the loopback address that get() filled in, while the callback stays attached.
    request->setUrl(url);
    HttpClient::getInstance()->send(request);
    ASSERT_TRUE(posted_.runWhenPosted(1));
    EXPECT_TRUE(reply.called);
    EXPECT_FALSE(reply.succeed);
    EXPECT_TRUE(reply.body.empty());
  }
}

TEST_F(HttpClientTest, ReplyWhoseOwnerIsGoneIsDropped) {
  Reply reply;
  auto owner = std::make_shared<int>(1);
  auto request = get("/hello", reply);
  // The check holds only a weak pointer, since a shared one would keep the owner alive and the
  // reply would not be dropped.
  request->setOwnerAlive([weak = std::weak_ptr<int>(owner)] { return !weak.expired(); });
  HttpClient::getInstance()->send(request);
  // With the test's own reference gone, the client has to keep the request alive until the reply
  // is handled.
  request.reset();
  owner.reset();  // the scene leaves before the reply is handled
  // A post is still expected here: the closure arrives and runs, but does not call the callback.
  ASSERT_TRUE(posted_.runWhenPosted(1));
  EXPECT_FALSE(reply.called);
}

TEST_F(HttpClientTest, ShutdownWithARequestInFlightIsClean) {
  Reply reply;
  HttpClient::getInstance()->send(get("/slow", reply));
  // Gives the request time to reach /slow, so that the client is most likely destroyed in the
  // middle of the transfer. TearDown then destroys it a second time, which must also work with no
  // client left.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  HttpClient::destroyInstance();  // aborts the transfer and joins the workers
  EXPECT_FALSE(reply.called);
}

// Through the real game-thread queue: the reply runs inside a Director frame, and a reply for a
// node that has been freed meanwhile is dropped.
TEST_F(HttpClientTest, RepliesRunInADirectorFrameAndAFreedOwnersReplyIsDropped) {
  Director::getInstance()->resetForTests();
  // Posts to the scheduler queue as the default does, counting what was handed over.
  std::atomic<int> posted{0};
  // The count goes up only after the closure is in the scheduler's queue, so when it reads 2 both
  // replies are waiting for the next frame.
  HttpClient::getInstance()->setPoster([&posted](std::function<void()> fn) {
    Director::getInstance()->getScheduler()->performFunctionInGameThread(std::move(fn));
    ++posted;
  });
  Reply kept, dropped;
  Node* alive = Node::create();
  alive->retain();
  Node* gone = Node::create();
  gone->retain();
  Director::getInstance()->mainLoop(0.0f);  // the frame's pool lets go: only our references are left
  auto first = get("/hello", kept);
  first->setOwner(alive);
  auto second = get("/hello", dropped);
  second->setOwner(gone);
  HttpClient::getInstance()->send(first);
  HttpClient::getInstance()->send(second);
  gone->release();  // freed now, before its reply arrives
  // Polls for about 5 seconds or a little more without running a frame, which keeps both closures
  // in the queue for the check that follows.
  for (int i = 0; i < 5000 && posted < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(posted, 2);
  EXPECT_FALSE(kept.called);  // nothing runs outside a frame
  // One frame handles both closures: the first calls its callback, the second finds its node gone.
  Director::getInstance()->mainLoop(1.0f / 60.0f);
  EXPECT_TRUE(kept.called);
  EXPECT_EQ(kept.thread, std::this_thread::get_id());
  EXPECT_EQ(kept.body, "hello body");
  EXPECT_FALSE(dropped.called);
  alive->release();
  Director::getInstance()->resetForTests();
}

}  // namespace
