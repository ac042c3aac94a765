// SetterTest.cpp - every profile setter's guard, user-file writes and database writes, and the side
// effects that chain setters together.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "ProfileFixture.h"
#include "engine/platform/AudioEngine.h"

namespace profile_test {
namespace {

using services::Variant;
using Leaves = std::map<std::string, Variant>;
// In the table below, rows using kLocal expect an empty database map, whatever the setter.
constexpr UserManager::SAVING_TYPE kLocal = UserManager::SAVE_LOCAL;
// Asking for a server save does not mean that a leaf is written: spent diamonds, the streak, used
// items and login days are set with kServer and still expect nothing in the database.
constexpr UserManager::SAVING_TYPE kServer = UserManager::SAVE_LOCAL_AND_SERVER;

// Gives the full path of one of player_1's leaves, so u("avatar/settings") is
// "users/player_1/avatar/settings". The tracking leaf sits under another root and is spelled out
// where it is expected.
std::string u(const char* child) { return std::string("users/player_1/") + child; }

// The expected numbers rest on the fixture's starting profile: Anna with 500 money, score 100, 3
// wins, 2 losses, 5 plays, 7 items used and 5 of each item. Changing one of those values there
// shifts both the "equal" rows and the derived totals here.
class SetterTest : public ProfileTest {};

// Achievements are not ready in this table, so no setter advances any: only the fields themselves.
TEST_F(SetterTest, GuardsFileWritesAndDatabaseWrites) {
  // A row runs one setter on a fresh profile, then compares the number of user-file writes and the
  // complete set of database leaves. Both are exact, so a surplus write fails as surely as a lost
  // one.
  struct Case {
    const char* name;
    std::function<void(UserManager&)> set;
    // Writes made by chained setters count too. A pushed win expects 3: the win total, the streak
    // and the number of plays. Zero stands either for a refused value or for a setter that leaves
    // the file alone, as the stake does.
    int fileWrites;
    // Full path to value. An empty map is a claim in itself: nothing may arrive.
    Leaves database;
    // Looks at what the counts cannot show, such as a clamped value or a chained total. It is
    // nullptr where the counts say enough.
    std::function<void(UserManager&)> check;
  };
  // Rows do not build on each other, so they can be added or moved freely. Most setters are
  // covered by the value already held, a changed value, a local save and, for numbers, a negative
  // one that must end up as 0.
  const Case kCases[] = {
      {"name",
       [](UserManager& m) { m.setUserName("Bob", kServer); },
       1,
       {{u("name"), "Bob"}},
       [](UserManager& m) { EXPECT_EQ(m.getUserName(), "Bob"); }},
      {"name local", [](UserManager& m) { m.setUserName("Bob", kLocal); }, 1, {}, nullptr},
      {"name empty",
       [](UserManager& m) { m.setUserName("", kServer); },
       0,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getUserName(), "Anna"); }},
      {"daily rewards",
       [](UserManager& m) { m.setDailyRewards("d1", kServer); },
       1,
       {{u("dailyRewards"), "d1"}},
       nullptr},
      {"daily rewards empty", [](UserManager& m) { m.setDailyRewards("", kServer); }, 0, {}, nullptr},
      {"money equal", [](UserManager& m) { m.setMoney(500, kServer); }, 0, {}, nullptr},
      {"money negative",
       [](UserManager& m) { m.setMoney(-5, kServer); },
       1,
       {{u("money"), 0}},
       [](UserManager& m) { EXPECT_EQ(m.getMoney(), 0); }},
      {"money below tracking",
       [](UserManager& m) { m.setMoney(1000000, kServer); },
       1,
       {{u("money"), 1000000}},
       nullptr},
      {"money tracked",
       [](UserManager& m) { m.setMoney(1000001, kServer); },
       1,
       {{u("money"), 1000001}, {"tracking/player_1/money", 1000001}},
       nullptr},
      {"money 64-bit",
       [](UserManager& m) { m.setMoney(9000000000, kServer); },
       1,
       {{u("money"), int64_t{9000000000}}, {"tracking/player_1/money", int64_t{9000000000}}},
       nullptr},
      {"money local", [](UserManager& m) { m.setMoney(700, kLocal); }, 1, {}, nullptr},
      {"spent negative",
       [](UserManager& m) { m.setUseDiamonds(-5, kServer); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getUseDiamonds(), 0); }},
      {"spent 64-bit",
       [](UserManager& m) { m.setUseDiamonds(5000000000, kLocal); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getUseDiamonds(), 5000000000); }},
      {"score equal", [](UserManager& m) { m.setScore(100, kServer); }, 0, {}, nullptr},
      {"score negative", [](UserManager& m) { m.setScore(-1, kServer); }, 1, {{u("score"), 0}}, nullptr},
      {"score local", [](UserManager& m) { m.setScore(250, kLocal); }, 1, {}, nullptr},
      {"key negative",
       [](UserManager& m) { m.setKeyNum(-3); },
       1,
       {},
       [](UserManager&) {
         // Read from the file and not through the profile, which shows that -3 was already clamped
         // to 0 when it was written.
         EXPECT_EQ(ProfileEnv::readDataFile(UserManager::getUserFilePath())["user"]["keyNum"].GetInt(), 0);
       }},
      {"avatar",
       [](UserManager& m) {
         // The pair is the social picture switch and the avatar's number. Only the number goes to
         // the database, as avatar/settings = 4; the switch is checked on the profile.
         m.setAvatar({true, 4}, kServer);
       },
       1,
       {{u("avatar/settings"), 4}},
       [](UserManager& m) { EXPECT_TRUE(m.getAvatar().useSocialPicture); }},
      {"avatar local",
       [](UserManager& m) {
         m.setAvatar({false, 6}, kLocal);
       },
       1,
       {},
       nullptr},
      {"social id pushed",
       [](UserManager& m) { m.setFaceBookID("fb_9", true); },
       1,
       {{u("avatar/fbAvUrl"), "fb_9"}},
       nullptr},
      {"social id kept local", [](UserManager& m) { m.setFaceBookID("fb_9", false); }, 1, {}, nullptr},
      {"social id empty", [](UserManager& m) { m.setFaceBookID("", true); }, 0, {}, nullptr},
      {"social id with a slash",
       [](UserManager& m) { m.setFaceBookID("a/b", true); },
       0,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getFacebookID(), ""); }},
      {"online key pushed",
       [](UserManager& m) { m.setOnlineKey("K2", true); },
       0,
       {{u("onlineKey"), "K1"}},
       [](UserManager& m) { EXPECT_EQ(m.getOnlineKey(), "K1"); }},
      {"online key stored",
       [](UserManager& m) { m.setOnlineKey("K2", false); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getOnlineKey(), "K2"); }},
      {"online key empty pushed", [](UserManager& m) { m.setOnlineKey("", true); }, 0, {}, nullptr},
      {"online key empty stored", [](UserManager& m) { m.setOnlineKey("", false); }, 0, {}, nullptr},
      {"stake",
       [](UserManager& m) { m.setStartGameFee(300, kServer); },
       0,
       {{u("startGameFee"), 300}},
       nullptr},
      {"stake local", [](UserManager& m) { m.setStartGameFee(300, kLocal); }, 0, {}, nullptr},
      // Kept in the user file too, so claims survive a launch without the server.
      {"progress text",
       [](UserManager& m) { m.setAchievements("1|1|0", kServer); },
       1,
       {{u("achievements"), "1|1|0"}},
       nullptr},
      {"progress text local",
       [](UserManager& m) { m.setAchievements("1|1|0", kLocal); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getAchievement(), "1|1|0"); }},
      {"win",
       [](UserManager& m) { m.setWinNum(4, kServer); },
       3,
       {{u("winNum"), 4}},
       [](UserManager& m) {
         // The streak starts at 0, so one win makes it 1.
         EXPECT_EQ(m.getWinContinusNum(), 1);
         // Five plays become six because the win is saved with kServer. The local row below keeps
         // 5: a local save does not chain.
         EXPECT_EQ(m.getTotalPlayNum(), 6);
       }},
      {"win local",
       [](UserManager& m) { m.setWinNum(4, kLocal); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getTotalPlayNum(), 5); }},
      {"win negative",
       [](UserManager& m) { m.setWinNum(-4, kLocal); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getWinNum(), 0); }},
      {"loss",
       [](UserManager& m) { m.setLossNum(3, kServer); },
       3,
       {{u("lostNumber"), 3}},
       [](UserManager& m) {
         // A losing streak is counted below zero, so the first loss from 0 gives -1.
         EXPECT_EQ(m.getWinContinusNum(), -1);
         // A loss is a play as well, so the total grows just as it does for a win.
         EXPECT_EQ(m.getTotalPlayNum(), 6);
       }},
      {"loss local", [](UserManager& m) { m.setLossNum(3, kLocal); }, 1, {}, nullptr},
      {"streak", [](UserManager& m) { m.setWinContinusNum(2, kServer); }, 1, {}, nullptr},
      {"plays local", [](UserManager& m) { m.setTotalPlayNum(9, kLocal); }, 1, {}, nullptr},
      {"items used negative",
       [](UserManager& m) { m.setUseItems(-1, kServer); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getUseItems(), 0); }},
      {"login days", [](UserManager& m) { m.setLoginDays(3, kServer); }, 1, {}, nullptr},
      {"hints equal", [](UserManager& m) { m.setHintItemNum(5, kServer); }, 0, {}, nullptr},
      {"hints spent",
       [](UserManager& m) { m.setHintItemNum(3, kServer); },
       2,
       {{u("hintItemNum"), 3}},
       [](UserManager& m) { EXPECT_EQ(m.getUseItems(), 9); }},
      {"hints bought",
       [](UserManager& m) { m.setHintItemNum(8, kServer); },
       1,
       {{u("hintItemNum"), 8}},
       [](UserManager& m) { EXPECT_EQ(m.getUseItems(), 7); }},
      {"hints local",
       [](UserManager& m) { m.setHintItemNum(3, kLocal); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getUseItems(), 7); }},
      {"hints negative",
       [](UserManager& m) { m.setHintItemNum(-2, kServer); },
       2,
       {{u("hintItemNum"), 0}},
       [](UserManager& m) {
         // The request for -2 is held at 0, and the database gets that same 0.
         EXPECT_EQ(m.getHintItemNum(), 0);
         // Use is counted from the clamped value: 5 hints down to 0 is 5 used, and 7 + 5 = 12.
         // Counting from the raw -2 would give 7 used and a total of 14.
         EXPECT_EQ(m.getUseItems(), 12);
       }},
      {"adding time spent",
       [](UserManager& m) { m.setAddingTimeItemNum(4, kServer); },
       2,
       {{u("addingTimeItemNum"), 4}},
       nullptr},
      {"adding time equal", [](UserManager& m) { m.setAddingTimeItemNum(5, kServer); }, 0, {}, nullptr},
      {"shuffles spent",
       [](UserManager& m) { m.setShuffleItemNum(1, kServer); },
       2,
       {{u("shuffleItemNum"), 1}},
       [](UserManager& m) { EXPECT_EQ(m.getUseItems(), 11); }},
      {"shuffles equal", [](UserManager& m) { m.setShuffleItemNum(5, kServer); }, 0, {}, nullptr},
      {"level equal", [](UserManager& m) { m.setCurrentLevel(4); }, 0, {}, nullptr},
      {"level", [](UserManager& m) { m.setCurrentLevel(6); }, 1, {}, nullptr},
      {"classic score equal", [](UserManager& m) { m.setCurrentScore(10); }, 0, {}, nullptr},
      {"classic score", [](UserManager& m) { m.setCurrentScore(11); }, 1, {}, nullptr},
      {"regain ads equal", [](UserManager& m) { m.setRegainAdsNum(3); }, 0, {}, nullptr},
      {"regain ads", [](UserManager& m) { m.setRegainAdsNum(2); }, 1, {}, nullptr},
      {"x2 ads equal", [](UserManager& m) { m.setX2AdsNum(3); }, 0, {}, nullptr},
      {"x2 ads", [](UserManager& m) { m.setX2AdsNum(-1); }, 1, {}, nullptr},
      {"language empty is stored",
       [](UserManager& m) { m.setCurrentlanguage(""); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getCurrentLanguage(), ""); }},
      {"sound same value", [](UserManager& m) { m.setSoundSetting(true); }, 1, {}, nullptr},
      {"music equal", [](UserManager& m) { m.setMusicSetting(true); }, 0, {}, nullptr},
      {"music off",
       [](UserManager& m) { m.setMusicSetting(false); },
       1,
       {},
       [](UserManager& m) { EXPECT_FALSE(m.IsMusicOn()); }},
      {"vibration same value", [](UserManager& m) { m.setVibrationSetting(true); }, 1, {}, nullptr},
      {"tile set equal", [](UserManager& m) { m.setTileSetType(TILE_SET_3D_ANIMALS); }, 0, {}, nullptr},
      {"tile set", [](UserManager& m) { m.setTileSetType(TILE_SET_2D_ANIMALS); }, 1, {}, nullptr},
      {"date pushed, new day",
       [](UserManager& m) { m.setCurrentDate("2026-12-02", true); },
       2,
       {{u("date"), "2026-12-02"}},
       [](UserManager& m) { EXPECT_EQ(m.getLoginDays(), 3); }},
      {"date pushed, same day",
       [](UserManager& m) { m.setCurrentDate("2026-12-01", true); },
       1,
       {{u("date"), "2026-12-01"}},
       [](UserManager& m) { EXPECT_EQ(m.getLoginDays(), 2); }},
      {"date local",
       [](UserManager& m) { m.setCurrentDate("2026-12-02", false); },
       1,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getLoginDays(), 2); }},
      {"leaderboard counter", [](UserManager& m) { m.setLeaderboardListUpdateNum(0); }, 1, {}, nullptr},
      {"definitions version equal", [](UserManager& m) { m.setAchivementVersion(3); }, 0, {}, nullptr},
      {"definitions version", [](UserManager& m) { m.setAchivementVersion(4); }, 1, {}, nullptr},
      {"social login", [](UserManager& m) { m.setLoginFromFB(true); }, 0, {}, nullptr},
      {"user id", [](UserManager& m) { m.setUserID("player_2"); }, 1, {}, nullptr},
      {"user id with a slash",
       [](UserManager& m) { m.setUserID("../x"); },
       0,
       {},
       [](UserManager& m) { EXPECT_EQ(m.getUserID(), "player_1"); }},
  };
  // The steps keep a fixed order: restore the profile, empty the database, run the setter, then
  // compare.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without a fresh profile, a value left by one row would change what the next row's guard
    // sees; "money equal", for one, needs the 500 to be back.
    loadProfile("{}");
    // Both roots are cleared, since money above 1000000 also writes under tracking. It comes after
    // the load, so what is left to compare was written by the setter alone.
    servertest::removeNodes({"users", "tracking"});
    c.set(*user());
    EXPECT_EQ(fileWrites, c.fileWrites);
    EXPECT_EQ(received(), c.database);
    // Calling an empty std::function throws, so rows with nullptr have to be passed over.
    if (c.check) c.check(*user());
  }
}

