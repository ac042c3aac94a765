// DatabaseClientTest.cpp - the realtime-database client against the local server over real
// HTTP: every verb, snapshots, write order, push keys, and listeners that see a second client's
// writes on SDK threads, also across a dropped stream and a server restart.
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>
#include <thread>

#include "services/app/Json.h"
#include "services/database/Database.h"
#include "tests/services/ServerFixture.h"
#include "tests/services/Waiting.h"

using namespace services;
using namespace services::database;

namespace {

// Short reconnect pauses let the tests that drop streams or restart the server finish quickly. The
// request limits stay in seconds, so a slow machine does not fail a request that would have
// succeeded.
ConnectionOptions fastOptions() {
  ConnectionOptions o;
  o.connectTimeout = std::chrono::milliseconds(2000);
  o.requestTimeout = std::chrono::milliseconds(5000);
  o.reconnectMin = std::chrono::milliseconds(20);
  o.reconnectMax = std::chrono::milliseconds(200);
  o.streamIdleTimeout = std::chrono::milliseconds(3000);
  return o;
}

// Waits for a future; its error code, or -1 when it never completed.
template <typename T>
int errorOf(const Future<T>& future) {
  return future.Wait(kWaitLimit) ? future.error() : -1;
}

// A failed read is reported as a test failure, yet the caller still gets an empty snapshot, so it
// can go on without testing result() for null.
DataSnapshot read(DatabaseReference ref) {
  Future<DataSnapshot> future = ref.GetValue();
  EXPECT_EQ(errorOf(future), kErrorNone) << future.error_message();
  return future.result() ? *future.result() : DataSnapshot();
}

struct ValueEvent {
  bool exists;
  Variant value;
  std::thread::id thread;
};

// Runs on the client's threads, so it stores copies and the thread id for the test to check later.
// exists is kept apart from value to tell a missing value from a stored one.
struct RecordingValueListener : ValueListener {
  void OnValueChanged(const DataSnapshot& snapshot) override {
    events.add({snapshot.exists(), snapshot.value(), std::this_thread::get_id()});
  }
  void OnCancelled(const Error& error, const char*) override { cancelled.add(error); }
  Collected<ValueEvent> events;
  Collected<Error> cancelled;
  // Looks only at the newest event, so a value that another has already followed is not found.
  // Callers must not cause further writes until this returns.
  bool sawValue(const Variant& value) {
    return events.waitFor(
        [&](const std::vector<ValueEvent>& all) { return !all.empty() && all.back().value == value; });
  }
};

struct ChildEvent {
  std::string kind;
  std::string key;
  std::string previous;
  Variant value;
  std::thread::id thread;
};

struct RecordingChildListener : ChildListener {
  void OnChildAdded(const DataSnapshot& s, const char* previous) override { add("added", s, previous); }
  void OnChildChanged(const DataSnapshot& s, const char* previous) override { add("changed", s, previous); }
  void OnChildMoved(const DataSnapshot& s, const char* previous) override { add("moved", s, previous); }
  void OnChildRemoved(const DataSnapshot& s) override { add("removed", s, nullptr); }
  void OnCancelled(const Error&, const char*) override {}
  // previous may be null, for a first child or a removal, and a std::string cannot be built from
  // null; "(none)" stands in for it.
  void add(const char* kind, const DataSnapshot& s, const char* previous) {
    events.add({kind, s.key_string(), previous ? previous : "(none)", s.value(), std::this_thread::get_id()});
  }
  Collected<ChildEvent> events;
};

// Puts all events into one text, such as "added m1 after (none); added m2 after m1; ", which
// serves both for comparing and as a failure message.
std::string describe(const std::vector<ChildEvent>& events) {
  std::string text;
  for (const auto& e : events) {
    text += e.kind + " " + e.key + " after " + e.previous + "; ";
  }
  return text;
}

}  // namespace

