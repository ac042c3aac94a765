// FindingScene.cpp - the opponent search's screen, the made-up opponent, its search ticks and its ends.
#include "versus/FindingScene.h"

#include <cstdio>
#include <memory>
#include <new>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Image.h"
#include "engine/platform/Settings.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DesignSize.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "manager/AIPlayer.h"
#include "manager/AnimationManager.h"
#include "manager/GUIManager.h"
#include "manager/GameManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/ServerDataType.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/VersusOutsideCalls.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"
#include "voq_lib/VOQSpriteWithHue.h"

namespace {

constexpr const char* kFont = "fonts/UVNNhanNang.ttf";
constexpr const char* kCardFrame = "user_infor_bg.png";
constexpr const char* kAvatarMask = "user_avatar.png";
constexpr float kDesignHeight = 900.0f;
constexpr float kRightHue = 2.9670596f;  // 170 degrees
// Time for a background picture to travel its own width, so the scroll runs at two widths a
// second.
constexpr float kScrollSeconds = 0.5f;
// Limit passed to shortenUTF8String for the player's and the opponent's names alike, so both fit
// the same card.
constexpr int kNameLength = 13;

const engine::Color4B kStakeGlow(77, 153, 190, 255);
const engine::Color4B kNameGlow(134, 205, 19, 255);
const engine::Color4B kMoneyGlow(104, 174, 42, 255);
const engine::Color4B kScoreGlow(60, 200, 15, 255);

// The fallback is an empty sprite, so callers can go on adding children and setting names when a
// frame is missing.
engine::Sprite* frameSprite(const std::string& frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  return sprite != nullptr ? sprite : engine::Sprite::create();
}

engine::Label* glowLabel(const std::string& text, float size, const engine::Color4B& glow, bool bold) {
  engine::Label* label = engine::Label::createWithTTF(text, kFont, size);
  if (label == nullptr) label = engine::Label::createWithSystemFont(text, "Arial", size);
  if (bold) label->enableBold();
  label->enableGlow(glow);
  return label;
}

std::string shortMoney(int64_t amount) { return HelperManager::convertMoneyIntToStringKMB(amount); }

// The move is relative and repeats without end, so nothing here brings a picture back. update()
// does that, and a picture given this action has to be handled there too.
engine::ActionInterval* scrollForever(float dx) {
  return engine::RepeatForever::create(engine::MoveBy::create(kScrollSeconds, engine::Vec2(dx, 0.0f)));
}

}  // namespace

FindingScene* FindingScene::createScene(GAME_MODE mode) {
  FindingScene* scene = new (std::nothrow) FindingScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init(mode));
}

bool FindingScene::init(GAME_MODE mode) {
  if (!BaseScene::init(kSceneName, true)) return false;
  // Set before the parts are built, because initEmblemAndStake picks the mode's text by it.
  gameMode = mode;
  SoundManager::stopAllBackgroundMusics();
  SoundManager::playFindingMusic();

  initBackground();
  initTitle();
  initEmblemAndStake();
  // Both cards start away from their places, the player's 500 units to the left; runIntro slides
  // them in.
  engine::Node* userCard = addCard(kUserInfor, kUserCardX - 500.0f);
  engine::Node* opponentCard = addCard(kAIPlayerInfor, 1421.5f);
  // Chooses the opponent and starts the picture's download before the timer runs, so loading
  // overlaps with the search shown on screen. The card keeps its dots until updateAIAvatarUI.
  generateAI();
  fillUserCard(userCard);
  fillOpponentCard(opponentCard);
  runIntro();
  // Turns on update(), which keeps the endless backgrounds in view.
  scheduleUpdate();

  // One search in eleven of a hundred and one finds nobody.
  if (engine::random_int(0, 100) > 10) {
    // One tick a second under a key, so that updateTimer can remove it when the search ends.
    schedule([this](float dt) { updateTimer(dt); }, 1.0f, kUpdateTimerKey);
  } else {
    // No timer is scheduled on this path, so the opponent made by generateAI stays hidden and the
    // search can end in the menu alone.
    goToMainMenu();
  }
  return true;
}

// Does nothing on purpose of the override: the back action does not interrupt the search, which
// ends by starting a match or by leaving for the menu.
void FindingScene::onBack(engine::Ref* /*sender*/) {}

