// NodeKindsTest.cpp - clipping node, draw node, progress timer with its action, particle systems.
#include "KindsFixture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace kinds {
namespace {

using NodeKindsTest = KindsTest;

// Advances game time by fixed steps of 1/60 s, so results depend on the frame count and not on the
// speed of the machine: 60 frames are one second.
void step(int frames) {
  for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
}

TEST_F(NodeKindsTest, ClippingNodeKeepsItsStencilOnStageWithIt) {
  Scene* scene = runScene();
  Sprite* mask = Sprite::create();
  ClippingNode* clip = ClippingNode::create(mask);
  clip->setAlphaThreshold(0.5f);
  clip->setInverted(true);
  // The stencil is held by the clip but is not running yet, because the clip itself is not on a
  // stage. Adding and removing the clip below must carry the stencil along, although it is missing
  // from the child list and so is not reached by walking the children.
  EXPECT_FALSE(mask->isRunning());
  scene->addChild(clip, -1, "avatar");
  EXPECT_TRUE(mask->isRunning());
  EXPECT_EQ(clip->getStencil(), mask);
  EXPECT_TRUE(clip->getChildren().empty());  // the stencil is not a child
  EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.5f);
  clip->removeFromParent();
  EXPECT_FALSE(mask->isRunning());
}

TEST_F(NodeKindsTest, DrawNodeKeepsItsShapes) {
  DrawNode* draw = DrawNode::create();
  draw->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, Color4F(1, 0, 0, 1));
  const Vec2 triangle[3] = {Vec2(0, 0), Vec2(5, 5), Vec2(10, 0)};
  draw->drawPolygon(triangle, 3, Color4F(0, 1, 0, 1), 1, Color4F(0, 0, 0, 1));
  // Two points enclose no area, so no command is stored. That is why the count below is 3 and the
  // dot has index 2, after the segment at 0 and the triangle at 1.
  draw->drawPolygon(triangle, 2, Color4F(), 1, Color4F());  // not a polygon: ignored
  draw->drawDot(Vec2(3, 3), 4, Color4F(0, 0, 1, 1));
  ASSERT_EQ(draw->getCommands().size(), 3u);
  EXPECT_EQ(draw->getCommands()[1].points.size(), 3u);
  EXPECT_FLOAT_EQ(draw->getCommands()[2].radius, 4);
  draw->clear();
  EXPECT_TRUE(draw->getCommands().empty());
}

TEST_F(NodeKindsTest, ProgressFromToRunsThePercentageOverItsDuration) {
  writePng("bar.png", 200, 20);
  Scene* scene = runScene();
  ProgressTimer* timer = ProgressTimer::create(Sprite::create("bar.png"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
  timer->setType(ProgressTimer::Type::BAR);
  // A midpoint at x = 0 pins the bar's left edge, and a change rate of (1, 0) lets only the width
  // follow the percentage. The shown rectangle therefore keeps origin x 0 and height 20 while it
  // shrinks.
  timer->setMidpoint(Vec2(0, 0.5f));
  timer->setBarChangeRate(Vec2(1, 0));
  timer->setPercentage(100);
  scene->addChild(timer);
  EXPECT_EQ(timer->getContentSize(), Size(200, 20));
  timer->runAction(ProgressFromTo::create(2.0f, 100, 0));
  // The first frame only starts the action at time zero, so 61 frames give 60/60 = 1 s. Halfway
  // through 2 s the percentage is 100 - 50 = 50, and the shown width is 200 * 0.5 = 100. The next
  // 60 frames reach the full 2 s and 0 percent.
  step(61);  // 1 s in
  EXPECT_NEAR(timer->getPercentage(), 50, 0.01);
  EXPECT_NEAR(timer->getShownRect().size.width, 100, 0.1);
  EXPECT_FLOAT_EQ(timer->getShownRect().origin.x, 0);
  EXPECT_FLOAT_EQ(timer->getShownRect().size.height, 20);
  step(60);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
  // Values above the range are held at its upper end, so 130 reads back as 100.
  timer->setPercentage(130);
  EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
}

TEST_F(NodeKindsTest, ParticleSystemFromAValueMapEmitsAsDescribed) {
  ValueMap d;
  d["maxParticles"] = Value(20);
  d["particleLifespan"] = Value(2.0);
  d["duration"] = Value(1.0);
  d["startParticleSize"] = Value(8.0);
  d["gravityy"] = Value(-100.0);
  // Names a picture that does not exist; the system must still be created, and it gets its texture
  // from a sheet frame further down.
  d["textureFileName"] = Value("particle/none.png");
  writeFile("sheet.plist", kSheet);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));

  Scene* scene = runScene();
  ParticleSystem* system = ParticleSystem::create(d);
  ASSERT_NE(system, nullptr);
  // The map gives no rate, so it is derived from the other values: 20 particles / 2 s of life = 10
  // per second. The missing horizontal gravity counts as 0.
  EXPECT_FLOAT_EQ(system->getEmissionRate(), 10);
  EXPECT_EQ(system->getGravity(), Vec2(0, -100));
  system->setDisplayFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("gs/tile.png"));
  EXPECT_NE(system->getTexture(), nullptr);
  system->setPositionType(ParticleSystem::PositionType::GROUPED);
  system->setAutoRemoveOnFinish(true);
  scene->addChild(system, 100);
  // About half a second at 10 per second gives some 5 particles; the tolerance of 1 allows for
  // rounding at the frame borders.
  step(31);
  EXPECT_NEAR(system->getParticleCount(), 5, 1);
  step(40);  // past the 1 s duration: no more emission
  EXPECT_FALSE(system->isActive());
  const int live = system->getParticleCount();
  // Emission ran for 1 s, so about 10 particles were born. After 71 frames, near 1.2 s, none has
  // reached its 2 s lifespan yet.
  EXPECT_NEAR(live, 10, 1);
  // The last particles are born near 1 s and die near 3 s; 221 frames in total reach about 3.7 s.
  // The system may be gone after this, so the test looks only at the scene and no longer at the
  // pointer.
  step(150);  // every particle has died: removed from the scene
  EXPECT_TRUE(scene->getChildren().empty());

  ParticleSystem* empty = ParticleSystem::create(ValueMap{});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getTotalParticles(), 0);
  EXPECT_NE(ParticleSystem::create("effects/none.plist"), nullptr);  // unreadable file: empty system
}

}  // namespace
}  // namespace kinds
