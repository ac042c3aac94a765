// StormTest.cpp - the lightning stroke: its points, the pieces it draws each frame, its end.
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/ui/UiTest.h"
#include "ui/StormEfx.h"

namespace {

using uitest::UiTest;

// Runs lightning strokes in a plain scene and reads back what they hand the renderer. A test that
// looks at drawing first calls record(), which points a recording renderer at the fixture's list,
// then creates a stroke, scripts the random numbers and steps one frame. The recorded pieces are
// then compared with values worked out from the stroke's points. The random script is shared by
// the whole process, so it is set just before the frame that uses it and emptied on teardown.
struct Piece {
  std::string frame;
  float rotation, scaleX, scaleY;
  engine::Vec2 position;
};

// Keeps what StormEfx hands over to be drawn at once.
class RecordingRenderer : public engine::Renderer {
 public:
  // Borrowed from the fixture and used without a null check, so it must be set before the first
  // draw.
  std::vector<Piece>* pieces = nullptr;
  void drawSpriteNow(engine::Sprite& sprite, const engine::AffineTransform&) override {
    // The values are copied in Piece's member order, so they can be read after the frame whatever
    // becomes of the sprite.
    pieces->push_back({sprite.getSpriteFrame()->getName(), sprite.getRotation(), sprite.getScaleX(),
                       sprite.getScaleY(), sprite.getPosition()});
  }
};

class StormTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
  }
  void TearDown() override {
    // Values can be left over: the width test scripts 18, and a stroke of eight pieces takes only
    // 16.
    engine::scriptRandom({});
    UiTest::TearDown();
  }
  // The Director takes ownership of the renderer, while the list stays with the fixture and can be
  // cleared between frames.
  void record() {
    auto renderer = std::make_unique<RecordingRenderer>();
    renderer->pieces = &pieces;
    engine::Director::getInstance()->setRenderer(std::move(renderer));
  }
  StormEfx* stroke(engine::Vec2 from, engine::Vec2 to, float width = 0.5f) {
    StormEfx* storm = StormEfx::create(1, 8);
    // Steps of 48 and a stop distance of 96, the same figures the point tests use.
    storm->initStorm(from, to, width, 48, 20, 96);
    storm->lifetime = 0.3f;
    scene->addChild(storm, 2);
    return storm;
  }

  engine::Scene* scene = nullptr;
  std::vector<Piece> pieces;
};

TEST_F(StormTest, PointCountsFollowTheLength) {
  struct Case {
    float length;
    float step;
    size_t points;
  };
  // Points at 0, step, 2 step, ... while more than 96 from the end, then the end; no cap at 50.
  const Case cases[] = {{0, 48, 2},     {50, 48, 2},     {96, 48, 2},  {97, 48, 3},  {480, 48, 10},
                        {2400, 48, 50}, {5000, 48, 105}, {1000, 0, 2}, {1000, -5, 2}};
  // The walk takes another step while the current point is more than 96 from the end. For 97 that
  // gives 0, 48 and the end; for 96 only the two ends. A step of zero or less must also give just
  // the ends, not an endless walk.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " by " + std::to_string(c.step));
    const std::vector<engine::Vec2> points =
        StormEfx::strokePoints(engine::Vec2(10, 20), engine::Vec2(10 + c.length, 20), c.step, 96);
    ASSERT_EQ(points.size(), c.points);
    EXPECT_EQ(points.front(), engine::Vec2(10, 20));
    // The last point is left out because its distance from the one before varies.
    for (size_t i = 1; i + 1 < points.size(); ++i)
      EXPECT_NEAR(points[i].distance(points[0]), c.step * static_cast<float>(i), 1e-2);
  }
  // A stop distance shorter than the step never carries the walk past the end.
  const std::vector<engine::Vec2> tight =
      StormEfx::strokePoints(engine::Vec2(0, 0), engine::Vec2(100, 0), 48, 0);
  // With no stop distance the walk stands at 96, still 4 short, and a full step would land on 144.
  for (const engine::Vec2& p : tight) EXPECT_LE(p.x, 100.0f);
}

