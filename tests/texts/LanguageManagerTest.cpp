// LanguageManagerTest.cpp - choosing the language at launch, switching it, and looking texts up in the
// encrypted texts files the build makes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "support/ScopedInstance.h"
#include "utils/HexToBinary.h"

namespace {

// Runs LanguageManager against the packaged texts files, with a fresh writable folder for every
// test. A test sets the device code, the profile language or both, calls init on a new manager,
// and compares its language and texts with what was expected. The manager reads and stores the
// choice through the fixture's profile, which ScopedInstance puts in place as the UserManager.
// What reached the disk is read back by a second user manager that loads the same folder.
struct TestUserManager : UserManager {};

// Counts the loads, so a switch that should do nothing can be seen doing nothing.
struct TestLanguageManager : LanguageManager {
  int loads = 0;
  // The count goes up before the real load, so a load that fails is counted as well.
  void loadLanguageFile() override {
    ++loads;
    LanguageManager::loadLanguageFile();
  }
};

class LanguageTest : public ::testing::Test {
 protected:
  // The order matters: the file delegate and its paths have to stand before the profile's init,
  // which creates the user file under the writable path. A failed ASSERT here keeps the test body
  // from running.
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "voq-texts-XXXXXX").string();
    // mkdtemp replaces the six X in place, which is why tmpl is a modifiable string and not a
    // literal.
    dir_ = mkdtemp(tmpl.data());
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    files()->setWritablePath(dir_.string());
    files()->setSearchPaths({packaged()});
    profileScope_.emplace(&profile_);
    ASSERT_TRUE(profile_.init());  // the first run's user file, from the packaged template ("vi")
  }
  void TearDown() override {
    // The scope ends before anything it might rely on is replaced, and the folder goes last, after
    // the delegate that pointed into it has been swapped for a new one.
    profileScope_.reset();
    engine::Application::setCurrentLanguageCode("");
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    engine::resetSettings();
    std::filesystem::remove_all(dir_);
  }
  static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
  static std::string packaged() { return std::string(VOQ_BINARY_DIR) + "/Resources"; }
  // The language stored in the user file, as the next launch reads it.
  std::string storedLanguage() {
    // This manager shares no memory with profile_, so a choice that was set but not saved would
    // show here as the old language.
    TestUserManager next;
    next.init();
    return next.getCurrentLanguage();
  }
  // A texts file of our own, in front of the packaged ones.
  void storeTexts(const std::string& code, const std::string& json) {
    // Only the given code is replaced; the other languages are still found in the packaged folder,
    // the second search path. The ASSERT leaves just this helper, not the calling test.
    const std::string dir = (dir_ / "own").string();
    std::filesystem::create_directories(dir + "/localization");
    ASSERT_TRUE(EncryptManager::getInstance()->encryptText(json, dir + "/localization/" + code + ".voq",
                                                           hexToBinary(engine::settings().dataFileKey),
                                                           hexToBinary(engine::settings().dataFileIV)));
    files()->setSearchPaths({dir, packaged()});
  }

  std::filesystem::path dir_;
  TestUserManager profile_;
  // Declared after profile_, so that it is destroyed before the object it points to.
  std::optional<ScopedInstance<UserManager>> profileScope_;
};

