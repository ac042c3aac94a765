// BridgeTest.cpp - the Java part's callbacks through the bridge: purchases granted from a foreign
// thread (user file and database), the share reward, and the stored social id.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "StartupFixture.h"
#include "app/IAPAndroid.h"
#include "app/IAPAndroidDelegate.h"
#include "app/JavaBridge.h"
#include "classic/ClassicGameScene.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "manager/EncryptManager.h"
#include "manager/GameManager.h"
#include "manager/HelperManager.h"
#include "manager/JsonManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/ToastLayer.h"
#include "utils/HexToBinary.h"

using services::Variant;
using startup_test::leavesUnder;
using startup_test::StartupTest;

namespace {

UserManager* user() { return UserManager::getInstance(); }

// Calls `report` on a thread of its own, as the Java part does, and waits for that thread.
void fromJavaThread(const std::function<void()>& report) { std::thread(report).join(); }

}  // namespace

// Starts from a stored user p1 with 100 money and 5, 6 and 7 support items. The expected numbers
// in the tests are totals on top of these, not the granted amounts.
class BridgeTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    writeWritable("config/user.voq", R"({"user": {"userID": "p1", "name": "Anna", "money": 100,
      "addingTimeItemNum": 5, "hintItemNum": 6, "shuffleItemNum": 7, "facebookID": ""}})");
    // Reads the file written just above, so the file has to be there first.
    user()->init();
    IAPAndroid::installJavaCallbacks();
  }
  void TearDown() override {
    // The callbacks are static state of the bridge and would otherwise outlive this test.
    JavaBridge::setCallbacks({});
    StartupTest::TearDown();
  }
  // The game's packaged data behind the test's own folder: the texts, the level data, the sheets.
  void usePackagedGameData() {
    engine::FileUtils::getInstance()->setSearchPaths(
        {packaged.string(), std::string(VOQ_BINARY_DIR) + "/Resources"});
    // The sheets, as the loading scene loads them: the toast, the waiting layer and the scenes draw from
    // them.
    EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                                                     hexToBinary(engine::settings().dataFileIV), 0);
    // Decryption is switched on just for this loop. The three letters of the picture's extension
    // are swapped for the sheet's, so "a/b.png" becomes "a/b.plist"; a longer extension would give
    // a wrong name.
    for (const std::string& picture : HelperManager::getSourceListFromSysFile()) {
      const std::string sheet = picture.substr(0, picture.size() - 3) + "plist";
      EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
    }
    // Off again, since the user file these tests write and read back is plain JSON.
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  }
  // Reads the file from disk instead of asking the manager's fields, so a grant that was made in
  // memory but not saved shows up.
  rapidjson::Document storedUser() {
    return JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
  }
};

// Follows one purchase per row through three places: the manager's fields, the stored file and the
// server's tree. Rows are independent because the tree, the file and the loaded user are reset
// each time.
TEST_F(BridgeTest, EveryProductGrantsItsPackWithTheServerWrites) {
  struct Case {
    const char* productId;
    int64_t money;
    int addingTime, hint, shuffle;
  };
  // Totals after the purchase. For example com.money.4 adds 6000000 money and 300 of each item:
  // 100 becomes 6000100 and 5, 6, 7 become 305, 306, 307. The last four rows must grant nothing:
  // ids are matched exactly, so an unknown number, a missing one, other capitals or a trailing
  // space do not count.
  const Case kCases[] = {
      {"com.money.1", 100, 1005, 1006, 1007},
      {"com.money.2", 100, 2005, 2006, 2007},
      {"com.money.3", 2000100, 5, 6, 7},
      {"com.money.4", 6000100, 305, 306, 307},
      {"com.money.5", 12000100, 5, 6, 7},
      {"com.money.6", 20000100, 5, 6, 7},
      {"com.money.7", 40000100, 1005, 1006, 1007},
      {"com.money.8", 52000100, 5, 6, 7},
      {"com.money.9", 100, 5, 6, 7},
      {"com.money.", 100, 5, 6, 7},
      {"COM.MONEY.1", 100, 5, 6, 7},
      {"com.money.1 ", 100, 5, 6, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.productId);
    startup_test::clearTree();
    writeWritable("config/user.voq", R"({"user": {"userID": "p1", "name": "Anna", "money": 100,
      "addingTimeItemNum": 5, "hintItemNum": 6, "shuffleItemNum": 7}})");
    user()->init();
    const std::string id = c.productId;
    fromJavaThread([id] { JavaBridge::onCompletePurchase(id); });
    // The reporting thread has already been joined here, so an unchanged balance shows that the
    // grant was queued and not made on that thread.
    EXPECT_EQ(user()->getMoney(), 100) << "nothing before the game thread ran";
    step(kFrame);

    EXPECT_EQ(user()->getMoney(), c.money);
    EXPECT_EQ(user()->getAddingTimeItemNum(), c.addingTime);
    EXPECT_EQ(user()->getHintItemNum(), c.hint);
    EXPECT_EQ(user()->getShuffleItemNum(), c.shuffle);
    const rapidjson::Document stored = storedUser();
    EXPECT_EQ(stored["user"]["money"].GetInt64(), c.money);
    EXPECT_EQ(stored["user"]["hintItemNum"].GetInt(), c.hint);

    // Database writes complete later, so they are flushed before the tree is read.
    startup_test::flushGameDatabase();
    std::map<std::string, Variant> leaves = leavesUnder("users");
    // Derived from the starting values 100 and 6. The hint count can stand for the three items
    // because the rows that grant items raise all three together.
    const bool grantsMoney = c.money != 100;
    const bool grantsItems = c.hint != 6;
    // A pack without money must not write the money leaf at all, not even with its old value:
    // com.money.1 leaves it absent.
    EXPECT_EQ(leaves.count("users/p1/money"), grantsMoney ? 1u : 0u);
    if (grantsMoney) {
      EXPECT_EQ(leaves["users/p1/money"], Variant::FromInt64(c.money));
    }
    if (grantsItems) {
      EXPECT_EQ(leaves["users/p1/addingTimeItemNum"], Variant::FromInt64(c.addingTime));
      EXPECT_EQ(leaves["users/p1/hintItemNum"], Variant::FromInt64(c.hint));
      EXPECT_EQ(leaves["users/p1/shuffleItemNum"], Variant::FromInt64(c.shuffle));
    } else {
      EXPECT_EQ(leaves.count("users/p1/hintItemNum"), 0u);
    }
    // Large balances also leave a tracking entry. In this table the smallest total that expects
    // one is 2000100, while rows that stay at 100 expect none.
    EXPECT_EQ(leavesUnder("tracking").count("tracking/p1/money"), c.money >= 1000001 ? 1u : 0u);
  }
}

