// AdsTest.cpp - the ad stand-ins: futures and listeners on the ads thread, fill, failure and
// reward chosen by the test, test devices carried by every request.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "services/admob/AdMob.h"
#include "services/admob/AdMobInternal.h"
#include "services/admob/BannerView.h"
#include "services/admob/InterstitialAd.h"
#include "services/admob/RewardedVideo.h"
#include "tests/services/Waiting.h"

using namespace services;
using namespace services::admob;

namespace {

// Lives as long as the process because a request holds only a pointer to it, and a load may read
// the ids later on the ads thread.
const char* kDevices[] = {"DEVICE-A", "DEVICE-B"};

AdRequest testRequest() {
  AdRequest request;
  request.test_device_ids = kDevices;
  // Must match the length of kDevices, since the pointer alone does not tell it.
  request.test_device_id_count = 2;
  return request;
}

// Waits for a future and reports its error code and the thread its callback ran on.
struct Outcome {
  // Starts at -1 so that an outcome nobody filled in does not pass for kAdMobErrorNone.
  int error = -1;
  bool otherThread = false;
};
// Turns an asynchronous call into a blocking one: the callback stores the result in a Completion
// on this stack frame, and the caller waits for it. A test can therefore issue ad calls one after
// another, each finished before the next.
Outcome outcomeOf(const Future<void>& future) {
  Completion<Outcome> done;
  const std::thread::id caller = std::this_thread::get_id();
  future.OnCompletion([&](const Future<void>& f) {
    done.set({f.error(), std::this_thread::get_id() != caller});
  });
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(done.wait());
  return done.value();
}

// Writes rewards and state changes into one list as text, so that a test can compare their order
// as well as their content.
struct RewardedEvents : rewarded_video::PollableRewardListener {
  void OnRewarded(rewarded_video::RewardItem reward) override {
    // The base class has to see the reward too, otherwise PollReward() in the test would find
    // nothing.
    rewarded_video::PollableRewardListener::OnRewarded(reward);
    // The amount is cut to a whole number, so 3.0f of "gems" reads "reward 3 gems".
    events.add("reward " + std::to_string(static_cast<int>(reward.amount)) + " " + reward.reward_type);
  }
  void OnPresentationStateChanged(rewarded_video::PresentationState state) override {
    events.add("state " + std::to_string(state));
  }
  Collected<std::string> events;
};

struct InterstitialEvents : InterstitialAd::Listener {
  void OnPresentationStateChanged(InterstitialAd*, InterstitialAd::PresentationState state) override {
    states.add(state);
    threadIsOther.add(std::this_thread::get_id() != testThread);
  }
  // Taken when the listener is constructed, so it must be created on the test's own thread for the
  // comparison to mean anything.
  std::thread::id testThread = std::this_thread::get_id();
  Collected<int> states;
  Collected<bool> threadIsOther;
};

}  // namespace

class AdsTest : public ::testing::Test {
 protected:
  // The behaviour and the recorded requests outlive a single test, so both are reset here. The
  // requests are cleared last, so that a test counts only its own.
  void SetUp() override {
    setStandInBehaviour(StandInBehaviour());
    app_ = App::Create();
    ASSERT_EQ(Initialize(*app_, "ca-app-pub-test"), kInitResultSuccess);
    clearRecordedRequests();
  }
  void TearDown() override {
    // Runs after every test, including those that never initialised rewarded video or have already
    // destroyed it. It comes before Terminate(), which ends the library it belongs to.
    rewarded_video::Destroy();
    Terminate();
    setStandInBehaviour(StandInBehaviour());
  }
  App* app_ = nullptr;
};

