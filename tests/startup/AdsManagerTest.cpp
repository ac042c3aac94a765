// AdsManagerTest.cpp - the ad manager on the ad stand-in: set-up, the banner's states, the
// interstitial's reloads and one rewarded round routed to the registered layer; every completion
// changes a field only once the game thread ran it.
#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "manager/AdsManager.h"

namespace admob = services::admob;
using startup_test::StartupTest;

namespace {

// A layer that records the outcomes it is told.
class RecordingAdsLayer : public engine::Node, public AdsLayerHooks {
 public:
  ENGINE_CREATE_FUNC(RecordingAdsLayer)
  void updateRewardWhenAdsShowSuccess() override { outcomes.push_back("reward"); }
  void removeAdsLayerWhenAdsFailedorSkip() override { outcomes.push_back("fail"); }
  std::vector<std::string> outcomes;
};

AdsManager* ads() { return AdsManager::getInstance(); }

// Counts the requests of one kind recorded since the last clearRecordedRequests(); a matching
// comparison adds 1, any other 0.
size_t requestsOf(const char* kind) {
  size_t n = 0;
  for (const auto& r : admob::recordedRequests()) n += r.kind == kind;
  return n;
}

}  // namespace

class AdsManagerTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    admob::setStandInBehaviour(admob::StandInBehaviour());
    admob::clearRecordedRequests();
  }
  // The order matters: the manager is replaced first, then the ad thread is drained, and only
  // after that are the rewarded video and the ad library shut down, so no ad work is still pending
  // when they go.
  void TearDown() override {
    startup_test::freshManager<AdsManager>();
    admob::drainForTesting();
    admob::rewarded_video::Destroy();
    admob::Terminate();
    admob::setStandInBehaviour(admob::StandInBehaviour());
    StartupTest::TearDown();
  }
  // Lets the ad thread finish, then the game thread run what it posted.
  void settleAds() {
    // One pass is not enough for a chain: a function run on the game thread can start another
    // request, as a close starts the next load, and its completion has to be drained and run in a
    // later pass.
    for (int i = 0; i < 4; ++i) {
      admob::drainForTesting();
      engine::Director::getInstance()->getScheduler()->runFunctionsFromGameThreadQueue();
    }
  }
  // Brings the manager up under `behaviour`, which has to be installed before setUpAds() because
  // the requests begin there. On the way it checks that set-up is flagged at once while the banner
  // state and availability wait for the game thread; these checks hold for failing behaviours too.
  void setUp(const admob::StandInBehaviour& behaviour) {
    admob::setStandInBehaviour(behaviour);
    ads()->setUpAds(nullptr, nullptr);
    EXPECT_TRUE(ads()->getIsSetup()) << "set at once, before any completion";
    // Finishes the ad thread's work but leaves the game thread's queue alone, which is the moment
    // the next two checks need; settleAds() here would already have run the queue.
    admob::drainForTesting();
    EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_NOT_READY) << "not before the game thread ran";
    EXPECT_FALSE(ads()->checkCanShowAdsNow("AdsMakingMoney"));
    settleAds();
  }
};

TEST_F(AdsManagerTest, SetUpLoadsTheRewardedVideoAndTheInterstitialWithTheTestDevices) {
  setUp(admob::StandInBehaviour());
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_HIDDEN);
  EXPECT_TRUE(ads()->checkCanShowAdsNow("any name"));
  EXPECT_EQ(requestsOf("rewarded"), 1u);
  EXPECT_EQ(requestsOf("interstitial"), 1u);
  EXPECT_EQ(requestsOf("banner"), 0u) << "the banner loads once shown";
  // Covers both requests made so far, the rewarded one and the interstitial one.
  for (const auto& r : admob::recordedRequests()) EXPECT_EQ(r.testDevices, engine::settings().adTestDevices);
}

// Walks the banner through one full circle: hidden, show requested, shown, hide requested, hidden.
// The requested states last until the game thread has run the completion.
TEST_F(AdsManagerTest, BannerStatesFollowShowAndHide) {
  setUp(admob::StandInBehaviour());
  ads()->HideBannerAds();
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_HIDDEN) << "nothing to hide";
  ads()->ShowBannerAds(1);
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_SHOW_REQUESTED);
  ads()->ShowBannerAds(1);
  // This hide is dropped, not queued: after settling, the banner is shown and stays so until the
  // later hide.
  ads()->HideBannerAds();
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_SHOW_REQUESTED) << "both ignored while pending";
  settleAds();
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_SHOWN);
  EXPECT_EQ(requestsOf("banner"), 1u) << "a shown banner is loaded";
  ads()->ShowBannerAds(1);
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_SHOWN);
  ads()->HideBannerAds();
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_HIDE_REQUESTED);
  settleAds();
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_HIDDEN);
}

// The failure has to end the requested state, because further shows and hides are ignored while it
// lasts and the banner would be stuck.
TEST_F(AdsManagerTest, ABannerShowThatFailsGoesBackToHidden) {
  admob::StandInBehaviour behaviour;
  behaviour.showSucceeds = false;
  setUp(behaviour);
  ads()->ShowBannerAds(1);
  settleAds();
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_HIDDEN);
}

