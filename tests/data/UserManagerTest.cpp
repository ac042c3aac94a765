// UserManagerTest.cpp - the profile's user file: first run from the template, reading every field,
// the one-member setter cycle, and a write that dies before it is put in place.
#include <gtest/gtest.h>
#include <rapidjson/pointer.h>

#include <functional>

#include "LogCapture.h"
#include "TempDir.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "manager/JsonManager.h"
#include "manager/UserManager.h"
#include "utils/HexToBinary.h"

namespace {
// A profile of its own per test (the process-wide one keeps state between tests).
struct TestUserManager : UserManager {};

// Hex text from the settings turned into bytes; the stored files must be encrypted with this same
// pair for the profile to read them.
std::string key() { return hexToBinary(engine::settings().dataFileKey); }
std::string iv() { return hexToBinary(engine::settings().dataFileIV); }

// Puts a profile in place before init, so that init finds a stored file and does not start from
// the template.
void storeUserFile(const FreshFiles& env, const std::string& json) {
  std::filesystem::create_directories(env.writable.sub("config"));
  // A fatal assertion may only stand in a function returning void. When it fails it leaves this
  // helper alone, and the calling test goes on.
  ASSERT_TRUE(
      EncryptManager::getInstance()->encryptText(json, env.writable.sub("config/user.voq"), key(), iv()));
}

// Reads the file from disk on every call, so a test sees what a setter really stored and not what
// the profile holds in memory.
rapidjson::Document storedUserFile(const FreshFiles& env) {
  rapidjson::Document doc;
  // Parse copies the strings into the document, so the decrypted text may go away at the end of
  // this statement.
  doc.Parse(EncryptManager::getInstance()
                ->decryptTextFile(env.writable.sub("config/user.voq"), key(), iv())
                .c_str());
  return doc;
}

// Every key of the layout, and one member no field uses.
const char* kFullFile =
    R"({"user":{"userID":"u-1","name":"Lan","dailyRewards":"d","money":5000000000,"score":77,
"keyNum":4,"avatar":{"isAvatarFbEnable":true,"id":6},"facebookID":"fb","winNum":3,"lossNum":2,"addingTimeItemNum":5,
"hintItemNum":6,"shuffleItemNum":7,"classic":{"currentLevel":12,"currentScore":345},"regainAdsNum":2,"x2AdsNum":1,
"winContinusNum":-2,"totalPlayNum":9,"diamondSpent":800,"itemsUse":11,"loginDays":4,
"gameSettings":{"currentLanguage":"en","isMusicOn":false,"isSoundOn":true,"isVibrationOn":false,"tileSetType":2},
"currentDate":"2026-01-02","leaderboardListUpdateNum":3,"gameVersion":"7","onlinekey":"ok","versionAchiement":5,
"futureMember":{"kept":[1,2,3]}},"topLevelExtra":"kept too"})";
}  // namespace

