// NodeKindsPixelTest.cpp - each node kind drawn on a 64 x 64 off-screen target, read back where a
// fault would show: colour and opacity cascades, flips, blending, nine-slice corners, stencil
// clipping (threshold, inverted), bar and radial progress, text, shapes, particles, programs.
#include <GL/gl.h>

#include "RenderFixture.h"

using namespace engine;

namespace {

// Checks the renderer by drawing tiny scenes whose right colours can be worked out by hand and
// reading single pixels back. Every test calls useTarget first, builds a scene, gets an Image from
// draw and probes it with pixelAt; this helper centres a texture at (x, y) and scales it to w by h
// pixels. Pictures are painted with y counted from the top, while node positions and pixelAt count
// from the bottom. Textures carry a key, and widgets created from a file name find the painted
// picture under that key. The target starts transparent, so a pixel of four zeros means nothing
// was drawn there.
Sprite* spriteOf(const std::shared_ptr<Texture2D>& texture, float x, float y, float w, float h) {
  Sprite* sprite = Sprite::createWithTexture(texture.get());
  sprite->setPosition(x, y);
  sprite->setScale(w / texture->getContentWidth(), h / texture->getContentHeight());
  return sprite;
}

}  // namespace

// One sprite stands in each of three quadrants and the fourth stays empty, so a pixel in the
// middle of a quadrant speaks for one case alone.
TEST_F(RenderTest, SpriteColourAndOpacityCascade) {
  useTarget(64, 64);
  auto white = solidTexture(4, 4, Color4B::WHITE, "white4");
  Scene* scene = Scene::create();
  Node* parent = Node::create();
  scene->addChild(parent);
  Sprite* tinted = spriteOf(white, 16, 48, 24, 24);
  tinted->setColor(Color3B(255, 0, 0));
  scene->addChild(tinted);
  // Cascading parent at half opacity: the child shows at half.
  Node* cascading = Node::create();
  cascading->setCascadeOpacityEnabled(true);
  cascading->setOpacity(128);
  scene->addChild(cascading);
  cascading->addChild(spriteOf(white, 48, 48, 24, 24));
  // Without the cascade the child keeps its own opacity.
  parent->setOpacity(128);
  parent->addChild(spriteOf(white, 16, 16, 24, 24));
  const Image image = draw(scene);
  EXPECT_TRUE(near(pixelAt(image, 16, 48), 255, 0, 0, 255)) << show(pixelAt(image, 16, 48));
  // Read-back colours are multiplied by alpha: white at opacity 128 over an empty target gives 128
  // in all four channels, not 255 with alpha 128.
  EXPECT_TRUE(near(pixelAt(image, 48, 48), 128, 128, 128, 128)) << show(pixelAt(image, 48, 48));
  EXPECT_TRUE(near(pixelAt(image, 16, 16), 255, 255, 255, 255)) << show(pixelAt(image, 16, 16));
  EXPECT_TRUE(near(pixelAt(image, 48, 16), 0, 0, 0, 0)) << show(pixelAt(image, 48, 16));
}