// Runs several setters against one file, reads the raw JSON, then starts the profile again from
// it. Each value must survive the later writes of the others.
TEST_F(SetterTest, StoredValuesAndTheirNumberForms) {
  // The large amounts are chosen to expose a 32-bit cut: 9000000000 and 5000000000 do not fit in
  // 32 bits at all, while 3000000000 fits unsigned but exceeds the signed limit of 2147483647.
  user()->setMoney(9000000000, kLocal);
  user()->setWinNum(5000000000, kLocal);
  user()->setUseItems(3000000000, kLocal);
  user()->setAvatar({true, 4}, kServer);
  user()->setTotalPlayNum(9, kLocal);
  // The document is held in a local because the reference taken from it on the next line points
  // into its memory.
  const rapidjson::Document doc = storedUser();
  const rapidjson::Value& stored = doc["user"];
  EXPECT_EQ(stored["money"].GetInt64(), 9000000000);
  // Counts are kept whole in the file, not cut to 32 bits.
  EXPECT_EQ(stored["winNum"].GetInt64(), 5000000000);
  EXPECT_EQ(stored["itemsUse"].GetInt64(), 3000000000);
  // The avatar is one nested object, and both halves of the pair must be in it.
  EXPECT_TRUE(stored["avatar"]["isAvatarFbEnable"].GetBool());
  EXPECT_EQ(stored["avatar"]["id"].GetInt(), 4);
  EXPECT_EQ(stored["totalPlayNum"].GetInt(), 9);
  // No setter here writes this key. It has to remain after all the writes, so a save must carry
  // along the members it does not change.
  EXPECT_STREQ(stored["untouched"].GetString(), "kept");

  // A later run reads them back whole.
  user()->init();
  EXPECT_EQ(user()->getMoney(), 9000000000);
  EXPECT_EQ(user()->getUseItems(), 3000000000);
}

