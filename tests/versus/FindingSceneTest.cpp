// FindingSceneTest.cpp - the opponent search on the real Director: the made-up opponent, the search
// draw, the reveal and its timing, the hand-over to the match, the failure paths and the background.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "engine/base/Random.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Director.h"
#include "manager/GameManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "support/LocalServerFixture.h"
#include "support/ScreenTest.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/VersusOutsideCalls.h"

namespace {

using testsupport::kFrameSeconds;

// The game configuration's bots and opponent names, as a test sets them.
class ConfiguredOpponents : public GameManager {
 public:
  // Returned by copy at each call, so a test can change either list up to the moment it creates
  // its scene.
  std::vector<CommonUserInfor> bots;
  std::vector<std::string> names;
  std::vector<CommonUserInfor> getFacebookAIers() const override { return bots; }
  std::vector<std::string> getAINames() const override { return names; }
};

// The draws of generateAI for an opponent from the AI names, then the search draw.
struct NamedDraws {
  // Counts from 0 in the list of names, so 1 is the second name.
  double nameIndex = 0;
  double avatar = 3;
  double moneyShare = 0.5;  // <= 0.7: four to six times the player's money
  // How many further purses are added to the player's own: 3 gives 20000 + 3 * 20000 = 80000.
  double factor = 3;
  double score = 500;
  // Above 10 the search goes on; 10 or less makes it fail.
  double search = 50;
  // The order is that of the draws themselves. The leading 0.9 is above 0.75 and so picks a name
  // over a bot. A bot takes no avatar draw, and a search without configured names takes no name
  // draw, so those scripts are one value shorter and are written out in their tests.
  std::vector<double> script() const { return {0.9, nameIndex, avatar, moneyShare, factor, score, search}; }
};

class FindingSceneTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadGameSheets();
    auto config = std::make_unique<ConfiguredOpponents>();
    // Taken before the move, because the pointer is the only way left to reach the configuration
    // afterwards.
    opponents = config.get();
    opponents->names = {"Lan", "Hùng"};
    scopedConfig.emplace(std::move(config));
    engine::scriptRandom({});
    // Draws outside a script then repeat from run to run.
    engine::seedRandom(7);
    engine::AudioEngine::setBackend(nullptr);
    VersusOutsideCalls::record() = {};
    // Stands in for the main menu, so that a failed search has a scene to go to.
    VersusOutsideCalls::setMainMenuFactory([] { return engine::Scene::create(); });
    // A purse of 20000 and a stake of 5000 are what the money checks below count from.
    user()->setMoney(20000, UserManager::SAVE_LOCAL);
    MatchStake::choose(5000);
  }
  void TearDown() override {
    VersusOutsideCalls::setMainMenuFactory(nullptr);
    engine::scriptRandom({});
    engine::Director::getInstance()->end();
    // end() is carried out by the next pass of the main loop, so one more is run here.
    engine::Director::getInstance()->mainLoop(kFrameSeconds);
    // Only after the scenes have gone, since they may still ask the configuration. From here on
    // opponents points to nothing.
    scopedConfig.reset();
    ScreenTest::TearDown();
  }
  static UserManager* user() { return UserManager::getInstance(); }
  static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

  FindingScene* startSearch(const std::vector<double>& draws, GAME_MODE mode = SOLO_TIME_MODE) {
    // The opponent and the search result are drawn while the scene is being created, so the script
    // has to be in place first.
    engine::scriptRandom(draws);
    FindingScene* scene = FindingScene::createScene(mode);
    EXPECT_EQ(engine::scriptedRandomLeft(), 0u) << "the set-up draws exactly the scripted values";
    // Values left over after a mismatch would otherwise steer later draws.
    engine::scriptRandom({});
    // A test may search several times: the first scene starts the Director and later ones replace
    // the running scene.
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr)
      director->runWithScene(scene);
    else
      director->replaceScene(scene);
    // The scene becomes the running one in this frame, so later steps count from one frame into
    // the search.
    step(kFrameSeconds);
    return scene;
  }
  // The opponent card's labels show something other than the waiting dots.
  static bool revealed() { return textOf(FindingScene::kAIPlayerNameLabel) != "..."; }
  // Expected texts come from the language table, so a change of wording does not break the tests.
  std::string text(const char* key) const { return LanguageManager::getInstance()->getStringForKey(key); }

  // Owned by scopedConfig and valid only while that is set.
  ConfiguredOpponents* opponents = nullptr;
  // Optional, so that teardown can put the configuration away at a chosen moment and not only when
  // the fixture is destroyed.
  std::optional<ScopedInstance<GameManager>> scopedConfig;
};