TEST(UserManager, FirstRunCopiesThePackagedTemplate) {
  FreshFiles env;
  // Replaces the empty packaged folder of FreshFiles with the built resources, where the template
  // lies.
  engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  // Makes sure the run really starts without a user file; otherwise the copy would prove nothing.
  ASSERT_FALSE(std::filesystem::exists(env.writable.sub("config")));
  TestUserManager um;
  EXPECT_TRUE(um.init());

  ASSERT_TRUE(std::filesystem::exists(env.writable.sub("config/user.voq")));
  // The relative name stands for the packaged template, and the full path below for the copy in
  // the writable folder. The decrypted texts are compared, not the raw bytes.
  const std::string packaged = EncryptManager::getInstance()->decryptTextFile("config/user.voq", key(), iv());
  EXPECT_EQ(EncryptManager::getInstance()->decryptTextFile(env.writable.sub("config/user.voq"), key(), iv()),
            packaged);
  // From here on the values are those in the packaged template, so a change to the template has to
  // be made here as well.
  EXPECT_EQ(um.getMoney(), 10000);
  EXPECT_EQ(um.getCurrentLevel(), 0);
  EXPECT_EQ(um.getCurrentLanguage(), "vi");
  EXPECT_TRUE(um.IsMusicOn());
  EXPECT_EQ(um.getTileSetType(), TILE_SET_3D_ANIMALS);
  EXPECT_EQ(um.getAvatar().index, 1);
  EXPECT_EQ(um.getGameVersion(), "1");
  EXPECT_EQ(um.getLeaderboardListUpdateNum(), 1);
  EXPECT_EQ(um.getX2AdsNum(), 3);

  // The template holds every key of the layout.
  const rapidjson::Document doc = storedUserFile(env);
  for (const char* p : {"/user/userID",
                        "/user/name",
                        "/user/dailyRewards",
                        "/user/money",
                        "/user/score",
                        "/user/keyNum",
                        "/user/avatar/isAvatarFbEnable",
                        "/user/avatar/id",
                        "/user/facebookID",
                        "/user/winNum",
                        "/user/lossNum",
                        "/user/addingTimeItemNum",
                        "/user/hintItemNum",
                        "/user/shuffleItemNum",
                        "/user/classic/currentLevel",
                        "/user/classic/currentScore",
                        "/user/regainAdsNum",
                        "/user/x2AdsNum",
                        "/user/winContinusNum",
                        "/user/totalPlayNum",
                        "/user/diamondSpent",
                        "/user/itemsUse",
                        "/user/loginDays",
                        "/user/gameSettings/currentLanguage",
                        "/user/gameSettings/isMusicOn",
                        "/user/gameSettings/isSoundOn",
                        "/user/gameSettings/isVibrationOn",
                        "/user/gameSettings/tileSetType",
                        "/user/currentDate",
                        "/user/leaderboardListUpdateNum",
                        "/user/gameVersion",
                        "/user/onlinekey",
                        "/user/versionAchiement"}) {
    SCOPED_TRACE(p);
    // Get follows the path from the root and gives null as soon as one part of it is missing, so a
    // missing "classic" fails for both of its members.
    EXPECT_NE(rapidjson::Pointer(p).Get(doc), nullptr);
  }
  // The version is text although it looks like a number: the template holds "1", not 1.
  EXPECT_TRUE(rapidjson::Pointer("/user/gameVersion").Get(doc)->IsString());
}

TEST(UserManager, InitReadsEveryField) {
  FreshFiles env;
  // The values differ from the template's, for example money 5000000000 against 10000, so reading
  // the wrong file would show.
  storeUserFile(env, kFullFile);
  TestUserManager um;
  ASSERT_TRUE(um.init());
  EXPECT_EQ(um.getUserID(), "u-1");
  EXPECT_EQ(um.getUserName(), "Lan");
  EXPECT_EQ(um.getDailyRewards(), "d");
  // Five thousand million does not fit in 32 bits, so this fails if the amount passes through an
  // int on its way.
  EXPECT_EQ(um.getMoney(), 5000000000);
  EXPECT_EQ(um.getScore(), 77);
  // Some getters are named differently from their keys: this one reads avatar/isAvatarFbEnable,
  // and the index comes from avatar/id.
  EXPECT_TRUE(um.getAvatar().useSocialPicture);
  EXPECT_EQ(um.getAvatar().index, 6);
  EXPECT_EQ(um.getFacebookID(), "fb");
  EXPECT_EQ(um.getWinNum(), 3);
  EXPECT_EQ(um.getLossNum(), 2);
  EXPECT_EQ(um.getAddingTimeItemNum(), 5);
  EXPECT_EQ(um.getHintItemNum(), 6);
  EXPECT_EQ(um.getShuffleItemNum(), 7);
  EXPECT_EQ(um.getCurrentLevel(), 12);
  EXPECT_EQ(um.getCurrentScore(), 345);
  EXPECT_EQ(um.getRegainAdsNum(), 2);
  EXPECT_EQ(um.getX2AdsNum(), 1);
  // A negative count is read as it stands and is not raised to 0.
  EXPECT_EQ(um.getWinContinusNum(), -2);
  EXPECT_EQ(um.getTotalPlayNum(), 9);
  // This comes from "diamondSpent", and the next one from "itemsUse".
  EXPECT_EQ(um.getUseDiamonds(), 800);
  EXPECT_EQ(um.getUseItems(), 11);
  EXPECT_EQ(um.getLoginDays(), 4);
  EXPECT_EQ(um.getCurrentLanguage(), "en");
  EXPECT_FALSE(um.IsMusicOn());
  EXPECT_TRUE(um.IsSoundOn());
  EXPECT_FALSE(um.IsVibrationOn());
  // The file stores the plain number 2, so the numeric values of the tile set enum are part of the
  // file format.
  EXPECT_EQ(um.getTileSetType(), TILE_SET_2D_ANIMALS);
  EXPECT_EQ(um.getCurrentDate(), "2026-01-02");
  EXPECT_EQ(um.getLeaderboardListUpdateNum(), 3);
  EXPECT_EQ(um.getGameVersion(), "7");
  EXPECT_EQ(um.getOnlineKey(), "ok");
  EXPECT_EQ(um.getAchivementVersion(), 5);
  // Memory fields start empty whatever the file holds.
  EXPECT_EQ(um.getAchievement(), "");
  EXPECT_EQ(um.getStartGameFee(), 0);
}

