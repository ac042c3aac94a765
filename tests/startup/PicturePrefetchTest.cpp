// PicturePrefetchTest.cpp - the picture decoded ahead on its own thread reaches the texture cache only
// when the file layer of the moment names the very file it read, and never over a texture already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PicturePrefetch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPicture = "res/sheet.png";

// A 3 x 2 picture whose pixels say which folder it came from.
std::vector<unsigned char> pixelsOf(unsigned char mark) {
  std::vector<unsigned char> rgba(3 * 2 * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(mark + i);
  return rgba;
}

class PicturePrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/voq-prefetch-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* folder : {"a", "b"}) fs::create_directories(root_ / folder / "res");
    writePicture(root_ / "a" / kPicture, 10);
    writePicture(root_ / "b" / kPicture, 90);
    engine::TextureCache::getInstance()->removeAllTextures();
  }
  void TearDown() override {
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    fs::remove_all(root_);
  }
  static void writePicture(const fs::path& path, unsigned char mark) {
    engine::Image image;
    const std::vector<unsigned char> rgba = pixelsOf(mark);
    ASSERT_TRUE(image.initWithRawData(rgba.data(), 3, 2));
    ASSERT_TRUE(image.saveToFile(path.string(), false));
  }
  std::unique_ptr<engine::FileUtils> layerOver(const std::vector<std::string>& folders) const {
    auto layer = std::make_unique<engine::FileUtils>();
    std::vector<std::string> paths;
    for (const std::string& folder : folders) paths.push_back((root_ / folder).string());
    layer->setSearchPaths(paths);
    return layer;
  }
  // A layer takes over the search paths of the one before it: the folders are set once it is in.
  void install(const std::vector<std::string>& folders) const {
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    std::vector<std::string> paths;
    for (const std::string& folder : folders) paths.push_back((root_ / folder).string());
    engine::FileUtils::getInstance()->setSearchPaths(paths);
  }
  std::string full(const char* folder) const { return (root_ / folder / kPicture).string(); }

  fs::path root_;
};

TEST_F(PicturePrefetchTest, TheTextureIsHandedOverOnlyWhenTheLayerOfTheMomentNamesTheFileRead) {
  struct Case {
    const char* name;
    std::vector<std::string> readThrough;  // the prefetch's own layer
    std::vector<std::string> installed;    // the layer when the sheet loads
    bool handedOver;
  };
  const Case cases[] = {
      {"the same file", {"a", "b"}, {"a"}, true},
      {"another folder first now", {"a"}, {"b", "a"}, false},
      {"no such picture when read", {"missing"}, {"a"}, false},
      {"found by neither", {"missing"}, {"missing"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    cache->removeAllTextures();
    PicturePrefetch prefetch(layerOver(c.readThrough), kPicture);
    install(c.installed);
    const std::shared_ptr<engine::Texture2D> texture = prefetch.handOver();
    EXPECT_EQ(texture != nullptr, c.handedOver);
    EXPECT_EQ(cache->textureCount(), c.handedOver ? 1u : 0u);
    if (!texture) continue;
    EXPECT_EQ(cache->getTextureForKey(full("a")), texture);
    EXPECT_EQ(texture->getPath(), full("a"));
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    // Decoded already, and kept encoded so the pixels can go once its frames are up.
    EXPECT_TRUE(texture->hasPixels());
    EXPECT_TRUE(texture->isEncoded());
    EXPECT_EQ(texture->getPixels(), pixelsOf(10));
  }
}

TEST_F(PicturePrefetchTest, ATextureAlreadyCachedForTheFileStaysAndTheDecodedOneIsDropped) {
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  install({"a"});
  const std::shared_ptr<engine::Texture2D> cached = cache->addImage(kPicture);
  ASSERT_NE(cached, nullptr);
  PicturePrefetch prefetch(layerOver({"a"}), kPicture);
  EXPECT_EQ(prefetch.handOver(), nullptr);
  EXPECT_EQ(cache->getTextureForKey(full("a")), cached);
  EXPECT_EQ(cache->textureCount(), 1u);
}

TEST_F(PicturePrefetchTest, APrefetchNeverHandedOverEndsWithItsThread) {
  auto prefetch = std::make_unique<PicturePrefetch>(layerOver({"a"}), kPicture);
  prefetch.reset();
  EXPECT_EQ(engine::TextureCache::getInstance()->textureCount(), 0u);
}

}  // namespace
