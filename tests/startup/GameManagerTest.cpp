// GameManagerTest.cpp - the game configuration (a table of documents and the packaged file against
// the products' grants) and the serial picture queue against a scripted picture service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "StartupFixture.h"
#include "app/IAPAndroidDelegate.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "manager/GameManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/ServerDataType.h"

using startup_test::StartupTest;

namespace {

GameManager* game() { return GameManager::getInstance(); }

// The whole request target, query included. The queue tests compare full targets, so a change to
// the query the manager sends must be made here too.
std::string pictureTarget(const std::string& id) { return "/" + id + "/picture?type=square"; }

}  // namespace

class GameConfigTest : public StartupTest {};

TEST_F(GameConfigTest, ReadsOffersBotsAndNamesByTheirTypes) {
  struct Case {
    const char* name;
    const char* json;
    // How many offers are expected; with 0 the two fields for the first offer are not looked at.
    size_t offers;
    float salePercent;  // of the first offer
    bool bigSale;       // of the first offer
    std::vector<std::string> names;
  };
  // Types are taken strictly: a sale percent may be a real or an integer, but the text "20" reads
  // as 0, and only a JSON true makes a big sale. Names are split at the bars, empty parts are
  // dropped and each name ends at its first space, so "Dung Van||Em" gives Dung and Em.
  const Case kCases[] = {
      {"a real sale percent, big sale true",
       R"({"gameconfig": {"iap_configs": [{"salePercent": 20.0, "isBigSale": true}], "AI_NAMES": "An|Binh|Chi"}})",
       1,
       20.0f,
       true,
       {"An", "Binh", "Chi"}},
      {"an integer sale percent; 1 is no big sale",
       R"({"gameconfig": {"iap_configs": [{"salePercent": 20, "isBigSale": 1}], "AI_NAMES": "Dung Van||Em"}})",
       1,
       20.0f,
       false,
       {"Dung", "Em"}},
      {"the text true is no big sale",
       R"({"gameconfig": {"iap_configs": [{"salePercent": "20", "isBigSale": "true"}], "AI_NAMES": ""}})",
       1,
       0.0f,
       false,
       {}},
      {"members of the wrong kind read as nothing",
       R"({"gameconfig": {"iap_configs": {"x": 1}, "bots": "none", "AI_NAMES": 5}})",
       0,
       0.0f,
       false,
       {}},
      {"no gameconfig", R"({"other": 1})", 0, 0.0f, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // init() reads the file only once per manager, so without a new manager every case after the
    // first would see the first one's configuration.
    startup_test::freshManager<GameManager>();
    writePackaged("config/gameconfig.voq", c.json);
    game()->init();
    const std::vector<IAPConfig> offers = game()->getIAPConfigs();
    // Has to stop the test on a mismatch, because offers[0] is read right after on the strength of
    // this count.
    ASSERT_EQ(offers.size(), c.offers);
    if (!offers.empty()) {
      EXPECT_FLOAT_EQ(offers[0].salePercent, c.salePercent);
      EXPECT_EQ(offers[0].isBigSale, c.bigSale);
    }
    EXPECT_EQ(game()->getAINames(), c.names);
  }
}

TEST_F(GameConfigTest, OffersAndBotsKeepFileOrderAndEveryField) {
  // The two money amounts are above 4294967295, so they come through whole only if they are read
  // and kept in 64 bits.
  writePackaged("config/gameconfig.voq", R"({"gameconfig": {
    "iap_configs": [
      {"rewardSupportItemNum": 5, "rewardMoney": 0, "actualRewardMoney": 0, "realPrice": 0, "gamePrice": 5000,
       "salePercent": 0, "isBigSale": false},
      {"rewardSupportItemNum": 0, "rewardMoney": 6000000000, "actualRewardMoney": 5000000000, "realPrice": 3,
       "gamePrice": 0, "salePercent": 12.5, "isBigSale": false}],
    "bots": [{"name": "Ann", "fbID": "100"}, {"fbID": "200"}, {"name": "Cy"}]}})");
  game()->init();
  game()->init();  // read once: a second call appends nothing

  const std::vector<IAPConfig> offers = game()->getIAPConfigs();
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].rewardSupportItemNum, 5);
  EXPECT_EQ(offers[0].gamePrice, 5000);
  EXPECT_EQ(offers[1].rewardMoney, 6000000000);
  EXPECT_EQ(offers[1].actualRewardMoney, 5000000000);
  EXPECT_EQ(offers[1].realPrice, 3);
  EXPECT_FLOAT_EQ(offers[1].salePercent, 12.5f);

  // A bot without a name or an fbID is kept with that field empty, so the list has three entries
  // and not one. Bots are marked as using their social picture, with index 0, whether or not an
  // fbID is given.
  const std::vector<CommonUserInfor> bots = game()->getFacebookAIers();
  ASSERT_EQ(bots.size(), 3u);
  EXPECT_EQ(bots[0].name, "Ann");
  EXPECT_EQ(bots[0].socialId, "100");
  EXPECT_TRUE(bots[0].avatar.useSocialPicture);
  EXPECT_EQ(bots[0].avatar.index, 0);
  EXPECT_EQ(bots[0].money, 0);
  EXPECT_EQ(bots[1].name, "");
  EXPECT_EQ(bots[2].socialId, "");
}

