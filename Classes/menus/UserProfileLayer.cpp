// UserProfileLayer.cpp - the profile popup's tree, entrance, actions and the name and avatar refreshes.
#include "menus/UserProfileLayer.h"

#include <cstdio>

#include "app/IAPAndroid.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/EventLoggerManager.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "menus/AvatarChangePopup.h"
#include "menus/MainMenuScene.h"
#include "menus/RenamingPopup.h"
#include "ui/ShopLayer.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"

namespace {

// Builds the whole popup once from the user's current data, with most parts hidden, then connects
// the buttons and plays an entrance that reveals them. The three steps must run in that order,
// since wiring and entrance find the nodes by the names given while building. The panel drops in
// first, the title flies to its place, and then the remaining parts pop up together. Later changes
// of name or avatar replace just that part in place and are passed on to the main menu when it is
// the direct parent.
constexpr const char* kTitleNode = "title";

// A short squash: wider and flatter for 0.1 s, then back over another 0.1 s. It ends at scale 1
// whatever the node's scale was before, so a node meant to rest at another scale would lose it.
// Each call makes a new action, as one action can't drive several nodes.
engine::FiniteTimeAction* pop() {
  return engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.1f, 1.1f, 0.9f)),
                                  engine::EaseBackOut::create(engine::ScaleTo::create(0.1f, 1.0f)));
}

// Adds a named or unnamed picture to the parent and returns it, or null when the frame can't be
// made; nothing is added then, and callers that go on to use the result must test it.
engine::Sprite* sprite(engine::Node* parent, const char* frame, float x, float y,
                       const char* name = nullptr) {
  engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
  if (s == nullptr) return nullptr;
  s->setPosition(engine::Vec2(x, y));
  if (name != nullptr) s->setName(name);
  parent->addChild(s);
  return s;
}

// The anchor decides how text grows: (0, 0.5) keeps the left edge at x, (0.5, 0.5) keeps the
// middle there.
engine::Label* label(engine::Node* parent, const std::string& text, engine::Vec2 anchor, float x, float y,
                     const char* name) {
  engine::Label* l = engine::Label::createWithTTF(text, UserProfileLayer::kFont, 22.5f);
  if (l == nullptr) return nullptr;
  l->setAnchorPoint(anchor);
  l->setPosition(engine::Vec2(x, y));
  l->setName(name);
  parent->addChild(l);
  return l;
}

// The button is created visible. Inside a hidden row it stays unseen with the row, but placed
// directly on the panel it has to be hidden by the caller.
VOQButton* profileButton(engine::Node* parent, const char* key, float x, float y, const char* name) {
  VOQButton* b = VOQButton::create("profile/button.png", "", "", engine::ui::TextureResType::PLIST);
  if (b == nullptr) return nullptr;
  b->setPressedActionEnabled(true);
  b->setPressedColor(engine::Color3B(23, 126, 149));
  b->setTitleFontName(UserProfileLayer::kFont);
  b->setTitleFontSize(20);
  b->setTitleText(LanguageManager::getInstance()->getStringForKey(key));
  b->setPosition(engine::Vec2(x, y));
  b->setName(name);
  parent->addChild(b);
  return b;
}

// Starts hidden, and its children with it, until the entrance makes it visible. A piece that is
// not in the entrance's list of names would never appear.
engine::ui::Scale9Sprite* nineSlice(engine::Node* parent, const char* frame, float w, float h, float x,
                                    float y, const char* name) {
  auto* s = engine::ui::Scale9Sprite::createWithSpriteFrameName(frame);
  if (s == nullptr) return nullptr;
  s->setContentSize(engine::Size(w, h));
  s->setPosition(engine::Vec2(x, y));
  s->setName(name);
  s->setVisible(false);
  parent->addChild(s);
  return s;
}

}  // namespace

UserProfileLayer* UserProfileLayer::createLayer() {
  auto* layer = engine::makeRef<UserProfileLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->setUp());
}

bool UserProfileLayer::setUp() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  // The colour is set up fully opaque and then lowered to 127 of 255, about half, so the scene
  // behind shows through.
  setOpacity(kOpacity);
  // Building must come first: the next two steps look up its nodes, and the entrance also reads
  // the panel's resting position.
  build();
  wire();
  playEntrance();
  return true;
}

