// DatabaseClientHostileTest.cpp - the database client against a server that sends events it
// cannot use (a key of 50,000 segments, data nested past the reader's limit): it survives, keeps
// its last good value, backs off as for a dropped stream, and takes later values.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/base/Log.h"
#include "services/app/Json.h"
#include "services/database/Database.h"
#include "tests/services/Waiting.h"

using namespace services;
using namespace services::database;

namespace {

std::string event(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

}  // namespace

TEST(DatabaseClientHostileTest, AnEventTooDeepToUseIsSurvivedAndLaterValuesArrive) {
  std::string deepKey = "k";
  for (int i = 1; i < 50000; ++i) {
    deepKey += "/k";
  }
  std::string deepData = "1";
  for (int i = 0; i < 70; ++i) {
    deepData = "{\"x\":" + deepData + "}";
  }
  std::atomic<int> connections{0};
  std::atomic<bool> stopping{false};
  httplib::Server fake;
  fake.Get("/room.json", [&](const httplib::Request&, httplib::Response& res) {
    const int n = ++connections;
    res.set_chunked_content_provider(
        "text/event-stream", [&, n, sent = false](size_t, httplib::DataSink& sink) mutable {
          if (stopping) {
            return false;
          }
          if (!sent) {
            sent = true;
            std::string text;
            if (n == 1) {
              text = event("put", R"({"path":"/","data":{"a":1}})") +
                     event("patch", "{\"path\":\"/\",\"data\":{\"" + deepKey + "\":1}}");
            } else if (n == 2) {
              text = event("put", "{\"path\":\"/" + deepKey + "\",\"data\":1}");
            } else if (n == 3) {
              text = event("put", "{\"path\":\"/\",\"data\":" + deepData + "}");
            } else {
              text = event("put", R"({"path":"/","data":{"a":2}})");
            }
            return sink.write(text.data(), text.size());
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return true;
        });
  });
  const int port = fake.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { fake.listen_after_bind(); });

  ConnectionOptions options;
  options.reconnectMin = std::chrono::milliseconds(20);
  options.reconnectMax = std::chrono::milliseconds(2000);
  std::unique_ptr<Database> database = Database::Connect("http://127.0.0.1:" + std::to_string(port), options);
  struct Values : ValueListener {
    void OnValueChanged(const DataSnapshot& snapshot) override { values.add(snapshot.value()); }
    void OnCancelled(const Error&, const char*) override { cancelled = true; }
    Collected<Variant> values;
    std::atomic<bool> cancelled{false};
  } listener;
  DatabaseReference room = database->GetReference("room");
  room.AddValueListener(&listener);

  const Variant two(Variant::Map{{"a", Variant(2)}});
  ASSERT_TRUE(listener.values.waitFor(
      [&](const std::vector<Variant>& all) { return !all.empty() && all.back() == two; }));
  EXPECT_EQ(listener.values.items(), (std::vector<Variant>{Variant(Variant::Map{{"a", Variant(1)}}), two}))
      << "nothing from the unusable events reached the listener";
  EXPECT_FALSE(listener.cancelled);
  const int used = connections;
  EXPECT_EQ(used, 4) << "one connection per unusable event, then it stays";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(connections.load(), used);

  room.RemoveValueListener(&listener);
  database.reset();
  stopping = true;
  fake.stop();
  serving.join();
}

TEST(DatabaseClientHostileTest, UnusableEventsBackOffLikeADroppedStream) {
  std::string deepKey = "k";
  for (int i = 1; i < 20000; ++i) {
    deepKey += "/k";
  }
  std::atomic<int> connections{0};
  httplib::Server fake;
  fake.Get("/room.json", [&](const httplib::Request&, httplib::Response& res) {
    ++connections;
    // Every connection opens with a good value, then sends an event the client cannot use.
    res.set_content(event("put", R"({"path":"/","data":{"a":1}})") +
                        event("put", "{\"path\":\"/" + deepKey + "\",\"data\":1}"),
                    "text/event-stream");
  });
  const int port = fake.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { fake.listen_after_bind(); });

  Collected<std::string> lines;
  const engine::LogSink previous = engine::setLogSink([&](const std::string& line) { lines.add(line); });
  ConnectionOptions options;
  options.reconnectMin = std::chrono::milliseconds(50);
  options.reconnectMax = std::chrono::milliseconds(5000);
  std::unique_ptr<Database> database = Database::Connect("http://127.0.0.1:" + std::to_string(port), options);
  struct Values : ValueListener {
    void OnValueChanged(const DataSnapshot& snapshot) override { values.add(snapshot.value()); }
    void OnCancelled(const Error&, const char*) override {}
    Collected<Variant> values;
  } listener;
  DatabaseReference room = database->GetReference("room");
  room.AddValueListener(&listener);
  ASSERT_TRUE(listener.values.waitForCount(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  // Pauses of 50, 100, 200, 400, 800 ms: about six connections in two seconds, not forty.
  EXPECT_LE(connections.load(), 8);
  EXPECT_EQ(listener.values.items().size(), 1u) << "the same good value is not delivered again";
  room.RemoveValueListener(&listener);
  database.reset();
  engine::setLogSink(previous);
  const std::vector<std::string> logged = lines.items();
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& line) { return line.find("too deep") != std::string::npos; }),
            1)
      << "the unusable event is logged once, not on every reconnect";
  fake.stop();
  serving.join();
}