TEST_F(FindingSceneTest, AnOpponentFromTheNamesIsRevealedAtFiveSecondsAndTheMatchStartsTwoSecondsLater) {
  NamedDraws draws;
  draws.nameIndex = 1;
  draws.avatar = 6;
  draws.score = 731;
  FindingScene* scene = startSearch(draws.script(), SOLO_SCORE_MODE);
  EXPECT_EQ(scene->getOpponent().name, "Hùng");
  EXPECT_FALSE(scene->getOpponent().avatar.useSocialPicture);
  EXPECT_EQ(scene->getOpponent().avatar.index, 6);
  // The factor is left at 3, so three purses are added to the player's own.
  EXPECT_EQ(scene->getOpponent().money, 20000 * 4);
  EXPECT_EQ(scene->getOpponent().score, 731);
  EXPECT_TRUE(scene->isAvatarReady()) << "no social id: no picture to wait for";
  EXPECT_EQ(textOf(FindingScene::kModeLabel), text("STR_MM_SOLO_SCORE_BUTTON"));
  EXPECT_EQ(textOf(FindingScene::kUserMoneyLabel), "20K");

  step(4.8);
  EXPECT_FALSE(revealed()) << "the first tick with 5 s comes at 5 s";
  // About 5.2 s in all, just past the tick at 5 s.
  step(0.4);
  ASSERT_TRUE(revealed());
  EXPECT_EQ(textOf(FindingScene::kAIPlayerNameLabel), "Hùng");
  EXPECT_EQ(textOf(FindingScene::kAIMoneyLabel), "80K");
  EXPECT_EQ(textOf(FindingScene::kAIScoreLabel), "731");
  // The search clock stops with the reveal; the hand-over runs on its own delay.
  EXPECT_FALSE(scene->isScheduled(FindingScene::kUpdateTimerKey));

  // The record's own two draws, the strength draw, then the hint and shuffle counts.
  engine::scriptRandom({0, 0, 9, 100, 37});
  // About 6.9 s in all, just short of the two seconds after the reveal.
  step(1.7);
  EXPECT_EQ(running(), scene);
  step(0.4);
  // The cast gives null for any other scene, and the check below stops the test before it is used.
  auto* match = dynamic_cast<GameScene*>(running());
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->getGameMode(), SOLO_SCORE_MODE);
  // The opponent reaches the match through the user manager, so what is stored there is what the
  // match will play against.
  const AIPlayer stored = user()->getAIPlayer();
  EXPECT_EQ(stored.name, "Hùng");
  EXPECT_EQ(stored.money, 80000);
  EXPECT_EQ(stored.hintItemNum, 100);
  EXPECT_EQ(stored.shuffleItemNum, 37);
  EXPECT_EQ(MatchStake::chosen(), 5000) << "the stake goes on to the match";
  EXPECT_EQ(MatchStake::atRisk(), 0) << "and is at risk only from the match's start";
}

