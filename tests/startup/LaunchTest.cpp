// LaunchTest.cpp - the launch sequence on the packaged data: first run, the same and a new user-file
// version, an unreadable file and a write that fails while migrating; then the application's
// background and foreground with each kind of registered scene and sound setting, and the active time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "StartupFixture.h"
#include "app/GameApplication.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSync.h"
#include "engine/platform/Image.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "manager/AchievementManager.h"
#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "manager/EncryptManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/FileUtilsEncrypt.h"
#include "manager/GameManager.h"
#include "manager/LanguageManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/UserManager.h"
#include "menus/SplashScene.h"
#include "services/analytics/Analytics.h"
#include "ui/BaseScene.h"
#include "utils/HexToBinary.h"
#include "versus/GameScene.h"

using startup_test::StartupTest;

namespace {

UserManager* user() { return UserManager::getInstance(); }

// The analytics thread handles events in call order: an id request made after them answers after them.
void waitForAnalytics() { services::analytics::GetAnalyticsInstanceId().Wait(std::chrono::seconds(5)); }

// Reads in binary so that encrypted bytes come back unchanged. A file that cannot be opened gives
// an empty text, not an error.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The saved profile of an earlier run; `version` is its "gameVersion".
std::string savedProfile(const std::string& version) {
  // The saved streak of -3 cannot be worked out from 4 wins and 9 losses, so a migration that
  // recomputes it is noticed. The stored language is "vi" while the tests' device language is
  // "en", which shows which of the two was used.
  return R"({"user": {"userID": "p7", "name": "Zed", "dailyRewards": "dr", "money": 777, "score": 55, "keyNum": 1,
    "facebookID": "fb1", "winNum": 4, "lossNum": 9, "addingTimeItemNum": 11, "hintItemNum": 12, "shuffleItemNum": 13,
    "classic": {"currentLevel": 9, "currentScore": 40}, "regainAdsNum": 1, "x2AdsNum": 1,
    "gameSettings": {"currentLanguage": "vi", "isVibrationOn": false, "isSoundOn": true, "isMusicOn": true,
                     "tileSetType": 2},
    "gameVersion": ")" +
         version + R"(", "currentDate": "2026-01-01", "leaderboardListUpdateNum": 5,
    "avatar": {"isAvatarFbEnable": true, "id": 6}, "onlinekey": "OK1", "versionAchiement": 7, "totalPlayNum": 13,
    "winContinusNum": -3, "diamondSpent": 900, "itemsUse": 21, "loginDays": 8}})";
}

// The text as the game stores it, parsed or not (the fixture's writer parses, and a deep text would
// stop the test itself).
void writeEncrypted(const std::string& path, const std::string& text) {
  // The folder may be gone, as the test with the table of files removes it before every case.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // A failed assertion in a helper like this returns from the helper only; the calling test goes
  // on.
  ASSERT_TRUE(EncryptManager::getInstance()->encryptText(
      text, path, hexToBinary(engine::settings().dataFileKey), hexToBinary(engine::settings().dataFileIV)));
}

// The packaged splash sheet's picture, decrypted and decoded here.
std::vector<unsigned char> splashPicturePixels() {
  // A decrypting reader of its own, with the key and IV from the engine's settings. It bypasses
  // the sprite cache, so the expected pixels do not depend on the loading path under test.
  FileUtilsEncrypt layer(EncryptManager::prepareLayerKey(hexToBinary(engine::settings().dataFileKey)),
                         EncryptManager::prepareIV(hexToBinary(engine::settings().dataFileIV)));
  const engine::Data data =
      layer.getDataFromFile(std::string(VOQ_BINARY_DIR) + "/Resources/res/splash_screen.png");
  engine::Image image;
  // A picture that cannot be decoded gives no pixels, which then differ from those of a loaded
  // texture.
  if (!image.initWithImageData(data.getBytes(), data.getSize())) return {};
  // Copied out because the image and its buffer end with this function.
  return std::vector<unsigned char>(image.getData(), image.getData() + image.getDataLen());
}

