// LoadingSceneTest.cpp - the loading scene against a canned database: the live-version answers and
// their popups, the bar and its label, and the loading ending with odd texture lists.
#include <gtest/gtest.h>

#include "MenusTestSupport.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Label.h"
#include "engine/text/BMFontConfiguration.h"
#include "menus/LoadingScene.h"
#include "menus/MenusOutsideCalls.h"
#include "menus/StartupRules.h"
#include "ui/BaseScene.h"
#include "ui/CommonPopup.h"

namespace {

// Runs the loading scene frame by frame against canned server answers and follows its step count
// until the next scene takes over. Each test sets the version answer, and the texture list where
// it matters, before the scene is created. Waiting for the step count covers the answer and the
// textures; the time that follows covers the minimum stay, and left then recognises the next scene
// by its name. Flags and records that belong to the process outlive a scene, so SetUp clears them,
// and tests that loop over cases reset what they need again.
constexpr const char* kLiveVersionPath = "/curLiveVer.json";

class LoadingSceneTest : public menustest::StartupSceneTest {
 protected:
  void SetUp() override {
    StartupSceneTest::SetUp();
    // These flags are not tied to a scene object, so a test would otherwise start with what the
    // one before it left.
    LoadingScene::resetProcessFlags();
    MenusOutsideCalls::record() = {};
    // The scene that follows: a plain named scene, so the test sees the loading leave.
    MenusOutsideCalls::setMainMenuFactory([] {
      engine::Scene* next = engine::Scene::create();
      next->setName("nextScene");
      return next;
    });
  }
  // The factory is removed and the held scene let go before the base class cleans up; held_ would
  // otherwise keep the scene alive until the fixture itself is destroyed.
  void TearDown() override {
    MenusOutsideCalls::setMainMenuFactory(nullptr);
    held_ = nullptr;
    StartupSceneTest::TearDown();
  }
  // Returns null when the scene could not be created, and nothing is run then. Otherwise exactly
  // one frame has passed on return, so a test that must see the state before the first frame
  // creates the scene itself.
  LoadingScene* start(bool connected = true) {
    LoadingScene* scene = LoadingScene::createScene(connected);
    if (scene == nullptr) return nullptr;
    held_ = scene;  // readable after it has left
    engine::Director::getInstance()->runWithScene(scene);
    step(testsupport::kFrameSeconds);
    return scene;
  }
  // A director without a running scene counts as not left.
  static bool left() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return running != nullptr && running->getName() == "nextScene";
  }
  engine::RefPtr<LoadingScene> held_;
};

