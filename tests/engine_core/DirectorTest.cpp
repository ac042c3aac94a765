// DirectorTest.cpp - scene replacement, transitions, end, and the design resolution.
#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineCoreTest;
using enginetest::ProbeNode;

namespace {

// Records which scene the Director reports as running while init() runs, so a test can show that a
// scene under construction still sees the old one on stage.
class SetupScene : public Scene {
 public:
  ENGINE_CREATE_FUNC(SetupScene)
  Scene* runningDuringInit = nullptr;
  bool init() override {
    runningDuringInit = Director::getInstance()->getRunningScene();
    return Scene::init();
  }
};

// Keeps only the colour of each solid rectangle drawn. Transform and size are ignored, so a test
// compares the final blended colours and the number of draws.
class RectRenderer : public Renderer {
 public:
  std::vector<Color4B> rects;
  void drawSolidRect(const AffineTransform&, const Size&, const Color4B& color) override {
    rects.push_back(color);
  }
};

}  // namespace

TEST_F(EngineCoreTest, ColourLayersDrawThroughTheRendererUnlessHidden) {
  auto renderer = std::make_unique<RectRenderer>();
  // The Director takes ownership below, so this raw pointer is good only while that renderer stays
  // installed.
  RectRenderer* rects = renderer.get();
  director()->setRenderer(std::move(renderer));
  Scene* scene = runScene();
  Node* holder = Node::create();
  holder->setCascadeOpacityEnabled(true);
  holder->setOpacity(128);
  scene->addChild(holder);
  holder->addChild(LayerColor::create(Color4B(0, 0, 0, 178)));
  LayerColor* hidden = LayerColor::create(Color4B(255, 0, 0, 255));
  hidden->setVisible(false);
  scene->addChild(hidden);
  // runScene() has already run a frame; clearing here leaves only what the next step draws.
  rects->rects.clear();
  step();
  // The holder cascades its opacity, so the layer's alpha is 178 * 128 / 255 = 89.3, cut to 89.
  // The hidden red layer must add no entry at all.
  EXPECT_EQ(rects->rects, (std::vector<Color4B>{Color4B(0, 0, 0, 89)}));
}

TEST_F(EngineCoreTest, ReplacementTakesEffectAtTheStartOfTheNextFrame) {
  Scene* first = runScene();
  ProbeNode* oldChild = ProbeNode::create();
  oldChild->setName("old");
  oldChild->journal = &journal_;
  first->addChild(oldChild);
  int oldTicks = 0;
  oldChild->schedule([&](float) { ++oldTicks; }, "k");
  // Adding the child to a running scene has already written "old:enter"; dropping it leaves only
  // what the replacement causes.
  journal_.clear();

  SetupScene* second = SetupScene::create();
  EXPECT_EQ(second->runningDuringInit, first);
  director()->replaceScene(second);
  EXPECT_EQ(director()->getRunningScene(), first);
  EXPECT_FALSE(second->isRunning());
  EXPECT_TRUE(journal_.empty());

  step();
  EXPECT_EQ(director()->getRunningScene(), second);
  EXPECT_TRUE(second->isRunning());
  // The order matters: the child leaves the stage, then loses its actions and callbacks, and is
  // destroyed last. The journal is still empty after replaceScene(), so all three happen inside
  // the one step.
  EXPECT_EQ(journal_, (std::vector<std::string>{"old:exit", "old:cleanup", "old:freed"}));
  EXPECT_EQ(oldTicks, 0);  // the old scene's callbacks no longer ran in that frame
}

TEST_F(EngineCoreTest, ReplacingTwiceBeforeAFrameRunsTheLastScene) {
  runScene();
  // A weak handle, because the second replaceScene() leaves this scene without an owner and it is
  // gone after the frame.
  WeakRef<Scene> dropped = Scene::create();
  director()->replaceScene(dropped.get());
  Scene* last = Scene::create();
  // Takes the place of the pending scene instead of queueing behind it, so the dropped one never
  // gets on stage.
  director()->replaceScene(last);
  step();
  EXPECT_EQ(director()->getRunningScene(), last);
  EXPECT_FALSE(dropped);
}

