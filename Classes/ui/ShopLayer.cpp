// ShopLayer.cpp - the shop's panel, decorations and cards, its entrance, and the two ways a card is
// bought.
#include "ui/ShopLayer.h"

#include <cstdio>
#include <memory>

#include "app/IAPAndroid.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "ui/CommonPopup.h"
#include "ui/ScreenRefresh.h"
#include "ui/ToastLayer.h"
#include "utils/SaturatingAdd.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"

namespace {

using engine::Vec2;

// Turns the list of offers into a panel of cards and sells them in two ways. cardFor() works out
// what a card shows, buildCard() makes its nodes, and enter() slides the panel in and unlocks the
// cards at the end. A press goes through purchase(), which either starts a billing request or
// opens a confirmation popup whose OK spends the user's money. After such a purchase the balance
// and item counts are stored first, and then the parent screen is asked to refresh.
constexpr const char* kFont = "fonts/UVNNhanNang.ttf";
constexpr const char* kNumberFont = "fonts/shop_number-export.fnt";
// Five columns 160 apart, shared by both rows.
constexpr float kCardX[5] = {149.0f, 309.0f, 469.0f, 629.0f, 789.0f};
constexpr float kTopRowOffset = 192.5f;
constexpr float kBottomRowOffset = 373.5f;
const engine::Color4B kGlowBlue(28, 121, 208, 255);
const engine::Color4B kAmountColour(228, 250, 224, 255);
const engine::Color4B kStrikeRed(255, 0, 0, 255);
// How far buildCard() lowers the reward amount, by way of its anchor point.
constexpr float kAmountDrop = 2.0f;  // design units
// A caption longer than the card (as some languages' are) is drawn smaller, clear of the card's edges.
constexpr float kCaptionSideRoom = 8.0f;
const engine::Color4B kPriceGlow(12, 178, 43, 255);

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

engine::Sprite* sprite(const char* frame) { return engine::Sprite::createWithSpriteFrameName(frame); }

// Back easing moves a little past the end points: backIn() first pulls away from the target, and
// backOut() overshoots it and settles. The looping effects pair them, out with one and home with
// the other.
engine::ActionInterval* backIn(engine::ActionInterval* action) { return engine::EaseBackIn::create(action); }
engine::ActionInterval* backOut(engine::ActionInterval* action) {
  return engine::EaseBackOut::create(action);
}

// A label in the shop's face; the bitmap number font when it is packaged, else the same face.
VOQLabelBMFontAnimated* label(const std::string& shown, float size) {
  return VOQLabelBMFontAnimated::createWithTTF(shown, kFont, size);
}

// The size of 30 applies only to the fallback; the bitmap font brings its own.
VOQLabelBMFontAnimated* numberLabel(const std::string& shown) {
  if (VOQLabelBMFontAnimated* bitmap = VOQLabelBMFontAnimated::createWithBMFont(kNumberFont, shown))
    return bitmap;
  return label(shown, 30.0f);
}

// A light that sweeps over `stencilFrame`'s shape: one stencil width left of the centre, then
// right by 2.5 widths in `sweep` seconds, wait 5 s, back, wait 5 s.
engine::ClippingNode* addShine(engine::Node* node, const char* stencilFrame, uint8_t opacity, float sweep,
                               const Vec2& lightStart) {
  engine::Sprite* stencil = sprite(stencilFrame);
  engine::Sprite* light = sprite("menu_button_blend.png");
  if (stencil == nullptr || light == nullptr) return nullptr;
  stencil->setAnchorPoint(Vec2(0.5f, 0.5f));
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  if (clipper == nullptr) return nullptr;
  clipper->setName(ShopLayer::kClipper);
  clipper->setAlphaThreshold(0.25f);
  clipper->setInverted(false);
  clipper->setPosition(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
  light->setName(ShopLayer::kContent);
  // This blend adds the light multiplied by what is already drawn, so bright areas gain the most
  // and black stays black.
  light->setBlendFunc(engine::BlendFunc{engine::BLEND_DST_COLOR, engine::BLEND_ONE});
  light->setOpacity(opacity);
  light->setPosition(lightStart);
  const float width = stencil->getContentSize().width;
  // MoveBy is relative, so Place has to put the light back before each round, or it would wander
  // further right with every sweep.
  light->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::MoveBy::create(sweep, Vec2(2.5f * width, 0)), engine::DelayTime::create(5.0f),
      engine::Place::create(lightStart), engine::DelayTime::create(5.0f), nullptr)));
  clipper->addChild(light);
  node->addChild(clipper, 100);
  return clipper;
}