TEST(UserManager, MissingAndMistypedMembers) {
  FreshFiles env;
  // Nested objects missing; optional keys missing or of the wrong type or range.
  storeUserFile(
      env, R"({"user":{"money":"lots","winNum":4294967301,"totalPlayNum":"5","versionAchiement":4294967296,
                         "diamondSpent":1099511627776,"name":null,"keyNum":1.5}})");
  TestUserManager um;
  um.init();
  EXPECT_FALSE(um.getAvatar().useSocialPicture);
  EXPECT_EQ(um.getAvatar().index, 0);
  EXPECT_EQ(um.getCurrentLevel(), 0);
  EXPECT_EQ(um.getCurrentScore(), 0);
  EXPECT_EQ(um.getCurrentLanguage(), "");
  EXPECT_FALSE(um.IsMusicOn());
  EXPECT_FALSE(um.IsSoundOn());
  EXPECT_FALSE(um.IsVibrationOn());
  EXPECT_EQ(static_cast<int>(um.getTileSetType()), 0);
  // The member is there but holds text, and reads as 0 like a missing one.
  EXPECT_EQ(um.getMoney(), 0);
  EXPECT_EQ(um.getUserName(), "");
  EXPECT_EQ(um.getWinNum(), 5);  // low 32 bits of 2^32 + 5
  // "5" is text, and it is not converted to the number 5.
  EXPECT_EQ(um.getTotalPlayNum(), 0);
  // The file holds 2^32, whose low 32 bits are all zero, so 0 comes out whether the value is cut
  // down or turned away.
  EXPECT_EQ(um.getAchivementVersion(), 0);
  // This is 2^40. Cut to 32 bits it would be 0, so the check shows that the full width is kept.
  EXPECT_EQ(um.getUseDiamonds(), 1099511627776);
  EXPECT_EQ(um.getOnlineKey(), "");

  // A later init of a file without the optional keys keeps what was read before.
  storeUserFile(env, R"({"user":{"onlinekey":"k1","loginDays":8}})");
  um.init();
  storeUserFile(env, R"({"user":{}})");
  um.init();
  EXPECT_EQ(um.getOnlineKey(), "k1");
  EXPECT_EQ(um.getLoginDays(), 8);
  // Read from the first file, and still there after two inits from files without the key.
  EXPECT_EQ(um.getUseDiamonds(), 1099511627776);
}