TEST_F(EngineCoreTest, FadeTransitionTurnsInputOffUntilItHandsOver) {
  // Held weakly, since the old scene is freed when the fade hands over and a raw pointer would
  // then dangle.
  WeakRef<Scene> first = runScene();
  Scene* second = Scene::create();
  int touches = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  // The comma expression counts the touch and then returns true, which claims it.
  listener->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, second);

  // At 1/60 s a frame, 0.5 s is 30 frames: one step puts the fade on stage, 15 reach the middle,
  // 15 more reach the end, and one further step makes the second scene the running one.
  auto* fade = TransitionFade::create(0.5f, second);
  ASSERT_NE(fade, nullptr);
  director()->replaceScene(fade);
  step();
  EXPECT_EQ(director()->getRunningScene(), fade);
  EXPECT_TRUE(second->isRunning());  // entered at the start
  EXPECT_TRUE(first->isRunning());   // still on stage
  EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());

  step(15);  // mid-way: fully covered
  EXPECT_EQ(fade->getOverlay()->getOpacity(), 255);
  step(15);  // 0.5 s: done, hands over next frame
  EXPECT_EQ(director()->getRunningScene(), fade);
  step();
  EXPECT_EQ(director()->getRunningScene(), second);
  EXPECT_FALSE(first);  // left and freed
  EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
  // One touch after the hand-over shows that dispatching is on again and that the listener tied to
  // the new scene outlived the transition.
  director()->getEventDispatcher()->dispatchTouch(EventDispatcher::TouchPhase::BEGAN, Vec2(5, 5));
  EXPECT_EQ(touches, 1);
}

TEST_F(EngineCoreTest, TouchesDuringATransitionAreDropped) {
  runScene();
  Scene* second = Scene::create();
  int touches = 0;
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
  // A fixed-priority listener hangs on no node, so no scene being on or off stage can silence it;
  // only the dispatcher being switched off explains a count of zero.
  director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
  director()->replaceScene(TransitionFade::create(0.5f, second));
  // The first frame brings the fade on stage and the second is still far from its 30-frame length,
  // so the touch falls inside the transition.
  step(2);
  EXPECT_FALSE(
      director()->getEventDispatcher()->dispatchTouch(EventDispatcher::TouchPhase::BEGAN, Vec2(1, 1)));
  director()->getEventDispatcher()->dispatchKey(KeyCode::KEY_BACK, true);
  EXPECT_EQ(touches, 0);
}

TEST_F(EngineCoreTest, ASceneReplacedDuringATransitionStillLeavesCleanly) {
  Scene* first = runScene();
  ProbeNode* inChild = ProbeNode::create();
  inChild->setName("in");
  inChild->journal = &journal_;
  Scene* second = Scene::create();
  second->addChild(inChild);
  director()->replaceScene(TransitionFade::create(1.0f, second));
  // Ten frames are about 0.17 s of a 1 s fade, so the incoming scene has entered but the
  // transition has not handed over.
  step(10);
  Scene* third = Scene::create();
  director()->replaceScene(third);
  step();
  EXPECT_EQ(director()->getRunningScene(), third);
  // The fade was cut off before its normal end, yet input must come back on; otherwise the third
  // scene would stay deaf to touches.
  EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
  // The incoming scene's child gets one exit, one cleanup and one destruction, although its scene
  // never became the running one.
  EXPECT_EQ(journal_, (std::vector<std::string>{"in:enter", "in:exit", "in:cleanup", "in:freed"}));
  (void)first;
}

TEST_F(EngineCoreTest, EndDropsTheSceneAndEverythingScheduled) {
  Scene* scene = runScene();
  WeakRef<Scene> weak = scene;
  int ticks = 0;
  // Scheduled after runScene() has run its frame, so any tick counted below would have come from a
  // frame after end().
  scene->schedule([&](float) { ++ticks; }, "k");
  director()->end();
  step(3);
  EXPECT_TRUE(director()->isEnded());
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_FALSE(weak);
  EXPECT_EQ(ticks, 0);
}

