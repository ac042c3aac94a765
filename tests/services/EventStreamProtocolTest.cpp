// EventStreamProtocolTest.cpp - the client's reading of the event-stream protocol against a
// scripted server: CRLF lines, comments, keep-alive, patch with removals, auth_revoked (the
// client reconnects and reconciles) and cancel (the listener hears it once and nothing follows).
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "services/database/Database.h"
#include "tests/services/Waiting.h"

using namespace services;
using namespace services::database;

namespace {

// Puts every callback, cancellation included, into one list, so the test can check their order and
// that nothing follows the cancel.
struct Recorder : ChildListener {
  void OnChildAdded(const DataSnapshot& s, const char*) override { events.add("added " + s.key_string()); }
  void OnChildChanged(const DataSnapshot& s, const char*) override {
    events.add("changed " + s.key_string());
  }
  void OnChildMoved(const DataSnapshot& s, const char*) override { events.add("moved " + s.key_string()); }
  void OnChildRemoved(const DataSnapshot& s) override { events.add("removed " + s.key_string()); }
  void OnCancelled(const Error& error, const char* message) override {
    events.add("cancelled " + std::to_string(error) + " " + message);
  }
  Collected<std::string> events;
};

// One script per connection. The first adds a, then a patch split over two data lines, which are
// joined before parsing, adds b and removes a; auth_revoked ends its use. The second starts with b
// and c and then cancels.
const char* const kScripts[] = {
    "event: put\r\ndata: {\"path\":\"/\",\"data\":{\"a\":1}}\r\n\r\n"
    ": a comment line\n\n"
    "event: keep-alive\ndata: null\n\n"
    "event: patch\ndata: {\"path\":\"/\",\n"
    "data: \"data\":{\"b\":2,\"a\":null}}\n\n"
    "event: auth_revoked\ndata: \"credential is no longer valid\"\n\n",
    "event: put\ndata: {\"path\":\"/\",\"data\":{\"b\":2,\"c\":3}}\n\n"
    "event: cancel\ndata: \"Permission denied\"\n\n",
};

}  // namespace

TEST(EventStreamProtocol, ReadsEventsReconnectsOnRevokedAuthAndStopsOnCancel) {
  httplib::Server server;
  std::atomic<int> connections{0};
  std::atomic<bool> closing{false};
  server.Get("/room.json", [&](const httplib::Request& req, httplib::Response& res) {
    EXPECT_EQ(req.get_header_value("Accept"), "text/event-stream");
    // Starts at 0 to index kScripts. A third connection would get no script, only an open stream,
    // and would show up in the count.
    const int index = connections++;
    // Shared, so copies of the provider use one flag and the script is sent once per connection.
    auto sent = std::make_shared<bool>(false);
    res.set_chunked_content_provider("text/event-stream", [&, index, sent](size_t, httplib::DataSink& sink) {
      if (!*sent && index < 2) {
        *sent = true;
        return sink.write(kScripts[index], std::strlen(kScripts[index]));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // hold the stream open
      return !closing.load();
    });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });

  ConnectionOptions options;
  // With pauses of at most 50 ms, a wrong reconnect would fall inside the 100 ms wait below.
  options.reconnectMin = std::chrono::milliseconds(10);
  options.reconnectMax = std::chrono::milliseconds(50);
  auto db = Database::Connect("http://127.0.0.1:" + std::to_string(port), options);
  Recorder recorder;
  db->GetReference("room").AddChildListener(&recorder);
  ASSERT_TRUE(recorder.events.waitForCount(5));
  // In the patch the removal of a is reported before b is added, although b stands first in the
  // text. After the reconnect b is unchanged at 2 and gives no event, so only c is added before
  // the cancellation.
  EXPECT_EQ(recorder.events.items(),
            (std::vector<std::string>{
                "added a", "removed a", "added b", "added c",
                "cancelled " + std::to_string(kErrorPermissionDenied) + " Permission denied"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for a wrong reconnect
  EXPECT_EQ(connections.load(), 2) << "a cancelled stream is not reopened";
  EXPECT_EQ(recorder.events.items().size(), 5u);

  db->GetReference("room").RemoveChildListener(&recorder);
  db.reset();
  // Must be set before the join: the provider keeps an open stream alive until it sees the flag.
  // The server thread uses locals by reference, so it has to end before the test returns.
  closing = true;
  server.stop();
  serving.join();
}
