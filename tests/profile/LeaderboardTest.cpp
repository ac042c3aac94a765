// LeaderboardTest.cpp - the leaderboard cache: avatar texts, order, replies stored or refused.
#include <gtest/gtest.h>

#include "ProfileEnv.h"
#include "manager/JsonManager.h"
#include "manager/LeaderboardManager.h"

namespace {

// Follows a leaderboard from server reply to shown list: a reply text is checked, replaces one
// array in the cache file, and reaches the sorted lists in memory at the next init(). The getters
// then return copies of those lists. Files belong to the ProfileEnv of one test, but this accessor
// hands out a shared manager, so a test must create its ProfileEnv first and call init() before it
// reads a list. The avatar and reply checks are static and need neither.
LeaderboardManager* leaderboards() { return LeaderboardManager::getInstance(); }

// The word before | decides: "0|3" picks built-in picture 3, while "1234567890|0" picks the social
// picture of that id and sets the index to -1. Leading digits are enough for an index, so "0|7abc"
// gives 7.
TEST(LeaderboardAvatar, DecodesBuiltInAndSocialPictures) {
  struct Case {
    const char* text;
    bool social;
    int index;
    const char* socialId;
  };
  const Case kCases[] = {
      {"0|3", false, 3, ""},
      {"1234567890|0", true, -1, "1234567890"},
      {"5", false, 1, ""},
      {"|3", false, 1, ""},  // the empty first piece is dropped, leaving one word
      {"", false, 1, ""},
      {"0|x", false, 1, ""},
      {"0|7abc", false, 7, ""},
      {"ab_c-9|0", true, -1, "ab_c-9"},
      {"../../etc|0", false, 1, ""},  // not a plain id: never a file name or a request path
      {"a/b|0", false, 1, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    CommonUserInfor user;
    // Fixing the starting picture keeps the rows for unusable texts, which expect built-in picture
    // 1, independent of the defaults of CommonUserInfor.
    user.avatar.useSocialPicture = false;
    user.avatar.index = 1;
    LeaderboardManager::decodeAvatarText(c.text, user);
    EXPECT_EQ(user.avatar.useSocialPicture, c.social);
    EXPECT_EQ(user.avatar.index, c.index);
    EXPECT_EQ(user.socialId, c.socialId);
  }
}

// The caller names the number member a reply must carry; with "score" asked for, a player who has
// only "money" fails. One bad element refuses the whole reply, an empty array passes, and the
// extra "uid" does no harm.
TEST(LeaderboardReply, OnlyArraysOfWellFormedPlayersPass) {
  struct Case {
    const char* name;
    const char* json;
    bool ok;
  };
  const Case kCases[] = {
      {"good", R"([{"name": "a", "avatar": "0|1", "score": 5, "uid": "x"}])", true},
      {"empty array", "[]", true},
      {"object root", R"({"name": "a", "avatar": "0|1", "score": 5})", false},
      {"element not an object", R"([{"name": "a", "avatar": "0|1", "score": 5}, 1])", false},
      {"name missing", R"([{"avatar": "0|1", "score": 5}])", false},
      {"name not text", R"([{"name": 3, "avatar": "0|1", "score": 5}])", false},
      {"avatar missing", R"([{"name": "a", "score": 5}])", false},
      {"number missing", R"([{"name": "a", "avatar": "0|1", "money": 5}])", false},
      {"number as text", R"([{"name": "a", "avatar": "0|1", "score": "5"}])", false},
      {"number fractional", R"([{"name": "a", "avatar": "0|1", "score": 5.5}])", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    rapidjson::Document doc;
    doc.Parse(c.json);
    EXPECT_EQ(LeaderboardManager::isWellFormedReply(doc, "score"), c.ok);
  }
}

// Scores are stored worst first so that a missing sort shows. The 77 sits in the score list to
// prove it is ignored there, the nameless player tests the defaults, and "kept" lies outside the
// boards to show that a rewrite leaves other members alone.
constexpr const char* kCache = R"({"leaderboards": {
  "scoreLeaderboard": [
    {"name": "first", "avatar": "0|3", "score": 5, "money": 77},
    {"name": "second", "avatar": "1234567890|0", "score": 9}
  ],
  "moneyLeaderboard": [
    {"name": "poor", "avatar": "0|2", "money": 10},
    {"name": "rich", "avatar": "0|4", "money": 5000000000},
    {"avatar": "0|1"}
  ]},
  "kept": true})";