// NO_BORDER scales by the larger of the two frame/design ratios, so the design covers the whole
// frame and the overflow is cut evenly on both sides. For 1920x1080 the ratios are 1.4425 and 1.2;
// the visible height is 1080 / 1.4425 = 748.6875 and the origin's y is (900 - 748.6875) / 2 =
// 75.65625.
TEST_F(EngineCoreTest, NoBorderDesignResolutionGivesVisibleSizeAndOrigin) {
  struct Case {
    const char* name;
    Size frame;
    Size visible;
    Vec2 origin;
  };
  const Case cases[] = {
      {"same aspect", {1331, 900}, {1331, 900}, {0, 0}},
      {"16:9 phone, height cut", {1920, 1080}, {1331, 748.6875f}, {0, 75.65625f}},
      {"4:3 tablet, width cut", {1024, 768}, {1200, 900}, {65.5f, 0}},
      {"tall 19.5:9", {2340, 1080}, {1331, 614.3077f}, {0, 142.84615f}},
      {"half size", {665.5f, 450}, {1331, 900}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    director()->setFrameSize(c.frame);
    director()->setDesignResolutionSize(1331, 900, ResolutionPolicy::NO_BORDER);
    const Size visible = director()->getVisibleSize();
    const Vec2 origin = director()->getVisibleOrigin();
    // The loose tolerance allows for rounded table values such as 614.3077.
    EXPECT_NEAR(visible.width, c.visible.width, 1e-2f);
    EXPECT_NEAR(visible.height, c.visible.height, 1e-2f);
    EXPECT_NEAR(origin.x, c.origin.x, 1e-2f);
    EXPECT_NEAR(origin.y, c.origin.y, 1e-2f);
    // The window size stays the full design size even when part of it is cut off; only the visible
    // size and origin follow the frame.
    EXPECT_EQ(director()->getWinSize(), Size(1331, 900));
    // The frame's bottom-left pixel is the visible origin; its centre the design centre.
    EXPECT_TRUE(director()->convertFrameToWorld(Vec2(0, c.frame.height)).fuzzyEquals(origin, 1e-2f));
    EXPECT_TRUE(director()
                    ->convertFrameToWorld(Vec2(c.frame.width / 2, c.frame.height / 2))
                    .fuzzyEquals(Vec2(665.5f, 450), 1e-2f));
  }
}

TEST_F(EngineCoreTest, ClockIsManualForTests) {
  // Sets the wall clock to 1000 and the steady clock to 5; advance() then moves both by the same
  // amount.
  Clock::setManual(1000.0, 5.0);
  EXPECT_EQ(Clock::wallTimeSeconds(), 1000);
  Clock::advance(2.5);
  EXPECT_DOUBLE_EQ(Clock::wallTime(), 1002.5);
  EXPECT_DOUBLE_EQ(Clock::steadyTime(), 7.5);
  Clock::advance(-10);  // never back
  EXPECT_DOUBLE_EQ(Clock::steadyTime(), 7.5);
  Clock::useSystem();
  // 1.6e9 seconds after the Unix epoch is already past, so a correctly set machine passes, while
  // the manual 1002.5 would fail.
  EXPECT_GT(Clock::wallTime(), 1.6e9);
}

TEST_F(EngineCoreTest, StoppedAnimationRunsNothingAndTheFirstFrameBackCountsZero) {
  Scene* scene = runScene();
  std::vector<float> dts;
  bool queued = false;
  scene->schedule([&](float dt) { dts.push_back(dt); }, "k");
  director()->stopAnimation();
  // Work queued for the game thread is held back as well while the animation is stopped, and runs
  // once it starts again.
  director()->getScheduler()->performFunctionInGameThread([&] { queued = true; });
  step(5);
  EXPECT_TRUE(dts.empty());
  EXPECT_FALSE(queued);
  director()->startAnimation();
  step(2, 0.5f);
  EXPECT_TRUE(queued);
  // Both frames are given 0.5 s, but the first one after the restart reports 0, so the pause
  // cannot show up as a jump in time.
  EXPECT_EQ(dts, (std::vector<float>{0.0f, 0.5f}));
}
