// GameSceneOpponentPanel.cpp - the right side of the match: the opponent's panel with its lamp and item
// counters, the stake and level plates, and the icon chat with the opponent's made-up answers.
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/ui/ListView.h"
#include "manager/GUIManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "versus/GameScene.h"
#include "versus/GameSceneWidgets.h"
#include "voq_lib/VOQButton.h"

using namespace match_widgets;

namespace {

constexpr float kCounterScale = 0.82f;

// Fills the icon number into the frame name pattern. The list and the opponent's answers both use
// it, so they show the same pictures.
std::string chatPicture(int icon) {
  char picture[40];
  std::snprintf(picture, sizeof picture, GameScene::kChatIconPicture, icon);
  return picture;
}

// Turns by the given degrees and back by the same amount, 3 s each way, without end. The two
// relative turns cancel out, so the leaf does not drift from its angle over time.
engine::ActionInterval* leafSwing(float degrees) {
  return engine::RepeatForever::create(
      engine::Sequence::create(engine::EaseBackIn::create(engine::RotateBy::create(3.0f, degrees)),
                               engine::EaseBackOut::create(engine::RotateBy::create(3.0f, -degrees))));
}

}  // namespace

// The icons the opponent may answer with. secondDraw matters only for icons 1 and 2: 86 or more
// gives 15 or 14, 85 or less gives 1 or 2. No list is empty, which replyWithAIChatIcon relies on
// when it picks an index.
std::vector<int> GameScene::chatReplyCandidates(int icon, int secondDraw) {
  switch (icon) {
    case 1:
    case 2:
      return secondDraw > 85 ? std::vector<int>{15, 14} : std::vector<int>{1, 2};
    case 3:
    case 5:
      return {9, 12, 15};
    case 4:
      return {8, 12, 11, 13, 15};
    case 6:
      return {8, 14, 2, 1};
    case 7:
      return {1, 2, 8, 15};
    case 8:
      return {7, 8, 15};
    default:
      return {8, 15};
  }
}

