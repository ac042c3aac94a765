// SheetPagesPixelTest.cpp - the game's screens drawn with the sheets packed into shared pages look
// exactly as with a texture per sheet, in far fewer draws; pictures come back from the GPU intact when
// the renderer goes; and the page plan keeps every picture inside its page, apart from the others.
#include <GL/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "LookFixture.h"
#include "classic/ClassicGameScene.h"
#include "engine/base/Random.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TexturePages.h"
#include "engine/scene/Transition.h"
#include "manager/AnimationManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "support/ScreenTest.h"
#include "ui/SettingsLayer.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "voq_lib/VOQSpriteWithHue.h"

using namespace engine;

namespace {

constexpr int kWidth = 1331, kHeight = 900;

class SheetPagesPixelTest : public WindowLookTest {
 protected:
  WindowOptions windowOptions() const override {
    WindowOptions options;
    options.initGame = false;
    options.lightOffTutorialSeen = true;
    options.money = 250000;
    options.randomSeed = 3;
    return options;
  }

 public:
  using testsupport::SceneDriver::step;
  using testsupport::SceneDriver::stepUntil;

  static void run(Scene* scene) {
    ASSERT_NE(scene, nullptr);
    Director::getInstance()->runWithScene(scene);
    step(testsupport::kFrameSeconds);
  }

  ClassicGameScene* levelInPlay() {
    UserManager::getInstance()->setCurrentLevel(68);
    run(ClassicGameScene::createScene());
    auto* scene = dynamic_cast<ClassicGameScene*>(Director::getInstance()->getRunningScene());
    EXPECT_NE(scene, nullptr);
    stepUntil([scene] { return scene != nullptr && scene->isTimerRunning(); }, 10.0);
    return scene;
  }

  // Particles live in their renderer (a fresh one starts them anew): they are left out here.
  static void hideParticles(Node* node) {
    if (dynamic_cast<ParticleSystem*>(node)) node->setVisible(false);
    for (Node* child : node->getChildren()) hideParticles(child);
  }

  // The same moment drawn twice (no time passes): with the renderer in use, then with a fresh one
  // that gives every picture a texture of its own, as before pages. Returns the figures of the
  // first, particles drawn.
  static GLFrameStats drawBothWays(Image& paged, Image& alone) {
    Director* director = Director::getInstance();
    auto* current = dynamic_cast<GLRenderer*>(director->getRenderer());
    EXPECT_NE(current, nullptr);
    if (current == nullptr) return {};
    director->mainLoop(0);
    const GLFrameStats stats = current->getLastFrameStats();
    hideParticles(director->getRunningScene());
    director->mainLoop(0);
    EXPECT_TRUE(current->readPixels(paged));
    auto single = std::make_unique<GLRenderer>();
    single->setLargestPageSide(1);
    single->setPlainDrawing(true);  // and unbatched: the straightforward drawing
    EXPECT_TRUE(single->setOffscreenTarget(kWidth, kHeight));
    director->setRenderer(std::move(single));  // the paged renderer goes: its pictures come back
    director->mainLoop(0);
    EXPECT_TRUE(static_cast<GLRenderer*>(director->getRenderer())->readPixels(alone));
    return stats;
  }

  // Pixels whose channels differ by more than 2 (rounding of the texture coordinates).
  static int differing(const Image& a, const Image& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return -1;
    int count = 0;
    const unsigned char* p = a.getData();
    const unsigned char* q = b.getData();
    for (size_t i = 0; i + 3 < static_cast<size_t>(a.getDataLen()); i += 4)
      for (size_t c = 0; c < 4; ++c)
        if (std::abs(p[i + c] - q[i + c]) > 2) {
          ++count;
          break;
        }
    return count;
  }
};

// Most draws and texture binds a frame of the screen may take (with a texture per sheet: 85, 263,
// 275 and 273 draws; 55, 255, 269 and 265 binds). Letters share the sheets' page, hue sprites of any
// hue batch with the plain ones between them, and a light sweep waiting beside its button costs no
// draw. Pictures shown after a screen's first frame (the level's support buttons, the settings
// popup) go into the free room of the page the first frame made.
struct ScreenCase {
  const char* name;
  unsigned mostDraws, mostBinds;
  void (*ready)(SheetPagesPixelTest&);
};

class SheetPagesScreenTest : public SheetPagesPixelTest, public ::testing::WithParamInterface<ScreenCase> {};

const ScreenCase kScreens[] = {
    {"main_menu", 30, 4,
     [](SheetPagesPixelTest&) {
       SheetPagesPixelTest::run(MainMenuScene::createScene());
       SheetPagesPixelTest::step(6.0);  // the decoration has come in
     }},
    {"classic_level_68", 20, 4, [](SheetPagesPixelTest& t) { ASSERT_NE(t.levelInPlay(), nullptr); }},
    {"versus_match", 30, 8,
     [](SheetPagesPixelTest&) {
       MatchStake::choose(5000);
       GameScene* scene = GameScene::createScene(SOLO_SCORE_MODE);
       SheetPagesPixelTest::run(scene);
       SheetPagesPixelTest::stepUntil([scene] { return scene->isMatchStarted(); }, 15.0);
       ASSERT_TRUE(scene->isMatchStarted());
     }},
    {"settings_over_level_68", 30, 20,
     [](SheetPagesPixelTest& t) {
       ClassicGameScene* level = t.levelInPlay();
       ASSERT_NE(level, nullptr);
       level->addChild(SettingsLayer::createLayer(), ClassicGameScene::kPopupZ);
       SheetPagesPixelTest::step(3.0);
     }},
};

}  // namespace