// Two separate clients talk to one server, so what one writes can reach the other's listeners only
// through the server.
class DatabaseClientTest : public ServerFixture {
 protected:
  void SetUp() override {
    // The base goes first because url() is needed to connect the clients.
    ServerFixture::SetUp();
    db_ = Database::Connect(url(), fastOptions());
    other_ = Database::Connect(url(), fastOptions());
  }
  // Clients close before the server side is torn down. A listener on a test's stack is already
  // gone by now, so each test that adds one has to remove it before it ends.
  void TearDown() override {
    db_.reset();
    other_.reset();
    ServerFixture::TearDown();
  }
  std::unique_ptr<Database> db_;
  std::unique_ptr<Database> other_;  // another player's device
};

TEST_F(DatabaseClientTest, SetGetUpdateAndRemoveWithSnapshots) {
  DatabaseReference user = db_->GetReference("users").Child("u1");
  EXPECT_EQ(user.key_string(), "u1");
  EXPECT_EQ(user.url(), url() + "/users/u1.json");
  ASSERT_EQ(errorOf(user.Child("name").SetValue("Ann")), kErrorNone);
  // Too large for 32 bits, so a client or server that narrowed the number would be caught by the
  // read below.
  ASSERT_EQ(errorOf(user.Child("money").SetValue(int64_t{1234567890123})), kErrorNone);
  ASSERT_EQ(errorOf(user.Child("avatar").SetValue(Variant::Map{{"fbAvUrl", ""}, {"settings", 3}})),
            kErrorNone);

  const DataSnapshot snapshot = read(user);
  EXPECT_TRUE(snapshot.exists());
  EXPECT_EQ(snapshot.key_string(), "u1");
  EXPECT_EQ(snapshot.children_count(), 3u);
  EXPECT_EQ(snapshot.Child("money").value().int64_value(), 1234567890123);
  EXPECT_TRUE(snapshot.Child("name").value().is_string());
  EXPECT_EQ(snapshot.Child("avatar/settings").value().int64_value(), 3);
  // An empty string still counts as a child; only a missing key such as score does not.
  EXPECT_TRUE(snapshot.HasChild("avatar/fbAvUrl"));
  EXPECT_FALSE(snapshot.HasChild("score"));
  std::vector<std::string> keys;
  for (const DataSnapshot& child : snapshot.children()) {
    keys.push_back(child.key_string());
  }
  // The children were written as name, money, avatar but come back in key order.
  EXPECT_EQ(keys, (std::vector<std::string>{"avatar", "money", "name"}));
  EXPECT_EQ(snapshot.Child("avatar").GetReference().url(), url() + "/users/u1/avatar.json");

  // A key with a slash reaches into the tree: only settings below avatar is replaced. Children not
  // named in the map stay, which is why name can still be read at the end.
  ASSERT_EQ(errorOf(user.UpdateChildren(Variant::Map{{"money", 5}, {"avatar/settings", 4}})), kErrorNone);
  EXPECT_EQ(read(user.Child("avatar/settings")).value().int64_value(), 4);
  EXPECT_EQ(read(user.Child("money")).value().int64_value(), 5);

  ASSERT_EQ(errorOf(user.Child("avatar").RemoveValue()), kErrorNone);
  // Reading a missing value succeeds: the snapshot is valid but does not exist, unlike the default
  // one that read() returns after a failure.
  const DataSnapshot gone = read(user.Child("avatar"));
  EXPECT_TRUE(gone.is_valid());
  EXPECT_FALSE(gone.exists());
  // A second client sees the same tree.
  EXPECT_EQ(read(other_->GetReference("users/u1/name")).value().mutable_string(), "Ann");
}

