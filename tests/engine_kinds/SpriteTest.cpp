// SpriteTest.cpp - sheets into the frame cache (plain, through an encrypting file layer, without their
// picture), sprites from frames and files, and asynchronous texture loading.
#include <thread>

#include "KindsFixture.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace kinds {
namespace {

// A stand-in for the decrypting layer: stored bytes are XOR-ed with a test key.
class XorFileUtils : public FileUtils {
 public:
  // XOR with the same key undoes itself, so the tests use this one function to write encrypted
  // files and the overrides use it to read them.
  static std::string apply(std::string bytes) {
    static const char key[] = "test-key-0123";
    // The key repeats over the bytes. Its terminating null is left out of the length, because XOR
    // with 0 would leave every 14th byte in plain form.
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(bytes[i] ^ key[i % (sizeof key - 1)]);
    return bytes;
  }
  // Text files such as the sheet description come through here, and the base class still finds and
  // reads the file.
  std::string getStringFromFile(const std::string& filename) override {
    return apply(FileUtils::getStringFromFile(filename));
  }
  Data getDataFromFile(const std::string& filename) override {
    // Noted before the read, so that a test can tell which thread asked for the bytes, even for a
    // file that is missing.
    readThreads.push_back(std::this_thread::get_id());
    // Calls the base version by its qualified name. The override already applies the key, and
    // applying it a second time would bring back the ciphertext.
    const std::string plain = apply(FileUtils::getStringFromFile(filename));
    return Data(std::vector<unsigned char>(plain.begin(), plain.end()));
  }
  // Static because the instance is handed over to FileUtils::setDelegate, while the test still
  // needs the list. It outlives a single test, so it has to be cleared before use.
  static inline std::vector<std::thread::id> readThreads;
};

using SpriteFrameCacheTest = KindsTest;

TEST_F(SpriteFrameCacheTest, SheetGivesFramesWithTheirSizes) {
  // The picture matches the sheet's size of 64 by 32, so the frames get a real texture and not a
  // placeholder.
  writePng("sheet.png", 64, 32);
  writeFile("sheet.plist", kSheet);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  EXPECT_EQ(SpriteFrameCache::getInstance()->frameCount(), 2u);

  SpriteFrame* tile = SpriteFrameCache::getInstance()->getSpriteFrameByName("gs/tile.png");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->getRect(), Rect(0, 0, 40, 30));
  EXPECT_FALSE(tile->getTexture()->isPlaceholder());
  SpriteFrame* avatar = SpriteFrameCache::getInstance()->getSpriteFrameByName("avatars/av_08.png");
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(avatar->isRotated());
  EXPECT_EQ(avatar->getOriginalSize(), Size(60, 60));
  EXPECT_EQ(avatar->getOffset(), Vec2(1, -1));
  // Frames of one sheet share a single texture object, so the picture is not loaded once per
  // frame.
  EXPECT_EQ(avatar->getTexture(), tile->getTexture());

  Sprite* sprite = Sprite::createWithSpriteFrameName("avatars/av_08.png");
  ASSERT_NE(sprite, nullptr);
  // A sprite takes the frame's original size, 60 by 60, and not the area stored in the sheet, so
  // trimming or rotating a picture does not change the layout around it.
  EXPECT_EQ(sprite->getContentSize(), Size(60, 60));
  EXPECT_TRUE(sprite->isFrameDisplayed(avatar));
  sprite->setSpriteFrame("gs/tile.png");
  EXPECT_EQ(sprite->getContentSize(), Size(40, 30));
  // An unknown name leaves the sprite as it was, still showing the tile. Creating a sprite from an
  // unknown name gives null instead, as checked below.
  sprite->setSpriteFrame("gs/unknown.png");  // ignored
  EXPECT_TRUE(sprite->isFrameDisplayed(tile));
  sprite->setBlendFunc({BLEND_DST_COLOR, BLEND_ONE});
  EXPECT_EQ(sprite->getBlendFunc(), (BlendFunc{BLEND_DST_COLOR, BLEND_ONE}));

  EXPECT_EQ(Sprite::createWithSpriteFrameName("gs/unknown.png"), nullptr);
  EXPECT_EQ(Sprite::create("missing.png"), nullptr);
  Sprite* fromFile = Sprite::create("sheet.png");
  ASSERT_NE(fromFile, nullptr);
  // Made from a picture file, the sprite covers the whole 64 by 32 texture.
  EXPECT_EQ(fromFile->getContentSize(), Size(64, 32));
}