TEST_F(GameConfigTest, MissingFileGivesNothing) {
  // No configuration is written in this test; init() has to cope with that and leave all three
  // lists empty.
  game()->init();
  EXPECT_TRUE(game()->getIAPConfigs().empty());
  EXPECT_TRUE(game()->getFacebookAIers().empty());
  EXPECT_TRUE(game()->getAINames().empty());
}

TEST_F(GameConfigTest, PackagedOffersMatchWhatEachProductGrants) {
  // Replaces the fixture's search path by the built resources, so that this test checks the data
  // the game ships and not a text written here.
  engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  game()->init();
  const std::vector<IAPConfig> offers = game()->getIAPConfigs();
  // The slot numbers below are positions in the file, so adding or moving an offer changes what
  // each check applies to.
  ASSERT_EQ(offers.size(), 10u);
  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(offers[slot].realPrice, 0) << "slots 0 and 1 are bought with game money";
    EXPECT_GT(offers[slot].gamePrice, 0);
    EXPECT_GT(offers[slot].rewardSupportItemNum, 0);
  }
  // Product numbers run one behind the slots: slot 2 is com.money.1 and slot 9 is com.money.8.
  // What the file promises for a slot must equal what the purchase code grants for that product.
  for (int slot = 2; slot < 10; ++slot) {
    SCOPED_TRACE(slot);
    const IAPAndroidDelegate::Pack* pack =
        IAPAndroidDelegate::findPack("com.money." + std::to_string(slot - 1));
    // Ends the test when a product is unknown, since the pack is dereferenced below.
    ASSERT_NE(pack, nullptr);
    EXPECT_GT(offers[slot].realPrice, 0);
    // Slots 2 and 3 sell items, slots 4 to 9 sell money; only the amount that belongs to the kind
    // is compared.
    if (slot < 4) {
      EXPECT_EQ(offers[slot].rewardSupportItemNum, pack->items);
    } else {
      EXPECT_EQ(offers[slot].rewardMoney, pack->money);
      // On sale, the money granted must be more than actualRewardMoney. Without a sale the two
      // amounts are not compared.
      if (offers[slot].salePercent > 0) {
        EXPECT_GT(offers[slot].rewardMoney, offers[slot].actualRewardMoney);
      }
    }
  }
  const std::vector<CommonUserInfor> bots = game()->getFacebookAIers();
  ASSERT_FALSE(bots.empty());
  for (const CommonUserInfor& bot : bots) {
    EXPECT_FALSE(bot.name.empty());
    // Checks that an id consists of digits only; an empty id passes too, as it holds no other
    // character.
    EXPECT_EQ(bot.socialId.find_first_not_of("0123456789"), std::string::npos) << bot.socialId;
  }
  const std::vector<std::string> names = game()->getAINames();
  ASSERT_GE(names.size(), 10u);
  // A name with a space would be cut at it when read, so this holds for whatever the file
  // contains.
  for (const std::string& name : names) EXPECT_EQ(name.find(' '), std::string::npos);
}

class PictureQueueTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    png = startup_test::pngBytes(8, 8);
  }
  bool cached(const std::string& id) const { return std::filesystem::exists(GameManager::getAvatarPath(id)); }
  // Puts a picture where the queue looks for a finished download. The folder is made first because
  // an ofstream creates no directories.
  void cache(const std::string& id) {
    std::filesystem::create_directories(GameManager::getAvatarFolder());
    std::ofstream(GameManager::getAvatarPath(id), std::ios::binary) << png;
  }
  // Runs frames until the queue has no work left. Tests assert the result, so a queue that gets
  // stuck fails there and not in a later check.
  bool idle() {
    return runUntil([] { return !game()->isDownloadingAvatars(); });
  }
  // The targets in the order the service received them, which makes the comparisons check order
  // and repeats as well as content.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : scripted.requests()) out.push_back(r.target);
    return out;
  }
  std::string png;
};