TEST_F(DatabaseClientTest, InvalidPathsAndUnreachableServersFailWithoutTouchingTheTree) {
  // A copy of the whole tree, compared after the rejected calls, shows that none of them wrote
  // even a part.
  const Variant before = server_->tree();
  EXPECT_EQ(errorOf(db_->GetReference("users").Child("a.b").SetValue(1)), kErrorOperationFailed);
  EXPECT_EQ(errorOf(db_->GetReference("users/a$b").GetValue()), kErrorOperationFailed);
  // Here the path is fine and the bad key sits inside the value, so the error is a different one
  // from the two above.
  EXPECT_EQ(errorOf(db_->GetReference("users").SetValue(Variant::Map{{"x#y", 1}})), kErrorInvalidVariantType);
  EXPECT_EQ(errorOf(DatabaseReference().SetValue(1)), kErrorOperationFailed);
  EXPECT_EQ(server_->tree(), before);

  ConnectionOptions quick = fastOptions();
  // A write normally keeps waiting for a server that is down, as the last test relies on. With one
  // retry it gives up, so the future completes with an error within the wait.
  quick.connectRetries = 1;
  auto nowhere = Database::Connect("http://127.0.0.1:1", quick);
  EXPECT_EQ(errorOf(nowhere->GetReference("users/u1").SetValue(1)), kErrorNetworkError);
}

TEST_F(DatabaseClientTest, WritesRunInCallOrderAndCompleteOnTheSdkThread) {
  DatabaseReference counter = db_->GetReference("counter");
  Collected<int> completed;
  Collected<bool> onOtherThread;
  const std::thread::id testThread = std::this_thread::get_id();
  Future<void> last;
  for (int i = 0; i < 30; ++i) {
    last = counter.SetValue(i);
    // i is captured by value because each turn has its own. The lists are captured by reference,
    // so the test may not leave before the callbacks have run. A write may finish before its
    // callback is attached, and its callback is still expected.
    last.OnCompletion([&, i](const Future<void>& f) {
      EXPECT_EQ(f.error(), kErrorNone);
      completed.add(i);
      onOtherThread.add(std::this_thread::get_id() != testThread);
    });
  }
  ASSERT_TRUE(completed.waitForCount(30));
  std::vector<int> expected(30);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(completed.items(), expected);
  for (bool other : onOtherThread.items()) {
    EXPECT_TRUE(other);
  }
  // The last of the thirty writes, 0 to 29, must be the one that stays.
  EXPECT_EQ(read(counter).value().int64_value(), 29);
}