TEST_P(SheetPagesScreenTest, LooksTheSameAsWithATexturePerSheetInFewDraws) {
  GetParam().ready(*this);
  if (HasFatalFailure()) return;
  Image paged, alone;
  const GLFrameStats stats = drawBothWays(paged, alone);
  EXPECT_LE(stats.drawCalls, GetParam().mostDraws);
  EXPECT_LE(stats.textureBinds, GetParam().mostBinds);
  EXPECT_EQ(differing(paged, alone), 0);
  const std::filesystem::path dir = std::filesystem::path(VOQ_BINARY_DIR) / "screens";
  std::filesystem::create_directories(dir);
  paged.saveToFile((dir / (std::string("paged_") + GetParam().name + ".png")).string(), true);
  alone.saveToFile((dir / (std::string("alone_") + GetParam().name + ".png")).string(), true);
}

INSTANTIATE_TEST_SUITE_P(Screens, SheetPagesScreenTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// Hue sprites of several hues and opacities, plain sprites and letters between them, a clip whose
// content is beside its stencil and one whose content crosses it: batched, the frame takes a few
// draws where drawn plainly it takes one per change, and the pixels are exactly the same.
TEST_F(RenderTest, HueSpritesLettersAndClipsBatchAndLookAsDrawnPlainly) {
  useTarget(240, 120);
  auto sheet = paintedTexture(
      32, 32,
      [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(255 - y * 8), static_cast<uint8_t>((x + y) * 4),
                       static_cast<uint8_t>(x < 4 ? 0 : 60 + y * 6));
      },
      "batchsheet.png");
  const std::shared_ptr<SpriteFrame> frame = SpriteFrame::create(sheet, Rect(0, 0, 32, 32));
  Scene* scene = Scene::create();
  auto plainAt = [&](float x, float y) {
    Sprite* sprite = Sprite::createWithTexture(sheet.get());
    sprite->setPosition(x, y);
    return sprite;
  };
  auto hueAt = [&](float x, float y, float hue, uint8_t opacity) {
    VOQSpriteWithHue* sprite = VOQSpriteWithHue::createWithSpriteFrame(frame.get());
    sprite->setPosition(x, y);
    sprite->setOpacity(opacity);
    sprite->setHue(hue);
    return sprite;
  };
  Sprite* tinted = plainAt(20, 30);
  tinted->setColor(Color3B(200, 120, 60));
  tinted->setOpacity(200);
  scene->addChild(tinted);
  scene->addChild(hueAt(40, 30, 0.0f, 255));
  scene->addChild(plainAt(55, 40));
  scene->addChild(hueAt(70, 30, 1.0f, 128));
  Label* letters = Label::createWithTTF("Ắp 9", kDejaVu, 14);
  letters->setPosition(95, 30);
  scene->addChild(letters);
  scene->addChild(hueAt(115, 30, 2.5f, 255));
  // A sprite with its shadow under it, as the menu's butterflies.
  VOQSpriteWithHue* withShadow = hueAt(140, 30, -0.7f, 230);
  Sprite* shadow = plainAt(10, 0);
  shadow->setOpacity(90);
  withShadow->addChild(shadow, -1);
  scene->addChild(withShadow);
  auto clipAt = [&](float x, Sprite* band) {
    ClippingNode* clip = ClippingNode::create(plainAt(0, 0));
    clip->setAlphaThreshold(0.25f);
    clip->setPosition(x, 90);
    clip->addChild(band);
    scene->addChild(clip);
  };
  auto bandAt = [&](float x) {
    Sprite* band = plainAt(x, 0);
    band->setBlendFunc(BlendFunc{BLEND_DST_COLOR, BLEND_ONE});
    return band;
  };
  clipAt(40, bandAt(60));  // the band waits beside its stencil
  scene->addChild(hueAt(90, 90, 2.0f, 255));
  clipAt(150, bandAt(10));  // the band crosses it
  scene->addChild(hueAt(180, 90, 3.0f, 255));
  clipAt(215, hueAt(12, 8, 1.5f, 255));  // a hue sprite crosses it

  draw(scene);
  const GLFrameStats stats = gl().getLastFrameStats();
  // A sheet shown later goes into the free room of the letters' page.
  auto later = solidTexture(16, 16, Color4B(40, 90, 200, 255), "latersheet.png");
  Sprite* lateSprite = Sprite::createWithTexture(later.get());
  lateSprite->setPosition(220, 30);
  scene->addChild(lateSprite);
  Label* lateLetters = Label::createWithTTF("Đổi", kDejaVu, 12);
  lateLetters->setPosition(200, 60);
  scene->addChild(lateLetters);
  const Image joined = draw(scene, 2);
  auto plain = std::make_unique<GLRenderer>();
  plain->setPlainDrawing(true);
  ASSERT_TRUE(plain->setOffscreenTarget(240, 120));
  GLRenderer* reference = plain.get();
  Director::getInstance()->setRenderer(std::move(plain));
  Director::getInstance()->mainLoop(0);
  Image alone;
  ASSERT_TRUE(reference->readPixels(alone));
  ASSERT_EQ(joined.getDataLen(), alone.getDataLen());
  int differing = 0;
  for (size_t i = 0; i < static_cast<size_t>(joined.getDataLen()); ++i)
    differing += joined.getData()[i] != alone.getData()[i];
  EXPECT_EQ(differing, 0);
  // Before the first crossing clip: one draw; each crossing clip: its stencil and its content; between
  // them: one.
  EXPECT_EQ(stats.drawCalls, 6u);
  EXPECT_GE(reference->getLastFrameStats().drawCalls, 14u);
}