// Fails every complete write of the user file, as a full disk or a stop would.
class FailingUserFileWrites : public engine::FileUtils {
 protected:
  // Refuses only the step that puts a finished file in place of the user file, and leaves both
  // files as they are. Writes to other paths, such as the copy of a damaged file, still work.
  bool replaceFile(const std::string& from, const std::string& to) override {
    if (to == UserManager::getUserFilePath()) return false;
    return engine::FileUtils::replaceFile(from, to);
  }
};

// The launch's managers, made again by the next getInstance().
void freshLaunchManagers() {
  // Without this, a second launch in one test could show values still in memory from the first and
  // hide what was really read from the file.
  startup_test::freshManager<GameManager>();
  startup_test::freshManager<AchievementManager>();
  startup_test::freshManager<LeaderboardManager>();
  startup_test::freshManager<UserManager>();
  startup_test::freshManager<ChatManager>();
  startup_test::freshManager<AdsManager>();
}

}  // namespace

class LaunchTest : public StartupTest {
 protected:
  // The device language is fixed to "en" so that the first-run tests do not depend on the machine,
  // and events of earlier tests are dropped.
  void SetUp() override {
    StartupTest::SetUp();
    engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
    engine::Application::setCurrentLanguageCode("en");
    services::analytics::clearRecorded();
  }
  void TearDown() override {
    // The application goes first, while the managers and files its end may use are still there.
    // Then an ordinary FileUtils replaces any failing one, so the fixture's own clean-up and the
    // next test work with normal files.
    app.reset();
    useFiles(std::make_unique<engine::FileUtils>());
    engine::Application::resetForTests();
    StartupTest::TearDown();
  }
  // The packaged data only, as at process start: the launch puts the writable directory among the
  // search paths, and a second launch must not read the saved file as the template.
  void resetSearchPaths() {
    engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  }
  // A new delegate knows nothing of the old one's folders, so the writable path and the search
  // paths have to be set again each time.
  void useFiles(std::unique_ptr<engine::FileUtils> files) {
    engine::FileUtils::setDelegate(std::move(files));
    engine::FileUtils::getInstance()->setWritablePath(writable.string());
    resetSearchPaths();
  }
  void launch() {
    // The new application is built before the assignment destroys the old one. Tests that launch
    // twice therefore call app.reset() first, or two applications would exist for a moment.
    app = std::make_unique<GameApplication>();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
  }
  std::string userFile() const { return UserManager::getUserFilePath(); }
  std::unique_ptr<GameApplication> app;
};

TEST_F(LaunchTest, FirstRunSeedsTheProfileFromTheTemplateAndFollowsTheDeviceLanguage) {
  launch();
  EXPECT_TRUE(std::filesystem::exists(userFile()));
  // Version "1" and 10000 money are the template's values; later tests use them as the sign that a
  // run started fresh.
  EXPECT_EQ(user()->getGameVersion(), "1");
  EXPECT_EQ(user()->getMoney(), 10000);
  EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), "en");
  EXPECT_EQ(user()->getCurrentLanguage(), "en") << "the device language is kept in the profile";
}

TEST_F(LaunchTest, SameVersionLeavesTheFileUntouched) {
  writeWritable("config/user.voq", savedProfile("1"));
  // Taken before the launch and compared as stored, still encrypted, so any change to the file
  // counts and not only a change of values.
  const std::string before = fileBytes(userFile());
  launch();
  EXPECT_EQ(fileBytes(userFile()), before);
  EXPECT_EQ(user()->getMoney(), 777);
  EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), "vi")
      << "no first run: the stored language";
}

