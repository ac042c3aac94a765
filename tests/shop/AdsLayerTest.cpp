// AdsLayerTest.cpp - the rewarded-ad layer opened on each owner the way the owner opens it, against
// the ad stand-in filling and rewarding, not filling, or closed without the reward; on the main menu
// the money paid is read back from the user file and from the database (the local server).
#include <optional>
#include <string>
#include <vector>

#include "classic/ClassicEndScreenLayer.h"
#include "classic/ClassicLosingLayer.h"
#include "engine/scene/Scheduler.h"
#include "manager/AdsManager.h"
#include "menus/MainMenuScene.h"
#include "services/admob/AdMob.h"
#include "services/admob/RewardedVideo.h"
#include "support/LocalServerFixture.h"
#include "tests/shop/ShopTestSupport.h"
#include "ui/AdsLayer.h"
#include "ui/ToastLayer.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"

namespace admob = services::admob;

namespace {

using shoptest::ShopTest;

// An owner of no known type.
class StrangerNode : public engine::Node {
 public:
  ENGINE_CREATE_FUNC(StrangerNode)
};

// Runs the ad layer against a manager and an ad service that belong to one test. A test first
// calls setUpAds() with the behaviour it wants, then opens the layer, by openOn() or by the
// owner's own button, and last calls playRequest(), which carries the request through the wait to
// its outcome.
class AdsLayerTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    ads_.emplace();
    admob::setStandInBehaviour(admob::StandInBehaviour());
  }
  // The director is reset while ads_ still holds the manager, so the scene and its ad layers are
  // dealt with before the manager they report to goes away.
  void TearDown() override {
    engine::Director::getInstance()->resetForTests();
    endAds();
    ShopTest::TearDown();
  }
  // The ad service ended, so the next set-up starts it afresh.
  void endAds() {
    // Draining comes first: work still queued on the ad thread finishes while the manager and the
    // service exist. The manager then goes before the rewarded video and the service it uses.
    admob::drainForTesting();
    ads_.reset();
    admob::rewarded_video::Destroy();
    admob::Terminate();
    // Back to the default behaviour, so a case that asked for no fill does not decide what the
    // next one gets.
    admob::setStandInBehaviour(admob::StandInBehaviour());
  }
  // The ad thread finishes, then the game thread runs what it posted, a few rounds.
  void settleAds() {
    // One round is not enough, because a frame on the game thread may hand new work to the ad
    // thread, whose result needs a further drain and a further frame.
    for (int i = 0; i < 4; ++i) {
      admob::drainForTesting();
      step(uitest::kFrame);
    }
  }
  void setUpAds(const admob::StandInBehaviour& behaviour) {
    // The behaviour has to be in place before the set-up, since settleAds() below already lets the
    // ad thread act on it.
    admob::setStandInBehaviour(behaviour);
    AdsManager::getInstance()->setUpAds(nullptr, nullptr);
    settleAds();
  }
  // Opens the layer on `owner` as the owners do: factory, parameters, added at 1000.
  AdsLayer* openOn(engine::Node* owner, const std::string& kind, const std::string& value) {
    AdsLayer* layer = AdsLayer::createAdsLayer(owner);
    // A null layer is handed back untouched, so callers check the result before they go on.
    if (layer == nullptr) return nullptr;
    layer->setParamForMain(kind, value);
    owner->addChild(layer, 1000);
    return layer;
  }
  // Past the 4 s wait, the show, and the outcome on the game thread.
  void playRequest() {
    step(AdsLayer::kWaitSeconds + 0.1);
    settleAds();
  }
  // Gives the text of the first toast among the children of `holder`. An empty string stands for
  // no toast as well as for a toast without a strip or label, so a test that expects a text fails
  // in those cases too.
  static std::string toastTextOn(engine::Node* holder, int* z = nullptr) {
    for (engine::Node* child : holder->getChildren()) {
      if (child->getName() != ToastLayer::kName) continue;
      // Written as soon as a toast is found, even if its text then turns out to be missing;
      // without a toast the caller's value stays as it was.
      if (z != nullptr) *z = child->getLocalZOrder();
      engine::Node* strip = child->getChildByName(ToastLayer::kStrip);
      if (strip == nullptr || strip->getChildren().empty()) return "";
      auto* label = dynamic_cast<engine::Label*>(strip->getChildren().front());
      return label == nullptr ? "" : label->getString();
    }
    return "";
  }

  // Optional, so that a test can end the manager and start a new one in the middle of its body, as
  // the table-driven tests do for each case.
  std::optional<ScopedInstance<AdsManager>> ads_;
};