void UserProfileLayer::build() {
  UserManager* user = UserManager::getInstance();
  panel = engine::Sprite::createWithSpriteFrameName("popup/background.png");
  if (panel == nullptr) {
    engine::log("UserProfileLayer: the panel picture is missing");
    // An empty node takes the picture's place, so the later code can use the panel without null
    // tests. Its size is zero, so H is 0 and the parts are laid out from that.
    panel = engine::Node::create();
  }
  panel->setName(kBackground);
  // This is the resting place; the entrance reads it before moving the panel off the screen.
  panel->setPosition(visibleOrigin.x + visibleSize.width / 2, 492.0f);
  addChild(panel);
  const engine::Size size = panel->getContentSize();
  // Node coordinates start at the bottom, so the layout below subtracts each distance from H to
  // measure from the panel's top edge.
  const float H = size.height;

  if (engine::Sprite* bar = sprite(panel, "popup/title_bg.png", size.width / 2, H - 23.5f)) {
    const float barH = bar->getContentSize().height;
    engine::Sprite* left = engine::Sprite::createWithSpriteFrameName("popup/leaf.png");
    engine::Sprite* right = engine::Sprite::createWithSpriteFrameName("popup/leaf.png");
    // Either both leaves are added or neither.
    if (left != nullptr && right != nullptr) {
      right->setScaleX(-1.0f);  // the mirrored leaf
      left->setPosition(engine::Vec2(534, barH - 34.5f));
      right->setPosition(engine::Vec2(14, barH - 34.5f));
      bar->addChild(left, -1);
      bar->addChild(right, -1);
      // The signs make the leaves swing in mirrored directions. Each turns 30 degrees and back in
      // 6 s, so the repeated relative turns don't add up.
      for (auto [leaf, sign] : {std::pair{left, 1.0f}, std::pair{right, -1.0f}}) {
        leaf->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::EaseBackIn::create(engine::RotateBy::create(3.0f, 30.0f * sign)),
            engine::EaseBackOut::create(engine::RotateBy::create(3.0f, -30.0f * sign)))));
      }
    }
    VOQLabelBMFontAnimated* title = VOQLabelBMFontAnimated::createWithBMFont(
        "fonts/popup_title-export.fnt", LanguageManager::getInstance()->getStringForKey("STR_PLAYER_PROFILE"),
        engine::TextHAlignment::CENTER);
    if (title != nullptr) {
      const engine::Vec2 centre(bar->getContentSize().width / 2, barH / 2);
      title->setName(kTitleNode);
      // Start pose for the entrance: off centre, turned a quarter and transparent. The title stays
      // unseen until playEntrance flies it to the bar's centre.
      title->setPosition(centre + engine::Vec2(-100, 200));
      title->setRotation(-90.0f);
      title->setOpacity(0);
      bar->addChild(title);
    }
  }

  auto* exit = engine::ui::Button::create("settings/exit.png", "", "", engine::ui::TextureResType::PLIST);
  if (exit != nullptr) {
    exit->setName(kExitButton);
    exit->setPosition(engine::Vec2(874, H - 53));
    exit->setVisible(false);
    panel->addChild(exit, 100);
  }

  VOQButton* login =
      VOQButton::create("profile/fb_login_button.png", "", "", engine::ui::TextureResType::PLIST);
  if (login != nullptr) {
    login->setName(kLoginButton);
    login->setPressedActionEnabled(true);
    login->setTitleFontName("fonts/tahoma.ttf");
    login->setTitleFontSize(20);
    login->setTitleText(LanguageManager::getInstance()->getStringForKey("STR_LOGIN"));
    if (engine::Label* t = login->getTitleRenderer()) {
      t->enableBold();
      t->setPositionX(108);
    }
    login->setPosition(engine::Vec2(size.width / 2, H - 109));
    login->setVisible(false);
    // Login can be pressed just while no Facebook id is stored for the user.
    login->setEnabled(user->getFacebookID().empty());
    panel->addChild(login);
  }

  // One line of the profile. y is the distance from the panel's top, and a null buttonKey means a
  // row without a button.
  struct Row {
    const char* name;
    const char* icon;
    const char* labelName;
    std::string value;
    const char* buttonKey;
    const char* buttonName;
    float y;
  };
  // The values are copied as text here; of the three, just the name has a refresh later, in
  // updateUIWhenNameChanged.
  const Row rows[] = {
      {kLineName, "profile/name_icon.png", kLabelName, user->getUserName(), "STR_CHANGE", kRenameButton, 167},
      {kLineMoney, "profile/diamond_icon.png", kLabelMoney, std::to_string(user->getMoney()), "STR_BUY",
       kBuyButton, 237},
      {kLineRank, "profile/rank_icon.png", kLabelRank, std::to_string(user->getScore()), nullptr, nullptr,
       307},
  };
  for (const Row& r : rows) {
    engine::ui::Scale9Sprite* line = nineSlice(panel, "profile/line.png", 422, 54, 492, H - r.y, r.name);
    // Without its background a row is left out whole, and the lookups by name later find null for
    // it.
    if (line == nullptr) continue;
    sprite(line, r.icon, 35.5f, 27);
    engine::Label* value = label(line, r.value, engine::Vec2(0, 0.5f), 82, 27, r.labelName);
    VOQButton* button = r.buttonKey != nullptr ? profileButton(line, r.buttonKey, 367, 27, r.buttonName) : nullptr;
    // A long name or sum is drawn smaller rather than run under the row's button or off the row.
    const float end = button != nullptr ? 367 - button->getContentSize().width / 2 : 422;
    // The value starts at 82. With a button 100 wide, end is 367 - 50 = 317 and the text gets 317
    // - 82 - 10 = 225; a row without a button gives 422 - 82 - 10 = 330.
    if (value != nullptr) value->setShrinkToWidth(end - 82 - kValueGap);
  }

  if (engine::Sprite* frame = sprite(panel, "profile/avatar_bg.png", 165, H - 177, kAvatarBg)) {
    frame->setVisible(false);
    const engine::Size f = frame->getContentSize();
    // The border is kept in a member because updateUIWhenAvatarChanged swaps the avatar inside it.
    // It stays null if either picture is missing.
    avatarBorder = sprite(frame, "avatars/border.png", f.width / 2, f.height / 2, kAvatarBorder);
    if (avatarBorder != nullptr)
      GUIManager::addAvatar(avatarBorder, user->getAvatar(), user->getFacebookID(), kMaskFrame);
  }
  if (VOQButton* change = profileButton(panel, "STR_CHANGE", 165, H - 254, kChangeAvatarButton))
    change->setVisible(false);

  // Kept whole for copying, since the label below shows a shortened form. It also keeps the copied
  // id the same as the displayed one if the user's id changes while the popup is open.
  shownUserId = user->getUserID();
  auto* idBox = engine::ui::ImageView::create("profile/id_bg.png", engine::ui::TextureResType::PLIST);
  if (idBox != nullptr) {
    idBox->setScale9Enabled(true);
    idBox->setContentSize(engine::Size(252, 45));
    idBox->setName(kIdBox);
    idBox->setPosition(engine::Vec2(153, H - 306.5f));
    idBox->setVisible(false);
    panel->addChild(idBox);
    engine::Label* id =
        engine::Label::createWithTTF(HelperManager::shortenUTF8String(shownUserId, kIdCharacters), kFont, 13);
    if (id != nullptr) {
      id->setAnchorPoint(engine::Vec2(0, 0.5f));
      id->setPosition(engine::Vec2(72, 22.5f));
      id->setName(kIdLabel);
      idBox->addChild(id);
    }
    auto* copy =
        engine::ui::Button::create("profile/copy_button.png", "", "", engine::ui::TextureResType::PLIST);
    if (copy != nullptr) {
      copy->setName(kCopyButton);
      copy->setPosition(engine::Vec2(37, 22.5f));
      idBox->addChild(copy);
    }
  }

  // The three arrays run in parallel: the same index gives an item's icon, its count and its
  // tile's x.
  const char* icons[] = {"gs/addingTime_button.png", "gs/hint_button.png", "gs/shuffle_button.png"};
  const int counts[] = {user->getAddingTimeItemNum(), user->getHintItemNum(), user->getShuffleItemNum()};
  const float xs[] = {303, 482, 662};
  for (int i = 0; i < 3; ++i) {
    // "supportItem01" takes 13 characters and the terminator, which fits in 16; a longer format
    // needs a larger buffer here and in playEntrance.
    char name[16];
    std::snprintf(name, sizeof(name), kSupportItemFormat, i + 1);
    engine::ui::Scale9Sprite* tile =
        nineSlice(panel, "profile/support_item_bg.png", 152, 59, xs[i], H - 376.5f, name);
    if (tile == nullptr) continue;
    if (engine::Sprite* icon = sprite(tile, icons[i], 30.5f, 29.5f)) {
      // The item buttons' pictures are game-screen sized; on a tile they keep inside its height.
      const float fit = (tile->getContentSize().height - 6) / icon->getContentSize().height;
      // With a tile 59 high the icon may take 53, so one 106 high is drawn at 0.5. A smaller icon
      // keeps its size.
      if (fit < 1) icon->setScale(fit);
    }
    label(tile, std::to_string(counts[i]), engine::Vec2(0.5f, 0.5f), 100.5f, 29.5f, kCountLabel);
  }
}

