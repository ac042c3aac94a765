// WidgetTest.cpp - the game's button under presses, the letter animations' timing, and the hue
// matrices the hue sprite uploads.
#include <cmath>
#include <numbers>
#include <string>

#include "engine/actions/ActionInterval.h"
#include "engine/render/GLProgram.h"
#include "tests/ui/UiTest.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"
#include "voq_lib/VOQSpriteWithHue.h"

namespace {

using engine::EventDispatcher;
using uitest::UiTest;

// Drives the button, the animated label and the hue sprite through real frames and touches, and
// checks their numbers against values worked out by hand. The widgets under animation are added to
// the fixture's running scene, so that stepping time moves their actions. Button tests send the
// touch's beginning and end separately and look at the children's scales in between. The hue tests
// need no scene: they apply a sprite's program state and read back the uniforms that were
// uploaded.
class WidgetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
  }
  // Leaves the touch open, so that a test can look at the pressed state; release() ends it.
  void press(const engine::Node* node) { touch(EventDispatcher::TouchPhase::BEGAN, worldCentre(node)); }
  void release(const engine::Node* node) { touch(EventDispatcher::TouchPhase::ENDED, worldCentre(node)); }
  // The parent owns the node, and the returned pointer is good only while the parent keeps it.
  static engine::Node* child(engine::Node* parent, float scale, int tag) {
    engine::Node* node = engine::Node::create();
    node->setScale(scale);
    node->setTag(tag);
    parent->addChild(node);
    return node;
  }

  engine::Scene* scene = nullptr;
};

struct PressCase {
  const char* name;
  bool pressedPicture;
  // Matters only together with a pressed picture: the rows for tags 99 and 100 have it off and
  // still zoom.
  bool zoomOn;
  int tag;
  float scale;
  float whilePressed;
  // The base scale, which for an untagged child need not be the scale it began with.
  float afterRelease;
};

// Zoom amount 0.1, the engine button's default.
const PressCase kPressCases[] = {
    {"tagged child, no pressed picture", false, true, 150, 0.6f, 0.7f, 0.6f},
    {"untagged child, no pressed picture", false, true, 5, 0.6f, 1.1f, 1.0f},
    {"tag 99 counts as untagged", false, false, 99, 0.6f, 1.1f, 1.0f},
    {"tag 100 keeps its scale", false, false, 100, 0.8f, 0.9f, 0.8f},
    {"pressed picture, zoom on: the child zooms", true, true, 150, 0.6f, 0.7f, 0.6f},
    {"pressed picture, zoom off: the child stays", true, false, 150, 0.6f, 0.6f, 0.6f},
    {"pressed picture, zoom off, untagged", true, false, -1, 0.6f, 0.6f, 0.6f},
};

TEST_F(WidgetTest, ButtonChildrenFollowThePressZoomFromTheirBaseScale) {
  for (const PressCase& c : kPressCases) {
    SCOPED_TRACE(c.name);
    VOQButton* button =
        VOQButton::create("popup/ok_button2.png", c.pressedPicture ? "popup/exit_button.png" : "", "",
                          engine::ui::TextureResType::PLIST);
    ASSERT_NE(button, nullptr);
    button->setPosition(engine::Vec2(600, 400));
    button->setPressedActionEnabled(c.zoomOn);
    scene->addChild(button);
    engine::Node* icon = child(button, c.scale, c.tag);
    // The child is already in place, at its own scale, when the press comes.
    press(button);
    step(0.1);  // the zoom with a pressed picture takes 0.05 s
    EXPECT_NEAR(icon->getScale(), c.whilePressed, 1e-4);
    release(button);
    step(0.1);
    EXPECT_NEAR(icon->getScale(), c.afterRelease, 1e-4);
    // The next button stands on the same spot, so this one must not be there to take its touch.
    button->removeFromParent();
  }
}