// Builds the right side from top-level plates on the scene with their parts as children. Many
// nodes get names because other methods find them by name later: the counters through
// kCompetitorScreen, for example. Heights written as 900 minus a value are distances from the top,
// so 900 - 382.2 puts the panel's centre at 517.8.
void GameScene::initCompetitorScreenAndChatBoxGUI() {
  engine::Sprite* competitor = frameSprite("gs/competitor_screen.png", engine::Size(440, 290));
  competitor->setName(kCompetitorScreen);
  competitor->setPosition(engine::Vec2(1002.0f, 900.0f - 382.2f));
  addChild(competitor, 1);
  // Children are placed from the panel's lower left corner, so h turns distances from the top into
  // y values.
  const float h = competitor->getContentSize().height;

  engine::Sprite* lamp = frameSprite("gs/live_bg.png");
  lamp->setPosition(engine::Vec2(40.0f, h - 18.0f));
  // A fade of zero seconds jumps at once, so the lamp blinks hard: half a second dim at 63, half a
  // second full at 255.
  lamp->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::FadeTo::create(0.0f, 63), engine::DelayTime::create(0.5f),
                               engine::FadeTo::create(0.0f, 255), engine::DelayTime::create(0.5f))));
  competitor->addChild(lamp);

  const AIPlayer opponent = UserManager::getInstance()->getAIPlayer();
  struct Counter {
    const char* name;
    const char* frame;
    float fromTop;
    int count;
  };
  const Counter counters[] = {{kShuffleButton, "gs/shuffle_button.png", 29.5f, opponent.shuffleItemNum},
                              {kHintButton, "gs/hint_button.png", 85.5f, opponent.hintItemNum}};
  // These buttons only display the opponent's items and are disabled. They share their names with
  // the buttons startMatchNow shows on the scene, but hang below the panel, so a lookup among the
  // scene's own children does not find them.
  for (const Counter& counter : counters) {
    VOQButton* button = frameButton(counter.frame, engine::Size(80, 80));
    if (button == nullptr) continue;
    button->setName(counter.name);
    button->setScale(kCounterScale);
    button->setEnabled(false);
    button->setPosition(engine::Vec2(414.5f, h - counter.fromTop));
    competitor->addChild(button, 6);
    engine::ui::Button* badge = frameButton("gs/remaining_item_num.png", engine::Size(40, 28));
    if (badge == nullptr) continue;
    badge->setName(kRemainingItemNumber);
    badge->setEnabled(false);
    badge->setTitleFontName(kFont);
    // The badge is a child of the scaled button and shrinks with it. Dividing by the scale cancels
    // that: 14 / 0.82 is about 17.1, which shows as 14 on screen.
    badge->setTitleFontSize(14.0f / kCounterScale);
    badge->setTitleText(twoDigits(counter.count));
    if (engine::Label* title = badge->getTitleLabel()) title->enableBold();
    GUIManager::fitTitleToBadge(badge);
    badge->setPosition(engine::Vec2(57.5f, button->getContentSize().height - 9.5f));
    button->addChild(badge);
  }

  engine::Sprite* chatBox = frameSprite("gs/chat_bg.png", engine::Size(440, 100));
  chatBox->setName(kChatBox);
  chatBox->setPosition(engine::Vec2(1002.0f, 300.0f));
  addChild(chatBox, 2);
  engine::ui::ListView* list = engine::ui::ListView::create();
  list->setName(kChatIconList);
  list->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  list->setContentSize(engine::Size(407, 82));
  list->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  list->setTouchEnabled(true);
  list->setScrollBarEnabled(false);
  list->setBounceEnabled(true);
  list->setItemsMargin(10);
  list->setPosition(engine::Vec2(chatBox->getContentSize().width / 2, chatBox->getContentSize().height / 2));
  chatBox->addChild(list);
  float innerWidth = 0.0f;
  // Icons are numbered from 1, matching the cases in chatReplyCandidates. An icon whose button
  // cannot be made is skipped and the others keep their numbers.
  for (int i = 1; i <= kChatIconCount; ++i) {
    const std::string picture = chatPicture(i);
    VOQButton* icon = frameButton(picture, engine::Size(64, 64));
    if (icon == nullptr) continue;
    char name[24];
    std::snprintf(name, sizeof name, kChatIconFormat, i);
    icon->setName(name);
    icon->setPressedActionEnabled(true);
    // A short wiggle of 0.3 s, then 8 s of rest, repeated for as long as the icon exists.
    icon->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateTo::create(0.15f, -10.0f),
                                 engine::RotateTo::create(0.15f, 10.0f), engine::DelayTime::create(8.0f))));
    // The picture name and number are captured by value, since both locals are gone by the time
    // the icon is pressed.
    icon->addClickEventListener([this, picture, i](engine::Ref*) { onChatIconPressed(picture, i); });
    list->pushBackCustomItem(icon);
    innerWidth += icon->getContentSize().width + 240.0f / 31.0f;
  }
  list->setInnerContainerSize(engine::Size(innerWidth, 82));
  // That first size leaves out part of the margins; the list then sizes itself to its icons, or the
  // last icon could never be scrolled wholly into view.
  list->forceDoLayout();

  engine::Sprite* stakePlate = frameSprite("findingscene/bet.png", engine::Size(260, 76));
  stakePlate->setName(kChatBox);
  stakePlate->setPosition(engine::Vec2(1002.0f, 900.0f - 240.5f));
  addChild(stakePlate, 2);
  engine::Label* stake =
      ttfLabel(LanguageManager::getInstance()->getStringForKey("STR_BET") + " : " +
                   HelperManager::convertMoneyIntToStringKMB(UserManager::getInstance()->getStartGameFee()),
               20);
  stake->setName(kBetMoneyLabel);
  stake->enableBold();
  stake->enableGlow(engine::Color4B(77, 153, 190, 255));
  stake->setPosition(
      engine::Vec2(stakePlate->getContentSize().width / 2, stakePlate->getContentSize().height - 39.0f));
  stakePlate->addChild(stake);

  engine::Sprite* levelPlate = frameSprite("gs/solo_level_bg.png", engine::Size(312, 54));
  levelPlate->setName(kSoloLevelBg);
  // The x is taken from the chat box, so the level plate stays centred over it if the box is
  // moved.
  levelPlate->setPosition(engine::Vec2(chatBox->getPositionX(), 900.0f - 533.5f));
  addChild(levelPlate, 7);
  const float plateHeight = levelPlate->getContentSize().height;
  // One picture serves both ends: flipped on the left at x 13, plain on the right at 299. The
  // swings have opposite signs, so the leaves move as mirror images.
  for (const bool mirrored : {false, true}) {
    engine::Sprite* leaf = frameSprite("popup/leaf.png");
    const float width = leaf->getContentSize().width;
    // Scales the leaf to a width of 125. Without its frame the sprite is empty with width 0, and
    // the check avoids dividing by it.
    if (width > 0) leaf->setScale(125.0f / width);
    leaf->setFlippedX(mirrored);
    leaf->setPosition(engine::Vec2(mirrored ? 13.0f : 299.0f, plateHeight - 27.0f));
    leaf->runAction(leafSwing(mirrored ? -30.0f : 30.0f));
    levelPlate->addChild(leaf, -1);
  }
  for (const auto& [name, x] : {std::pair{kUserLevelLabel, 100.0f}, std::pair{kOpponentLevelLabel, 204.0f}}) {
    engine::Label* label = ttfLabel("Level:01", 25);
    // The two labels stand 104 apart: each is kept to its own half, with a gap between them.
    label->setShrinkToWidth(kLevelLabelWidth);
    label->setName(name);
    label->setPosition(engine::Vec2(x, plateHeight / 2));
    levelPlate->addChild(label);
  }
}

