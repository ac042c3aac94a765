// ApartDrawsPixelTest.cpp - draws of one state that the draws between them do not touch are drawn
// together (a board's tiles each with its glowing effect coming in): fewer draws, the same pixels as
// drawn plainly in order; where they touch, the order holds.
#include "RenderFixture.h"

using namespace engine;

namespace {

constexpr int kW = 280, kH = 60;
constexpr int kTiles = 8;

Sprite* sized(const std::shared_ptr<Texture2D>& texture, float x, float y, float w, float h) {
  Sprite* sprite = Sprite::createWithTexture(texture.get());
  sprite->setPosition(x, y);
  sprite->setScale(w / texture->getContentWidth(), h / texture->getContentHeight());
  return sprite;
}

struct Case {
  const char* name;
  float glowWidth;  // a glow is centred on its tile; tiles are 30 apart, 20 wide
  bool merged;
};
const Case kCases[] = {
    {"each glow over its own tile only", 16, true},
    {"each glow over the next tile too", 50, false},
};

class ApartDrawsTest : public RenderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ApartDrawsTest, JoinAcrossTheDrawsBetweenOnlyWhereNothingTouches) {
  const Case& c = GetParam();
  useTarget(kW, kH);
  auto tile = paintedTexture(
      8, 8,
      [](int x, int y) {
        return Color4B(static_cast<uint8_t>(40 + x * 20), static_cast<uint8_t>(200 - y * 20), 90,
                       static_cast<uint8_t>(150 + x * 10));
      },
      "aparttile.png");
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(20, 30, 60, 255), kW, kH));
  for (int i = 0; i < kTiles; ++i) {
    const float x = 25.0f + 30.0f * static_cast<float>(i);
    scene->addChild(sized(tile, x, 30, 20, 20));
    Sprite* glow = sized(tile, x + 6, 30, c.glowWidth, 12);
    glow->setBlendFunc(BlendFunc::ADDITIVE);
    glow->setOpacity(static_cast<uint8_t>(120 + i * 15));
    scene->addChild(glow);
  }
  const Image joined = draw(scene, 2);
  const GLFrameStats stats = gl().getLastFrameStats();

  auto plain = std::make_unique<GLRenderer>();
  plain->setPlainDrawing(true);
  ASSERT_TRUE(plain->setOffscreenTarget(kW, kH));
  GLRenderer* reference = plain.get();
  Director::getInstance()->setRenderer(std::move(plain));
  Director::getInstance()->mainLoop(0);
  Image inOrder;
  ASSERT_TRUE(reference->readPixels(inOrder));
  ASSERT_EQ(joined.getDataLen(), inOrder.getDataLen());
  int differing = 0;
  for (size_t i = 0; i < static_cast<size_t>(joined.getDataLen()); ++i)
    differing += joined.getData()[i] != inOrder.getData()[i];
  EXPECT_EQ(differing, 0);
  if (c.merged)
    EXPECT_LE(stats.drawCalls, 3u);
  else
    EXPECT_GE(stats.drawCalls, 2u * kTiles);
  EXPECT_GE(reference->getLastFrameStats().drawCalls, 2u * kTiles);
}

INSTANTIATE_TEST_SUITE_P(Glows, ApartDrawsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.merged ? "apart" : "touching");
                         });

}  // namespace
