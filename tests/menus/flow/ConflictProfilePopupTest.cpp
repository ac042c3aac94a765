// ConflictProfilePopupTest.cpp - the account-conflict popup: both profiles as shown, the continue choice
// writing this device's whole profile under the account's id, the switch storing the account's values,
// and the first press as the only one.
#include <rapidjson/document.h>

#include <string>

#include "FlowFixture.h"
#include "app/IAPAndroid.h"
#include "app/JavaBridge.h"
#include "desktop/DesktopJavaPart.h"
#include "manager/AchievementManager.h"
#include "manager/HelperManager.h"
#include "manager/JsonManager.h"
#include "manager/UserManager.h"
#include "menus/ConflictProfilePopup.h"
#include "menus/MainMenuScene.h"
#include "menus/UserProfileLayer.h"

namespace {

using flowtest::leavesUnder;
using services::Variant;
using P = ConflictProfilePopup;

constexpr const char* kAccount = "fb4242";
// Entries are parted by "*". The first, 1|3|1, is read back in the switch test as progress 3 and
// claimed.
constexpr const char* kAccountProgress = "1|3|1*2|5|0";

// Sets one profile on this device against one account on the server and opens the popup between
// them. The values differ from field to field, so a swapped field or side shows up in the
// comparison.
class ConflictProfilePopupTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    UserManager* user = UserManager::getInstance();
    user->setUserID("local11char");
    user->setUserName("Anna", UserManager::SAVE_LOCAL);
    user->setMoney(1'500'000, UserManager::SAVE_LOCAL);
    user->setScore(2'400'000, UserManager::SAVE_LOCAL);
    user->setHintItemNum(7, UserManager::SAVE_LOCAL);
    user->setShuffleItemNum(8, UserManager::SAVE_LOCAL);
    user->setAddingTimeItemNum(9, UserManager::SAVE_LOCAL);
    // Index 6 differs from the avatar shown on side A, which lets the tests tell the stored choice
    // from the displayed one.
    user->setAvatar(Avatar{false, 6}, UserManager::SAVE_LOCAL);
    user->setAchievements("1|1|0", UserManager::SAVE_LOCAL);
    // The account's record as another device left it.
    flowtest::putTree(std::string("users/") + kAccount,
                      Variant(Variant::Map{{"name", Variant("Binh")},
                                           {"money", Variant::FromInt64(20)},
                                           {"score", Variant::FromInt64(30)},
                                           {"hintItemNum", Variant::FromInt64(1)},
                                           {"shuffleItemNum", Variant::FromInt64(2)},
                                           {"addingTimeItemNum", Variant::FromInt64(3)},
                                           {"achievements", Variant(kAccountProgress)}}));
    scene = runPlainScene();
    // The popup is given 2,000,000 while the server's record holds 20. That tells apart what the
    // popup was handed and what the server still has when a choice is stored.
    popup = P::createPopup(kAccount, "Binh", 2'000'000, 30, 1, 2, 3, kAccountProgress);
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, P::kSceneZOrder);
    step(0.6);  // the zoom-in
  }

  // A row is named by its side letter followed by the row's constant, so one helper serves both
  // profiles. A missing row or label gives "(none)" and fails the comparison without a crash.
  static std::string valueOf(char side, const char* row, const char* label) {
    engine::Node* line = find(std::string(1, side) + row);
    auto* l = line == nullptr ? nullptr : line->getChildByName<engine::Label>(label);
    return l == nullptr ? "(none)" : l->getString();
  }
  // Tiles are numbered from 1 within each side, and the node's name is built from the popup's own
  // format.
  static std::string countOf(char side, int tile) {
    char name[32];
    std::snprintf(name, sizeof name, P::kSupportItemFormat, side, tile);
    engine::Node* node = find(name);
    auto* l = node == nullptr ? nullptr : node->getChildByName<engine::Label>(P::kCountLabel);
    return l == nullptr ? "(none)" : l->getString();
  }
  // Reads the file anew on each call, so the tests see what was stored and not only what the
  // manager holds in memory.
  rapidjson::Document userFile() {
    return JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
  }
  // With no running scene the cast gets null and the answer is false.
  static bool menuRuns() {
    return dynamic_cast<MainMenuScene*>(engine::Director::getInstance()->getRunningScene()) != nullptr;
  }

  engine::Scene* scene = nullptr;
  ConflictProfilePopup* popup = nullptr;
};

}  // namespace