// The picture fills the whole target and one pixel near the top left is read. Red there means
// unflipped, blue comes only from the top right and green only from the bottom, so a mix-up of the
// axes shows as the wrong colour.
TEST_F(RenderTest, FlipsMirrorThePicture) {
  useTarget(64, 64);
  // Left half red, right half blue; top half opaque, bottom half green.
  auto picture = paintedTexture(
      8, 8,
      [](int x, int y) {
        return y >= 4 ? Color4B(0, 255, 0, 255) : x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
      },
      "halves");
  struct Case {
    const char* name;
    bool flipX, flipY;
    Rgba topLeft;
  } cases[] = {
      {"plain", false, false, {255, 0, 0, 255}},
      {"flipped x", true, false, {0, 0, 255, 255}},
      {"flipped y", false, true, {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* scene = Scene::create();
    Sprite* sprite = spriteOf(picture, 32, 32, 64, 64);
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);
    scene->addChild(sprite);
    const Image image = draw(scene);
    // y = 56 is near the top, since pixels are counted from the bottom.
    const Rgba p = pixelAt(image, 8, 56);
    EXPECT_TRUE(near(p, c.topLeft.r, c.topLeft.g, c.topLeft.b, c.topLeft.a)) << show(p);
  }
}

// An opaque red layer lies under both sprites, so the result depends on the blend factors and not
// on an empty target.
TEST_F(RenderTest, BlendFunctions) {
  useTarget(64, 64);
  auto green = solidTexture(4, 4, Color4B(0, 255, 0, 255), "green4");
  auto halfGreen = solidTexture(4, 4, Color4B(0, 255, 0, 128), "halfgreen4");
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
  Sprite* additive = spriteOf(green, 16, 32, 24, 24);
  additive->setBlendFunc(BlendFunc::ADDITIVE);
  scene->addChild(additive);
  scene->addChild(spriteOf(halfGreen, 48, 32, 24, 24));  // over: half and half
  const Image image = draw(scene);
  // Additive: red (255, 0, 0) plus green (0, 255, 0) is yellow. Ordinary blending of an opaque
  // green would have left pure green.
  EXPECT_TRUE(near(pixelAt(image, 16, 32), 255, 255, 0, 255)) << show(pixelAt(image, 16, 32));
  // Alpha 128 of 255 keeps 127 of the red and adds 128 of green. The wider tolerance of 8 leaves
  // room for rounding in the blend.
  EXPECT_TRUE(near(pixelAt(image, 48, 32), 127, 128, 0, 255, 8)) << show(pixelAt(image, 48, 32));
}

TEST_F(RenderTest, NineSliceCornersKeepTheirSize) {
  useTarget(64, 64);
  // 12 x 12: 4-pixel red corners, blue elsewhere.
  auto frame = paintedTexture(
      12, 12,
      [](int x, int y) {
        const bool cornerX = x < 4 || x >= 8, cornerY = y < 4 || y >= 8;
        return cornerX && cornerY ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
      },
      "nine.png");
  Scene* scene = Scene::create();
  // The inset rectangle marks the middle 4 x 4 cell of the 12 x 12 picture, which leaves a 4-pixel
  // border on every side.
  ui::Scale9Sprite* panel = ui::Scale9Sprite::create("nine.png", Rect(4, 4, 4, 4));
  ASSERT_NE(panel, nullptr);
  panel->setContentSize(Size(48, 48));
  panel->setPosition(32, 32);
  scene->addChild(panel);
  const Image image = draw(scene);
  // The panel spans 8..56; its corners stay 4 pixels, so 6 pixels in is already the edge.
  EXPECT_TRUE(near(pixelAt(image, 9, 9), 255, 0, 0, 255)) << show(pixelAt(image, 9, 9));
  EXPECT_TRUE(near(pixelAt(image, 54, 54), 255, 0, 0, 255)) << show(pixelAt(image, 54, 54));
  // The probe that catches plain stretching: scaled by 48 / 12 = 4, the red corner would be 16
  // pixels wide and cover 8..24, so (18, 18) would be red.
  EXPECT_TRUE(near(pixelAt(image, 18, 18), 0, 0, 255, 255)) << show(pixelAt(image, 18, 18));
  EXPECT_TRUE(near(pixelAt(image, 32, 10), 0, 0, 255, 255)) << show(pixelAt(image, 32, 10));
  EXPECT_TRUE(near(pixelAt(image, 4, 4), 0, 0, 0, 0)) << show(pixelAt(image, 4, 4));
}

TEST_F(RenderTest, StencilClipping) {
  useTarget(64, 64);
  // Left half transparent, right half opaque: the threshold decides what of the quad counts.
  auto halfOpaque = paintedTexture(
      8, 8, [](int x, int) { return x < 4 ? Color4B(0, 0, 0, 0) : Color4B::WHITE; }, "halfopaque");
  // Both stencils cover 16..48 on each axis. The sprite's transparent half is 16..32 and its
  // opaque half 32..48, so only the left probe can differ between the two sprite cases.
  struct Case {
    const char* name;
    bool spriteStencil;
    float threshold;
    bool inverted;
    bool centre, corner, left;  // green at (32,32), at (2,2), at (24,32)
  } cases[] = {
      {"square stencil", false, 1.0f, false, true, false, true},
      {"square stencil inverted", false, 1.0f, true, false, true, false},
      {"sprite stencil, every drawn pixel counts", true, 1.0f, false, true, false, true},
      {"sprite stencil, alpha above the threshold", true, 0.5f, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* scene = Scene::create();
    Node* stencil = nullptr;
    if (c.spriteStencil) {
      stencil = spriteOf(halfOpaque, 32, 32, 32, 32);
    } else {
      DrawNode* square = DrawNode::create();
      square->drawSolidRect(Vec2(16, 16), Vec2(48, 48), Color4F(1, 1, 1, 1));
      stencil = square;
    }
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(c.threshold);
    clip->setInverted(c.inverted);
    // The green layer covers the whole target, so whatever is missing from it was cut by the
    // stencil.
    clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
    scene->addChild(clip);
    const Image image = draw(scene);
    auto green = [&](int x, int y) { return near(pixelAt(image, x, y), 0, 255, 0, 255); };
    // The probes sit at x = 40 and x = 22, well inside the two halves of the stencil, clear of its
    // edges and of the seam at 32.
    EXPECT_EQ(green(40, 32), c.centre) << show(pixelAt(image, 40, 32));
    EXPECT_EQ(green(2, 2), c.corner) << show(pixelAt(image, 2, 2));
    // At threshold 1 the transparent half still lets green through; at 0.5 its alpha of 0 fails
    // the test and the pixel stays empty.
    EXPECT_EQ(green(22, 32), c.left) << show(pixelAt(image, 22, 32));
  }
}

// Two clips side by side in one frame (the second inverted) and a third inside the first: each
// layer starts from a stencil of its own, whatever the one before left.
TEST_F(RenderTest, StencilClipsInTurnAndNested) {
  useTarget(64, 64);
  const auto rect = [](float x0, float y0, float x1, float y1) {
    DrawNode* square = DrawNode::create();
    square->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), Color4F(1, 1, 1, 1));
    return square;
  };
  Scene* scene = Scene::create();
  ClippingNode* left = ClippingNode::create(rect(0, 0, 32, 64));
  left->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
  // This stencil runs the full width on purpose: only the enclosing clip can stop its green at x =
  // 32.
  ClippingNode* strip = ClippingNode::create(rect(0, 0, 64, 16));  // the bottom rows, inside the left half
  strip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
  left->addChild(strip);
  scene->addChild(left);
  ClippingNode* notCorner = ClippingNode::create(rect(32, 0, 64, 32));
  notCorner->setInverted(true);
  // The blue fills the right half, 32..64. The inverted stencil removes its lower part, so blue is
  // left only from y = 32 up.
  LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 32, 64);
  blue->setPosition(32, 0);
  notCorner->addChild(blue);
  scene->addChild(notCorner);
  const Image image = draw(scene);
  struct Case {
    int x, y;
    Color4B colour;
  } cases[] = {
      {8, 8, Color4B(0, 255, 0, 255)},    // the strip inside the left clip
      {8, 40, Color4B(255, 0, 0, 255)},   // the left clip above the strip
      {48, 56, Color4B(0, 0, 255, 255)},  // the inverted clip's blue outside its stencil
      {48, 8, Color4B(0, 0, 0, 0)},       // its stencil: nothing drawn
  };
  // (48, 8) guards two things at once: green there would mean the nested strip escaped its parent,
  // blue that the inversion was lost.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_TRUE(near(pixelAt(image, c.x, c.y), c.colour.r, c.colour.g, c.colour.b, c.colour.a))
        << show(pixelAt(image, c.x, c.y));
  }
}

