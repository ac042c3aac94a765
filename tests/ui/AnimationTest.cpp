// AnimationTest.cpp - the named animations, the popup zoom and the seven tile intros' timing.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "manager/AnimationManager.h"
#include "tests/ui/UiTest.h"

namespace {

using uitest::UiTest;

// Calls AnimationManager's functions on nodes in a plain running scene and moves the game time on
// by known amounts to see what they did when. The first tests cover frame animations, the popup
// zoom and particles. The tile intros are driven by a table: variants() pairs each intro with a
// formula for a tile's start delay, and one test builds whole boards, watches them frame by frame
// and compares the measured times with the formula.
class AnimationTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
  }
  engine::Scene* scene = nullptr;
};

TEST_F(AnimationTest, InitRegistersTheSixNamedAnimations) {
  AnimationManager::getInstance()->init();
  struct Named {
    const char* name;
    size_t frames;
    float delay;
    unsigned loops;
  };
  const unsigned forever = engine::Animation::LOOP_FOREVER;
  // effect03 is the only one that runs once; the others go on until they are stopped.
  const Named named[] = {{"fireEffect", 10, 0.1f, forever},      {"hintEffect", 9, 0.1f, forever},
                         {"butterfly01", 4, 0.1f, forever},      {"effect03", 23, 0.04f, 1},
                         {"CircleLoadingBar", 2, 0.1f, forever}, {"lightning02Effect", 22, 0.04f, forever}};
  for (const Named& n : named) {
    SCOPED_TRACE(n.name);
    engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(n.name);
    // An ASSERT, because the checks below read through the pointer.
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getFrames().size(), n.frames);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), n.delay);
    EXPECT_EQ(animation->getLoops(), n.loops);
  }
  engine::Animation* butterfly = engine::AnimationCache::getInstance()->getAnimation("butterfly01");
  // The fourth frame is picture 02, so this animation is not a plain count from 01 to 04.
  EXPECT_EQ(butterfly->getFrames()[3]->getName(), "effects/butterfly/02.png");
}

TEST_F(AnimationTest, MissingFramesAreSkipped) {
  // Makes a hole inside the range, besides the missing numbers at its end. Of the 12 names asked
  // for, 4 are not there, which leaves 8 frames; a hole must not end the list early.
  engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("effects/selected_effect_04.png");
  engine::Animation* animation =
      AnimationManager::createAnimation("effects/selected_effect_%02d.png", 1, 12, 0.1f, 2);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->getFrames().size(), 8u);  // 4 and 10 to 12 are not there
  EXPECT_EQ(animation->getLoops(), 2u);
  // With no frame found at all the result is still an animation, only an empty one, so the caller
  // gets no null.
  EXPECT_TRUE(
      AnimationManager::createAnimationWithLoop("no/frame_%02d.png", 1, 3, 0.1f)->getFrames().empty());
}

TEST_F(AnimationTest, ZoomInHidesThenGrowsBackToTheNodesScale) {
  engine::Node* panel = engine::Node::create();
  // Not 1, so the test can tell whether the zoom returns to the node's own scale. That has to be
  // read before the scale is set to 0.
  panel->setScale(0.8f);
  scene->addChild(panel);
  AnimationManager::zoomInEffect(panel);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(panel->getScale(), 0.0f);
  // The panel appears somewhere between 0.1 and 0.15 seconds, and the growth has ended by 0.1 +
  // 0.05 + 0.35 = 0.5.
  step(0.1);
  EXPECT_FALSE(panel->isVisible());
  step(0.05);
  EXPECT_TRUE(panel->isVisible());
  step(0.35);
  EXPECT_FLOAT_EQ(panel->getScale(), 0.8f);
}

TEST_F(AnimationTest, ParticlesComeFromTheEncryptedDescriptions) {
  engine::Node* tile = engine::Node::create();
  tile->setContentSize(engine::Size(69, 70));
  scene->addChild(tile);
  AnimationManager::addParticleEffect(tile);
  ASSERT_EQ(tile->getChildrenCount(), 1u);
  auto* sparkle = dynamic_cast<engine::ParticleSystem*>(tile->getChildren()[0]);
  ASSERT_NE(sparkle, nullptr);
  EXPECT_GT(sparkle->getTotalParticles(), 0) << "the description was read and decrypted";
  EXPECT_EQ(sparkle->getPositionType(), engine::ParticleSystem::PositionType::GROUPED);
  EXPECT_EQ(sparkle->getLocalZOrder(), 100);
  // The middle of the tile: 69 / 2 = 34.5 and 70 / 2 = 35.
  EXPECT_EQ(sparkle->getPosition(), engine::Vec2(34.5f, 35));
  EXPECT_NE(sparkle->getDisplayFrame(), nullptr);

  AnimationManager::addParticleEffectToNode(tile, "effects/clicked_effect_01.plist", engine::Vec2(5, 6), 3,
                                            "particle/iap_eff_texture.png");
  AnimationManager::addParticleEffectToNode(tile, "effects/sliding_eff.plist", engine::Vec2(1, 2), 6, "");
  ASSERT_EQ(tile->getChildrenCount(), 3u);  // in z-order: 3, 6, then the sparkle at 100
  EXPECT_EQ(tile->getChildren()[0]->getPosition(), engine::Vec2(5, 6));
  EXPECT_GT(dynamic_cast<engine::ParticleSystem*>(tile->getChildren()[1])->getTotalParticles(), 0);
  engine::ParticleSystem* none = AnimationManager::addParticleEffectToNode(tile, "effects/none.plist", 1, "");
  ASSERT_NE(none, nullptr) << "an unreadable description gives an empty system";
  EXPECT_EQ(none->getTotalParticles(), 0);
}