TEST_F(ConflictProfilePopupTest, BothProfilesAreShownSideBySide) {
  EXPECT_EQ(valueOf('A', P::kLineName, P::kLabelName), "Anna");
  EXPECT_EQ(valueOf('B', P::kLineName, P::kLabelName), "Binh");
  struct Case {
    char side;
    const char* row;
    const char* label;
    int64_t amount;
  };
  const Case kCases[] = {{'A', P::kLineMoney, P::kLabelMoney, 1'500'000},
                         {'A', P::kLineRank, P::kLabelRank, 2'400'000},
                         {'B', P::kLineMoney, P::kLabelMoney, 2'000'000},
                         {'B', P::kLineRank, P::kLabelRank, 30}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(1, c.side) + c.row);
    const std::string shown = valueOf(c.side, c.row, c.label);
    EXPECT_EQ(shown, HelperManager::convertMoneyIntToStringKMB(c.amount));
    // The expected text comes from the same converter the game has, so the "M" is checked apart
    // from it. The amount 30 is too small for a unit and skips this.
    if (c.amount >= 1'000'000) {
      EXPECT_NE(shown.find('M'), std::string::npos) << shown;
    }
  }
  // Tiles: adding time, hint, shuffle.
  EXPECT_EQ(countOf('A', 1), "9");
  EXPECT_EQ(countOf('A', 2), "7");
  EXPECT_EQ(countOf('A', 3), "8");
  EXPECT_EQ(countOf('B', 1), "3");
  EXPECT_EQ(countOf('B', 2), "1");
  EXPECT_EQ(countOf('B', 3), "2");
  // Side A is built-in avatar 1 whatever this device uses; side B's social picture is not cached.
  engine::Node* panel = popup->getChildByName(P::kBackground);
  // Both avatar frames carry the same name and a search by name would return one of them, so the
  // children are walked. Both sides need a border, but only the built-in avatar puts a picture in
  // it.
  int borders = 0, pictures = 0;
  for (engine::Node* child : panel->getChildren()) {
    if (child->getName() != P::kAvatarBg) continue;
    engine::Node* border = child->getChildByName(P::kAvatarBorder);
    ASSERT_NE(border, nullptr);
    ++borders;
    if (border->getChildByName("avatar") != nullptr) ++pictures;
  }
  EXPECT_EQ(borders, 2);
  EXPECT_EQ(pictures, 1);
}

TEST_F(ConflictProfilePopupTest, ContinueWritesThisDevicesWholeProfileUnderTheAccountsIdAndOpensANewMenu) {
  ASSERT_TRUE(tap(P::kContinueButton));
  // The first press disables the other choice at once, before the scene has changed.
  EXPECT_FALSE(find<engine::ui::Button>(P::kSwitchButton)->isEnabled());
  // One short step lets the scene change take effect.
  step(0.1);
  EXPECT_TRUE(menuRuns());
  EXPECT_EQ(UserManager::getInstance()->getUserID(), kAccount);
  flowtest::flushGameDatabase();
  const auto users = leavesUnder("users");
  // The lookups use at(), which throws on a missing leaf, so a value that was never written ends
  // the test here.
  const std::string at = std::string("users/") + kAccount + "/";
  // Each of these held the account's own value before: the money was 20 and is now this device's
  // 1,500,000.
  EXPECT_EQ(users.at(at + "name"), Variant("Anna"));
  EXPECT_EQ(users.at(at + "money"), Variant::FromInt64(1'500'000));
  EXPECT_EQ(users.at(at + "score"), Variant::FromInt64(2'400'000));
  EXPECT_EQ(users.at(at + "hintItemNum"), Variant::FromInt64(7));
  EXPECT_EQ(users.at(at + "shuffleItemNum"), Variant::FromInt64(8));
  EXPECT_EQ(users.at(at + "addingTimeItemNum"), Variant::FromInt64(9));
  EXPECT_EQ(users.at(at + "achievements"), Variant("1|1|0"));
  EXPECT_EQ(leavesUnder("tracking").at(std::string("tracking/") + kAccount + "/money"),
            Variant::FromInt64(1'500'000))
      << "above a million the money is tracked";
  // This device keeps its own values and avatar.
  const rapidjson::Document doc = userFile();
  EXPECT_STREQ(doc["user"]["name"].GetString(), "Anna");
  EXPECT_EQ(doc["user"]["money"].GetInt64(), 1'500'000);
  // The account's id was adopted but not its picture: the avatar is still built-in number 6.
  EXPECT_FALSE(UserManager::getInstance()->getAvatar().useSocialPicture);
  EXPECT_EQ(UserManager::getInstance()->getAvatar().index, 6);
}