TEST_F(RenderTest, ProgressTimerBarAndRadial) {
  useTarget(64, 64);
  auto white = solidTexture(64, 64, Color4B::WHITE, "white64");
  {
    // Each probe is the middle of one quarter of the 64 x 64 picture. 25 % of a full turn is 90
    // degrees, so exactly one of the four may be lit; a sweep in the other direction would light
    // (16, 48) instead.
    SCOPED_TRACE("radial at 25 %: the quarter from twelve to three o'clock");
    Scene* scene = Scene::create();
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(white.get()));
    timer->setType(ProgressTimer::Type::RADIAL);
    timer->setPercentage(25);
    timer->setPosition(32, 32);
    scene->addChild(timer);
    const Image image = draw(scene);
    EXPECT_TRUE(near(pixelAt(image, 48, 48), 255, 255, 255, 255)) << show(pixelAt(image, 48, 48));
    EXPECT_TRUE(near(pixelAt(image, 16, 48), 0, 0, 0, 0)) << show(pixelAt(image, 16, 48));
    EXPECT_TRUE(near(pixelAt(image, 48, 16), 0, 0, 0, 0)) << show(pixelAt(image, 48, 16));
    EXPECT_TRUE(near(pixelAt(image, 16, 16), 0, 0, 0, 0)) << show(pixelAt(image, 16, 16));
  }
  {
    SCOPED_TRACE("bar at 50 % from the left");
    Scene* scene = Scene::create();
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(white.get()));
    timer->setType(ProgressTimer::Type::BAR);
    // The midpoint's x of 0 pins the left edge, and the change rate (1, 0) lets only the width
    // follow the percentage. At 50 % the 64-pixel picture covers x from 0 to 32 at full height.
    timer->setMidpoint(Vec2(0, 0.5f));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(50);
    timer->setPosition(32, 32);
    scene->addChild(timer);
    const Image image = draw(scene);
    EXPECT_TRUE(near(pixelAt(image, 8, 32), 255, 255, 255, 255)) << show(pixelAt(image, 8, 32));
    EXPECT_TRUE(near(pixelAt(image, 40, 32), 0, 0, 0, 0)) << show(pixelAt(image, 40, 32));
  }
}

