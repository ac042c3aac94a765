// ClassicScreenTest.h - the classic screens' fixture: the shared screen fixture with every sprite
// frame of the art sources registered as a blank picture of its size, English texts, a seeded deal,
// seeded reshuffles, the manual clock, and reads of the user file on disk.
#pragma once

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/ReshuffleSeed.h"
#include "classic/ClassicOutsideCalls.h"
#include "engine/base/Random.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "manager/AnimationManager.h"
#include "manager/JsonManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "support/ScreenTest.h"

namespace classictest {

// Frames the classic screens name that other sheets carry; registered when no sheet has them.
inline const char* const kSharedFrames[][3] = {
    {"gs/tile.png", "69", "70"},
    {"gs/wooden_tile.png", "69", "70"},
    {"gs/metal_tile.png", "69", "70"},
    {"gs/more_button.png", "70", "70"},
    {"gs/more_bar.png", "64", "64"},
    {"gs/back_button.png", "63", "63"},
    {"setting_button.png", "63", "63"},
    {"support_items/shuffle_bg.png", "74", "74"},
    {"support_items/shuffle_ic.png", "44", "44"},
    {"support_items/hint_bg.png", "74", "74"},
    {"support_items/hint_ic.png", "44", "44"},
    {"support_items/addingtime_bg.png", "74", "74"},
    {"support_items/addingtime_ic.png", "44", "44"},
    {"gs/hint_button.png", "80", "80"},
    {"gs/shuffle_button.png", "80", "80"},
    {"gs/addingTime_button.png", "80", "80"},
    {"gs/remaining_item_num.png", "36", "24"},
    {"gs/add_ic.png", "28", "28"},
    {"menu_background_02.png", "1331", "900"},
    {"menu_button_blend.png", "40", "120"},
    {"popup/background.png", "926", "560"},
    {"popup/inside_bg3.png", "120", "120"},
    {"popup/title_bg.png", "548", "96"},
    {"popup/leaf.png", "60", "40"},
    {"shop/back_button.png", "70", "70"},
    {"popup/solo_result/diamond.png", "48", "48"},
    {"mm_common_button.png", "300", "110"},
    {"effects/selected_effect_01.png", "68", "70"},
    {"effects/lightning02/lightning_01.png", "69", "70"},
    {"effects/clicked_eff/sk_00.png", "120", "120"},
    {"particle/iap_eff_texture.png", "32", "32"},
    {"particle/sliding_texture.png", "32", "32"},
    {"particle/clicked_metal_texture.png", "32", "32"},
    {"particle/fireworks.png", "32", "32"},
};

// Gives a screen test a repeatable world: SetUp() fixes the clock, the random seeds, the frames
// and the language, and TearDown() puts the seed source and the clock back. A test then shows a
// scene with run(), reads it with running(), and checks what was saved with stored() and
// storedClassic(). These two read the file anew on each call, so a value that was changed in
// memory but not saved does not show.
class ClassicScreenTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    // The base fixture comes first here and first in TearDown() too, so the screen is taken down
    // while the AnimationManager instance still exists.
    testsupport::ScreenTest::SetUp();
    engine::Clock::setManual(1'800'000'000.0, 1000.0);
    engine::Device::resetForTests();
    engine::seedRandom(17);
    // Successive reshuffles get the seeds 17, 18, 19 and so on, so they differ from one another
    // but repeat from run to run. The source that was in place is kept for TearDown().
    previousSeeds_ = setReshuffleSeedSource([next = 17u]() mutable { return next++; });
    registerFrames();
    // Comes after the sheets on purpose: addFrame() keeps the first frame of a name, so a size
    // from a sheet wins over the general tile size.
    tileSetFrames();
    animations_.emplace();
    AnimationManager::getInstance()->init();
    LanguageManager::getInstance()->setCurrentLanguage("en");
    // This record is static and outlives a test, so calls noted by an earlier test must be
    // cleared.
    ClassicOutsideCalls::record() = {};
    ClassicOutsideCalls::setExitInterstitialAdsCount(0);
  }
  void TearDown() override {
    testsupport::ScreenTest::TearDown();
    animations_.reset();
    setReshuffleSeedSource(std::move(previousSeeds_));
    engine::Clock::useSystem();
  }

  static void addFrame(const std::string& name, float width, float height) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The first registration wins, which makes the order of the callers matter: sheets, then
    // shared frames, then tile sets.
    if (cache->getSpriteFrameByName(name) != nullptr) return;
    auto texture = engine::Texture2D::createPlaceholder(width, height, name);
    cache->addSpriteFrame(engine::SpriteFrame::create(texture, engine::Rect(0, 0, width, height)), name);
  }

  // Every frame of every sheet description, as a blank picture of its size.
  static void registerFrames() {
    const std::filesystem::path sheets = std::filesystem::path(VOQ_SOURCE_DIR) / "Resources/art/sheets";
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty walk instead of an
    // exception; the shared and tile-set frames are still added.
    for (const auto& entry : std::filesystem::directory_iterator(sheets, ec)) {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      rapidjson::Document doc;
      doc.Parse(text.str().c_str());
      // Files that are not JSON objects with frames, such as a picture lying beside its
      // description, are passed over.
      if (!doc.IsObject() || !doc.HasMember("frames")) continue;
      for (auto& frame : doc["frames"].GetObject()) {
        // The size is an array of width and height, which every listed frame must have.
        const rapidjson::Value& size = frame.value["size"];
        addFrame(frame.name.GetString(), size[0].GetFloat(), size[1].GetFloat());
      }
    }
    // The table keeps sizes as text so that a row can be one array of strings; they become numbers
    // here.
    for (const auto& shared : kSharedFrames) addFrame(shared[0], std::stof(shared[1]), std::stof(shared[2]));
  }
  static void tileSetFrames() {
    for (int set : {1, 2}) {
      for (const std::string& name : tileImageTable(set)) addFrame(name, 96, 110);
    }
  }

  // --- the user file on disk, decrypted
  static rapidjson::Document userFile() {
    return JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
  }
  // A missing key gives -1, which a test can tell from a stored 0. The "user" object itself must
  // exist.
  static int64_t stored(const char* key) {
    rapidjson::Document doc = userFile();
    const rapidjson::Value& user = doc["user"];
    return user.HasMember(key) ? user[key].GetInt64() : -1;
  }
  // As stored(), but for the "classic" object inside "user", which must exist as well.
  static int64_t storedClassic(const char* key) {
    rapidjson::Document doc = userFile();
    const rapidjson::Value& classic = doc["user"]["classic"];
    return classic.HasMember(key) ? classic[key].GetInt64() : -1;
  }

  // Runs a scene made by a factory in place of the running one, one frame on.
  static void run(engine::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    engine::Director* director = engine::Director::getInstance();
    // The director needs a first scene before there is one to replace, so a test may call run()
    // repeatedly.
    if (director->getRunningScene() == nullptr)
      director->runWithScene(scene);
    else
      director->replaceScene(scene);
    // One pass of the main loop lets the director switch, so running() sees the new scene.
    director->mainLoop(testsupport::kFrameSeconds);
  }
  // Null when no scene runs or when it is of another type, so a test can also use it to ask which
  // screen is showing.
  template <class T>
  static T* running() {
    return dynamic_cast<T*>(engine::Director::getInstance()->getRunningScene());
  }

 private:
  // Optional, so that the instance begins in SetUp() and ends in TearDown(), not with the fixture
  // object.
  std::optional<ScopedInstance<AnimationManager>> animations_;
  ReshuffleSeedSource previousSeeds_;
};

}  // namespace classictest
