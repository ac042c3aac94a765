// BaseSceneTest.cpp - the scene base: analytics events, the network poll and its timing, the pauses it
// causes on the scenes that react to a lost network, the hidden no-network popup, registration.
#include <string>
#include <vector>

#include "app/JavaBridge.h"
#include "engine/base/Random.h"
#include "engine/platform/JniHelper.h"
#include "manager/GameManager.h"
#include "tests/ui/UiTest.h"
#include "ui/BaseScene.h"
#include "ui/NoNetworkPopup.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"

namespace {

using uitest::UiTest;

// Notes its pause and resume calls.
template <class Base>
class Probe : public Base {
 public:
  // Pauses and resumes in the order they came, each with its cause, so a test can check both how
  // often and why.
  std::vector<std::string> calls;
  // The note is made before the base acts, so it keeps its place even if the base calls further.
  void onPause(bool byNetwork) override {
    calls.push_back(byNetwork ? "pause network" : "pause app");
    Base::onPause(byNetwork);
  }
  void onResume(bool byNetwork) override {
    calls.push_back(byNetwork ? "resume network" : "resume app");
    Base::onResume(byNetwork);
  }
};

// A scene with nothing of its own: the name and the network flag given to create are all that sets
// one apart from another.
class PlainScene : public Probe<BaseScene> {
 public:
  static PlainScene* create(const std::string& name, bool checkNetwork) {
    auto* scene = engine::makeRef<PlainScene>();
    // init already does the set-up's network check, so create alone asks once when checking is on,
    // before the scene is ever run.
    return engine::initOrNull(scene, scene->init(name, checkNetwork));
  }
  void onBack(engine::Ref*) override {}
};

// A search that never ends: no reveal, and a search draw that always finds someone.
class ProbeFinding : public Probe<FindingScene> {
 public:
  static ProbeFinding* create() {
    // Sixteen fixed draws for init to use up. The empty script after it takes them away, so no
    // later draw is affected.
    engine::scriptRandom(std::vector<double>(16, 50.0));
    auto* scene = engine::makeRef<ProbeFinding>();
    scene = engine::initOrNull(scene, scene->init());
    engine::scriptRandom({});
    return scene;
  }
  void updateTimer(float) override {}
};

// Tells a pause during set-up from one on the running scene by adding " on stage" to the latter.
// The flag is set after GameScene::onEnter, so a pause from inside that call would still count as
// before the stage.
class ProbeGame : public Probe<GameScene> {
 public:
  ENGINE_CREATE_FUNC(ProbeGame)
  bool entered = false;
  void onEnter() override {
    GameScene::onEnter();
    entered = true;
  }
  void onPause(bool byNetwork) override {
    // The note has to be added first, as the next line extends the newest entry.
    Probe<GameScene>::onPause(byNetwork);
    if (entered) calls.back() += " on stage";
  }
};

// The fixture answers isNetworkAvailable itself: each question notes its game time in asks and
// returns the value of available. Tests change that value, step the time past a poll and look at
// the popup, the flags and the noted calls.
class BaseSceneTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Registered again for every test, because the lambda holds this fixture's address.
    engine::JniHelper::registerDesktopMethod(
        JavaBridge::kAppActivityClass, "isNetworkAvailable", JavaBridge::kIsNetworkAvailableSignature,
        [this](const std::vector<std::string>&) -> engine::JavaValue {
          asks.push_back(engine::Director::getInstance()->getTotalTime());
          return available;
        });
  }
  template <class T>
  T* run(T* scene) {
    // The first scene of a test starts the director, later ones replace the running scene. The
    // one-frame step lets the change take effect, so the scene has entered when this returns.
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr)
      director->runWithScene(scene);
    else
      director->replaceScene(scene);
    step(uitest::kFrame);
    return scene;
  }
  // Gives null for a scene that has no popup, which several tests check for.
  static engine::Node* popupOf(engine::Scene* scene) {
    return scene->getChildByName(BaseScene::kFailedConnectionPopup);
  }
  double now() const { return engine::Director::getInstance()->getTotalTime(); }

  std::vector<double> asks;  // game time of every isNetworkAvailable call
  // A change is noticed at the next question only, so tests step at least to the next poll after
  // setting it.
  bool available = true;
};

