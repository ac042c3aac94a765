// GameThreadQueueTest.cpp - listener events posted from SDK threads reach the game thread
// through the scheduler's queue in the order they arrived, and run on the game thread.
#include <gtest/gtest.h>

#include <thread>

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "services/database/Database.h"
#include "tests/services/ServerFixture.h"
#include "tests/services/Waiting.h"

using namespace services;
using namespace services::database;

namespace {

// As the game's listeners do: read the snapshot on the SDK thread, post plain values.
struct PostingListener : ValueListener, ChildListener {
  explicit PostingListener(engine::Scheduler* s) : scheduler(s) {}
  // Called on whichever thread fires the event. The thread check is recorded at once, while the
  // text waits in the queue until the test drains it, so the two vectors are touched by the
  // draining thread alone and need no lock.
  void post(std::string text) {
    offGameThread.add(std::this_thread::get_id() != gameThread);
    // The queued function holds a bare this, so the listener must outlive whatever it has posted.
    scheduler->performFunctionInGameThread([this, text = std::move(text)] {
      ranOnGameThread.push_back(std::this_thread::get_id() == gameThread);
      received.push_back(text);
    });
  }
  void OnValueChanged(const DataSnapshot& s) override {
    post("value " + (s.exists() ? std::to_string(s.value().int64_value()) : std::string("none")));
  }
  void OnChildAdded(const DataSnapshot& s, const char*) override { post("added " + s.key_string()); }
  void OnChildChanged(const DataSnapshot& s, const char*) override { post("changed " + s.key_string()); }
  void OnChildMoved(const DataSnapshot&, const char*) override {}
  void OnChildRemoved(const DataSnapshot& s) override { post("removed " + s.key_string()); }
  void OnCancelled(const Error&, const char*) override { post("cancelled"); }

  engine::Scheduler* scheduler;
  // Taken at construction, so a listener must be built on the thread that later drains the queue,
  // or both thread checks come out wrong.
  const std::thread::id gameThread = std::this_thread::get_id();
  Collected<bool> offGameThread;
  std::vector<std::string> received;  // game thread only
  std::vector<bool> ranOnGameThread;  // game thread only
};

}  // namespace

class GameThreadQueueTest : public ServerFixture {};

TEST_F(GameThreadQueueTest, ListenerEventsArriveOnTheGameThreadInOrder) {
  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  ASSERT_NE(scheduler, nullptr);
  scheduler->runFunctionsFromGameThreadQueue();  // nothing left over from other tests

  // One connection listens and the other writes, so the events have to come through the server.
  auto db = Database::Connect(url());
  auto other = Database::Connect(url());
  PostingListener values(scheduler);
  PostingListener children(scheduler);
  db->GetReference("versionAchiement").AddValueListener(&values);
  db->GetReference("chatRoom1").AddChildListener(&children);
  // The first write must wait for the initial event. Otherwise the listener could see 1 as its
  // first value and "value none" would never come. The child listener has nothing to wait for, as
  // an empty room yields no event.
  ASSERT_TRUE(values.offGameThread.waitForCount(1));

  std::vector<std::string> expectedValues = {"value none"};
  std::vector<std::string> expectedChildren;
  for (int i = 1; i <= 5; ++i) {
    // Waiting for each write before the next fixes the order: values run none, 1 to 5, and
    // children m1 to m5, then the removal of m2, six events each.
    ASSERT_TRUE(other->GetReference("versionAchiement").SetValue(i).Wait(kWaitLimit));
    ASSERT_TRUE(
        other->GetReference("chatRoom1").Child("m" + std::to_string(i)).SetValue("hi").Wait(kWaitLimit));
    expectedValues.push_back("value " + std::to_string(i));
    expectedChildren.push_back("added m" + std::to_string(i));
  }
  ASSERT_TRUE(other->GetReference("chatRoom1/m2").RemoveValue().Wait(kWaitLimit));
  expectedChildren.push_back("removed m2");

  // The game thread drains the queue frame by frame until everything has come.
  ASSERT_TRUE(eventually([&] {
    scheduler->runFunctionsFromGameThreadQueue();
    // With >= an unexpected extra event still ends the wait, and the exact comparisons below then
    // report it.
    return values.received.size() >= expectedValues.size() &&
           children.received.size() >= expectedChildren.size();
  }));
  EXPECT_EQ(values.received, expectedValues);
  EXPECT_EQ(children.received, expectedChildren);
  for (auto* listener : {&values, &children}) {
    for (bool off : listener->offGameThread.items()) {
      EXPECT_TRUE(off) << "listeners fire on SDK threads";
    }
    for (bool on : listener->ranOnGameThread) {
      EXPECT_TRUE(on) << "posted work runs on the game thread";
    }
  }
  // The listeners were declared after the connections and so are destroyed first. They must be
  // removed while they still exist.
  db->GetReference("versionAchiement").RemoveValueListener(&values);
  db->GetReference("chatRoom1").RemoveChildListener(&children);
  // Runs whatever is still queued, since those functions point at the two listeners on this stack.
  scheduler->runFunctionsFromGameThreadQueue();
}