// Both steps scale to absolute values, so the loop never drifts. One round takes twice `seconds`.
void breatheForever(engine::Node* node, float sx, float sy, float back, float seconds) {
  node->runAction(engine::RepeatForever::create(
      engine::Sequence::create(backIn(engine::ScaleTo::create(seconds, sx, sy)),
                               backOut(engine::ScaleTo::create(seconds, back)), nullptr)));
}

}  // namespace

// The number is one less than the slot, so slot 4 asks for "com.money.3". The card and the billing
// request both use this method and so can't disagree.
std::string ShopLayer::productIdFor(int slot) { return "com.money." + std::to_string(slot - 1); }

// buildCard() names the card with this and enableCards() finds it again by the same name. The
// buffer holds 15 characters, which limits how long kCardFormat may grow.
std::string ShopLayer::cardName(int slot) {
  char name[16];
  std::snprintf(name, sizeof(name), kCardFormat, slot);
  return name;
}

// Works only from its arguments and creates no nodes. Three separate tests shape a card:
// kSupportPackSlots decides its look, kCoinSlots decides whether it has a billing product, and a
// zero real price decides whether it shows a coin price.
ShopLayer::Card ShopLayer::cardFor(int slot, const IAPConfig& offer) {
  Card card;
  card.slot = slot;
  card.supportPack = slot < kSupportPackSlots;
  card.cardFrame = card.supportPack ? "shop/support_item.png" : "shop/item_bg.png";
  if (card.supportPack) {
    card.iconFrame = "shop/support_item_icon.png";
    char count[24];
    // Padded to two digits: 5 items show as "x05" and 12 as "x12".
    std::snprintf(count, sizeof(count), "x%02d", offer.rewardSupportItemNum);
    card.countText = count;
  } else {
    char icon[32];
    // Numbering restarts at 1 after the support packs, so the first slot behind them uses
    // "shop/item_01.png".
    std::snprintf(icon, sizeof(icon), "shop/item_%02d.png", slot - kSupportPackSlots + 1);
    card.iconFrame = icon;
    card.amountText = HelperManager::convertMoneyIntToString(offer.rewardMoney);
    card.particles = true;
    // A sale adds the old amount, which is later drawn struck through. The percentage badge is
    // left out for a big sale, which animates its price instead.
    if (offer.salePercent > 0) {
      card.oldAmountText = HelperManager::convertMoneyIntToString(offer.actualRewardMoney);
      if (!offer.isBigSale) card.badgeTitle = "+" + VOQ_SUPPORT::tostring<float>(offer.salePercent) + "%";
    }
  }
  if (slot >= kCoinSlots) card.productId = productIdFor(slot);
  card.coinIcon = offer.realPrice == 0;
  card.priceText = card.coinIcon ? HelperManager::convertMoneyIntToString(offer.gamePrice)
                                 : std::to_string(offer.realPrice) + " $";
  card.bigSale = offer.isBigSale;
  return card;
}

ShopLayer* ShopLayer::createLayer() {
  auto* layer = engine::makeRef<ShopLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->init());
}

bool ShopLayer::init() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(kOpacity);
  return build();
}