TEST_F(AdsTest, BannerInitialisesShowsMovesAndHidesOnTheAdsThread) {
  BannerView banner;
  // A call made too early still gives a future that completes, with an error code, so waiting on
  // it does not hang.
  EXPECT_EQ(outcomeOf(banner.Show()).error, kAdMobErrorUninitialized) << "show before initialise";
  const Outcome init = outcomeOf(banner.Initialize(nullptr, "banner-unit", AdSize{kAdSizeStandard, 320, 50}));
  EXPECT_EQ(init.error, kAdMobErrorNone);
  EXPECT_TRUE(init.otherThread);
  EXPECT_EQ(banner.InitializeLastResult().status(), kFutureStatusComplete);
  EXPECT_EQ(outcomeOf(banner.MoveTo(BannerView::kPositionBottom)).error, kAdMobErrorNone);
  EXPECT_EQ(outcomeOf(banner.Show()).error, kAdMobErrorNone);
  // Show came first, while there was no ad; it is the load that brings the banner to visible with
  // ad.
  EXPECT_EQ(outcomeOf(banner.LoadAd(testRequest())).error, kAdMobErrorNone);
  EXPECT_EQ(banner.presentation_state(), BannerView::kPresentationStateVisibleWithAd);
  EXPECT_EQ(banner.position(), BannerView::kPositionBottom);
  EXPECT_EQ(banner.bounding_box().width, 320);
  EXPECT_EQ(banner.bounding_box().height, 50);
  EXPECT_EQ(outcomeOf(banner.Hide()).error, kAdMobErrorNone);
  EXPECT_EQ(banner.presentation_state(), BannerView::kPresentationStateHidden);

  const auto requests = recordedRequests();
  // Of all the calls above only LoadAd leaves a record, hence exactly one.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, "banner");
  EXPECT_EQ(requests[0].adUnit, "banner-unit");
  EXPECT_EQ(requests[0].testDevices, (std::vector<std::string>{"DEVICE-A", "DEVICE-B"}));
}

TEST_F(AdsTest, FailuresChosenByTheTest) {
  StandInBehaviour behaviour;
  behaviour.bannerFills = false;
  behaviour.showSucceeds = false;
  setStandInBehaviour(behaviour);
  BannerView banner;
  EXPECT_EQ(outcomeOf(banner.Initialize(nullptr, "banner-unit", AdSize{kAdSizeStandard, 320, 50})).error,
            kAdMobErrorNone);
  EXPECT_EQ(outcomeOf(banner.LoadAd(testRequest())).error, kAdMobErrorNoFill);
  EXPECT_NE(outcomeOf(banner.Show()).error, kAdMobErrorNone);

  // The same struct is used again, so the two failures chosen earlier stay switched on along with
  // this one.
  behaviour.initializeSucceeds = false;
  setStandInBehaviour(behaviour);
  // A new banner is needed because the first has already been initialised successfully.
  BannerView second;
  EXPECT_NE(outcomeOf(second.Initialize(nullptr, "banner-unit", AdSize{kAdSizeStandard, 320, 50})).error,
            kAdMobErrorNone);
  // The one switch also makes rewarded video fail to initialise.
  EXPECT_NE(outcomeOf(rewarded_video::Initialize()).error, kAdMobErrorNone);
}

TEST_F(AdsTest, InterstitialShowsOnceClosesAndMustBeLoadedAgain) {
  InterstitialAd ad;
  InterstitialEvents listener;
  ASSERT_EQ(outcomeOf(ad.Initialize(nullptr, "inter-unit")).error, kAdMobErrorNone);
  ad.SetListener(&listener);
  EXPECT_NE(outcomeOf(ad.Show()).error, kAdMobErrorNone) << "nothing loaded yet";
  EXPECT_EQ(outcomeOf(ad.LoadAd(testRequest())).error, kAdMobErrorNone);
  EXPECT_EQ(outcomeOf(ad.Show()).error, kAdMobErrorNone);
  // The ad closes by itself after being shown, and Show's future does not stand for that, so the
  // test waits for both state changes before comparing them.
  ASSERT_TRUE(listener.states.waitForCount(2));
  EXPECT_EQ(listener.states.items(), (std::vector<int>{InterstitialAd::kPresentationStateCoveringUI,
                                                       InterstitialAd::kPresentationStateHidden}));
  for (bool other : listener.threadIsOther.items()) {
    EXPECT_TRUE(other);
  }
  EXPECT_NE(outcomeOf(ad.Show()).error, kAdMobErrorNone) << "a shown interstitial is used up";

  StandInBehaviour behaviour;
  behaviour.interstitialFills = false;
  setStandInBehaviour(behaviour);
  EXPECT_EQ(outcomeOf(ad.LoadAd(testRequest())).error, kAdMobErrorNoFill);
  // The listener is declared after the ad and so is destroyed before it. Draining the ads thread
  // and then clearing the pointer keeps a late callback from reaching a dead object.
  drainForTesting();
  ad.SetListener(nullptr);
}

