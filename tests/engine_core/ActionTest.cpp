// ActionTest.cpp - action timing, end states, composites, tags and removal from inside callbacks.
#include <cmath>

#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineCoreTest;
using enginetest::kFrame;
using enginetest::ProbeNode;

namespace {

// Frame (1-based, counted from the frame after runAction) on which `done` first turns true.
int frameWhen(const std::function<bool()>& done, int limit = 1000) {
  // Counting starts at 1, and the first step after runAction is time 0. A delay of 1 s is 60
  // frames long and therefore ends on frame 61.
  for (int frame = 1; frame <= limit; ++frame) {
    Director::getInstance()->mainLoop(kFrame);
    if (done()) return frame;
  }
  // No expected frame is negative, so an action that never fires fails its case instead of looping
  // for ever.
  return -1;
}

}  // namespace

TEST_F(EngineCoreTest, InstantActionsInASequenceFireOnTheFrameTimeReachesThem) {
  struct Case {
    const char* name;
    std::function<FiniteTimeAction*(std::function<void()>)> make;
    int frame;  // the first step counts as time 0
  };
  // Each frame is the delay at 60 frames a second plus one for time 0: 0.25 s + 0.25 s is 30
  // frames, so 31; three rounds of 0.5 s are 90, so 91.
  const Case cases[] = {
      {"call alone", [](auto fn) { return CallFunc::create(fn); }, 1},
      {"1 s delay then call",
       [](auto fn) { return Sequence::create(DelayTime::create(1.0f), CallFunc::create(fn), nullptr); }, 61},
      {"two delays then call",
       [](auto fn) {
         // The list may end without the nullptr used in the case above.
         return Sequence::create(DelayTime::create(0.25f), DelayTime::create(0.25f), CallFunc::create(fn));
       },
       31},
      {"call inside spawn after delay",
       [](auto fn) {
         // The spawn starts both parts at 0.5 s and the call fires at once. If it waited for the 1
         // s move, it would come on frame 91.
         return Sequence::create(DelayTime::create(0.5f),
                                 Spawn::create(CallFunc::create(fn), MoveBy::create(1.0f, Vec2(1, 0))));
       },
       31},
      {"repeat of delay+call, third round",
       [](auto fn) {
         // The lambda is copied into the action and outlives this function, so the counter is
         // shared: every copy counts on the same number.
         auto count = std::make_shared<int>(0);
         // Only the third round reports, so the frame found also shows that no round lost or
         // gained time.
         return Repeat::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([fn, count] {
                                                  if (++*count == 3) fn();
                                                })),
                               3);
       },
       91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the scene and the actions of the case before, as the fixture serves the whole table.
    director()->resetForTests();
    Scene* scene = runScene();
    bool fired = false;
    scene->runAction(c.make([&fired] { fired = true; }));
    EXPECT_EQ(frameWhen([&] { return fired; }), c.frame);
  }
}

TEST_F(EngineCoreTest, CompositeDurations) {
  struct Case {
    const char* name;
    FiniteTimeAction* action;
    float duration;
  };
  // Instant actions add nothing: 0.5 + 0.25 + 0 gives 0.75. The nested case is the longer of 1 and
  // 2, plus 0.5, so 2.5.
  const Case cases[] = {
      {"sequence adds",
       Sequence::create(MoveBy::create(0.5f, Vec2()), DelayTime::create(0.25f), CallFunc::create(nullptr)),
       0.75f},
      {"spawn takes the longest", Spawn::create(FadeOut::create(0.55f), MoveTo::create(0.5f, Vec2())), 0.55f},
      {"repeat multiplies", Repeat::create(RotateBy::create(0.5f, 10), 3), 1.5f},
      {"ease keeps the inner", EaseBackOut::create(ScaleTo::create(0.25f, 2)), 0.25f},
      {"nested",
       Sequence::create(Spawn::create(DelayTime::create(1), DelayTime::create(2)), DelayTime::create(0.5f)),
       2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.action, nullptr);
    EXPECT_FLOAT_EQ(c.action->getDuration(), c.duration);
    // A clone must take over the timing of its inner actions as well.
    EXPECT_FLOAT_EQ(c.action->clone()->getDuration(), c.duration);
  }
}