// The order matters: enter() looks up the title and the close button by name and uses them without
// a null check, so both have to be on the panel before it runs.
bool ShopLayer::build() {
  engine::ui::ImageView* panel =
      engine::ui::ImageView::create("popup/background.png", engine::ui::TextureResType::PLIST);
  if (panel == nullptr) return false;
  panel->setName(kPanel);
  // Nine-slice drawing lets the picture stretch to the fixed panel size. Children are placed in
  // that unscaled size, and kPanelScale then applies to the whole tree.
  panel->setScale9Enabled(true);
  panel->setContentSize(engine::Size(kPanelWidth, kPanelHeight));
  panel->setScale(kPanelScale);
  addChild(panel);
  if (!buildDecorations(panel)) return false;

  // Slots without an offer stay empty; offers after the tenth are not shown.
  const std::vector<IAPConfig> offers = GameManager::getInstance()->getIAPConfigs();
  for (int slot = 0; slot < kSlotCount && slot < static_cast<int>(offers.size()); ++slot)
    if (!buildCard(panel, slot, offers[static_cast<size_t>(slot)])) return false;

  engine::ui::Button* close =
      engine::ui::Button::create("shop/back_button.png", "", "", engine::ui::TextureResType::PLIST);
  if (close == nullptr) return false;
  close->setName(kCloseButton);
  close->setPosition(Vec2(873.0f, kPanelHeight - 50.0f));
  // Stays hidden until the last step of the entrance shows it.
  close->setVisible(false);
  close->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
  panel->addChild(close, 100);

  enter(panel);
  return true;
}

// The five pieces are created and checked together before any is added. Heights are written as H
// minus an offset because y grows upwards.
bool ShopLayer::buildDecorations(engine::Node* panel) {
  const float W = kPanelWidth, H = kPanelHeight;
  engine::ui::Scale9Sprite* inner =
      engine::ui::Scale9Sprite::createWithSpriteFrameName("popup/inside_bg3.png");
  engine::Sprite* rightLeaf = sprite("popup/leaf.png");
  engine::Sprite* leftLeaf = sprite("popup/leaf.png");
  engine::Sprite* titleBackground = sprite("popup/title02_bg.png");
  engine::Sprite* title = sprite("shop/title.png");
  if (inner == nullptr || rightLeaf == nullptr || leftLeaf == nullptr || titleBackground == nullptr ||
      title == nullptr)
    return false;
  inner->setContentSize(engine::Size(830.0f, 375.0f));
  inner->setPosition(Vec2(W / 2, H - 294.5f));
  panel->addChild(inner);

  rightLeaf->setPosition(Vec2(771.0f, H - 34.5f));
  // The two turns cancel out, +30 and then -30 degrees, so the leaf returns to its starting angle
  // each round. The left leaf turns the opposite way, to mirror this one.
  rightLeaf->runAction(engine::RepeatForever::create(
      engine::Sequence::create(backIn(engine::RotateBy::create(3.0f, 30.0f)),
                               backOut(engine::RotateBy::create(3.0f, -30.0f)), nullptr)));
  panel->addChild(rightLeaf);
  leftLeaf->setFlippedX(true);
  leftLeaf->setPosition(Vec2(156.0f, H - 34.5f));
  leftLeaf->runAction(engine::RepeatForever::create(
      engine::Sequence::create(backIn(engine::RotateBy::create(3.0f, -30.0f)),
                               backOut(engine::RotateBy::create(3.0f, 30.0f)), nullptr)));
  panel->addChild(leftLeaf);

  titleBackground->setPosition(Vec2(W / 2, H - 15.0f));
  panel->addChild(titleBackground);

  title->setName(kTitle);
  // Waits hidden, turned a quarter and off to the upper left; enter() makes it visible and flies
  // it to its place at the top of the panel.
  title->setVisible(false);
  title->setRotation(-90.0f);
  title->setPosition(Vec2(W / 2 - 100.0f, H + 198.5f));
  panel->addChild(title);
  const engine::Size stencil = title->getContentSize();
  return addShine(title, "shop/title.png", 63, 4.0f, Vec2(-stencil.width, -stencil.height / 2)) != nullptr;
}