void FindingScene::initBackground() {
  const std::string frame = "findingscene/background.png";
  leftBackground = VOQSpriteWithHue::createWithSpriteFrameName(frame);
  leftBackgroundMirror = VOQSpriteWithHue::createWithSpriteFrameName(frame);
  if (leftBackground == nullptr || leftBackgroundMirror == nullptr) {
    engine::log("FindingScene: no background picture");
    // Both pointers are cleared if either picture is missing, so testing `leftBackground` alone is
    // enough for the pair, here and in update().
    leftBackground = leftBackgroundMirror = nullptr;
  }
  const float w = leftBackground != nullptr ? leftBackground->getContentSize().width : 0.0f;
  if (leftBackground != nullptr) {
    leftBackground->setHue(0.0f);
    leftBackground->setAnchorPoint(engine::Vec2(0, 0));
    leftBackground->setPosition(visibleOrigin);
    addChild(leftBackground);
    leftBackgroundMirror->setHue(0.0f);
    leftBackgroundMirror->setAnchorPoint(engine::Vec2(0, 0));
    // The copy starts one width to the right and is flipped, so the edges that meet show the same
    // picture column.
    leftBackgroundMirror->setPosition(
        engine::Vec2(leftBackground->getPositionX() + w, leftBackground->getPositionY()));
    leftBackgroundMirror->setFlippedX(true);
    // Two units wider, so no seam shows between the copies.
    leftBackgroundMirror->setScaleX(1.0f + 2.0f / w);
    addChild(leftBackgroundMirror);
    // Both copies get the same speed, which keeps their distance at one width; update() relies on
    // that when it moves one behind the other.
    leftBackground->runAction(scrollForever(-w));
    leftBackgroundMirror->runAction(scrollForever(-w));
  }

  const engine::Size half(engine::kDesignWidth / 2.0f, engine::kDesignHeight);
  engine::LayerColor* green =
      engine::LayerColor::create(engine::Color4B(0, 160, 60, 255), half.width, half.height);
  // Makes the position refer to the anchor set on the next line, here the layer's centre, instead
  // of its lower left corner.
  green->setIgnoreAnchorPointForPosition(false);
  green->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  green->setPosition(engine::Vec2(visibleOrigin.x + visibleSize.width - w / 2.0f,
                                  visibleOrigin.y + visibleSize.height / 2.0f));
  addChild(green);
  // The stencil is a shape and not a picture: its yellow is not drawn. Its full alpha passes the
  // 0.25 threshold, so its whole rectangle lets the clipper's children show.
  engine::LayerColor* stencil =
      engine::LayerColor::create(engine::Color4B(255, 255, 0, 255), half.width, half.height);
  stencil->setIgnoreAnchorPointForPosition(false);
  stencil->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  clipper->setName(kClipper);
  clipper->setInverted(false);
  clipper->setAlphaThreshold(0.25f);
  // The centre of `green` in its own space. The stencil is centred on the clipper's origin, so it
  // covers the green layer exactly.
  clipper->setPosition(engine::Vec2(half.width / 2.0f, half.height / 2.0f));
  green->addChild(clipper, 100);

  rightBackground = VOQSpriteWithHue::createWithSpriteFrameName(frame);
  rightBackgroundMirror = VOQSpriteWithHue::createWithSpriteFrameName(frame);
  if (rightBackground == nullptr || rightBackgroundMirror == nullptr) {
    rightBackground = rightBackgroundMirror = nullptr;
  } else {
    // The same picture as on the left, turned to another hue to set the opponent's side apart.
    rightBackground->setHue(kRightHue);
    rightBackground->setPosition(engine::Vec2::ZERO);
    clipper->addChild(rightBackground);
    rightBackgroundMirror->setHue(kRightHue);
    // This pair scrolls to the right, so the flipped copy waits on the left, the reverse of the
    // other side.
    rightBackgroundMirror->setPosition(
        engine::Vec2(rightBackground->getPositionX() - w, rightBackground->getPositionY()));
    rightBackgroundMirror->setFlippedX(true);
    rightBackgroundMirror->setScaleX(1.0f + 2.0f / w);
    clipper->addChild(rightBackgroundMirror);
    rightBackground->runAction(scrollForever(w));
    rightBackgroundMirror->runAction(scrollForever(w));
  }

  // A black divider in the middle of the screen. Being added after both backgrounds, it is drawn
  // over them.
  engine::LayerColor* strip =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), 30.0f, visibleSize.height);
  strip->setIgnoreAnchorPointForPosition(false);
  strip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  strip->setPosition(
      engine::Vec2(visibleOrigin.x + visibleSize.width / 2.0f, visibleOrigin.y + visibleSize.height / 2.0f));
  addChild(strip);
}

