// ConflictProfilePopup.cpp - the account-conflict popup's two profiles side by side and its two choices.
#include "menus/ConflictProfilePopup.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/AchievementManager.h"
#include "manager/AnimationManager.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "voq_lib/VOQButton.h"

namespace {

constexpr const char* kFont = "fonts/UVNNhanNang.ttf";

// Adds a stretched picture centred at x, y in the parent's coordinates. The size is set before the
// caller gets the sprite, and icon and valueLabel rely on that, since both centre on the parent's
// height. Null means the picture is missing and nothing was added.
engine::ui::Scale9Sprite* nineSlice(engine::Node* parent, const char* frame, float w, float h, float x,
                                    float y) {
  auto* s = engine::ui::Scale9Sprite::createWithSpriteFrameName(frame);
  if (s == nullptr) return nullptr;
  s->setContentSize(engine::Size(w, h));
  s->setPosition(engine::Vec2(x, y));
  parent->addChild(s);
  return s;
}

// The anchor decides what x means: (0, 0.5) makes it the text's left edge, as in the rows, and
// (0.5, 0.5) its middle, as on the tiles, where a count stays centred however many digits it has.
engine::Label* valueLabel(engine::Node* parent, const std::string& text, engine::Vec2 anchor, float x,
                          const char* name) {
  engine::Label* l = engine::Label::createWithTTF(text, kFont, 22.5f);
  if (l == nullptr) return nullptr;
  l->setAnchorPoint(anchor);
  l->setPosition(engine::Vec2(x, parent->getContentSize().height / 2));
  l->setName(name);
  parent->addChild(l);
  return l;
}

// Shrinks a picture that is too tall and leaves a smaller one at its own size. On a tile 59 high
// the limit is 53, so a picture 106 high gets a scale of 0.5. A missing picture leaves the parent
// without an icon.
void icon(engine::Node* parent, const char* frame, float x) {
  engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
  if (s == nullptr) return;
  const float h = parent->getContentSize().height;
  // The item buttons' pictures are game-screen sized; on a tile they keep inside its height.
  if (s->getContentSize().height > h - 6) s->setScale((h - 6) / s->getContentSize().height);
  s->setPosition(engine::Vec2(x, h / 2));
  parent->addChild(s);
}

// Gives the button its look and name but no handler; the caller attaches that. A null result
// leaves the popup without this choice, which both the caller and takeChoice allow for.
VOQButton* choiceButton(engine::Node* parent, const char* key, float x, float y, const char* name) {
  VOQButton* b = VOQButton::create("9path/orange_btn.png", "", "", engine::ui::TextureResType::PLIST);
  if (b == nullptr) return nullptr;
  b->setScale9Enabled(true);
  b->setContentSize(engine::Size(304, 67));
  b->setTitleFontName(kFont);
  b->setTitleFontSize(20);
  b->setTitleText(LanguageManager::getInstance()->getStringForKey(key));
  if (engine::Label* title = b->getTitleRenderer()) title->enableBold();
  b->setPosition(engine::Vec2(x, y));
  b->setName(name);
  parent->addChild(b);
  return b;
}

}  // namespace

// Where one profile's parts go and what they show, so that buildSide can draw both profiles with
// the same code. It is filled by position in initWithRecord, so a new or moved field must be
// changed in both initialisers there.
struct ConflictProfilePopup::Side {
  char prefix;  // 'A' this device, 'B' the account
  // Centre of the three text rows, each 322 wide: 295 spans 134 to 456 and 636 spans 475 to 797,
  // which leaves 19 between the sides for the divider.
  float rowX;
  // Tile centres, in the same order as counts: the first two stand side by side and the third sits
  // below, between them.
  float tileX[3];
  float tileY[3];
  float avatarX;
  // Text ready for display; money and score are already shortened, so these must not be used as
  // the values to save.
  std::string name, money, score;
  int counts[3];  // adding time, hint, shuffle
  Avatar avatar;
  std::string socialId;
};

// The three item counts are neighbouring ints in the order hint, shuffle, adding time, so swapped
// arguments would compile without complaint. A failed allocation and a failed init both reach
// initOrNull as false.
ConflictProfilePopup* ConflictProfilePopup::createPopup(const std::string& key, const std::string& name,
                                                        int64_t money, int64_t score, int hintItemNum,
                                                        int shuffleItemNum, int addingTimeItemNum,
                                                        const std::string& achievements) {
  auto* popup = new (std::nothrow) ConflictProfilePopup();
  return engine::initOrNull(
      popup, popup != nullptr && popup->initWithRecord(key, name, money, score, hintItemNum, shuffleItemNum,
                                                       addingTimeItemNum, achievements));
}