TEST_F(DatabaseClientTest, PushedKeysAreUniqueAndOrderedUnderConcurrentPushes) {
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  DatabaseReference room = db_->GetReference("chatRoom1");
  // Sized before the threads start, and each thread touches only slot t, so the lists need no
  // lock. Only room is shared.
  std::vector<std::vector<std::string>> keys(kThreads);
  std::vector<Future<void>> writes[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        DatabaseReference message = room.PushChild();
        // The key is known before anything is written, so the client makes it without asking the
        // server.
        keys[t].push_back(message.key_string());
        writes[t].push_back(message.SetValue(Variant::Map{{"chat", std::to_string(i)}}));
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  std::set<std::string> all;
  for (int t = 0; t < kThreads; ++t) {
    // Order is checked within one thread only, since pushes from different threads have no fixed
    // order. is_sorted accepts equal neighbours; the set catches those.
    EXPECT_TRUE(std::is_sorted(keys[t].begin(), keys[t].end()));
    for (const auto& key : keys[t]) {
      EXPECT_EQ(key.size(), 20u);
      all.insert(key);
    }
    for (const auto& write : writes[t]) {
      EXPECT_EQ(errorOf(write), kErrorNone);
    }
  }
  // 8 threads with 25 keys each must give 200 different ones; one duplicate would make the set
  // smaller. The server's count then shows that no write was lost either.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(read(room).children_count(), all.size());
}

TEST_F(DatabaseClientTest, ValueListenerSeesAnotherClientsWritesInOrderOnAnSdkThread) {
  RecordingValueListener listener;
  DatabaseReference key = db_->GetReference("users/u1/onlineKey");
  key.AddValueListener(&listener);
  // The first report has to arrive before the other client writes. Otherwise it might already hold
  // K1, and the count of four below would be off by one.
  ASSERT_TRUE(listener.events.waitForCount(1));
  EXPECT_FALSE(listener.events.items()[0].exists) << "a missing value is reported once, as absent";

  DatabaseReference remote = other_->GetReference("users/u1/onlineKey");
  for (const char* value : {"K1", "K2", "K3"}) {
    ASSERT_EQ(errorOf(remote.SetValue(value)), kErrorNone);
  }
  ASSERT_TRUE(listener.sawValue("K3"));
  const auto events = listener.events.items();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].value.mutable_string(), "K1");
  EXPECT_EQ(events[2].value.mutable_string(), "K2");
  for (const auto& event : events) {
    EXPECT_NE(event.thread, std::this_thread::get_id());
  }
  // A write above the listened path reaches it too; one elsewhere does not.
  ASSERT_EQ(errorOf(other_->GetReference("users/u1").UpdateChildren(Variant::Map{{"onlineKey", "K4"}})),
            kErrorNone);
  ASSERT_TRUE(listener.sawValue("K4"));
  // X is written before K5 by the same client, so once K5 has arrived a wrongly delivered X would
  // have been counted too. Six events are the absent one and K1 to K5.
  ASSERT_EQ(errorOf(other_->GetReference("users/u2/onlineKey").SetValue("X")), kErrorNone);
  ASSERT_EQ(errorOf(remote.SetValue("K5")), kErrorNone);
  ASSERT_TRUE(listener.sawValue("K5"));
  EXPECT_EQ(listener.events.items().size(), 6u);

  key.RemoveValueListener(&listener);
  ASSERT_EQ(errorOf(remote.SetValue("K6")), kErrorNone);
  // Removing the last listener also closes its stream. Waiting for that gives K6 its chance to
  // arrive before the count is checked.
  EXPECT_TRUE(eventually([&] { return server_->openStreams() == 0; }));
  EXPECT_EQ(listener.events.items().size(), 6u) << "nothing after removal";
}

TEST_F(DatabaseClientTest, ChildListenerGetsExistingChildrenThenAddsChangesAndRemovals) {
  DatabaseReference remoteRoom = other_->GetReference("chatRoom1");
  ASSERT_EQ(errorOf(remoteRoom.Child("m1").SetValue(Variant::Map{{"chat", "one"}})), kErrorNone);
  ASSERT_EQ(errorOf(remoteRoom.Child("m2").SetValue(Variant::Map{{"chat", "two"}})), kErrorNone);

  RecordingChildListener listener;
  db_->GetReference("chatRoom1").AddChildListener(&listener);
  // Both existing children must be reported before the next writes, so that m3 and the changes
  // come as separate events in a known order.
  ASSERT_TRUE(listener.events.waitForCount(2));

  ASSERT_EQ(errorOf(remoteRoom.Child("m3").SetValue(Variant::Map{{"chat", "three"}})), kErrorNone);
  ASSERT_EQ(errorOf(remoteRoom.Child("m1/chat").SetValue("ONE")), kErrorNone);
  ASSERT_EQ(errorOf(remoteRoom.Child("m2").RemoveValue()), kErrorNone);
  ASSERT_TRUE(listener.events.waitForCount(5)) << describe(listener.events.items());
  const auto events = listener.events.items();
  // "(none)" has two reasons here: m1 is the first child, so nothing precedes it, and a removal
  // carries no previous key at all. A write to m1/chat is reported as a change of m1, the direct
  // child of the listened path.
  EXPECT_EQ(describe(events),
            "added m1 after (none); added m2 after m1; added m3 after m2; changed m1 after (none); "
            "removed m2 after (none); ");
  EXPECT_EQ(events[2].value.map().at("chat").mutable_string(), "three");
  EXPECT_EQ(events[3].value.map().at("chat").mutable_string(), "ONE");
  for (const auto& event : events) {
    EXPECT_NE(event.thread, std::this_thread::get_id());
  }
  db_->GetReference("chatRoom1").RemoveChildListener(&listener);
}