void FindingScene::update(float /*dt*/) {
  // Each test sees the positions the ones before it changed.
  if (leftBackground != nullptr) {
    // A copy that has left the screen goes behind the other, and the overshoot is kept. With w =
    // 800, left at -810 and mirror at -10, left moves to -10 + 800 = 790, still one width from its
    // partner. Setting a fixed position instead would open a gap after an uneven frame.
    const float w = leftBackground->getContentSize().width;
    if (leftBackground->getPositionX() <= -w)
      leftBackground->setPositionX(leftBackgroundMirror->getPositionX() + w);
    // After a long frame both can be out: with w = 800, left at -1700 and mirror at -900, left
    // first moves to -100, and the mirror then follows it to 700.
    if (leftBackgroundMirror->getPositionX() <= -w)
      leftBackgroundMirror->setPositionX(leftBackground->getPositionX() + w);
  }
  if (rightBackground != nullptr) {
    // The same wrap in the other direction: with w = 800, a picture at 810 whose partner is at 10
    // goes to 10 - 800 = -790.
    const float w = rightBackground->getContentSize().width;
    if (rightBackground->getPositionX() >= w)
      rightBackground->setPositionX(rightBackgroundMirror->getPositionX() - w);
    if (rightBackgroundMirror->getPositionX() >= w)
      rightBackgroundMirror->setPositionX(rightBackground->getPositionX() - w);
  }
}

void FindingScene::initTitle() {
  engine::Sprite* plate = frameSprite("popup/title_bg.png");
  plate->setPosition(engine::Vec2(visibleOrigin.x + visibleSize.width / 2.0f, kDesignHeight - 284.5f));
  addChild(plate);
  const engine::Size size = plate->getContentSize();

  // One leaf for each end of the plate; the flipped one also turns the other way, so the two sway
  // as mirror images.
  for (const bool mirrored : {false, true}) {
    engine::Sprite* leaf = frameSprite("popup/leaf.png");
    leaf->setPosition(engine::Vec2(mirrored ? 14.0f : 534.0f, size.height - 34.5f));
    leaf->setFlippedX(mirrored);
    const float turn = mirrored ? -30.0f : 30.0f;
    // The second turn undoes the first, so each leaf is back at its starting angle after 6 seconds
    // and does not drift as the loop repeats.
    leaf->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseBackIn::create(engine::RotateBy::create(3.0f, turn)),
                                 engine::EaseBackOut::create(engine::RotateBy::create(3.0f, -turn)))));
    plate->addChild(leaf, -1);
  }

  const std::string text = LanguageManager::getInstance()->getStringForKey("STR_FINDING_COMPETITOR");
  VOQLabelBMFontAnimated* title =
      VOQLabelBMFontAnimated::createWithBMFont("fonts/popup_title-export.fnt", text);
  if (title == nullptr) title = VOQLabelBMFontAnimated::createWithTTF(text, kFont, 40);
  // Without either font the scene simply has no title; the search does not depend on it.
  if (title == nullptr) return;
  title->setName(kTitleText);
  const engine::Vec2 centre(size.width / 2.0f, size.height / 2.0f);
  // Starting pose of the entrance: up and to the left of the centre, a quarter turn round and
  // invisible. The spawned actions below undo all of it within the same half second.
  title->setPosition(centre + engine::Vec2(-100.0f, 100.0f));
  title->setRotation(-90.0f);
  title->setOpacity(0);
  plate->addChild(title);

  title->runAction(engine::Spawn::create(engine::FadeIn::create(0.5f), engine::RotateTo::create(0.5f, 0.0f),
                                         engine::ScaleTo::create(0.5f, 1.0f),
                                         engine::EaseBackOut::create(engine::MoveTo::create(0.5f, centre))));
  // Runs on the title's single letters, not on the label. The steps add up to 0.75 + 1 + 0.3 +
  // 0.75 + 1 = 3.8 seconds, which fits in the 5 second pause placed after each call.
  auto dance = [title] {
    title->runActionOnAllSprites(engine::Sequence::create(
        engine::EaseExponentialInOut::create(engine::RotateBy::create(0.75f, 360.0f)),
        engine::DelayTime::create(1.0f), engine::ScaleTo::create(0.3f, 0.2f),
        engine::EaseElasticOut::create(engine::ScaleTo::create(0.75f, 1.0f), 0.3f),
        engine::DelayTime::create(1.0f)));
  };
  title->runAction(
      engine::Sequence::create(engine::DelayTime::create(0.5f),
                               engine::RepeatForever::create(engine::Sequence::create(
                                   engine::CallFunc::create(dance), engine::DelayTime::create(5.0f)))));
}