// Reading the cache is more lenient than checking a reply: the player with only an avatar stays,
// with an empty name and 0 money, and so sorts last behind 5000000000 and 10.
TEST(LeaderboardCache, InitReadsBothListsBestFirst) {
  ProfileEnv env;
  ProfileEnv::writeDataFile(env.writablePath("config/leaderboard.voq"), kCache);
  ASSERT_TRUE(leaderboards()->init());

  const std::vector<CommonUserInfor> scores = leaderboards()->getClassicScoreLeaderboardUsers();
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].name, "second");
  EXPECT_EQ(scores[0].score, 9);
  EXPECT_TRUE(scores[0].avatar.useSocialPicture);
  EXPECT_EQ(scores[0].socialId, "1234567890");
  EXPECT_EQ(scores[1].name, "first");
  EXPECT_EQ(scores[1].avatar.index, 3);
  // Each list fills in its own number only, so the 77 stored beside the score of "first" must not
  // appear.
  for (const CommonUserInfor& u : scores) EXPECT_EQ(u.money, 0);

  const std::vector<CommonUserInfor> money = leaderboards()->getMoneyLeaderboardUsers();
  ASSERT_EQ(money.size(), 3u);
  EXPECT_EQ(money[0].name, "rich");
  EXPECT_EQ(money[0].money, 5000000000);
  EXPECT_EQ(money[1].name, "poor");
  EXPECT_EQ(money[2].name, "");
  EXPECT_EQ(money[2].money, 0);
  for (const CommonUserInfor& u : money) EXPECT_EQ(u.score, 0);

  // The getters hand out copies.
  std::vector<CommonUserInfor> copy = leaderboards()->getMoneyLeaderboardUsers();
  // Emptying the returned vector must leave the manager's list at 3 players.
  copy.clear();
  EXPECT_EQ(leaderboards()->getMoneyLeaderboardUsers().size(), 3u);
}

TEST(LeaderboardCache, LongNamesAreCutAtACharacterBoundary) {
  ProfileEnv env;
  std::string name;
  while (name.size() < 300) name += "\xE1\xBA\xA1";  // a three-byte Vietnamese letter
  // The name is pasted between two raw strings, which works because its bytes contain no quote or
  // backslash that JSON would need escaped.
  const std::string cache = R"({"leaderboards": {"scoreLeaderboard": [{"name": ")" + name +
                            R"(", "avatar": "0|1", "score": 1}], "moneyLeaderboard": []}})";
  ProfileEnv::writeDataFile(env.writablePath("config/leaderboard.voq"), cache.c_str());
  leaderboards()->init();
  const std::string shown = leaderboards()->getClassicScoreLeaderboardUsers().at(0).name;
  // The name has 300 bytes, 100 letters of three bytes. A cut inside a letter would leave a size
  // that 3 doesn't divide: a limit of 100 bytes, for instance, would have to give 99. The prefix
  // comparison then shows that nothing but the tail was lost.
  EXPECT_LE(shown.size(), LeaderboardManager::kMaxNameBytes);
  EXPECT_EQ(shown.size() % 3, 0u);
  EXPECT_EQ(shown, name.substr(0, shown.size()));
}

TEST(LeaderboardCache, FirstReadSeedsTheWritableCopyFromThePackagedOne) {
  ProfileEnv env;
  ProfileEnv::writeDataFile(env.packagedPath("config/leaderboard.voq"), kCache);
  const std::string writable = env.writablePath("config/leaderboard.voq");
  // If the writable copy already existed, finding it after init() would prove nothing.
  ASSERT_FALSE(engine::FileUtils::getInstance()->isFileExist(writable));
  leaderboards()->init();
  EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(writable));
  EXPECT_EQ(leaderboards()->getClassicScoreLeaderboardUsers().size(), 2u);

  // Later reads take the writable copy.
  ProfileEnv::writeDataFile(writable,
                            R"({"leaderboards": {"scoreLeaderboard": [], "moneyLeaderboard": []}})");
  // The packaged file still holds two scores, so an empty list can only come from the writable
  // copy.
  leaderboards()->init();
  EXPECT_TRUE(leaderboards()->getClassicScoreLeaderboardUsers().empty());
}

