// ScreenTest.cpp - sets up and tears down the world a screen test runs in.
#include "support/ScreenTest.h"

#include <stdlib.h>

#include <memory>

#include "app/JavaBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "utils/HexToBinary.h"

namespace testsupport {

void ScreenTest::SetUp() {
  engine::Director::getInstance()->resetForTests();
  std::string pattern = (std::filesystem::temp_directory_path() / "voq-screen-XXXXXX").string();
  // Checked before writable_ is set, so on failure SetUp stops with an empty path and touches no
  // engine paths.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  writable_ = pattern;

  // A new FileUtils drops paths set by an earlier test. It must be installed before getInstance()
  // is called, or the pointer below would refer to the replaced object.
  engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(writable_.string());
  files->setSearchPaths(
      {std::string(VOQ_BINARY_DIR) + "/Resources", std::string(VOQ_SOURCE_DIR) + "/Resources"});

  engine::JniHelper::clearDesktopMethods();
  // The lambda reads networkAvailable_ at each call, so setNetworkAvailable takes effect in the
  // middle of a test. It captures the fixture, which is why TearDown clears the registered
  // methods.
  engine::JniHelper::registerDesktopMethod(
      JavaBridge::kAppActivityClass, "isNetworkAvailable", JavaBridge::kIsNetworkAvailableSignature,
      [this](const std::vector<std::string>&) -> engine::JavaValue { return networkAvailable_; });

  // Fresh managers; the profile is the first run's, copied from the packaged template.
  user_.emplace();
  language_.emplace();
  game_.emplace();
  achievements_.emplace();
  // The scopes above must be open by now: this getInstance() makes the instance that the scope
  // later frees.
  ASSERT_TRUE(UserManager::getInstance()->init());
  LanguageManager::getInstance()->init(true);
  // The result is dropped because the call is made for its effect: the manager is created now,
  // after the profile and the language are ready.
  GameManager::getInstance();
}

void ScreenTest::loadGameSheets() {
  // Decryption is a setting of the shared manager, so it is on only while the sheets load and is
  // switched off again below.
  EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                                                   hexToBinary(engine::settings().dataFileIV), 0);
  for (const std::string& picture : HelperManager::getSourceListFromSysFile()) {
    // Swaps a three-letter extension, keeping the dot: "res/a.png" becomes "res/a.plist".
    const std::string sheet = picture.substr(0, picture.size() - 3) + "plist";
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
  }
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
}

void ScreenTest::loadSplashSheet() {
  EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                                                   hexToBinary(engine::settings().dataFileIV), 0);
  // EXPECT rather than ASSERT, so a failed load still reaches the line that switches decryption
  // off.
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/splash_screen.plist"));
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
}

void ScreenTest::TearDown() {
  engine::Director::getInstance()->resetForTests();
  // The scopes close in the reverse of their opening order, after the Director has been reset.
  // Each one frees its instance and puts the earlier one back.
  achievements_.reset();
  game_.reset();
  language_.reset();
  user_.reset();
  engine::JniHelper::clearDesktopMethods();
  // Replaces the FileUtils whose writable path is the folder about to be deleted.
  engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
  std::error_code ignored;
  std::filesystem::remove_all(writable_, ignored);
}

}  // namespace testsupport