void UserProfileLayer::wire() {
  // Finds a button by name under the given parent and routes its click to a member function. A
  // missing parent or button is skipped, so a lost picture costs just its own action.
  auto bind = [this](engine::Node* parent, const char* name, void (UserProfileLayer::*handler)()) {
    auto* button =
        parent == nullptr ? nullptr : dynamic_cast<engine::ui::Widget*>(parent->getChildByName(name));
    if (button != nullptr)
      button->addClickEventListener([this, handler](engine::Ref*) { (this->*handler)(); });
  };
  // Bound separately because this handler takes the sender, unlike the ones bind accepts.
  if (auto* exit = dynamic_cast<engine::ui::Widget*>(panel->getChildByName(kExitButton)))
    exit->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
  bind(panel, kLoginButton, &UserProfileLayer::onLogin);
  // Rename and buy sit inside their rows, and copy inside the id box, so these are looked up there
  // and not on the panel.
  bind(panel->getChildByName(kLineName), kRenameButton, &UserProfileLayer::onRename);
  bind(panel->getChildByName(kLineMoney), kBuyButton, &UserProfileLayer::onBuy);
  bind(panel, kChangeAvatarButton, &UserProfileLayer::onChangeAvatar);
  bind(panel->getChildByName(kIdBox), kCopyButton, &UserProfileLayer::onCopy);
}