// A missing button, label or sprite makes the whole build fail; the particles are the one optional
// part. The buy button is a child of the card, so it moves and scales with it.
bool ShopLayer::buildCard(engine::Node* panel, int slot, const IAPConfig& offer) {
  const Card card = cardFor(slot, offer);
  VOQButton* cardButton = VOQButton::create(card.cardFrame, "", "", engine::ui::TextureResType::PLIST);
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(card.iconFrame);
  VOQButton* buy = VOQButton::create("shop/buy_button.png", "shop/buy_button.png", "shop/buy_button.png",
                                     engine::ui::TextureResType::PLIST);
  if (cardButton == nullptr || icon == nullptr || buy == nullptr) return false;
  const float H = kPanelHeight;
  cardButton->setName(cardName(slot));
  cardButton->setPressedActionEnabled(true);
  // Slots 0 to 4 fill the top row and the rest the bottom one: slot 7 has column index 2, so x is
  // 469 and y is H - 373.5.
  cardButton->setPosition(Vec2(kCardX[slot % 5], H - (slot < 5 ? kTopRowOffset : kBottomRowOffset)));
  panel->addChild(cardButton);
  const engine::Size cardSize = cardButton->getContentSize();

  icon->setName(kIcon);
  icon->setScale(0.75f);
  icon->setPosition(Vec2(cardSize.width / 2, cardSize.height / 2));
  // The targets are relative to the resting scale of 0.75: 0.675 is 90 percent of it and 0.7725 is
  // 103 percent, so the icon gets narrower and slightly taller.
  icon->runAction(engine::RepeatForever::create(
      engine::Sequence::create(backIn(engine::ScaleTo::create(3.0f, 0.675f, 0.7725f)),
                               backOut(engine::ScaleTo::create(3.0f, 0.75f)), nullptr)));
  cardButton->addChild(icon);
  const engine::Size iconSize = icon->getContentSize();

  if (card.supportPack) {
    VOQLabelBMFontAnimated* count = numberLabel(card.countText);
    VOQLabelBMFontAnimated* caption = label(text("STR_SHOPSCENE_SUPPORT_ITEM"), 17.5f);
    if (count == nullptr || caption == nullptr) return false;
    count->setName(kCountLabel);
    count->setPosition(Vec2(iconSize.width / 2, iconSize.height - 85.0f));
    // Attached to the icon, not the card, so the count breathes along with it.
    icon->addChild(count);
    for (const Vec2& at : {Vec2(27.5f, 0), Vec2(87.5f, 0), Vec2(59.5f, iconSize.height - 80.0f)}) {
      engine::Sprite* shadow = sprite("object_shadow.png");
      if (shadow == nullptr) return false;
      shadow->setPosition(at);
      // The negative order draws the shadows behind the icon.
      icon->addChild(shadow, -1);
    }
    caption->setName(kCaptionLabel);
    caption->enableBold();
    caption->enableGlow(kGlowBlue);
    // On a card 160 wide this leaves 144 for the text, 8 free on each side.
    caption->setShrinkToWidth(cardSize.width - 2 * kCaptionSideRoom);
    caption->setPosition(Vec2(cardSize.width / 2, cardSize.height - 25.0f));
    cardButton->addChild(caption);
    // The callback holds a bare pointer to the label, which is also the node that runs the action,
    // so the pointer is good whenever the callback fires.
    caption->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(6.0f),
                                 engine::CallFunc::create([caption] { caption->animateInSwell(0.5f); }),
                                 engine::DelayTime::create(0.8f), backIn(engine::ScaleTo::create(0.2f, 0.9f)),
                                 backOut(engine::ScaleTo::create(0.2f, 1.0f)), nullptr)));
  } else {
    // Replaces the centred position set above, as this kind of card has its amount at the top.
    icon->setPosition(Vec2(cardSize.width / 2, cardSize.height - 100.0f));
    VOQLabelBMFontAnimated* amount = label(card.amountText, 20.0f);
    if (amount == nullptr) return false;
    amount->setName(kAmountLabel);
    amount->setTextColor(kAmountColour);
    amount->enableBold();
    amount->enableGlow(kGlowBlue);
    amount->setPosition(Vec2(cardSize.width / 2, cardSize.height - 28.0f));
    // The letters sit this much lower on their place, clear of the struck-through old amount above.
    if (amount->getContentSize().height > 0)
      amount->setAnchorPoint(Vec2(0.5f, 0.5f + kAmountDrop / amount->getContentSize().height));
    cardButton->addChild(amount);
    amount->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(6.0f), engine::CallFunc::create([amount] { amount->animateInSwell(0.5f); }),
        nullptr)));
    // The text is filled only for an offer on sale, so other cards get no struck-through label.
    if (!card.oldAmountText.empty()) {
      VOQLabelBMFontAnimated* old = label(card.oldAmountText, 15.69f);
      if (old == nullptr) return false;
      old->setName(kOldAmountLabel);
      old->setTextColor(kAmountColour);
      old->enableGlow(kGlowBlue);
      old->enableStrikethrough();
      old->setStrikethroughColor(kStrikeRed);
      old->setStrikethroughWidth(2.0f);
      old->setPosition(Vec2(cardSize.width / 2, cardSize.height - 14.5f));
      cardButton->addChild(old);
    }
    // The particles move with the card.
    engine::ParticleSystem* particles = engine::ParticleSystem::create(
        EncryptManager::getInstance()->getValueMapFromEncryptedFile(kParticleFile));
    // Without particles the card is still complete, so a null here doesn't fail the build.
    if (particles != nullptr) {
      if (engine::SpriteFrame* frame =
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kParticleFrame))
        particles->setDisplayFrame(frame);
      particles->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
      particles->setName(kParticles);
      particles->setPosition(Vec2(cardSize.width / 2, cardSize.height * 0.2f));
      cardButton->addChild(particles, 100);
    }
  }

  buy->setName(kBuyButton);
  buy->setPressedActionEnabled(true);
  buy->setPosition(Vec2(cardSize.width / 2, cardSize.height - 150.0f));
  cardButton->addChild(buy);
  const engine::Size buySize = buy->getContentSize();
  if (!card.badgeTitle.empty()) {
    engine::ui::Button* badge =
        engine::ui::Button::create("shop/sale_off.png", "", "", engine::ui::TextureResType::PLIST);
    if (badge == nullptr) return false;
    badge->setName(kSaleBadge);
    badge->setPosition(Vec2(30.5f, buySize.height - 22.0f));
    badge->setTitleFontName(kFont);
    badge->setTitleFontSize(15.0f);
    badge->setTitleText(card.badgeTitle);
    // The title is moved and turned on its own label, which leaves the badge picture upright.
    if (engine::Label* title = badge->getTitleRenderer()) {
      title->setPosition(Vec2(20.3f, badge->getContentSize().height - 20.1f));
      title->setRotation(-45.0f);
    }
    buy->addChild(badge, 100);
  }

  VOQLabelBMFontAnimated* price = label(card.priceText, 24.0f);
  if (price == nullptr) return false;
  price->setName(kPriceLabel);
  price->enableGlow(kPriceGlow);
  price->setPosition(Vec2(buySize.width / 2, buySize.height / 2));
  buy->addChild(price);
  if (card.coinIcon) {
    engine::Sprite* coin = sprite("diamond_ic.png");
    if (coin == nullptr) return false;
    coin->setName(kCoinIcon);
    const engine::Size priceSize = price->getContentSize();
    // The coin is a child of the price label and starts just past the text. With a price 60 wide
    // and a coin 40 wide, its centre is at 82 and its left edge at 62.
    coin->setPosition(
        Vec2(priceSize.width + coin->getContentSize().width * 0.55f, priceSize.height / 2 - 2.0f));
    price->addChild(coin);
  }
  if (card.bigSale) {
    price->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(5.0f),
        engine::CallFunc::create([price] { price->animateStretchElastic(0.5f, 2.0f, 2.0f); }), nullptr)));
  }

  // The button's own picture is the stencil, so the light stays within its outline, and the start
  // is one button width left of the middle.
  if (addShine(buy, "shop/buy_button.png", 51, 2.5f, Vec2(-buySize.width, 0)) == nullptr) return false;
  engine::Sprite* shine = sprite("shop/buy_button_eff.png");
  if (shine == nullptr) return false;
  shine->setName(kBuyShine);
  shine->setPosition(Vec2(buySize.width / 2, buySize.height / 2));
  shine->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::FadeTo::create(1.0f, 127), engine::FadeTo::create(1.0f, 255), nullptr)));
  buy->addChild(shine);

  // The offer is captured by value because the list in build() is gone by the time a card is
  // pressed. The card and its buy button share the handler, so a press on either starts the same
  // purchase.
  const auto pressed = [this, slot, offer](engine::Ref*) { onCardPressed(slot, offer); };
  cardButton->addClickEventListener(pressed);
  buy->addClickEventListener(pressed);
  // Until the panel has settled a touch on it goes to the layer's lock (a second click on the
  // button that opened the shop must not buy anything).
  cardButton->setTouchEnabled(false);
  buy->setTouchEnabled(false);
  return true;
}