// Refreshes the opponent's counters for the items flagged as changed. The counts are read anew
// from the opponent's record, so that record must be updated before this call.
void GameScene::updateUIWhenSupportItemOfAIChanged(bool hint, bool shuffle, bool /*third*/) {
  engine::Node* competitor = getChildByName(kCompetitorScreen);
  if (competitor == nullptr) return;
  const AIPlayer record = UserManager::getInstance()->getAIPlayer();
  auto show = [competitor](const char* buttonName, int count) {
    engine::Node* button = competitor->getChildByName(buttonName);
    engine::Node* badge = button != nullptr ? button->getChildByName(kRemainingItemNumber) : nullptr;
    if (badge == nullptr) return;
    setNodeText(badge, twoDigits(count));
    // Two quick pulses, half a second in all. The last step scales to exactly 1.0, so the badge
    // returns to its normal size even if pulses overlap.
    badge->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.125f, 1.5f), engine::ScaleTo::create(0.125f, 1.0f),
        engine::ScaleTo::create(0.125f, 1.5f), engine::ScaleTo::create(0.125f, 1.0f)));
  };
  if (shuffle) show(kShuffleButton, record.shuffleItemNum);
  if (hint) show(kHintButton, record.hintItemNum);
}

// Shows an icon over one side's avatar, for the user's message and the opponent's answer alike. It
// is added to the bar, not to the avatar, so the avatar's position can be used unchanged and the
// high z-order keeps it on top.
void GameScene::showChatIcon(const std::string& picture, const char* avatarName) {
  engine::Node* bar = getChildByName(kVsBar);
  engine::Node* avatar = bar != nullptr ? bar->getChildByName(avatarName) : nullptr;
  if (avatar == nullptr) return;
  engine::Sprite* icon = frameSprite(picture, engine::Size(64, 64));
  icon->setName(std::string(kSentChatIcon) + "|" + avatarName);
  icon->setScale(1.1f);
  icon->setPosition(avatar->getPosition());
  bar->addChild(icon, 1000);
  // Two actions run side by side. The swing never ends by itself; the second action pulses three
  // times for 0.6 s each and then removes the icon after 1.8 s, which ends the swing too.
  icon->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::RotateTo::create(0.3f, -10.0f), engine::RotateTo::create(0.3f, 10.0f))));
  icon->runAction(engine::Sequence::create(
      engine::Repeat::create(
          engine::Sequence::create(engine::ScaleTo::create(0.3f, 0.8f), engine::ScaleTo::create(0.3f, 1.0f)),
          3),
      engine::RemoveSelf::create()));
}

// Shows and logs the user's icon, then plans a possible answer one second later. Without the
// user's avatar nothing is shown, logged or answered.
void GameScene::onChatIconPressed(const std::string& picture, int icon) {
  engine::Node* bar = getChildByName(kVsBar);
  if (bar == nullptr || bar->getChildByName(kUserAvatarBg) == nullptr) return;
  EventLoggerManager::getInstance()->logEvent("solo_send_chat_clicked_num", {{"chat_icon_name", picture}});
  showChatIcon(picture, kUserAvatarBg);
  // Only the last icon sent within a second can be answered.
  stopActionByTag(kChatReplyTag);
  engine::Action* reply = engine::Sequence::create(
      engine::DelayTime::create(1.0f), engine::CallFunc::create([this, icon] { replyWithAIChatIcon(icon); }));
  // The tag lets the next press find and cancel this reply. As it runs on the scene itself, a
  // network pause or the end of the match, which stop all the scene's actions, drops it as well.
  reply->setTag(kChatReplyTag);
  runAction(reply);
}

void GameScene::replyWithAIChatIcon(int icon) {
  // The opponent answers only on a draw of 0 to 20 out of 0 to 100, roughly one time in five.
  if (engine::random_int(0, 100) > 20) return;
  const int secondDraw = icon == 1 || icon == 2 ? engine::random_int(0, 100) : 0;
  const std::vector<int> candidates = chatReplyCandidates(icon, secondDraw);
  engine::Node* bar = getChildByName(kVsBar);
  if (bar == nullptr || bar->getChildByName(kCompetitorAvatarBg) == nullptr) return;
  // random_int includes both bounds, so the upper one is size - 1: with three candidates the index
  // is 0, 1 or 2.
  const int pick =
      candidates[static_cast<std::size_t>(engine::random_int(0, static_cast<int>(candidates.size()) - 1))];
  showChatIcon(chatPicture(pick), kCompetitorAvatarBg);
}