TEST_F(WidgetTest, ButtonChildrenOfOneTagShareTheFirstOnesBaseAndDisablingRestoresIt) {
  VOQButton* button = VOQButton::create("popup/ok_button2.png", "", "", engine::ui::TextureResType::PLIST);
  button->setPosition(engine::Vec2(600, 400));
  scene->addChild(button);
  // The tag's base is 0.5, taken from this first child. The second follows it to 0.6 and is
  // released at 0.5, losing its own 0.8.
  engine::Node* first = child(button, 0.5f, 120);
  engine::Node* second = child(button, 0.8f, 120);
  press(button);
  // Checked without a step: with no pressed picture the zoom is applied at once.
  EXPECT_NEAR(first->getScale(), 0.6f, 1e-4);
  EXPECT_NEAR(second->getScale(), 0.6f, 1e-4);
  release(button);
  EXPECT_NEAR(first->getScale(), 0.5f, 1e-4);
  EXPECT_NEAR(second->getScale(), 0.5f, 1e-4);

  press(button);
  // Disabled in mid-press: the children must go back without a release ever arriving.
  button->setEnabled(false);
  EXPECT_NEAR(first->getScale(), 0.5f, 1e-4);
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(WidgetTest, PressedColourTintsThePressedPicture) {
  VOQButton* button = VOQButton::create("popup/ok_button2.png", "popup/exit_button.png", "",
                                        engine::ui::TextureResType::PLIST);
  button->setPressedColor(engine::Color3B(200, 10, 10));
  EXPECT_EQ(button->getRendererClicked()->getColor(), engine::Color3B(200, 10, 10));
  // A missing normal picture gives no button at all, so callers have to check for null.
  EXPECT_EQ(VOQButton::create("no/such.png", "", "", engine::ui::TextureResType::PLIST), nullptr);
}

// Null when the font cannot be loaded.
VOQLabelBMFontAnimated* ttfLabel(const std::string& text) {
  return VOQLabelBMFontAnimated::createWithTTF(text, "fonts/UVNNhanNang.ttf", 22);
}

// The moment each letter leaves its place, to the frame.
std::vector<float> jumpStarts(UiTest& test, VOQLabelBMFontAnimated* label, float until) {
  // -1 marks a letter that has not moved yet, and stays if it never does.
  std::vector<float> starts(static_cast<size_t>(label->getStringLength()), -1.0f);
  // The resting heights are read before the first step, so call this right after starting the
  // animation. The text must have no spaces, because a letter may be null for one and is used here
  // unchecked.
  std::vector<float> homes;
  for (int i = 0; i < label->getStringLength(); ++i) homes.push_back(label->getLetter(i)->getPositionY());
  for (float t = 0; t < until; t += uitest::kFrame) {
    for (int i = 0; i < label->getStringLength(); ++i) {
      // Looked at before stepping, so t is the time already played. Only the first rise is kept;
      // later movement does not overwrite it.
      if (starts[i] < 0 && label->getLetter(i)->getPositionY() > homes[i] + 1e-3f) starts[i] = t;
    }
    (void)test;
    testsupport::SceneDriver::step(uitest::kFrame);
  }
  return starts;
}

TEST_F(WidgetTest, LettersJumpOneAfterTheOtherOverTheDuration) {
  VOQLabelBMFontAnimated* label = ttfLabel("ABCDEFGH");
  ASSERT_NE(label, nullptr);
  scene->addChild(label);
  label->animateJump(2.0f, 10.0f);
  // The last letter starts at 2.0 s, so the watch runs a little longer.
  const std::vector<float> starts = jumpStarts(*this, label, 2.3f);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Starts are spread over the seven gaps between eight letters: letter 0 at 0, letter 3 at
    // about 0.86 s, letter 7 at 2 s. The tolerance covers the frame grid.
    EXPECT_NEAR(starts[static_cast<size_t>(i)], 2.0f * static_cast<float>(i) / 7.0f, 2.5f * uitest::kFrame);
  }

  // One letter has no gaps to divide the duration by, and must still start at 0.
  VOQLabelBMFontAnimated* one = ttfLabel("A");
  scene->addChild(one);
  one->animateJump(2.0f, 10.0f);
  EXPECT_NEAR(jumpStarts(*this, one, 0.2f)[0], 0.0f, 2.5f * uitest::kFrame)
      << "a single letter jumps at once";
}

