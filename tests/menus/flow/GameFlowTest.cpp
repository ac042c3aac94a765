// GameFlowTest.cpp - the game as a player starts it: the real launch on the headless Director against
// the local server (its clock in the leaderboard window), through the splash and the loading to the
// main menu, the first-run name, a classic level played by its hint pairs and back to the menu.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "classic/ClassicEndScreenLayer.h"
#include "classic/ClassicGameScene.h"
#include "classic/ClassicWinScene.h"
#include "engine/base/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "manager/EncryptManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/LeaderboardManager.h"
#include "menus/LoadingScene.h"
#include "menus/MainMenuScene.h"
#include "menus/RenamingPopup.h"
#include "menus/SplashScene.h"
#include "services/analytics/Analytics.h"
#include "services/app/App.h"
#include "services/database/Database.h"
#include "support/LocalServerFixture.h"
#include "support/ScreenTest.h"
#include "tools/localserver/LocalServer.h"
#include "ui/CommonPopup.h"
#include "utils/HexToBinary.h"
#include "versus/BetMoneyPopup.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"
#include "versus/SoloResultScene.h"

namespace {

using namespace std::chrono_literals;
using M = MainMenuScene;

// Brings up everything the launch needs around one long test: a server of its own with a set
// clock, fresh managers, and process-wide flags put back to their first-run state. The test then
// drives the scenes by touch and compares three places after each game: the screen, the user file
// and the server's record.
class GameFlowTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters in this buffer, so the string must be
    // writable and holds the final path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "game-flow-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    serverDir_ = pattern;
    // The clock given below returns one fixed instant on every call. It is 08:00 UTC, hence 15:00
    // at UTC+7, and stays there however long the test runs.
    localserver::Options options;
    options.dataDir = serverDir_;
    // 15:00 in Ho Chi Minh City: the leaderboard window is open for the first download.
    options.clock = [] { return std::chrono::system_clock::from_time_t(1'798'531'200); };
    server_ = std::make_unique<localserver::LocalServer>(options);
    ASSERT_TRUE(server_->start()) << server_->startError();
    engine::Settings& s = engine::settings();
    // All five hosts point at the local server, so the launch needs no network. They are set
    // before the base set-up because the database client takes its host when the app object is
    // made.
    s.databaseHost = s.functionsHost = s.timeZoneHost = s.storeHost = s.pictureHost = server_->url();
    s.startupRequestTimeoutMs = 3000;
    // The process's app object talks to the shared server; this run's follows the settings above.
    delete services::App::GetInstance();

    ScreenTest::SetUp();
    engine::Application::resetForTests();
    LanguageManager::getInstance()->setCurrentLanguage("en");
    engine::AudioEngine::setBackend(nullptr);
    services::analytics::clearRecorded();
    EventLoggerManager::getInstance()->init();
    // Held in optionals so that TearDown can choose the moment and the order in which they go.
    leaderboards_.emplace();
    chat_.emplace();
    ads_.emplace();
    ChatManager::getInstance()->init();
    // These flags belong to the process, so without the reset an earlier test could change how
    // this launch runs.
    SplashScene::resetProcessFlags();
    LoadingScene::resetProcessFlags();
    // A fixed seed makes the draws from this generator repeat from run to run.
    engine::seedRandom(5);
    engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);

    // Two players already on the server, for both leaderboards.
    helper_ = services::database::Database::Connect(server_->url());
    // Linh leads by score, 90,000 to 100, and Khoa by money, 700,000 to 5,000. Each leaderboard
    // thus has a different first row, and a tab that changes nothing is noticed.
    putUser("bot1", "Linh", 5000, 90000);
    putUser("bot2", "Khoa", 700000, 100);
  }
  void TearDown() override {
    // The order follows who uses whom: pending writes go out while client and server live, scenes
    // go before the managers they call, and the server stops only after the app object and the
    // helper's connection are gone.
    if (services::App::GetInstance() != nullptr) flushGameDatabase();
    engine::Director::getInstance()->resetForTests();
    ads_.reset();
    chat_.reset();
    leaderboards_.reset();
    // The launch turns decryption on for the whole process, so it is switched off for the tests
    // that follow.
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
    ScreenTest::TearDown();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::AnimationCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    HelperManager::resetSourceListForTests();
    engine::HttpClient::destroyInstance();
    engine::Application::resetForTests();
    services::analytics::Terminate();
    delete services::App::GetInstance();
    services::analytics::clearRecorded();
    helper_.reset();
    server_->stop();
    engine::resetSettings();
    // With an error code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(serverDir_, ignored);
  }