TEST_F(AdsLayerTest, KindAndValueTextsReadAsWholeNumbersOrZero) {
  struct Case {
    const char* text;
    int value;
  };
  // The whole text has to be a number: a space on either side, a plus sign or trailing letters
  // give 0, while a minus sign is accepted. 2147483647 is the largest 32-bit int and is kept; one
  // more gives 0 instead of wrapping to a negative number.
  const Case cases[] = {{"0", 0},
                        {"1", 1},
                        {"5000", 5000},
                        {"-3", -3},
                        {"", 0},
                        {"12abc", 0},
                        {" 7", 0},
                        {"7 ", 0},
                        {"+7", 0},
                        {"0x10", 0},
                        {"2147483647", 2147483647},
                        {"2147483648", 0},
                        {"99999999999999999999", 0},
                        {"1.5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AdsLayer::readNumber(c.text), c.value);
  }
}

enum class Ad { FILLS_AND_REWARDS, NO_FILL, CLOSED_WITHOUT_REWARD };

// NO_FILL switches off both flags, CLOSED_WITHOUT_REWARD leaves the fill on and switches off just
// the reward, and FILLS_AND_REWARDS has both on.
admob::StandInBehaviour behaviourFor(Ad ad) {
  admob::StandInBehaviour b;
  b.rewardedFills = ad != Ad::NO_FILL;
  b.rewards = ad == Ad::FILLS_AND_REWARDS;
  return b;
}

// Runs three outcomes on the same player. Each pass rebuilds money, database node, scene and ad
// service, so what it reads at the end comes from its own ad.
TEST_F(AdsLayerTest, OnTheMainMenuTheRewardPaysOnceAndAFailureShowsTheRedToast) {
  constexpr const char* kPlayer = "ads_player";
  struct Case {
    const char* name;
    Ad ad;
    int64_t money;
    const char* toast;
    int toastZ;
    float goneAfter;  // seconds after the outcome
  };
  const Case cases[] = {
      {"fills and rewards", Ad::FILLS_AND_REWARDS, 1000, "You received 1000 diamonds!", 100, 1.0f},
      {"no fill", Ad::NO_FILL, 0, "No video is available right now. Please try again later!", 1001, 3.0f},
      {"closed without reward", Ad::CLOSED_WITHOUT_REWARD, 0,
       "No video is available right now. Please try again later!", 1001, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserManager::getInstance()->setUserID(kPlayer);
    // Starting from 0 lets the expected reward be compared directly with the balance.
    UserManager::getInstance()->setMoney(0, UserManager::SAVE_LOCAL);
    // The first case leaves 1000 under this player in the database. Without the removal the two
    // unpaid cases would find that value and fail their check that nothing was written.
    servertest::removeNodes({"users"});
    engine::Director::getInstance()->resetForTests();
    endAds();
    ads_.emplace();
    setUpAds(behaviourFor(c.ad));
    MainMenuScene* menu = MainMenuScene::createScene();
    ASSERT_NE(menu, nullptr);
    engine::Director::getInstance()->runWithScene(menu);
    step(uitest::kFrame);
    AdsLayer* layer = openOn(menu, "0", "");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(AdsManager::getInstance()->getAdsLayer(), layer);
    EXPECT_NE(layer->getChildByName(AdsLayer::kWaitingLayer), nullptr);
    playRequest();
    EXPECT_EQ(UserManager::getInstance()->getMoney(), c.money);
    EXPECT_EQ(shoptest::storedUser()["user"]["money"].GetInt64(), c.money);
    // The write has to reach the server before valueAt() reads it back; otherwise a paid reward
    // could look missing, or a wrong write go unseen.
    servertest::flushGameDatabase();
    const std::optional<services::Variant> online =
        servertest::valueAt(std::string("users/") + kPlayer + "/money");
    if (c.money > 0) {
      ASSERT_TRUE(online.has_value()) << "the reward reaches the database";
      EXPECT_EQ(online->int64_value(), c.money);
    } else {
      EXPECT_FALSE(online.has_value()) << "nothing paid, nothing written";
    }
    // The order differs by outcome: 100 for the success toast and 1001 for the failure toast,
    // which puts the latter above the ad layer at 1000.
    int z = 0;
    EXPECT_EQ(toastTextOn(menu, &z), c.toast);
    EXPECT_EQ(z, c.toastZ);
    // A second report is ignored: nothing paid twice.
    layer->updateRewardWhenAdsShowSuccess();
    EXPECT_EQ(UserManager::getInstance()->getMoney(), c.money);
    // Looks on both sides of the moment the layer leaves. For a goneAfter of 1.0 it must still be
    // there after 0.8 s and be gone after 1.2 s; for 3.0 the two looks are at 2.8 s and 3.2 s. The
    // frames already stepped by settleAds() come on top.
    step(c.goneAfter - 0.2);
    EXPECT_EQ(layer->getParent(), menu);
    step(0.4);
    EXPECT_EQ(menu->getChildByName(AdsLayer::kWaitingLayer), nullptr);
    EXPECT_EQ(AdsManager::getInstance()->getAdsLayer(), nullptr);
  }
}

TEST_F(AdsLayerTest, ClassicOwnersGetTheirRewardCalls) {
  setUpAds(behaviourFor(Ad::FILLS_AND_REWARDS));
  engine::Scene* scene = runPlainScene();
  // Level cleared, the shuffle item's ad: the screen's own toast on its parent, one shuffle more.
  ClassicEndScreenLayer* cleared = ClassicEndScreenLayer::createLayer(3, 2, 100, 50);
  ASSERT_NE(cleared, nullptr);
  scene->addChild(cleared, 1000);
  // Read just before the ad, so the check does not depend on how many shuffles the user starts
  // with.
  const int shuffles = UserManager::getInstance()->getShuffleItemNum();
  ASSERT_NE(openOn(cleared, "1", ""), nullptr);
  playRequest();
  EXPECT_EQ(UserManager::getInstance()->getShuffleItemNum(), shuffles + 1);
  // The toast is looked for on the scene, the parent of the end screen, and not on the end screen
  // that owns the ad layer.
  EXPECT_NE(toastTextOn(scene).find("!"), std::string::npos);

  // Out of time: the bar gains 15 points.
  ClassicLosingLayer* losing = ClassicLosingLayer::createLayer();
  ASSERT_NE(losing, nullptr);
  scene->addChild(losing, 1000);
  step(3.0);
  // Taken after the 3 s step and right before the ad layer opens, as the starting point for the
  // comparison after the reward.
  const float before = losing->getBarPercent();
  ASSERT_NE(openOn(losing, "", ""), nullptr);
  playRequest();
  EXPECT_GT(losing->getBarPercent(), before);
}

// A result panel that notes what the ad layer hands it.
class RecordingResultLayer : public SoloResultLayer {
 public:
  static RecordingResultLayer* create(E_RESULT result) {
    // The scores are the same for a win and a loss; only the result and the flag in the settlement
    // differ. The 4000 given here is the stake the tests expect back from the ad.
    auto* layer = engine::makeRef<RecordingResultLayer>();
    return engine::initOrNull(layer, layer->init(result, 30, 20, SOLO_SCORE_MODE,
                                                 MatchStake::Settlement{result == WIN, 4000, 4000}));
  }
  void updateUIWhenAdsShowSuccess(int kind, int64_t value) override {
    // Noted first, then passed on to the real panel, so the money is still paid and a test can
    // check both the call and the balance.
    calls.push_back({kind, value});
    SoloResultLayer::updateUIWhenAdsShowSuccess(kind, value);
  }
  std::vector<std::pair<int, int64_t>> calls;
};

TEST_F(AdsLayerTest, TheResultPanelGetsTheKindAndTheStakeOfItsOffer) {
  setUpAds(behaviourFor(Ad::FILLS_AND_REWARDS));
  engine::Scene* scene = runPlainScene();
  UserManager::getInstance()->setMoney(10000, UserManager::SAVE_LOCAL);
  for (const auto& [result, kind] :
       {std::pair{SoloResultLayer::WIN, 0}, std::pair{SoloResultLayer::LOSE, 1}}) {
    SCOPED_TRACE(kind);
    RecordingResultLayer* panel = RecordingResultLayer::create(result);
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel, 1000);
    // Lets the panel settle before the balance is read, so that the difference measured later
    // holds just what the ad pays.
    step(SoloResultLayer::kSettleSeconds + 0.1);
    const int64_t before = UserManager::getInstance()->getMoney();
    // The panel opens the ad layer itself here, choosing kind and value on its own; that choice is
    // what the test checks, so openOn() is not used.
    panel->onAdButtonPressed();
    playRequest();
    ASSERT_EQ(panel->calls.size(), 1u);
    EXPECT_EQ(panel->calls[0].first, kind) << "\"0\" after a win, \"1\" after a loss";
    EXPECT_EQ(panel->calls[0].second, 4000) << "the settled stake";
    EXPECT_EQ(UserManager::getInstance()->getMoney(), before + 4000);
    // The panel of the win leaves before the loss is tried, so the second pass has one panel on
    // the scene.
    panel->removeFromParent();
    step(0.1);
  }
}

TEST_F(AdsLayerTest, WithoutAWatchedAdTheResultPanelGetsNoCallAndTheFailureToast) {
  struct Case {
    const char* name;
    SoloResultLayer::E_RESULT result;
    Ad ad;
  };
  const Case cases[] = {
      {"won, no fill", SoloResultLayer::WIN, Ad::NO_FILL},
      {"lost, closed without reward", SoloResultLayer::LOSE, Ad::CLOSED_WITHOUT_REWARD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Same restart as in the main menu test: scene first, then the ad service, then a new manager
    // with the behaviour of this case.
    engine::Director::getInstance()->resetForTests();
    endAds();
    ads_.emplace();
    setUpAds(behaviourFor(c.ad));
    engine::Scene* scene = runPlainScene();
    RecordingResultLayer* panel = RecordingResultLayer::create(c.result);
    ASSERT_NE(panel, nullptr);
    scene->addChild(panel, 1000);
    step(SoloResultLayer::kSettleSeconds + 0.1);
    const int64_t before = UserManager::getInstance()->getMoney();
    panel->onAdButtonPressed();
    playRequest();
    // No call at all is expected, not a call with a value of 0.
    EXPECT_TRUE(panel->calls.empty());
    EXPECT_EQ(toastTextOn(panel), "No video is available right now. Please try again later!");
    EXPECT_EQ(UserManager::getInstance()->getMoney(), before);
  }
}

TEST_F(AdsLayerTest, AnOwnerOfAnotherTypeGetsNoVideoAndTheLayerGoesAtTheEndOfTheWait) {
  setUpAds(behaviourFor(Ad::FILLS_AND_REWARDS));
  engine::Scene* scene = runPlainScene();
  StrangerNode* stranger = StrangerNode::create();
  scene->addChild(stranger);
  AdsLayer* layer = openOn(stranger, "0", "");
  ASSERT_NE(layer, nullptr);
  // The layer leaves its parent at the end of the wait. This reference keeps the object alive, so
  // that its parent can still be read afterwards.
  engine::RefPtr<AdsLayer> hold(layer);
  playRequest();
  EXPECT_EQ(layer->getParent(), nullptr);
  EXPECT_EQ(toastTextOn(stranger), "");
  // The loaded video was not used.
  EXPECT_TRUE(AdsManager::getInstance()->checkCanShowAdsNow(AdsLayer::kAdsKind));
}

TEST_F(AdsLayerTest, TwoLayersInARowAndAnOwnerClosedDuringTheWait) {
  setUpAds(behaviourFor(Ad::FILLS_AND_REWARDS));
  UserManager::getInstance()->setMoney(0, UserManager::SAVE_LOCAL);
  MainMenuScene* menu = MainMenuScene::createScene();
  ASSERT_NE(menu, nullptr);
  engine::Director::getInstance()->runWithScene(menu);
  step(uitest::kFrame);
  AdsLayer* first = openOn(menu, "0", "");
  AdsLayer* second = openOn(menu, "0", "");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The manager keeps one current layer, and the one opened last takes the place. A layer that
  // leaves may clear the entry only if it is still its own, which the removal of the first one
  // tests.
  EXPECT_EQ(AdsManager::getInstance()->getAdsLayer(), second);
  first->removeFromParent();
  EXPECT_EQ(AdsManager::getInstance()->getAdsLayer(), second)
      << "the older layer leaving keeps the newer one";

  // The owner goes during the wait: the layer with it, and a later outcome changes nothing.
  engine::Scene* other = runPlainScene();
  (void)other;
  // Gives the director a moment to replace the menu, and with it the second layer, before the
  // manager is asked.
  step(0.1);
  EXPECT_EQ(AdsManager::getInstance()->getAdsLayer(), nullptr);
  // A reward that arrives with no layer registered must pay nobody: the balance stays at the 0 set
  // above.
  AdsManager::getInstance()->processReward(1.0f);
  EXPECT_EQ(UserManager::getInstance()->getMoney(), 0);
}

TEST_F(AdsLayerTest, AdsNotSetUpWhenTheLayerOpensAreSetUpFirst) {
  engine::Scene* scene = runPlainScene();
  // The fixture creates the manager but does not set up ads, and this test leaves out setUpAds()
  // on purpose. The behaviour is the default one from SetUp().
  ASSERT_FALSE(AdsManager::getInstance()->getIsSetup());
  ClassicLosingLayer* losing = ClassicLosingLayer::createLayer();
  ASSERT_NE(losing, nullptr);
  scene->addChild(losing, 1000);
  step(3.0);
  const float before = losing->getBarPercent();
  ASSERT_NE(openOn(losing, "", ""), nullptr);
  EXPECT_TRUE(AdsManager::getInstance()->getIsSetup());
  // Lets the set-up started by the layer finish loading its video before the wait runs out in
  // playRequest().
  settleAds();
  playRequest();
  EXPECT_GT(losing->getBarPercent(), before) << "the video set up in time was shown and rewarded";
}

}  // namespace