TEST_F(EngineCoreTest, IntervalActionsEndExactlyInTheirEndState) {
  struct Case {
    const char* name;
    std::function<ActionInterval*()> make;
    std::function<bool(Node*)> check;
  };
  // The node starts at (10, 20) with scale 1, so jump by (5, 0) ends at (15, 20), back on its
  // starting height. Scale by works on the 2 left by the step before it: 2 x 1.5 is 3 and 2 x 0.5
  // is 1. The checks use ==, so a last frame that merely comes close fails.
  const Case cases[] = {
      {"move to, eased back out", [] { return EaseBackOut::create(MoveTo::create(0.5f, Vec2(414.5f, 446))); },
       [](Node* n) { return n->getPosition() == Vec2(414.5f, 446); }},
      {"move by adds to the start", [] { return MoveBy::create(0.3f, Vec2(0.1f, 0.7f)); },
       [](Node* n) { return n->getPosition() == Vec2(10.0f, 20.0f) + Vec2(0.1f, 0.7f); }},
      {"scale x/y, eased back in", [] { return EaseBackIn::create(ScaleTo::create(3.0f, 1.02f, 0.9f)); },
       [](Node* n) { return n->getScaleX() == 1.02f && n->getScaleY() == 0.9f; }},
      {"elastic out on a move", [] { return EaseElasticOut::create(MoveTo::create(0.4f, Vec2(3, 4)), 0.3f); },
       [](Node* n) { return n->getPosition() == Vec2(3, 4); }},
      {"exponential in (curve ends short of 1)",
       [] { return EaseExponentialIn::create(MoveTo::create(0.4f, Vec2(3, 4))); },
       [](Node* n) { return n->getPosition() == Vec2(3, 4); }},
      {"rotate by 720 then -720",
       [] { return Sequence::create(RotateBy::create(0.5f, 720), RotateBy::create(0.5f, -720)); },
       [](Node* n) { return n->getRotation() == 0.0f; }},
      {"rotate to the short way", [] { return RotateTo::create(1.0f, -25.0f); },
       [](Node* n) { return n->getRotation() == -25.0f; }},
      {"fade out", [] { return FadeOut::create(0.55f); }, [](Node* n) { return n->getOpacity() == 0; }},
      {"tint", [] { return TintTo::create(0.2f, 10, 20, 30); },
       [](Node* n) { return n->getColor() == Color3B(10, 20, 30); }},
      {"jump by", [] { return JumpBy::create(0.5f, Vec2(5, 0), 30, 2); },
       [](Node* n) { return n->getPosition() == Vec2(15, 20); }},
      {"bezier to",
       [] {
         // The first point is the end and the other two are the control points, hence the expected
         // (7, 8).
         return BezierTo::create(0.5f, BezierConfig{Vec2(7, 8), Vec2(100, 0), Vec2(0, 100)});
       },
       [](Node* n) { return n->getPosition() == Vec2(7, 8); }},
      {"in-out with rate 3", [] { return EaseInOut::create(RotateBy::create(2.0f, -37.0f), 3.0f); },
       [](Node* n) { return n->getRotation() == -37.0f; }},
      {"bounce out on a scale", [] { return EaseBounceOut::create(ScaleTo::create(0.3f, 0.5f)); },
       [](Node* n) { return n->getScale() == 0.5f; }},
      {"scale by multiplies the scale at its start",
       [] { return Sequence::create(ScaleTo::create(0.1f, 2.0f), ScaleBy::create(0.2f, 1.5f, 0.5f)); },
       [](Node* n) { return n->getScaleX() == 3.0f && n->getScaleY() == 1.0f; }},
      {"fade in after a partial fade",
       [] { return Sequence::create(FadeTo::create(0.1f, 40), FadeIn::create(0.2f)); },
       [](Node* n) { return n->getOpacity() == 255; }},
      {"jump to lands on the place", [] { return JumpTo::create(0.5f, Vec2(-3, 7), 50, 3); },
       [](Node* n) { return n->getPosition() == Vec2(-3, 7); }},
      {"bezier by adds to the start",
       [] {
         // Here the end point is an offset: (10, 20) + (5, -5) gives (15, 15).
         return BezierBy::create(0.5f, BezierConfig{Vec2(5, -5), Vec2(100, 0), Vec2(0, 100)});
       },
       [](Node* n) { return n->getPosition() == Vec2(15, 15); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    director()->resetForTests();
    Scene* scene = runScene();
    Node* node = Node::create();
    node->setPosition(10, 20);
    scene->addChild(node);
    ActionInterval* action = c.make();
    node->runAction(action);
    // Rounded up to whole frames, plus one for time 0: 0.5 s takes 31 steps.
    const int frames = static_cast<int>(std::ceil(action->getDuration() * 60.0f)) + 1;
    step(frames);
    // The action must also be gone by now, so being one frame late is a failure even with the
    // right end value.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(c.check(node));
  }
}

TEST_F(EngineCoreTest, EasingCurvesStartAtZeroEndAtOneAndBackOutOvershoots) {
  struct Case {
    const char* name;
    std::function<float(float)> f;
  };
  // Exponential-in is not in this list: its curve ends short of 1, and its end state is checked
  // through the action in the test above.
  const Case cases[] = {
      {"back in", tween::backEaseIn},
      {"back out", tween::backEaseOut},
      {"back in-out", tween::backEaseInOut},
      {"elastic in", [](float t) { return tween::elasticEaseIn(t, 0.3f); }},
      {"elastic out", [](float t) { return tween::elasticEaseOut(t, 0.3f); }},
      {"bounce in", tween::bounceEaseIn},
      {"bounce out", tween::bounceEaseOut},
      {"bounce in-out", tween::bounceEaseInOut},
      {"expo out", tween::expoEaseOut},
      {"expo in-out", tween::expoEaseInOut},
      {"sine in", tween::sineEaseIn},
      {"sine out", tween::sineEaseOut},
      {"sine in-out", tween::sineEaseInOut},
      {"in rate 3", [](float t) { return tween::easeIn(t, 3); }},
      {"out rate 3", [](float t) { return tween::easeOut(t, 3); }},
      {"in-out rate 3", [](float t) { return tween::easeInOut(t, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.f(0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(c.f(1.0f), 1.0f, 1e-5f);
  }
  // Passing 1 on the way out and going below 0 on the way in is wanted, so neither curve may be
  // clamped to the range 0 to 1.
  EXPECT_GT(tween::backEaseOut(0.7f), 1.0f);
  EXPECT_LT(tween::backEaseIn(0.3f), 0.0f);
}

// An eased from-to action sits, on every frame, where the ease puts it: past its end for a back-out
// or an elastic-out, before its start for a back-in; and its last frame is exactly on the end value.
TEST_F(EngineCoreTest, EasedToActionsFollowTheEaseBeyondTheirEndAndLandOnIt) {
  enum class Read { kX, kScaleX, kScaleY, kAngle, kAlpha, kRed };
  struct Case {
    const char* name;
    std::function<ActionInterval*()> make;
    std::function<float(float)> ease;
    // Tells readOf which single property of the node to follow through the run.
    Read read;
    float start, end;
    float beyondEnd;    // the least the run passes its end by (0: it must not)
    float beforeStart;  // the least the run goes back past its start by
  };
  // Brings every property to a float, so that one loop can check them all. Opacity and red are
  // whole numbers on the node, which the tolerance below allows for.
  auto readOf = [](Node* n, Read r) {
    switch (r) {
      case Read::kX: return n->getPositionX();
      case Read::kScaleX: return n->getScaleX();
      case Read::kScaleY: return n->getScaleY();
      case Read::kAngle: return n->getRotation();
      case Read::kAlpha: return static_cast<float>(n->getOpacity());
      case Read::kRed: return static_cast<float>(n->getColor().r);
    }
    return 0.0f;
  };
  auto elastic = [](float t) { return tween::elasticEaseOut(t, 0.3f); };
  // The x of the Bezier below (control points at 30% and 70% of the way) at the eased time.
  auto bezierBackOut = [](float t) {
    // The ease is applied to the time first and the curve is worked out after it. With u above 1
    // the point runs on past the end of the curve.
    const float u = tween::backEaseOut(t);
    return 3 * u * (1 - u) * (1 - u) * 0.3f + 3 * u * u * (1 - u) * 0.7f + u * u * u;
  };
  // The last two numbers are in the unit of the value read. A back-out over a span of 100 must
  // pass its end by at least 9, and the same ease over a span of 1 by 0.09.
  const Case cases[] = {
      {"back-out move (the toast's return)", [] { return EaseBackOut::create(MoveTo::create(0.5f, Vec2(110, 20))); },
       tween::backEaseOut, Read::kX, 10, 110, 9, 0},
      {"elastic-out move (a letter snapping home)",
       [] { return EaseElasticOut::create(MoveTo::create(0.4f, Vec2(110, 20)), 0.3f); }, elastic, Read::kX, 10, 110,
       20, 0},
      {"back-in move", [] { return EaseBackIn::create(MoveTo::create(0.5f, Vec2(110, 20))); }, tween::backEaseIn,
       Read::kX, 10, 110, 0, 9},
      {"back-out scale (the popup zoom-in)", [] { return EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)); },
       tween::backEaseOut, Read::kScaleX, 0, 1, 0.09f, 0},
      {"elastic-out scale y", [] { return EaseElasticOut::create(ScaleTo::create(0.5f, 1.0f, 2.0f), 0.3f); },
       elastic, Read::kScaleY, 0, 2, 0.4f, 0},
      {"back in-out scale", [] { return EaseBackInOut::create(ScaleTo::create(0.5f, 2.0f)); }, tween::backEaseInOut,
       Read::kScaleX, 0, 2, 0.15f, 0.15f},
      {"back-out rotate", [] { return EaseBackOut::create(RotateTo::create(0.5f, 90.0f)); }, tween::backEaseOut,
       Read::kAngle, 0, 90, 8, 0},
      {"elastic-out rotate the short way",
       [] { return EaseElasticOut::create(RotateTo::create(0.5f, -60.0f), 0.3f); }, elastic, Read::kAngle, 0, -60,
       12, 0},
      {"back-out fade", [] { return EaseBackOut::create(FadeTo::create(0.5f, 150)); }, tween::backEaseOut,
       Read::kAlpha, 50, 150, 8, 0},
      {"back-out tint", [] { return EaseBackOut::create(TintTo::create(0.5f, 150, 0, 0)); }, tween::backEaseOut,
       Read::kRed, 50, 150, 8, 0},
      {"back-out jump to", [] { return EaseBackOut::create(JumpTo::create(0.5f, Vec2(110, 20), 30, 1)); },
       tween::backEaseOut, Read::kX, 10, 110, 9, 0},
      {"back-out bezier to",
       [] {
         // x runs from 10 to 110, so the control points at 40 and 80 lie at 30% and 70% of the
         // way, the 0.3 and 0.7 in bezierBackOut.
         return EaseBackOut::create(
             BezierTo::create(0.5f, BezierConfig{Vec2(110, 20), Vec2(40, 20), Vec2(80, 20)}));
       },
       bezierBackOut, Read::kX, 10, 110, 4, 0},
      {"bounce-out move (never past its end)",
       [] { return EaseBounceOut::create(MoveTo::create(0.5f, Vec2(110, 20))); }, tween::bounceEaseOut, Read::kX,
       10, 110, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    director()->resetForTests();
    Scene* scene = runScene();
    Node* node = Node::create();
    node->setPosition(10, 20);
    const bool scaled = c.read == Read::kScaleX || c.read == Read::kScaleY;
    // Scale cases begin at their own start value, which is 0 in all of them; the others keep the
    // normal size.
    node->setScale(scaled ? c.start : 1.0f);
    // The 50 here and the red of 50 below are the start values that the fade and tint cases name
    // in the table. Likewise x is 10, and the rotation is still 0.
    node->setOpacity(50);
    node->setColor(Color3B(50, 255, 255));
    scene->addChild(node);
    ActionInterval* action = c.make();
    node->runAction(action);
    const float duration = action->getDuration();
    const float span = c.end - c.start;
    // Turns the direction round for a falling value. For the rotation from 0 to -60, a reading of
    // -72 gives (-72 + 60) x -1 = 12 degrees past the end.
    const float sign = span > 0 ? 1.0f : -1.0f;
    // A thousandth of the span, and for opacity and red about half a unit more because they are
    // rounded: 0.1 + 0.51 for a span of 100.
    const float tolerance = std::abs(span) * 1e-3f + (c.read == Read::kAlpha || c.read == Read::kRed ? 0.51f : 0);
    float beyond = 0, before = 0;
    // Runs until the action has left the node; the limit of 1000 frames only stops an action that
    // never ends.
    for (int frame = 0; node->getNumberOfRunningActions() > 0 && frame < 1000; ++frame) {
      step();
      // Frame 0 is the step at time 0. The last frame may reach past the duration, so the time is
      // held at 1.
      const float t = std::min(1.0f, static_cast<float>(frame) * kFrame / duration);
      const float value = readOf(node, c.read);
      EXPECT_NEAR(value, c.start + span * c.ease(t), tolerance) << "frame " << frame;
      // Keeps the largest overshoot of the run, as the peak lies on some frame in the middle.
      beyond = std::max(beyond, (value - c.end) * sign);
      before = std::max(before, (c.start - value) * sign);
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Compared with == and not within the tolerance: an ease that swings must still come to rest
    // on the exact value.
    EXPECT_EQ(readOf(node, c.read), c.end) << "the last frame is exactly on the end";
    EXPECT_GE(beyond, c.beyondEnd) << "the peak beyond the end";
    EXPECT_GE(before, c.beforeStart) << "the dip before the start";
    // A table value of 0 is a ban, not just a minimum of nothing; the bounce-out and back-in cases
    // rely on it.
    if (c.beyondEnd == 0) {
      EXPECT_LE(beyond, tolerance) << "this ease does not pass its end";
    }
  }
}

TEST_F(EngineCoreTest, ByActionsStartFromTheValueAtTheirStart) {
  Scene* scene = runScene();
  Node* node = Node::create();
  scene->addChild(node);
  node->setRotation(30);
  // The second turn starts from where the first one ended: 30 + 30 - 45 = 15.
  node->runAction(Sequence::create(RotateBy::create(0.5f, 30), RotateBy::create(0.5f, -45)));
  step(61);
  EXPECT_FLOAT_EQ(node->getRotation(), 15.0f);
  node->setPosition(1, 1);
  // Every round adds to the place the last one reached: 1 + 3 x 2 = 7. A repeat that went back to
  // the first start would end at 3.
  node->runAction(Repeat::create(MoveBy::create(0.1f, Vec2(2, 0)), 3));
  step(40);
  EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(7, 1), 1e-4f));
}

// A scrolling background wraps itself around while it moves: the jump is kept, and so are two moves at
// once.
TEST_F(EngineCoreTest, AMoveByKeepsPositionsSetDuringItAndStacksWithAnother) {
  Scene* scene = runScene();
  Node* node = Node::create();
  scene->addChild(node);
  node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  // Time 0 and 30 frames make 0.5 s, half of the move.
  step(31);
  EXPECT_NEAR(node->getPositionX(), 50.0f, 0.01f);
  node->setPositionX(-500.0f);
  // The other half second adds its 50 to -500. A move worked out from its first start would put
  // the node at 100 instead.
  step(30);
  EXPECT_NEAR(node->getPositionX(), -450.0f, 0.01f) << "the move goes on from the jump";
  Node* other = Node::create();
  scene->addChild(other);
  other->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
  // Each move adds only its own change per frame, so the two do not overwrite each other and the
  // node ends at (10, 20).
  other->runAction(MoveBy::create(1.0f, Vec2(0, 20)));
  step(61);
  EXPECT_TRUE(other->getPosition().fuzzyEquals(Vec2(10, 20), 1e-3f));
}

TEST_F(EngineCoreTest, RepeatForeverCarriesLeftOverTimeAndStopsByTag) {
  Scene* scene = runScene();
  Node* node = Node::create();
  scene->addChild(node);
  // Rounds of 0.1 s stepped at 0.04 s: the 3rd step passes the end by 0.02 s, which counts in
  // the next round.
  Action* rock = node->runAction(RepeatForever::create(MoveBy::create(0.1f, Vec2(100, 0))));
  rock->setTag(24);
  step(1, 0.04f);  // time 0
  step(3, 0.04f);  // 0.12 s: one round (+100) and 0.02 s of the next (+20)
  EXPECT_NEAR(node->getPositionX(), 120.0f, 1e-3f);
  EXPECT_EQ(node->getActionByTag(24), rock);
  node->stopActionByTag(24);
  EXPECT_EQ(node->getActionByTag(24), nullptr);
  // Taken after the stop, so any further movement in the next 10 frames would show.
  const float x = node->getPositionX();
  step(10);
  EXPECT_EQ(node->getPositionX(), x);
}

TEST_F(EngineCoreTest, HidePlaceAndShowChangeTheNodeInTheFrameTheyAreReached) {
  Scene* scene = runScene();
  Node* node = Node::create();
  scene->addChild(node);
  // Hide and Place take no time, so both happen in the first step, before the delay begins.
  node->runAction(Sequence::create(Hide::create(), Place::create(Vec2(4, 5)), DelayTime::create(0.5f),
                                   Show::create(), nullptr));
  step();  // time 0
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getPosition(), Vec2(4, 5));
  // Now at 29/60 s, one frame short of the delay, so a Show that comes early is caught.
  step(29);
  EXPECT_FALSE(node->isVisible());
  step();  // 0.5 s
  EXPECT_TRUE(node->isVisible());
}

TEST_F(EngineCoreTest, EasedByActionsStillEndOnTheStartPlusTheirAmount) {
  // Easings that overshoot must not leave a By-action anywhere but start + amount, and an
  // elastic period changes the path, not the end.
  Scene* scene = runScene();
  Node* node = Node::create();
  scene->addChild(node);
  node->setPosition(3, 4);
  // Two actions on different properties run side by side; both last 18 frames and are over within
  // the 20 steps below.
  node->runAction(EaseElasticIn::create(MoveBy::create(0.3f, Vec2(10, -2)), 0.45f));
  node->runAction(EaseBackInOut::create(RotateBy::create(0.3f, 90)));
  step(10);
  const Vec2 mid = node->getPosition();
  // Half way through the move the node must be somewhere else than its end, which shows that it
  // did not simply jump there.
  EXPECT_FALSE(mid.fuzzyEquals(Vec2(13, 2), 1e-3f));
  step(10);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // (3, 4) + (10, -2), however far the ease swung in between.
  EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(13, 2), 1e-5f));
  EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
  // The same time with another period gives another value, so the period argument is really used.
  EXPECT_NE(tween::elasticEaseOut(0.2f, 0.3f), tween::elasticEaseOut(0.2f, 0.45f));
}

TEST_F(EngineCoreTest, AnActionOnANodeOffStageWaitsUntilItEnters) {
  Scene* scene = runScene();
  Node* node = Node::create();
  // The node has no parent for the next 100 frames, so the test holds its own reference until the
  // release at the end.
  node->retain();
  bool fired = false;
  node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { fired = true; })));
  // More than three times the delay, so the call would have fired if time had counted off stage.
  step(100);
  EXPECT_FALSE(fired);
  scene->addChild(node);
  // 31 frames is the full 0.5 s plus time 0: nothing of the waiting was taken off the delay.
  EXPECT_EQ(frameWhen([&] { return fired; }), 31);
  node->release();
}

