// RecordReadTest.cpp - the profile's record in the database: the first-run REST read (retries, adopted
// members), record creation, the start-up and social-login reads, removal, the online-key listener and
// the version read; ids that are no plain keys never reach a server.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <thread>

#include "StartupFixture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "manager/AchievementManager.h"
#include "manager/GameManager.h"
#include "manager/JsonManager.h"
#include "manager/UserManager.h"
#include "menus/ConflictProfilePopup.h"
#include "menus/MainMenuScene.h"
#include "ui/BaseScene.h"

using services::Variant;
using startup_test::leavesUnder;
using startup_test::putTree;
using startup_test::StartupTest;

namespace {

// Baseline for the whole suite. loadProfile fills in %ID% and %FB%, and the tests then check
// against the other values: money 500, name Anna, avatar id 2, online key K1, achievement version
// 3. Changing a number here shifts expectations far below, for instance the 500 that a refused
// money text must leave in place.
constexpr const char* kProfile = R"({"user": {
  "userID": "%ID%", "name": "Anna", "dailyRewards": "d1", "money": 500, "score": 100, "keyNum": 2,
  "facebookID": "%FB%", "winNum": 3, "lossNum": 2, "addingTimeItemNum": 5, "hintItemNum": 6, "shuffleItemNum": 7,
  "classic": {"currentLevel": 4, "currentScore": 10}, "regainAdsNum": 3, "x2AdsNum": 3,
  "gameSettings": {"currentLanguage": "en", "isVibrationOn": true, "isSoundOn": true, "isMusicOn": true,
                   "tileSetType": 1},
  "gameVersion": "1", "currentDate": "2026-12-01", "leaderboardListUpdateNum": 0,
  "avatar": {"isAvatarFbEnable": false, "id": 2}, "onlinekey": "K1", "versionAchiement": 3}})";

// The fourteen children a created record holds.
const std::vector<std::string> kRecordChildren = {"achievements",   "addingTimeItemNum",
                                                  "avatar/fbAvUrl", "avatar/settings",
                                                  "dailyRewards",   "date",
                                                  "hintItemNum",    "key",
                                                  "money",          "name",
                                                  "onlineKey",      "score",
                                                  "shuffleItemNum", "startGameFee"};

// Takes the record with its parent, as in "users/p1", and returns the paths of its leaves relative
// to it, so "users/p1/avatar/settings" becomes "avatar/settings" and the avatar node counts as two
// entries. The names keep the order in which leavesUnder yields them; kRecordChildren is listed
// alphabetically and compared element by element, so it must stay that way.
std::vector<std::string> childrenOf(const std::string& record) {
  std::vector<std::string> names;
  for (const auto& [path, value] : leavesUnder("users")) {
    // The added slash keeps a record from matching a longer id: "users/X/" is no prefix of
    // "users/X2/name". A record that does not exist simply gives an empty list.
    if (path.rfind(record + "/", 0) == 0) names.push_back(path.substr(record.size() + 1));
  }
  return names;
}

// Asks for the instance at every use instead of keeping a pointer, because the case loops call
// freshManager<UserManager>() between rounds.
UserManager* user() { return UserManager::getInstance(); }

}  // namespace

// Fixture for tests that start from a user file on disk, let UserManager talk to the scripted REST
// server or the database, and then compare manager and tree. Replies and writes arrive later than
// the calls that cause them, so a test has to settle or flush before it looks at either side.
class RecordTest : public StartupTest {
 protected:
  // Any node stands for the splash scene: the start-up read only tells a scene from none.
  engine::Node* splash() {
    // Created on first use and held by splashNode, so the raw pointer stays valid for pending
    // database reads until the fixture goes away.
    if (!splashNode) splashNode = engine::Node::create();
    return splashNode.get();
  }
  engine::RefPtr<engine::Node> splashNode;

