// SoloResultLayer.cpp - the result panel: built hidden, dropped in, revealed at 1.85 s, then the count-up.
#include "versus/SoloResultLayer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "manager/AnimationManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "versus/MatchRules.h"
#include "versus/VersusOutsideCalls.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"
#include "voq_lib/VOQSpriteWithHue.h"

namespace {

// The largest stake the rewarded ad is offered for.
constexpr int64_t kLargestAdStake = 10000;

// Without the picture an empty sprite of `size` stands in, so code that places children by the
// content size still gets usable numbers.
engine::Sprite* frameSprite(const std::string& frame, engine::Size size) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite != nullptr) return sprite;
  sprite = engine::Sprite::create();
  if (sprite != nullptr) sprite->setContentSize(size);
  return sprite;
}

// A button of its picture's own size; without the picture, a bare one of `size` that still takes touches.
VOQButton* frameButton(const std::string& frame, const std::string& disabled, engine::Size size) {
  VOQButton* button = VOQButton::create(frame, "", disabled, engine::ui::TextureResType::PLIST);
  if (button == nullptr) {
    button = VOQButton::create();
    button->setScale9Enabled(true);
    button->setContentSize(size);
  }
  button->setPressedActionEnabled(true);
  return button;
}

// The second turn undoes the first, so the leaf comes back to its start angle every 6 s and does
// not drift however long it repeats.
engine::ActionInterval* leafSwing(float degrees) {
  return engine::RepeatForever::create(
      engine::Sequence::create(engine::EaseBackIn::create(engine::RotateBy::create(3.0f, degrees)),
                               engine::EaseBackOut::create(engine::RotateBy::create(3.0f, -degrees))));
}

// When the font file gives no label, a system font is used, so the text still appears.
engine::Label* textLabel(const std::string& text, const std::string& font, float size) {
  engine::Label* label = engine::Label::createWithTTF(text, font, size);
  if (label == nullptr) label = engine::Label::createWithSystemFont(text, "Arial", size);
  return label;
}

// A squash and back to `scale`, the node's own.
engine::ActionInterval* pop(float scale = 1.0f) {
  // A node of scale 0.8 is squashed to 0.88 by 0.72 in 0.1 s and is back at 0.8 after another 0.1
  // s.
  return engine::Sequence::create(
      engine::EaseBackIn::create(engine::ScaleTo::create(0.1f, 1.1f * scale, 0.9f * scale)),
      engine::EaseBackOut::create(engine::ScaleTo::create(0.1f, scale)), nullptr);
}

// The amount as the count-up shows it: its digits up to 9999, the short form above.
std::string moneyText(bool won, int64_t amount) {
  // 9999 is written out in full, while 10000 already goes through the short form. The sign comes
  // from the result and not from the amount, so a loss that took nothing reads "-0".
  return std::string(won ? "+" : "-") +
         (amount <= 9999 ? std::to_string(amount) : HelperManager::convertMoneyIntToStringKMB(amount));
}

}  // namespace

// A failed allocation gives null instead of throwing, so the caller has to expect null.
SoloResultLayer* SoloResultLayer::createLayer(E_RESULT result, int userScore, int aiScore, GAME_MODE mode,
                                              const MatchStake::Settlement& settlement) {
  SoloResultLayer* layer = new (std::nothrow) SoloResultLayer();
  if (layer == nullptr) return nullptr;
  return engine::initOrNull(layer, layer->init(result, userScore, aiScore, mode, settlement));
}

