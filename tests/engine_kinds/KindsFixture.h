// KindsFixture.h - a fresh Director and file layer per test, a temporary resource folder, and helpers
// to write pictures and sheets into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace kinds {

// The Director, the file layer and the caches are shared by the whole process, so they are reset
// both before and after a test. A test then depends neither on the order of the tests nor on one
// that stopped half-way.
class KindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::getInstance()->resetForTests();
    // The process id keeps parallel runs apart, the test name keeps tests of one process apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("engine_kinds_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The file layer is replaced before its paths are set, as otherwise they would go to the
    // object being thrown away.
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    engine::FileUtils::getInstance()->setSearchPaths({dir_.string()});
    engine::FileUtils::getInstance()->setWritablePath(dir_.string());
  }
  void TearDown() override {
    engine::TextureCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::Director::getInstance()->resetForTests();
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    // Removed last, when the caches and the file layer no longer point into it.
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void writeFile(const std::string& name, const std::string& bytes) const {
    // Lets a test write to a name such as fonts/title.fnt without making the folder first.
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A w x h picture, one colour.
  void writePng(const std::string& name, int w, int h) const {
    // The 200 fills the alpha bytes too, but saving drops alpha by default.
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 200);
    engine::Image image;
    image.initWithRawData(rgba.data(), w, h);
    std::filesystem::create_directories((dir_ / name).parent_path());
    image.saveToFile(path(name));
  }

  // Runs frames until `done` or the frame budget is used up; loader threads need real time.
  template <class Pred>
  bool stepUntil(Pred done, int frames = 2000) {
    // The condition is tested before each frame, so one that already holds runs no frame. The
    // default budget of 2000 frames, with a pause of 1 ms each, gives the loader threads at least
    // 2 seconds.
    for (int i = 0; i < frames && !done(); ++i) {
      engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  engine::Scene* runScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    // One frame of zero length lets the Director take up the scene without moving time on for its
    // actions.
    engine::Director::getInstance()->mainLoop(0.0f);
    return scene;
  }

  std::filesystem::path dir_;
};

// Format 2 sheet with two frames, one rotated and trimmed.
inline const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>gs/tile.png</key><dict>
      <key>frame</key><string>{{0,0},{40,30}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{40,30}</string>
    </dict>
    <key>avatars/av_08.png</key><dict>
      <key>frame</key><string>{{40,0},{20,24}}</string>
      <key>offset</key><string>{1,-1}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{60,60}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
    <key>size</key><string>{64,32}</string>
  </dict>
</dict></plist>
)";

}  // namespace kinds