// Once on the GPU a picture keeps no CPU copy; a renderer going away gives the pixels back, so the
// next one uploads the same picture (premultiplying them again gives exactly what was drawn).
TEST_F(RenderTest, PicturesLeaveTheirPixelsToTheGpuAndGetThemBack) {
  useTarget(64, 64);
  auto texture = paintedTexture(
      16, 16, [](int x, int y) { return Color4B(x * 16, y * 16, 200, x < 8 ? 255 : 37); }, "kept.png");
  const std::vector<unsigned char> before = texture->getPixels();
  Scene* scene = Scene::create();
  Sprite* sprite = Sprite::createWithTexture(texture.get());
  sprite->setPosition(32, 32);
  scene->addChild(sprite);
  const Image first = draw(scene);
  EXPECT_FALSE(texture->hasPixels());

  auto next = std::make_unique<GLRenderer>();
  ASSERT_TRUE(next->setOffscreenTarget(64, 64));
  Director::getInstance()->setRenderer(std::move(next));
  ASSERT_TRUE(texture->hasPixels());
  for (size_t i = 0; i < before.size(); i += 4) {
    const unsigned a = before[i + 3];
    ASSERT_EQ(texture->getPixels()[i + 3], a) << i;
    for (size_t c = 0; c < 3; ++c)
      ASSERT_EQ(texture->getPixels()[i + c] * a / 255, before[i + c] * a / 255) << i << " " << c;
  }
  Image again;
  Director::getInstance()->mainLoop(0);
  ASSERT_TRUE(static_cast<GLRenderer*>(Director::getInstance()->getRenderer())->readPixels(again));
  EXPECT_EQ(std::memcmp(first.getData(), again.getData(), static_cast<size_t>(first.getDataLen())), 0);
}

// A screen of pictures alone (the splash) leaves the letters' page out of its own: its page is no
// larger than its pictures. Shapes and letters shown later still draw, and join the next page made.
TEST_F(RenderTest, PicturesAloneLeaveTheLettersPageOut) {
  useTarget(64, 64);
  auto first = solidTexture(16, 16, Color4B(200, 40, 40, 255), "alone.png");
  Scene* scene = Scene::create();
  Sprite* sprite = Sprite::createWithTexture(first.get());
  sprite->setPosition(16, 32);
  scene->addChild(sprite);
  const Image alone = draw(scene);
  EXPECT_TRUE(near(pixelAt(alone, 16, 32), 200, 40, 40, 255)) << show(pixelAt(alone, 16, 32));
  EXPECT_LT(first->getGpuPlace().textureWidth, GlyphAtlas::kPageSize);
  EXPECT_LT(first->getGpuPlace().textureHeight, GlyphAtlas::kPageSize);

  LayerColor* shape = LayerColor::create(Color4B(30, 160, 90, 255), 12, 12);
  shape->setPosition(40, 4);
  scene->addChild(shape);
  auto second = solidTexture(16, 16, Color4B(40, 40, 220, 255), "second.png");
  Sprite* next = Sprite::createWithTexture(second.get());
  next->setPosition(48, 48);
  scene->addChild(next);
  const Image both = draw(scene, 2);
  EXPECT_TRUE(near(pixelAt(both, 16, 32), 200, 40, 40, 255)) << show(pixelAt(both, 16, 32));
  EXPECT_TRUE(near(pixelAt(both, 46, 10), 30, 160, 90, 255)) << show(pixelAt(both, 46, 10));
  EXPECT_TRUE(near(pixelAt(both, 48, 48), 40, 40, 220, 255)) << show(pixelAt(both, 48, 48));
  EXPECT_GE(second->getGpuPlace().textureWidth, GlyphAtlas::kPageSize);
}