TEST_F(BaseSceneTest, PollsOnEnteringThenEveryTenSeconds) {
  PlainScene* scene = run(PlainScene::create("MainMenuScene", true));
  ASSERT_EQ(asks.size(), 2u) << "the set-up's check, then the first poll on entering";
  EXPECT_EQ(asks[0], 0.0);
  const double first = asks[1];
  EXPECT_LE(first, 2 * uitest::kFrame);
  // 9.9 seconds stay just short of the poll and 0.2 more go past it, which pins the interval from
  // both sides.
  step(9.9);
  EXPECT_EQ(asks.size(), 2u);
  step(0.2);
  ASSERT_EQ(asks.size(), 3u);
  EXPECT_NEAR(asks[2] - first, 10.0, 1.5 * uitest::kFrame);
  step(10.0);
  EXPECT_EQ(asks.size(), 4u);

  engine::Action* poll = scene->getActionByTag(BaseScene::kPollActionTag);
  ASSERT_NE(poll, nullptr);
  // A second poll beside the first would double the questions, and a replaced one would start its
  // wait again.
  scene->reinitCheckConnectionAction();
  EXPECT_EQ(scene->getActionByTag(BaseScene::kPollActionTag), poll) << "a running poll is left alone";

  // Removes the poll, so the next call has to build a new one. That waits the full ten seconds
  // first, unlike entering, which asks at once.
  scene->stopAllActions();
  const double restarted = now();
  scene->reinitCheckConnectionAction();
  step(9.9);
  EXPECT_EQ(asks.size(), 4u) << "delay first";
  step(0.2);
  ASSERT_EQ(asks.size(), 5u);
  EXPECT_NEAR(asks[4] - restarted, 10.0, 1.5 * uitest::kFrame);
}

TEST_F(BaseSceneTest, NoPollWhilePausedByTheApplication) {
  PlainScene* scene = run(PlainScene::create("ClassicWinScene", true));
  const double first = asks.back();
  scene->onPause(false);
  EXPECT_TRUE(scene->isPausedByApp());
  // Long enough for the questions due at 10 and 20 seconds, both of which are left out.
  step(25.0);
  EXPECT_EQ(asks.size(), 2u);
  scene->onResume(false);
  EXPECT_FALSE(scene->isPausedByApp());
  EXPECT_EQ(asks.size(), 2u) << "not at once";
  // 25 + 5.5 goes past 30. The repeat kept its beat during the pause and only the asking was held
  // back; a repeat that had stood still would ask about 35 seconds after the first poll.
  step(5.5);  // to 30 s after the first poll: the repeat's next boundary
  ASSERT_EQ(asks.size(), 3u);
  EXPECT_NEAR(asks[2] - first, 30.0, 1.5 * uitest::kFrame);
}

TEST_F(BaseSceneTest, ASceneWithoutNetworkCheckingNeitherPollsNorRegistersNorOwnsThePopup) {
  PlainScene* menu = run(PlainScene::create("MainMenuScene", true));
  // Made but not run yet, and the menu stays the current scene: without network checking, set-up
  // does not register.
  PlainScene* splash = PlainScene::create("SplashScene", false);
  EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), menu);
  run(splash);
  step(20.0);
  EXPECT_EQ(asks.size(), 2u) << "only the menu's two";
  EXPECT_EQ(popupOf(splash), nullptr);
  EXPECT_EQ(splash->getActionByTag(BaseScene::kPollActionTag), nullptr);
  // Both calls have to cope with a scene that owns no popup.
  splash->showFailedConnectionPopup();
  splash->removeFailedConnectionPopup();
  EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), nullptr)
      << "the menu is gone; the splash never registered";
}