// One intro variant: how it is called, and the delay the Part's table gives a tile.
struct Variant {
  const char* name;
  // True for the intros that take a final scale and pulse the background; the fades do neither.
  bool flyIn;
  // Gives the start delay in seconds. Row and column count from 1, index from 0 along the rows,
  // just as the test loop passes them.
  std::function<float(int rows, int columns, int row, int column, int index)> delay;
  // One common call for all intros. Each lambda below passes on only what its intro takes, so some
  // drop the index and the fly-ins add the scale of 0.9.
  std::function<void(engine::Node*, engine::Node*, engine::Vec2, int, int, int, int, int,
                     AnimationManager::Done, engine::Node*)>
      run;
};

// Most delays spread the rows or columns over half a second. With 6 rows, top to bottom gives row
// 1 a delay of 0.5 / 6 = 0.083 and row 6 the full 0.5.
std::vector<Variant> variants() {
  using AM = AnimationManager;
  return {
      {"DisplayFromTopToBottom", true, [](int rows, int, int row, int, int) { return 0.5f / rows * row; },
       [](auto t, auto p, auto pos, int rs, int cs, int r, int c, int, auto done, auto bg) {
         AM::tilesShowingActionDisplayFromTopToBottom(t, p, pos, rs, cs, r, c, done, bg, 0.9f);
       }},
      {"DisplayFromLeftToRight", true,
       [](int, int columns, int, int column, int) { return 0.5f / columns * column; },
       [](auto t, auto p, auto pos, int rs, int cs, int r, int c, int, auto done, auto bg) {
         AM::tilesShowingActionDisplayFromLeftToRight(t, p, pos, rs, cs, r, c, done, bg, 0.9f);
       }},
      {"ByRowsAndColums", true,
       [](int rows, int columns, int, int, int index) {
         // Runs from both ends to the middle. On 6 x 12, n is 72: index 0 and index 71 start at 0,
         // while 35 and 36 meet at 35 / 72 = 0.486.
         const int n = rows * columns;
         return static_cast<float>(index < n / 2 ? index : n - 1 - index) / n;
       },
       [](auto t, auto p, auto pos, int rs, int cs, int r, int c, int i, auto done, auto bg) {
         AM::showingTilesByRowsAndColumsAction(t, p, pos, rs, cs, r, c, i, done, bg, 0.9f);
       }},
      {"FadeFromTopAndBottomToCenter", false,
       [](int rows, int, int row, int, int) {
         // Mirrors the lower half. With 6 rows, rows 1 and 6 start at 1 / 6, and rows 3 and 4 at 3
         // / 6.
         return static_cast<float>(row > rows / 2 ? rows + 1 - row : row) / rows;
       },
       [](auto t, auto p, auto pos, int rs, int cs, int r, int c, int i, auto done, auto bg) {
         AM::tilesShowingActionFadeFromTopAndBottomToCenter(t, p, pos, rs, cs, r, c, i, done, bg);
       }},
      {"FadeFromLeftToRight", false,
       [](int, int columns, int, int column, int) { return 0.5f / columns * column; },
       [](auto t, auto p, auto pos, int rs, int cs, int r, int c, int i, auto done, auto bg) {
         AM::tilesShowingActionFadeFromLeftToRight(t, p, pos, rs, cs, r, c, i, done, bg);
       }},
      {"FadeFromRightToLeft", false,
       [](int, int columns, int, int column, int) { return 0.5f / columns * (columns - column); },
       [](auto t, auto p, auto pos, int rs, int cs, int r, int c, int i, auto done, auto bg) {
         AM::tilesShowingActionFadeFromRightToLeft(t, p, pos, rs, cs, r, c, i, done, bg);
       }},
      {"FadeFromTopToBottom", false, [](int rows, int, int row, int, int) { return 0.5f / rows * row; },
       [](auto t, auto p, auto pos, int rs, int cs, int r, int c, int i, auto done, auto bg) {
         AM::tilesShowingActionFadeFromTopToBottom(t, p, pos, rs, cs, r, c, i, done, bg);
       }},
  };
}