TEST_F(LaunchTest, NewVersionCarriesTheSixteenValuesOntoTheTemplate) {
  // Version "0" differs from the template's "1", and that difference starts the migration.
  writeWritable("config/user.voq", savedProfile("0"));
  launch();
  EXPECT_EQ(user()->getGameVersion(), "1");
  // Carried.
  EXPECT_EQ(user()->getUserID(), "p7");
  EXPECT_EQ(user()->getUserName(), "Zed");
  EXPECT_EQ(user()->getMoney(), 777);
  EXPECT_EQ(user()->getScore(), 55);
  // The picture flag and the index are one carried value, the avatar; counted so, the checks from
  // the user id to the login days make sixteen.
  EXPECT_TRUE(user()->getAvatar().useSocialPicture);
  EXPECT_EQ(user()->getAvatar().index, 6);
  EXPECT_EQ(user()->getDailyRewards(), "dr");
  EXPECT_EQ(user()->getAddingTimeItemNum(), 11);
  EXPECT_EQ(user()->getHintItemNum(), 12);
  EXPECT_EQ(user()->getShuffleItemNum(), 13);
  EXPECT_EQ(user()->getWinNum(), 4);
  EXPECT_EQ(user()->getLossNum(), 9);
  EXPECT_EQ(user()->getTotalPlayNum(), 13);
  EXPECT_EQ(user()->getWinContinusNum(), -3) << "the saved streak, not one made by the win and loss counts";
  EXPECT_EQ(user()->getUseDiamonds(), 900);
  EXPECT_EQ(user()->getUseItems(), 21);
  EXPECT_EQ(user()->getLoginDays(), 8);
  // The template's.
  EXPECT_EQ(user()->getFacebookID(), "");
  // The saved file had level 9, tile set 2, an online key, achievement version 7 and a date.
  // Finding the template's values here shows that nothing beyond the sixteen came over.
  EXPECT_EQ(user()->getCurrentLevel(), 0);
  EXPECT_EQ(user()->getTileSetType(), 1);
  EXPECT_EQ(user()->getOnlineKey(), "");
  EXPECT_EQ(user()->getAchivementVersion(), 0);
  EXPECT_EQ(user()->getCurrentDate(), "");
}

TEST_F(LaunchTest, AnUnreadableFileIsKeptAsideAndTheRunStartsFresh) {
  std::filesystem::create_directories(writable / "config");
  // Written as plain text, so decryption itself fails, before there is any JSON to judge.
  std::ofstream(userFile(), std::ios::binary) << "not a data file at all";
  launch();
  // The damaged file is kept byte for byte under its own suffix, because the fresh profile is
  // about to take its old name.
  EXPECT_EQ(fileBytes(userFile() + GameApplication::kDamagedSuffix), "not a data file at all");
  EXPECT_EQ(user()->getGameVersion(), "1");
  EXPECT_EQ(user()->getMoney(), 10000) << "nothing unread is carried";
  EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), "en");
}

TEST_F(LaunchTest, AFileThatDecryptsToSomethingElseThanAProfileIsKeptAsideLikeAnUnreadableOne) {
  std::string minimal = R"({"user": {"userID": "", "name": "Mi", "money": 5, "extra": [1]}})";
  std::string wrongKind = savedProfile("1");
  // The number is the length of the text being replaced and must match it, here 17 characters. If
  // savedProfile() changes so that the text is no longer found, replace() throws.
  wrongKind.replace(wrongKind.find("\"hintItemNum\": 12"), 17, "\"hintItemNum\": \"12\"");
  std::string negative = savedProfile("1");
  // Of the right type but out of range: a whole number below zero also counts as damage.
  negative.replace(negative.find("\"money\": 777"), 12, "\"money\": -777");
  std::string nestedWrong = savedProfile("1");
  // This value sits inside gameSettings, so the check has to go into nested objects and tell the
  // number 1 from true.
  nestedWrong.replace(nestedWrong.find("\"isSoundOn\": true"), 17, "\"isSoundOn\": 1");
  struct Case {
    const char* name;
    std::string json;
    // Whether the launch must set the file aside; money is then the template's 10000, otherwise
    // the file's own.
    bool damaged;
    int64_t money;
  };
  // The first row sets the lower bound: an empty userID, missing fields and an unknown "extra" are
  // all accepted. Among the others, {"user": {}} shows that an empty profile is not enough, and
  // the deeply nested text must be turned down without exhausting the stack.
  const Case kCases[] = {
      {"a profile with only its identity and money", minimal, false, 5},
      {"an array", "[1, 2, 3]", true, 10000},
      {"an object without the profile", R"({"a": 1})", true, 10000},
      {"an empty profile", R"({"user": {}})", true, 10000},
      {"user is no object", R"({"user": [1]})", true, 10000},
      {"money is text", R"({"user": {"userID": "", "name": "N", "money": "777"}})", true, 10000},
      {"money is fractional", R"({"user": {"userID": "", "name": "N", "money": 7.5}})", true, 10000},
      {"a count of the wrong kind", wrongKind, true, 10000},
      {"negative money", negative, true, 10000},
      {"a setting of the wrong kind", nestedWrong, true, 10000},
      {"100,000 nested arrays", "{\"user\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
       true, 10000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case in order: the application, then the managers, then the files and
    // search paths. Removing the whole config folder also removes an earlier damaged copy, which
    // would otherwise spoil the check that none exists.
    app.reset();
    freshLaunchManagers();
    std::filesystem::remove_all(writable / "config");
    resetSearchPaths();
    writeEncrypted(userFile(), c.json);
    // Read now, since the launch replaces a damaged file and the copy set aside is compared with
    // these bytes.
    const std::string stored = fileBytes(userFile());
    std::vector<std::string> lines;
    // The sink writes into a vector that lives only for this case, so the previous sink must be
    // back before the case ends.
    const engine::LogSink previous =
        engine::setLogSink([&lines](const std::string& l) { lines.push_back(l); });
    launch();
    engine::setLogSink(previous);
    EXPECT_EQ(user()->getMoney(), c.money);
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("user file is no profile") != std::string::npos;
    });
    // Exactly one line for a damaged file, so the message is neither missing nor repeated, and
    // none for a good one.
    EXPECT_EQ(said, c.damaged ? 1 : 0);
    if (c.damaged) {
      EXPECT_EQ(fileBytes(userFile() + GameApplication::kDamagedSuffix), stored) << "kept whole, for support";
      EXPECT_EQ(user()->getGameVersion(), "1") << "the template";
    } else {
      EXPECT_FALSE(std::filesystem::exists(userFile() + GameApplication::kDamagedSuffix));
    }
  }
}