TEST_F(BridgeTest, ShareRewardAndTheSocialIdArriveOnTheGameThread) {
  // The three reports come from one thread and are handled in one frame. The malformed id comes
  // last on purpose: were it accepted, it would replace the good one.
  fromJavaThread([] {
    JavaBridge::onShareSuccessfull();
    JavaBridge::onSetUriImage("100000000000001");
    JavaBridge::onSetUriImage("../../etc");
  });
  EXPECT_EQ(user()->getFacebookID(), "");
  step(kFrame);
  // The starting 100 plus a share reward of 5000.
  EXPECT_EQ(user()->getMoney(), 5100);
  EXPECT_EQ(user()->getFacebookID(), "100000000000001") << "a social id that is no plain key is refused";
  EXPECT_EQ(storedUser()["user"]["facebookID"].GetString(), std::string("100000000000001"));
  startup_test::flushGameDatabase();
  const auto leaves = leavesUnder("users");
  EXPECT_EQ(leaves.count("users/p1/money"), 1u);
  EXPECT_EQ(leaves.count("users/p1/avatar/fbAvUrl"), 0u) << "the social id is stored locally only";
}

namespace {

// A main menu that counts the refreshes it is asked for.
class CountingMenu : public MainMenuScene {
 public:
  ENGINE_CREATE_FUNC(CountingMenu)
  void updateUIWhenMoneyChanged() override { ++moneyRefreshes; }
  void updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool addingTime) override {
    // Counts a refresh only when all three items are flagged, so a partial one leaves the counter
    // at 0 and fails the test.
    if (hint && shuffle && addingTime) ++itemRefreshes;
  }
  int moneyRefreshes = 0;
  int itemRefreshes = 0;
};

// The registered scene's purchase toast: its text, or "(none)".
std::string toastText(engine::Node* scene) {
  // Looks for the toast among the scene's direct children only, then searches its whole subtree
  // for the first label, using a stack in place of recursion.
  if (scene == nullptr) return "(none)";
  for (engine::Node* child : scene->getChildren()) {
    if (dynamic_cast<ToastLayer*>(child) == nullptr) continue;
    EXPECT_EQ(child->getLocalZOrder(), IAPAndroidDelegate::kToastZOrder);
    std::vector<engine::Node*> open = {child};
    while (!open.empty()) {
      engine::Node* node = open.back();
      open.pop_back();
      if (auto* label = dynamic_cast<engine::Label*>(node)) return label->getString();
      for (engine::Node* grandChild : node->getChildren()) open.push_back(grandChild);
    }
    // Differs from "(none)" so that a failure tells a toast without a label from a missing toast.
    return "(no text)";
  }
  return "(none)";
}

}  // namespace