// Builds the whole panel at once, hides the parts to be revealed and starts the intro that shows
// them. The settlement must be made before: the layer keeps a copy and takes its amount for the
// count-up, the ad offer and the reward.
bool SoloResultLayer::init(E_RESULT resultValue, int userScore, int aiScore, GAME_MODE mode,
                           const MatchStake::Settlement& settled) {
  if (!BaseLayer::initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(127);
  // Any value other than WIN is stored as LOSE, so the later tests against WIN have just two cases
  // to tell apart.
  result = resultValue == WIN ? WIN : LOSE;
  gameMode = mode;
  settlement = settled;
  const bool won = result == WIN;
  const engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  LanguageManager* texts = LanguageManager::getInstance();
  UserManager* user = UserManager::getInstance();

  if (won) {
    if (engine::Node* fireworks = AnimationManager::addParticleEffectToNode(this, "effects/fireworks.plist",
                                                                            0, "particle/fireworks.png")) {
      fireworks->setName(kFireworks);
      fireworks->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
    }
  }
  panel = frameSprite("popup/background.png", engine::Size(926.0f, 560.0f));
  panel->setName(kPanel);
  addChild(panel);
  // Most places below are measured from the panel's real size, so they follow the picture, or 926
  // by 560 when it is missing.
  const float w = panel->getContentSize().width;
  const float h = panel->getContentSize().height;
  // Positions are in the panel's own space. Nodes added with `reveal` are remembered in
  // revealNodes, which is hidden further down and shown again by settleStake. The node is returned
  // so that children can be placed inside it.
  auto add = [this](engine::Node* node, float x, float y, bool reveal) {
    node->setPosition(engine::Vec2(x, y));
    panel->addChild(node);
    if (reveal) revealNodes.push_back(node);
    return node;
  };

  add(frameSprite("popup/solo_result/scale9spr.png", engine::Size(838, 320)), w / 2, h - 246.5f, false);
  engine::Node* plate = VOQSpriteWithHue::createWithSpriteFrameName("popup/title_bg.png");
  if (plate == nullptr) plate = frameSprite("popup/title_bg.png", engine::Size(548, 90));
  // A lost match shows the plate in a cooler hue.
  if (auto* hued = dynamic_cast<VOQSpriteWithHue*>(plate); hued != nullptr && !won) hued->setHue(-0.5585054f);
  plate->setName(kTitlePlate);
  add(plate, w / 2, h - 23.5f, false);
  const engine::Size plateSize = plate->getContentSize();
  // The leaves sit at x 14 and 534, each 260 from 274, the middle of a plate 548 wide. The
  // mirrored one swings the other way, and the order of -1 puts both behind the plate.
  for (const bool mirrored : {false, true}) {
    engine::Sprite* leaf = frameSprite("popup/leaf.png", engine::Size(60, 40));
    leaf->setFlippedX(mirrored);
    leaf->setPosition(engine::Vec2(mirrored ? 14.0f : 534.0f, plateSize.height - 34.5f));
    leaf->runAction(leafSwing(mirrored ? -30.0f : 30.0f));
    plate->addChild(leaf, -1);
  }
  const std::string titleText = texts->getStringForKey(won ? "STR_SOLO_WIN" : "STR_SOLO_LOSE");
  engine::Label* title = VOQLabelBMFontAnimated::createWithBMFont(
      won ? "fonts/solo_win_font-export.fnt" : "fonts/solo_lost_font-export.fnt", titleText);
  if (title == nullptr) title = textLabel(titleText, "", 40);
  title->setName(kTitle);
  // The title waits hidden at half size, turned by 90 degrees and away from the plate's centre.
  // The intro brings each of these back to its final value.
  title->setVisible(false);
  title->setPosition(engine::Vec2(plateSize.width / 2 - 100.0f, plateSize.height / 2 + 200.0f));
  title->setScale(0.5f);
  title->setRotation(-90.0f);
  plate->addChild(title);

  engine::Node* scoreBox =
      add(frameSprite("popup/solo_result/score_9path.png", engine::Size(341, 74)), w / 2, h - 135.0f, true);
  char scores[32];
  // Scores below 10 get a leading zero: 7 and 12 read "07 - 12". Two ints of full length need 26
  // characters with the terminator, so 32 are enough.
  std::snprintf(scores, sizeof scores, "%02d - %02d", userScore, aiScore);
  engine::Label* scoreText = engine::Label::createWithBMFont("fonts/solo_score_result-export.fnt", scores);
  if (scoreText == nullptr) scoreText = textLabel(scores, "", 36);
  scoreText->setName(kScoreText);
  scoreText->setPosition(
      engine::Vec2(scoreBox->getContentSize().width / 2, scoreBox->getContentSize().height / 2));
  scoreBox->addChild(scoreText);

  addPlayerPlate(user->getAvatar(), user->getFacebookID(), user->getUserName(), 173.0f, h - 182.0f);
  // The opponent's picture, id and name come from the user's profile, so the profile must still
  // hold the opponent of this match when the panel is built.
  const AIPlayer opponent = user->getAIPlayer();
  addPlayerPlate(opponent.avatar, opponent.socialId, opponent.name, 755.0f, h - 182.0f);

  engine::Node* moneyBox =
      add(frameSprite("popup/solo_result/diamond_9path.png", engine::Size(227, 62)), w / 2, h - 239.0f, true);
  // This first text is replaced by the first run of count().
  moneyLabel = engine::Label::createWithBMFont("fonts/solo_diamond_font-export.fnt", "+3000");
  if (moneyLabel == nullptr) moneyLabel = textLabel("+3000", "", 30);
  moneyLabel->setName(kMoneyLabel);
  // Anchored at the lower left, the amount keeps its left edge and grows to the right as digits
  // are added.
  moneyLabel->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
  moneyLabel->setPosition(engine::Vec2(77.0f, moneyBox->getContentSize().height - 47.0f));
  moneyBox->addChild(moneyLabel);
  add(frameSprite("popup/solo_result/diamond.png", engine::Size(48, 44)), 370.5f, h - 238.5f, true);
  add(frameSprite("popup/solo_result/line.png", engine::Size(800, 4)), w / 2, h - 294.0f, true);

  // One offer per result, spent when it is made. It pays the settled amount, which is what is shown.
  const int offers = won ? user->getX2AdsNum() : user->getRegainAdsNum();
  // The limit is inclusive: 10000 is offered, 10001 is not. It looks at the money that moved and
  // not at the stake, so a lost stake of 50000 that took only 8000 still qualifies.
  const bool offered = offers >= 1 && settlement.amount <= kLargestAdStake;
  if (offered) {
    if (won) {
      user->setX2AdsNum(offers - 1);
    } else {
      user->setRegainAdsNum(offers - 1);
    }
    VOQButton* adButton = frameButton("popup/solo_result/ads_9path.png", "", engine::Size(298, 85));
    adButton->setScale9Enabled(true);
    adButton->setContentSize(engine::Size(298, 85));
    adButton->setName(kAdButton);
    const float bh = adButton->getContentSize().height;
    engine::Sprite* icon = frameSprite("popup/losing/ads_ic.png", engine::Size(60, 60));
    icon->setPosition(engine::Vec2(47.5f, bh / 2));
    adButton->addChild(icon);
    engine::Label* offer =
        textLabel(texts->getStringForKey(won ? "STR_SOLO_X2_REWARD" : "STR_SOLO_REGAIN_BET"),
                  "fonts/UVNNhanNang.ttf", 24);
    // With the anchor at the lower left, shrinking the text below leaves its start at x 89, clear
    // of the icon.
    offer->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    offer->setPosition(engine::Vec2(89.0f, bh / 2 - offer->getContentSize().height / 2));
    offer->enableOutline(engine::Color4B(166, 40, 33, 255), 2);
    // A long text is fitted into the button.
    const float room = adButton->getContentSize().width - 89.0f - 10.0f;
    // A button 298 wide leaves 298 - 89 - 10 = 199 for the text, so a text of 250 is drawn at
    // about 0.8. A shorter one keeps its size.
    if (offer->getContentSize().width > room) offer->setScale(room / offer->getContentSize().width);
    adButton->addChild(offer);
    adButton->addClickEventListener([this](engine::Ref*) { onAdButtonPressed(); });
    add(adButton, w / 2, h - 349.5f, true);
  }
  VOQButton* play =
      frameButton("popup/losing/play_btn.png", "popup/losing/disable_play_btn.png", engine::Size(190, 85));
  play->setName(kPlayButton);
  play->addClickEventListener([this](engine::Ref*) { onPlayButtonPressed(); });
  // Both button pairs are centred on x 462.5. Without the offer they stand 105 to each side; with
  // it they move out to 230, which leaves the middle to the ad button.
  add(play, offered ? 692.5f : 567.5f, h - 349.5f, true);
  VOQButton* menu = frameButton("popup/losing/menu_btn.png", "", engine::Size(190, 85));
  menu->setName(kMenuButton);
  menu->addClickEventListener([this](engine::Ref*) { onMenuButtonPressed(); });
  add(menu, offered ? 232.5f : 357.5f, h - 349.5f, true);
  if (offered) {
    // Beside the ad button the two buttons are drawn smaller, so the three do not overlap.
    play->setScale(0.8f);
    menu->setScale(0.8f);
  }

  // This must come after the last node is added: one that joins revealNodes later would be visible
  // during the drop. Hiding a box hides its labels too.
  for (engine::Node* node : revealNodes) node->setVisible(false);

  // The intro: the drop, the title, the squash, then the reveal and the count-up at 1.85 s.
  const engine::Vec2 rest(origin.x + visible.width / 2, 492.0f);
  // The panel starts half its height above the visible top, so its lower edge just touches the
  // screen's edge and nothing shows before the drop.
  panel->setPosition(engine::Vec2(rest.x, origin.y + visible.height + h / 2));
  // The steps add up to the reveal time: 0.65 s drop and 0.5 s wait bring the title in at 1.15 s,
  // another 0.5 s leads to the sound at 1.65 s, and the squash takes 0.2 s, so settleStake runs at
  // 1.85 s. Changing one duration moves everything after it.
  panel->runAction(engine::Sequence::create(
      engine::EaseBackOut::create(engine::MoveTo::create(0.65f, rest)), engine::DelayTime::create(0.5f),
      engine::CallFunc::create([title, plateSize] {
        title->setVisible(true);
        // Turn, growth and move run side by side for 0.5 s, the same time the panel then waits, so
        // the title has arrived when the sound plays.
        title->runAction(
            engine::Spawn::create(engine::RotateTo::create(0.5f, 0.0f), engine::ScaleTo::create(0.5f, 1.0f),
                                  engine::EaseBackIn::create(engine::MoveTo::create(
                                      0.5f, engine::Vec2(plateSize.width / 2, plateSize.height / 2))),
                                  nullptr));
      }),
      engine::DelayTime::create(0.5f),
      engine::CallFunc::create([] { SoundManager::playShowingTileEffect(); }), pop(),
      engine::CallFunc::create([this] { settleStake(); }), nullptr));
  return true;
}

// Adds the avatar and, below it, the name plate. Both go into revealNodes, so init calls this
// before it hides them. `y` places only the avatar; the name plate has its own fixed height, 79
// lower for the `y` that init passes.
void SoloResultLayer::addPlayerPlate(const Avatar& avatar, const std::string& socialId,
                                     const std::string& name, float x, float y) {
  if (panel == nullptr) return;
  const float h = panel->getContentSize().height;
  engine::Sprite* border = frameSprite("avatars/border.png", engine::Size(110, 110));
  border->setPosition(engine::Vec2(x, y));
  panel->addChild(border);
  revealNodes.push_back(border);
  const engine::Vec2 centre(border->getContentSize().width / 2, border->getContentSize().height / 2);
  // The order of -1 draws the background beneath the border that holds it.
  engine::Sprite* back = frameSprite("user_avatar.png", border->getContentSize());
  back->setPosition(centre);
  border->addChild(back, -1);
  // The cached picture is looked up by the social id, so a player with no id or no such file gets
  // only the background.
  const std::string picture =
      engine::FileUtils::getInstance()->getWritablePath() + "/avatars/" + socialId + ".png";
  if (avatar.useSocialPicture) {
    // The cached social picture, cut round by the avatar's shape; with none the avatar stays empty.
    if (!socialId.empty() && engine::FileUtils::getInstance()->isFileExist(picture)) {
      engine::Sprite* photo = engine::Sprite::create(picture);
      engine::Sprite* stencil = frameSprite("user_avatar.png", border->getContentSize());
      stencil->setPosition(centre);
      // A file that exists but cannot be loaded gives no photo; then no clipper is made and the
      // plain background stays.
      engine::ClippingNode* clipper = photo != nullptr ? engine::ClippingNode::create(stencil) : nullptr;
      if (clipper != nullptr) {
        clipper->setName(kAvatar);
        clipper->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // With the position taken at its middle anchor, the clipper covers the border exactly, and
        // `centre` means the same point for the stencil and the photo inside it.
        clipper->setIgnoreAnchorPointForPosition(false);
        clipper->setContentSize(border->getContentSize());
        clipper->setPosition(centre);
        // Only stencil pixels with an alpha above one half let the photo through, which is what
        // gives it the shape of the picture instead of a full rectangle.
        clipper->setAlphaThreshold(0.5f);
        photo->setPosition(centre);
        // The photo is fitted by its width alone: 220 in a border of 110 gives 0.5. The lower
        // limit of 1 prevents a division by 0 for an empty picture.
        photo->setScale(border->getContentSize().width / std::max(photo->getContentSize().width, 1.0f));
        clipper->addChild(photo, -1);
        border->addChild(clipper);
      }
    }
  } else {
    char frame[32];
    // Index 3 gives "avatars/av_03.png". An index without a picture leaves the background empty.
    std::snprintf(frame, sizeof frame, "avatars/av_%02d.png", avatar.index);
    if (engine::Sprite* face = engine::Sprite::createWithSpriteFrameName(frame)) {
      face->setPosition(engine::Vec2(back->getContentSize().width / 2, back->getContentSize().height / 2));
      // Taking 0.1 off the scale leaves a margin inside the border: a face 100 wide in a border of
      // 110 gets 1.1 - 0.1 = 1.0 and not 1.1.
      face->setScale(border->getContentSize().width / std::max(face->getContentSize().width, 1.0f) - 0.1f);
      back->addChild(face);
    }
  }
  engine::Sprite* namePlate = frameSprite("popup/solo_result/name_9path.png", engine::Size(204, 46));
  namePlate->setPosition(engine::Vec2(x, h - 261.0f));
  panel->addChild(namePlate);
  revealNodes.push_back(namePlate);
  engine::Label* nameLabel = textLabel(name, "fonts/UVNNhanNang.ttf", 20);
  nameLabel->setName(kNameLabel);
  nameLabel->enableGlow(engine::Color4B(134, 205, 19, 255));
  // A long name is drawn smaller, inside the plate's rounded ends.
  const engine::Size plate = namePlate->getContentSize();
  // On a plate of 204 by 46 the limit is 204 - 23 = 181. The lower bound of 1 keeps it positive
  // for a very narrow plate.
  nameLabel->setShrinkToWidth(std::max(1.0f, plate.width - plate.height / 2));
  nameLabel->setPosition(
      engine::Vec2(namePlate->getContentSize().width / 2, namePlate->getContentSize().height / 2));
  namePlate->addChild(nameLabel);
}

// Moves no money, whatever its name says: it shows the hidden nodes and starts the count-up of an
// amount already settled. The intro runs it once, as its last step.
void SoloResultLayer::settleStake() {
  if (engine::Node* plate = panel->getChildByName(kTitlePlate)) {
    if (engine::Node* title = plate->getChildByName(kTitle)) {
      // The title reached full size 0.2 s earlier, so this endless 6 s stretch does not compete
      // with the intro's scaling. It ends each round at 1.0, where it began.
      title->runAction(engine::RepeatForever::create(engine::Sequence::create(
          engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 0.9f, 1.1f)),
          engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, 1.0f)), nullptr)));
    }
  }
  for (engine::Node* node : revealNodes) {
    node->setVisible(true);
    // Each node pops back to the scale it already has. With a fixed 1.0 the two buttons made
    // smaller beside the ad button would grow and overlap it.
    node->runAction(pop(node->getScale()));
  }
  const engine::Director* director = engine::Director::getInstance();
  // The step and the pace are worked out from the amount and the frame time, and must be stored
  // before the repeating action first calls count().
  const match_rules::CountUp up = match_rules::countUpFor(
      settlement.amount, director->getDeltaTime(), static_cast<float>(director->getAnimationInterval()));
  countStep = up.step;
  shownMoney = 0;
  // This repeats without an end of its own; count() stops it once the amount is reached.
  moneyLabel->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(up.period), engine::CallFunc::create([this] { count(); }), nullptr)));
}