TEST_F(LoadingSceneTest, LiveVersionAnswersDecideThePopupAndTheWayOn) {
  // kLeaves goes on with no visit to the store, kStoreThenLeaves opens the store page and then
  // goes on, and kEnds opens the page and ends the game.
  enum Outcome { kLeaves, kStoreThenLeaves, kEnds };
  struct Case {
    const char* name;
    menustest::Answer answer;
    int kind;
    bool popup;
    Outcome outcome;
  };
  // The answer is a JSON string of version and kind: 2|1 is a newer version that may be declined,
  // 2|2 one that may not. With 1|2 the version is this one, so the kind has no effect. A number of
  // 25 digits is beyond 64 bits and counts as no update, as does a forced answer that arrives with
  // status 500.
  const Case cases[] = {
      {"optional", {200, "\"2|1\""}, StartupRules::kOptionalUpdate, true, kStoreThenLeaves},
      {"forced", {200, "\"2|2\""}, StartupRules::kForcedUpdate, true, kEnds},
      {"this version, forced kind", {200, "\"1|2\""}, StartupRules::kNoUpdate, false, kLeaves},
      {"absent value", {200, "null"}, StartupRules::kNoUpdate, false, kLeaves},
      {"not a number", {200, "\"abc|1\""}, StartupRules::kNoUpdate, false, kLeaves},
      {"25 digits", {200, "\"9999999999999999999999999|2\""}, StartupRules::kNoUpdate, false, kLeaves},
      {"server error", {500, "\"2|2\""}, StartupRules::kNoUpdate, false, kLeaves},
      {"silent database", {200, "", true}, StartupRules::kNoUpdate, false, kLeaves},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The forced case ends the game and others open the store page; without these resets the next
    // case would see that ending and those pages.
    engine::Director::getInstance()->resetForTests();
    engine::Application::resetForTests();
    LoadingScene::resetProcessFlags();
    server_.answer(kLiveVersionPath, c.answer);
    LoadingScene* scene = start();
    ASSERT_NE(scene, nullptr);
    // kNoReply is the state before a decision. Even a silent database has to move it on within the
    // 10 seconds, or the loading would hang.
    ASSERT_TRUE(runUntil([&] { return scene->getUpdateKind() != StartupRules::kNoReply; }, 10.0));
    EXPECT_EQ(scene->getUpdateKind(), c.kind);
    // Three and not four: an update popup holds one step back until it is answered.
    ASSERT_TRUE(runUntil([&] { return scene->getStepCount() >= 3; }, 10.0));
    step(1.0);  // the popup's zoom-in
    EXPECT_EQ(shown(LoadingScene::kUpdatePopup), c.popup);
    if (c.popup) {
      EXPECT_EQ(scene->getChildByName(LoadingScene::kUpdatePopup)->getLocalZOrder(),
                LoadingScene::kUpdatePopupZOrder);
      // The forced popup offers no way to decline, so its exit button must not be shown.
      EXPECT_EQ(shown(CommonPopup::kExitButton), c.outcome != kEnds);
      // Longer than the five seconds the scene stays at least, so only the open popup can be what
      // holds it.
      step(6.0);
      EXPECT_FALSE(left()) << "the game waits for an answer to the update popup";
      tap(CommonPopup::kOkButton);
    }
    if (c.outcome == kEnds) {
      step(0.1);
      EXPECT_TRUE(engine::Application::isEnding() || engine::Director::getInstance()->isEnded());
      ASSERT_EQ(engine::Application::openedUrls().size(), 1u);
      EXPECT_EQ(engine::Application::openedUrls()[0], LoadingScene::storePageUrl());
      // An ended game has no next scene to wait for.
      continue;
    }
    EXPECT_TRUE(stepUntil(left, 6.0));
    // One page if the player went to the store, otherwise none.
    EXPECT_EQ(engine::Application::openedUrls().size(), c.outcome == kStoreThenLeaves ? 1u : 0u);
  }
}

TEST_F(LoadingSceneTest, DecliningTheOptionalUpdateGoesOnAtOnce) {
  server_.answer(kLiveVersionPath, {200, "\"2|1\""});
  LoadingScene* scene = start();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(runUntil([] { return shown(LoadingScene::kUpdatePopup); }, 10.0));
  step(1.0);  // the popup's zoom-in
  // Taken while the popup is open, so that the step gained by declining can be told apart from the
  // earlier ones.
  const int steps = scene->getStepCount();
  tap(CommonPopup::kExitButton);
  // Read with no frame in between: the tap itself must complete the step.
  EXPECT_EQ(scene->getStepCount(), steps + 1);
  step(0.5);
  EXPECT_FALSE(shown(LoadingScene::kUpdatePopup));
  EXPECT_TRUE(stepUntil(left, 6.0));
  EXPECT_TRUE(engine::Application::openedUrls().empty());
}

