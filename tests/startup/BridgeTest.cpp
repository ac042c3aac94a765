// BridgeTest.cpp - the Java part's callbacks through the bridge: purchases granted from a foreign
// thread (user file and database), the share reward, and the stored social id.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <thread>

#include "StartupFixture.h"
#include "app/IAPAndroid.h"
#include "app/JavaBridge.h"
#include "manager/JsonManager.h"
#include "manager/UserManager.h"

using services::Variant;
using startup_test::leavesUnder;
using startup_test::StartupTest;

namespace {

UserManager* user() { return UserManager::getInstance(); }

// Calls `report` on a thread of its own, as the Java part does, and waits for that thread.
void fromJavaThread(const std::function<void()>& report) { std::thread(report).join(); }

}  // namespace

class BridgeTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    writeWritable("config/user.voq", R"({"user": {"userID": "p1", "name": "Anna", "money": 100,
      "addingTimeItemNum": 5, "hintItemNum": 6, "shuffleItemNum": 7, "facebookID": ""}})");
    user()->init();
    IAPAndroid::installJavaCallbacks();
  }
  void TearDown() override {
    JavaBridge::setCallbacks({});
    StartupTest::TearDown();
  }
  rapidjson::Document storedUser() {
    return JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
  }
};

TEST_F(BridgeTest, EveryProductGrantsItsPackWithTheServerWrites) {
  struct Case {
    const char* productId;
    int64_t money;
    int addingTime, hint, shuffle;
  };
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
    EXPECT_EQ(user()->getMoney(), 100) << "nothing before the game thread ran";
    step(kFrame);

    EXPECT_EQ(user()->getMoney(), c.money);
    EXPECT_EQ(user()->getAddingTimeItemNum(), c.addingTime);
    EXPECT_EQ(user()->getHintItemNum(), c.hint);
    EXPECT_EQ(user()->getShuffleItemNum(), c.shuffle);
    const rapidjson::Document stored = storedUser();
    EXPECT_EQ(stored["user"]["money"].GetInt64(), c.money);
    EXPECT_EQ(stored["user"]["hintItemNum"].GetInt(), c.hint);

    startup_test::flushGameDatabase();
    std::map<std::string, Variant> leaves = leavesUnder("users");
    const bool grantsMoney = c.money != 100;
    const bool grantsItems = c.hint != 6;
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
    EXPECT_EQ(leavesUnder("tracking").count("tracking/p1/money"), c.money >= 1000001 ? 1u : 0u);
  }
}

TEST_F(BridgeTest, ShareRewardAndTheSocialIdArriveOnTheGameThread) {
  fromJavaThread([] {
    JavaBridge::onShareSuccessfull();
    JavaBridge::onSetUriImage("100000000000001");
    JavaBridge::onSetUriImage("../../etc");
  });
  EXPECT_EQ(user()->getFacebookID(), "");
  step(kFrame);
  EXPECT_EQ(user()->getMoney(), 5100);
  EXPECT_EQ(user()->getFacebookID(), "100000000000001") << "a social id that is no plain key is refused";
  EXPECT_EQ(storedUser()["user"]["facebookID"].GetString(), std::string("100000000000001"));
  startup_test::flushGameDatabase();
  const auto leaves = leavesUnder("users");
  EXPECT_EQ(leaves.count("users/p1/money"), 1u);
  EXPECT_EQ(leaves.count("users/p1/avatar/fbAvUrl"), 0u) << "the social id is stored locally only";
}