TEST_F(BaseSceneTest, AScenesSetUpStopsTheRunningScenesPoll) {
  PlainScene* first = run(PlainScene::create("MainMenuScene", true));
  // Keeps the first scene alive after it is replaced.
  engine::RefPtr<PlainScene> hold(first);
  ASSERT_NE(first->getActionByTag(BaseScene::kPollActionTag), nullptr);
  // Creating the second scene is enough to stop the first one's poll and to take over as current
  // scene, so the two never poll side by side.
  PlainScene* second = PlainScene::create("ClassicWinScene", true);
  EXPECT_EQ(first->getActionByTag(BaseScene::kPollActionTag), nullptr);
  EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), second);
  run(second);
  step(10.1);
  EXPECT_EQ(asks.size(), 5u) << "the first's two, the second's set-up, entering and 10 s";
}

TEST_F(BaseSceneTest, SceneEventsAreLoggedInOrder) {
  run(PlainScene::create("SceneA", true));
  run(PlainScene::create("SceneB", false));
  // SceneB is set up while SceneA still runs, so its name comes before SceneA's exit, and it
  // enters only after that. Its events are logged although it does not check the network.
  const std::vector<std::string> expected = {"SceneA", "SceneA_OnEnter", "SceneB", "SceneA_OnExit",
                                             "SceneB_OnEnter"};
  EXPECT_EQ(eventsLogged(), expected);
}

TEST_F(BaseSceneTest, ALostNetworkElsewhereOnlyChangesTheFlag) {
  PlainScene* menu = run(PlainScene::create("MainMenuScene", true));
  EXPECT_TRUE(BaseScene::isInternetConnected());
  available = false;
  step(10.1);
  EXPECT_FALSE(BaseScene::isInternetConnected());
  EXPECT_FALSE(shown(popupOf(menu)));
  EXPECT_TRUE(menu->calls.empty());
  EXPECT_FALSE(menu->isPausedByNetwork());
  // Sets the flag directly, without a poll. The flag is static and outlives this scene, so it is
  // also left as true.
  BaseScene::setInternetConnected(true);
  EXPECT_TRUE(BaseScene::isInternetConnected());
}

TEST_F(BaseSceneTest, AFindingSceneShowsItsPopupAndPausesOnceUntilTheNetworkReturns) {
  ProbeFinding* finding = run(ProbeFinding::create());
  ASSERT_NE(popupOf(finding), nullptr);
  EXPECT_EQ(popupOf(finding)->getLocalZOrder(), BaseScene::kFailedConnectionZOrder);
  EXPECT_FALSE(shown(popupOf(finding)));
  available = false;
  // One poll falls into this step; its answer both shows the popup and pauses the scene.
  step(10.1);
  EXPECT_TRUE(shown(popupOf(finding)));
  EXPECT_FALSE(shown(find(NoNetworkPopup::kBackButton))) << "its close button stays hidden";
  EXPECT_EQ(finding->calls, std::vector<std::string>{"pause network"});
  // A scene already paused by the network must not be paused again, or one resume would no longer
  // match one pause.
  step(30.0);  // three more answers of a lost network
  EXPECT_EQ(finding->calls.size(), 1u);
  available = true;
  step(10.0);
  EXPECT_FALSE(shown(popupOf(finding)));
  EXPECT_EQ(finding->calls, (std::vector<std::string>{"pause network", "resume network"}));
}