TEST_F(RenderTest, LoadingBarIsCutNotSqueezed) {
  useTarget(64, 64);
  // Red left half, blue right half: at 50 % only red shows.
  paintedTexture(
      64, 16, [](int x, int) { return x < 32 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); },
      "bar.png");
  Scene* scene = Scene::create();
  ui::LoadingBar* bar = ui::LoadingBar::create("bar.png");
  ASSERT_NE(bar, nullptr);
  bar->setPercent(50);
  bar->setPosition(Vec2(32, 32));
  scene->addChild(bar);
  const Image image = draw(scene);
  // x = 28 tells cutting from squeezing: with the whole picture pressed into 32 pixels, this
  // column would show source column 56, which is blue.
  EXPECT_TRUE(near(pixelAt(image, 28, 32), 255, 0, 0, 255)) << show(pixelAt(image, 28, 32));
  EXPECT_TRUE(near(pixelAt(image, 40, 32), 0, 0, 0, 0)) << show(pixelAt(image, 40, 32));
}

TEST_F(RenderTest, LabelLettersFallInsideTheirBox) {
  useTarget(128, 64);
  Scene* scene = Scene::create();
  // The word has marks above its vowels and a g that reaches below the baseline, so it tests the
  // box at both its top and its bottom.
  Label* label = Label::createWithTTF("Người", kDejaVu, 20);
  ASSERT_NE(label, nullptr);
  label->setPosition(64, 32);
  label->setTextColor(Color4B(255, 255, 0, 255));
  scene->addChild(label);
  const Image image = draw(scene);
  // The label hangs directly in the scene, so its bounding box is already in target pixels.
  const Rect box = label->getBoundingBox();
  int inside = 0, outside = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      // Faint antialiased fringes, with alpha below 40, count as neither inside nor outside.
      if (pixelAt(image, x, y).a < 40) continue;
      // The half pixel moves the test point to the pixel's centre, so a pixel is not judged by its
      // lower left corner.
      if (box.containsPoint(Vec2(x + 0.5f, y + 0.5f)))
        ++inside;
      else
        ++outside;
    }
  // Without a minimum of lit pixels, a label that drew nothing would pass the check on the outside
  // count.
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
}