TEST_F(AdsManagerTest, FailedInitialisationLeavesEverythingUnavailable) {
  admob::StandInBehaviour behaviour;
  behaviour.initializeSucceeds = false;
  setUp(behaviour);
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_NOT_READY);
  // A show before the banner is ready is ignored, so the state does not move to
  // BANNER_SHOW_REQUESTED.
  ads()->ShowBannerAds(1);
  EXPECT_EQ(ads()->getShowBannerState(), AdsManager::BANNER_NOT_READY);
  EXPECT_FALSE(ads()->checkCanShowAdsNow("AdsMakingMoney"));
}

TEST_F(AdsManagerTest, RewardedRoundsReachTheRegisteredLayer) {
  struct Case {
    const char* name;
    bool rewards;
    const char* outcome;
  };
  const Case kCases[] = {{"watched to the end", true, "reward"}, {"closed without reward", false, "fail"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts the round afresh. With the log cleared, the two rewarded requests expected below are
    // the load from setUp() and the one after the close.
    startup_test::freshManager<AdsManager>();
    admob::rewarded_video::Destroy();
    admob::clearRecordedRequests();
    admob::StandInBehaviour behaviour;
    behaviour.rewards = c.rewards;
    setUp(behaviour);
    engine::RefPtr<RecordingAdsLayer> layer(RecordingAdsLayer::create());
    ads()->setAdsLayer(layer.get());
    ASSERT_TRUE(ads()->checkCanShowAdsNow("AdsMakingMoney"));
    ads()->showAds("AdsMakingMoney");
    // Showing uses up the loaded video, so availability is gone at once, without waiting for a
    // completion.
    EXPECT_FALSE(ads()->checkCanShowAdsNow("AdsMakingMoney")) << "until the next load completes";
    admob::drainForTesting();
    EXPECT_TRUE(layer->outcomes.empty()) << "nothing before the game thread ran";
    settleAds();
    // Compares the whole list, so a watched video must report "reward" once and its close must not
    // add a "fail".
    EXPECT_EQ(layer->outcomes, std::vector<std::string>{c.outcome});
    EXPECT_FALSE(ads()->getWillGetReward());
    EXPECT_EQ(requestsOf("rewarded"), 2u) << "the close loads the next video";
    EXPECT_TRUE(ads()->checkCanShowAdsNow("AdsMakingMoney"));
  }
}

// Leaving the inner scope gives up the test's reference, and the pool drain frees the layer. The
// manager must notice this by itself: getAdsLayer() is null afterwards although the test did not
// reset it.
TEST_F(AdsManagerTest, AnOutcomeForAGoneLayerIsDropped) {
  setUp(admob::StandInBehaviour());
  {
    engine::RefPtr<RecordingAdsLayer> layer(RecordingAdsLayer::create());
    ads()->setAdsLayer(layer.get());
    ads()->showAds("AdsMakingMoney");
  }
  step(kFrame);  // the frame's pool drain frees the layer
  settleAds();   // no layer: nothing to call, nothing crashes
  EXPECT_EQ(ads()->getAdsLayer(), nullptr);

  // A plain node has no AdsLayerHooks, so both calls must find that out before using it. There is
  // no value to check; getting through them is the test.
  engine::RefPtr<engine::Node> other(engine::Node::create());
  ads()->setAdsLayer(other.get());
  ads()->processReward(1.0f);  // a node that is no ad layer is skipped
  ads()->processFail();
}

TEST_F(AdsManagerTest, ALoadThatFailsLeavesNoVideoForTheProcess) {
  admob::StandInBehaviour behaviour;
  behaviour.rewardedFills = false;
  setUp(behaviour);
  EXPECT_FALSE(ads()->checkCanShowAdsNow("AdsMakingMoney"));
  // Loads would succeed from here on, yet settling starts none, so the failed first load still
  // decides the answer.
  admob::setStandInBehaviour(admob::StandInBehaviour());
  settleAds();
  EXPECT_FALSE(ads()->checkCanShowAdsNow("AdsMakingMoney")) << "not retried when the network returns";
}

// The request count tells the story: 1 from set-up, 2 after the failed show, 3 from the explicit
// load, 4 after the close.
TEST_F(AdsManagerTest, InterstitialReloadsAfterAFailedShowAndAfterAClose) {
  admob::StandInBehaviour behaviour;
  behaviour.interstitialFills = false;
  setUp(behaviour);
  EXPECT_EQ(requestsOf("interstitial"), 1u);
  ads()->showAdsInter();  // nothing loaded: the show fails and a new load follows
  settleAds();
  EXPECT_EQ(requestsOf("interstitial"), 2u);

  admob::setStandInBehaviour(admob::StandInBehaviour());
  // Needed because the reload after the failed show also ran while nothing filled; the show below
  // requires a loaded interstitial.
  ads()->loadInter();
  settleAds();
  EXPECT_EQ(requestsOf("interstitial"), 3u);
  ads()->showAdsInter();  // shown, then closed: the listener loads the next one
  settleAds();
  EXPECT_EQ(requestsOf("interstitial"), 4u);
}