TEST_F(LaunchTest, ARelativeWritableFolderStillFindsTheSavedProfile) {
  writeWritable("config/user.voq", savedProfile("1"));
  const std::string before = fileBytes(userFile());
  // Worked out from the current directory, so it names the same folder only as long as that
  // directory does not change.
  const std::filesystem::path relative = std::filesystem::relative(writable);
  ASSERT_TRUE(relative.is_relative());
  engine::FileUtils::getInstance()->setWritablePath(relative.string());
  // Checked before the launch: the path is already absolute although a relative folder was given.
  EXPECT_EQ(std::filesystem::path(UserManager::getUserFilePath()), writable / "config/user.voq")
      << "the folder is kept absolute";
  launch();
  EXPECT_EQ(user()->getMoney(), 777);
  EXPECT_EQ(user()->getUserName(), "Zed");
  EXPECT_EQ(fileBytes(writable / "config/user.voq"), before) << "never seeded over";
}

TEST_F(LaunchTest, AMigrationWhoseWriteFailsKeepsTheSavedFileForTheNextLaunch) {
  writeWritable("config/user.voq", savedProfile("0"));
  const std::string before = fileBytes(userFile());
  // The failing files come in only once the saved profile is in place, because from here on no
  // complete write of the user file succeeds.
  useFiles(std::make_unique<FailingUserFileWrites>());
  launch();
  EXPECT_EQ(fileBytes(userFile()), before) << "the old file whole, never half a migration";
  EXPECT_EQ(user()->getMoney(), 777);
  // The carried money alone would look like a finished migration. The old version shows that the
  // profile in memory went back to what is on disk, so the next launch finds version "0" and tries
  // again.
  EXPECT_EQ(user()->getGameVersion(), "0") << "the profile holds what the file holds";

  // The next launch, with a working disk, migrates the same file.
  app.reset();
  // Also resets the search paths, to which the first launch had added the writable directory.
  useFiles(std::make_unique<engine::FileUtils>());
  freshLaunchManagers();
  launch();
  EXPECT_EQ(user()->getGameVersion(), "1");
  EXPECT_EQ(user()->getMoney(), 777);
  // The streak can only come from the old file, so the second launch really carried it over and
  // did not start fresh.
  EXPECT_EQ(user()->getWinContinusNum(), -3);
}