TEST_F(LoadingSceneTest, StaysFiveSecondsAndTwentyTicksWithTheBarFilledByBoth) {
  server_.answer(kLiveVersionPath, {200, "\"1|0\""});
  LoadingScene* scene = LoadingScene::createScene(false);
  ASSERT_NE(scene, nullptr);
  // This test does not go through start, so it has to keep the scene alive itself for the checks
  // after it has left.
  held_ = scene;
  // Read before the first frame: the one texture's load can end within it.
  auto* title = dynamic_cast<engine::Label*>(scene->getChildByName(LoadingScene::kLoadingTitle));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "Loading...0%");
  engine::Director::getInstance()->runWithScene(scene);
  step(testsupport::kFrameSeconds);
  EXPECT_FALSE(BaseScene::isInternetConnected()) << "the splash's answer is the process-wide flag";
  EXPECT_FALSE(scene->getIsConnected());
  // The one texture and the version answer come long before the 5 s are over.
  ASSERT_TRUE(runUntil([&] { return scene->getStepCount() >= 4; }, 10.0));
  EXPECT_FALSE(left());
  // All steps are done, yet ticks are still missing; this shows that the steps alone do not end
  // the loading.
  EXPECT_LT(scene->getTickCount(), StartupRules::kLoadingTicks);
  ASSERT_TRUE(stepUntil(left, 6.0));
  // The hand-over happens once: one main menu, one registration of listeners and one avatar
  // download.
  EXPECT_EQ(MenusOutsideCalls::record().mainMenus, 1);
  EXPECT_EQ(MenusOutsideCalls::record().listenerRegistrations, 1);
  EXPECT_EQ(MenusOutsideCalls::record().avatarDownloads, 1);
}

TEST_F(LoadingSceneTest, TheLabelShowsTheWholePercentOfTheBar) {
  server_.answer(kLiveVersionPath, {200, "null"});
  // Two textures: each gives 25 percent; a tick gives 2.5.
  setTextureList("res/common_ui.png\nres/avatars.png\n");
  LoadingScene* scene = start();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(runUntil([&] { return scene->getStepCount() >= 2; }, 10.0));
  const float before = scene->getBarPercent();
  // The method adds its argument to the bar, so the difference lands on 12.5 from any level: from
  // 50 it adds -37.5. The label must then show 12, the part before the decimal point.
  scene->updateLoadingBar(12.5f - before);
  EXPECT_EQ(textOf(LoadingScene::kLoadingTitle), "Loading 12%...");
  auto* bar = find<engine::ProgressTimer>(LoadingScene::kLoadingBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 12.5f);
  // Gives back exactly what was taken, as the bar could not reach 100 at the end otherwise.
  scene->updateLoadingBar(before - 12.5f);
  ASSERT_TRUE(stepUntil(left, 6.0));
  // Two textures of 25 and twenty ticks of 2.5 make 100; the small tolerance allows for the
  // rounding of many float additions.
  EXPECT_NEAR(scene->getBarPercent(), 100.0f, 0.01f);
}

TEST_F(LoadingSceneTest, OddTextureListsStillEndTheLoading) {
  // A sheet that cannot be loaded still has to count as finished, whether it stands alone or
  // before a good one; if it did not, the fourth step would never come and the scene would stay
  // for good.
  const char* lists[] = {"", "res/no_such_sheet.png\n", "res/no_such_sheet.png\nres/common_ui.png\n"};
  for (const char* list : lists) {
    SCOPED_TRACE(list);
    engine::Director::getInstance()->resetForTests();
    LoadingScene::resetProcessFlags();
    server_.answer(kLiveVersionPath, {200, "null"});
    setTextureList(list);
    LoadingScene* scene = start();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(runUntil([&] { return scene->getStepCount() >= 4; }, 10.0));
    EXPECT_TRUE(stepUntil(left, 6.0));
    EXPECT_FALSE(EncryptManager::getInstance()->isEnabled()) << "decryption ends with the last texture";
  }
}