TEST_F(BaseSceneTest, AHiddenNoNetworkPopupTakesNoTouches) {
  PlainScene* scene = run(PlainScene::create("MainMenuScene", true));
  int clicks = 0;
  engine::ui::Button* below = engine::ui::Button::create();
  below->setScale9Enabled(true);
  below->setContentSize(engine::Size(400, 400));
  below->setPosition(engine::Vec2(665, 450));
  below->addClickEventListener([&clicks](engine::Ref*) { ++clicks; });
  scene->addChild(below);
  // This first tap shows that the popup, hidden in the scene since set-up, does not swallow
  // touches. The last one shows the same after it has been shown and hidden again.
  tap(below);
  EXPECT_EQ(clicks, 1);
  scene->showFailedConnectionPopup();
  tap(below);
  EXPECT_EQ(clicks, 1) << "shown, it is modal";
  scene->removeFailedConnectionPopup();
  tap(below);
  EXPECT_EQ(clicks, 2);
}

TEST_F(BaseSceneTest, AClosedPopupLeavesNothingToShow) {
  PlainScene* scene = run(PlainScene::create("MainMenuScene", true));
  auto* popup = dynamic_cast<NoNetworkPopup*>(popupOf(scene));
  ASSERT_NE(popup, nullptr);
  // The button is hidden by default, so it has to be switched on before it can be tapped.
  popup->setExitButtonVisible(true);
  scene->showFailedConnectionPopup();
  ASSERT_TRUE(tap(NoNetworkPopup::kBackButton));
  // Closing takes the popup out of the scene instead of hiding it. The test looks it up by name
  // again, as the old pointer may no longer be valid.
  EXPECT_EQ(popupOf(scene), nullptr);
  scene->showFailedConnectionPopup();
  EXPECT_EQ(popupOf(scene), nullptr);
}

TEST_F(BaseSceneTest, AVersusGamePausesByTheNetworkOnceAndResumesOnce) {
  ProbeGame* game = run(ProbeGame::create());
  EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), game);
  ASSERT_NE(popupOf(game), nullptr);
  available = false;
  step(10.1);
  EXPECT_TRUE(game->isPausedByNetwork());
  // The poll came after entering, hence "on stage".
  EXPECT_EQ(game->calls, std::vector<std::string>{"pause network on stage"});
  EXPECT_FALSE(shown(popupOf(game))) << "the base does not show it for a game scene";
  available = true;
  step(10.0);
  EXPECT_FALSE(game->isPausedByNetwork());
  EXPECT_EQ(game->calls, (std::vector<std::string>{"pause network on stage", "resume network"}));
}

// The set-up's check runs while the old scene still runs.
TEST_F(BaseSceneTest, AGameSetUpOverAFindingSceneWithoutNetworkPausesBeforeItEnters) {
  ProbeFinding* finding = run(ProbeFinding::create());
  engine::RefPtr<ProbeFinding> hold(finding);
  available = false;
  // The game's set-up asks while the finding scene is still running. That one answer shows the
  // finding scene's popup and pauses the new game, which has not entered yet.
  ProbeGame* game = ProbeGame::create();
  EXPECT_TRUE(shown(popupOf(finding)));
  EXPECT_EQ(game->calls, std::vector<std::string>{"pause network"}) << "before entering the stage";
  EXPECT_TRUE(game->isPausedByNetwork());
  run(game);

  // Set up while the network is still lost, so it starts out paused too, without ever being run.
  PlainScene* result = PlainScene::create("SoloResultScene", true);
  EXPECT_TRUE(result->isPausedByNetwork());
  EXPECT_EQ(result->calls, std::vector<std::string>{"pause network"});
  EXPECT_EQ(game->calls.size(), 1u) << "the running game is not paused again";
}

TEST_F(BaseSceneTest, TheJavaPartsNetworkReportsReachTheRegisteredScene) {
  PlainScene* menu = run(PlainScene::create("MainMenuScene", true));
  // These reports go straight to the registered scene without a poll, and they show the popup even
  // on the menu, where a poll that finds no network leaves it hidden.
  GameManager::getInstance()->callbackOnDisconnect();
  EXPECT_TRUE(shown(popupOf(menu)));
  GameManager::getInstance()->callbackOnConnect();
  EXPECT_FALSE(shown(popupOf(menu)));
}

}  // namespace