TEST(UserManager, UnreadableFileReadsAsEmpty) {
  FreshFiles env;
  // Plain JSON where encrypted text is expected; writeRawFile also makes the config folder.
  writeRawFile(env.writable.sub("config/user.voq"), "{\"user\":{\"money\":5}}");  // not encrypted
  LogCapture logs;
  TestUserManager um;
  // An unreadable file does not make init fail: the profile comes up with empty values.
  EXPECT_TRUE(um.init());
  // The 5 in the plain text must not get through.
  EXPECT_EQ(um.getMoney(), 0);
  // One line from the JSON store (the database set-up may log its own).
  int storeLines = 0;
  for (const std::string& l : logs.lines) {
    if (l.rfind("<Error>:readJsonFromFile", 0) == 0) {
      ++storeLines;
      // A longer prefix than the one in the condition: the line must also give the parse error as
      // its reason.
      EXPECT_EQ(l.rfind("<Error>:readJsonFromFile|doc.HasParseError()|", 0), 0u);
    }
  }
  EXPECT_EQ(storeLines, 1);
}

// Each setter changes its one member and nothing else of the stored document.
TEST(UserManager, SetterCycleChangesOnlyItsMember) {
  // One setter per case, the place in the document it writes to, and a check of the value stored
  // there.
  struct Case {
    const char* name;
    std::function<void(UserManager&)> set;
    const char* pointer;
    std::function<bool(const rapidjson::Value&)> stored;
  };
  // Each new value differs from the one in kFullFile, because a setter given an equal value may
  // write nothing. Negative money is stored as 0, and 9000000000 needs more than 32 bits.
  const Case cases[] = {
      {"setUserID", [](UserManager& u) { u.setUserID("new-id"); }, "/user/userID",
       [](const rapidjson::Value& v) { return v.IsString() && std::string(v.GetString()) == "new-id"; }},
      {"setMoney 64-bit", [](UserManager& u) { u.setMoney(9000000000, UserManager::SAVE_LOCAL); },
       "/user/money", [](const rapidjson::Value& v) { return v.IsInt64() && v.GetInt64() == 9000000000; }},
      {"setMoney negative", [](UserManager& u) { u.setMoney(-5, UserManager::SAVE_LOCAL); }, "/user/money",
       [](const rapidjson::Value& v) { return v.IsInt64() && v.GetInt64() == 0; }},
      {"setKeyNum", [](UserManager& u) { u.setKeyNum(9); }, "/user/keyNum",
       [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == 9; }},
      {"setCurrentScore nested", [](UserManager& u) { u.setCurrentScore(999); }, "/user/classic/currentScore",
       [](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == 999; }},
      {"setCurrentlanguage", [](UserManager& u) { u.setCurrentlanguage("vi"); },
       "/user/gameSettings/currentLanguage",
       [](const rapidjson::Value& v) { return v.IsString() && std::string(v.GetString()) == "vi"; }},
      {"setSoundSetting", [](UserManager& u) { u.setSoundSetting(false); }, "/user/gameSettings/isSoundOn",
       [](const rapidjson::Value& v) { return v.IsFalse(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that no case starts from the file an earlier one changed.
    FreshFiles env;
    storeUserFile(env, kFullFile);
    TestUserManager um;
    um.init();
    c.set(um);

    rapidjson::Document expected;
    expected.Parse(kFullFile);
    rapidjson::Document actual = storedUserFile(env);
    ASSERT_TRUE(actual.IsObject());
    // Null when the setter stored nothing at this path; the assertion below then stops before the
    // pointer is used.
    const rapidjson::Value* v = rapidjson::Pointer(c.pointer).Get(actual);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(c.stored(*v));
    // Put the member back to its old value: the rest must be exactly the old document.
    rapidjson::Value old(*rapidjson::Pointer(c.pointer).Get(expected), actual.GetAllocator());
    // The old value was copied with the allocator of the document it goes into, since a rapidjson
    // value must live in its own document's memory.
    rapidjson::Pointer(c.pointer).Set(actual, old, actual.GetAllocator());
    // Object comparison in rapidjson ignores the order of members, so only contents count. It
    // covers "futureMember" and "topLevelExtra" too: members that no field uses must survive a
    // write.
    EXPECT_TRUE(actual == expected) << JsonManager::getInstance()->jsonToString(actual) << "\n"
                                    << JsonManager::getInstance()->jsonToString(expected);
  }
}

TEST(UserManager, SuccessiveSettersAndMissingMembers) {
  FreshFiles env;
  storeUserFile(env, R"({"user":{"name":"x","money":1}})");
  TestUserManager um;
  um.init();
  um.setMoney(250, UserManager::SAVE_LOCAL);
  um.setCurrentScore(40);  // "classic" is missing: it is added
  // Read once after both setters, so the second write must still hold what the first one stored.
  const rapidjson::Document doc = storedUserFile(env);
  EXPECT_EQ(rapidjson::Pointer("/user/money").Get(doc)->GetInt64(), 250);
  EXPECT_EQ(rapidjson::Pointer("/user/classic/currentScore").Get(doc)->GetInt(), 40);
  // A member that neither setter touches is still there after two writes.
  EXPECT_STREQ(rapidjson::Pointer("/user/name").Get(doc)->GetString(), "x");

  // An equal value is ignored: no write at all.
  std::filesystem::remove(env.writable.sub("config/user.voq"));
  // The score is already 40. With the file removed beforehand, any write would bring it back and
  // be seen.
  um.setCurrentScore(40);
  EXPECT_FALSE(std::filesystem::exists(env.writable.sub("config/user.voq")));
}

TEST(UserManager, WriteInterruptedBeforeTheRenameKeepsTheOldFile) {
  FreshFiles env;
  storeUserFile(env, kFullFile);
  // Raw bytes, taken before init and compared as they are, so even a rewrite with the same
  // contents but other bytes would be noticed.
  const std::string old = readRawFile(env.writable.sub("config/user.voq"));
  TestUserManager um;
  um.init();

  // An ordinary file layer in which only the step that puts the new file in place fails, as if the
  // process had ended just before it.
  struct DiesBeforeRename : engine::FileUtils {
    bool replaceFile(const std::string&, const std::string&) override { return false; }
  };
  engine::FileUtils::setDelegate(std::make_unique<DiesBeforeRename>());
  LogCapture logs;
  // The failing layer must be installed before this call, and the log capture too, since the
  // setter does its write and its logging here.
  um.setMoney(1, UserManager::SAVE_LOCAL);

  EXPECT_EQ(readRawFile(env.writable.sub("config/user.voq")), old);
  EXPECT_EQ(um.getMoney(), 1);  // kept in memory for the rest of the run
  bool logged = false;
  // A result of 0 from find means the line starts with the text; other lines may come before or
  // after it.
  for (const std::string& l : logs.lines)
    logged = logged || l.find("UserManager: the user file was not written") == 0;
  EXPECT_TRUE(logged);

  // The old file still reads whole.
  engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
  // A second profile knows only what is on disk, so it shows the old 5000000000 and not the 1 that
  // the first one keeps in memory.
  TestUserManager again;
  again.init();
  EXPECT_EQ(again.getMoney(), 5000000000);
  EXPECT_EQ(again.getUserName(), "Lan");
}

TEST(AIPlayer, DefaultDrawsBothCountsInRange) {
  // The counts are drawn at random, so one player proves little; 200 draws make a value outside 0
  // to 100 likely to show up. Both ends are allowed.
  for (int i = 0; i < 200; ++i) {
    const AIPlayer p;
    ASSERT_GE(p.hintItemNum, 0);
    ASSERT_LE(p.hintItemNum, 100);
    ASSERT_GE(p.shuffleItemNum, 0);
    ASSERT_LE(p.shuffleItemNum, 100);
    // Unlike the two counts, these defaults are fixed.
    EXPECT_EQ(p.avatar.index, 1);
    EXPECT_EQ(p.money, 0);
  }
  TestUserManager um;
  AIPlayer p;
  p.name = "Bot";
  // Set by hand, because the drawn count could not be compared with a known number.
  p.hintItemNum = 42;
  um.setAIPlayer(p);
  EXPECT_EQ(um.getAIPlayer().name, "Bot");
  EXPECT_EQ(um.getAIPlayer().hintItemNum, 42);
}