// The guard must compare the value as requested, before clamping. Here -5 differs from the held 0
// and so counts as a change, although the amount ends where it began; clamping first would find 0
// equal to 0 and write nothing.
TEST_F(SetterTest, NegativeMoneyFromZeroStillWritesZero) {
  // The JSON names only the fields that should differ from the fixture's starting profile.
  loadProfile(R"({"money": 0})");
  user()->setMoney(-5, kServer);
  EXPECT_EQ(user()->getMoney(), 0);
  EXPECT_EQ(fileWrites, 1);
  EXPECT_EQ(received(), (Leaves{{u("money"), 0}}));
}

// Follows the signed streak through wins and losses in one running profile. The steps use kServer
// because that is the save that chains the streak and the play count.
TEST_F(SetterTest, StreakFollowsWinsAndLossesFromAnySign) {
  // The streak is the value expected after the step, not the change it makes.
  struct Step {
    bool win;
    int streak;
  };
  // Starting at 0: a win starts a streak, a loss after wins starts a losing one, and back.
  const Step kSteps[] = {{true, 1}, {true, 2}, {false, -1}, {false, -2}, {false, -3}, {true, 1}, {false, -1}};
  // The setters take the new total and not an increment, so these begin at the profile's 3 wins
  // and 2 losses and are raised before each call.
  int64_t wins = 3, losses = 2;
  int plays = 5;
  for (const Step& s : kSteps) {
    if (s.win) {
      user()->setWinNum(++wins, kServer);
    } else {
      user()->setLossNum(++losses, kServer);
    }
    EXPECT_EQ(user()->getWinContinusNum(), s.streak);
    // Goes up by one at every step, win or loss. The macro evaluates its arguments once, so the
    // increment inside it is sound.
    EXPECT_EQ(user()->getTotalPlayNum(), ++plays);
  }
  // The last step is a loss straight after a win, so the file holds -1 and not a continuation of
  // the earlier -3.
  EXPECT_EQ(storedUser()["user"]["winContinusNum"].GetInt(), -1);
  // Three wins take 3 to 6 and four losses take 2 to 6. Each leaf keeps its latest value, and
  // neither the streak nor the play count is sent.
  EXPECT_EQ(received(), (Leaves{{u("winNum"), 6}, {u("lostNumber"), 6}}));
}