  // Writes through a client of its own and waits up to ten seconds for the server's answer, so the
  // record is stored before the game downloads the leaderboards.
  void putUser(const std::string& id, const std::string& name, int64_t money, int64_t score) {
    services::Variant::Map user;
    user["name"] = services::Variant(name);
    user["money"] = services::Variant(money);
    user["score"] = services::Variant(score);
    user["avatar"] = services::Variant(std::string("0|3"));
    ASSERT_TRUE(helper_->GetReference(("users/" + id).c_str()).SetValue(services::Variant(user)).Wait(10s));
  }
  static void flushGameDatabase() { servertest::flushGameDatabase(); }
  // This test's own server: its clock is set for the leaderboard window.
  std::map<std::string, services::Variant> leavesUnder(const std::string& node) const {
    return servertest::leavesOf(server_->tree(), node);
  }

  // What the launch does: the splash's own sheet under decryption, then the splash as first scene.
  static void launch() {
    loadSplashSheet();
    engine::Scene* splash = SplashScene::createScene();
    ASSERT_NE(splash, nullptr);
    engine::Director::getInstance()->runWithScene(splash);
    step(testsupport::kFrameSeconds);
  }
  template <class T>
  static T* running() {
    return dynamic_cast<T*>(engine::Director::getInstance()->getRunningScene());
  }
  static rapidjson::Document storedUser() { return UserManager::getInstance()->loadUserData(); }

  std::filesystem::path serverDir_;
  std::unique_ptr<localserver::LocalServer> server_;
  std::unique_ptr<services::database::Database> helper_;
  std::optional<ScopedInstance<LeaderboardManager>> leaderboards_;
  std::optional<ScopedInstance<ChatManager>> chat_;
  std::optional<ScopedInstance<AdsManager>> ads_;
};

// Plays every hint pair by touch until the board is cleared; false on a stuck board.
bool playToTheEnd(ClassicGameScene* scene) {
  GameBoard* board = scene->getGameBoard();
  // The limit of 200 keeps a board that never empties from looping forever. The final isFinished()
  // then returns false for it.
  for (int pairs = 0; pairs < 200 && !board->isFinished(); ++pairs) {
    // Asked for again after each pair, since removing tiles changes which pairs can be played.
    // Anything but two cells means that no move is left.
    const std::vector<int> pair = board->getSuggestZunkel();
    if (pair.size() != 2) return false;
    for (int cell : pair) {
      engine::Node* button = scene->getTileButton(cell);
      if (button == nullptr ||
          !testsupport::SceneDriver::tapAt(engine::EventDispatcher::worldCenterOf(button)))
        return false;
    }
    // A frame between pairs lets the board act on the touches before the next hint is read.
    testsupport::SceneDriver::step(testsupport::kFrameSeconds);
  }
  return board->isFinished();
}