// Runs each of the four products on a main menu, on a classic scene and with no scene. The user is
// not reset between rounds, which is fine because toasts and refreshes are checked here, not
// totals.
TEST_F(BridgeTest, APurchaseTellsTheRegisteredSceneWithAToastAndItsRefreshes) {
  usePackagedGameData();
  LanguageManager::getInstance()->init(true);
  const std::string success = LanguageManager::getInstance()->getStringForKey("STR_BUY_IAP_SUCCESS");
  ASSERT_FALSE(success.empty());
  struct Product {
    const char* id;
    bool money, items;
  };
  const Product kProducts[] = {
      {"com.money.1", false, true},
      {"com.money.3", true, false},
      {"com.money.4", true, true},
      {"com.money.9", false, false},  // unknown: nothing granted, nothing shown
  };
  enum Scene { kMenu, kClassic, kNone };
  for (const Scene kind : {kMenu, kClassic, kNone}) {
    for (const Product& p : kProducts) {
      SCOPED_TRACE(std::string(p.id) + (kind == kMenu      ? " on the main menu"
                                        : kind == kClassic ? " on a classic scene"
                                                           : " with no scene"));
      // Drops the scene registered in the round before; the kNone rounds depend on it, as the
      // check on getCurrentScene() expects null there.
      startup_test::freshManager<GameManager>();
      engine::RefPtr<CountingMenu> menu;
      engine::RefPtr<ClassicGameScene> classic;
      engine::Scene* scene = nullptr;
      if (kind == kMenu) {
        menu = CountingMenu::create();
        ASSERT_NE(menu.get(), nullptr);
        scene = menu.get();
      } else if (kind == kClassic) {
        classic = ClassicGameScene::createScene();
        ASSERT_NE(classic.get(), nullptr);
        scene = classic.get();
      }
      ASSERT_EQ(GameManager::getInstance()->getCurrentScene(), scene);
      // Building the menu may itself have asked for refreshes, so counting starts from zero just
      // before the purchase.
      if (menu) menu->moneyRefreshes = menu->itemRefreshes = 0;

      const std::string id = p.id;
      fromJavaThread([id] { JavaBridge::onCompletePurchase(id); });
      step(kFrame);

      const bool known = p.money || p.items;
      // The condition groups as (scene != nullptr && known), so the success text is expected when
      // there is a scene and the product is known.
      EXPECT_EQ(toastText(scene), scene != nullptr && known ? success : "(none)");
      if (menu) {
        EXPECT_EQ(menu->moneyRefreshes, p.money ? 1 : 0);
        EXPECT_EQ(menu->itemRefreshes, p.items ? 1 : 0);
      }
      // The classic scene has no counters, so its refresh is judged by the hint button's badge,
      // which must be visible after items were granted.
      if (classic && p.items) {
        engine::Node* hint = classic->getChildByName(ClassicGameScene::kHintButton);
        ASSERT_NE(hint, nullptr);
        engine::Node* badge = hint->getChildByName(ClassicGameScene::kRemainingItemNumber);
        ASSERT_NE(badge, nullptr);
        EXPECT_TRUE(badge->isVisible());
      }
    }
  }
}

TEST_F(BridgeTest, TheSocialLoginShowsItsWaitingLayerUntilThePictureStepEnds) {
  usePackagedGameData();
  struct Case {
    const char* name;
    bool cached;
    int pictureStatus;
  };
  const Case kCases[] = {
      {"picture cached", true, 200},
      {"picture request fails", false, 500},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    startup_test::freshManager<GameManager>();
    scripted.clear();
    scripted.script("/F1/picture", {{c.pictureStatus, "no picture"}});
    user()->setFaceBookID("F1", false);
    const std::string picture = GameManager::getAvatarPath("F1");
    // The first row leaves a picture at this path, and the second needs it gone to reach the
    // request that fails.
    std::filesystem::remove(picture);
    if (c.cached) {
      std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
      // The temporary stream closes at the end of this statement, so the picture is completely
      // written before the login looks for it.
      std::ofstream(picture, std::ios::binary) << startup_test::pngBytes(4, 4);
    }
    engine::RefPtr<CountingMenu> menu = CountingMenu::create();
    ASSERT_NE(menu.get(), nullptr);

    fromJavaThread([] { JavaBridge::onSignWithAccestoken(); });
    step(kFrame);
    // With a cached picture the login is through within the one frame, so just the final check
    // applies. Without it the layer must first be seen, then go away once the failed reply has
    // arrived.
    if (!c.cached) {
      EXPECT_NE(menu->getChildByName(IAPAndroidDelegate::kLoginWaitingLayer), nullptr)
          << "shown while it loads";
      ASSERT_TRUE(
          runUntil([&] { return menu->getChildByName(IAPAndroidDelegate::kLoginWaitingLayer) == nullptr; }));
      EXPECT_FALSE(std::filesystem::exists(picture)) << "a failed reply caches nothing";
    }
    EXPECT_EQ(menu->getChildByName(IAPAndroidDelegate::kLoginWaitingLayer), nullptr);
    // Keeps that read from still being under way when the next row or the teardown begins.
    settleDatabase();  // the record read the login asked for
  }
}
