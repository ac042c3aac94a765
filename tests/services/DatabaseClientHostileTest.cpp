// DatabaseClientHostileTest.cpp - the database client against a server that sends what it cannot use
// (a key of 50,000 segments, data nested past the reader's limit, text that is not UTF-8, a reply
// without end): it skips the event or the record and goes on with the next, keeps its last good
// value, backs off when the server keeps dropping the stream, and refuses an oversized reply.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/base/Log.h"
#include "services/app/Json.h"
#include "services/database/Database.h"
#include "services/database/Http.h"
#include "tests/services/Waiting.h"

using namespace services;
using namespace services::database;

namespace {

// Frames one server-sent event; the blank line at the end is what completes it. event("put", "1")
// gives "event: put", "data: 1" and an empty line.
std::string event(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

// A fake database whose stream at /room.json sends `script(n)` on its n-th connection (from 1), then
// holds the stream open.
class FakeRoom {
 public:
  explicit FakeRoom(std::function<std::string(int)> script) : script_(std::move(script)) {
    server_.Get("/room.json", [this](const httplib::Request&, httplib::Response& res) {
      // Counting before the script runs makes the first connection n = 1, and lets a test see a
      // reopening even if nothing is delivered on it.
      const int n = ++connections;
      // httplib calls the provider again and again until it returns false or the peer goes away.
      // The mutable sent flag belongs to this one response, so each connection gets its script
      // once.
      res.set_chunked_content_provider("text/event-stream",
                                       [this, n, sent = false](size_t, httplib::DataSink& sink) mutable {
                                         // Checked on every call, so an open stream ends within
                                         // about one 20 ms sleep of the destructor setting the
                                         // flag.
                                         if (stopping_) {
                                           return false;
                                         }
                                         if (!sent) {
                                           sent = true;
                                           const std::string text = script_(n);
                                           return sink.write(text.data(), text.size());
                                         }
                                         // Returning true without writing keeps the response open;
                                         // the sleep keeps the server thread from spinning.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         return true;
                                       });
    });
    // Binding happens before the thread starts, so port_ is set and url() is usable as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeRoom() {
    // The flag goes first: a provider that never ended would keep its connection busy, and join()
    // would wait for it.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::atomic<int> connections{0};

 private:
  std::function<std::string(int)> script_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

// The first pause is only 20 ms, so an unwanted reopening shows up well inside the 300 ms the
// tests wait for one.
ConnectionOptions quickOptions() {
  ConnectionOptions options;
  options.reconnectMin = std::chrono::milliseconds(20);
  options.reconnectMax = std::chrono::milliseconds(2000);
  return options;
}

struct Values : ValueListener {
  void OnValueChanged(const DataSnapshot& snapshot) override { values.add(snapshot.value()); }
  void OnCancelled(const Error&, const char*) override { cancelled = true; }
  Collected<Variant> values;
  std::atomic<bool> cancelled{false};
};

// Turns child events into short texts such as "added -a", so a test can compare the whole sequence
// at once. Moves and cancellation are not recorded.
struct Children : ChildListener {
  void OnChildAdded(const DataSnapshot& s, const char*) override { events.add("added " + s.key_string()); }
  void OnChildChanged(const DataSnapshot& s, const char*) override {
    events.add("changed " + s.key_string());
  }
  void OnChildMoved(const DataSnapshot&, const char*) override {}
  void OnChildRemoved(const DataSnapshot& s) override { events.add("removed " + s.key_string()); }
  void OnCancelled(const Error&, const char*) override {}
  Collected<std::string> events;
};

// Collects log lines for as long as it lives, then restores the earlier sink. lines must stay
// declared before previous: members are built in that order, and the initializer of previous
// installs a sink that writes to lines.
struct CapturedLog {
  CapturedLog() : previous(engine::setLogSink([this](const std::string& line) { lines.add(line); })) {}
  ~CapturedLog() { engine::setLogSink(previous); }
  // Counts lines that contain the text, not occurrences, so a line holding it twice counts once.
  long count(const char* part) {
    const std::vector<std::string> all = lines.items();
    return std::count_if(all.begin(), all.end(),
                         [part](const std::string& line) { return line.find(part) != std::string::npos; });
  }
  Collected<std::string> lines;
  engine::LogSink previous;
};

}  // namespace

TEST(DatabaseClientHostileTest, EventsItCannotUseAreSkippedAndTheStreamGoesOn) {
  std::string deepKey = "k";
  // The loop starts at 1 because deepKey already holds one segment: 1 + 49,999 makes 50,000.
  for (int i = 1; i < 50000; ++i) {
    deepKey += "/k";
  }
  std::string deepData = "1";
  // Each pass wraps the text in one more object: after two passes it is {"x":{"x":1}}, after 70 it
  // is 70 levels deep.
  for (int i = 0; i < 70; ++i) {
    deepData = "{\"x\":" + deepData + "}";
  }
  // The four bad events stand between two good ones. a = 2 can only arrive if the client read past
  // all of them on the same stream, since the script is the same for every connection.
  FakeRoom fake([&](int) {
    return event("put", R"({"path":"/","data":{"a":1}})") +
           event("patch", "{\"path\":\"/\",\"data\":{\"" + deepKey + "\":1}}") +
           event("put", "{\"path\":\"/" + deepKey + "\",\"data\":1}") +
           event("put", "{\"path\":\"/\",\"data\":" + deepData + "}") +
           event("patch", R"({"path":"/","data":7})") + event("put", R"({"path":"/","data":{"a":2}})");
  });
  CapturedLog log;
  std::unique_ptr<Database> database = Database::Connect(fake.url(), quickOptions());
  Values listener;
  DatabaseReference room = database->GetReference("room");
  room.AddValueListener(&listener);

  const Variant two(Variant::Map{{"a", Variant(2)}});
  // Waiting for the last value first makes the exact comparison below meaningful: by then every
  // bad event has been passed.
  ASSERT_TRUE(listener.values.waitFor(
      [&](const std::vector<Variant>& all) { return !all.empty() && all.back() == two; }));
  EXPECT_EQ(listener.values.items(), (std::vector<Variant>{Variant(Variant::Map{{"a", Variant(1)}}), two}))
      << "nothing from the unusable events reached the listener";
  EXPECT_FALSE(listener.cancelled);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(fake.connections.load(), 1) << "the same stream went on: no reopening";
  // The three are the put at the deep path, the put with deep data, and the patch whose data is 7
  // and not an object. The patch with the deep key is handled entry by entry, so it is counted by
  // the next check instead.
  EXPECT_EQ(log.count("skipped a"), 3) << "one line per skipped event";
  EXPECT_EQ(log.count("left out 1 unusable"), 1) << "the patch's one entry, too deep";

  // The listener is declared after the database and would be destroyed first, so it is taken off
  // while both still exist.
  room.RemoveValueListener(&listener);
  database.reset();
}

TEST(DatabaseClientHostileTest, ARecordThatIsNotUtf8IsLeftOutAndTheRoomGoesOn) {
  // The room as a server that stored bad bytes sends it on every (re)connection.
  FakeRoom fake([](int) {
    // The first put loses two entries, the value of -b and the key \xFE, while -a and -c stay. The
    // puts to -d and to the bad key are dropped whole. The patch loses -f but keeps -g, whose
    // \xC3\xA1 is valid UTF-8. The last put removes -a.
    return event("put",
                 "{\"path\":\"/\",\"data\":{\"-a\":{\"t\":\"hi\"},\"-b\":{\"t\":\"\xFF\"},\"\xFE\":1,"
                 "\"-c\":{\"t\":\"yo\"}}}") +
           event("put", "{\"path\":\"/-d\",\"data\":{\"t\":\"\xC0\xAF\"}}") +  // overlong
           event("put", "{\"path\":\"/-\xF5\",\"data\":{\"t\":\"ok\"}}") +     // bad key
           event("put", R"({"path":"/-e","data":{"t":"ok"}})") +               //
           event("patch",
                 "{\"path\":\"/\",\"data\":{\"-f\":{\"t\":\"\xED\xA0\x80\"},"  // surrogate
                 "\"-g\":{\"t\":\"fine \xC3\xA1\"}}}") +
           event("put", R"({"path":"/-a","data":null})");
  });
  CapturedLog log;
  std::unique_ptr<Database> database = Database::Connect(fake.url(), quickOptions());
  Children listener;
  DatabaseReference room = database->GetReference("room");
  room.AddChildListener(&listener);

  // Five is the full count: -a and -c from the first put, then -e, -g, and the removal of -a.
  ASSERT_TRUE(listener.events.waitForCount(5)) << "the listener stalled";
  EXPECT_EQ(listener.events.items(),
            (std::vector<std::string>{"added -a", "added -c", "added -e", "added -g", "removed -a"}));
  // Leaves time for a sixth event or a reconnect to appear before the counts are checked again.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(fake.connections.load(), 1);
  EXPECT_EQ(listener.events.items().size(), 5u);
  // Entries dropped from an event that is otherwise used are reported as one line with their
  // number: two for the first put, one for the patch. The two events dropped whole are the "(not
  // UTF-8)" lines.
  EXPECT_EQ(log.count("left out 2 unusable"), 1);
  EXPECT_EQ(log.count("left out 1 unusable"), 1);
  EXPECT_EQ(log.count("(not UTF-8)"), 2);

  room.RemoveChildListener(&listener);
  database.reset();
}

TEST(DatabaseClientHostileTest, AServerThatDropsTheStreamAfterUnusableEventsIsReopenedWithGrowingPauses) {
  std::string deepKey = "k";
  for (int i = 1; i < 20000; ++i) {
    deepKey += "/k";
  }
  std::atomic<int> connections{0};
  httplib::Server fake;
  // set_content sends a complete reply, so the stream ends by itself after the two events and the
  // client has to reconnect each time.
  fake.Get("/room.json", [&](const httplib::Request&, httplib::Response& res) {
    ++connections;
    // Every connection opens with a good value, sends an event the client cannot use, and ends.
    res.set_content(event("put", R"({"path":"/","data":{"a":1}})") +
                        event("put", "{\"path\":\"/" + deepKey + "\",\"data\":1}"),
                    "text/event-stream");
  });
  const int port = fake.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { fake.listen_after_bind(); });

  CapturedLog log;
  ConnectionOptions options;
  // Doubling from 50 ms puts the connections at about 0, 50, 150, 350, 750 and 1550 ms, with the
  // next near 3150. The 5000 ms maximum is never reached here, so it does not flatten the growth.
  options.reconnectMin = std::chrono::milliseconds(50);
  options.reconnectMax = std::chrono::milliseconds(5000);
  std::unique_ptr<Database> database = Database::Connect("http://127.0.0.1:" + std::to_string(port), options);
  Values listener;
  DatabaseReference room = database->GetReference("room");
  room.AddValueListener(&listener);
  ASSERT_TRUE(listener.values.waitForCount(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  // Pauses of 50, 100, 200, 400, 800 ms: about six connections in two seconds, not forty.
  const int used = connections.load();
  // The good value at the start of each connection must not reset the pause; if it did, the client
  // would return every 50 ms. The limit of 8 leaves slack over the expected six.
  EXPECT_LE(used, 8);
  EXPECT_EQ(listener.values.items().size(), 1u) << "the same good value is not delivered again";
  room.RemoveValueListener(&listener);
  database.reset();
  EXPECT_GE(log.count("too deep"), 1);
  EXPECT_LE(log.count("too deep"), used) << "one line per skipped event, no more";
  // The handler refers to locals of this test, so the server thread has to finish before they go.
  // A std::thread destroyed while still joinable would also end the process.
  fake.stop();
  serving.join();
}

TEST(DatabaseClientHostileTest, AReplyLargerThanTheCapIsAFailedRequest) {
  // A JSON text as long as the client keeps reading (bounded here, so a client without a cap ends).
  constexpr size_t kChunk = 1u << 20;
  // Well past the cap plus what loopback socket buffers can hold (tens of MB with autotuning), so
  // the server can only have sent it all to a client that kept reading.
  constexpr size_t kServed = internal::kMaxReplyBytes + (128u << 20);
  std::atomic<size_t> sent{0};
  httplib::Server fake;
  fake.Get("/big.json", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
      // sent doubles as the position in the body: 0 means the opening chunk, and kServed or more
      // means the text is complete.
      const size_t at = sent.load();
      if (at >= kServed) {
        sink.done();
        return true;
      }
      std::string chunk(kChunk, 'x');
      // A quote at the very start and one at the very end make the whole body a single JSON
      // string, so only its size can be the reason for refusing it.
      if (at == 0) chunk.front() = '"';
      // True for exactly one chunk, the last, even if kServed is not a multiple of kChunk.
      if (at + kChunk >= kServed) chunk.back() = '"';
      // Counted before the write, so the total may include a chunk the client never took. That can
      // only make the check against kServed stricter.
      sent += chunk.size();
      // The write fails once the client has closed the connection, and the false ends the
      // provider.
      return sink.write(chunk.data(), chunk.size());
    });
  });
  fake.Get("/small.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("\"" + std::string(1u << 20, 'y') + "\"", "application/json");
  });
  const int port = fake.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { fake.listen_after_bind(); });

  std::unique_ptr<Database> database =
      Database::Connect("http://127.0.0.1:" + std::to_string(port), quickOptions());
  Future<DataSnapshot> big = database->GetReference("big").GetValue();
  ASSERT_TRUE(big.Wait(std::chrono::seconds(60)));
  EXPECT_EQ(big.error(), kErrorNetworkError) << big.error_message();
  EXPECT_LT(sent.load(), kServed) << "the client stopped reading at the cap";

  // Uses the same Database, so it also shows that a refused reply does not block later requests.
  Future<DataSnapshot> small = database->GetReference("small").GetValue();
  ASSERT_TRUE(small.Wait(std::chrono::seconds(20)));
  EXPECT_EQ(small.error(), kErrorNone) << "a reply under the cap is read as before";

  database.reset();
  fake.stop();
  serving.join();
}