TEST_F(PictureQueueTest, ServesIdsInOrderSkippingCachedOnesAndMovingOnAfterFailures) {
  // Each reply fails in its own way: c has a good picture but status 500, d has status 200 but no
  // picture, e has a good picture but status 201. f stands last to show that the queue still moves
  // after three failures in a row.
  scripted.script("/a/picture", {{200, png}});
  scripted.script("/c/picture", {{500, png}});
  scripted.script("/d/picture", {{200, "not a picture"}});
  scripted.script("/e/picture", {{201, png}});
  scripted.script("/f/picture", {{200, png}});
  cache("b");
  // b and ../f have no scripted reply, and neither may cause a request: b because its file exists,
  // ../f because its id would lead out of the avatar folder.
  for (const char* id : {"a", "b", "c", "d", "e", "../f", "f"}) game()->addNewAvatarNeedToDown(id);
  ASSERT_TRUE(idle());

  EXPECT_EQ(targets(), (std::vector<std::string>{pictureTarget("a"), pictureTarget("c"), pictureTarget("d"),
                                                 pictureTarget("e"), pictureTarget("f")}))
      << "one request at a time, in queue order; b was cached and ../f is no plain key";
  EXPECT_TRUE(cached("a"));
  EXPECT_FALSE(cached("c")) << "status 500";
  EXPECT_FALSE(cached("d")) << "no image";
  EXPECT_FALSE(cached("e")) << "only status 200 counts";
  EXPECT_TRUE(cached("f"));
  EXPECT_TRUE(game()->getFbIDsQueue().empty());

  engine::Image saved;
  // Reads the saved file back through the image loader, which proves that it is a complete picture
  // and not just a file of that name.
  ASSERT_TRUE(saved.initWithImageFile(GameManager::getAvatarPath("a")));
  EXPECT_FALSE(saved.hasAlpha()) << "saved as RGB";
}

TEST_F(PictureQueueTest, AnIdQueuedTwiceIsRequestedOnce) {
  scripted.script("/a/picture", {{200, png}});
  game()->addNewAvatarNeedToDown("a");
  game()->addNewAvatarNeedToDown("a");
  // Both entries are in the queue at this point. The repeat is caught only when its turn comes, by
  // the file the first download has saved.
  EXPECT_EQ(game()->getFbIDsQueue().size(), 2u) << "no check for duplicates";
  ASSERT_TRUE(idle());
  EXPECT_EQ(scripted.requests().size(), 1u) << "the second turn finds the file";
}

TEST_F(PictureQueueTest, LeaderboardPlayersAreQueuedOncePerSocialId) {
  // Here the social id comes before the bar, unlike in chat messages: "111|0" is the player 111,
  // and "0|3" has no social picture. P is on both boards, yet 111 may be requested only once.
  writePackaged("config/leaderboard.voq", R"({"leaderboards": {
    "scoreLeaderboard": [{"name": "P", "avatar": "111|0", "score": 9}, {"name": "Q", "avatar": "0|3", "score": 8}],
    "moneyLeaderboard": [{"name": "R", "avatar": "222|0", "money": 9}, {"name": "P", "avatar": "111|0", "money": 7}]}})");
  // The boards have to be loaded before downloadAvatarsForLeaderboards() goes through them.
  LeaderboardManager::getInstance()->init();
  scripted.script("/111/picture", {{200, png}});
  scripted.script("/222/picture", {{200, png}});
  game()->downloadAvatarsForLeaderboards();
  // Checked before any frame runs: the call itself makes the folder, so it is there before the
  // first picture arrives.
  EXPECT_TRUE(std::filesystem::is_directory(GameManager::getAvatarFolder()));
  ASSERT_TRUE(idle());
  EXPECT_EQ(targets(), (std::vector<std::string>{pictureTarget("111"), pictureTarget("222")}));
  EXPECT_TRUE(cached("111"));
  EXPECT_TRUE(cached("222"));
}

TEST_F(PictureQueueTest, AReplyAfterTheManagerWentIsDropped) {
  scripted.script("/a/picture", {{200, png}});
  game()->addNewAvatarNeedToDown("a");
  // Takes the manager away while its request is still open, so the reply finds its owner gone.
  startup_test::freshManager<GameManager>();
  // Waits until the service has seen the request, then runs on for half a second so that the reply
  // has time to arrive. It must neither touch the old manager nor change the new one.
  ASSERT_TRUE(runUntil([this] { return !scripted.requests().empty(); }));
  step(0.5);
  EXPECT_TRUE(game()->getFbIDsQueue().empty()) << "the new manager knows nothing of the old queue";
}
