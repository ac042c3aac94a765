// ScreenCalls.cpp - each popup made once and added where the screen asks; nothing for a null parent.
#include "ui/ScreenCalls.h"

#include "engine/scene/Node.h"
#include "ui/AdsLayer.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"

namespace ScreenCalls {

void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z) {
  if (owner == nullptr) return;
  if (AdsLayer* layer = AdsLayer::createAdsLayer(owner)) {
    layer->setParamForMain(kind, value);
    owner->addChild(layer, z);
  }
}

void openShop(engine::Node* parent, int z) {
  if (parent == nullptr) return;
  if (ShopLayer* shop = ShopLayer::createLayer()) parent->addChild(shop, z);
}

void openSettings(engine::Node* parent, int z) {
  if (parent == nullptr) return;
  if (SettingsLayer* settings = SettingsLayer::createLayer()) parent->addChild(settings, z);
}

}  // namespace ScreenCalls