// One tick of the count-up. The last step is cut to land on the amount: 2500 in steps of 400 shows
// 2400 and then 2500. An amount of 0 takes one tick, which writes the text and stops.
void SoloResultLayer::count() {
  SoundManager::playCoinEffect();
  shownMoney = std::min(stake_money::add(shownMoney, countStep), settlement.amount);
  moneyLabel->setString(moneyText(result == WIN, shownMoney));
  // This stops everything running on the label, so any other action put on it would end here as
  // well.
  if (shownMoney >= settlement.amount) moneyLabel->stopAllActions();
}

// Pays nothing itself; the reward is added in updateUIWhenAdsShowSuccess. The result goes out as
// "0" for a win and "1" for a loss, the same coding as match_rules::resultOf.
void SoloResultLayer::onAdButtonPressed() {
  VersusOutsideCalls::openRewardedAd(this, result == WIN ? "0" : "1", std::to_string(settlement.amount),
                                     1000);
}

// Both arguments are ignored: the reward shown and paid is the settled amount kept by the layer,
// so the two cannot differ.
void SoloResultLayer::updateUIWhenAdsShowSuccess(int /*kind*/, int64_t /*value*/) {
  if (engine::Node* waiting = VersusOutsideCalls::createWaitingLayer()) {
    waiting->setName(kWaitingLayer);
    // The high order puts the waiting layer above the panel.
    addChild(waiting, 1000);
  }
  const std::string format = LanguageManager::getInstance()->getStringForKey("STR_MONEY_REWARD");
  VersusOutsideCalls::showToast(this, TextFormat::format(format, std::to_string(settlement.amount)), true);
  // Paid before the wait below, so the money does not depend on the layer still being there 3.5 s
  // later.
  MatchStake::payReward(settlement);
  // The wait leaves time to read the toast before the menu opens.
  runAction(engine::Sequence::create(engine::DelayTime::create(3.5f), engine::CallFunc::create([this] {
                                       const int count =
                                           VersusOutsideCalls::getExitInterstitialAdsCount() + 1;
                                       VersusOutsideCalls::setExitInterstitialAdsCount(count);
                                       // Only an even count shows an interstitial, so every second
                                       // exit by this way does: a stored 3 becomes 4 and shows
                                       // one, the next makes 5 and does not.
                                       if (count % 2 == 0) VersusOutsideCalls::showInterstitial();
                                       VersusOutsideCalls::openMainMenu();
                                       // Removal comes last because it may destroy the layer;
                                       // nothing after it may use `this`.
                                       removeFromParent();
                                     }),
                                     nullptr));
}

void SoloResultLayer::onPlayButtonPressed() {
  SoundManager::playClickEffect();
  // Read at the press and not taken from the settlement, so the balance includes the result and a
  // reward already paid.
  const int64_t money = UserManager::getInstance()->getMoney();
  // Exactly 1000 is enough for another match. With less, no stake could be covered, so the player
  // goes to the main menu.
  if (money < MatchStake::kMinimumStake) {
    VersusOutsideCalls::showInterstitial();
    VersusOutsideCalls::openMainMenu();
    removeFromParent();
    return;
  }
  // The stake is chosen before the search opens, so it is in place for the coming match. It is not
  // at risk yet, so a failed search costs nothing. The new match keeps the mode of the last one.
  MatchStake::choose(pickRandomStake(money));
  VersusOutsideCalls::openSearch(gameMode);
}

// Asks for an interstitial at every press and leaves alone the exit counter that the way out after
// a reward uses.
void SoloResultLayer::onMenuButtonPressed() {
  SoundManager::playClickEffect();
  VersusOutsideCalls::showInterstitial();
  VersusOutsideCalls::openMainMenu();
}