// Slots without an offer have no child under their name and are skipped. It is called from a
// lambda that doesn't capture `this`, so it has to stay static.
void ShopLayer::enableCards(engine::Node* panel) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto* card = dynamic_cast<engine::ui::Widget*>(panel->getChildByName(cardName(slot)));
    if (card == nullptr) continue;
    card->setTouchEnabled(true);
    if (auto* buy = dynamic_cast<engine::ui::Widget*>(card->getChildByName(kBuyButton)))
      buy->setTouchEnabled(true);
  }
}

// The slide takes 0.65 s and a pause 0.5 s, so the title sets off at 1.15 s and lands at 1.65 s.
// The sound and the two 0.1 s squash steps follow, and settle() runs at 1.85 s.
void ShopLayer::enter(engine::Node* panel) {
  const float x = visibleOrigin.x + visibleSize.width / 2;
  panel->setPosition(Vec2(x, visibleOrigin.y + visibleSize.height + kPanelHeight / 2));
  engine::Node* title = panel->getChildByName(kTitle);
  engine::Node* close = panel->getChildByName(kCloseButton);
  // The lambdas keep bare pointers to the panel and its children; the panel's own action sequence
  // runs them.
  const auto showTitle = [title] {
    title->setVisible(true);
    title->runAction(engine::Spawn::create(
        engine::RotateTo::create(0.5f, 0.0f), engine::ScaleTo::create(0.5f, 1.0f),
        backIn(engine::MoveTo::create(0.5f, Vec2(kPanelWidth / 2, kPanelHeight - 1.5f))), nullptr));
  };
  // Breathing starts only after the title's flight has ended, because both change its scale and
  // would work against each other.
  const auto settle = [title, close, panel] {
    enableCards(panel);
    breatheForever(title, 0.9f, 1.1f, 1.0f, 3.0f);
    close->setVisible(true);
    close->runAction(engine::Sequence::create(backIn(engine::ScaleTo::create(0.1f, 1.1f, 0.9f)),
                                              backOut(engine::ScaleTo::create(0.1f, 1.0f)), nullptr));
  };
  panel->runAction(engine::Sequence::create(
      backOut(engine::MoveTo::create(0.65f, Vec2(x, kPanelRestY))), engine::DelayTime::create(0.5f),
      engine::CallFunc::create(showTitle), engine::DelayTime::create(0.5f),
      engine::CallFunc::create([] { SoundManager::playShowingTileEffect(); }),
      backIn(engine::ScaleTo::create(0.1f, kPanelScale * 1.1f, kPanelScale * 0.9f)),
      backOut(engine::ScaleTo::create(0.1f, kPanelScale)), engine::CallFunc::create(settle), nullptr));
}

