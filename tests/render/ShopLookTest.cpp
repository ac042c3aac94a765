// ShopLookTest.cpp - the shop drawn by the window host: on a money pack on sale the struck-through old
// amount and the new amount below it keep a clear gap between their solid pixels (the letters, not
// the faint halo around them); the money packs show diamonds, the game's money; a support pack's
// count keeps clear of its gift, and the shadows under the pack are soft, no dark blot by the count;
// every card's caption and amounts read clearly on the card.
// The frames are kept as looks/shop_*.png.
#include <cstdlib>
#include <string>
#include <vector>

#include "LookFixture.h"
#include "manager/GameManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/ShopLayer.h"

namespace {

class ShopLookTest : public WindowLookTest {
 public:
  ShopLayer* openOverTheMenu() {
    run(MainMenuScene::createScene());
    ShopLayer* shop = ShopLayer::createLayer();
    if (shop != nullptr) running()->addChild(shop, MainMenuScene::kPopupZ);
    return shop;
  }

  // The card in `slot` and the picture on it; a fatal failure when either is missing.
  void cardAndIcon(int slot, engine::Node*& card, engine::Node*& icon) {
    card = find(ShopLayer::cardName(slot));
    ASSERT_NE(card, nullptr);
    icon = card->getChildByName(ShopLayer::kIcon);
    ASSERT_NE(icon, nullptr);
  }
};

IAPConfig moneyPack(int64_t money, int64_t oldMoney, float sale, bool bigSale) {
  IAPConfig offer;
  offer.rewardMoney = money;
  offer.actualRewardMoney = oldMoney;
  offer.realPrice = 3;
  offer.salePercent = sale;
  offer.isBigSale = bigSale;
  return offer;
}

TEST_F(ShopLookTest, AnOldAmountStruckThroughKeepsClearOfTheNewOne) {
  IAPConfig support;
  support.rewardSupportItemNum = 5;
  support.gamePrice = 5000;
  // Wide and narrow amounts, with and without the sale badge; every card is a sale.
  GameManager::getInstance()->setIAPConfigs(
      {support, support, support, support, moneyPack(6'000'000, 5'000'000, 20, false),
       moneyPack(12'000'000, 10'000'000, 12.5f, false), moneyPack(888'888'888, 666'666'666, 33, true),
       moneyPack(20'000, 16'000, 25, false), moneyPack(40'000'000, 30'000'000, 33, true),
       moneyPack(1'500'000, 1'000'000, 50, false)});
  UserManager::getInstance()->setMoney(50'000'000, UserManager::SAVE_LOCAL);
  UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no renaming popup
  ASSERT_NE(openOverTheMenu(), nullptr);
  step(3.0);  // the panel slides in; the amounts swell only after 6 s
  keep("shop_sale");
  const engine::Rect screen(0, 0, kWidth, kHeight);
  int measured = 0;
  for (int slot = ShopLayer::kSupportPackSlots; slot < 10; ++slot) {
    engine::Node* card = find(ShopLayer::cardName(slot));
    if (card == nullptr) continue;
    engine::Node* amount = card->getChildByName(ShopLayer::kAmountLabel);
    engine::Node* old = card->getChildByName(ShopLayer::kOldAmountLabel);
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(old, nullptr);
    const engine::Rect around = worldBox(card);
    if (!contains(screen, around)) continue;  // scrolled out of the window
    SCOPED_TRACE(ShopLayer::cardName(slot));
    const engine::Rect newBox = solidBoxOf(amount, around), oldBox = solidBoxOf(old, around);
    ASSERT_GT(newBox.size.width, 0) << "the new amount shows";
    ASSERT_GT(oldBox.size.width, 0) << "the old amount shows";
    ++measured;
    EXPECT_GE(oldBox.getMinY() - newBox.getMaxY(), 1.0f)
        << "old amount " << boxText(oldBox) << " over new amount " << boxText(newBox);
  }
  EXPECT_GT(measured, 0) << "some sale cards lie in the window";
}

IAPConfig supportPack(int count, int realPrice) {
  IAPConfig offer;
  offer.rewardSupportItemNum = count;
  offer.realPrice = realPrice;
  offer.gamePrice = realPrice == 0 ? 5000 : 0;
  return offer;
}

// The shop over the menu with the shipped kinds of offers: support packs of 5 to 2000 items.
ShopLayer* openShop(ShopLookTest& test) {
  GameManager::getInstance()->setIAPConfigs(
      {supportPack(5, 0), supportPack(12, 0), supportPack(1000, 1), supportPack(2000, 2),
       moneyPack(2'000'000, 0, 0, false), moneyPack(6'000'000, 5'000'000, 20, false),
       moneyPack(12'000'000, 10'000'000, 20, false), moneyPack(20'000'000, 16'000'000, 25, false),
       moneyPack(40'000'000, 30'000'000, 33, true), moneyPack(52'000'000, 40'000'000, 30, false)});
  UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no renaming popup
  return test.openOverTheMenu();
}

TEST_F(ShopLookTest, MoneyPacksArePicturedAsDiamonds) {
  ASSERT_NE(openShop(*this), nullptr);
  step(3.0);
  keep("shop_money_packs");
  for (int slot = ShopLayer::kSupportPackSlots; slot < 10; ++slot) {
    SCOPED_TRACE(ShopLayer::cardName(slot));
    engine::Node *card = nullptr, *icon = nullptr;
    ASSERT_NO_FATAL_FAILURE(cardAndIcon(slot, card, icon));
    // The picture's own pixels: the frame with it against the frame without it.
    const engine::Image with = frame();
    icon->setVisible(false);
    const engine::Image without = frame();
    icon->setVisible(true);
    const engine::Rect box = worldBox(icon);
    int drawn = 0, diamond = 0;
    for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
      for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
        const Rgba a = pixelAt(with, x, y), b = pixelAt(without, x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 48) continue;
        ++drawn;
        // A stone's blues and light cyans, its dark blue rim and white glints: blue over red.
        if (a.b > a.r + 40 || (a.r > 225 && a.g > 225 && a.b > 225)) ++diamond;
      }
    ASSERT_GT(drawn, 400) << "the pack shows a picture";
    EXPECT_GE(diamond, drawn * 3 / 4) << diamond << " of " << drawn << " pixels are a diamond's";
  }
}