TEST_F(StormTest, EachPairOfPointsDrawsOnePieceFromTheSharedGenerator) {
  record();
  stroke(engine::Vec2(100, 100), engine::Vec2(100, 400));  // 300 up: points 0, 48, ..., 240 and the end
  // Two values for each piece: the picture's number, then a fraction that widens it. The pair 2,
  // 0.0 gives light_02 at the narrowest.
  engine::scriptRandom({2, 0.0, 3, 0.5, 1, 0.999, 2, 0.2, 3, 0.4, 1, 0.1});
  step(uitest::kFrame);
  ASSERT_EQ(pieces.size(), 6u);
  const char* frames[] = {"effects/lightning01/light_02.png", "effects/lightning01/light_03.png",
                          "effects/lightning01/light_01.png", "effects/lightning01/light_02.png",
                          "effects/lightning01/light_03.png", "effects/lightning01/light_01.png"};
  const float units[] = {0.0f, 0.5f, 0.999f, 0.2f, 0.4f, 0.1f};
  // The last piece runs from 240 to 300, so it is 60 long.
  const float lengths[] = {48, 48, 48, 48, 48, 60};
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pieces[i].frame, frames[i]);
    EXPECT_NEAR(pieces[i].rotation, 0.0f, 1e-3) << "an upward stroke stands upright";
    // 48 / 54.4 is about 0.882. A fraction of 0 then makes scaleX 0.882 * 1.05, about 0.926.
    const float along = lengths[i] / (64 * 0.85f);
    EXPECT_NEAR(pieces[i].scaleY, along, 1e-4);
    EXPECT_NEAR(pieces[i].scaleX, along * (1.05f + 0.05f * units[i]), 1e-4);
  }
  // A piece sits at the middle of its two points: y 340 and 400 give 370.
  EXPECT_EQ(pieces[5].position, engine::Vec2(100, 370));
  EXPECT_EQ(engine::scriptedRandomLeft(), 0u);

  pieces.clear();
  engine::scriptRandom({1, 0.0});
  StormEfx* flat = stroke(engine::Vec2(0, 0), engine::Vec2(50, 0));
  // The first stroke is still alive at order 2, so order 3 makes the flat one draw last and
  // pieces.back() belong to it.
  flat->setLocalZOrder(3);
  step(uitest::kFrame);
  ASSERT_FALSE(pieces.empty());
  EXPECT_NEAR(pieces.back().rotation, 90.0f, 1e-3) << "a rightward stroke lies on its side";
}

TEST_F(StormTest, WidthDoesNotChangeTheDrawing) {
  record();
  std::vector<std::vector<Piece>> runs;
  for (float width : {0.5f, 2.0f, 7.0f}) {
    pieces.clear();
    StormEfx* storm = stroke(engine::Vec2(0, 0), engine::Vec2(300, 300), width);
    EXPECT_GE(storm->getWidth(), 0.5f);
    EXPECT_LE(storm->getWidth(), 2.0f);
    // Scripted anew in each run, so the runs draw the same numbers and can differ only through the
    // width.
    engine::scriptRandom({1, 0.3, 2, 0.3, 3, 0.3, 1, 0.3, 2, 0.3, 3, 0.3, 1, 0.3, 2, 0.3, 3, 0.3});
    step(uitest::kFrame);
    runs.push_back(pieces);
    // Otherwise the next run would record this stroke's pieces too.
    storm->removeFromParent();
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i) EXPECT_EQ(runs[0][i].scaleX, runs[1][i].scaleX);
}

TEST_F(StormTest, TheStrokeRemovesItselfAfterItsLifetimeDrawnOrNot) {
  StormEfx* drawn = stroke(engine::Vec2(0, 0), engine::Vec2(200, 0));
  StormEfx* hidden = stroke(engine::Vec2(0, 0), engine::Vec2(200, 0));
  hidden->setVisible(false);
  // The strokes leave the scene by themselves; these references keep them alive so that
  // getParent() can still be asked.
  engine::RefPtr<StormEfx> holdDrawn(drawn), holdHidden(hidden);
  // 0.28 s is short of the 0.3 s lifetime, and the next step brings the total to 0.35 s.
  step(0.28);
  EXPECT_EQ(drawn->getParent(), scene);
  step(0.07);
  EXPECT_EQ(drawn->getParent(), nullptr);
  EXPECT_EQ(hidden->getParent(), nullptr);
}

TEST_F(StormTest, HeadlessFramesDrawFromTheSharedGeneratorToo) {
  stroke(engine::Vec2(0, 0), engine::Vec2(0, 480));
  step(uitest::kFrame);  // the points are built
  engine::scriptRandom(std::vector<double>(40, 1.0));
  step(uitest::kFrame);
  EXPECT_EQ(engine::scriptedRandomLeft(), 40u - 2 * 9) << "two draws for each of the nine pieces";
}

}  // namespace