TEST_F(LaunchTest, TheLaunchMakesTheManagersReadiesThemAndRunsTheSplash) {
  EXPECT_EQ(GameManager::getExistingInstance(), nullptr);
  // Built here without launch(), to show that the constructor alone makes the managers, before
  // applicationDidFinishLaunching() readies them.
  app = std::make_unique<GameApplication>();
  EXPECT_NE(GameManager::getExistingInstance(), nullptr);
  EXPECT_NE(UserManager::getExistingInstance(), nullptr);
  EXPECT_NE(ChatManager::getExistingInstance(), nullptr);
  EXPECT_NE(EventLoggerManager::getExistingInstance(), nullptr);
  EXPECT_NE(AdsManager::getExistingInstance(), nullptr);
  app->initGLContextAttrs();
  const engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
  EXPECT_EQ(attrs.depthBits, 24);
  EXPECT_EQ(attrs.stencilBits, 8);
  EXPECT_EQ(attrs.multisamplingCount, 0);

  ASSERT_TRUE(app->applicationDidFinishLaunching());
  EXPECT_EQ(engine::Application::getWindowTitle(), GameApplication::kWindowTitle);
  engine::Director* director = engine::Director::getInstance();
  // One sixtieth of a second, compared as a float because the interval loses digits in the
  // conversion.
  EXPECT_FLOAT_EQ(static_cast<float>(director->getAnimationInterval()), 0.016666668f);
  EXPECT_EQ(director->getDesignResolutionSize().width, 1331.0f);
  EXPECT_EQ(director->getResolutionPolicy(), engine::ResolutionPolicy::NO_BORDER);
  EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().back(), writable.string() + "/")
      << "the writable directory comes last";
  // The logo is a frame of the splash sheet, so its texture holds the picture of the whole sheet
  // and can be compared with all of the sheet's pixels.
  const engine::SpriteFrame* logo =
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("studio_logo.png");
  ASSERT_NE(logo, nullptr);
  EXPECT_FALSE(logo->getTexture()->isPlaceholder());
  // A plain comparison inside EXPECT_TRUE, so that a failure does not print the pixel vectors.
  EXPECT_TRUE(logo->getTexture()->getPixels() == splashPicturePixels())
      << "the picture decoded ahead is the packaged sheet's, decrypted";
  EXPECT_FALSE(GameManager::getInstance()->getIAPConfigs().empty());
  EXPECT_TRUE(ChatManager::getInstance()->getChatLayerVisible());
  // The active time starts as the wall time of the launch; the time spent is the difference from
  // it, reported when the application goes.
  EXPECT_EQ(GameManager::getInstance()->getActiveTime(), static_cast<int64_t>(kStartWallTime));
  EXPECT_TRUE(AdsManager::getInstance()->getIsSetup());
  EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), nullptr) << "the splash does not register";

  // The splash becomes the running scene only with the next frame, so one has to pass before it is
  // looked up.
  step(kFrame);
  auto* splash = dynamic_cast<SplashScene*>(director->getRunningScene());
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->getSceneName(), "SplashScene");
}

TEST_F(LaunchTest, TheActiveTimeIsReportedWhenTheApplicationGoes) {
  launch();
  // Moves the test clock on by 600 seconds, the value the event must report, without waiting.
  engine::Clock::advance(600);
  // Events are handled on another thread. Without this wait, some from the launch could arrive
  // after the clearing and mix with those being counted.
  waitForAnalytics();
  services::analytics::clearRecorded();
  // Destroying the application sends the event, so it has to be waited for again before the
  // records are read.
  app.reset();
  waitForAnalytics();
  int found = 0;
  for (const auto& record : services::analytics::recorded()) {
    if (record.name != "active_time") continue;
    ++found;
    ASSERT_EQ(record.parameters.size(), 1u);
    EXPECT_EQ(record.parameters[0].name, "time");
    EXPECT_EQ(record.parameters[0].value.int64_value(), 600);
  }
  // Counted outside the loop, as a missing event would leave the checks inside it unrun.
  EXPECT_EQ(found, 1);
}