// No text colour is set, so the letter is expected in white with a red rim. Both colours need a
// fair number of pixels: an outline painted over the letter would lose the white, a missing one
// the red.
TEST_F(RenderTest, OutlineDrawsAroundTheLetters) {
  useTarget(64, 64);
  Scene* scene = Scene::create();
  Label* label = Label::createWithTTF("I", kDejaVu, 40);
  ASSERT_NE(label, nullptr);
  label->setPosition(32, 32);
  label->enableOutline(Color4B(255, 0, 0, 255), 3);
  scene->addChild(label);
  const Image image = draw(scene);
  int red = 0, white = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const Rgba p = pixelAt(image, x, y);
      // A tolerance of 30 takes in lightly blended pixels; the more strongly mixed ones between
      // letter and outline count for neither colour.
      if (near(p, 255, 0, 0, 255, 30)) ++red;
      if (near(p, 255, 255, 255, 255, 30)) ++white;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(red, 20);
}

TEST_F(RenderTest, ShapesOfTheDrawNode) {
  useTarget(64, 64);
  Scene* scene = Scene::create();
  DrawNode* shapes = DrawNode::create();
  shapes->drawDot(Vec2(16, 16), 6, Color4F(1, 0, 0, 1));
  shapes->drawSegment(Vec2(32, 8), Vec2(60, 8), 2, Color4F(0, 1, 0, 1));
  const Vec2 triangle[] = {Vec2(32, 32), Vec2(60, 32), Vec2(46, 60)};
  shapes->drawPolygon(triangle, 3, Color4F(0, 0, 1, 1), 0, Color4F(0, 0, 0, 0));
  scene->addChild(shapes);
  const Image image = draw(scene);
  EXPECT_TRUE(near(pixelAt(image, 16, 16), 255, 0, 0, 255)) << show(pixelAt(image, 16, 16));
  // 8 pixels from the dot's centre, which is past its radius of 6.
  EXPECT_TRUE(near(pixelAt(image, 24, 16), 0, 0, 0, 0)) << show(pixelAt(image, 24, 16));
  EXPECT_TRUE(near(pixelAt(image, 46, 8), 0, 255, 0, 255)) << show(pixelAt(image, 46, 8));
  EXPECT_TRUE(near(pixelAt(image, 46, 40), 0, 0, 255, 255)) << show(pixelAt(image, 46, 40));
  // Inside the triangle's bounding box but outside its slope: at y = 58 the left edge is already
  // at x = 45. A polygon drawn as a rectangle would fail here.
  EXPECT_TRUE(near(pixelAt(image, 34, 58), 0, 0, 0, 0)) << show(pixelAt(image, 34, 58));
}

// Positions are random within the variances, so the test asks for a minimum of lit pixels instead
// of fixed places.
TEST_F(RenderTest, ParticlesAreEmittedAndDrawn) {
  useTarget(64, 64);
  ValueMap d;
  d["maxParticles"] = Value(50);
  d["particleLifespan"] = Value(1.0);
  d["duration"] = Value(-1);
  d["speed"] = Value(10);
  d["angleVariance"] = Value(180);
  // Start and finish size are equal, so the covered area does not depend on a particle's age.
  d["startParticleSize"] = Value(6);
  d["finishParticleSize"] = Value(6);
  d["sourcePositionVariancex"] = Value(10);
  d["sourcePositionVariancey"] = Value(10);
  Scene* scene = Scene::create();
  ParticleSystem* system = ParticleSystem::create(d);
  ASSERT_NE(system, nullptr);
  system->setPosition(32, 32);
  scene->addChild(system);
  // 30 steps of 1/30 second make one second, the same as a particle's lifespan, which gives the
  // emitter time to fill up.
  const Image image = draw(scene, 30, 1.0f / 30);
  ASSERT_GT(system->getParticleCount(), 0);
  int lit = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) lit += pixelAt(image, x, y).a > 100 ? 1 : 0;
  EXPECT_GT(lit, 30);
}