void FindingScene::initEmblemAndStake() {
  engine::Sprite* emblem = frameSprite("findingscene/vs.png");
  emblem->setPosition(engine::Vec2(visibleOrigin.x + visibleSize.width / 2.0f, kDesignHeight - 445.5f));
  addChild(emblem);
  // The flame is decoration: without its first frame it is left out, and without the cached
  // animation it stands still.
  if (engine::Sprite* fire = engine::Sprite::createWithSpriteFrameName("effects/fire/fire_001.png")) {
    fire->setScale(3.0f);
    fire->setPosition(engine::Vec2(107.5f, emblem->getContentSize().height - 65.5f));
    // The flame's own colour is its source factor, so dark pixels add almost nothing and bright
    // ones glow over the emblem.
    fire->setBlendFunc(engine::BlendFunc{engine::BLEND_SRC_COLOR, engine::BLEND_DST_ALPHA});
    if (engine::Animation* frames =
            engine::AnimationCache::getInstance()->getAnimation(AnimationManager::kFireEffect))
      fire->runAction(engine::Animate::create(frames));
    emblem->addChild(fire);
  }

  engine::Sprite* plate = frameSprite("findingscene/bet.png");
  plate->setName(kChatBox);
  plate->setPosition(engine::Vec2(visibleOrigin.x + visibleSize.width / 2.0f, kDesignHeight - 595.0f));
  addChild(plate);
  const engine::Size size = plate->getContentSize();
  engine::Sprite* modePlate = frameSprite("findingscene/mode_bg.png");
  modePlate->setPosition(engine::Vec2(size.width / 2.0f, size.height - 79.5f));
  plate->addChild(modePlate, -1);

  const int64_t stake = UserManager::getInstance()->getStartGameFee();
  // Digits up to 9999 and the short form above, the same cut as on the stake popup, so a fixed
  // stake reads the same on both screens.
  engine::Label* stakeLabel =
      glowLabel(stake <= 9999 ? std::to_string(stake) : shortMoney(stake), 25, kStakeGlow, true);
  stakeLabel->setName(kStakeLabel);
  stakeLabel->setPosition(engine::Vec2(size.width / 2.0f, size.height - 38.0f));
  plate->addChild(stakeLabel);

  // Each mode other than SOLO_SCORE_MODE gets the time mode's text, so a new mode needs its own
  // case here.
  const char* modeKey = gameMode == SOLO_SCORE_MODE ? "STR_MM_SOLO_SCORE_BUTTON" : "STR_MM_SOLO_TIME_BUTTON";
  engine::Label* modeLabel =
      glowLabel(LanguageManager::getInstance()->getStringForKey(modeKey), 28, kStakeGlow, true);
  modeLabel->setName(kModeLabel);
  modeLabel->setPosition(
      engine::Vec2(modePlate->getContentSize().width / 2.0f, modePlate->getContentSize().height / 2.0f));
  modePlate->addChild(modeLabel);
}

// Builds the frame both cards share. The nesting of card, kAvatarBg and kAvatarBorder is looked up
// by name in fillUserCard, fillOpponentCard and opponentAvatarBorder, so names and parents must
// stay in step with them.
engine::Node* FindingScene::addCard(const char* name, float x) {
  engine::Sprite* card = frameSprite(kCardFrame);
  card->setName(name);
  card->setPosition(engine::Vec2(x, kCardY));
  addChild(card);
  const float h = card->getContentSize().height;
  engine::Sprite* avatarBg = frameSprite(kAvatarMask);
  avatarBg->setName(kAvatarBg);
  avatarBg->setPosition(engine::Vec2(49.0f, h - 49.0f));
  card->addChild(avatarBg);
  engine::Sprite* border = frameSprite("avatars/border.png");
  border->setName(kAvatarBorder);
  border->setPosition(
      engine::Vec2(avatarBg->getContentSize().width / 2.0f, avatarBg->getContentSize().height / 2.0f));
  avatarBg->addChild(border);
  return card;
}

