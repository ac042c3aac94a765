// WindowSceneTest.cpp - the window host draws a fixed scene of the game's kinds (a full board of
// tiles of both sets, a popup with a nine-slice frame and a Vietnamese label, a round-clipped
// avatar, a progress bar) into its window; the pixels are read back and the screenshot is kept in
// the build tree (render_fixed_scene.png).
#include <cstdio>
#include <filesystem>
#include <set>

#include "RenderFixture.h"
#include "board/TileImageTable.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "utils/HexToBinary.h"

using namespace engine;

namespace {

class WindowSceneTest : public RenderTest {
 protected:
  bool hiddenWindow() const override { return false; }
  void TearDown() override {
    RenderTest::TearDown();
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
    FileUtils::getInstance()->setSearchPaths({});
  }
};

constexpr int kColumns = 22, kRows = 8;
constexpr float kTileW = 50, kTileH = 58;
const Color4B kBackground(28, 40, 72, 255);
const Color4B kTextColor(255, 226, 0, 255);

// Frame pixel of a design point, as the Director places the design area in the window.
Vec2 toPixel(const Vec2& world) {
  Director* d = Director::getInstance();
  const float left = (d->getFrameSize().width - d->getDesignResolutionSize().width * d->getScaleX()) / 2;
  const float bottom = (d->getFrameSize().height - d->getDesignResolutionSize().height * d->getScaleY()) / 2;
  return Vec2(left + world.x * d->getScaleX(), bottom + world.y * d->getScaleY());
}

Rgba at(const Image& image, const Vec2& world) {
  const Vec2 p = toPixel(world);
  return pixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y));
}

// The picture of an animal of a tile set, as the board names it.
std::string tileFrame(int set, int animal) {
  return tileImageTable(set == 1 ? TILE_SET_3D_ANIMALS : TILE_SET_2D_ANIMALS)[static_cast<size_t>(animal)];
}

// The game's sheets as the build painted them (stored encrypted); an animal without its picture yet
// stands on a placeholder frame of the tile's size.
void addTileSheets() {
  const std::string resources = std::string(VOQ_BINARY_DIR) + "/Resources";
  FileUtils::getInstance()->setSearchPaths({resources});
  EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(settings().dataFileKey),
                                                   hexToBinary(settings().dataFileIV), 0);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(resources + "/res", ec))
    if (entry.path().extension() == ".plist")
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/" + entry.path().filename().string());
  auto sheet = Texture2D::createPlaceholder(1024, 1024, "tiles_placeholder.png");
  for (int set = 1; set <= 2; ++set)
    for (int animal = 0; animal < 41; ++animal) {
      if (SpriteFrameCache::getInstance()->getSpriteFrameByName(tileFrame(set, animal))) continue;
      auto frame = SpriteFrame::create(sheet, Rect(0, 0, kTileW, kTileH));
      SpriteFrameCache::getInstance()->addSpriteFrame(frame, tileFrame(set, animal));
    }
}

struct FixedScene {
  Scene* scene = nullptr;
  Sprite* firstTile = nullptr;
  Sprite* secondTile = nullptr;
  Sprite* otherSetTile = nullptr;
  Label* label = nullptr;
  Vec2 avatarCentre;
  float avatarRadius = 0;
};

FixedScene buildScene() {
  FixedScene fixed;
  addTileSheets();
  Scene* scene = Scene::create();
  fixed.scene = scene;
  scene->addChild(LayerColor::create(kBackground, 1331, 900));

  // The board: rows 0-3 of set 1, rows 4-7 of set 2.
  Node* board = Node::create();
  board->setPosition(Vec2((1331 - kColumns * kTileW) / 2, 40));
  scene->addChild(board);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const int set = row < kRows / 2 ? 1 : 2;
      Sprite* tile = Sprite::createWithSpriteFrameName(tileFrame(set, (row * kColumns + column) % 41));
      // Whatever size the picture has, the tile fills its cell.
      tile->setScale(kTileW / tile->getContentSize().width, kTileH / tile->getContentSize().height);
      tile->setPosition(column * kTileW + kTileW / 2, row * kTileH + kTileH / 2);
      board->addChild(tile);
      if (row == 0 && column == 0) fixed.firstTile = tile;
      if (row == 0 && column == 1) fixed.secondTile = tile;
      if (row == kRows - 1 && column == 0) fixed.otherSetTile = tile;
    }

  // A popup: a nine-slice frame (dark border, light fill) and a label in Vietnamese.
  paintedTexture(
      48, 48,
      [](int x, int y) {
        const bool border = x < 6 || y < 6 || x >= 42 || y >= 42;
        return border ? Color4B(120, 60, 20, 255) : Color4B(250, 240, 220, 255);
      },
      "popup_frame.png");
  ui::Scale9Sprite* popup = ui::Scale9Sprite::create("popup_frame.png", Rect(12, 12, 24, 24));
  popup->setContentSize(Size(560, 150));
  popup->setPosition(1331 / 2.0f, 760);
  scene->addChild(popup);
  Label* label = Label::createWithTTF("Chúc mừng! Bạn đã thắng.", kDejaVu, 34);
  label->setTextColor(kTextColor);
  label->enableShadow(Color4B(0, 0, 0, 200));
  label->setPosition(280, 75);
  popup->addChild(label);
  fixed.label = label;

  // A round-clipped avatar over the plain background.
  paintedTexture(
      96, 96,
      [](int x, int y) {
        return Color4B(static_cast<uint8_t>(120 + x), 200, static_cast<uint8_t>(60 + y), 255);
      },
      "avatar.png");
  DrawNode* circle = DrawNode::create();
  circle->drawDot(Vec2::ZERO, 44, Color4F(1, 1, 1, 1));
  ClippingNode* clip = ClippingNode::create(circle);
  clip->setAlphaThreshold(0.05f);
  clip->setPosition(110, 760);
  Sprite* avatar = Sprite::create("avatar.png");
  clip->addChild(avatar);
  scene->addChild(clip);
  fixed.avatarCentre = Vec2(110, 760);
  fixed.avatarRadius = 44;

  // A progress bar, 60 % full.
  paintedTexture(
      300, 24, [](int x, int) { return Color4B(40, static_cast<uint8_t>(150 + x / 3), 60, 255); }, "bar.png");
  ui::LoadingBar* bar = ui::LoadingBar::create("bar.png", ui::TextureResType::LOCAL, 60);
  bar->setPosition(Vec2(1331 - 200, 760));
  scene->addChild(bar);
  return fixed;
}

}  // namespace