TEST_F(WidgetTest, SwellAndSequentialRunsNeedTwoLetters) {
  VOQLabelBMFontAnimated* word = ttfLabel("HELLO");
  scene->addChild(word);
  // The letters settle at the label's scale and not at 1, so the peak is 1.5 * 0.8 = 1.2.
  word->setScale(0.8f);
  word->animateInSwell(0.5f);
  // Hidden as soon as the animation is asked for, before any frame has run.
  EXPECT_EQ(word->getLetter(4)->getScale(), 0.0f);
  // The fifth letter starts at 0.5 s and needs 0.2 s to its peak.
  step(0.5 + 0.2 + uitest::kFrame);  // the last letter has started and peaked (a frame of start lag)
  EXPECT_NEAR(word->getLetter(4)->getScale(), 1.2f, 0.11f);
  step(0.3);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(word->getLetter(i)->getScale(), 0.8f, 1e-4);

  VOQLabelBMFontAnimated* one = ttfLabel("X");
  scene->addChild(one);
  one->animateInSwell(0.5f);
  step(1.0);
  EXPECT_EQ(one->getLetter(0)->getScale(), 1.0f) << "not left hidden at 0";
  // With a single letter the sequential run starts nothing, so the scale of 3 is never reached.
  one->runActionOnAllSpritesSequentially(engine::ScaleTo::create(0.1f, 3.0f), 1.0f);
  EXPECT_EQ(one->getLetter(0)->getNumberOfRunningActions(), 0u);

  // One action is handed in, yet all five letters have to arrive at 2.
  word->runActionOnAllSprites(engine::ScaleTo::create(0.1f, 2.0f));
  step(0.2);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(word->getLetter(i)->getScale(), 2.0f, 1e-4);
}

TEST_F(WidgetTest, AShrunkLabelSwellsBackToItsShrunkLetters) {
  VOQLabelBMFontAnimated* word = ttfLabel("HELLO WORLD");
  scene->addChild(word);
  // Half the natural width needs a letter scale of about a half.
  word->setShrinkToWidth(word->getContentSize().width / 2);
  const float shrunk = word->getShrinkScale();
  // Keeps the test meaningful: if the label had hardly shrunk, a swell back to 1 could pass
  // unnoticed.
  ASSERT_LT(shrunk, 0.6f);
  ASSERT_NEAR(word->getLetter(0)->getScale(), shrunk, 1e-4);
  word->animateInSwell(0.5f);
  step(1.0);
  for (int i = 0; i < word->getStringLength(); ++i) {
    // The space between the words may have no letter.
    if (engine::LabelLetter* letter = word->getLetter(i)) {
      EXPECT_NEAR(letter->getScale(), shrunk, 1e-4) << i;
    }
  }
}

TEST_F(WidgetTest, StretchMovesEveryLetterOutAndBack) {
  VOQLabelBMFontAnimated* word = ttfLabel("ABCD");
  scene->addChild(word);
  const float width = word->getContentSize().width;
  // A copy, so it still holds the resting place once the letter has moved.
  const engine::Vec2 home = word->getLetter(3)->getPosition();
  word->animateStretchElastic(0.5f, 2.0f, 2.0f);
  step(0.5 + uitest::kFrame);
  // A place is measured from a quarter of the width and then doubled: with a width of 100 and a
  // letter at 85, (85 - 25) * 2 = 120.
  EXPECT_NEAR(word->getLetter(3)->getPositionX(), (home.x - 0.25f * width) * 2.0f, 1.0f);
  // Enough for the way back, which must end on the resting place closely and not only nearby.
  step(2.1);
  EXPECT_NEAR(word->getLetter(3)->getPositionX(), home.x, 1e-3);
}

TEST_F(WidgetTest, FactoriesGiveNullForMissingFontsAndFrames) {
  EXPECT_EQ(VOQLabelBMFontAnimated::createWithTTF("x", "fonts/none.ttf", 20), nullptr);
  EXPECT_EQ(VOQLabelBMFontAnimated::createWithBMFont("fonts/none.fnt", "x"), nullptr);
  EXPECT_EQ(VOQSpriteWithHue::createWithSpriteFrameName("no/such/frame.png"), nullptr);
  // A null frame is answered with null too, so the result of a failed lookup can be passed
  // straight on.
  EXPECT_EQ(VOQSpriteWithHue::createWithSpriteFrame(nullptr), nullptr);
}