namespace {

void addCardLabels(engine::Node* card, const std::string& name, const std::string& money,
                   const std::string& score, const char* nameKey, const char* moneyKey,
                   const char* scoreKey) {
  const float h = card->getContentSize().height;
  // Holds a reference to the text, not a copy. That works because the strings are the function's
  // arguments and outlive the loop.
  struct Row {
    const std::string& text;
    const char* node;
    float x;
    float y;
    engine::Color4B glow;
  };
  const Row rows[] = {{name, nameKey, 163.5f, h - 23.5f, kNameGlow},
                      {money, moneyKey, 188.5f, h - 53.5f, kMoneyGlow},
                      {score, scoreKey, 172.0f, h - 76.6f, kScoreGlow}};
  for (const Row& row : rows) {
    engine::Label* label = glowLabel(row.text, 20, row.glow, false);
    // The name is how updateAIAvatarUI later finds the opponent's labels to replace their dots.
    label->setName(row.node);
    label->setPosition(engine::Vec2(row.x, row.y));
    card->addChild(label);
  }
}

}  // namespace

// Expects a card made by addCard: the avatar background is used without a null test.
void FindingScene::fillUserCard(engine::Node* card) {
  UserManager* user = UserManager::getInstance();
  if (engine::Node* border = card->getChildByName(kAvatarBg)->getChildByName(kAvatarBorder))
    GUIManager::addAvatar(border, user->getAvatar(), user->getFacebookID(), kAvatarMask);
  addCardLabels(card, HelperManager::shortenUTF8String(user->getUserName(), kNameLength),
                shortMoney(user->getMoney()), shortMoney(user->getScore()), kUserNameLabel, kUserMoneyLabel,
                kUserScoreLabel);
}

void FindingScene::fillOpponentCard(engine::Node* card) {
  engine::Node* border = card->getChildByName(kAvatarBg)->getChildByName(kAvatarBorder);
  engine::Sprite* placeholder = frameSprite(kAvatarMask);
  // showRandomAvatarFrame finds the sprite by this name and swaps its picture while the search
  // runs.
  placeholder->setName(kAvatar);
  placeholder->setPosition(
      engine::Vec2(border->getContentSize().width / 2.0f, border->getContentSize().height / 2.0f));
  border->addChild(placeholder, -1);
  addCardLabels(card, "...", "...", "...", kAIPlayerNameLabel, kAIMoneyLabel, kAIScoreLabel);
}

// Walks down from the card and gives null as soon as a step is missing, so callers outside the
// intro can test one pointer.
engine::Node* FindingScene::opponentAvatarBorder() const {
  engine::Node* card = getChildByName(kAIPlayerInfor);
  engine::Node* bg = card != nullptr ? card->getChildByName(kAvatarBg) : nullptr;
  return bg != nullptr ? bg->getChildByName(kAvatarBorder) : nullptr;
}

// The player's card arrives after 0.5 seconds. The opponent's waits that long, arrives at 1
// second, and its pictures then start changing ten times a second. Needs both cards to be in
// place.
void FindingScene::runIntro() {
  engine::Node* userCard = getChildByName(kUserInfor);
  engine::Node* opponentCard = getChildByName(kAIPlayerInfor);
  userCard->runAction(
      engine::EaseBackOut::create(engine::MoveTo::create(0.5f, engine::Vec2(kUserCardX, kCardY))));
  engine::Node* border = opponentAvatarBorder();
  opponentCard->runAction(engine::Sequence::create(
      engine::DelayTime::create(0.5f),
      engine::EaseBackOut::create(engine::MoveTo::create(0.5f, engine::Vec2(kOpponentCardX, kCardY))),
      engine::CallFunc::create([this, border] {
        // The loop runs on the border and not on the scene, so stopAllActions() on the border ends
        // the flicker without touching the scene's own delayed steps.
        border->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::CallFunc::create([this] { showRandomAvatarFrame(); }), engine::DelayTime::create(0.1f))));
      })));
}