TEST_F(ConflictProfilePopupTest, SwitchStoresTheAccountsValuesItsAchievementsAndItsSocialPicture) {
  ASSERT_TRUE(tap(P::kSwitchButton));
  // This tap comes before the step that changes the scene, so the popup is still there to receive
  // it. Had it counted, the name below would be Anna.
  ASSERT_TRUE(tap(P::kContinueButton)) << "the tap lands";
  step(0.1);
  EXPECT_TRUE(menuRuns());
  UserManager* user = UserManager::getInstance();
  EXPECT_EQ(user->getUserID(), kAccount);
  EXPECT_EQ(user->getUserName(), "Binh") << "the second press did nothing";
  const rapidjson::Document doc = userFile();
  const rapidjson::Value& u = doc["user"];
  EXPECT_STREQ(u["userID"].GetString(), kAccount);
  EXPECT_STREQ(u["name"].GetString(), "Binh");
  // The amount the popup was given, not the 20 in the server's record.
  EXPECT_EQ(u["money"].GetInt64(), 2'000'000);
  EXPECT_EQ(u["score"].GetInt64(), 30);
  EXPECT_EQ(user->getHintItemNum(), 1);
  EXPECT_EQ(user->getShuffleItemNum(), 2);
  EXPECT_EQ(user->getAddingTimeItemNum(), 3);
  EXPECT_STREQ(u["achievements"].GetString(), kAccountProgress);
  EXPECT_TRUE(user->getAvatar().useSocialPicture);
  EXPECT_EQ(user->getAvatar().index, 6) << "the built-in index stays";
  // Looks at the achievement list in memory, which has to be rebuilt from the adopted text; the
  // file alone would not show that.
  const CommonAchievementFromUserData* first =
      AchievementManager::getInstance()->getAchivementData(ACHIEVEMENT_WIN_1);
  ASSERT_NE(first, nullptr) << "the list follows the adopted account";
  EXPECT_TRUE(first->claimed);
  EXPECT_EQ(first->progress, 3);
  flowtest::flushGameDatabase();
  // The switch also writes to the server: the record's 20 has become the popup's 2,000,000.
  EXPECT_EQ(leavesUnder("users").at(std::string("users/") + kAccount + "/money"),
            Variant::FromInt64(2'000'000));
}

// The whole way in: the profile's login button, the desktop Java part's social login (reported from a
// thread of its own), the read of the account's record on the server, the popup on the current scene.
class ConflictLoginFlowTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    desktop::registerJavaPart();
    IAPAndroid::installJavaCallbacks();
  }
  void TearDown() override {
    // Cleared before the base tears down, because the login reports from its own thread and a late
    // report must not call into managers that are gone.
    JavaBridge::setCallbacks({});
    FlowTest::TearDown();
  }
  // Goes by type and looks only at direct children, since the popup is added straight to the
  // scene.
  static ConflictProfilePopup* popupOn(engine::Node* scene) {
    for (engine::Node* child : scene->getChildren())
      if (auto* popup = dynamic_cast<ConflictProfilePopup*>(child)) return popup;
    return nullptr;
  }
};

TEST_F(ConflictLoginFlowTest, ASocialLoginWhoseAccountExistsOpensThePopupOnTheCurrentScene) {
  UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);
  UserManager::getInstance()->setMoney(4321, UserManager::SAVE_LOCAL);
  // The key has to be the id the desktop login reports, or no existing account is found. The score
  // is left out on purpose, to see what the popup makes of a missing child.
  flowtest::putTree("users/desktopplayer",
                    Variant(Variant::Map{{"name", Variant("Binh")},
                                         {"money", Variant::FromInt64(20)},
                                         {"achievements", Variant(kAccountProgress)}}));
  MainMenuScene* menu = MainMenuScene::createScene();
  ASSERT_NE(menu, nullptr);
  engine::Director::getInstance()->runWithScene(menu);
  step(0.1);
  // The popup opens on the manager's current scene, so this must already be the menu before the
  // login starts.
  ASSERT_EQ(GameManager::getInstance()->getCurrentScene(), menu);
  UserProfileLayer* profile = UserProfileLayer::createLayer();
  ASSERT_NE(profile, nullptr);
  menu->addChild(profile, UserProfileLayer::kMenuZOrder);
  // The entrance has to finish before the button is tapped.
  step(UserProfileLayer::kEntranceSeconds + 0.2);
  ASSERT_TRUE(tap(UserProfileLayer::kLoginButton));

  // The login thread and the server's answer take real time, so this waits for the popup itself
  // and not for a fixed number of frames.
  ASSERT_TRUE(runUntil([&] { return popupOn(menu) != nullptr; }, 10.0));
  ConflictProfilePopup* popup = popupOn(menu);
  EXPECT_EQ(popup->getLocalZOrder(), ConflictProfilePopup::kSceneZOrder);
  EXPECT_EQ(popup->getKey(), "desktopplayer");
  EXPECT_EQ(popup->getName(), "Binh");
  EXPECT_EQ(popup->getMoney(), 20);
  EXPECT_EQ(popup->getAchievements(), kAccountProgress);
  EXPECT_EQ(popup->getScore(), 0) << "a child the record lacks arrives as 0";

  // Lets the zoom-in finish, as the other fixture does after creating its popup.
  step(0.6);
  ASSERT_TRUE(tap(P::kContinueButton));
  step(0.1);
  auto* next = dynamic_cast<MainMenuScene*>(engine::Director::getInstance()->getRunningScene());
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, menu) << "a new main menu";
  flowtest::flushGameDatabase();
  // The server held Binh with 20, so these values can only come from the continue choice.
  EXPECT_EQ(leavesUnder("users").at("users/desktopplayer/name"), Variant("Anna"));
  EXPECT_EQ(leavesUnder("users").at("users/desktopplayer/money"), Variant::FromInt64(4321));
}