void UserProfileLayer::playEntrance() {
  // Must be read before the next line moves the panel, as the drop ends at this position.
  const engine::Vec2 rest = panel->getPosition();
  // Half the panel's height above the visible top puts its lower edge exactly on that top, so it
  // starts just out of sight.
  panel->setPosition(visibleOrigin.x + visibleSize.width / 2,
                     visibleOrigin.y + visibleSize.height + panel->getContentSize().height / 2);
  engine::Node* panelNode = panel;
  // Runs after the panel has landed. It collects the hidden parts, plays the title's flight and
  // leaves the reveal to showAll.
  auto titleStep = engine::CallFunc::create([panelNode] {
    std::vector<engine::Node*> shown;
    for (const char* name : {kExitButton, kLoginButton, kLineName, kLineMoney, kLineRank, kAvatarBg,
                             kChangeAvatarButton, kIdBox})
      shown.push_back(panelNode->getChildByName(name));
    // The numbers start at 1 to match the names given in build.
    for (int i = 1; i <= 3; ++i) {
      char name[16];
      std::snprintf(name, sizeof(name), kSupportItemFormat, i);
      shown.push_back(panelNode->getChildByName(name));
    }
    // The title bar was added without a name, so it is recognised as the panel's child that holds
    // the title.
    engine::Node* bar = nullptr;
    for (engine::Node* child : panelNode->getChildren())
      if (child->getChildByName(kTitleNode) != nullptr) bar = child;
    engine::Node* title = bar == nullptr ? nullptr : bar->getChildByName(kTitleNode);
    // The list and the title are captured by value, because this callback runs after the enclosing
    // one has returned.
    auto showAll = engine::CallFunc::create([shown, title] {
      // The endless slow stretch starts here, after the title's own pop, so that two scale actions
      // don't work on it at once.
      if (title != nullptr)
        title->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 0.9f, 1.1f)),
                                     engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, 1.0f)))));
      for (engine::Node* node : shown) {
        // Names that build could not create are in the list as null.
        if (node == nullptr) continue;
        node->setVisible(true);
        node->runAction(pop());
      }
    });
    // The reveal normally ends the title's sequence. With no title it is run on the panel at once,
    // otherwise the buttons would stay hidden.
    if (title == nullptr) {
      panelNode->runAction(showAll);
      return;
    }
    const engine::Vec2 centre(bar->getContentSize().width / 2, bar->getContentSize().height / 2);
    // Fade, turn, scale and move share the same 0.5 s; then come the sound, the pop and the
    // reveal.
    title->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeIn::create(0.5f), engine::RotateTo::create(0.5f, 0.0f),
                              engine::ScaleTo::create(0.5f, 1.0f),
                              engine::EaseBackIn::create(engine::MoveTo::create(0.5f, centre))),
        engine::CallFunc::create([] { SoundManager::playShowingTileEffect(); }), pop(), showAll));
  });
  // The drop takes 0.25 s, the pause 0.25 s, the title's flight 0.5 s and its pop 0.2 s: together
  // 1.2 s, the value of kEntranceSeconds. A changed duration must be carried over to that
  // constant.
  panel->runAction(engine::Sequence::create(engine::EaseBackOut::create(engine::MoveTo::create(0.25f, rest)),
                                            engine::DelayTime::create(0.25f), titleStep));
}