// The splash's sheet (with this screen's frames) is shown once a process: when the loading leaves,
// its frames and picture leave the caches, so its page on the GPU goes with the scene; the texture
// list's sheets stay. Loaded again, it is whole again.
TEST_F(LoadingSceneTest, LeavingLetsTheSplashSheetGoAndKeepsTheListedSheets) {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  ASSERT_NE(frames->getSpriteFrameByName(LoadingScene::kBackgroundFrame), nullptr);
  // The path must be read now: once the scene has left, the frame that leads to it is gone from
  // the cache.
  const std::string picture = frames->getSpriteFrameByName(LoadingScene::kBackgroundFrame)->getTexture()->getPath();
  server_.answer(kLiveVersionPath, {200, "null"});
  LoadingScene* scene = start();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(runUntil([&] { return scene->getStepCount() >= 4; }, 10.0));
  // Counted while the splash's frames are still there, so this number covers them as well as the
  // listed sheets.
  const size_t listed = frames->frameCount();
  // The title's font picture, shown on this screen only, goes with it (it shares a page with the
  // letters' atlas, which the next screen keeps).
  const std::string titlePicture = engine::BMFontConfiguration::load(LoadingScene::kTitleFont)
                                       ->picturePath(LoadingScene::kTitleFont);
  // The picture has to be in the cache at this point, or its absence after the scene has left
  // would prove nothing.
  ASSERT_NE(engine::TextureCache::getInstance()->getTextureForKey(titlePicture), nullptr);
  ASSERT_TRUE(stepUntil(left, 6.0));
  EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(titlePicture), nullptr);
  for (const char* name : {LoadingScene::kBackgroundFrame, LoadingScene::kBarFrame, "studio_logo.png",
                           "logo_mask.png", "eff_studio_logo.png"})
    EXPECT_EQ(frames->getSpriteFrameByName(name), nullptr) << name;
  EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(picture), nullptr);
  EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("res/splash_screen.plist"));
  // The five names checked above are all that may disappear; a larger drop means that listed
  // sheets lost frames.
  EXPECT_EQ(frames->frameCount(), listed - 5) << "frames of the listed sheet went too";
  EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("res/common_ui.plist"));
  loadSplashSheet();
  EXPECT_NE(frames->getSpriteFrameByName(LoadingScene::kBackgroundFrame), nullptr);
  // Loading the sheet again brings back the same five frames, so the count returns to its earlier
  // value.
  EXPECT_EQ(frames->frameCount(), listed);
}

// The back key does nothing while loading, nor over the forced update, whose only way on is its OK.
TEST_F(LoadingSceneTest, TheBackKeyDoesNothingWhileLoadingNorOverTheForcedUpdate) {
  engine::AudioEngine::setBackend(nullptr);  // a fresh recorder
  server_.answer(kLiveVersionPath, {200, "\"2|2\""});
  LoadingScene* scene = start();
  ASSERT_NE(scene, nullptr);
  // The same scene runs, the game is not ending, no page was opened and no sound was played. It is
  // called once during the loading and once over the popup.
  auto nothingHappened = [scene] {
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    EXPECT_FALSE(engine::Application::isEnding());
    EXPECT_TRUE(engine::Application::openedUrls().empty());
    EXPECT_EQ(menustest::effectsPlayed(), 0);
  };
  // The first press comes while the scene is still loading, before the popup is up.
  pressBack();
  step(testsupport::kFrameSeconds);
  nothingHappened();
  ASSERT_TRUE(runUntil([] { return shown(LoadingScene::kUpdatePopup); }, 10.0));
  step(1.0);  // the popup's zoom-in
  pressBack();
  pressBack();
  // Longer than the minimum stay, so a press that had wrongly answered the popup would show as a
  // change of scene.
  step(6.0);
  nothingHappened();
  EXPECT_TRUE(shown(LoadingScene::kUpdatePopup));
  EXPECT_FALSE(left());
}

TEST_F(LoadingSceneTest, WithoutAMainMenuTheLoadingSceneKeepsRunning) {
  // Takes the place of the factory from SetUp, and has to be in place before the loading ends,
  // which is when it is asked.
  MenusOutsideCalls::setMainMenuFactory([]() -> engine::Scene* { return nullptr; });
  server_.answer(kLiveVersionPath, {200, "null"});
  LoadingScene* scene = start();
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(runUntil([&] { return scene->getStepCount() >= 4; }, 10.0));
  // Takes the scene past its minimum stay, so the change is due within this time, and leaves room
  // for a second request that must not come.
  step(6.0);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
  EXPECT_EQ(MenusOutsideCalls::record().mainMenus, 1) << "asked once, then left alone";
}

}  // namespace