TEST_F(ShopLookTest, ASupportPacksCountKeepsClearOfItsGift) {
  ASSERT_NE(openShop(*this), nullptr);
  step(3.0);
  keep("shop_support_packs");
  for (int slot = 0; slot < ShopLayer::kSupportPackSlots; ++slot) {
    SCOPED_TRACE(ShopLayer::cardName(slot));
    engine::Node *card = nullptr, *icon = nullptr;
    ASSERT_NO_FATAL_FAILURE(cardAndIcon(slot, card, icon));
    engine::Node* count = icon->getChildByName(ShopLayer::kCountLabel);
    ASSERT_NE(count, nullptr);
    const engine::Rect around = worldBox(card);
    const engine::Rect countBox = solidBoxOf(count, around);
    // The gift alone: without its count and the shadows under it.
    for (engine::Node* child : icon->getChildren()) child->setVisible(false);
    const engine::Rect giftBox = solidBoxOf(icon, around);
    for (engine::Node* child : icon->getChildren()) child->setVisible(true);
    ASSERT_GT(countBox.size.width, 0) << "the count shows";
    ASSERT_GT(giftBox.size.width, 0) << "the gift shows";
    EXPECT_GE(giftBox.getMinY() - countBox.getMaxY(), 1.0f)
        << "count " << boxText(countBox) << " under the gift " << boxText(giftBox);
    EXPECT_TRUE(contains(around, countBox)) << boxText(countBox) << " on the card " << boxText(around);
  }
}