  // Writes the user file first and then has the manager read it through init(), so the values pass
  // through the real parser. An empty id gives a profile that has no record yet, the starting
  // point of the REST tests.
  void loadProfile(const std::string& id, const std::string& facebookId = "") {
    std::string json = kProfile;
    json.replace(json.find("%ID%"), 4, id);
    json.replace(json.find("%FB%"), 4, facebookId);
    writeWritable("config/user.voq", json);
    user()->init();
  }
  // Raw bytes, so that two calls compare the file exactly. A file that cannot be opened gives an
  // empty string.
  std::string userFileBytes() {
    std::ifstream in(UserManager::getUserFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The REST replies have been handled once the server saw `count` requests and a little real time
  // of frames has passed (the reply crosses the HTTP client's thread).
  void settleRest(size_t count) {
    // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on to
    // its own checks.
    ASSERT_TRUE(runUntil([&] { return scripted.requests().size() >= count; }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The condition is nothing but the clock, so frames keep running for the full 300 ms. That
    // also gives one request too many the time to arrive, which the exact counts in the tests
    // would then catch.
    runUntil([&] { return std::chrono::steady_clock::now() > end; });
  }
  // Puts the source tree's achievement.json where the packaged definitions are looked for and
  // clears the download flag before the list is set up, so no download of definitions is called
  // for. The file has to be written before the manager is asked to build the list.
  void readyAchievements() {
    std::ifstream in(std::string(VOQ_SOURCE_DIR) + "/Resources/config/achievement.json");
    writePackaged("config/achievement.voq", std::string(std::istreambuf_iterator<char>(in), {}));
    AchievementManager* store = AchievementManager::getInstance();
    store->setNeedToDownAchiementConfig(false);
    store->excuteSetAchievementsFromUserDataFunction();
  }
};

// A failed request is repeated until three have been sent. A 200 with "null" means there is no
// record, so the id is adopted and a record is created; any other body that is no object ends the
// attempt at once, with the profile still without an id.
TEST_F(RecordTest, RestReadRetriesUpToThreeRequestsThenCreatesOrGivesUp) {
  struct Case {
    const char* name;
    std::vector<ScriptedServer::Reply> replies;
    size_t requests;
    bool adopted;  // the id became the profile's and its record exists
  };
  // The first case scripts a single 500 yet expects three requests, so it relies on the server
  // continuing to fail. In the third case the answer comes with the last permitted request: 503,
  // 500, then "null" makes 3. The million open brackets would exhaust the stack of a parser that
  // recurses once per level.
  const Case kCases[] = {
      {"three failures", {{500, ""}}, 3, false},
      {"a failure, then no record", {{500, ""}, {200, "null"}}, 2, true},
      {"two failures, then no record", {{503, ""}, {500, ""}, {200, "null"}}, 3, true},
      {"an array is ignored without retry", {{200, "[1,2]"}}, 1, false},
      {"a body that is no JSON is ignored without retry", {{200, "{oops"}}, 1, false},
      {"a body nested a million deep is ignored without retry",
       {{200, std::string(1'000'000, '[')}},
       1,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Manager, tree and request log are all reset for each round; otherwise an id adopted in one
    // case, or its requests, would count in the next.
    startup_test::freshManager<UserManager>();
    startup_test::clearTree();
    scripted.clear();
    scripted.script("/users/newid.json", c.replies);
    loadProfile("");
    user()->getUserInfoFromServer("newid");
    settleRest(c.requests);
    startup_test::flushGameDatabase();

    const auto requests = scripted.requestsTo("/users/newid.json");
    EXPECT_EQ(requests.size(), c.requests);
    // Stops here on an empty list, since the header check below reads requests[0].
    ASSERT_FALSE(requests.empty());
    const auto header = requests[0].headers.find("Content-Type");
    ASSERT_NE(header, requests[0].headers.end());
    EXPECT_EQ(header->second, "application/json; charset=utf-8");
    EXPECT_EQ(user()->getUserID(), c.adopted ? "newid" : "");
    if (c.adopted) {
      EXPECT_EQ(childrenOf("users/newid"), kRecordChildren);
      EXPECT_NE(user()->getOnlineKey(), "K1") << "a new online key";
      // Compares the tree with the key the manager now holds, which shows that the new key was
      // both kept locally and written to the record.
      EXPECT_EQ(leavesUnder("users")["users/newid/onlineKey"], Variant(user()->getOnlineKey()));
      EXPECT_EQ(leavesUnder("users")["users/newid/money"], Variant::FromInt64(500));
    } else {
      EXPECT_TRUE(leavesUnder("users").empty());
    }
  }
}

// Each record holds only the members under test, so everything it lacks or gets wrong must keep
// its value from kProfile. The avatar is the exception to watch: its settings and its social id
// each decide both the picture source and the index.
TEST_F(RecordTest, RestReadTakesOverEachMemberOfTheRightKind) {
  struct Case {
    const char* name;
    const char* record;
    std::function<void()> check;
  };
  const Case kCases[] = {
      {"a money text is no number", R"({"money": "12"})", [] { EXPECT_EQ(user()->getMoney(), 500); }},
      {"negative money is stored as 0", R"({"money": -5})", [] { EXPECT_EQ(user()->getMoney(), 0); }},
      {"avatar settings only", R"({"avatar": {"settings": 3}})",
       [] {
         // The file says avatar 2; settings 3 replaces it and leaves the social picture off.
         EXPECT_FALSE(user()->getAvatar().useSocialPicture);
         EXPECT_EQ(user()->getAvatar().index, 3);
       }},
      {"avatar social id only", R"({"avatar": {"fbAvUrl": "123"}})",
       [] {
         // With a social id and no settings, the social picture is switched on and the index falls
         // back to 1 instead of staying at the file's 2.
         EXPECT_TRUE(user()->getAvatar().useSocialPicture);
         EXPECT_EQ(user()->getAvatar().index, 1);
         EXPECT_EQ(user()->getFacebookID(), "") << "the picture id is not the profile's social id";
       }},
      {"an empty social id", R"({"avatar": {"fbAvUrl": ""}})",
       [] {
         // An avatar node with an empty id still counts as an avatar: the index goes to 1, whereas
         // a record without the node leaves it at 2.
         EXPECT_FALSE(user()->getAvatar().useSocialPicture);
         EXPECT_EQ(user()->getAvatar().index, 1);
       }},
      {"no avatar keeps the avatar", R"({"name": "Bo"})",
       [] {
         EXPECT_EQ(user()->getAvatar().index, 2);
         EXPECT_EQ(user()->getUserName(), "Bo");
       }},
      {"an empty name keeps the name", R"({"name": ""})", [] { EXPECT_EQ(user()->getUserName(), "Anna"); }},
      {"counts, keys and statistics",
       R"({"hintItemNum": 9, "addingTimeItemNum": 8, "shuffleItemNum": 4294967303, "key": 4, "onlineKey": "OK7",
           "winNum": 11, "lostNumber": 12, "score": 900, "dailyRewards": "d2", "date": "2030-01-01"})",
       [] {
         EXPECT_EQ(user()->getHintItemNum(), 9);
         EXPECT_EQ(user()->getAddingTimeItemNum(), 8);
         // 4294967303 is 2^32 + 7, so 7 is what remains after the cut to 32 bits.
         EXPECT_EQ(user()->getShuffleItemNum(), 7) << "the low 32 bits";
         EXPECT_EQ(user()->getOnlineKey(), "OK7");
         EXPECT_EQ(user()->getWinNum(), 11);
         EXPECT_EQ(user()->getLossNum(), 12);
         EXPECT_EQ(user()->getScore(), 900);
         EXPECT_EQ(user()->getDailyRewards(), "d2");
         EXPECT_EQ(user()->getCurrentDate(), "2026-12-01") << "the date is not taken over";
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    startup_test::freshManager<UserManager>();
    scripted.clear();
    scripted.script("/users/old1.json", {{200, c.record}});
    loadProfile("");
    user()->getUserInfoFromServer("old1");
    // The id turning into "old1" is the sign that the reply has been handled; the members are
    // checked only after that.
    ASSERT_TRUE(runUntil([] { return user()->getUserID() == "old1"; }));
    c.check();
    EXPECT_EQ(scripted.requests().size(), 1u);
  }
}

TEST_F(RecordTest, RestStakeAndProgressTextStayInMemory) {
  scripted.script("/users/old1.json", {{200, R"({"startGameFee": 500, "achievements": "1|3|0"})"}});
  loadProfile("");
  user()->getUserInfoFromServer("old1");
  ASSERT_TRUE(runUntil([] { return user()->getUserID() == "old1"; }));
  // Taken after the record has been adopted, so the comparison covers a save that the following
  // frames might still make.
  const std::string before = userFileBytes();
  step(0.1);
  EXPECT_EQ(user()->getStartGameFee(), 500);
  EXPECT_EQ(user()->getAchievement(), "1|3|0");
  EXPECT_EQ(userFileBytes(), before) << "neither is a user-file member";
  // Pushes out any queued write first; an empty tree would prove little while one was still
  // waiting.
  startup_test::flushGameDatabase();
  EXPECT_TRUE(leavesUnder("users").empty()) << "a record taken over writes nothing back";
}

// Runs every bad id through the REST read, both kinds of database read, removal and creation. An
// empty id would name the users node itself and "a/b" a child inside another record, so letting
// one through could delete or overwrite data of other profiles.
TEST_F(RecordTest, IdsThatAreNoPlainKeysNeverReachAServer) {
  // A witness record: had a removal reached the users node, this leaf would be gone, and a stray
  // creation would add leaves beside it.
  putTree("users/victim", Variant(Variant::Map{{"name", Variant("V")}}));
  loadProfile("p1");
  for (const char* id : {"", "../users", "a/b", "a.b", "x y", "#", "$"}) {
    SCOPED_TRACE(id);
    user()->getUserInfoFromServer(id);
    user()->requestUserData(id, splash());
    user()->requestUserData(id, nullptr);
    user()->removeOldUser(id);
    user()->createNewUser(id);
  }
  // Nothing is expected to happen, so the test must wait long enough for a wrong request or write
  // to show up before it checks for none.
  settleDatabase();
  step(0.3);
  EXPECT_TRUE(scripted.requests().empty());
  EXPECT_EQ(user()->getUserID(), "p1");
  const auto leaves = leavesUnder("users");
  EXPECT_EQ(leaves.size(), 1u) << "the users node and its records are untouched";
  EXPECT_EQ(leaves.count("users/victim/name"), 1u);
}

// Several members change their name on the way from the user file to the record: keyNum becomes
// key, currentDate becomes date, avatar id 2 becomes avatar/settings, and facebookID becomes
// avatar/fbAvUrl even though the file has the social picture switched off.
TEST_F(RecordTest, CreateNewUserWritesTheFourteenChildrenUnderTheGivenId) {
  loadProfile("p1", "fb9");
  user()->setAchievements("2|1|0", UserManager::SAVE_LOCAL);
  user()->createNewUser("p1");
  startup_test::flushGameDatabase();
  EXPECT_EQ(childrenOf("users/p1"), kRecordChildren);
  auto leaves = leavesUnder("users");
  EXPECT_EQ(leaves["users/p1/name"], Variant("Anna"));
  EXPECT_EQ(leaves["users/p1/key"], Variant::FromInt64(2));
  EXPECT_EQ(leaves["users/p1/avatar/fbAvUrl"], Variant("fb9"));
  EXPECT_EQ(leaves["users/p1/avatar/settings"], Variant::FromInt64(2));
  EXPECT_EQ(leaves["users/p1/date"], Variant("2026-12-01"));
  EXPECT_EQ(leaves["users/p1/shuffleItemNum"], Variant::FromInt64(7));
  EXPECT_EQ(leaves["users/p1/achievements"], Variant("2|1|0"));
  EXPECT_EQ(leaves["users/p1/onlineKey"], Variant(user()->getOnlineKey()));
  // Creating a record also replaces the online key, so the K1 from the file must be gone.
  EXPECT_NE(user()->getOnlineKey(), "K1");
}

TEST_F(RecordTest, StartUpReadBringsBackTheStakeAndTheProgressText) {
  struct Case {
    const char* name;
    Variant record;  // null: no record
    int64_t stake;
    bool firstClaimed;  // as the progress text says
  };
  // The text "1|1|1" leaves the first achievement claimed. A missing child and one of the wrong
  // kind end the same way: the text "700" is not converted, so the stake is 0, and the number 5 is
  // not taken as progress.
  const Case kCases[] = {
      {"stake and progress",
       Variant(Variant::Map{{"startGameFee", Variant::FromInt64(700)},
                            {"achievements", Variant("1|1|1")},
                            {"name", Variant("Anna")}}),
       700, true},
      {"neither child", Variant(Variant::Map{{"name", Variant("Anna")}}), 0, false},
      {"children of the wrong kind",
       Variant(Variant::Map{{"startGameFee", Variant("700")}, {"achievements", Variant::FromInt64(5)}}), 0,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    startup_test::freshManager<UserManager>();
    startup_test::freshManager<AchievementManager>();
    startup_test::clearTree();
    loadProfile("p1");
    readyAchievements();  // its first list writes a progress text to the record: the record comes after
    // The progress text queued by readyAchievements must land before the case's record is put in
    // the tree, or it could arrive afterwards and replace the achievements under test.
    startup_test::flushGameDatabase();
    putTree("users/p1", c.record);
    user()->requestUserData("p1", splash());
    // Settling delivers the read and its handling; the flush after it sends the stake that this
    // handling writes back.
    settleDatabase();
    startup_test::flushGameDatabase();
    EXPECT_EQ(user()->getStartGameFee(), c.stake);
    EXPECT_EQ(leavesUnder("users")["users/p1/startGameFee"], Variant::FromInt64(c.stake))
        << "the stake is written back, so the child exists";
    const CommonAchievementFromUserData* first =
        AchievementManager::getInstance()->getAchivementData(ACHIEVEMENT_WIN_1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->claimed, c.firstClaimed) << "the progress text reached the achievements";
  }
}

// Passing a scene selects the start-up read. The profile carries the social id fb9 on purpose, so
// that a switch to that id, which belongs to the login read, would be visible.
TEST_F(RecordTest, StartUpReadOfAMissingRecordWritesItAgainUnderTheCurrentId) {
  loadProfile("p1", "fb9");
  user()->requestUserData("p1", splash());
  settleDatabase();
  startup_test::flushGameDatabase();
  EXPECT_EQ(user()->getUserID(), "p1") << "never re-keyed to the social id";
  EXPECT_EQ(childrenOf("users/p1"), kRecordChildren);
  EXPECT_TRUE(childrenOf("users/fb9").empty());
}

// A null scene selects the social-login read. As users/F does not exist, the profile moves from X
// to F: the old record is removed, a full one is created under F, the listener follows, and a new
// main menu is shown.
TEST_F(RecordTest, SocialLoginReadWithoutARecordReKeysTheProfileAndItsListener) {
  putTree("users/X", Variant(Variant::Map{{"name", Variant("Anna")}}));
  loadProfile("X", "F");
  // Registered before the read, so that there is a listener to move from X to F.
  user()->registerListenerKey();
  EXPECT_EQ(user()->getOnlineKeyListenerPath(), "users/X/onlineKey");
  user()->requestUserData("F", nullptr);
  settleDatabase();
  startup_test::flushGameDatabase();
  EXPECT_EQ(user()->getUserID(), "F");
  EXPECT_TRUE(childrenOf("users/X").empty()) << "the installation's record is removed";
  EXPECT_EQ(childrenOf("users/F"), kRecordChildren);
  EXPECT_EQ(user()->getOnlineKeyListenerPath(), "users/F/onlineKey") << "registered again on the new id";
  // The new scene becomes the running one only when the next frame is processed.
  step(kFrame);
  EXPECT_NE(dynamic_cast<MainMenuScene*>(engine::Director::getInstance()->getRunningScene()), nullptr)
      << "a new main menu follows";
}

namespace {

// A scene that registers itself as the current one, as every network-checking scene does.
class RegisteredScene : public BaseScene {
 public:
  ENGINE_CREATE_FUNC(RegisteredScene)
  bool init() override { return BaseScene::init("RegisteredScene", true); }
  void onBack(engine::Ref*) override {}
};

// Looks only at direct children and returns the first popup found. A null scene gives null, so the
// case without a scene needs no branch of its own.
ConflictProfilePopup* conflictPopupOn(engine::Node* scene) {
  if (scene == nullptr) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* popup = dynamic_cast<ConflictProfilePopup*>(child)) return popup;
  }
  return nullptr;
}

}  // namespace

// When the account already has a record, the read leaves the choice to a popup on the current
// scene and removes the installation's record only if that popup was offered and the two ids
// differ. With profile X and account F, users/X goes; with profile F, the same removal would
// delete the account's own record.
TEST_F(RecordTest, SocialLoginReadWithARecordOffersTheConflictAndThenRemovesTheInstallationsRecord) {
  struct Case {
    const char* name;
    bool scene;
    const char* userId;
    bool popup;
    bool installationRecordKept;
  };
  const Case kCases[] = {
      {"a registered scene", true, "X", true, false},
      {"no registered scene: nothing is offered, nothing removed", false, "X", false, true},
      {"the profile is the account's already", true, "F", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    startup_test::clearTree();
    // A scene registered by the first case could otherwise still count as current in the second,
    // which needs to have none.
    startup_test::freshManager<GameManager>();
    putTree(std::string("users/") + c.userId, Variant(Variant::Map{{"name", Variant("Local")}}));
    // In the third case both calls write to users/F, and this one must come second so that the
    // full seven-child record is what the read finds.
    putTree("users/F", Variant(Variant::Map{{"name", Variant("Ann")},
                                            {"money", Variant::FromInt64(70)},
                                            {"score", Variant::FromInt64(9)},
                                            {"hintItemNum", Variant::FromInt64(2)},
                                            {"shuffleItemNum", Variant::FromInt64(3)},
                                            {"addingTimeItemNum", Variant::FromInt64(4)},
                                            {"achievements", Variant("1|3|0")}}));
    loadProfile(c.userId, "F");
    engine::RefPtr<RegisteredScene> scene;
    // Creating the scene is enough, since init() registers it; it never has to be run by the
    // Director.
    if (c.scene) scene = RegisteredScene::create();

    user()->requestUserData("F", nullptr);
    settleDatabase();
    startup_test::flushGameDatabase();

    ConflictProfilePopup* popup = conflictPopupOn(scene.get());
    ASSERT_EQ(popup != nullptr, c.popup);
    if (popup != nullptr) {
      EXPECT_EQ(popup->getLocalZOrder(), ConflictProfilePopup::kSceneZOrder);
      EXPECT_EQ(popup->getKey(), "F");
      EXPECT_EQ(popup->getName(), "Ann");
      EXPECT_EQ(popup->getMoney(), 70);
      EXPECT_EQ(popup->getScore(), 9);
      EXPECT_EQ(popup->getHintItemNum(), 2);
      EXPECT_EQ(popup->getShuffleItemNum(), 3);
      EXPECT_EQ(popup->getAddingTimeItemNum(), 4);
      EXPECT_EQ(popup->getAchievements(), "1|3|0");
    }
    EXPECT_EQ(!childrenOf(std::string("users/") + c.userId).empty(), c.installationRecordKept);
    EXPECT_EQ(childrenOf("users/F").size(), 7u) << "the account's record stays";
    EXPECT_EQ(user()->getUserID(), c.userId) << "the choice re-keys, not the read";
  }
}

// Without an id no path is registered, and unregistering at that point must do no harm.
// Registering twice for p1 still leaves one path, which a single unregister clears.
TEST_F(RecordTest, OnlineKeyListenerNeedsAnId) {
  loadProfile("");
  user()->registerListenerKey();
  EXPECT_EQ(user()->getOnlineKeyListenerPath(), "");
  user()->unRegisterListenerKey();
  user()->setUserID("p1");
  user()->registerListenerKey();
  user()->registerListenerKey();
  EXPECT_EQ(user()->getOnlineKeyListenerPath(), "users/p1/onlineKey");
  putTree("users/p1/onlineKey", Variant("another"));
  settleDatabase();
  EXPECT_EQ(user()->getOnlineKey(), "K1") << "a changed key on the server changes nothing here";
  user()->unRegisterListenerKey();
  EXPECT_EQ(user()->getOnlineKeyListenerPath(), "");
}

// The profile stores version 3. Only an equal number in the tree cancels the download; a different
// number is also announced, while a missing value or a text leaves the download needed and the
// announced version at -1.
TEST_F(RecordTest, VersionReadCancelsTheDownloadOrAnnouncesTheNewVersion) {
  struct Case {
    const char* name;
    Variant version;  // null: not in the tree
    bool needDownload;
    int announced;
  };
  const Case kCases[] = {
      {"the stored version", Variant::FromInt64(3), false, -1},
      {"another version", Variant::FromInt64(4), true, 4},
      {"none in the tree", Variant(), true, -1},
      {"a text", Variant("4"), true, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    startup_test::freshManager<UserManager>();
    startup_test::freshManager<AchievementManager>();
    if (c.version.is_null()) {
      // The tree is not cleared between rounds, so the 4 written by the previous case has to be
      // removed explicitly, and the removal must be finished before the read starts.
      ASSERT_TRUE(servertest::secondClient()
                      .GetReference("versionAchiement")
                      .RemoveValue()
                      .Wait(std::chrono::seconds(10)));
    } else {
      putTree("versionAchiement", c.version);
    }
    loadProfile("p1");
    user()->getVersionAchiement(nullptr);
    settleDatabase();
    EXPECT_EQ(AchievementManager::getInstance()->getNeedToDownAchiementConfig(), c.needDownload);
    EXPECT_EQ(AchievementManager::getInstance()->getAnnouncedAchievementVersion(), c.announced);
    EXPECT_EQ(user()->getAchivementVersion(), 3) << "adopted only once the definitions are saved";
  }
}