void FindingScene::showRandomAvatarFrame() {
  engine::Node* border = opponentAvatarBorder();
  auto* avatar = border != nullptr ? dynamic_cast<engine::Sprite*>(border->getChildByName(kAvatar)) : nullptr;
  if (avatar == nullptr) return;
  // snprintf cuts a longer name to the buffer. A name without a frame in the cache leaves the
  // current picture standing.
  char frame[32];
  std::snprintf(frame, sizeof frame, GUIManager::kAvatarFrameFormat,
                engine::random_int(1, GUIManager::kAvatarCount));
  if (engine::SpriteFrame* picture = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
    avatar->setSpriteFrame(picture);
}

void FindingScene::generateAI() {
  const std::vector<CommonUserInfor> bots = GameManager::getInstance()->getFacebookAIers();
  const float u = engine::random_real();
  // About three in four opponents come from the configured list. If that list is empty, the other
  // branch makes one up whatever the draw.
  if (u <= 0.75f && !bots.empty()) {
    // random_int includes both ends, hence size - 1. The whole entry is copied, but its money and
    // score are replaced below.
    opponent = bots[static_cast<std::size_t>(engine::random_int(0, static_cast<int>(bots.size()) - 1))];
  } else {
    const std::vector<std::string> names = GameManager::getInstance()->getAINames();
    // Without configured names the opponent still needs one.
    opponent.name =
        names.empty()
            ? LanguageManager::getInstance()->getStringForKey("STR_DEFAULT_AI_NAME")
            : names[static_cast<std::size_t>(engine::random_int(0, static_cast<int>(names.size()) - 1))];
    opponent.avatar = Avatar{false, engine::random_int(1, GUIManager::kAvatarCount)};
    // An empty id tells downloadAIAvatar that there is nothing to fetch.
    opponent.socialId.clear();
  }
  const float u2 = engine::random_real();
  // Seven times in ten k is 3 to 5, otherwise 4 to 8. With k + 1 below, the opponent's money is
  // aimed at 4 to 9 times the player's: 10000 and k = 3 ask for 40000.
  const int k = u2 <= 0.7f ? engine::random_int(3, 5) : engine::random_int(4, 8);
  opponent.money = stake_money::multiply(UserManager::getInstance()->getMoney(), k + 1);
  opponent.score = engine::random_int(50, 1000);
  // Called once the opponent is complete, as it takes a copy and may set `avatarReady` at once.
  downloadAIAvatar(opponent);
}

// Sets `avatarReady` straight away if no request is needed; otherwise the reply sets it.
// updateTimer holds back the reveal until then.
void FindingScene::downloadAIAvatar(CommonUserInfor info) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string folder = GameManager::getAvatarFolder();
  if (!files->isDirectoryExist(folder)) files->createDirectory(folder);
  if (info.socialId.empty()) {
    avatarReady = true;
    return;
  }
  // An id that cannot name a file or a URL path gets no request: the opponent shows without picture.
  if (!isSafeKey(info.socialId)) {
    engine::log("FindingScene: the opponent's social id is not a plain key; no picture");
    avatarReady = true;
    return;
  }
  const std::string path = GameManager::getAvatarPath(info.socialId);
  // A picture saved by an earlier search is used again without a request.
  if (files->isFileExist(path)) {
    avatarReady = true;
    return;
  }
  auto request = std::make_shared<engine::HttpRequest>();
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(engine::settings().pictureHost + "/" + info.socialId + "/picture?type=square");
  request->setOwner(this);
  request->setResponseCallback([this, path](engine::HttpRequest*, engine::HttpResponse* response) {
    // Reported as a failure and nothing is written, so no file is left for a later search to take
    // as the picture.
    if (response == nullptr || !response->isSucceed()) {
      onAIAvatarDownloaded(false);
      return;
    }
    const std::vector<char>& body = *response->getResponseData();
    // The body is written only if it decodes as an image. Other content leaves no file but still
    // counts as an answer, so the match can go ahead.
    engine::Image image;
    if (image.initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size()))
      image.saveToFile(path, true);
    onAIAvatarDownloaded(true);
  });
  engine::HttpClient::getInstance()->send(std::move(request));
}

void FindingScene::onAIAvatarDownloaded(bool succeeded) {
  // A failed reply leaves the search waiting; it gives up at 90 s.
  if (succeeded) avatarReady = true;
}