// Two sprites share one program but carry their own uniform values. A renderer that sets the
// uniforms once per program would draw both with the same alpha.
TEST_F(RenderTest, CustomProgramTakesTheSpritesUniforms) {
  useTarget(64, 64);
  // The alpha factor scales all four components, which keeps the result premultiplied, as the
  // read-back expects.
  const char* fragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alpha;
uniform mat3 u_hue;
void main() {
  vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);
  gl_FragColor = vec4(u_hue * c.rgb, c.a) * u_alpha;
}
)";
  auto program = GLProgram::createWithByteArrays(GLProgram::kPositionTextureColorNoMvpVert, fragment);
  GLProgramCache::getInstance()->addGLProgram(program, "test_hue");
  auto white = solidTexture(4, 4, Color4B(255, 0, 0, 255), "red4");
  Scene* scene = Scene::create();
  // The hue matrix turns red into green; each sprite has its own alpha.
  const float redToGreen[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 2; ++i) {
    Sprite* sprite = spriteOf(white, 16 + 32 * i, 32, 24, 24);
    auto state = GLProgramState::create(program);
    state->setUniformFloat("u_alpha", i == 0 ? 1.0f : 0.5f);
    // The array is captured by value, so the callback has its own copy when it runs during
    // drawing.
    state->setUniformCallback("u_hue", [redToGreen](GLProgram* p, Uniform* u) {
      p->setUniformLocationWithMatrix3fv(p->getUniformLocation(u->name), redToGreen, 1);
    });
    sprite->setGLProgramState(state);
    scene->addChild(sprite);
  }
  const Image image = draw(scene);
  EXPECT_TRUE(near(pixelAt(image, 16, 32), 0, 255, 0, 255)) << show(pixelAt(image, 16, 32));
  // Green 255 and alpha 255, both times 0.5, give 128 in each.
  EXPECT_TRUE(near(pixelAt(image, 48, 32), 0, 128, 0, 128)) << show(pixelAt(image, 48, 32));
  // Drops the test program, so that it is not left in the shared cache for other tests.
  GLProgramCache::getInstance()->clear();
}

TEST_F(RenderTest, SpritesOfOneTextureAreOneDrawCall) {
  useTarget(64, 64);
  auto white = solidTexture(4, 4, Color4B::WHITE, "white4");
  Scene* scene = Scene::create();
  // A 10 x 10 grid with centres from 3 to 57 in steps of 6; the 4-pixel sprites do not overlap and
  // all lie on the target.
  for (int i = 0; i < 100; ++i) scene->addChild(spriteOf(white, i % 10 * 6 + 3, i / 10 * 6 + 3, 4, 4));
  draw(scene);
  EXPECT_EQ(gl().getLastFrameStats().drawCalls, 1u);
  // Two triangles for each of the 100 sprites. The count shows that the single call holds all of
  // them and that none was dropped.
  EXPECT_EQ(gl().getLastFrameStats().triangles, 200u);
}

TEST_F(RenderTest, MissingPictureIsALabelledPlaceholderLoggedOnce) {
  useTarget(64, 64);
  std::vector<std::string> lines;
  // The sink writes into a local vector by reference, so the previous sink has to be back in place
  // before this test returns.
  LogSink previous = setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  auto a = Texture2D::createPlaceholder(24, 24, "animals/cat.png");
  auto b = Texture2D::createPlaceholder(24, 24, "animals/dog.png");
  Scene* scene = Scene::create();
  Sprite* cat = Sprite::createWithTexture(a.get());
  cat->setPosition(16, 32);
  Sprite* dog = Sprite::createWithTexture(b.get());
  dog->setPosition(48, 32);
  scene->addChild(cat);
  scene->addChild(dog);
  // Three frames, so that a message repeated in each frame would push the count below above 1.
  const Image image = draw(scene, 3);
  setLogSink(previous);
  // Both points lie 4 pixels in from the left and 6 up from the bottom of their own 24 x 24
  // picture, so a difference comes from the placeholder and not from the spot sampled.
  const Rgba left = pixelAt(image, 8, 26), right = pixelAt(image, 40, 26);
  EXPECT_EQ(left.a, 255);
  EXPECT_FALSE(near(left, right.r, right.g, right.b, right.a, 2)) << show(left) << " vs " << show(right);
  // The gap between the two pictures: the first ends at x = 28 and the second starts at 36.
  EXPECT_TRUE(near(pixelAt(image, 32, 32), 0, 0, 0, 0));
  const auto count = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("animals/cat.png") != std::string::npos;
  });
  EXPECT_EQ(count, 1);
}