TEST_F(SpriteFrameCacheTest, EncryptedSheetLoadsOnlyThroughTheDecryptingLayer) {
  writePng("plain.png", 64, 32);
  writeFile("sheet.plist", XorFileUtils::apply(kSheet));
  writeFile("sheet.png", XorFileUtils::apply(readFile("plain.png")));

  // Tried without the layer first, to show that the stored bytes really cannot be parsed as a
  // sheet. The refusal must not stick to the file name, because the same name has to load once the
  // delegate is in place.
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));  // ciphertext
  FileUtils::setDelegate(std::make_unique<XorFileUtils>());
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  SpriteFrame* tile = SpriteFrameCache::getInstance()->getSpriteFrameByName("gs/tile.png");
  ASSERT_NE(tile, nullptr);
  EXPECT_FALSE(tile->getTexture()->isPlaceholder());  // the picture was decrypted too
  // The width is that of the plain picture written above, which shows that the bytes were decoded
  // as an image and not merely accepted.
  EXPECT_EQ(tile->getTexture()->getPixelsWide(), 64);
}

TEST_F(SpriteFrameCacheTest, SheetWithoutItsPictureUsesAPlaceholderAndBadSheetsAreRefused) {
  writeFile("sheet.plist", kSheet);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  SpriteFrame* tile = SpriteFrameCache::getInstance()->getSpriteFrameByName("gs/tile.png");
  ASSERT_NE(tile, nullptr);
  EXPECT_TRUE(tile->getTexture()->isPlaceholder());
  // No picture was written, so the width of 64 cannot come from an image file. The placeholder has
  // the sheet's size, and frames and sprites can be used as if the picture were there.
  EXPECT_EQ(tile->getTexture()->getPixelsWide(), 64);
  ASSERT_NE(Sprite::createWithSpriteFrameName("gs/tile.png"), nullptr);

  // The text stops after a key, without a value or closing tags. A sheet that cannot be parsed is
  // refused, unlike one that merely lacks its picture.
  writeFile("broken.plist", "<plist><dict><key>frames</key>");
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("broken.plist"));
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("absent.plist"));
}

using TextureCacheTest = KindsTest;

TEST_F(TextureCacheTest, AsyncLoadReadsOnTheLoaderAndCompletesOnTheGameThread) {
  writePng("plain.png", 8, 4);
  // Stores only the encrypted form under the requested name, so a decoded texture proves that the
  // loader went through the delegate.
  writeFile("pic.png", XorFileUtils::apply(readFile("plain.png")));
  FileUtils::setDelegate(std::make_unique<XorFileUtils>());
  FileUtils::getInstance()->setSearchPaths({dir_.string()});
  XorFileUtils::readThreads.clear();

  const std::thread::id game = std::this_thread::get_id();
  // Notes the texture and the calling thread for each completion. The callbacks refer to this
  // local, so the test has to run frames until both have arrived.
  std::vector<std::pair<Texture2D*, std::thread::id>> done;
  TextureCache::getInstance()->addImageAsync("pic.png", [&](Texture2D* t) {
    done.push_back({t, std::this_thread::get_id()});
  });
  TextureCache::getInstance()->addImageAsync("missing.png", [&](Texture2D* t) {
    done.push_back({t, std::this_thread::get_id()});
  });
  EXPECT_TRUE(done.empty());  // never inside the call
  // Completions are delivered while frames run, so the loop must be stepped. A missing file also
  // completes, with a null texture; otherwise the count would never reach 2.
  ASSERT_TRUE(stepUntil([&] { return done.size() == 2; }));

  // The completions are expected in the order of the requests: pic.png first, then the missing
  // one.
  ASSERT_NE(done[0].first, nullptr);
  EXPECT_EQ(done[0].first->getPixelsWide(), 8);
  EXPECT_EQ(done[0].second, game);
  EXPECT_EQ(done[1].first, nullptr);
  ASSERT_FALSE(XorFileUtils::readThreads.empty());
  EXPECT_NE(XorFileUtils::readThreads[0], game);  // the file was read (and decrypted) on the loader
  // The cache keys the texture by the name that was asked for and holds the same object the
  // callback received.
  EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pic.png").get(), done[0].first);

  // Already cached: still delivered through the queue, in a later frame.
  bool again = false;
  // The flag is set only if the cached object itself comes back, so a second load into a new
  // texture would also fail the wait below.
  TextureCache::getInstance()->addImageAsync("pic.png", [&](Texture2D* t) { again = t == done[0].first; });
  EXPECT_FALSE(again);
  ASSERT_TRUE(stepUntil([&] { return again; }));
}