// Loads counters at or next to their limits and lets the chained setters push them once more. They
// must stay at the limit: wrapping would turn a huge count negative, and signed overflow is
// undefined in C++.
TEST_F(SetterTest, CountsTheSettersGrowStopAtTheEndOfTheirRange) {
  constexpr int kTop = std::numeric_limits<int>::max();
  constexpr int kBottom = std::numeric_limits<int>::min();
  // The three int counters are already at their top, while itemsUse is one below the 64-bit
  // maximum.
  loadProfile(R"({"totalPlayNum": 2147483647, "winContinusNum": 2147483647, "loginDays": 2147483647,
                  "itemsUse": 9223372036854775806, "hintItemNum": 5, "currentDate": "d1"})");
  // The win total itself is small. What matters is that the pushed save also tries to add one to
  // the plays and one to the streak.
  user()->setWinNum(1, kServer);
  EXPECT_EQ(user()->getTotalPlayNum(), kTop);
  EXPECT_EQ(user()->getWinContinusNum(), kTop);
  // A pushed date that differs from the stored "d1" counts as a new login day, which is what tries
  // to raise the full counter.
  user()->setCurrentDate("d2", true);
  EXPECT_EQ(user()->getLoginDays(), kTop);
  user()->setHintItemNum(0, kServer);  // five used
  // Only one of the five used hints fits: 9223372036854775806 + 5 would pass the end, so the count
  // stops at 9223372036854775807.
  EXPECT_EQ(user()->getUseItems(), std::numeric_limits<int64_t>::max());

  // The same at the other end, where one more loss would take the streak below the lowest int.
  loadProfile(R"({"winContinusNum": -2147483648})");
  user()->setLossNum(1, kServer);
  EXPECT_EQ(user()->getWinContinusNum(), kBottom);
}

