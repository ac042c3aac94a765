// ShopLayerTest.cpp - the shop as a player meets it: what each card shows for its offer, the coin
// purchases of slots 0 and 1 with their edge cases, the in-app slots through the desktop Java part,
// the refresh of the screen below, and the entrance before the shop can be closed.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/IAPAndroid.h"
#include "app/JavaBridge.h"
#include "desktop/DesktopJavaPart.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Label.h"
#include "manager/GameManager.h"
#include "manager/UserManager.h"
#include "tests/data/LogCapture.h"
#include "tests/shop/ShopTestSupport.h"
#include "ui/CommonPopup.h"
#include "ui/ShopLayer.h"
#include "ui/ToastLayer.h"

namespace {

using shoptest::RecordingGameScene;
using shoptest::ShopTest;

// A pack of support items. The tests give it either a coin price or a real price and leave the
// other at 0, which decides whether the card is paid with coins or sent to the Java part.
IAPConfig supportPack(int items, int64_t gamePrice, int realPrice) {
  IAPConfig offer;
  offer.rewardSupportItemNum = items;
  offer.gamePrice = gamePrice;
  offer.realPrice = realPrice;
  return offer;
}

// `oldMoney` is the amount shown struck through, and 0 means there is none. `sale` is in percent
// and may have a fraction: 12.5 appears as +12.5% on the badge.
IAPConfig moneyPack(int64_t money, int64_t oldMoney, int realPrice, float sale, bool bigSale) {
  IAPConfig offer;
  offer.rewardMoney = money;
  offer.actualRewardMoney = oldMoney;
  offer.realPrice = realPrice;
  offer.salePercent = sale;
  offer.isBigSale = bigSale;
  return offer;
}

// Costs as many coins as it rewards, so its card shows the same number as amount and as price,
// with a coin and no real price.
IAPConfig coinMoneyPack(int64_t money) {
  IAPConfig offer = moneyPack(money, 0, 0, 0, false);
  offer.gamePrice = money;
  return offer;
}

// The position in the list is the slot: 0 and 1 are support packs for coins, 2 and 3 support packs
// for real money, 4 to 8 money packs, and 9 the money pack with a coin price.
std::vector<IAPConfig> tenOffers() {
  return {supportPack(5, 5000, 0),
          supportPack(12, 10000, 0),
          supportPack(1000, 0, 1),
          supportPack(2000, 0, 2),
          moneyPack(2000000, 0, 1, 0, false),
          moneyPack(6000000, 5000000, 3, 20, false),
          moneyPack(12000000, 10000000, 5, 12.5f, false),
          moneyPack(20000000, 16000000, 8, 25, false),
          moneyPack(40000000, 30000000, 15, 33, true),
          coinMoneyPack(1500000)};
}

class ShopLayerTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    // Has to come before a shop is opened, since the cards are made from these offers. A test that
    // wants other offers sets them again before openShop().
    GameManager::getInstance()->setIAPConfigs(tenOffers());
    // The Java part's purchases: noted here; the desktop part's completion is tried in its own test.
    engine::JniHelper::registerDesktopMethod(
        JavaBridge::kIAPAndroidBridgeClass, "purchase", JavaBridge::kPurchaseSignature,
        [this](const std::vector<std::string>& args) -> engine::JavaValue {
          // A call without arguments is noted as an empty string, so it still counts and does not
          // match any product id.
          purchases.push_back(args.empty() ? "" : args[0]);
          return {};
        });
  }
  // Opens the shop and steps just past its entrance, because until then the lock takes the touches
  // meant for the cards. Tests of the entrance itself call open() with a wait of 0 and set `panel`
  // themselves.
  ShopLayer* openShop(engine::Scene* scene = nullptr, int z = 7) {
    ShopLayer* shop =
        open([] { return ShopLayer::createLayer(); }, scene, z, ShopLayer::kEntranceSeconds + 0.2);
    if (shop != nullptr) panel = shop->getChildByName(ShopLayer::kPanel);
    return shop;
  }
  // Null for a slot without an offer. buyButton() and price() follow it unchecked, so they are for
  // filled slots.
  engine::Node* card(int slot) const { return panel->getChildByName(ShopLayer::cardName(slot)); }
  static std::string labelText(const engine::Node* node) {
    // The cast of a null node gives null, so a missing label and a node of another type both read
    // as an empty string. The card table uses this to write "none" as "".
    auto* label = dynamic_cast<const engine::Label*>(node);
    return label == nullptr ? "" : label->getString();
  }
  engine::Node* buyButton(int slot) const { return card(slot)->getChildByName(ShopLayer::kBuyButton); }
  std::string price(int slot) const {
    return labelText(buyButton(slot)->getChildByName(ShopLayer::kPriceLabel));
  }
  CommonPopup* confirmation(ShopLayer* shop) const {
    return dynamic_cast<CommonPopup*>(shop->getChildByName(ShopLayer::kConfirmPopup));
  }
  static std::string toastText(engine::Node* holder) {
    engine::Node* toast = holder->getChildByName(ToastLayer::kName);
    if (toast == nullptr) return "";
    engine::Node* strip = toast->getChildByName(ToastLayer::kStrip);
    if (strip == nullptr || strip->getChildren().empty()) return "";
    return labelText(strip->getChildren().front());
  }
  // Puts the three counters at the same number, so that one purchase must bring them to the same
  // new value: 3 with a pack of 5 gives 8 for each.
  static void setItems(int n) {
    UserManager* user = UserManager::getInstance();
    user->setHintItemNum(n, UserManager::SAVE_LOCAL);
    user->setShuffleItemNum(n, UserManager::SAVE_LOCAL);
    user->setAddingTimeItemNum(n, UserManager::SAVE_LOCAL);
  }

  // Not owned; it points into the shop opened last.
  engine::Node* panel = nullptr;
  // First argument of each purchase call that reached the recording method, in order.
  std::vector<std::string> purchases;
};