TEST_F(AnimationTest, EachIntroStartsEveryTileOnTimeAndStartsTheLevelWhenTheLastTileLands) {
  // Times are only seen once per frame, so a start can be noticed a little late; two and a half
  // frames allow for that.
  constexpr float kTolerance = 2.5f * uitest::kFrame;
  for (const Variant& v : variants()) {
    // Two widths, so a delay that did not follow the column count would fail on one of them.
    for (int columns : {12, 20}) {
      SCOPED_TRACE(std::string(v.name) + " on 6 x " + std::to_string(columns));
      const int rows = 6;
      engine::Node* background = engine::Node::create();
      scene->addChild(background);
      struct Tile {
        engine::Node* button;
        engine::Node* picture;
        float expected;
        // Below zero means not seen yet, as 0 is a real start time.
        float started = -1;
      };
      std::vector<Tile> tiles;
      int done = 0;
      float doneAt = -1;
      // Shared by the loop that counts it up and the callbacks that copy it into doneAt, which is
      // why they capture by reference.
      float elapsed = 0;
      int index = 0;
      for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column, ++index) {
          engine::Node* button = engine::Node::create();
          engine::Node* picture = engine::Node::create();
          button->setContentSize(engine::Size(69, 70));
          button->addChild(picture);
          background->addChild(button);
          const engine::Vec2 place(69.0f * column, 70.0f * row);
          button->setPosition(place);
          // Every tile gets the same callback, but only the one in the last row and column may
          // call it, so done has to end at 1 and not at 72.
          v.run(
              button, picture, place, rows, columns, row, column, index,
              [&] {
                ++done;
                doneAt = elapsed;
              },
              background);
          tiles.push_back({button, picture, v.delay(rows, columns, row, column, index)});
        }
      }
      bool pulsed = false;
      // The latest start in the table is 0.5 seconds, so 1.2 leaves time for the last fades. Tiles
      // are looked at before the step, which lets one that starts at once be noted at 0.
      for (; elapsed < 1.2f; elapsed += uitest::kFrame) {
        for (Tile& t : tiles)
          if (t.started < 0 && t.button->getOpacity() > 0) t.started = elapsed;
        // Kept once seen, because the pulse may be over before the loop ends.
        pulsed = pulsed || background->getNumberOfRunningActions() > 0;
        step(uitest::kFrame);
      }
      for (size_t i = 0; i < tiles.size(); ++i) {
        ASSERT_NEAR(tiles[i].started, tiles[i].expected, kTolerance) << "tile " << i;
        EXPECT_EQ(tiles[i].picture->getOpacity(), 255);
        // Works the place back from the index: with 12 columns, tile 13 is in column 2 and row 2.
        EXPECT_EQ(tiles[i].button->getPosition(),
                  engine::Vec2(69.0f * (i % columns + 1), 70.0f * (i / columns + 1)));
      }
      EXPECT_EQ(done, 1);
      // The last tile in board order reports, not the last one to start. From right to left,
      // column 12 has delay 0, so done is due after a single fade.
      EXPECT_NEAR(doneAt, tiles.back().expected + AnimationManager::kTileFadeSeconds, kTolerance);
      EXPECT_EQ(pulsed, v.flyIn) << "only the fly-ins pulse the board";
      for (size_t i = 0; i < tiles.size(); ++i) {
        const bool even = (i % columns + 1) % 2 == 0;
        // The picture is always one child; the sparkle is the second.
        EXPECT_EQ(tiles[i].button->getChildrenCount(), even ? 2u : 1u)
            << "sparkle on even columns only, tile " << i;
      }
      if (v.flyIn) {
        EXPECT_FLOAT_EQ(tiles[0].button->getScale(), 0.9f);
      }
      // Takes the board down before the next round, because its tiles' callbacks refer to locals
      // that end here.
      background->removeFromParent();
    }
  }
}

TEST_F(AnimationTest, TheLevelStartsEvenWhenTheLastTilesNodesAreMissing) {
  int done = 0;
  engine::Node* tile = engine::Node::create();
  // Row 3, column 4 is not the last of 6 x 12, so the callback must stay silent, and the missing
  // picture and background must do no harm.
  AnimationManager::tilesShowingActionFadeFromTopToBottom(
      tile, nullptr, engine::Vec2(0, 0), 6, 12, 3, 4, 0, [&] { ++done; }, nullptr);
  EXPECT_EQ(done, 0) << "not the last tile";
  // This is the last tile, with no nodes to animate. The level start cannot hang on the tile's own
  // actions, or the game would wait for ever.
  AnimationManager::tilesShowingActionDisplayFromTopToBottom(
      nullptr, nullptr, engine::Vec2(0, 0), 6, 12, 6, 12, [&] { ++done; }, nullptr, 1.0f);
  step(1.0);
  EXPECT_EQ(done, 1);
  // Index 71 is the last of 72, so the intro gets to the point where it would report.
  AnimationManager::tilesShowingActionFadeFromRightToLeft(nullptr, tile, engine::Vec2(0, 0), 6, 12, 6, 12, 71,
                                                          nullptr, nullptr);  // no callback: nothing to call
}

}  // namespace