// A page holds the glyph atlas's rows in use and some more, not the whole atlas page. Letters past
// them (a large text shown later) still draw as they would from the atlas's own texture, and so do
// the letters and pictures drawn before them in the same frame; the next page made takes the atlas
// in again.
TEST_F(RenderTest, LettersPastTheAtlasRowsTheirPageHoldsDrawAsFromTheirOwnTexture) {
  useTarget(320, 200);
  auto sheet = solidTexture(24, 24, Color4B(200, 60, 40, 255), "atlasrows.png");
  Scene* scene = Scene::create();
  Sprite* sprite = Sprite::createWithTexture(sheet.get());
  sprite->setPosition(20, 20);
  scene->addChild(sprite);
  Label* small = Label::createWithTTF("Ắp 9", kDejaVu, 14);
  small->setPosition(60, 20);
  scene->addChild(small);
  draw(scene);
  EXPECT_LT(sheet->getGpuPlace().textureHeight, GlyphAtlas::kPageSize / 2) << "the page holds the whole atlas page";

  // Letters enough to fill far more rows than the page holds, before and after a picture.
  for (int i = 0; i < 4; ++i) {
    std::string text;
    for (int c = 0; c < 26; ++c) text += static_cast<char>((i % 2 ? 'a' : 'A') + (c * 7 + i) % 26);
    Label* large = Label::createWithTTF(text, kDejaVu, 90.0f + 10 * i);
    large->setPosition(160, 30 + 40 * i);
    scene->addChild(large);
  }
  Label* after = Label::createWithTTF("Đổi", kDejaVu, 12);
  after->setPosition(40, 180);
  scene->addChild(after);
  auto later = solidTexture(16, 16, Color4B(40, 90, 200, 255), "atlasrows_later.png");
  Sprite* lateSprite = Sprite::createWithTexture(later.get());
  lateSprite->setPosition(290, 180);
  scene->addChild(lateSprite);
  const Image batched = draw(scene);
  const Image again = draw(scene, 2);
  auto plain = std::make_unique<GLRenderer>();
  plain->setPlainDrawing(true);
  ASSERT_TRUE(plain->setOffscreenTarget(320, 200));
  GLRenderer* reference = plain.get();
  Director::getInstance()->setRenderer(std::move(plain));
  Director::getInstance()->mainLoop(0);
  Image alone;
  ASSERT_TRUE(reference->readPixels(alone));
  ASSERT_EQ(batched.getDataLen(), alone.getDataLen());
  int differing = 0, differingAgain = 0;
  for (size_t i = 0; i < static_cast<size_t>(alone.getDataLen()); ++i) {
    differing += batched.getData()[i] != alone.getData()[i];
    differingAgain += again.getData()[i] != alone.getData()[i];
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(differingAgain, 0);
}

// The letters' page sits in a sheet's page; once that sheet is let go the letters' page takes a
// texture of its own again, copied on the GPU: the letters drawn before and those placed after look
// exactly as drawn plainly.
TEST_F(RenderTest, LettersLeavingASheetsPageKeepTheirPixels) {
  useTarget(160, 60);
  auto sheet = solidTexture(20, 20, Color4B(220, 60, 30, 255), "leavingsheet.png");
  Scene* scene = Scene::create();
  Sprite* sprite = Sprite::createWithTexture(sheet.get());
  sprite->setPosition(130, 30);
  scene->addChild(sprite);
  Label* before = Label::createWithTTF("Ắp 9", kDejaVu, 16);
  before->setPosition(40, 40);
  scene->addChild(before);
  draw(scene, 2);
  EXPECT_EQ(gl().getLastFrameStats().textureBinds, 1u);  // one page: the sheet and the letters

  sprite->removeFromParent();
  TextureCache::getInstance()->removeTextureForKey("leavingsheet.png");
  sheet.reset();
  Label* after = Label::createWithTTF("Đổi gQ", kDejaVu, 14);
  after->setPosition(60, 15);
  scene->addChild(after);
  const Image left = draw(scene, 2);

  auto plain = std::make_unique<GLRenderer>();
  plain->setPlainDrawing(true);
  ASSERT_TRUE(plain->setOffscreenTarget(160, 60));
  GLRenderer* reference = plain.get();
  Director::getInstance()->setRenderer(std::move(plain));
  Director::getInstance()->mainLoop(0);
  Image alone;
  ASSERT_TRUE(reference->readPixels(alone));
  ASSERT_EQ(left.getDataLen(), alone.getDataLen());
  int differing = 0, inked = 0;
  for (size_t i = 0; i < static_cast<size_t>(left.getDataLen()); ++i) {
    differing += left.getData()[i] != alone.getData()[i];
    inked += i % 4 == 3 && left.getData()[i] != 0;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 100);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Heap bytes in use as the allocator counts them: the GL driver's textures are among them.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Takes the heap's figure as the frame's traversal reaches it: after the frame's start, before any
// page of the frame is made.
class HeapProbe : public Node {
 public:
  size_t seen = 0;
  void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
    seen = heapInUse();
    Node::visit(renderer, parentToWorld);
  }
};

// A page let go at a frame's start is gone from the driver before the frame makes any page of its
// own (Mesa keeps a texture its last draw named until a draw names another): a screen's pages and
// the next screen's are never held together.
TEST_F(RenderTest, APageLetGoLeavesTheDriverBeforeTheNextFrameMakesItsOwn) {
  useTarget(64, 64);
  auto small = solidTexture(8, 8, Color4B(200, 40, 40, 255), "stays.png");
  Scene* scene = Scene::create();
  auto* probe = makeRef<HeapProbe>();
  probe->autorelease();
  scene->addChild(probe);
  Sprite* stays = Sprite::createWithTexture(small.get());
  stays->setPosition(8, 8);
  scene->addChild(stays);
  draw(scene, 2);
  const size_t smallPages = gl().pagePixels();
  // Shown later, in a page of its own.
  constexpr int kSide = 1200;  // 5.8 MB of page
  auto big = solidTexture(kSide, kSide, Color4B(30, 90, 200, 255), "letgo.png");
  Sprite* sprite = Sprite::createWithTexture(big.get());
  sprite->setPosition(40, 40);
  scene->addChild(sprite);
  draw(scene, 2);
  ASSERT_GE(gl().pagePixels(), smallPages + static_cast<size_t>(kSide) * kSide);

  sprite->removeFromParent();
  TextureCache::getInstance()->removeTextureForKey("letgo.png");
  big.reset();
  const size_t held = heapInUse();
  const Image after = draw(scene);
  EXPECT_EQ(gl().pagePixels(), smallPages);
  EXPECT_LT(probe->seen + static_cast<size_t>(kSide) * kSide * 3, held)
      << "the driver still held the page: " << held << " bytes before the frame, " << probe->seen << " in it";
  EXPECT_TRUE(near(pixelAt(after, 8, 8), 200, 40, 40, 255)) << show(pixelAt(after, 8, 8));
  EXPECT_TRUE(near(pixelAt(after, 40, 40), 0, 0, 0, 0)) << show(pixelAt(after, 40, 40));
}

// Pictures sharing pages: each inside its page with its border, none over another, pages within the
// largest side; a picture larger than a page has one of its own.
TEST(TexturePagePlan, PicturesFitTheirPagesApart) {
  struct Case {
    const char* name;
    std::vector<PictureSize> sizes;
    int maxSide;
    size_t pages;
  };
  const Case kCases[] = {
      {"the game's sheets in one page",
       {{364, 492}, {856, 868}, {692, 764}, {932, 632}, {296, 344}, {1336, 1104}, {1420, 1660}, {1432, 1668},
        {860, 940}, {1364, 1224}, {824, 856}, {824, 856}, {1328, 1864}},
       8192,
       1},
      {"a small page side spills into more pages", {{300, 300}, {300, 300}, {300, 300}, {100, 50}}, 400, 3},
      {"too large for a page", {{700, 20}, {10, 10}}, 512, 2},
      {"a side of one pixel: a texture each", {{5, 5}, {7, 3}}, 1, 2},
  };
  constexpr int kBorder = 2;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<TexturePagePlan> plan = planTexturePages(c.sizes, c.maxSide, kBorder);
    EXPECT_EQ(plan.size(), c.pages);
    std::vector<int> placed(c.sizes.size(), 0);
    for (const TexturePagePlan& page : plan) {
      const bool alone = page.spots.size() == 1 && page.spots[0].border == 0;
      if (!alone) {
        EXPECT_LE(page.width, c.maxSide);
        EXPECT_LE(page.height, c.maxSide);
      }
      for (size_t i = 0; i < page.spots.size(); ++i) {
        const TexturePagePlan::Spot& a = page.spots[i];
        const PictureSize& s = c.sizes[a.index];
        ++placed[a.index];
        EXPECT_GE(a.x - a.border, 0);
        EXPECT_GE(a.y - a.border, 0);
        EXPECT_LE(a.x + s.width + a.border, page.width);
        EXPECT_LE(a.y + s.height + a.border, page.height);
        for (size_t j = i + 1; j < page.spots.size(); ++j) {
          const TexturePagePlan::Spot& b = page.spots[j];
          const PictureSize& t = c.sizes[b.index];
          const bool apart = a.x + s.width + a.border <= b.x - b.border || b.x + t.width + b.border <= a.x - a.border ||
                             a.y + s.height + a.border <= b.y - b.border || b.y + t.height + b.border <= a.y - a.border;
          EXPECT_TRUE(apart) << a.index << " and " << b.index;
        }
      }
    }
    for (int count : placed) EXPECT_EQ(count, 1);
  }
}