TEST_F(WindowSceneTest, FixedSceneIsDrawnAsThePlayerWouldSeeIt) {
  FixedScene fixed = buildScene();
  Director* director = Director::getInstance();
  director->runWithScene(fixed.scene);
  director->mainLoop(0);
  Image image;
  ASSERT_TRUE(gl().readPixels(image));
  host_->present();
  const std::string shot = std::string(VOQ_BINARY_DIR) + "/render_fixed_scene.png";
  EXPECT_TRUE(image.saveToFile(shot, true)) << shot;

  {
    SCOPED_TRACE("not blank");
    std::set<uint32_t> colours;
    for (int y = 0; y < image.getHeight(); y += 7)
      for (int x = 0; x < image.getWidth(); x += 7) {
        const Rgba p = pixelAt(image, x, y);
        colours.insert(static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b));
      }
    EXPECT_GT(colours.size(), 60u);
  }
  {
    SCOPED_TRACE("tiles of different animals differ; so do the two sets");
    // Two pictures differ when enough of their pixels do.
    auto differing = [&](Sprite* one, Sprite* other) {
      int count = 0;
      for (int i = 1; i < 10; ++i)
        for (int j = 1; j < 10; ++j) {
          const Size a = one->getContentSize(), b = other->getContentSize();
          const Rgba p = at(image, one->convertToWorldSpace(Vec2(a.width * i / 10, a.height * j / 10)));
          const Rgba q = at(image, other->convertToWorldSpace(Vec2(b.width * i / 10, b.height * j / 10)));
          if (!near(p, q.r, q.g, q.b, q.a, 10)) ++count;
        }
      return count;
    };
    EXPECT_GT(differing(fixed.firstTile, fixed.secondTile), 10);
    EXPECT_GT(differing(fixed.firstTile, fixed.otherSetTile), 10);
    const Size tile = fixed.firstTile->getContentSize();
    const Rgba a = at(image, fixed.firstTile->convertToWorldSpace(Vec2(tile.width / 2, tile.height / 3)));
    EXPECT_FALSE(near(a, kBackground.r, kBackground.g, kBackground.b, 255, 3)) << show(a);
  }
  {
    SCOPED_TRACE("the avatar's corner is clipped away, its centre shows");
    const float r = fixed.avatarRadius;
    const Rgba corner = at(image, fixed.avatarCentre + Vec2(-r + 3, r - 3));
    const Rgba centre = at(image, fixed.avatarCentre);
    EXPECT_TRUE(near(corner, kBackground.r, kBackground.g, kBackground.b, 255, 2)) << show(corner);
    EXPECT_FALSE(near(centre, kBackground.r, kBackground.g, kBackground.b, 255, 20)) << show(centre);
  }
  {
    SCOPED_TRACE("the label's letters fall inside its box");
    const Rect box = fixed.label->getWorldBoundingBox();
    int inside = 0, outside = 0;
    for (int y = 600; y < 900; ++y)
      for (int x = 0; x < 1331; ++x) {
        const Vec2 world(x + 0.5f, y + 0.5f);
        const Rgba p = at(image, world);
        if (!near(p, kTextColor.r, kTextColor.g, kTextColor.b, p.a, 12)) continue;
        if (box.containsPoint(world))
          ++inside;
        else
          ++outside;
      }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
  }
}