TEST_F(DatabaseClientTest, ADroppedStreamReconnectsAndCatchesUp) {
  RecordingValueListener listener;
  RecordingChildListener children;
  db_->GetReference("users/u1/money").AddValueListener(&listener);
  db_->GetReference("users").AddChildListener(&children);
  ASSERT_TRUE(listener.events.waitForCount(1));
  // Both streams must be open before the drop; one still connecting would be missed, and the
  // counts below would not add up.
  ASSERT_TRUE(eventually([&] { return server_->openStreams() == 2; }));

  server_->dropStreams();
  // May land while the listener has no stream, so the value has to come from the state the server
  // sends on reconnecting, not only from live events.
  ASSERT_EQ(errorOf(other_->GetReference("users/u1/money").SetValue(500)), kErrorNone);
  ASSERT_TRUE(listener.sawValue(500));
  EXPECT_TRUE(eventually([&] { return server_->streamsOpened() >= 4; })) << "both streams are opened again";
  ASSERT_TRUE(children.events.waitForCount(1));
  EXPECT_EQ(children.events.items()[0].kind, "added");

  // A reconnect that finds nothing new reports nothing.
  const size_t seen = listener.events.items().size();
  const size_t opened = server_->streamsOpened();
  // The wait that follows asks for two more openings and for two streams open now, so neither an
  // old stream nor a half-finished reconnect satisfies it.
  server_->dropStreams();
  ASSERT_TRUE(
      eventually([&] { return server_->streamsOpened() >= opened + 2 && server_->openStreams() == 2; }));
  ASSERT_EQ(errorOf(other_->GetReference("users/u1/money").SetValue(600)), kErrorNone);
  ASSERT_TRUE(listener.sawValue(600));
  // Only 600 is new. The 500 sent again by the reopened stream equals the last value and must not
  // be reported.
  EXPECT_EQ(listener.events.items().size(), seen + 1);
  // The listeners were added through other reference objects, so removal goes by path and not by
  // the object used.
  db_->GetReference("users/u1/money").RemoveAllValueListeners();
  db_->GetReference("users").RemoveAllChildListeners();
}

TEST_F(DatabaseClientTest, ListenersComeBackAfterTheServerRestarts) {
  RecordingValueListener listener;
  db_->GetReference("versionAchiement").AddValueListener(&listener);
  ASSERT_TRUE(listener.events.waitForCount(1));
  stopServer();
  startServer();  // same port, same saved tree
  ASSERT_EQ(errorOf(other_->GetReference("versionAchiement").SetValue(7)), kErrorNone);
  // The listener was not added again; the client must reopen its stream by itself after the
  // restart.
  ASSERT_TRUE(listener.sawValue(7));
  db_->GetReference("versionAchiement").RemoveValueListener(&listener);
}

TEST_F(DatabaseClientTest, WritesMadeWhileTheServerIsDownLandInOrderWhenItIsBack) {
  stopServer();
  DatabaseReference money = db_->GetReference("users/u1/money");
  Future<void> first = money.SetValue(1);
  Future<void> second = money.SetValue(2);
  // Queued behind two writes that cannot run yet. It must not overtake them: the result checked at
  // the end is 2, the value of the second write.
  Future<DataSnapshot> readBack = money.GetValue();
  // A false return means the future is still open. An early failure would complete it and fail
  // this check.
  EXPECT_FALSE(first.Wait(std::chrono::milliseconds(100))) << "still waiting for the server";
  startServer();
  EXPECT_EQ(errorOf(first), kErrorNone);
  EXPECT_EQ(errorOf(second), kErrorNone);
  ASSERT_EQ(errorOf(readBack), kErrorNone);
  EXPECT_EQ(readBack.result()->value().int64_value(), 2);
}