void ShopLayer::onCardPressed(int slot, const IAPConfig& offer) {
  SoundManager::playClickEffect();
  purchase(slot, offer);
}

// Slots from kCoinSlots up are paid through billing, and nothing is credited here for them. Lower
// slots cost the user's money: with a price of 500, a balance of 499 gets the red toast and 500
// goes on to the question. No money moves until OK is pressed.
void ShopLayer::purchase(int slot, const IAPConfig& offer) {
  if (slot >= kCoinSlots) {
    // The billing reports a completed purchase to the bridge, which grants the pack.
    IAPAndroid::sharedIAPAndroid();
    IAPAndroid::purchase(productIdFor(slot));
    return;
  }
  if (UserManager::getInstance()->getMoney() < offer.gamePrice) {
    toast(TextFormat::format(text("STR_NOT_ENOUGHT_MONEY"), "1000"), false);
    return;
  }
  const std::string question =
      TextFormat::format(text("STR_BUYING_ITEM_CONFIRM_POPUP"),
                         "x" + std::to_string(offer.rewardSupportItemNum), offer.gamePrice);
  CommonPopup* popup = CommonPopup::createLayer(question, true, false);
  if (popup == nullptr) return;
  popup->setName(kConfirmPopup);
  // The popup owns its callback, and the shop owns the popup: both pointers outlive the call.
  auto done = std::make_shared<bool>(false);
  popup->setOKButtonCallBack([this, offer, popup, done] { confirmCoinPurchase(offer, popup, *done); });
  addChild(popup, kPopupZOrder);
}

