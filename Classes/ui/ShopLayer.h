// ShopLayer.h - the shop popup: ten offer cards of the game configuration; support-item packs 0 and
// 1 are bought with coins after a confirmation, the rest are in-app products of the app's billing.
#pragma once

#include <string>
#include <vector>

#include "manager/GameManager.h"
#include "ui/BaseLayer.h"

namespace engine {
class Sprite;
}
class CommonPopup;

class ShopLayer : public BaseLayer {
 public:
  // Our own names for the nodes the tests and refreshes find.
  static constexpr const char* kPanel = "shopPanel";
  static constexpr const char* kTitle = "title";
  static constexpr const char* kCloseButton = "closeButton";
  static constexpr const char* kCardFormat = "card%d";
  static constexpr const char* kIcon = "icon";
  static constexpr const char* kBuyButton = "buyButton";
  static constexpr const char* kBuyShine = "buyShine";
  static constexpr const char* kCountLabel = "countLabel";
  static constexpr const char* kCaptionLabel = "captionLabel";
  static constexpr const char* kAmountLabel = "amountLabel";
  static constexpr const char* kOldAmountLabel = "oldAmountLabel";
  static constexpr const char* kSaleBadge = "saleBadge";
  static constexpr const char* kPriceLabel = "priceLabel";
  static constexpr const char* kCoinIcon = "coinIcon";
  static constexpr const char* kParticles = "iapParticles";
  static constexpr const char* kConfirmPopup = "confirmPopup";
  // The shines' names, as the shared sliding light has them.
  static constexpr const char* kClipper = "clipper";
  static constexpr const char* kContent = "content";

  static constexpr int kSlotCount = 10;
  static constexpr int kCoinSlots = 2;         // slots 0 and 1 are bought with coins
  static constexpr int kSupportPackSlots = 4;  // slots 0 to 3 add support items
  static constexpr float kPanelWidth = 928.0f;
  static constexpr float kPanelHeight = 513.0f;
  static constexpr float kPanelScale = 0.92f;
  static constexpr float kPanelRestY = 470.0f;
  static constexpr uint8_t kOpacity = 191;
  static constexpr int kToastZOrder = 100;
  static constexpr int kPopupZOrder = 1000;
  // The close button shows, and the cards take touches, once the entrance is over: move, wait,
  // title, squash.
  static constexpr float kEntranceSeconds = 0.65f + 0.5f + 0.5f + 0.2f;
  static constexpr const char* kParticleFile = "effects/iap_effect.plist";
  static constexpr const char* kParticleFrame = "particle/iap_eff_texture.png";

  // What a card shows for its offer, and how its slot is bought.
  struct Card {
    int slot = 0;
    bool supportPack = false;
    std::string cardFrame;
    std::string iconFrame;
    std::string productId;  // empty for the coin slots
    std::string countText;  // support packs: "x05"
    std::string amountText;
    std::string oldAmountText;  // empty: not on sale
    std::string badgeTitle;     // empty: no badge
    std::string priceText;
    bool coinIcon = false;  // the price is in coins
    bool bigSale = false;
    bool particles = false;
  };
  static Card cardFor(int slot, const IAPConfig& offer);
  // "com.money." and slot - 1, for the in-app slots 2 to 9.
  static std::string productIdFor(int slot);
  static std::string cardName(int slot);

  static ShopLayer* createLayer();
  bool init() override;

  // Click sound, then the shop goes.
  void onExitButtonPressed(engine::Ref* sender) override;
  // The screen the shop was added to shows the new support-item counts.
  void updateUIWhenSupportItemChanged();

  // Both buttons of a card: click sound, then the purchase of that slot.
  void onCardPressed(int slot, const IAPConfig& offer);

  ShopLayer() = default;

 private:
  using BaseLayer::init;
  bool build();
  bool buildDecorations(engine::Node* panel);
  bool buildCard(engine::Node* panel, int slot, const IAPConfig& offer);
  void enter(engine::Node* panel);
  // The cards and their buy buttons take touches from the end of the entrance on.
  static void enableCards(engine::Node* panel);
  void purchase(int slot, const IAPConfig& offer);
  void confirmCoinPurchase(const IAPConfig& offer, CommonPopup* popup, bool& done);
  void toast(const std::string& text, bool green);
};