// With an empty id there is no player to build a path for, so pushed values must stay on the
// device.
TEST_F(SetterTest, NothingReachesTheDatabaseWithoutAUserId) {
  loadProfile(R"({"userID": ""})");
  // Above 1000000, so with an id this would write both the money leaf and the tracking leaf.
  user()->setMoney(2000000, kServer);
  user()->setUserName("Bob", kServer);
  // Calls the database write directly too, so the rule has to hold there and not just inside the
  // setters.
  user()->setUserDataToSever(SEVER_DATA_NAME, 0, "x");
  EXPECT_TRUE(received().empty());
  // The missing id stops the database write only; the profile still takes the new amount.
  EXPECT_EQ(user()->getMoney(), 2000000);
}

// Sends the same number and text with each type and compares everything received, which pins both
// the leaf and which of the two values it carries.
TEST_F(SetterTest, EveryDatabaseTypeWritesItsPathOnly) {
  struct Case {
    // A plain int, so that values such as -1 can stand in the table; it is cast at the call.
    int type;
    const char* path;  // null: nothing written
    // Picks the expected value: the text "t" when true, the number 500 when false. It plays no
    // part where the path is null.
    bool text;
  };
  // Money has two types, 1 for the player's own leaf and 2 for the tracking one, and each must
  // write its leaf without the other.
  const Case kCases[] = {
      {0, "users/player_1/name", true},
      {1, "users/player_1/money", false},
      {2, "tracking/player_1/money", false},
      {3, nullptr, false},
      {4, "users/player_1/rank", false},
      {5, "users/player_1/avatar/fbAvUrl", true},
      {6, "users/player_1/avatar/settings", false},
      {7, "users/player_1/dailyRewards", true},
      {8, "users/player_1/date", true},
      {9, nullptr, false},
      {10, nullptr, false},
      {11, "users/player_1/onlineKey", true},
      {12, "users/player_1/startGameFee", false},
      {13, nullptr, false},
      {14, "users/player_1/score", false},
      {15, "users/player_1/winNum", false},
      {16, "users/player_1/lostNumber", false},
      {17, "users/player_1/addingTimeItemNum", false},
      {18, "users/player_1/hintItemNum", false},
      {19, "users/player_1/shuffleItemNum", false},
      {20, "users/player_1/achievements", true},
      {21, nullptr, false},
      {-1, nullptr, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    // Leaves from the previous type would otherwise remain and fail the comparison of the whole
    // map.
    servertest::removeNodes({"users", "tracking"});
    user()->setUserDataToSever(static_cast<SEVER_DATA_TYPE>(c.type), 500, "t");
    // Stays empty for a null path, so those types must write nothing at all.
    Leaves expected;
    if (c.path != nullptr) expected[c.path] = c.text ? Variant("t") : Variant(500);
    EXPECT_EQ(received(), expected);
  }
}

// Records the audio calls and walks the switch through on, off, off and on, so that each kind of
// change and each repeat is met once.
TEST_F(SetterTest, MusicIsPausedOrResumedOnlyWhenTheSwitchChanges) {
  // The recording backend keeps a list of the calls made to it, which lets the test count them
  // without playing sound.
  engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
  engine::RecordingAudioBackend* audio = engine::AudioEngine::getRecorder();
  ASSERT_NE(audio, nullptr);
  struct Step {
    bool on;
    const char* call;  // null: no audio call
  };
  // Started before the loop so there is a track to pause and resume. Its own call is dropped by
  // the clear() at the first step.
  engine::AudioEngine::playBackgroundMusic("sounds/bgm.mp3", true);
  // Music is on in the starting profile, so the first step changes nothing and must stay silent.
  const Step kSteps[] = {{true, nullptr}, {false, "pauseMusic"}, {false, nullptr}, {true, "resumeMusic"}};
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.on);
    // Cleared before each setter call, so the size below counts that call's effect alone.
    audio->clear();
    user()->setMusicSetting(s.on);
    EXPECT_EQ(user()->IsMusicOn(), s.on);
    // Has to be an ASSERT: the first entry is read next, and on an empty list that would be out of
    // bounds.
    ASSERT_EQ(audio->calls().size(), s.call ? 1u : 0u);
    if (s.call) {
      EXPECT_EQ(audio->calls()[0].op, s.call);
    }
    // Once music is back on, the same track must still be the current one, so switching off may
    // pause it but not drop it.
    if (s.on) {
      EXPECT_EQ(engine::AudioEngine::getBackgroundMusic(), "sounds/bgm.mp3");
    }
  }
}

}  // namespace
}  // namespace profile_test