// The room a page's plan leaves takes later pictures inside the page and off the planned ones and
// each other, until it is used up; what it gives is the page's unused area, no more and little less.
TEST(TexturePagePlan, RoomTakesLaterPicturesApartUntilFull) {
  const std::vector<PictureSize> sizes{{300, 200}, {120, 90}, {64, 64}, {250, 30}, {10, 180}};
  constexpr int kBorder = 2;
  const std::vector<TexturePagePlan> plan = planTexturePages(sizes, 4096, kBorder);
  ASSERT_EQ(plan.size(), 1u);
  std::vector<PageRect> used;
  for (const TexturePagePlan::Spot& spot : plan[0].spots)
    used.push_back({spot.x - kBorder, spot.y - kBorder, sizes[spot.index].width + 2 * kBorder,
                    sizes[spot.index].height + 2 * kBorder});
  const size_t planned = used.size();
  PageRoom room = PageRoom::leftBy(plan[0], sizes);
  long taken = 0;
  for (int side : {40, 17, 9, 5, 1}) {
    PageRect r;
    while (room.take(side, side, r)) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.width, plan[0].width);
      EXPECT_LE(r.y + r.height, plan[0].height);
      for (const PageRect& u : used)
        ASSERT_TRUE(r.x + r.width <= u.x || u.x + u.width <= r.x || r.y + r.height <= u.y || u.y + u.height <= r.y)
            << side << " at " << r.x << "," << r.y;
      used.push_back(r);
      taken += static_cast<long>(side) * side;
    }
  }
  long plannedArea = 0;
  for (size_t i = 0; i < planned; ++i) plannedArea += static_cast<long>(used[i].width) * used[i].height;
  // Down to single pixels, the whole unused area is taken.
  EXPECT_EQ(taken, static_cast<long>(plan[0].width) * plan[0].height - plannedArea);
  PageRect r;
  EXPECT_FALSE(room.take(1, 1, r));
  EXPECT_TRUE(room.empty());

  PageRoom whole(30, 20);
  EXPECT_FALSE(whole.take(31, 1, r));
  ASSERT_TRUE(whole.take(30, 20, r));
  EXPECT_EQ(r.x + r.y, 0);
  EXPECT_FALSE(whole.take(1, 1, r));
}