void UserProfileLayer::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  // Leaving the parent can destroy this layer, so nothing may touch its members afterwards.
  removeFromParentAndCleanup(true);
}

void UserProfileLayer::onLogin() {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent("login_facebook_clicked_num");
  // The result comes back through the platform bridge and may open the account-conflict popup.
  IAPAndroid::loginToFacebook();
}

void UserProfileLayer::onRename() {
  SoundManager::playClickEffect();
  // The popup becomes a child of this layer and so goes away with it. If it can't be created, the
  // press has no further effect.
  if (RenamingPopup* popup = RenamingPopup::createLayer()) addChild(popup, kPopupZOrder);
}

void UserProfileLayer::onBuy() {
  SoundManager::playClickEffect();
  // The shop is added to the parent, not to this layer, so it outlives the removal below. The
  // parent has to be read first, since it is gone once the layer is removed. Without a parent the
  // popup just closes.
  if (engine::Node* parent = getParent()) {
    if (ShopLayer* shop = ShopLayer::createLayer()) parent->addChild(shop, kShopZOrder);
  }
  removeFromParentAndCleanup(true);
}

void UserProfileLayer::onChangeAvatar() {
  SoundManager::playClickEffect();
  if (AvatarChangePopup* popup = AvatarChangePopup::createLayer()) addChild(popup, kPopupZOrder);
}

// Passes the full id, not the text of the label, which is cut to kIdCharacters.
void UserProfileLayer::onCopy() { IAPAndroid::copyUID(shownUserId); }

void UserProfileLayer::updateUIWhenNameChanged() {
  engine::Node* line = panel->getChildByName(kLineName);
  engine::Node* name = line == nullptr ? nullptr : line->getChildByName(kLabelName);
  // The cast also covers a missing row or label: it gives null and the text step is skipped, while
  // the menu is still told.
  if (auto* text = dynamic_cast<engine::Label*>(name)) {
    text->setString(UserManager::getInstance()->getUserName());
    // Two quick dips to 0.9 over 0.5 s draw the eye to the new name and end at full size.
    text->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.125f, 0.9f), engine::ScaleTo::create(0.125f, 1.0f),
        engine::ScaleTo::create(0.125f, 0.9f), engine::ScaleTo::create(0.125f, 1.0f)));
  }
  // Works just when the layer is a direct child of the main menu; under another parent the cast
  // gives null and nothing is passed on.
  if (auto* menu = dynamic_cast<MainMenuScene*>(getParent())) menu->updateUIWhenNameChanged();
}

void UserProfileLayer::updateUIWhenAvatarChanged() {
  if (avatarBorder != nullptr) {
    // The old avatar must go first, or the new one would be stacked on it and the lookup by name
    // below could return the old picture.
    avatarBorder->removeAllChildrenWithCleanup(true);
    UserManager* user = UserManager::getInstance();
    // Uses a different mask frame from the one in build.
    GUIManager::addAvatar(avatarBorder, user->getAvatar(), user->getFacebookID(), kRefreshMaskFrame);
    // Takes a fixed 0.05 off the scale, not a percentage: 0.80 becomes 0.75. The avatar was just
    // created, so repeated changes don't shrink it further.
    if (engine::Node* avatar = avatarBorder->getChildByName(GUIManager::kAvatar))
      avatar->setScale(avatar->getScale() - 0.05f);
  }
  // Also reached when there is no border here, so the menu's own avatar is refreshed either way.
  if (auto* menu = dynamic_cast<MainMenuScene*>(getParent())) menu->updateUIWhenAvatarChanged();
}
