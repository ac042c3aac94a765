// SchedulerTest.cpp - the order of one frame, timers, the game-thread queue and self-removal.
#include <random>
#include <string>
#include <thread>

#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineCoreTest;
using enginetest::kFrame;
using enginetest::ProbeNode;

namespace {

// Writes "draw" before handing on to the real renderer, so the word marks the start of drawing. It
// keeps a bare pointer to the journal, which must outlive the renderer.
class RecordingRenderer : public Renderer {
 public:
  explicit RecordingRenderer(std::vector<std::string>* journal) : journal_(journal) {}
  void render(Node* scene) override {
    journal_->push_back("draw");
    Renderer::render(scene);
  }

 private:
  std::vector<std::string>* journal_;
};

// Logs from its destructor, so "pool" appears at the moment the last reference goes. The journal
// has to be set before that moment, as the destructor uses the pointer without a check.
class DropNode : public Node {
 public:
  ENGINE_CREATE_FUNC(DropNode)
  std::vector<std::string>* journal = nullptr;
  ~DropNode() override { journal->push_back("pool"); }
};

}  // namespace

// Each stage of the frame leaves one word in a shared journal, and the whole list is compared at
// once, so a stage that is missing, doubled or out of place fails the test.
TEST_F(EngineCoreTest, OneFrameRunsSceneSwitchQueueUpdatesTimersActionsDrawThenPool) {
  director()->setRenderer(std::make_unique<RecordingRenderer>(&journal_));
  auto* next = Scene::create();
  ProbeNode* node = ProbeNode::create();
  node->setName("n");
  node->journal = &journal_;
  node->onUpdate = [this](ProbeNode*, float) { journal_.push_back("update"); };
  node->scheduleUpdate();
  node->schedule([this](float) { journal_.push_back("timer"); }, "t");
  node->runAction(CallFunc::create([this] { journal_.push_back("action"); }));
  next->addChild(node);
  director()->runWithScene(next);
  // Posted after the update, the timer and the action were registered, yet expected before all
  // three: the order comes from the frame, not from the order of registration.
  director()->getScheduler()->performFunctionInGameThread([this] { journal_.push_back("queue"); });
  // Nothing retains this node or takes it as a child, so only the pool's reference keeps it alive,
  // and it dies when the pool is emptied at the end of the frame.
  auto* dropped = DropNode::create();
  dropped->journal = &journal_;

  step();
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"n:enter", "queue", "update", "timer", "action", "draw", "pool"}));
}