// A shadow only dims what lies under it: at its heart it keeps at least a quarter of the light
// (a dark blot would take nearly all), and it lightens nothing.
TEST_F(ShopLookTest, ASupportPacksShadowsAreSoftSoItsCountReadsCleanly) {
  ASSERT_NE(openShop(*this), nullptr);
  step(3.0);
  for (int slot = 0; slot < ShopLayer::kSupportPackSlots; ++slot) {
    SCOPED_TRACE(ShopLayer::cardName(slot));
    engine::Node *card = nullptr, *icon = nullptr;
    ASSERT_NO_FATAL_FAILURE(cardAndIcon(slot, card, icon));
    std::vector<engine::Node*> shadows;
    for (engine::Node* child : icon->getChildren())
      if (child->getLocalZOrder() < 0 && dynamic_cast<engine::Sprite*>(child) != nullptr) shadows.push_back(child);
    ASSERT_EQ(shadows.size(), 3u) << "the pack's shadows";
    const engine::Image with = frame();
    for (engine::Node* shadow : shadows) shadow->setVisible(false);
    const engine::Image without = frame();
    for (engine::Node* shadow : shadows) shadow->setVisible(true);
    const engine::Rect box = worldBox(card);
    int dimmed = 0, lightened = 0;
    double kept = 1.0;
    for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
      for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
        const Rgba a = pixelAt(with, x, y), b = pixelAt(without, x, y);
        if (a.r + a.g + a.b > b.r + b.g + b.b + 12) ++lightened;
        if (a.r + a.g + a.b + 6 >= b.r + b.g + b.b) continue;
        ++dimmed;
        kept = std::min(kept, (luminance(a) + 0.05) / (luminance(b) + 0.05));
      }
    EXPECT_GT(dimmed, 20) << "the shadows show";
    EXPECT_GE(kept, 0.25) << "the darkest shadow pixel keeps this share of the light behind it";
    EXPECT_EQ(lightened, 0) << "pixels a shadow lightens";
  }
}

// The light captions and amounts (white letters in a blue glow) lie on their card with a clear
// contrast with it, in both languages, before and after their letters swell.
TEST_F(ShopLookTest, ACardsCaptionAndAmountsReadOnIt) {
  for (const char* language : {"vi", "en"}) {
    SCOPED_TRACE(language);
    LanguageManager::getInstance()->setCurrentLanguage(language);
    ASSERT_NE(openShop(*this), nullptr);
    for (const double seconds : {3.0, 5.5}) {  // before the swell at 6 s, then after it
      step(seconds);
      SCOPED_TRACE(seconds);
      keep(std::string("shop_cards_") + language);
      for (int slot = 0; slot < ShopLayer::kSlotCount; ++slot) {
        SCOPED_TRACE(ShopLayer::cardName(slot));
        engine::Node *card = nullptr, *icon = nullptr;
        ASSERT_NO_FATAL_FAILURE(cardAndIcon(slot, card, icon));
        const engine::Rect cardBox = worldBox(card);
        const engine::Rect around(cardBox.getMinX() - 40, cardBox.getMinY(), cardBox.size.width + 80,
                                  cardBox.size.height);
        int texts = 0;
        for (const char* name :
             {ShopLayer::kCaptionLabel, ShopLayer::kAmountLabel, ShopLayer::kOldAmountLabel}) {
          engine::Node* text = card->getChildByName(name);
          if (text == nullptr) continue;
          SCOPED_TRACE(name);
          ++texts;
          const Ink ink = inkOf(text, around);
          ASSERT_GT(ink.pixels, 30) << "the text shows";
          EXPECT_GE(ink.contrast, 3.0) << "the text against the card under it";
          EXPECT_TRUE(contains(cardBox, ink.box)) << boxText(ink.box) << " on the card " << boxText(cardBox);
        }
        EXPECT_GT(texts, 0) << "a caption or an amount";
      }
    }
  }
}

}  // namespace