// Keeps the account's record, then builds the panel with this device's profile as side A and the
// record as side B. It fails only when the colour layer does; a missing picture or button costs
// just that part.
bool ConflictProfilePopup::initWithRecord(const std::string& recordKey, const std::string& recordName,
                                          int64_t recordMoney, int64_t recordScore, int hint, int shuffle,
                                          int addingTime, const std::string& progress) {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(kOpacity);
  // The record is kept in members because onSwitchToAccountB writes it to the user much later,
  // when the button is pressed.
  key = recordKey;
  name = recordName;
  money = recordMoney;
  score = recordScore;
  hintItemNum = hint;
  shuffleItemNum = shuffle;
  addingTimeItemNum = addingTime;
  achievements = progress;

  // Nine-sliced to the height the two sides and the buttons below them need.
  engine::Node* panel = engine::ui::Scale9Sprite::createWithSpriteFrameName("popup/background.png");
  if (panel != nullptr) {
    panel->setContentSize(engine::Size(kPanelWidth, kPanelHeight));
  } else {
    engine::log("ConflictProfilePopup: the panel picture is missing");
    panel = engine::Node::create();
  }
  panel->setName(kBackground);
  panel->setPosition(visibleOrigin.x + visibleSize.width / 2, 492.0f);
  addChild(panel);
  // Read after the panel has its size. Most heights below are measured down from the top edge H,
  // so they follow a change of kPanelHeight.
  const engine::Size size = panel->getContentSize();
  const float W = size.width;
  const float H = size.height;
  nineSlice(panel, "popup/solo_result/scale9spr.png", 887, 369, W / 2, H / 2);

  const UserManager* user = UserManager::getInstance();
  // The counts go in as adding time, hint, shuffle, the order of the tile pictures in buildSide,
  // which is not the order of this method's parameters. The third tile lies 71 below the other two
  // (355.5 - 284.5).
  Side a{'A',
         295,
         {213, 380, 297},
         {H - 284.5f, H - 284.5f, H - 355.5f},
         78,
         user->getUserName(),
         HelperManager::convertMoneyIntToStringKMB(user->getMoney()),
         HelperManager::convertMoneyIntToStringKMB(user->getScore()),
         {user->getAddingTimeItemNum(), user->getHintItemNum(), user->getShuffleItemNum()},
         Avatar{false, 1},
         ""};
  // The account's side shows its avatar with the flag set and the record's key as social id, where
  // side A has the flag off and no id.
  Side b{'B',
         636,
         {554, 721, 638},
         {H - 284.5f, H - 284.5f, H - 355.5f},
         852,
         name,
         HelperManager::convertMoneyIntToStringKMB(money),
         HelperManager::convertMoneyIntToStringKMB(score),
         {addingTime, hint, shuffle},
         Avatar{true, 1},
         key};
  buildSide(panel, a);
  buildSide(panel, b);

  // Both buttons are 304 wide, so centres at 284.5 and 644 span 132.5 to 436.5 and 492 to 796,
  // each below its own side.
  continueButton = choiceButton(panel, "STR_CONTINUE_WITH_CURRENT", 284.5f, H - 424.5f, kContinueButton);
  if (continueButton != nullptr)
    continueButton->addClickEventListener([this](engine::Ref* sender) { onContinueWithCurrent(sender); });
  switchButton = choiceButton(panel, "STR_SWITCH_TO_ACCOUNT_B", 644, H - 424.5f, kSwitchButton);
  if (switchButton != nullptr)
    switchButton->addClickEventListener([this](engine::Ref* sender) { onSwitchToAccountB(sender); });

  if (VOQButton* title = VOQButton::create("9path/conflict_title.png", "", "9path/conflict_title.png",
                                           engine::ui::TextureResType::PLIST)) {
    title->setScale9Enabled(true);
    title->setContentSize(engine::Size(734, 95));
    // The title uses a button only for its stretched picture and caption. It is disabled so that
    // it takes no presses, which is why the picture is also given for the disabled state.
    title->setEnabled(false);
    title->setTitleFontName(kFont);
    title->setTitleFontSize(24);
    title->setTitleText(LanguageManager::getInstance()->getStringForKey("STR_POPUP_CONFLICT_TITLE"));
    if (engine::Label* caption = title->getTitleRenderer()) caption->enableBold();
    title->setPosition(engine::Vec2(W / 2, H - 12.5f));
    panel->addChild(title);
  }
  nineSlice(panel, "9path/vline.png", 10, 332, W / 2, H - 228);
  // Started once the panel is complete; the sides, buttons and title are its children and so zoom
  // with it.
  AnimationManager::zoomInEffect(panel);
  return true;
}