TEST_F(FindingSceneTest, TheOpponentsItemCountsComeFromTheSmallRangeEightTimesInTen) {
  struct Case {
    double strength;
    double hint;
    double shuffle;
    int hintWanted;
    int shuffleWanted;
  };
  // Up to 8 both counts are held to 20, so a draw of 100 becomes 20 and 15 stays. At 9 and 10 they
  // may go up to 100, so 64 stays 64.
  const Case cases[] = {
      {8, 100, 15, 20, 15}, {1, 0, 100, 0, 20}, {9, 100, 100, 100, 100}, {10, 64, 0, 64, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    // From the second case on this replaces the match that the previous case started.
    startSearch(NamedDraws{}.script());
    step(5.2);
    ASSERT_TRUE(revealed());
    // Set after the reveal, so that nothing drawn during the search can use these values up. The
    // first two are taken before the strength draw.
    engine::scriptRandom({0, 0, c.strength, c.hint, c.shuffle});
    step(2.0);
    ASSERT_NE(dynamic_cast<GameScene*>(running()), nullptr);
    EXPECT_EQ(user()->getAIPlayer().hintItemNum, c.hintWanted);
    EXPECT_EQ(user()->getAIPlayer().shuffleItemNum, c.shuffleWanted);
  }
}

TEST_F(FindingSceneTest, TheSearchDrawFailsAtTenAndProceedsAtEleven) {
  NamedDraws draws;
  draws.search = 11;
  // One above the limit: the timer runs on and the search continues.
  FindingScene* found = startSearch(draws.script());
  EXPECT_TRUE(found->isScheduled(FindingScene::kUpdateTimerKey));

  draws.search = 10;
  // These counters are not reset here, so the test compares them with their values from before the
  // failure.
  const int64_t losses = user()->getLossNum();
  const int exits = VersusOutsideCalls::getExitInterstitialAdsCount();
  FindingScene* failed = startSearch(draws.script());
  // A failed draw is settled at creation, so the search clock is not running at all.
  EXPECT_FALSE(failed->isScheduled(FindingScene::kUpdateTimerKey));
  // The message waits for 5 s even so: none at 4.9 s, one at 5.1 s.
  step(4.9);
  EXPECT_EQ(VersusOutsideCalls::record().toasts, 0);
  step(0.2);
  EXPECT_EQ(VersusOutsideCalls::record().toasts, 1);
  EXPECT_EQ(VersusOutsideCalls::record().lastToast, text("STR_CANNOT_FOUND_COMPETIOR"));
  EXPECT_FALSE(revealed()) << "the opponent is never shown";
  // Three seconds after the message the scene is left: still there at 7.9 s, gone at 8.1 s.
  step(2.8);
  EXPECT_EQ(running(), failed);
  step(0.2);
  // Only the address is compared, as the old scene may already be destroyed.
  EXPECT_NE(running(), failed);
  EXPECT_EQ(VersusOutsideCalls::record().mainMenus, 1);
  EXPECT_EQ(VersusOutsideCalls::record().interstitials, 1);
  // The exit counter rises by one along with the single advertisement recorded above.
  EXPECT_EQ(VersusOutsideCalls::getExitInterstitialAdsCount(), exits + 1);
  EXPECT_EQ(MatchStake::chosen(), 0) << "the stake is dropped";
  EXPECT_EQ(MatchStake::atRisk(), 0);
  EXPECT_EQ(user()->getMoney(), 20000) << "and nothing is charged";
  EXPECT_EQ(user()->getLossNum(), losses);
}

TEST_F(FindingSceneTest, TheOpponentsMoneyAndBestScoreStayInTheirRanges) {
  struct Case {
    const char* name;
    int64_t money;
    double share;
    double factor;
    double score;
    int64_t moneyWanted;
    int64_t scoreWanted;
  };
  const int64_t max = std::numeric_limits<int64_t>::max();
  const Case cases[] = {
      {"low share, lowest factor", 20000, 0.7, 0, 0, 80000, 50},
      {"low share, highest factor", 20000, 0.2, 9, 2000, 120000, 1000},
      {"high share, lowest factor", 20000, 0.71, 0, 50, 100000, 50},
      {"high share, highest factor", 20000, 0.99, 8, 999, 180000, 999},
      {"a huge purse stops at the limit", max / 2, 0.99, 8, 100, max, 100},
  };
  // A share up to 0.7 adds three to five purses and a higher one four to eight, and factors
  // outside are pulled to the nearer limit. So 0.2 with 9 gives 20000 * 6, and 0.71 with 0 gives
  // 20000 * 5. Scores are held to 50 to 1000 in the same way.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nine times half the largest int64_t would overflow; the result has to stop at the maximum
    // and not turn negative.
    user()->setMoney(c.money, UserManager::SAVE_LOCAL);
    // Set before the search, because the opponent's money is worked out from the purse during
    // creation.
    FindingScene* scene = startSearch({0.9, 0, 1, c.share, c.factor, c.score, 50});
    EXPECT_EQ(scene->getOpponent().money, c.moneyWanted);
    EXPECT_EQ(scene->getOpponent().score, c.scoreWanted);
  }
}