// A phone may end an app in the background without telling it: the saved profile is made durable as
// the game goes, not up to a flush interval later.
TEST_F(LaunchTest, GoingToTheBackgroundMakesTheSavedProfileDurableAtOnce) {
  launch();
  // The launch's own writes first.
  engine::syncPendingFiles();
  engine::setFileSyncInterval(std::chrono::hours(1));  // no background flush during the test
  std::vector<std::string> synced;
  engine::setFileSyncObserver([&synced](const std::string& path) { synced.push_back(path); });
  // The save itself goes through but is only waiting to be synced: with the interval at an hour,
  // the observer hears nothing until the application enters the background.
  user()->setMoney(user()->getMoney() + 5, UserManager::SAVE_LOCAL);
  EXPECT_TRUE(synced.empty());
  app->applicationDidEnterBackground();
  // The observer refers to a local vector and the interval applies to the whole process, so both
  // are put back before the test ends.
  engine::setFileSyncObserver(nullptr);
  engine::setFileSyncInterval(engine::kFileSyncInterval);
  // Other files may be synced along with it; only the user file is required.
  EXPECT_NE(std::find(synced.begin(), synced.end(), userFile()), synced.end());
}

namespace {

// A game scene and another scene, recording what the application asks of them.
class RecordingGameScene : public GameScene {
 public:
  ENGINE_CREATE_FUNC(RecordingGameScene)
  void onPause(bool byNetwork) override { calls.push_back(byNetwork ? "pause(net)" : "pause"); }
  // Like onPause(), this does not call GameScene's handler. A change in the scene's pause and
  // resume counts therefore comes from the application and not from the handlers.
  void onResume(bool byNetwork) override { calls.push_back(byNetwork ? "resume(net)" : "resume"); }
  std::vector<std::string> calls;
};

class RecordingScene : public BaseScene {
 public:
  ENGINE_CREATE_FUNC(RecordingScene)
  bool init() override { return BaseScene::init("RecordingScene", true); }
  void onBack(engine::Ref*) override {}
  void onPause(bool byNetwork) override { calls.push_back(byNetwork ? "pause(net)" : "pause"); }
  void onResume(bool byNetwork) override { calls.push_back(byNetwork ? "resume(net)" : "resume"); }
  std::vector<std::string> calls;
};

// Keeps only the operations whose name starts with pause or resume, in call order, so that
// starting or stopping music does not count.
std::vector<std::string> audioOps() {
  std::vector<std::string> ops;
  for (const auto& call : engine::AudioEngine::getRecorder()->calls()) {
    if (call.op.find("pause") == 0 || call.op.find("resume") == 0) ops.push_back(call.op);
  }
  return ops;
}

// Only the two lifecycle events, in the order they were recorded; other events may come between
// them without upsetting the comparison.
std::vector<std::string> lifecycleEvents() {
  std::vector<std::string> names;
  for (const auto& record : services::analytics::recorded()) {
    if (record.name == GameApplication::kBackgroundEvent ||
        record.name == GameApplication::kForegroundEvent) {
      names.push_back(record.name);
    }
  }
  return names;
}

}  // namespace