TEST_F(GameFlowTest, FromTheSplashThroughTheFirstNameAClassicLevelAndAVersusMatchBackToTheMenu) {
  launch();
  ASSERT_NE(running<SplashScene>(), nullptr);
  // The limits here and below are upper bounds; each wait ends as soon as its scene is running.
  ASSERT_TRUE(runUntil([] { return running<LoadingScene>() != nullptr; }, 30.0)) << "the splash leaves";
  ASSERT_TRUE(runUntil([] { return running<M>() != nullptr; }, 60.0)) << "the loading leaves";
  M* menu = running<M>();
  EXPECT_TRUE(BaseScene::isInternetConnected()) << "the time service answered";

  // The first run: the name must be chosen in the renaming popup above everything.
  RenamingPopup* renaming = nullptr;
  for (engine::Node* child : menu->getChildren())
    if (auto* popup = dynamic_cast<RenamingPopup*>(child)) renaming = popup;
  ASSERT_NE(renaming, nullptr);
  EXPECT_EQ(renaming->getLocalZOrder(), M::kRenamingZ);
  // Without a back button the player cannot leave the popup unnamed.
  EXPECT_FALSE(shown(RenamingPopup::kBackButton));
  step(1.0);
  find<engine::ui::EditBox>(RenamingPopup::kEditBox)->setText("Mira");
  ASSERT_TRUE(tap(RenamingPopup::kOkButton));
  step(testsupport::kFrameSeconds);
  EXPECT_EQ(find(RenamingPopup::kEditBox), nullptr);
  EXPECT_EQ(textOf(M::kNameLabel), "Mira");

  // The downloaded leaderboard, best first.
  auto* rows = find<engine::ui::ListView>(M::kLeaderboardList);
  ASSERT_NE(rows, nullptr);
  // At least two and not exactly two, since the new player may be listed as well.
  ASSERT_GE(rows->getItems().size(), 2u);
  EXPECT_EQ(rows->getItems()[0]->getChildByName<engine::Label>(M::kRowPlayerName)->getString(), "Linh");
  ASSERT_TRUE(tap(M::kMoneyTab));
  // The first item is read again because the tab fills the same list with other rows.
  EXPECT_EQ(rows->getItems()[0]->getChildByName<engine::Label>(M::kRowPlayerName)->getString(), "Khoa");

  // The classic button at level 0 opens the level at once; its pairs clear it.
  const int64_t money = UserManager::getInstance()->getMoney();
  ASSERT_TRUE(tap(M::kClassicButton));
  step(testsupport::kFrameSeconds);
  ClassicGameScene* level = running<ClassicGameScene>();
  ASSERT_NE(level, nullptr);
  // The hint button marks the end of the level's opening; touches before that could miss the
  // board.
  ASSERT_TRUE(stepUntil([] { return shown(ClassicGameScene::kHintButton); }, 10.0));
  ASSERT_TRUE(playToTheEnd(level));
  ASSERT_TRUE(stepUntil([] { return running<ClassicWinScene>() != nullptr; }, 3.0));
  ASSERT_TRUE(stepUntil([] { return shown(ClassicEndScreenLayer::kBackButton); }, 30.0));
  ASSERT_TRUE(tap(ClassicEndScreenLayer::kBackButton));
  // Leaving asks for confirmation first, and the half second lets that popup come in before its
  // button is tapped.
  step(0.5);
  ASSERT_TRUE(tap("okButton"));
  step(testsupport::kFrameSeconds);
  M* again = running<M>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, menu);
  EXPECT_EQ(textOf(M::kNameLabel), "Mira");
  // The label is shortened, so a small error could hide in it. The exact sum is compared below in
  // the file and on the server.
  EXPECT_EQ(textOf(M::kMoneyLabel), HelperManager::convertMoneyIntToStringKMB(money + 100));

  // The user file and the server's record agree.
  flushGameDatabase();
  const rapidjson::Document doc = storedUser();
  const std::string id = UserManager::getInstance()->getUserID();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(std::string(doc["user"]["name"].GetString()), "Mira");
  EXPECT_EQ(doc["user"]["money"].GetInt64(), money + 100);
  EXPECT_EQ(doc["user"]["classic"]["currentLevel"].GetInt(), 1);
  const auto record = leavesUnder("users");
  EXPECT_EQ(std::string(record.at("users/" + id + "/name").string_value()), "Mira");
  EXPECT_EQ(record.at("users/" + id + "/money").int64_value(), money + 100);
  EXPECT_EQ(record.at("users/" + id + "/score").int64_value(), doc["user"]["score"].GetInt64());
  EXPECT_EQ(UserManager::getInstance()->getStartGameFee(), 0);

  // The time-versus button, the lowest stake, the search (which may find nobody: then again), the
  // match to its result, and back to the menu.
  const int64_t before = UserManager::getInstance()->getMoney();
  const int wins = UserManager::getInstance()->getWinNum();
  // Holds a reference, because the condition below still calls the match after the result scene
  // may have replaced it.
  engine::RefPtr<GameScene> match;
  for (int attempt = 0; attempt < 5 && !match; ++attempt) {
    ASSERT_NE(running<M>(), nullptr);
    ASSERT_TRUE(tap(M::kSoloTimeButton));
    step(1.0);
    ASSERT_TRUE(tap(BetMoneyPopup::kOkButton));
    step(testsupport::kFrameSeconds);
    ASSERT_NE(running<FindingScene>(), nullptr);
    EXPECT_EQ(MatchStake::chosen(), BetMoneyPopup::kStakes[0]);
    // A search ends in a match or back in the menu. In the second case match stays null and the
    // loop taps through the stake popup again, up to five times.
    ASSERT_TRUE(runUntil([] { return running<GameScene>() != nullptr || running<M>() != nullptr; }, 120.0));
    match = running<GameScene>();
  }
  ASSERT_TRUE(match) << "a search found an opponent";
  EXPECT_EQ(match->getGameMode(), SOLO_TIME_MODE);
  ASSERT_TRUE(stepUntil(
      [&] {
        // Nobody plays this side's board. Once the side passed as false has finished and the
        // give-up button is shown, giving up brings the match to its result.
        if (match->isSideFinished(false) && shown(GameScene::kUserGiveUpButton))
          tap(GameScene::kUserGiveUpButton);
        return running<SoloResultScene>() != nullptr;
      },
      600.0));
  EXPECT_EQ(MatchStake::atRisk(), 0) << "the result settled the stake";
  ASSERT_TRUE(stepUntil([] { return shown(SoloResultLayer::kMenuButton); }, 30.0));
  ASSERT_TRUE(tap(SoloResultLayer::kMenuButton));
  step(testsupport::kFrameSeconds);
  ASSERT_NE(running<M>(), nullptr);
  EXPECT_EQ(find(CommonPopup::kOkButton), nullptr) << "a settled match is not charged again";

  // The winner is not fixed, so it is read from the win count. The money then has to differ by
  // exactly one lowest stake, up for a win and down otherwise.
  const bool won = UserManager::getInstance()->getWinNum() == wins + 1;
  const int64_t after = before + (won ? 1 : -1) * BetMoneyPopup::kStakes[0];
  EXPECT_EQ(UserManager::getInstance()->getMoney(), after);
  EXPECT_EQ(textOf(M::kMoneyLabel), HelperManager::convertMoneyIntToStringKMB(after));
  flushGameDatabase();
  const rapidjson::Document settled = storedUser();
  EXPECT_EQ(settled["user"]["money"].GetInt64(), after);
  EXPECT_EQ(settled["user"]["matchStake"].GetInt64(), 0);
  const auto server = leavesUnder("users");
  EXPECT_EQ(server.at("users/" + id + "/money").int64_value(), after);
  // The server may have no fee entry at all, so it is looked up with find() and must be zero only
  // where it exists.
  const auto fee = server.find("users/" + id + "/startGameFee");
  if (fee != server.end()) {
    EXPECT_EQ(fee->second.int64_value(), 0);
  }
  EXPECT_EQ(std::string(server.at("users/" + id + "/name").string_value()), "Mira");
}

}  // namespace