TEST_F(AdsTest, RewardedVideoRewardsThenHidesOrHidesWithoutReward) {
  struct Case {
    const char* name;
    bool rewards;
    // The exact sequence expected, in the text form RewardedEvents writes. With a reward, the
    // reward comes between states 2 and 3; a skipped video goes from state 2 straight to 0.
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"rewarded", true, {"state 1", "state 2", "reward 3 gems", "state 3", "state 0"}},
      {"skipped", false, {"state 1", "state 2", "state 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInBehaviour behaviour;
    behaviour.rewards = c.rewards;
    behaviour.rewardAmount = 3.0f;
    behaviour.rewardType = "gems";
    setStandInBehaviour(behaviour);
    RewardedEvents listener;
    ASSERT_EQ(outcomeOf(rewarded_video::Initialize()).error, kAdMobErrorNone);
    rewarded_video::SetListener(&listener);
    EXPECT_NE(outcomeOf(rewarded_video::Show(nullptr)).error, kAdMobErrorNone) << "nothing loaded";
    EXPECT_EQ(outcomeOf(rewarded_video::LoadAd("rewarded-unit", testRequest())).error, kAdMobErrorNone);
    EXPECT_EQ(outcomeOf(rewarded_video::Show(nullptr)).error, kAdMobErrorNone);
    ASSERT_TRUE(listener.events.waitForCount(c.events.size()));
    // Waiting stops once enough events are in; draining lets any surplus one arrive too, so that
    // the exact comparison would catch it.
    drainForTesting();
    EXPECT_EQ(listener.events.items(), c.events);
    rewarded_video::RewardItem item;
    // True only in the rewarded case, where the listener passed the reward on to its base class.
    EXPECT_EQ(listener.PollReward(&item), c.rewards);
    EXPECT_EQ(rewarded_video::presentation_state(), rewarded_video::kPresentationStateHidden);
    // Ends this round before its listener goes out of scope, and lets the next case initialise
    // afresh with nothing loaded.
    rewarded_video::Destroy();
  }
  const auto requests = recordedRequests();
  // One load for each of the two cases; the Show calls leave no record.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, "rewarded");
  EXPECT_EQ(requests[0].testDevices.size(), 2u);
}

TEST_F(AdsTest, RewardedLoadWithoutFillFails) {
  StandInBehaviour behaviour;
  behaviour.rewardedFills = false;
  setStandInBehaviour(behaviour);
  ASSERT_EQ(outcomeOf(rewarded_video::Initialize()).error, kAdMobErrorNone);
  EXPECT_EQ(outcomeOf(rewarded_video::LoadAd("rewarded-unit", testRequest())).error, kAdMobErrorNoFill);
  // A load that found no ad leaves nothing to show, just as if none had been made.
  EXPECT_NE(outcomeOf(rewarded_video::Show(nullptr)).error, kAdMobErrorNone);
}

// The process ends while the ads thread is still busy: the loads queued behind are handled (and
// recorded) before the stand-in's state goes, never after.
TEST_F(AdsTest, AtExitTheAdsThreadFinishesItsQueueBeforeItsStateGoes) {
  // In this style gtest starts the test program anew for the child instead of only forking, so the
  // child does not inherit a process whose ads thread is already running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The 300 ms task keeps the ads thread busy, so the load is still queued when std::exit runs,
  // and nobody waits for its future. The child must exit with 0 and have written the load's
  // message to stderr, which shows that the queue was worked off during exit.
  EXPECT_EXIT(
      {
        InterstitialAd ad;
        outcomeOf(ad.Initialize(nullptr, "exit-unit"));
        internal::adsThread().post([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
        ad.LoadAd(testRequest());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "admob: interstitial load for exit-unit with 2 test device");
}