// The border repeats the edges (as clamping would read them), and premultiplied pixels come back
// to straight alpha such that premultiplying again changes nothing, for every colour and alpha.
TEST(TexturePagePlan, BordersRepeatEdgesAndPixelsRoundTrip) {
  const unsigned char picture[2 * 1 * 4] = {255, 0, 0, 255, 0, 0, 255, 128};
  const std::vector<unsigned char> framed = premultipliedWithBorder(picture, 2, 1, 1);
  ASSERT_EQ(framed.size(), 4u * 3 * 4);
  const unsigned char red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 128, 128};
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(std::memcmp(&framed[(y * 4 + 0) * 4], red, 4), 0) << y;
    EXPECT_EQ(std::memcmp(&framed[(y * 4 + 1) * 4], red, 4), 0) << y;
    EXPECT_EQ(std::memcmp(&framed[(y * 4 + 2) * 4], blue, 4), 0) << y;
    EXPECT_EQ(std::memcmp(&framed[(y * 4 + 3) * 4], blue, 4), 0) << y;
  }
  std::vector<unsigned char> all;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) all.insert(all.end(), {static_cast<unsigned char>(c), 0, 0, static_cast<unsigned char>(a)});
  const std::vector<unsigned char> premultiplied = premultipliedWithBorder(all.data(), 256 * 256, 1, 0);
  const std::vector<unsigned char> straight = unpremultiplied(premultiplied.data(), premultiplied.size());
  EXPECT_EQ(premultipliedWithBorder(straight.data(), 256 * 256, 1, 0), premultiplied);
}