TEST_F(RenderTest, TexturesUploadOnceAndGoWithTheirCacheEntry) {
  useTarget(64, 64);
  Scene* scene = Scene::create();
  // Kept outside the block, because the GL name is still needed for the last check when the
  // texture object is no longer held here.
  unsigned name = 0;
  {
    // This pointer is one of the holders of the texture; the block ends its life before the
    // release is tested.
    auto texture = solidTexture(8, 8, Color4B::WHITE, "released.png");
    scene->addChild(spriteOf(texture, 16, 16, 8, 8));
    scene->addChild(spriteOf(texture, 48, 48, 8, 8));
    draw(scene);
    name = texture->getName();
    ASSERT_NE(name, 0u);
    draw(scene);
    EXPECT_EQ(texture->getName(), name);  // not uploaded again
    // GL reports a name as a texture only once it has been bound, so this also proves that the
    // drawing used it.
    EXPECT_TRUE(glIsTexture(name));
  }
  // The sprites go first and the cache entry second: while either still holds the texture, its GL
  // name may stay alive.
  scene->removeAllChildren();
  TextureCache::getInstance()->removeTextureForKey("released.png");
  draw(scene);
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(RenderTest, RotatedAndTrimmedSheetFrames) {
  useTarget(64, 64);
  // The sheet keeps a 4 x 8 picture (top red, bottom blue) turned clockwise into an 8 x 4 cell:
  // its top is the cell's right half. Beside it, an 8 x 8 green trimmed picture.
  auto sheet = paintedTexture(
      16, 8,
      [](int x, int y) {
        if (x >= 8) return Color4B(0, 255, 0, 255);
        if (y >= 4) return Color4B(0, 0, 0, 0);
        return x >= 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255);
      },
      "sheet.png");
  {
    SCOPED_TRACE("rotated");
    Scene* scene = Scene::create();
    // The rectangle gives the size of the upright picture, 4 x 8, although the sheet holds it as 8
    // x 4; the flag tells the frame to turn it back.
    Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 4, 8), true).get());
    sprite->setScale(4);
    sprite->setPosition(32, 32);
    scene->addChild(sprite);
    const Image image = draw(scene);
    // Scaled by 4 the upright picture covers x 24..40 and y 16..48, so 44 and 20 are near its top
    // and its bottom.
    EXPECT_TRUE(near(pixelAt(image, 32, 44), 255, 0, 0, 255)) << show(pixelAt(image, 32, 44));
    EXPECT_TRUE(near(pixelAt(image, 32, 20), 0, 0, 255, 255)) << show(pixelAt(image, 32, 20));
    // Outside the upright picture, but inside it if it were drawn lying down, 32 wide and 16 high.
    EXPECT_TRUE(near(pixelAt(image, 44, 32), 0, 0, 0, 0)) << show(pixelAt(image, 44, 32));
  }
  {
    SCOPED_TRACE("trimmed: the picture sits at its offset inside the untrimmed size");
    Scene* scene = Scene::create();
    // The offset runs from the centre of the full 16 x 16 size to the centre of the trimmed
    // picture: (8, 8) + (4, 4) = (12, 12), so the green covers the upper right 8 x 8.
    auto frame = SpriteFrame::create(sheet, Rect(8, 0, 8, 8), false, Vec2(4, 4), Size(16, 16));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame.get());
    sprite->setPosition(32, 32);
    scene->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
    const Image image = draw(scene);
    // The full size spans 24..40 around the position, which puts the green at 32..40 and leaves
    // the lower left quarter empty.
    EXPECT_TRUE(near(pixelAt(image, 36, 36), 0, 255, 0, 255)) << show(pixelAt(image, 36, 36));
    EXPECT_TRUE(near(pixelAt(image, 28, 28), 0, 0, 0, 0)) << show(pixelAt(image, 28, 28));
  }
}