TEST_F(LaunchTest, BackgroundAndForegroundPauseAndResumeTheRegisteredSceneAndTheSound) {
  // The digits are the pause and resume counts the game scene starts with: 3 and 3, or 0 and 0.
  enum Kind { kGame33, kGame00, kOther, kNone };
  struct Case {
    const char* name;
    Kind scene;
    bool background;  // a background before the foreground
    // The counts expected after the moves; they are checked for game scenes only, so the other
    // rows hold zeros.
    int pauseCount, resumeCount;
    std::vector<std::string> calls;
  };
  // From 3/3, both moves give 4/4, while a foreground alone raises only the resume count, to 3/4.
  // A game scene is resumed even without a background before it; another scene is resumed only if
  // it was paused by one.
  const Case kCases[] = {
      {"game scene 3/3, both moves", kGame33, true, 4, 4, {"pause", "resume"}},
      {"game scene 3/3, foreground only", kGame33, false, 3, 4, {"resume"}},
      {"game scene 0/0, foreground only", kGame00, false, 0, 1, {"resume"}},
      {"another scene, both moves", kOther, true, 0, 0, {"pause", "resume"}},
      {"another scene, foreground only", kOther, false, 0, 0, {}},
      {"none, both moves", kNone, true, 0, 0, {}},
  };
  // These rounds never launch the application, so the profile behind the sound settings has to be
  // loaded here.
  user()->init();
  for (const Case& c : kCases) {
    // Each row runs with all four settings of music and sound, 24 rounds in all.
    for (const bool music : {true, false}) {
      for (const bool sound : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (music ? ", music on" : ", music off") +
                     (sound ? ", sound on" : ", sound off"));
        startup_test::freshManager<GameManager>();  // nothing registered
        app = std::make_unique<GameApplication>();
        user()->setMusicSetting(music);
        user()->setSoundSetting(sound);
        // The menu music plays; it is paused by the setting when music is off, as the game does, and
        // held by the system when the foreground comes without the background.
        engine::AudioEngine::stopBackgroundMusic();
        engine::AudioEngine::playBackgroundMusic("sound/background.mp3", true);
        // Only with music on and a background to come does the music start out playing; in the
        // other rounds the foreground finds it paused.
        if (!music || !c.background) engine::AudioEngine::pauseBackgroundMusic();

        // These references keep the scene alive for the whole round, as calls points into it. With
        // no scene both stay empty and calls stays null.
        engine::RefPtr<RecordingGameScene> game;
        engine::RefPtr<RecordingScene> other;
        std::vector<std::string>* calls = nullptr;
        if (c.scene == kGame33 || c.scene == kGame00) {
          game = RecordingGameScene::create();
          ASSERT_NE(game.get(), nullptr);
          const int count = c.scene == kGame33 ? 3 : 0;
          game->setPauseCount(count);
          game->setResumeCount(count);
          calls = &game->calls;
        } else if (c.scene == kOther) {
          other = RecordingScene::create();
          ASSERT_NE(other.get(), nullptr);
          calls = &other->calls;
        }
        // The scene registered itself in its set-up; only the handlers' own calls count.
        ASSERT_EQ(GameManager::getInstance()->getCurrentScene(),
                  game ? static_cast<engine::Scene*>(game.get()) : other.get());
        if (calls != nullptr) calls->clear();
        // Waits for the set-up's own events to be recorded and then drops them, so that only those
        // of the moves remain.
        waitForAnalytics();
        services::analytics::clearRecorded();
        // Drops the stop, play and pause calls made above; that pause would otherwise be taken for
        // one made by the application.
        engine::AudioEngine::getRecorder()->clear();

        if (c.background) {
          app->applicationDidEnterBackground();
          EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
          EXPECT_TRUE(app->getEnteredBackground());
        }
        // Called in every round, so half of the rows test a foreground that no background came
        // before.
        app->applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
        EXPECT_FALSE(app->getEnteredBackground());

        if (game) {
          EXPECT_EQ(game->getPauseCount(), c.pauseCount);
          EXPECT_EQ(game->getResumeCount(), c.resumeCount);
        }
        if (calls != nullptr) {
          EXPECT_EQ(*calls, c.calls);
        }

        std::vector<std::string> expectedAudio;
        // Music comes before effects, and each is touched only if its setting is on. The pauses
        // need a background, but the resumes are expected without one too, since the system may
        // have held the sound.
        if (c.background && music) expectedAudio.push_back("pauseMusic");
        if (c.background && sound) expectedAudio.push_back("pauseEffects");
        if (music) expectedAudio.push_back("resumeMusic");
        if (sound) expectedAudio.push_back("resumeEffects");
        EXPECT_EQ(audioOps(), expectedAudio);
        // Music that the player turned off must stay paused after the return.
        EXPECT_EQ(engine::AudioEngine::isBackgroundMusicPaused(), !music);

        waitForAnalytics();
        std::vector<std::string> expectedEvents;
        if (c.background) expectedEvents.push_back(GameApplication::kBackgroundEvent);
        expectedEvents.push_back(GameApplication::kForegroundEvent);
        EXPECT_EQ(lifecycleEvents(), expectedEvents);
        // The application goes before the next round replaces the GameManager it was working with.
        app.reset();
      }
    }
  }
}