TEST_F(ShopLayerTest, EachCardShowsItsOffer) {
  struct Case {
    int slot;
    const char* count;  // support packs
    const char* amount;
    const char* oldAmount;  // "" none
    const char* badge;      // "" none
    const char* price;
    bool coin;
  };
  // The rows cover each kind of offer: coin pack, real-money pack, no old amount, whole and
  // fractional percentages, big sale and coin-priced money pack. Slot 8 has a sale of 33 percent,
  // but the big sale flag takes the badge away.
  const Case cases[] = {
      {0, "x05", "", "", "", "5.000", true},
      {1, "x12", "", "", "", "10.000", true},
      {2, "x1000", "", "", "", "1 $", false},
      {4, "", "2.000.000", "", "", "1 $", false},
      {5, "", "6.000.000", "5.000.000", "+20%", "3 $", false},
      {6, "", "12.000.000", "10.000.000", "+12.5%", "5 $", false},
      {8, "", "40.000.000", "30.000.000", "", "15 $", false},  // big sale: no badge
      {9, "", "1.500.000", "", "", "1.500.000", true},
  };
  ASSERT_NE(openShop(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    ASSERT_NE(card(c.slot), nullptr);
    engine::Node* icon = card(c.slot)->getChildByName(ShopLayer::kIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(labelText(icon->getChildByName(ShopLayer::kCountLabel)), c.count);
    EXPECT_EQ(labelText(card(c.slot)->getChildByName(ShopLayer::kAmountLabel)), c.amount);
    // Null where the offer has no old amount; that reads as an empty text and the line checks are
    // skipped.
    engine::Node* old = card(c.slot)->getChildByName(ShopLayer::kOldAmountLabel);
    EXPECT_EQ(labelText(old), c.oldAmount);
    if (old != nullptr) {
      auto* struck = dynamic_cast<engine::Label*>(old);
      EXPECT_TRUE(struck->isStrikethrough());
      EXPECT_EQ(struck->getStrikethroughColor(), engine::Color4B(255, 0, 0, 255)) << "a red line";
      EXPECT_FLOAT_EQ(struck->getStrikethroughWidth(), 2.0f);
    }
    // A badge that is missing and a badge with no title compare alike here, both against the empty
    // string.
    auto* badge = dynamic_cast<engine::ui::Button*>(buyButton(c.slot)->getChildByName(ShopLayer::kSaleBadge));
    EXPECT_EQ(badge == nullptr ? "" : badge->getTitleText(), c.badge);
    EXPECT_EQ(price(c.slot), c.price);
    engine::Node* priceLabel = buyButton(c.slot)->getChildByName(ShopLayer::kPriceLabel);
    EXPECT_EQ(priceLabel->getChildByName(ShopLayer::kCoinIcon) != nullptr, c.coin);
    // The effect belongs to the money packs, which start at slot 4; the support packs in slots 0
    // to 3 have none.
    EXPECT_EQ(card(c.slot)->getChildByName(ShopLayer::kParticles) != nullptr, c.slot >= 4);
  }
  // Only the big sale's price label runs its stretch.
  EXPECT_GT(buyButton(8)->getChildByName(ShopLayer::kPriceLabel)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(buyButton(5)->getChildByName(ShopLayer::kPriceLabel)->getNumberOfRunningActions(), 0u);
}

TEST_F(ShopLayerTest, FewerThanTenOffersLeaveTheLastSlotsEmpty) {
  std::vector<IAPConfig> offers = tenOffers();
  // Keeps the offers of slots 0 to 2, so slot 2 is the last one with a card and slot 3 the first
  // without.
  offers.resize(3);
  GameManager::getInstance()->setIAPConfigs(offers);
  ASSERT_NE(openShop(), nullptr);
  EXPECT_NE(card(2), nullptr);
  for (int slot = 3; slot < ShopLayer::kSlotCount; ++slot) EXPECT_EQ(card(slot), nullptr) << slot;
}

TEST_F(ShopLayerTest, CoinPurchaseAtExactlyThePriceChargesOnceAndRefreshesTheScreen) {
  UserManager* user = UserManager::getInstance();
  // Exactly the price of slot 0. The purchase must go through and leave 0, which a check for more
  // than the price would refuse.
  user->setMoney(5000, UserManager::SAVE_LOCAL);
  setItems(3);
  RecordingGameScene* versus = RecordingGameScene::create();
  ShopLayer* shop = openShop(versus, 11);
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(tap(buyButton(0)));
  CommonPopup* popup = confirmation(shop);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(user->getMoney(), 5000);  // nothing before OK
  // Gives the popup half a second before its button is tapped.
  step(0.5);
  engine::Node* ok = popup->getChildByName(CommonPopup::kBackground)->getChildByName(CommonPopup::kOkButton);
  // The popup leaves while its own button is being tapped; this reference keeps the button alive
  // until the tap helper is done with it.
  engine::RefPtr<engine::Node> holdOk(ok);
  ASSERT_TRUE(tap(ok));
  EXPECT_EQ(user->getMoney(), 0);
  EXPECT_EQ(user->getHintItemNum(), 8);
  EXPECT_EQ(user->getShuffleItemNum(), 8);
  EXPECT_EQ(user->getAddingTimeItemNum(), 8);
  // One call, for one purchase that changed all three items.
  EXPECT_EQ(versus->calls, std::vector<std::string>{"items 111"});
  EXPECT_EQ(confirmation(shop), nullptr);
  EXPECT_EQ(toastText(shop), "Purchase successful!");
  EXPECT_EQ(shop->getChildByName(ToastLayer::kName)->getLocalZOrder(), ShopLayer::kToastZOrder);
  EXPECT_NE(shop->getParent(), nullptr);  // the shop stays open
  // The stored file agrees.
  const rapidjson::Document doc = shoptest::storedUser();
  EXPECT_EQ(doc["user"]["money"].GetInt64(), 0);
}

TEST_F(ShopLayerTest, OkPressedAgainOrAfterTheMoneyWentChargesNothingMore) {
  UserManager* user = UserManager::getInstance();
  // Pays for slot 0 once and leaves 12000, which would be enough for a second charge of 5000. An
  // unwanted one would therefore show in the balance.
  user->setMoney(17000, UserManager::SAVE_LOCAL);
  setItems(0);
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);

  // Pressed twice before the popup goes: one charge.
  ASSERT_TRUE(tap(buyButton(0)));
  CommonPopup* popup = confirmation(shop);
  ASSERT_NE(popup, nullptr);
  // The first press takes the popup off the shop. The reference keeps the object valid for the
  // second press.
  engine::RefPtr<CommonPopup> hold(popup);
  // Called directly and not tapped, because a tap could no longer reach the button after the first
  // press.
  popup->onOKButtonPressed(nullptr);
  popup->onOKButtonPressed(nullptr);
  EXPECT_EQ(user->getMoney(), 12000);
  EXPECT_EQ(user->getHintItemNum(), 5);

  // The money spent elsewhere while the confirmation was open: red toast, nothing charged.
  ASSERT_TRUE(tap(buyButton(1)));
  CommonPopup* second = confirmation(shop);
  ASSERT_NE(second, nullptr);
  // The confirmation opened with 12000 against a price of 10000. With 9999 left, the press on OK
  // has to look at the balance again and not rely on the check made when the card was tapped.
  user->setMoney(9999, UserManager::SAVE_LOCAL);
  second->onOKButtonPressed(nullptr);
  EXPECT_EQ(user->getMoney(), 9999);
  EXPECT_EQ(user->getHintItemNum(), 5);
  EXPECT_EQ(toastText(shop), "You don't have enough coins!");
  EXPECT_EQ(confirmation(shop), nullptr);
}

// Slot 1 costs 10000, so 9999 is refused at the first tap, before a confirmation opens. The tap is
// on the card and not on its button, as both start a purchase.
TEST_F(ShopLayerTest, OneCoinShortGivesTheRedToastAndNoPopup) {
  UserManager* user = UserManager::getInstance();
  user->setMoney(9999, UserManager::SAVE_LOCAL);
  ShopLayer* shop = openShop();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(tap(card(1)));
  EXPECT_EQ(confirmation(shop), nullptr);
  EXPECT_EQ(toastText(shop), "You don't have enough coins!");
  EXPECT_EQ(user->getMoney(), 9999);
}

TEST_F(ShopLayerTest, InAppSlotsReachTheJavaPartWithTheirProductIds) {
  ASSERT_NE(openShop(), nullptr);
  // Opening the shop may already have been counted, so just the clicks added by the two taps are
  // compared.
  const int clicksBefore = clickCount();
  ASSERT_TRUE(tap(buyButton(2)));
  ASSERT_TRUE(tap(card(9)));
  // The number in the id is the slot less one: slot 2 gives com.money.1 and slot 9 gives
  // com.money.8. Slot 9 goes this way although its price is shown in coins.
  EXPECT_EQ(purchases, (std::vector<std::string>{"com.money.1", "com.money.8"}));
  EXPECT_EQ(clickCount(), clicksBefore + 2);
  for (int slot = 2; slot < ShopLayer::kSlotCount; ++slot)
    EXPECT_EQ(ShopLayer::cardFor(slot, tenOffers()[static_cast<size_t>(slot)]).productId,
              "com.money." + std::to_string(slot - 1));
}

TEST_F(ShopLayerTest, TheDesktopStoreAsksThePlayerAndGrantsOnlyAConfirmedPurchase) {
  // Takes over from the recording method of SetUp(), so this test follows the requests through
  // `asked` and not through `purchases`.
  desktop::registerJavaPart();
  IAPAndroid::installJavaCallbacks();
  UserManager* user = UserManager::getInstance();
  // A known start for the three counters: a refused purchase leaves 5, and the pack of 1000 in
  // slot 2 gives 1005.
  setItems(5);
  ASSERT_NE(openShop(), nullptr);
  std::vector<std::string> asked;
  {
    SCOPED_TRACE("cancelled: logged, nothing granted");
    desktop::setPurchaseConfirmation([&asked](const std::string& id) {
      asked.push_back(id);
      return false;
    });
    // Created before the tap, so that the line logged during the cancelled purchase is caught.
    LogCapture log;
    ASSERT_TRUE(tap(buyButton(2)));
    EXPECT_EQ(asked, std::vector<std::string>{"com.money.1"});
    EXPECT_THAT(log.lines, testing::Contains(testing::HasSubstr("purchase of com.money.1 was cancelled")));
    // Time for a wrongly sent completion to arrive; checking at once could miss it.
    step(0.5);
    EXPECT_EQ(user->getHintItemNum(), 5);
  }
  {
    SCOPED_TRACE("no sheet to show (no window): cancelled");
    desktop::setPurchaseConfirmation(nullptr);
    ASSERT_TRUE(tap(card(3)));
    step(0.5);
    EXPECT_EQ(user->getHintItemNum(), 5);
  }
  {
    SCOPED_TRACE("bought: the completion arrives on the Java part's thread and is granted on the game's");
    desktop::setPurchaseConfirmation([&asked](const std::string& id) {
      asked.push_back(id);
      return true;
    });
    ASSERT_TRUE(tap(buyButton(2)));
    // The completion crosses from another thread, so the game is stepped until the items arrive,
    // with 10 as the limit, instead of for a fixed time.
    EXPECT_TRUE(runUntil([user] { return user->getHintItemNum() == 1005; }, 10.0));
    EXPECT_EQ(user->getShuffleItemNum(), 1005);
    EXPECT_EQ(user->getAddingTimeItemNum(), 1005);
    // Two entries, from the cancelled and the confirmed purchase. The one in between had no
    // confirmation function to ask.
    EXPECT_EQ(asked, (std::vector<std::string>{"com.money.1", "com.money.1"}));
  }
  // The function set above refers to the local `asked`, so it must not stay registered after this
  // test returns.
  desktop::setPurchaseConfirmation(nullptr);
}

TEST_F(ShopLayerTest, TheRefreshGoesToTheScreenBelowByItsType) {
  UserManager* user = UserManager::getInstance();
  user->setMoney(100000, UserManager::SAVE_LOCAL);
  RecordingGameScene* versus = RecordingGameScene::create();
  ShopLayer* shop = openShop(versus, 11);
  ASSERT_NE(shop, nullptr);
  // Called without a purchase, so that the recorded call comes from the refresh alone.
  shop->updateUIWhenSupportItemChanged();
  EXPECT_EQ(versus->calls, std::vector<std::string>{"items 111"});

  // Under a screen of no refresh type, nothing is called and nothing breaks.
  ShopLayer* plain = openShop();
  ASSERT_NE(plain, nullptr);
  plain->updateUIWhenSupportItemChanged();
}

TEST_F(ShopLayerTest, TheCloseButtonCanBePressedOnlyAfterTheEntrance) {
  // Opened with no waiting time, so the steps below start at the beginning of the entrance.
  ShopLayer* shop = open([] { return ShopLayer::createLayer(); }, nullptr, 7, 0.0);
  ASSERT_NE(shop, nullptr);
  panel = shop->getChildByName(ShopLayer::kPanel);
  engine::Node* close = panel->getChildByName(ShopLayer::kCloseButton);
  step(1.0);
  EXPECT_FALSE(shown(close));
  EXPECT_TRUE(tap(close));  // the lock takes it; the shop stays
  EXPECT_NE(shop->getParent(), nullptr);
  // The second already stepped is taken off, so the total is the entrance plus 0.2 s, the same as
  // in openShop().
  step(ShopLayer::kEntranceSeconds - 1.0 + 0.2);
  EXPECT_TRUE(shown(close));
  EXPECT_NEAR(panel->getPositionY(), ShopLayer::kPanelRestY, 0.5f);
  EXPECT_NEAR(panel->getScaleX(), ShopLayer::kPanelScale, 1e-3f);
  // Keeps the closed shop alive for the look at its parent.
  engine::RefPtr<ShopLayer> hold(shop);
  ASSERT_TRUE(tap(close));
  EXPECT_EQ(shop->getParent(), nullptr);
}

TEST_F(ShopLayerTest, TheCardsTakeNoTouchUntilThePanelHasArrived) {
  // Enough coins for slot 0, so the missing confirmation during the entrance is due to the lock
  // and not to a refused purchase.
  UserManager::getInstance()->setMoney(100000, UserManager::SAVE_LOCAL);
  ShopLayer* shop = open([] { return ShopLayer::createLayer(); }, nullptr, 7, 0.0);
  ASSERT_NE(shop, nullptr);
  panel = shop->getChildByName(ShopLayer::kPanel);
  // A fast second click while the panel slides in, and more during the rest of the entrance.
  double now = 0;
  for (double at : {0.1, 0.4, 1.0, 1.6}) {
    SCOPED_TRACE(at);
    // The list holds times since the opening, so each step covers just the difference: 0.1, 0.3,
    // 0.6 and 0.6 s.
    step(at - now);
    now = at;
    EXPECT_TRUE(tap(card(4)));  // the lock takes it
    EXPECT_TRUE(tap(buyButton(7)));
    EXPECT_TRUE(tap(card(0)));
  }
  EXPECT_TRUE(purchases.empty());
  EXPECT_EQ(confirmation(shop), nullptr);
  // Goes the rest of the way to 0.2 s past the entrance. The same three cards then respond, which
  // shows that the earlier taps were aimed at the right places.
  step(ShopLayer::kEntranceSeconds - now + 0.2);
  ASSERT_TRUE(tap(card(4)));
  ASSERT_TRUE(tap(buyButton(7)));
  // Just the two taps made after the entrance: slot 4 gives com.money.3 and slot 7 gives
  // com.money.6. The earlier ones were not kept for later.
  EXPECT_EQ(purchases, (std::vector<std::string>{"com.money.3", "com.money.6"}));
  ASSERT_TRUE(tap(card(0)));
  EXPECT_NE(confirmation(shop), nullptr);
}

}  // namespace
