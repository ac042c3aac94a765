// StreamLimitsTest.cpp - event streams under heavy or careless use: they never take the threads
// that answer requests, their number is capped, a client that went away is noticed within a
// few seconds, and a client that stops reading is cut off before its events pile up.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <vector>

#include "services/database/Database.h"
#include "tests/services/RawSocket.h"
#include "tests/services/ServerFixture.h"
#include "tests/services/Waiting.h"

using namespace services;
using namespace services::database;

class StreamLimitsTest : public ServerFixture {
 protected:
  localserver::Options options() override {
    localserver::Options o = ServerFixture::options();
    o.requestThreads = 2;
    o.maxStreams = 6;
    o.streamProbeInterval = std::chrono::milliseconds(200);
    o.streamBacklogBytes = 256 * 1024;
    return o;
  }
  std::unique_ptr<RawSocket> listener(const std::string& path) {
    auto socket = std::make_unique<RawSocket>(port_);
    EXPECT_TRUE(socket->listen(path, port_));
    return socket;
  }
};

TEST_F(StreamLimitsTest, StreamsLeaveTheRequestThreadsFreeAndAreCapped) {
  std::vector<std::unique_ptr<RawSocket>> streams;
  for (int i = 0; i < 6; ++i) {
    streams.push_back(listener("/chatRoom1.json"));
    ASSERT_TRUE(streams.back()->readUntil("event: put")) << "stream " << i;
  }
  // Six streams, two request threads: requests are still answered at once.
  httplib::Client http("127.0.0.1", port_);
  http.set_read_timeout(2, 0);
  for (int i = 0; i < 5; ++i) {
    auto res = http.Put("/chatRoom1/m" + std::to_string(i) + ".json", "\"hi\"", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  ASSERT_TRUE(streams[0]->readUntil("/m4"));

  auto refused = listener("/chatRoom1.json");
  ASSERT_TRUE(refused->readUntil("\r\n\r\n"));
  EXPECT_EQ(refused->received().rfind("HTTP/1.1 503", 0), 0u) << refused->received();

  // Clients that went away are noticed within a few seconds, and their places come free.
  const auto closedAt = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    streams[i]->close();
  }
  ASSERT_TRUE(eventually([&] { return server_->openStreams() == 3; }));
  EXPECT_LT(std::chrono::steady_clock::now() - closedAt, std::chrono::seconds(3));
  auto again = listener("/chatRoom1.json");
  EXPECT_TRUE(again->readUntil("event: put"));
}

TEST_F(StreamLimitsTest, AClientThatStopsReadingIsCutOffAndOthersKeepTheirValues) {
  // Takes its first event, then never reads again, with a small receive buffer.
  RawSocket stalled(port_, 4096);
  ASSERT_TRUE(stalled.listen("/chatRoom1.json", port_));
  ASSERT_TRUE(stalled.readUntil("event: put"));

  ConnectionOptions fast;
  fast.reconnectMin = std::chrono::milliseconds(20);
  fast.reconnectMax = std::chrono::milliseconds(200);
  std::unique_ptr<Database> database = Database::Connect(url(), fast);
  struct Latest : ValueListener {
    void OnValueChanged(const DataSnapshot& snapshot) override { values.add(snapshot.value()); }
    void OnCancelled(const Error&, const char*) override {}
    Collected<Variant> values;
  } latest;
  DatabaseReference room = database->GetReference("chatRoom1");
  room.AddValueListener(&latest);
  ASSERT_TRUE(latest.values.waitForCount(1));

  httplib::Client http("127.0.0.1", port_);
  std::string last;
  for (int i = 0; i < 100; ++i) {
    last = "\"" + std::string(100 * 1024, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\"";
    ASSERT_EQ(http.Put("/chatRoom1/m.json", last, "application/json")->status, 200);
  }
  EXPECT_TRUE(eventually([&] { return server_->streamsOverrun() >= 1; }));
  EXPECT_TRUE(eventually([&] { return server_->openStreams() == 1; })) << "only the reading client is left";
  const Variant expected(Variant::Map{{"m", Variant(last.substr(1, last.size() - 2))}});
  EXPECT_TRUE(latest.values.waitFor(
      [&](const std::vector<Variant>& all) { return !all.empty() && all.back() == expected; }));
  room.RemoveValueListener(&latest);
}

class StreamMemoryTest : public StreamLimitsTest {
 protected:
  localserver::Options options() override {
    localserver::Options o = StreamLimitsTest::options();
    o.maxStreams = 16;
    o.streamBacklogBytes = size_t{64} << 20;  // only the bound on all streams together is met here
    o.streamMemoryBytes = size_t{2} << 20;
    return o;
  }
  static std::string bigValue(char fill) { return "\"" + std::string(600 * 1024, fill) + "\""; }
};

TEST_F(StreamMemoryTest, StreamsShareOneOpeningValueAndAreCutOffPastTheirBoundTogether) {
  httplib::Client http("127.0.0.1", port_);
  ASSERT_EQ(http.Put("/big.json", bigValue('a'), "application/json")->status, 200);
  std::vector<std::unique_ptr<RawSocket>> stalled;
  for (int i = 0; i < 12; ++i) {
    stalled.push_back(std::make_unique<RawSocket>(port_, 4096));
    ASSERT_TRUE(stalled.back()->listen("/big.json", port_));
    ASSERT_TRUE(stalled.back()->readUntil("event: put")) << "stream " << i;
  }
  // Twelve streams opening on one value hold one copy of it, not twelve.
  EXPECT_EQ(server_->openStreams(), 12u);
  EXPECT_LT(server_->streamBytesHeld(), size_t{1} << 20);

  // New values pile up behind the clients that do not read, until all streams together pass
  // their bound: those behind are closed, and their memory goes.
  for (char fill = 'b'; fill < 'h'; ++fill) {
    ASSERT_EQ(http.Put("/big.json", bigValue(fill), "application/json")->status, 200);
  }
  EXPECT_TRUE(eventually([&] { return server_->openStreams() == 0; }));
  EXPECT_GE(server_->streamsOverrun(), 1u);
  EXPECT_TRUE(eventually([&] { return server_->streamBytesHeld() == 0; }));
  // A client that comes now gets the latest value.
  auto fresh = listener("/big.json");
  EXPECT_TRUE(fresh->readUntil(std::string(1000, 'g')));
}