TEST_F(FindingSceneTest, ABotIsChosenThreeTimesInFourAndKeepsAllButItsMoney) {
  CommonUserInfor bot;
  bot.name = "Bot Thảo";
  bot.socialId = "bot_1234";
  bot.avatar = Avatar{true, 2};
  bot.money = 7;
  bot.score = 3;
  // The empty entry in front shows that the draw really selects: index 1 has to give the second
  // bot.
  opponents->bots = {CommonUserInfor{}, bot};
  // Its picture is already cached.
  const std::filesystem::path folder = GameManager::getAvatarFolder();
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // search looks for it. Its three bytes are no picture; being there is enough for the avatar to
  // count as ready.
  std::ofstream(folder / "bot_1234.png") << "png";

  // 0.75 itself still belongs to the bots. Then follow the bot's index, share, factor, score and
  // the search draw.
  FindingScene* scene = startSearch({0.75, 1, 0.5, 4, 400, 50});
  EXPECT_EQ(scene->getOpponent().name, "Bot Thảo");
  EXPECT_EQ(scene->getOpponent().socialId, "bot_1234");
  EXPECT_TRUE(scene->getOpponent().avatar.useSocialPicture);
  // Four purses on top of the player's own; the configured 7 plays no part.
  EXPECT_EQ(scene->getOpponent().money, 20000 * 5) << "a bot's configured money is replaced";
  // The configured score of 3 is replaced as well.
  EXPECT_EQ(scene->getOpponent().score, 400);
  EXPECT_TRUE(scene->isAvatarReady());
  step(5.2);
  EXPECT_TRUE(revealed());

  // Above three in four the names are used, bots or not.
  FindingScene* named = startSearch({0.76, 0, 2, 0.5, 3, 100, 50});
  EXPECT_EQ(named->getOpponent().name, "Lan");
  // No social id, so nothing of the bot is mixed into a named opponent.
  EXPECT_TRUE(named->getOpponent().socialId.empty());
}

TEST_F(FindingSceneTest, WithoutConfiguredNamesTheOpponentTakesTheFixedName) {
  opponents->names.clear();
  // With an empty list no name is drawn, so the avatar's 4 follows the 0.9 directly.
  FindingScene* scene = startSearch({0.9, 4, 0.5, 3, 100, 50});
  EXPECT_EQ(scene->getOpponent().name, text("STR_DEFAULT_AI_NAME"));
  // Guards the check above, which would also hold if both texts were empty.
  EXPECT_FALSE(scene->getOpponent().name.empty());
  EXPECT_EQ(scene->getOpponent().avatar.index, 4);
}