// Runs from the popup's OK callback. The flag is set before anything else, so a repeated press
// returns at once, even when the first one ended for lack of money.
void ShopLayer::confirmCoinPurchase(const IAPConfig& offer, CommonPopup* popup, bool& done) {
  // One charge however often OK is pressed before the popup has gone.
  if (done) return;
  done = true;
  // `offer` refers to a copy inside the callback that the popup owns. Holding the popup keeps that
  // copy valid after removeFromParent().
  engine::RefPtr<CommonPopup> hold(popup);
  UserManager* user = UserManager::getInstance();
  // The money may have changed while the popup was open.
  if (user->getMoney() < offer.gamePrice) {
    toast(TextFormat::format(text("STR_NOT_ENOUGHT_MONEY"), "1000"), false);
    popup->removeFromParent(true);
    return;
  }
  // The pack adds the same number to each of the three helpers: with 5 in the pack, counts of 2, 0
  // and 7 become 7, 5 and 12.
  const int n = offer.rewardSupportItemNum;
  user->setMoney(user->getMoney() - offer.gamePrice, UserManager::SAVE_LOCAL_AND_SERVER);
  // The saturating sum stops at the type's limit, so a very large count doesn't wrap round to a
  // negative one.
  user->setAddingTimeItemNum(saturatingAdd(user->getAddingTimeItemNum(), n),
                             UserManager::SAVE_LOCAL_AND_SERVER);
  user->setShuffleItemNum(saturatingAdd(user->getShuffleItemNum(), n), UserManager::SAVE_LOCAL_AND_SERVER);
  user->setHintItemNum(saturatingAdd(user->getHintItemNum(), n), UserManager::SAVE_LOCAL_AND_SERVER);
  toast(TextFormat::format(text("STR_BUY_IAP_SUCCESS"), "1000"), true);
  // Both refreshes come after the setters, so that a screen reading the stored values finds the
  // new ones.
  ScreenRefresh::moneyChanged(getParent());
  updateUIWhenSupportItemChanged();
  popup->removeFromParent(true);
}

// Green marks a success and red a refusal. A toast that can't be created is dropped without
// affecting the purchase.
void ShopLayer::toast(const std::string& shown, bool green) {
  ToastLayer* toast = ToastLayer::createToastLayer(
      this, shown, green ? ToastLayer::TOAST_GREEN : ToastLayer::TOAST_RED, ToastLayer::TOAST_TOP_CENTER);
  if (toast != nullptr) addChild(toast, kToastZOrder);
}

// Does nothing when the shop has no parent or sits on a screen without these counts.
void ShopLayer::updateUIWhenSupportItemChanged() { ScreenRefresh::supportItemsChanged(getParent()); }

void ShopLayer::onExitButtonPressed(engine::Ref* /*sender*/) {
  // The close button that triggered this belongs to the layer, so the extra reference keeps both
  // alive until the method has finished.
  engine::RefPtr<ShopLayer> hold(this);
  SoundManager::playClickEffect();
  if (getParent() != nullptr) removeFromParent(true);
}