// The order of calls matters here: a setter changes the file, and only init() brings the change
// into the lists, so each check of a list for a new state follows an init().
TEST(LeaderboardCache, GoodReplyReplacesItsArrayOnlyAndBadRepliesKeepIt) {
  ProfileEnv env;
  const std::string path = env.writablePath("config/leaderboard.voq");
  ProfileEnv::writeDataFile(path, kCache);
  leaderboards()->init();

  leaderboards()->setScoreLeaderboardUsers(
      R"([{"name": "new", "avatar": "0|5", "score": 42, "uid": "u9"}, {"name": "z", "avatar": "0|1", "score": 50}])");
  // The lists follow the file at the next init only.
  EXPECT_EQ(leaderboards()->getClassicScoreLeaderboardUsers().at(0).name, "second");

  // Reading the file directly shows what was stored without the manager's sorting. The reference
  // below points into this document, which must outlive it.
  const rapidjson::Document stored = ProfileEnv::readDataFile(path);
  const rapidjson::Value& boards = stored["leaderboards"];
  ASSERT_EQ(boards["scoreLeaderboard"].Size(), 2u);
  EXPECT_STREQ(boards["scoreLeaderboard"][0]["uid"].GetString(), "u9");  // entries are kept whole
  EXPECT_EQ(boards["moneyLeaderboard"].Size(), 3u);
  EXPECT_TRUE(stored["kept"].GetBool());

  leaderboards()->init();
  // The reply stored 42 before 50; sorting at init() puts "z" with 50 first.
  EXPECT_EQ(leaderboards()->getClassicScoreLeaderboardUsers().at(0).name, "z");
  EXPECT_EQ(leaderboards()->getClassicScoreLeaderboardUsers().at(1).score, 42);

  // The million opening brackets are nested arrays, on which a parser that recurses once per level
  // could exhaust the stack. The last two rows fail for either board, since neither has "money"
  // and the scores are missing or followed by junk.
  const std::string kBad[] = {
      "",
      std::string(1'000'000, '['),
      "not json",
      R"({"name": "x"})",
      R"([{"name": "x", "avatar": "0|1"}])",
      R"([{"name": "x", "avatar": "0|1", "score": 1}, "junk"])",
  };
  for (const std::string& bad : kBad) {
    SCOPED_TRACE(bad.substr(0, 40));
    leaderboards()->setScoreLeaderboardUsers(bad);
    leaderboards()->setMoneyLeaderboardUsers(bad);
    // Reloading makes the counts below speak for the file as well as for the lists in memory.
    leaderboards()->init();
    EXPECT_EQ(leaderboards()->getClassicScoreLeaderboardUsers().size(), 2u);
    EXPECT_EQ(leaderboards()->getMoneyLeaderboardUsers().size(), 3u);
  }

  // A good reply is still accepted after the refused ones: money goes from 3 players to 1 and the
  // score board keeps its 2.
  leaderboards()->setMoneyLeaderboardUsers(R"([{"name": "m", "avatar": "0|1", "money": 3}])");
  leaderboards()->init();
  ASSERT_EQ(leaderboards()->getMoneyLeaderboardUsers().size(), 1u);
  EXPECT_EQ(leaderboards()->getClassicScoreLeaderboardUsers().size(), 2u);
}

// The reply itself is well formed, so what stops it is the cache lacking "leaderboards". The
// setter must not create that member, and init() must end with an empty list even if an earlier
// test filled the shared manager.
TEST(LeaderboardCache, CacheWithoutArraysStoresNoReply) {
  ProfileEnv env;
  const std::string path = env.writablePath("config/leaderboard.voq");
  ProfileEnv::writeDataFile(path, R"({"other": 1})");
  leaderboards()->setScoreLeaderboardUsers(R"([{"name": "x", "avatar": "0|1", "score": 1}])");
  leaderboards()->init();
  EXPECT_TRUE(leaderboards()->getClassicScoreLeaderboardUsers().empty());
  const rapidjson::Document stored = ProfileEnv::readDataFile(path);
  EXPECT_FALSE(stored.HasMember("leaderboards"));
  EXPECT_EQ(stored["other"].GetInt(), 1);
}

}  // namespace