TEST_F(EngineCoreTest, StopAllActionsAndTagsLeaveOtherActionsRunning) {
  Scene* scene = runScene();
  Node* node = Node::create();
  scene->addChild(node);
  // One action with tag 17 and two with tag 25, so stopping one by tag can be told from stopping
  // all.
  for (int tag : {17, 25, 25}) node->runAction(RepeatForever::create(DelayTime::create(1)))->setTag(tag);
  // Stops a single action even though two carry the tag, which leaves 2 of the 3.
  node->stopActionByTag(25);
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
  // Takes the remaining 25 and leaves the action with tag 17 alone.
  node->stopAllActionsByTag(25);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_NE(node->getActionByTag(17), nullptr);
  node->stopAllActions();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineCoreTest, ANodeMayRemoveItselfFromItsOwnActionCallback) {
  struct Case {
    const char* name;
    std::function<FiniteTimeAction*(Node*, int*)> make;
    // How often the counting callbacks may run in all; one run too many means the action went on
    // after its node was removed or its actions were stopped.
    int calls;
  };
  const Case cases[] = {
      {"remove self, then a call that must not run",
       [](Node*, int* calls) {
         return Sequence::create(RemoveSelf::create(), CallFunc::create([calls] { ++*calls; }));
       },
       0},
      {"call removes the node, then nothing more",
       [](Node* n, int* calls) {
         // The node leaves while its own sequence is being stepped. The second call would make the
         // count 2.
         return Sequence::create(CallFunc::create([n, calls] {
                                   ++*calls;
                                   n->removeFromParent();
                                 }),
                                 CallFunc::create([calls] { ++*calls; }));
       },
       1},
      {"call inside repeat forever removes the node",
       [](Node*, int* calls) {
         return RepeatForever::create(
             Sequence::create(DelayTime::create(0.1f), CallFuncN::create([calls](Node* self) {
                                // The node comes in as an argument here. If the repeat went on,
                                // the 30 steps would leave room for four rounds.
                                ++*calls;
                                self->removeFromParent();
                              })));
       },
       1},
      {"spawn of fade and remove",
       [](Node*, int*) { return Spawn::create(FadeOut::create(0.1f), RemoveSelf::create()); }, 0},
      {"call stops all actions of its node",
       [](Node* n, int* calls) {
         // The node stays in the scene in this case, but its sequence is stopped from within, so
         // the second call must not follow.
         return Sequence::create(CallFunc::create([n, calls] {
                                   ++*calls;
                                   n->stopAllActions();
                                 }),
                                 CallFunc::create([calls] { ++*calls; }));
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    director()->resetForTests();
    Scene* scene = runScene();
    ProbeNode* node = ProbeNode::create();
    scene->addChild(node);
    // Does not keep the node alive, so it can tell afterwards whether the node was really freed
    // and not just taken off the scene.
    WeakRef<Node> weak = node;
    int calls = 0;
    node->runAction(c.make(node, &calls));
    step(30);
    EXPECT_EQ(calls, c.calls);
    // Found by the name of the case, so renaming that entry in the table means changing this line
    // too. In the other cases the node is removed.
    const bool stillOnStage = std::string(c.name) == "call stops all actions of its node";
    // A false weak reference also proves that the ended action no longer holds on to its node.
    EXPECT_EQ(static_cast<bool>(weak), stillOnStage);
  }
}

TEST_F(EngineCoreTest, ACloneRunsFreshOnAnotherNodeAndTheSameActionIsNotRunTwice) {
  Scene* scene = runScene();
  Node* first = Node::create();
  Node* second = Node::create();
  scene->addChild(first);
  scene->addChild(second);
  second->setPosition(100, 0);
  auto* pop = Sequence::create(ScaleTo::create(0.1f, 1.5f), MoveBy::create(0.1f, Vec2(0, 10)));
  first->runAction(pop);
  // Time 0 and three frames: the first action is 0.05 s into its scaling when it is cloned.
  step(4);
  // The clone starts from the beginning and not from the half-done state of the original.
  second->runAction(pop->clone());
  second->runAction(pop);  // refused: it runs on `first`
  // The one action is the clone. The refused call neither adds a second one nor takes the original
  // away from its node.
  EXPECT_EQ(second->getNumberOfRunningActions(), 1u);
  // Each run needs 0.2 s, 12 frames and time 0, so both are finished well before this.
  step(20);
  EXPECT_EQ(first->getScale(), 1.5f);
  EXPECT_EQ(first->getPosition(), Vec2(0, 10));
  EXPECT_EQ(second->getScale(), 1.5f);
  // The clone added its (0, 10) to this node's own start at (100, 0), so no start position came
  // over from the first node.
  EXPECT_EQ(second->getPosition(), Vec2(100, 10));
}