// Draws one profile in three parts: text rows, item tiles, then the avatar. A row or tile whose
// picture is missing is skipped alone. The avatar comes last because its failure returns early,
// and by then the rest is in place.
void ConflictProfilePopup::buildSide(engine::Node* panel, const Side& side) {
  const float H = panel->getContentSize().height;
  const char* lines[3] = {kLineName, kLineMoney, kLineRank};
  const char* icons[3] = {"profile/name_icon.png", "profile/diamond_icon.png", "profile/rank_icon.png"};
  const char* labels[3] = {kLabelName, kLabelMoney, kLabelRank};
  // Pointers into side, which outlives this call, so no text is copied. Lines, icons, labels and
  // values share one index and must stay in the same order.
  const std::string* values[3] = {&side.name, &side.money, &side.score};
  for (int i = 0; i < 3; ++i) {
    // Rows go downwards in steps of 60: H - 92, H - 152 and H - 212.
    engine::ui::Scale9Sprite* row =
        nineSlice(panel, "profile/line.png", 322, 54, side.rowX, H - 92 - 60.0f * i);
    if (row == nullptr) continue;
    // The prefix tells the two sides' rows apart. The labels inside have the same names on both
    // sides, so a label has to be looked up through its row.
    row->setName(std::string(1, side.prefix) + lines[i]);
    icon(row, icons[i], 35.5f);
    valueLabel(row, *values[i], engine::Vec2(0, 0.5f), 82, labels[i]);
  }
  const char* tileIcons[3] = {"gs/addingTime_button.png", "gs/hint_button.png", "gs/shuffle_button.png"};
  for (int i = 0; i < 3; ++i) {
    engine::ui::Scale9Sprite* tile =
        nineSlice(panel, "profile/support_item_bg.png", 152, 59, side.tileX[i], side.tileY[i]);
    if (tile == nullptr) continue;
    char tileName[32];
    // Tiles are numbered from 1, so the last tile of the account's side is formatted with 'B' and
    // 3. The buffer's size is passed, so a longer format would be cut, not overrun.
    std::snprintf(tileName, sizeof(tileName), kSupportItemFormat, side.prefix, i + 1);
    tile->setName(tileName);
    icon(tile, tileIcons[i], 30.5f);
    valueLabel(tile, std::to_string(side.counts[i]), engine::Vec2(0.5f, 0.5f), 100.5f, kCountLabel);
  }
  engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("profile/avatar_bg.png");
  engine::Sprite* border = engine::Sprite::createWithSpriteFrameName("avatars/border.png");
  if (frame == nullptr || border == nullptr) {
    engine::log("ConflictProfilePopup: an avatar picture is missing");
    return;
  }
  frame->setName(kAvatarBg);
  frame->setPosition(engine::Vec2(side.avatarX, H - 147));
  // Our frame picture is wider than the room the rows leave beside them.
  frame->setScale(kAvatarFrameScale);
  panel->addChild(frame);
  border->setName(kAvatarBorder);
  // In the frame's own unscaled coordinates; as a child, the border takes on kAvatarFrameScale as
  // well.
  border->setPosition(engine::Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
  frame->addChild(border);
  GUIManager::addAvatar(border, side.avatar, side.socialId, kMaskFrame);
  // The picture is found by its node name, and nothing is adjusted when there is none. The 0.05 is
  // taken off the scale itself, not as a percentage: 0.80 becomes 0.75.
  if (engine::Node* picture = border->getChildByName("avatar")) {
    picture->setScaleX(picture->getScaleX() - 0.05f);
    picture->setScaleY(picture->getScaleY() - 0.05f);
  }
}

// Lets one choice through for both buttons. The disabled state is itself the mark that a choice
// was made: the first press disables both, and a second press, on either one, gets false. Both
// handlers must call this before they change any user data, or two quick presses could mix the two
// profiles.
bool ConflictProfilePopup::takeChoice() {
  if (continueButton != nullptr && !continueButton->isEnabled()) return false;
  if (switchButton != nullptr && !switchButton->isEnabled()) return false;
  if (continueButton != nullptr) continueButton->setEnabled(false);
  if (switchButton != nullptr) switchButton->setEnabled(false);
  return true;
}

// Without a new menu scene the current one stays; replaceScene is not given a null.
void ConflictProfilePopup::openNewMainMenu() {
  if (engine::Scene* menu = MainMenuScene::createScene()) engine::Director::getInstance()->replaceScene(menu);
}

// Keeps this device's profile and writes it over the account's. The account's id is set first, so
// the writes that follow go to that account. The values are all read before the first of those
// writes.
void ConflictProfilePopup::onContinueWithCurrent(engine::Ref*) {
  if (!takeChoice()) return;
  SoundManager::playClickEffect();
  const std::string id = key;
  UserManager* user = UserManager::getInstance();
  user->setUserID(id);
  const std::string currentName = user->getUserName();
  const int64_t currentMoney = user->getMoney();
  const int64_t bestScore = user->getScore();
  const int addingTime = user->getAddingTimeItemNum();
  const int shuffle = user->getShuffleItemNum();
  const int hint = user->getHintItemNum();
  // The name and the achievements go through setters that save both locally and to the server. The
  // numbers between them are already this device's own values, so they are only sent to the
  // server.
  user->setUserName(currentName, UserManager::SAVE_LOCAL_AND_SERVER);
  // Written whether or not they differ from the stored values: the account gets this whole profile.
  user->setUserDataToSever(SEVER_DATA_MONEY, currentMoney, "");
  // An amount above kTrackedMoney is sent a second time under the tracking key; an amount exactly
  // equal to it is not.
  if (currentMoney > kTrackedMoney) user->setUserDataToSever(SEVER_DATA_TRACKING_MONEY, currentMoney, "");
  user->setUserDataToSever(SEVER_DATA_SCORE, bestScore, "");
  user->setUserDataToSever(SEVER_DATA_HINT_ITEM_NUM, hint, "");
  user->setUserDataToSever(SEVER_DATA_ADDING_TIME_ITEM_NUM, addingTime, "");
  user->setUserDataToSever(SEVER_DATA_SHUFFLE_ITEM_NUM, shuffle, "");
  user->setAchievements(user->getAchievement(), UserManager::SAVE_LOCAL_AND_SERVER);
  openNewMainMenu();
}

// The opposite choice: the account's record replaces this device's profile, locally and on the
// server. As in onContinueWithCurrent, the id is set before anything is saved.
void ConflictProfilePopup::onSwitchToAccountB(engine::Ref*) {
  if (!takeChoice()) return;
  SoundManager::playClickEffect();
  // Copies: the scene change below frees the popup.
  const std::string id = key, accountName = name, progress = achievements;
  UserManager* user = UserManager::getInstance();
  user->setUserID(id);
  user->setUserName(accountName, UserManager::SAVE_LOCAL_AND_SERVER);
  // The numbers are still read from the popup's members, which is fine as long as the scene change
  // stays the last step.
  user->setMoney(money, UserManager::SAVE_LOCAL_AND_SERVER);
  user->setScore(score, UserManager::SAVE_LOCAL_AND_SERVER);
  user->setHintItemNum(hintItemNum, UserManager::SAVE_LOCAL_AND_SERVER);
  user->setAddingTimeItemNum(addingTimeItemNum, UserManager::SAVE_LOCAL_AND_SERVER);
  user->setShuffleItemNum(shuffleItemNum, UserManager::SAVE_LOCAL_AND_SERVER);
  user->setAchievements(progress, UserManager::SAVE_LOCAL_AND_SERVER);
  // The list and its next save must follow the adopted account, not the old profile.
  AchievementManager::getInstance()->adoptProgressText(progress);
  // Keeps the stored picture index and changes only the flag, to the value side B was shown with.
  const Avatar stored = user->getAvatar();
  user->setAvatar(Avatar{true, stored.index}, UserManager::SAVE_LOCAL_AND_SERVER);
  openNewMainMenu();
}
