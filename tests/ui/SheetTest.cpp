// SheetTest.cpp - the toolkit's pictures as the build packages them: the texture list names each sheet,
// every sheet loads through the decrypting file layer, and the six named animations get every frame.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Settings.h"
#include "engine/render/TextureCache.h"
#include "manager/AnimationManager.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "tests/ui/UiTest.h"
#include "utils/HexToBinary.h"

namespace {

using uitest::UiTest;

class SheetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();  // only what the sheets bring
    HelperManager::resetSourceListForTests();
  }
  void TearDown() override {
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
    engine::TextureCache::getInstance()->removeAllTextures();
    HelperManager::resetSourceListForTests();
    UiTest::TearDown();
  }
  // What the loading scene does: the decrypting layer, the texture list, one sheet per picture.
  static std::vector<std::string> loadListedSheets() {
    EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                                                     hexToBinary(engine::settings().dataFileIV), 0);
    const std::vector<std::string> pictures = HelperManager::getSourceListFromSysFile();
    for (const std::string& picture : pictures) {
      const std::string sheet = picture.substr(0, picture.size() - 3) + "plist";
      EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
    }
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
    return pictures;
  }
};

TEST_F(SheetTest, TheTextureListNamesTheToolkitsSheets) {
  const std::vector<std::string> pictures = loadListedSheets();
  for (const char* sheet : {"res/common_ui.png", "res/avatars.png", "res/effects.png"})
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), sheet), pictures.end()) << sheet;
}

TEST_F(SheetTest, EveryNamedAnimationGetsEveryFrameFromTheRealSheets) {
  loadListedSheets();
  AnimationManager::getInstance()->init();
  const std::pair<const char*, size_t> expected[] = {{"fireEffect", 10},      {"hintEffect", 9},
                                                     {"butterfly01", 4},      {"effect03", 23},
                                                     {"CircleLoadingBar", 2}, {"lightning02Effect", 22}};
  for (const auto& [name, frames] : expected) {
    SCOPED_TRACE(name);
    engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(name);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getFrames().size(), frames);
  }
}

TEST_F(SheetTest, ThePanelsFramesHaveTheSizesTheLayoutNeeds) {
  loadListedSheets();
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  engine::SpriteFrame* panel = cache->getSpriteFrameByName("popup/background.png");
  ASSERT_NE(panel, nullptr);
  // OK at 599 and exit at 327 sit symmetric about the middle of the panel.
  EXPECT_FLOAT_EQ(panel->getOriginalSize().width, 926.0f);
  for (const char* frame :
       {"effects/lightning01/light_01.png", "effects/lightning01/light_02.png",
        "effects/lightning01/light_03.png", "nonetwork.png", "gs/add_ic.png", "gs/remaining_item_num.png",
        "avatars/av_08.png", "red_9path.png", "green_9path.png"})
    EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
}

}  // namespace