void FindingScene::updateTimer(float dt) {
  // Once an end has been chosen, a further tick must not choose a second one.
  if (searchOver) return;
  // Adds the real time passed, so a late tick counts in full.
  searchSeconds += dt;
  // Tested before the reveal: at the limit the search gives up even if the picture has just become
  // ready.
  if (searchSeconds >= kGiveUpAfter) {
    unschedule(kUpdateTimerKey);
    goToMainMenu();
  } else if (searchSeconds >= kRevealAfter && avatarReady) {
    // Stops the ticks so that the reveal, and the match it leads to, are started once. A picture
    // that arrives between two ticks is noticed at the next one.
    unschedule(kUpdateTimerKey);
    updateAIAvatarUI(opponent);
  }
}

void FindingScene::updateAIAvatarUI(CommonUserInfor info) {
  searchOver = true;
  if (engine::Node* border = opponentAvatarBorder()) {
    // The flicker has to stop before the real avatar is added, or its next step could change the
    // picture again.
    border->stopAllActions();
    GUIManager::addAvatar(border, info.avatar, info.socialId, kAvatarMask);
  }
  if (engine::Node* card = getChildByName(kAIPlayerInfor)) {
    // The casts give null for a missing label, so that one text is skipped and the match still
    // starts.
    if (auto* money = dynamic_cast<engine::Label*>(card->getChildByName(kAIMoneyLabel)))
      money->setString(shortMoney(info.money));
    if (auto* score = dynamic_cast<engine::Label*>(card->getChildByName(kAIScoreLabel)))
      score->setString(shortMoney(info.score));
    if (auto* name = dynamic_cast<engine::Label*>(card->getChildByName(kAIPlayerNameLabel)))
      name->setString(HelperManager::shortenUTF8String(info.name, kNameLength));
  }
  // Leaves the revealed opponent on screen for a moment before the scene changes.
  runAction(engine::Sequence::create(engine::DelayTime::create(kMatchAfterReveal),
                                     engine::CallFunc::create([this] { startMatchWithAI(); })));
}

void FindingScene::startMatchWithAI() {
  AIPlayer player;
  // Copies just the shared part, such as name, avatar, money and score; the fields AIPlayer adds
  // keep their defaults, apart from the two item counts set below.
  static_cast<CommonUserInfor&>(player) = opponent;
  // True for 9 and 10, so one opponent in five may hold up to 100 of each item and the rest up to
  // 20. The two counts are drawn separately.
  if (engine::random_int(1, 10) > 8) {
    player.hintItemNum = engine::random_int(0, 100);
    player.shuffleItemNum = engine::random_int(0, 100);
  } else {
    player.hintItemNum = engine::random_int(0, 20);
    player.shuffleItemNum = engine::random_int(0, 20);
  }
  // Stored before the match scene is created, so the opponent is already in place while that scene
  // is being built.
  UserManager::getInstance()->setAIPlayer(player);
  if (GameScene* match = GameScene::createScene(gameMode))
    engine::Director::getInstance()->replaceScene(match);
}

// Shared by the search that is unlucky from the start and the one that runs out of time. Setting
// `searchOver` first makes a late tick harmless while the delays run.
void FindingScene::goToMainMenu() {
  searchOver = true;
  runAction(engine::Sequence::create(engine::DelayTime::create(kToastAfterFailure),
                                     engine::CallFunc::create([this] { showCompetitorNotFound(); }),
                                     engine::DelayTime::create(kMenuAfterToast),
                                     engine::CallFunc::create([this] { leaveFindingToMainMenu(); })));
}

void FindingScene::showCompetitorNotFound() {
  // The opponent's picture stops at whichever frame came last, so the card no longer looks as if
  // it were searching.
  if (engine::Node* border = opponentAvatarBorder()) border->stopAllActions();
  VersusOutsideCalls::showToast(
      this, LanguageManager::getInstance()->getStringForKey("STR_CANNOT_FOUND_COMPETIOR"), false, 100);
}

void FindingScene::leaveFindingToMainMenu() {
  // Nothing was at risk before the match: the choice is dropped, no loss counted, no money moved.
  MatchStake::drop();
  // The count goes up before the ad call, so this exit is already included when the ad is asked
  // for.
  VersusOutsideCalls::setExitInterstitialAdsCount(VersusOutsideCalls::getExitInterstitialAdsCount() + 1);
  VersusOutsideCalls::showInterstitial();
  VersusOutsideCalls::openMainMenu();
}

// Runs whichever scene comes next, the match or the menu, so the music started in init does not
// play on after the search.
void FindingScene::onExit() {
  BaseScene::onExit();
  SoundManager::stopAllBackgroundMusics();
  SoundManager::playMainMenuMusic();
}