TEST_F(TextureCacheTest, CompletionForAGoneOwnerOrAfterUnbindIsDropped) {
  writePng("a.png", 4, 4);
  writePng("b.png", 4, 4);
  int calls = 0;
  {
    Node* owner = Node::create();
    // Takes a reference of the test's own on top of the one held by the autorelease pool. Both
    // have to go, by release and by clearing the pool, before the weak reference reads null.
    owner->retain();
    WeakRef<Node> weak(owner);
    // The last argument is asked before delivery whether the owner still exists. It captures a
    // weak reference, since a strong one would keep the owner alive and the case would never
    // arise.
    TextureCache::getInstance()->addImageAsync(
        "a.png", [&](Texture2D*) { ++calls; }, [weak] { return weak.get() != nullptr; });
    owner->release();  // the scene went before the load finished
    AutoreleasePool::getInstance().clear();  // and is gone: not only out of its parent
  }
  TextureCache::getInstance()->addImageAsync("b.png", [&](Texture2D*) { ++calls; });
  // Unbinding drops the callback but not the load: the texture still has to reach the cache for
  // the count below to become 2.
  TextureCache::getInstance()->unbindImageAsync("b.png");
  ASSERT_TRUE(stepUntil([&] { return TextureCache::getInstance()->textureCount() == 2; }));
  // The textures may be counted before a callback would have been delivered, so a few more frames
  // give a wrong one the chance to show itself.
  for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
  EXPECT_EQ(calls, 0);
}

using AnimationTest = KindsTest;

TEST_F(AnimationTest, MissingFramesAreSkippedAndFramesChangeOnTime) {
  writeFile("sheet.plist", kSheet);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  // As a frame-name loop builds it: the middle name is not in the cache.
  std::vector<SpriteFrame*> frames = {cache->getSpriteFrameByName("gs/tile.png"),
                                      cache->getSpriteFrameByName("effects/none_01.png"),
                                      cache->getSpriteFrameByName("avatars/av_08.png")};
  Animation* once = Animation::createWithSpriteFrames(frames, 0.1f, 1);
  ASSERT_NE(once, nullptr);
  // The null entry is dropped and takes no time: two frames of 0.1 s last 0.2 s, not 0.3 s.
  EXPECT_EQ(once->getFrames().size(), 2u);
  EXPECT_FLOAT_EQ(once->getDuration(), 0.2f);
  AnimationCache::getInstance()->addAnimation(once, "effect03");
  EXPECT_EQ(AnimationCache::getInstance()->getAnimation("effect03"), once);
  EXPECT_EQ(AnimationCache::getInstance()->getAnimation("nothing"), nullptr);

  Scene* scene = runScene();
  Sprite* sprite = Sprite::create();
  scene->addChild(sprite);
  auto* animate = Animate::create(AnimationCache::getInstance()->getAnimation("effect03"));
  sprite->runAction(animate);
  std::vector<std::string> shown;
  // The first frame starts the action at time zero, so shown[i] is the picture at i/60 s: 5/60 is
  // still before 0.1 s, and 6/60 reaches it. Twenty frames run well past the 12 that the 0.2 s
  // need.
  for (int frame = 0; frame < 20; ++frame) {
    Director::getInstance()->mainLoop(1.0f / 60.0f);
    shown.push_back(sprite->getSpriteFrame() ? sprite->getSpriteFrame()->getName() : "");
  }
  EXPECT_EQ(shown[0], "gs/tile.png");
  EXPECT_EQ(shown[5], "gs/tile.png");
  EXPECT_EQ(shown[6], "avatars/av_08.png");            // 0.1 s after the start
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);  // one pass, then done
  // The cache is a singleton that holds on to its animations, so it is dropped to keep them out of
  // the next test.
  AnimationCache::destroyInstance();
}

TEST_F(AnimationTest, EndlessAnimationKeepsLoopingAndAnEmptyOneChangesNothing) {
  writeFile("sheet.plist", kSheet);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  Animation* forever = Animation::create();
  forever->addSpriteFrameWithName("gs/tile.png");
  forever->addSpriteFrameWithName("avatars/av_08.png");
  forever->addSpriteFrameWithName("gs/none.png");
  forever->setDelayPerUnit(0.5f);
  // Minus one becomes the largest unsigned value, which stands for repeating without end.
  forever->setLoops(static_cast<unsigned>(-1));
  AnimationCache::getInstance()->addAnimation(forever, "CircleLoadingBar");  // keeps it past the frame
  Scene* scene = runScene();
  Sprite* sprite = Sprite::create();
  scene->addChild(sprite);
  sprite->runAction(Animate::create(forever));
  // One pass takes 2 * 0.5 = 1 s. With the first frame at time zero, 6030 frames reach 6029/60,
  // about 100.48 s. That is 0.48 s into a pass, just before the change at 0.5 s, so the tile is
  // showing.
  for (int i = 0; i < 60 * 100 + 30; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);  // 100.5 s
  EXPECT_EQ(sprite->getSpriteFrame()->getName(), "gs/tile.png");
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);

  Sprite* other = Sprite::create();
  scene->addChild(other);
  // After the null is skipped this animation has no frames and a length of zero. Running it must
  // neither fail nor give the sprite a picture.
  other->runAction(Animate::create(Animation::createWithSpriteFrames({nullptr}, 0.1f)));
  for (int i = 0; i < 10; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
  EXPECT_EQ(other->getSpriteFrame(), nullptr);
  AnimationCache::destroyInstance();
}

}  // namespace
}  // namespace kinds