TEST_F(FindingSceneTest, APictureThatNeverArrivesGivesUpAtNinetySeconds) {
  CommonUserInfor bot;
  bot.name = "Bot";
  bot.socialId = "nobody_here";
  bot.avatar = Avatar{true, 1};
  opponents->bots = {bot};
  // The settings are shared by the process, so the real host is kept and put back once the scene
  // has been created.
  const std::string host = engine::settings().pictureHost;
  engine::settings().pictureHost = "http://127.0.0.1:1";  // refused: a failed reply
  FindingScene* scene = startSearch({0.1, 0, 0.5, 3, 100, 50});
  engine::settings().pictureHost = host;
  // A social id without a cached picture makes the search wait.
  EXPECT_FALSE(scene->isAvatarReady());
  // The reply comes in real time while step() plays game time, so the network gets a real pause
  // first.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  step(88.0);  // the refused reply came back in the first frames and changed nothing
  EXPECT_FALSE(scene->isAvatarReady());
  // Well past the usual 5 s: the reveal needs the picture as well as the time.
  EXPECT_FALSE(revealed());
  EXPECT_TRUE(scene->isScheduled(FindingScene::kUpdateTimerKey));
  // Brings the search to just over 90 s.
  step(2.1);
  EXPECT_FALSE(scene->isScheduled(FindingScene::kUpdateTimerKey)) << "the 90 s tick gives up";
  // Giving up follows the same path as a failed draw: the message, then three seconds later the
  // menu, with the stake dropped.
  step(5.0);
  EXPECT_EQ(VersusOutsideCalls::record().toasts, 1);
  step(3.0);
  EXPECT_NE(running(), scene);
  EXPECT_EQ(MatchStake::chosen(), 0);
}

TEST_F(FindingSceneTest, ABotsPictureIsDownloadedIntoTheCacheAndThenRevealed) {
  CommonUserInfor bot;
  bot.name = "Bot Pic";
  bot.socialId = "bot_picture_1";
  bot.avatar = Avatar{true, 1};
  opponents->bots = {bot};
  const std::string host = engine::settings().pictureHost;
  engine::settings().pictureHost = servertest::server().url();  // its picture service
  // With a file from an earlier run nothing would be downloaded, and the test would pass without
  // trying it.
  ASSERT_FALSE(std::filesystem::exists(GameManager::getAvatarPath("bot_picture_1"))) << "not cached yet";
  FindingScene* scene = startSearch({0.1, 0, 0.5, 3, 100, 50});
  engine::settings().pictureHost = host;
  // Waits for the reply for up to ten seconds instead of a fixed time.
  ASSERT_TRUE(runUntil([scene] { return scene->isAvatarReady(); }, 10.0)) << "the reply arrives";
  // The picture has to be there before the reveal is due, so that the wait below tests the
  // reveal's own moment and not a late picture.
  ASSERT_LT(scene->getSearchSeconds(), FindingScene::kRevealAfter);
  EXPECT_TRUE(std::filesystem::exists(GameManager::getAvatarPath("bot_picture_1"))) << "saved as PNG";
  EXPECT_TRUE(stepUntil([] { return revealed(); }, 6.0));
  EXPECT_EQ(textOf(FindingScene::kAIPlayerNameLabel), "Bot Pic");
}

TEST_F(FindingSceneTest, AnIdThatCannotNameAFileIsShownWithoutPicture) {
  CommonUserInfor bot;
  bot.name = "Bot";
  // Joined to the cache folder this would name a path outside it.
  bot.socialId = "../../user";
  bot.avatar = Avatar{true, 1};
  opponents->bots = {bot};
  FindingScene* scene = startSearch({0.1, 0, 0.5, 3, 100, 50});
  // Ready at once although the avatar asks for a social picture, so the search does not wait for
  // one.
  EXPECT_TRUE(scene->isAvatarReady());
  step(5.2);
  EXPECT_TRUE(revealed());
}

TEST_F(FindingSceneTest, TheStakePlateShowsDigitsUpTo9999AndTheShortFormAbove) {
  // The stake must be chosen before the scene is made, since the plate shows it from the start.
  MatchStake::choose(9999);
  startSearch(NamedDraws{}.script());
  EXPECT_EQ(textOf(FindingScene::kStakeLabel), "9999");
  EXPECT_EQ(textOf(FindingScene::kModeLabel), text("STR_MM_SOLO_TIME_BUTTON"));
  // The first amount in the short form, one above the last in digits.
  MatchStake::choose(10000);
  startSearch(NamedDraws{}.script());
  EXPECT_EQ(textOf(FindingScene::kStakeLabel), "10K");
}