TEST_F(EngineCoreTest, IntervalTimersKeepLeftOverTimeAndHonourDelayAndRepeat) {
  struct Case {
    const char* name;
    float interval;
    // Counts the firings after the first: 2 gives three firings, 0 gives one.
    unsigned repeat;
    // A delay takes the place of the first interval. With interval 1 and delay 0.5 the first
    // firing is on frame 30, not 90, and the next ones follow at 90 and 150. Without a delay the
    // first firing waits one whole interval, frame 60.
    float delay;
    std::vector<int> frames;  // frames (1-based) on which it fires, within 200
  };
  const Case cases[] = {
      {"every second", 1.0f, Scheduler::REPEAT_FOREVER, 0.0f, {60, 120, 180}},
      {"every frame, three times", 0.0f, 2, 0.0f, {1, 2, 3}},
      {"once after half a second", 0.0f, 0, 0.5f, {30}},
      {"delay then every second, twice more", 1.0f, 2, 0.5f, {30, 90, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    director()->resetForTests();
    Scene* scene = runScene();
    std::vector<int> fired;
    int frame = 0;
    // The callback holds references to this round's locals, and the first row repeats forever. The
    // reset at the top of the next round therefore has to come before any further step.
    scene->schedule([&](float) { fired.push_back(frame); }, c.interval, c.repeat, c.delay, "k");
    // The loop counter is the variable the callback captured, so each firing notes the 1-based
    // number of the step it happened in.
    for (frame = 1; frame <= 200; ++frame) step();
    EXPECT_EQ(fired, c.frames);
  }
}

TEST_F(EngineCoreTest, UnscheduleByKeyAndAllFromInsideACallback) {
  Scene* scene = runScene();
  int a = 0, b = 0;
  scene->schedule(
      [&](float) {
        // Takes its own key off while it is being called. The count must stop at 2; it would
        // otherwise go on until the other callback clears everything at about frame 6.
        if (++a == 2) scene->unschedule("a");
      },
      "a");
  scene->schedule(
      [&](float) {
        ++b;
        // Clears all of the scene's callbacks, the running one included. At 0.1 s it would fire
        // about five times in the 30 frames, so a count of 1 shows that it went at once.
        scene->unscheduleAllCallbacks();
      },
      0.1f, "b");
  step(30);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(scene->isScheduled("b"));
}

TEST_F(EngineCoreTest, CallbacksOfANodeOffStageWaitUntilItEnters) {
  Scene* scene = runScene();
  Node* node = Node::create();
  // The node has no parent yet, so without this reference the pool would free it during the first
  // steps.
  node->retain();
  int calls = 0;
  node->schedule([&](float) { ++calls; }, "k");
  step(3);
  EXPECT_EQ(calls, 0);
  scene->addChild(node);
  step(3);
  // Three calls, not six: the frames spent off stage are not made up for after entering.
  EXPECT_EQ(calls, 3);
  node->removeFromParent(false);  // off stage, not cleaned up: pauses
  step(3);
  EXPECT_EQ(calls, 3);
  node->release();
}

TEST_F(EngineCoreTest, GameThreadQueueKeepsArrivalOrderFromSeveralThreads) {
  Scheduler* scheduler = director()->getScheduler();
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::pair<int, int>> seen;  // touched on the game thread only
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop changes it while the threads run. The list is
    // captured by reference, but the posting threads only pass that reference on and never touch
    // the list.
    threads.emplace_back([=, &seen] {
      for (int i = 0; i < kEach; ++i)
        scheduler->performFunctionInGameThread([&seen, t, i] { seen.emplace_back(t, i); });
    });
  }
  // All 2000 functions are queued before the frame starts, so one step must run every one of them.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(seen.empty());  // nothing runs before a frame
  step();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  // Holds the number due next from each thread. How the threads mix is left open, but within one
  // thread the numbers must come as 0, 1, 2 and so on; a swapped or repeated one fails.
  for (const auto& [t, i] : seen) EXPECT_EQ(i, next[t]++);
}

TEST_F(EngineCoreTest, AFunctionPostedWhileTheQueueRunsWaitsForTheNextFrame) {
  Scheduler* scheduler = director()->getScheduler();
  std::vector<int> order;
  scheduler->performFunctionInGameThread([&] {
    order.push_back(1);
    // Posted from inside a running function. If the queue took it up in the same frame, the first
    // check would see 1, 2, 3 instead of 1, 2.
    scheduler->performFunctionInGameThread([&] { order.push_back(3); });
  });
  scheduler->performFunctionInGameThread([&] { order.push_back(2); });
  step();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  step();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(EngineCoreTest, ANodeMayRemoveItselfInItsUpdateAndInItsTimer) {
  Scene* scene = runScene();
  for (const bool inTimer : {false, true}) {
    SCOPED_TRACE(inTimer ? "timer" : "update");
    ProbeNode* node = ProbeNode::create();
    node->journal = &journal_;
    scene->addChild(node);
    // Does not keep the node alive, and tests false once the node has been freed.
    WeakRef<ProbeNode> weak = node;
    int after = 0;
    auto removeSelf = [&after](ProbeNode* self) {
      self->removeFromParent(true);
      self->setPosition(1, 1);  // still alive until the callback returns
      ++after;
    };
    if (inTimer) {
      // A timer callback is given only the time, so it has to capture the node; the update hook
      // below gets the node as an argument.
      node->schedule([node, removeSelf](float) { removeSelf(node); }, "k");
    } else {
      node->onUpdate = [removeSelf](ProbeNode* self, float) { removeSelf(self); };
      node->scheduleUpdate();
    }
    step(3);  // under ASan a use after free would stop here
    // Three frames but one call: once removed, the node is not called again in the second or third
    // frame.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(weak);
  }
}

TEST_F(EngineCoreTest, APostedResultForANodeThatHasGoneIsDropped) {
  Scene* scene = runScene();
  Node* popup = Node::create();
  scene->addChild(popup);
  int shown = 0;
  // The wrapper ties the callback to the popup's life, so the plain popup pointer inside is used
  // only while the popup exists.
  auto reply = whileAlive(popup, [&shown, popup](int status) { shown += status, popup->setTag(status); });
  Scheduler* scheduler = director()->getScheduler();
  // Joining at once makes sure the reply is queued before the next step, while the reply itself
  // still runs on the game thread.
  std::thread([=] { scheduler->performFunctionInGameThread([reply]() mutable { reply(200); }); }).join();
  step();
  EXPECT_EQ(shown, 200);

  popup->removeFromParent();
  step();  // freed
  std::thread([=] { scheduler->performFunctionInGameThread([reply]() mutable { reply(404); }); }).join();
  step();  // under ASan, touching the freed popup would stop here
  // A reply that got through after the removal would have raised the sum to 604.
  EXPECT_EQ(shown, 200);
}

// The per-target index against a plain model: a long random run of schedules, unschedules, pauses
// and resumes on a handful of targets; after every frame each callback has run exactly as often as
// the model says. Pausing a target that has nothing scheduled still holds for what comes later.
TEST(SchedulerIndex, PausesResumesAndUnschedulesTargetsLikeTheModel) {
  constexpr int kTargets = 6;
  constexpr int kKeys = 3;
  // What the scheduler should hold for one target. A new entry starts out with the target's own
  // pause state, while scheduling one that is already there leaves its state alone.
  struct Model {
    bool paused = false;
    bool hasUpdate = false;
    bool updatePaused = false;
    bool hasTimer[kKeys] = {};
    bool timerPaused[kKeys] = {};
  };
  Scheduler scheduler;
  // Only the addresses matter, as the identity of each target; the numbers are never read.
  int targets[kTargets] = {};
  Model model[kTargets];
  int updateCalls[kTargets] = {}, expectedUpdates[kTargets] = {};
  int timerCalls[kTargets][kKeys] = {}, expectedTimers[kTargets][kKeys] = {};
  // A fixed seed, and plain remainders in place of library distributions, give the same run of
  // operations every time, so the op number in a failure can be reached again.
  std::mt19937 random(29);
  const std::string keys[kKeys] = {"a", "b", "c"};

  for (int op = 0; op < 4000; ++op) {
    const int t = static_cast<int>(random() % kTargets);
    const int k = static_cast<int>(random() % kKeys);
    void* target = &targets[t];
    Model& m = model[t];
    // 7 and 8 both fall to the default branch, so about two operations in nine run a frame.
    switch (random() % 9) {
      case 0:
        // Gives priorities -1, 0 and 1, two targets to each. The counts must come out the same
        // whatever the priority.
        scheduler.scheduleUpdate(target, t % 3 - 1, false, [&updateCalls, t](float) { ++updateCalls[t]; });
        if (!m.hasUpdate) m.updatePaused = m.paused;
        m.hasUpdate = true;
        break;
      case 1:
        scheduler.unscheduleUpdate(target);
        m.hasUpdate = false;
        break;
      case 2:
        scheduler.schedule([&timerCalls, t, k](float) { ++timerCalls[t][k]; }, target, 0.0f, false, keys[k]);
        if (!m.hasTimer[k]) m.timerPaused[k] = m.paused;
        // Scheduling a key twice still means one call a frame, so the model keeps a flag and not a
        // count.
        m.hasTimer[k] = true;
        break;
      case 3:
        scheduler.unschedule(keys[k], target);
        m.hasTimer[k] = false;
        break;
      case 4:
        scheduler.unscheduleAllForTarget(target);
        // Dropping everything forgets the pause as well: what is scheduled on this target next
        // will run.
        m = Model();
        break;
      case 5:
        scheduler.pauseTarget(target);
        m.paused = m.updatePaused = true;
        for (bool& p : m.timerPaused) p = true;
        break;
      case 6:
        scheduler.resumeTarget(target);
        m.paused = m.updatePaused = false;
        for (bool& p : m.timerPaused) p = false;
        break;
      default:
        scheduler.update(kFrame);
        for (int i = 0; i < kTargets; ++i) {
          if (model[i].hasUpdate && !model[i].updatePaused) ++expectedUpdates[i];
          for (int j = 0; j < kKeys; ++j)
            if (model[i].hasTimer[j] && !model[i].timerPaused[j]) ++expectedTimers[i][j];
        }
        // Checks all targets, not just the one last touched, so an operation that disturbs a
        // neighbour shows up at the next frame.
        for (int i = 0; i < kTargets; ++i) {
          ASSERT_EQ(updateCalls[i], expectedUpdates[i]) << "target " << i << " after op " << op;
          ASSERT_EQ(scheduler.isTargetPaused(&targets[i]), model[i].paused) << "target " << i;
          for (int j = 0; j < kKeys; ++j) {
            ASSERT_EQ(timerCalls[i][j], expectedTimers[i][j]) << "target " << i << " key " << keys[j];
            ASSERT_EQ(scheduler.isScheduled(keys[j], &targets[i]), model[i].hasTimer[j]);
          }
        }
    }
  }
}