TEST_F(RenderTest, StrikethroughIsALineOfItsColourAndWidthOverTheLetters) {
  useTarget(128, 64);
  struct Case {
    const char* face;
    float size;
  };
  // DejaVu, and the game's rounded face (Comfortaa) at the shop's old-amount size.
  const std::string rounded = std::string(VOQ_BINARY_DIR) + "/Resources/fonts/UVNNhanNang.ttf";
  // The case keeps only a pointer to the path, so the string above must outlive the loop.
  for (const Case& c : {Case{kDejaVu, 30}, Case{rounded.c_str(), 16}}) {
    SCOPED_TRACE(c.face);
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF("8888", c.face, c.size);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->enableStrikethrough();
    label->setStrikethroughColor(Color4B(255, 0, 0, 255));
    label->setStrikethroughWidth(2);
    // With the anchor at the lower left corner, a point in the label's own space becomes a target
    // pixel by adding 10.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(10, 10);
    scene->addChild(label);
    const Image image = draw(scene);
    const Rect line = label->getStrikethroughLines().at(0);
    // Along the line, red over the green letters; its rows only.
    int redAcross = 0;
    // The end columns may be only partly covered, so the scan starts one pixel in and the check
    // allows a few columns less than the full width.
    for (int x = static_cast<int>(10 + line.getMinX()) + 1; x < static_cast<int>(10 + line.getMaxX()); ++x)
      if (near(pixelAt(image, x, static_cast<int>(10 + line.getMidY())), 255, 0, 0, 255, 30)) ++redAcross;
    EXPECT_GT(redAcross, static_cast<int>(line.size.width) - 3);
    int redRows = 0;
    // One column through the middle of the line: a width of 2 fills two rows when it falls on the
    // pixel grid and can touch three when it does not.
    for (int y = 0; y < 64; ++y)
      if (near(pixelAt(image, static_cast<int>(10 + line.getMidX()), y), 255, 0, 0, 255, 60)) ++redRows;
    EXPECT_GE(redRows, 2);
    EXPECT_LE(redRows, 3);
    // Through the middle of the digits, not of their line box.
    int top = -1, bottom = 64;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 128; ++x)
        if (pixelAt(image, x, y).g > 200 && pixelAt(image, x, y).r < 60) {
          top = std::max(top, y);
          bottom = std::min(bottom, y);
        }
    // Row numbers name a pixel's lower edge, hence the + 1: digits in rows 12 to 33 fill 12..34,
    // with their middle at 23.
    const float digitsMiddle = (top + bottom + 1) / 2.0f;
    EXPECT_NEAR(10 + line.getMidY(), digitsMiddle, 1.5f) << "digits " << bottom << ".." << top;
  }
}

// A mirrored button (the settings' left arrows) shows its picture mirrored in the same place.
TEST_F(RenderTest, AFlippedButtonMirrorsItsPicture) {
  useTarget(64, 64);
  paintedTexture(
      8, 8, [](int x, int) { return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255); },
      "arrow.png");
  struct Case {
    const char* name;
    bool flipped;
    Rgba left;
  } cases[] = {{"plain", false, {255, 0, 0, 255}}, {"flipped", true, {0, 0, 255, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* scene = Scene::create();
    ui::Button* button = ui::Button::create("arrow.png");
    ASSERT_NE(button, nullptr);
    // 8 pixels times 6 is 48, so the button covers 8..56 and both probes lie 4 pixels inside its
    // ends. A flip that moved the picture aside would leave one of them empty.
    button->setScale(6);
    button->setPosition(32, 32);
    button->setFlippedX(c.flipped);
    scene->addChild(button);
    const Image image = draw(scene);
    const Rgba left = pixelAt(image, 12, 32), right = pixelAt(image, 52, 32);
    EXPECT_TRUE(near(left, c.left.r, c.left.g, c.left.b, c.left.a)) << show(left);
    // The right side must show the other colour, which swapping red and blue gives: with red (255,
    // 0, 0) on the left, the right is (0, 0, 255).
    EXPECT_TRUE(near(right, c.left.b, 0, c.left.r, 255)) << show(right);
  }
}