TEST_F(FindingSceneTest, TheSearchPlaysItsMusicAndLeavingRestartsTheMenuMusic) {
  engine::RecordingAudioBackend& audio = *engine::AudioEngine::getRecorder();
  FindingScene* scene = startSearch(NamedDraws{}.script());
  // back() on an empty list is undefined, so the test stops here if nothing was played.
  ASSERT_FALSE(audio.calls().empty());
  EXPECT_EQ(audio.calls().back().path, "sound/finding_music.mp3");
  // From here on only the calls made by leaving are in the list.
  audio.clear();
  engine::Director::getInstance()->replaceScene(engine::Scene::create());
  // The scene change needs a frame to take effect; the second leaves room for what follows it.
  step(kFrameSeconds * 2);
  EXPECT_NE(running(), scene);
  // The menu's track is not named here: any music whose path lacks "finding" counts.
  bool menuMusic = false;
  for (const engine::AudioCall& call : audio.calls())
    if (call.op == "playMusic" && call.path.find("finding") == std::string::npos) menuMusic = true;
  EXPECT_TRUE(menuMusic);
}

TEST_F(FindingSceneTest, TheCardsSlideInAndTheAvatarCyclesUntilTheReveal) {
  FindingScene* scene = startSearch(NamedDraws{}.script());
  engine::Node* userCard = scene->getChildByName(FindingScene::kUserInfor);
  engine::Node* opponentCard = scene->getChildByName(FindingScene::kAIPlayerInfor);
  // One frame in, the card is still beyond the left edge.
  EXPECT_LT(userCard->getPositionX(), 0.0f);
  step(1.1);
  // Compared almost exactly, because a finished move ends on its target.
  EXPECT_FLOAT_EQ(userCard->getPositionX(), FindingScene::kUserCardX);
  EXPECT_FLOAT_EQ(opponentCard->getPositionX(), FindingScene::kOpponentCardX);
  engine::Node* border =
      opponentCard->getChildByName(FindingScene::kAvatarBg)->getChildByName(FindingScene::kAvatarBorder);
  // The cycling runs as an action on the border, so the number of actions shows whether it goes
  // on.
  EXPECT_GT(border->getNumberOfRunningActions(), 0u) << "the avatar cycles";
  // About 5.3 s in all, past the reveal.
  step(4.2);
  ASSERT_TRUE(revealed());
  EXPECT_EQ(border->getNumberOfRunningActions(), 0u) << "the reveal ends the cycling";
}

TEST_F(FindingSceneTest, TheBackgroundCopiesKeepCoveringTheirHalves) {
  FindingScene* scene = startSearch(NamedDraws{}.script());
  engine::Node* clipper = find(FindingScene::kClipper);
  ASSERT_NE(clipper, nullptr);
  // Checked in each frame, since a gap might show only in the one where a copy is moved back.
  for (int frame = 0; frame < 240; ++frame) {
    step(kFrameSeconds);
    std::vector<float> left;
    // The copies are recognised by their size alone, so another child of 666 by 900 would upset
    // the count.
    for (engine::Node* child : scene->getChildren())
      if (child->getContentSize().width == 666.0f && child->getContentSize().height == 900.0f)
        left.push_back(child->getPositionX());
    // Has to stop the test, because both entries are read below.
    ASSERT_EQ(left.size(), 2u);
    const float lowest = std::min(left[0], left[1]);
    // Covers the left half: the lower copy starts at or before 0 and the two join up.
    EXPECT_LE(lowest, 0.5f);
    // The copies stand one width apart, so one ends where the other begins: at -300 and 366, for
    // example.
    EXPECT_NEAR(std::abs(left[0] - left[1]), 666.0f, 1.0f);
    // A copy may run at most 22.2 beyond its full width, plus half a unit of tolerance, before it
    // has to be moved back; the limit is about -688.7.
    EXPECT_GE(lowest, -666.0f - 666.0f / 30.0f - 0.5f);
  }
}

}  // namespace