// The closed form: M = cI + ((1 - c)/3) J + (s/sqrt3) K, K rows (0,-1,1), (1,0,-1), (-1,1,0).
float closedForm(float angle, int row, int column) {
  const float c = std::cos(angle), s = std::sin(angle);
  const int k[3][3] = {{0, -1, 1}, {1, 0, -1}, {-1, 1, 0}};
  // At angle 0 this is the identity. Each row sums to 1 at any angle, since c + (1 - c) = 1 and
  // K's rows sum to 0, so greys keep their value.
  return (row == column ? c : 0.0f) + (1 - c) / 3 + s / std::sqrt(3.0f) * static_cast<float>(k[row][column]);
}

TEST_F(WidgetTest, HueMatricesUploadedMatchTheClosedForm) {
  const float angles[] = {0.0f, 1.0f, 2 * std::numbers::pi_v<float> / 3, -0.7f, 3.0f};
  const uint8_t opacities[] = {255, 51, 128};
  for (float angle : angles) {
    for (uint8_t opacity : opacities) {
      SCOPED_TRACE(std::to_string(angle) + " at " + std::to_string(opacity));
      // A new sprite for each pair, so no value is left from the one before.
      VOQSpriteWithHue* sprite = VOQSpriteWithHue::createWithSpriteFrameName("avatars/av_01.png");
      ASSERT_NE(sprite, nullptr);
      sprite->setOpacity(opacity);
      sprite->setHue(angle);
      engine::GLProgramState* state = sprite->getGLProgramState();
      ASSERT_NE(state, nullptr);
      // The uniforms reach the program only here; reading them earlier would show nothing of this
      // sprite.
      state->apply();
      const std::vector<float>& uploaded = state->getGLProgram()->lastValues(VOQSpriteWithHue::kHueUniform);
      ASSERT_EQ(uploaded.size(), 9u);
      // Opacity 51 gives 0.2, and the whole matrix is scaled by it.
      const float alpha = static_cast<float>(opacity) / 255.0f;
      // The nine values lie column by column, so row 1 of column 0 is at index 1.
      for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
          EXPECT_NEAR(uploaded[static_cast<size_t>(3 * column + row)], closedForm(angle, row, column) * alpha,
                      1e-5);
      EXPECT_NEAR(state->getGLProgram()->lastValues(VOQSpriteWithHue::kAlphaUniform).at(0), alpha, 1e-6);
    }
  }
}

TEST_F(WidgetTest, HueSpritesShareOneProgramAndAThirdTurnMapsRedToGreen) {
  VOQSpriteWithHue* a = VOQSpriteWithHue::createWithSpriteFrameName("avatars/av_01.png");
  VOQSpriteWithHue* b = VOQSpriteWithHue::createWithSpriteFrameName("avatars/av_02.png");
  // The program is shared but the state is not, which lets two sprites hold different hues.
  EXPECT_EQ(a->getGLProgramState()->getGLProgram(), b->getGLProgramState()->getGLProgram());
  EXPECT_NE(a->getGLProgramState(), b->getGLProgramState());
  EXPECT_EQ(a->getHue(), 0.0f);
  a->setHue(2 * std::numbers::pi_v<float> / 3);
  const auto& m = a->getColorMatrix();  // red's column
  // For a third of a turn c is -0.5, and (1 - c) / 3 and s / sqrt3 are both 0.5. Red's column is
  // then -0.5 + 0.5 = 0, 0.5 + 0.5 = 1 and 0.5 - 0.5 = 0.
  EXPECT_NEAR(m[0], 0.0f, 1e-5);
  EXPECT_NEAR(m[1], 1.0f, 1e-5);
  EXPECT_NEAR(m[2], 0.0f, 1e-5);
}

}  // namespace