TEST_F(LanguageTest, FirstRunFollowsTheDeviceAndKeepsTheChoice) {
  struct Case {
    const char* device;
    const char* language;
    const char* ok;
  };
  // "fr" has no texts and falls back to English. "VI" does too, which shows that codes are
  // compared with their case. The rounds share one profile: after the first has stored "vi", the
  // second has to overwrite it with "en".
  const Case kCases[] = {{"vi", "vi", "Đồng ý"}, {"en", "en", "OK"}, {"fr", "en", "OK"}, {"VI", "en", "OK"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    engine::Application::setCurrentLanguageCode(c.device);
    TestLanguageManager texts;
    texts.init(true);
    EXPECT_EQ(texts.getCurrentLanguage(), c.language);
    EXPECT_EQ(texts.getStringForKey("STR_OK"), c.ok);
    EXPECT_EQ(storedLanguage(), c.language);
  }
}

TEST_F(LanguageTest, LaterRunsUseTheProfileLanguage) {
  // Device and profile disagree on purpose, so the result tells which of the two init(false)
  // followed.
  engine::Application::setCurrentLanguageCode("vi");
  profile_.setCurrentlanguage("en");
  TestLanguageManager texts;
  texts.init(false);
  EXPECT_EQ(texts.getCurrentLanguage(), "en");
  EXPECT_EQ(texts.getStringForKey("STR_SETTINGS"), "Settings");

  // The first run's choice is the profile's from then on: the second launch starts in it, whatever the
  // template held.
  profile_.setCurrentlanguage("vi");
  engine::Application::setCurrentLanguageCode("en");
  TestLanguageManager firstRun;
  firstRun.init(true);
  // The device now says "vi" again, so an English second launch can only come from the stored
  // choice.
  engine::Application::setCurrentLanguageCode("vi");
  TestLanguageManager secondRun;
  secondRun.init(false);
  EXPECT_EQ(firstRun.getStringForKey("STR_SETTINGS"), "Settings");
  EXPECT_EQ(secondRun.getStringForKey("STR_SETTINGS"), "Settings");
}

TEST_F(LanguageTest, SwitchingLoadsAndStoresOnlyWhenNeeded) {
  TestLanguageManager texts;
  texts.init(false);
  ASSERT_EQ(texts.loads, 1);
  EXPECT_EQ(texts.getStringForKey("STR_EXIT"), "Thoát");

  texts.setCurrentLanguage("vi");  // loaded already: nothing happens
  EXPECT_EQ(texts.loads, 1);

  texts.setCurrentLanguage("en");
  EXPECT_EQ(texts.loads, 2);
  EXPECT_EQ(texts.getStringForKey("STR_EXIT"), "Exit");
  EXPECT_EQ(storedLanguage(), "en");

  // Neither code may reach loadLanguageFile, so the count stays at 2 and the profile keeps "en".
  texts.setCurrentLanguage("../config/user");  // no such language: ignored
  texts.setCurrentLanguage("");
  EXPECT_EQ(texts.loads, 2);
  EXPECT_EQ(texts.getCurrentLanguage(), "en");
  EXPECT_EQ(storedLanguage(), "en");
}

TEST_F(LanguageTest, AFailedLoadIsRetriedByTheSameSwitch) {
  files()->setSearchPaths({(dir_ / "nowhere").string()});
  TestLanguageManager texts;
  // The load fails without an error to the caller; all that shows is that lookups give an empty
  // string.
  texts.init(false);
  EXPECT_EQ(texts.getStringForKey("STR_OK"), "");

  files()->setSearchPaths({packaged()});
  profile_.setCurrentlanguage("en");  // so that storing "vi" again shows
  // The manager is already on "vi", but its texts never loaded. If the failed load counted as
  // done, this call would be skipped like the repeated "vi" in the test above.
  texts.setCurrentLanguage("vi");
  EXPECT_EQ(texts.loads, 2);
  EXPECT_EQ(texts.getStringForKey("STR_OK"), "Đồng ý");
  EXPECT_EQ(storedLanguage(), "vi");
}

TEST_F(LanguageTest, LookupTakesTheFirstTextOfTheKey) {
  // STR_A stands twice and is also the start of STR_AB, so a lookup has to match the whole key and
  // stop at the first hit. "STR_" begins every key here, yet is none of them.
  storeTexts("en", R"({"STR_A":"first","STR_AB":"longer","STR_A":"second","STR_NUM":12})");
  engine::Application::setCurrentLanguageCode("en");
  TestLanguageManager texts;
  texts.init(true);
  EXPECT_EQ(texts.getStringForKey("STR_A"), "first");
  EXPECT_EQ(texts.getStringForKey("STR_AB"), "longer");
  EXPECT_EQ(texts.getStringForKey("STR_"), "");
  EXPECT_EQ(texts.getStringForKey("STR_NUM"), "");  // not a text
  EXPECT_EQ(texts.getStringForKey("STR_MISSING"), "");
  EXPECT_EQ(texts.getStringForKey(""), "");
}

TEST_F(LanguageTest, BothPackagedFilesDecryptToEveryText) {
  for (const char* code : {"vi", "en"}) {
    SCOPED_TRACE(code);
    profile_.setCurrentlanguage(code);
    TestLanguageManager texts;
    texts.init(false);
    // A file that could not be decrypted would give an empty string for both keys, as any missing
    // text does.
    EXPECT_FALSE(texts.getStringForKey("STR_LOADING").empty());
    EXPECT_FALSE(texts.getStringForKey("STR_WILL_LOSE_BUTTON").empty());
  }
}

}  // namespace