// Every channel of every (colour, alpha) pair comes out as colour * alpha / 255 rounded down, the
// border repeating the edges, whatever the row's width (the fast loop must match this byte for byte).
TEST(TexturePagePlan, PremultipliesEveryColourAndAlphaExactly) {
  for (int width : {256, 255, 1}) {
    SCOPED_TRACE(width);
    const int height = 256 * 256 / width + 1, border = 2, outW = width + 2 * border;
    std::vector<unsigned char> picture(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < picture.size() / 4; ++i) {
      const unsigned c = i % 256, a = (i / 256) % 256;
      picture[i * 4] = static_cast<unsigned char>(c);
      picture[i * 4 + 1] = static_cast<unsigned char>(255 - c);
      picture[i * 4 + 2] = static_cast<unsigned char>(c ^ 0x5A);
      picture[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    const std::vector<unsigned char> framed = premultipliedWithBorder(picture.data(), width, height, border);
    ASSERT_EQ(framed.size(), static_cast<size_t>(outW) * (height + 2 * border) * 4);
    size_t wrong = 0;
    for (int y = 0; y < height + 2 * border; ++y) {
      for (int x = 0; x < outW; ++x) {
        const int sx = std::clamp(x - border, 0, width - 1), sy = std::clamp(y - border, 0, height - 1);
        const unsigned char* p = &picture[(static_cast<size_t>(sy) * width + sx) * 4];
        const unsigned char* q = &framed[(static_cast<size_t>(y) * outW + x) * 4];
        for (int ch = 0; ch < 3; ++ch) wrong += q[ch] != p[ch] * p[3] / 255;
        wrong += q[3] != p[3];
      }
    }
    EXPECT_EQ(wrong, 0u);
    // A frame's part of a row, its neighbours or the row's edge around it: the same bytes.
    std::vector<unsigned char> span(static_cast<size_t>(outW) * 4);
    for (int y = 0; y < height; y += 7) {
      premultipliedSpan(&picture[static_cast<size_t>(y) * width * 4], width, -border, outW, span.data());
      ASSERT_EQ(std::memcmp(span.data(), &framed[static_cast<size_t>(y + border) * outW * 4], span.size()), 0) << y;
      const int from = width / 3, count = std::min(3, width - from);
      premultipliedSpan(&picture[static_cast<size_t>(y) * width * 4], width, from, count, span.data());
      ASSERT_EQ(std::memcmp(span.data(), &framed[(static_cast<size_t>(y + border) * outW + border + from) * 4], count * 4), 0);
      premultipliedSpan(&picture[static_cast<size_t>(y) * width * 4], width, width + 1, 2, span.data());
      for (int x = 0; x < 2; ++x)
        ASSERT_EQ(std::memcmp(&span[x * 4], &framed[(static_cast<size_t>(y + border) * outW + outW - 1) * 4], 4), 0);
    }
  }
}

// A picture read a row at a time (as a decoder hands its rows over) gives, strip by strip, exactly
// the framed picture made from its whole pixels, each row read once, whatever the strip height.
TEST(TexturePagePlan, StripsReadRowByRowMatchTheWholeFramedPicture) {
  constexpr int kW = 5, kH = 7, kBorder = 2;
  std::vector<unsigned char> picture(kW * kH * 4);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<unsigned char>(i * 37 + 11);
  const std::vector<unsigned char> whole = premultipliedWithBorder(picture.data(), kW, kH, kBorder);
  for (int stripRows : {1, 2, 3, 4, 11, 64}) {
    SCOPED_TRACE(stripRows);
    int read = 0;
    FramedStrips strips(kW, kH, kBorder, [&](unsigned char* out) {
      std::memcpy(out, &picture[static_cast<size_t>(read) * kW * 4], kW * 4);
      ++read;
      return true;
    });
    std::vector<unsigned char> joined, strip;
    for (int row = 0; row < kH + 2 * kBorder; row += stripRows) {
      ASSERT_TRUE(strips.strip(row, std::min(stripRows, kH + 2 * kBorder - row), strip));
      joined.insert(joined.end(), strip.begin(), strip.end());
    }
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(read, kH);
  }
  FramedStrips failing(kW, kH, kBorder, [](unsigned char*) { return false; });
  std::vector<unsigned char> strip;
  EXPECT_FALSE(failing.strip(0, 4, strip));
}

// The sheets are kept as their files' bytes until a screen draws them; once on the GPU they keep no
// pixels, a renderer going reads none back, and a screen shown again after another one has been
// drawn with a new renderer looks exactly as it did (its sheets decoded again from their bytes).
TEST_F(SheetPagesPixelTest, SheetsAreDecodedOnlyWhenDrawnAndComeBackAfterBeingLetGo) {
  const std::vector<std::shared_ptr<Texture2D>> sheets = TextureCache::getInstance()->getAllTextures();
  ASSERT_FALSE(sheets.empty());
  for (const auto& t : sheets) {
    EXPECT_TRUE(t->isEncoded()) << t->getPath();
    EXPECT_FALSE(t->hasPixels()) << t->getPath();
  }
  Scene* menu = MainMenuScene::createScene();
  ASSERT_NE(menu, nullptr);
  menu->retain();
  run(menu);
  step(6.0);
  hideParticles(menu);
  Director* director = Director::getInstance();
  director->mainLoop(0);
  Image first;
  ASSERT_TRUE(static_cast<GLRenderer*>(director->getRenderer())->readPixels(first));
  int drawn = 0;
  for (const auto& t : sheets) {
    if (static_cast<GLRenderer*>(director->getRenderer())->holdsAnyOf(*t)) ++drawn;
    EXPECT_FALSE(t->hasPixels()) << t->getPath();
  }
  EXPECT_GE(drawn, 3);

  auto next = std::make_unique<GLRenderer>();
  ASSERT_TRUE(next->setOffscreenTarget(kWidth, kHeight));
  director->setRenderer(std::move(next));
  for (const auto& t : sheets) {
    EXPECT_FALSE(t->hasPixels()) << t->getPath();
    EXPECT_EQ(t->getName(), 0u) << t->getPath();
  }
  UserManager::getInstance()->setCurrentLevel(68);
  director->replaceScene(ClassicGameScene::createScene());
  step(1.0);
  director->replaceScene(menu);
  director->mainLoop(0);
  hideParticles(menu);
  director->mainLoop(0);
  menu->release();
  Image again;
  ASSERT_TRUE(static_cast<GLRenderer*>(director->getRenderer())->readPixels(again));
  EXPECT_EQ(differing(first, again), 0);
  const std::filesystem::path dir = std::filesystem::path(VOQ_BINARY_DIR) / "screens";
  std::filesystem::create_directories(dir);
  again.saveToFile((dir / "menu_after_level.png").string(), true);
}

// The menu draws a few frames of its sheets: those frames go up, not the sheets. Frames shown later
// (of a sheet partly up, of one not up at all) go into the pages' free room or into a page of
// their own, never into a copy of a page, so the most page pixels ever held are those held at the
// end. A hidden sprite's frame waits until it is shown; the frames an animation shows come up with
// the first one; a rectangle of a sheet no frame covers takes the whole sheet. Everything draws as
// from a texture of its own.
TEST_F(SheetPagesPixelTest, FramesGoUpAsShownIntoFreeRoomAndNoPageIsEverCopied) {
  run(MainMenuScene::createScene());
  step(6.0);
  Director* director = Director::getInstance();
  director->mainLoop(0);
  auto* paged = static_cast<GLRenderer*>(director->getRenderer());
  std::shared_ptr<Texture2D> meta, shop;
  for (const auto& t : TextureCache::getInstance()->getAllTextures()) {
    if (t->getPath().find("res/meta.") != std::string::npos) meta = t;
    if (t->getPath().find("res/shop.") != std::string::npos) shop = t;
  }
  ASSERT_TRUE(meta && shop);
  EXPECT_EQ(meta->getName(), 0u) << "the menu's few meta frames took the whole sheet";
  EXPECT_EQ(shop->getName(), 0u) << "the menu's shop shadow took the whole sheet";
  size_t wholeSheets = 0;  // of every sheet the menu draws from
  for (const auto& t : TextureCache::getInstance()->getAllTextures())
    if (paged->holdsAnyOf(*t)) wholeSheets += static_cast<size_t>(t->getPixelsWide()) * t->getPixelsHigh();
  const size_t menuPages = paged->pagePixels();
  // Whole sheets, the pages held those and the glyph atlas besides.
  EXPECT_LT(menuPages, wholeSheets) << "the menu's pages hold as much as its whole sheets";

  // Frames the menu does not show, on top of it: of sheets partly up, of a sheet not up, hidden, and
  // an animation's first frame.
  Scene* scene = director->getRunningScene();
  auto add = [scene](const char* name, float x, float y) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    EXPECT_NE(sprite, nullptr) << name;
    if (sprite == nullptr) return sprite;
    sprite->setPosition(Vec2(x, y));
    scene->addChild(sprite, 1000);
    return sprite;
  };
  float x = 200;
  for (const char* name : {"emo/ic_05.png", "achievement/wing.png", "profile/button.png", "gs/chat_bg.png"}) {
    ASSERT_NE(add(name, x, 450), nullptr);
    x += 250;
  }
  Sprite* hidden = add("gs/classic_timebar_bg.png", 600, 700);
  Sprite* flash = add("effects/lightning02/lightning_01.png", 900, 700);
  ASSERT_TRUE(hidden && flash);
  hidden->setVisible(false);
  director->mainLoop(0);
  director->mainLoop(0);
  EXPECT_EQ(meta->getName(), 0u) << "a later frame took the whole sheet";
  EXPECT_FALSE(paged->holdsAnyOf(*hidden->getTexture())) << "a hidden sprite's sheet went up";
  SpriteFrame* next = SpriteFrameCache::getInstance()->getSpriteFrameByName("effects/lightning02/lightning_12.png");
  ASSERT_NE(next, nullptr);
  flash->setSpriteFrame(next);
  director->mainLoop(0);
  EXPECT_EQ(paged->getLastFrameStats().picturesSent, 0u) << "an animation's frame came up on its own";
  hidden->setVisible(true);
  director->mainLoop(0);
  EXPECT_TRUE(paged->holdsAnyOf(*hidden->getTexture()));

  // A part of the sheet no frame covers (across frames): the whole sheet comes up for it.
  Sprite* across = Sprite::createWithTexture(meta.get(), Rect(0, 0, meta->getPixelsWide() / 2.0f, 200));
  ASSERT_NE(across, nullptr);
  across->setPosition(Vec2(600, 200));
  scene->addChild(across, 1000);
  director->mainLoop(0);
  director->mainLoop(0);
  EXPECT_NE(meta->getName(), 0u);
  EXPECT_EQ(paged->mostPagePixels(), paged->pagePixels()) << "a page was copied into a larger one";
  Image pagedPixels, alonePixels;
  drawBothWays(pagedPixels, alonePixels);
  EXPECT_EQ(differing(pagedPixels, alonePixels), 0);
  const std::filesystem::path dir = std::filesystem::path(VOQ_BINARY_DIR) / "screens";
  std::filesystem::create_directories(dir);
  pagedPixels.saveToFile((dir / "paged_menu_later_frames.png").string(), true);
}

// Within the pages' budget, a screen seen before sends nothing when shown again. Past it, leaving a
// screen lets go of the pages only it drew from, before the next screen makes its own (not while a
// transition still shows it): back on the menu after a level, the pages are the menu's alone; the
// level shown again (its frames up anew from their sheets) looks as drawn plainly.
TEST_F(SheetPagesPixelTest, ANewScreenPastThePagesBudgetLetsGoOfThePagesOnlyTheOldOneDrewFrom) {
  run(MainMenuScene::createScene());
  step(6.0);
  Director* director = Director::getInstance();
  auto* paged = static_cast<GLRenderer*>(director->getRenderer());
  const size_t menuPages = paged->pagePixels();
  ASSERT_NE(levelInPlay(), nullptr);
  const size_t bothPages = paged->pagePixels();
  ASSERT_GT(bothPages, menuPages) << "the level made no page of its own";
  run(MainMenuScene::createScene());
  step(2.0);
  ASSERT_NE(levelInPlay(), nullptr);
  EXPECT_EQ(paged->pagePixels(), bothPages) << "within the budget the level's pages went";
  EXPECT_EQ(paged->mostPagePixels(), bothPages);

  paged->setPageBudget(menuPages);
  // A transition shows the scene it leaves: that scene's pages stay while it plays.
  const size_t withLevel = paged->pagePixels();
  director->replaceScene(TransitionFade::create(1.0f, Scene::create()));
  director->mainLoop(0);
  EXPECT_EQ(paged->getLastFrameStats().picturesSent, 0u) << "the level's frames went up again";
  EXPECT_EQ(paged->pagePixels(), withLevel);
  step(1.5);
  run(MainMenuScene::createScene());
  step(2.0);
  EXPECT_EQ(paged->pagePixels(), menuPages) << "the level's own pages stayed";
  ASSERT_NE(levelInPlay(), nullptr);
  Image again, alone;
  drawBothWays(again, alone);
  EXPECT_EQ(differing(again, alone), 0);
}

// The splash sheet is decoded ahead, off the game thread, while the window opens: its frames go up
// as shown from those pixels (not the whole sheet, nor decoded again), which stay until the last of
// its frames is up and then go. Drawn as from a texture of its own.
TEST_F(SheetPagesPixelTest, ASheetDecodedAheadGoesUpByFramesAndKeepsItsPixelsUntilTheLast) {
  loadSplashSheet();
  std::shared_ptr<Texture2D> splash;
  for (const auto& t : TextureCache::getInstance()->getAllTextures())
    if (t->getPath().find("res/splash_screen.") != std::string::npos) splash = t;
  ASSERT_TRUE(splash && splash->isEncoded());
  Director* director = Director::getInstance();
  auto* paged = static_cast<GLRenderer*>(director->getRenderer());
  ASSERT_FALSE(paged->holdsAnyOf(*splash));
  ASSERT_FALSE(splash->getPixels().empty());  // decoded ahead, as the start's prefetch does

  Scene* scene = Scene::create();
  auto add = [scene](const char* name, float x, float y) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    EXPECT_NE(sprite, nullptr) << name;
    if (sprite == nullptr) return;
    sprite->setPosition(Vec2(x, y));
    scene->addChild(sprite);
  };
  add("studio_logo.png", 400, 450);  // the splash's first frame
  add("logo_mask.png", 800, 450);
  run(scene);
  director->mainLoop(0);
  ASSERT_TRUE(paged->holdsAnyOf(*splash));
  const size_t sheetPixels = static_cast<size_t>(splash->getPixelsWide()) * splash->getPixelsHigh();
  EXPECT_LT(paged->pagePixels(), sheetPixels / 2) << "the whole sheet went up for two frames";
  EXPECT_TRUE(splash->hasPixels()) << "the later frames' pixels were let go";

  add("eff_studio_logo.png", 400, 200);  // the rest, as the splash and the loading screen show them
  add("loading_background.png", 665, 450);
  add("loading_bar.png", 665, 100);
  director->mainLoop(0);
  EXPECT_EQ(splash->getName(), 0u) << "the whole sheet went up";
  EXPECT_FALSE(splash->hasPixels()) << "the pixels stayed after the last frame went up";
  Image pagedPixels, alonePixels;
  drawBothWays(pagedPixels, alonePixels);
  EXPECT_EQ(differing(pagedPixels, alonePixels), 0);
}
