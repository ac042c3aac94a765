// MainMenuSceneRefresh.cpp - the main menu's refreshes other screens call, the ad reward, the chat
// lines, the player's analytics properties and the edit-box callbacks.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "manager/AdsManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/ToastLayer.h"
#include "utils/SaturatingAdd.h"

namespace {

// Brings the main menu's nodes up to date, looking each one up by name on every call. The profile
// refreshes read the value UserManager holds at that moment, so a caller stores the new value
// first and refreshes second; the ad reward below follows that order itself. Where a node is
// absent, a refresh returns or skips that part, so one call can serve a menu that is only partly
// built. The other methods hand a snapshot of the profile to the event logger and switch the
// banner around text entry.
std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

// Twice: up to 1.2 and back, 0.125 s each.
void pulse(engine::Node* node) {
  node->runAction(engine::Repeat::create(
      engine::Sequence::create(engine::ScaleTo::create(0.125f, 1.2f), engine::ScaleTo::create(0.125f, 1.0f)),
      2));
}

// A null node or one that is not a Label makes the cast give null and nothing happens.
// updateUIWhenLanguageChanged relies on this when it passes getChildByName results straight in.
void setLabel(engine::Node* node, const std::string& shown) {
  if (auto* label = dynamic_cast<engine::Label*>(node)) label->setString(shown);
}

// Pads to at least two digits: 7 gives "07" and 123 stays "123". The longest 32-bit value,
// -2147483648, takes 11 characters and the terminator, so it fits the 16 bytes.
std::string countText(int count) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", count);
  return buffer;
}

std::string numberProperty(int64_t value) { return "u_" + std::to_string(value); }

}  // namespace

void MainMenuScene::updateUIWhenNameChanged() {
  engine::Node* panel = getChildByName(kUserInfo);
  engine::Node* label = panel != nullptr ? panel->getChildByName(kNameLabel) : nullptr;
  if (label == nullptr) return;
  setLabel(label,
           HelperManager::shortenUTF8String(UserManager::getInstance()->getUserName(), kShownNameLength));
}

// Shows the stored balance, so the new amount must be in UserManager before this is called. The
// label is checked before pulse, which dereferences its node without a test.
void MainMenuScene::updateUIWhenMoneyChanged() {
  engine::Node* panel = getChildByName(kUserInfo);
  engine::Node* label = panel != nullptr ? panel->getChildByName(kMoneyLabel) : nullptr;
  if (label == nullptr) return;
  pulse(label);
  setLabel(label, HelperManager::convertMoneyIntToStringKMB(UserManager::getInstance()->getMoney()));
}

// The flags choose which counters to refresh: (true, false, true) updates the hint and adding-time
// labels and leaves the shuffle label as it is. A label that is not found is skipped alone, so the
// ones after it are still handled.
void MainMenuScene::updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool addingTime) {
  engine::Node* panel = getChildByName(kUserInfo);
  if (panel == nullptr) return;
  UserManager* user = UserManager::getInstance();
  struct Counter {
    bool wanted;
    const char* label;
    int count;
    const char* icon;
  };
  // Each row ties a flag to its label name, count and icon. The counts are read for all three
  // items whatever the flags say; the loop then drops the rows that were not asked for.
  const Counter counters[3] = {
      {hint, kHintLabel, user->getHintItemNum(), "gs/hint_button.png"},
      {shuffle, kShuffleLabel, user->getShuffleItemNum(), "gs/shuffle_button.png"},
      {addingTime, kAddingTimeLabel, user->getAddingTimeItemNum(), "gs/addingTime_button.png"},
  };
  for (const Counter& c : counters) {
    if (!c.wanted) continue;
    engine::Node* label = panel->getChildByName(c.label);
    if (label == nullptr) continue;
    setLabel(label, countText(c.count));
    pulse(label);
    flySupportItemIcons(label, c.icon);
  }
}

void MainMenuScene::updateUIWhenAvatarChanged() {
  engine::Node* panel = getChildByName(kUserInfo);
  engine::Node* avatarBg = panel != nullptr ? panel->getChildByName(kAvatarBg) : nullptr;
  engine::Node* border = avatarBg != nullptr ? avatarBg->getChildByName(kAvatarBorder) : nullptr;
  if (border == nullptr) return;
  // Cleared before addAvatar is handed the same border, so that nothing of the former picture is
  // left there with the new one.
  if (!border->getChildren().empty()) border->removeAllChildrenWithCleanup(true);
  UserManager* user = UserManager::getInstance();
  GUIManager::addAvatar(border, user->getAvatar(), user->getFacebookID(), "user_avatar.png");
}

void MainMenuScene::updateUIWhenLanguageChanged() {
  for (int i = 0; i < kModeButtonCount; ++i) {
    // kModeButtonNames and kModeButtonKeys are read with the same index, so their entries must
    // stay in the same order and number at least kModeButtonCount.
    engine::Node* button = getChildByName(kModeButtonNames[i]);
    if (button != nullptr) setLabel(button->getChildByName(kMenuLabel), text(kModeButtonKeys[i]));
  }
  if (engine::Node* title = getChildByName(kLeaderboardTitle)) {
    // The title follows isMoneyLeaderboardSelected, so a language change keeps naming the board
    // that is selected and does not fall back to a default one.
    setLabel(title->getChildByName(kLeaderboardTitleLabel),
             text(isMoneyLeaderboardSelected ? "STR_MM_MONEY_LEADERBOARD_TITLE"
                                             : "STR_MM_SCORE_LEADERBOARD_TITLE"));
  }
  if (engine::Node* chat = getChildByName(kChatLayer)) {
    if (auto* send = chat->getDescendantByName<engine::ui::Button>(kSendButton))
      send->setTitleText(text("STR_SEND_BUTTON"));
  }
  const std::pair<const char*, const char*> tabs[2] = {{kClassicTab, "STR_CLASSIC_TOP_TITLE"},
                                                       {kMoneyTab, "STR_MONEY_TOP_TITLE"}};
  for (const auto& [name, key] : tabs) {
    auto* tab = getChildByName<engine::ui::Button>(name);
    if (tab == nullptr) continue;
    tab->setTitleText(text(key));
    // Set after the new text, so the x of 89 holds whatever the button did to its title while
    // taking the text.
    if (engine::Label* title = tab->getTitleRenderer()) title->setPositionX(89);
  }
}

void MainMenuScene::updateUIWhenAdsShowSuccess(int kind) {
  // Only the menu's own ad button asks, always for kind 0.
  if (kind != 0) return;
  const std::string message = TextFormat::format(text("STR_ADS_REWARD_MONEY_TYPE"), kAdsRewardMoney);
  // The toast is optional: when none is made, the reward below is still credited and saved.
  if (ToastLayer* toast =
          ToastLayer::createToastLayer(this, message, ToastLayer::TOAST_GREEN, ToastLayer::TOAST_TOP_CENTER))
    addChild(toast, kRewardToastZ);
  UserManager* user = UserManager::getInstance();
  // saturatingAdd keeps a balance near the type's limit from overflowing. The save has to come
  // before updateUIWhenMoneyChanged, which reads the balance back from UserManager.
  user->setMoney(saturatingAdd(user->getMoney(), kAdsRewardMoney), UserManager::SAVE_LOCAL_AND_SERVER);
  updateUIWhenMoneyChanged();
}

// Collects everything in one map and sends it with a single call. The name and the two ids go as
// they are, while the numbers pass through numberProperty, so level 12 is sent as "u_12". The map
// keys are the names the logger receives; changing one reports the value under a different
// property.
void MainMenuScene::setUserProperties() {
  UserManager* user = UserManager::getInstance();
  engine::ValueMap properties;
  properties["uname"] = engine::Value(user->getUserName());
  properties["uid"] = engine::Value(user->getUserID());
  properties["score"] = engine::Value(numberProperty(user->getScore()));
  properties["fbid"] = engine::Value(user->getFacebookID());
  properties["money"] = engine::Value(numberProperty(user->getMoney()));
  properties["time_item_num"] = engine::Value(numberProperty(user->getAddingTimeItemNum()));
  properties["hint_item_num"] = engine::Value(numberProperty(user->getHintItemNum()));
  properties["shuffle_item_num"] = engine::Value(numberProperty(user->getShuffleItemNum()));
  properties["current_level"] = engine::Value(numberProperty(user->getCurrentLevel()));
  properties["current_score"] = engine::Value(numberProperty(user->getCurrentScore()));
  EventLoggerManager::getInstance()->setUserProperties(properties);
}

// Forms a pair with editBoxEditingDidEnd, which asks for the banner again; a change to one needs
// the matching change in the other.
void MainMenuScene::editBoxEditingDidBegin(engine::ui::EditBox*) {
  AdsManager::getInstance()->HideBannerAds();
}

void MainMenuScene::editBoxEditingDidEnd(engine::ui::EditBox*) {
  AdsManager::getInstance()->ShowBannerAds(1);
}

// This callback and the two after it only write to the log, so ending, changing or returning from
// the text has no further effect on the menu here.
void MainMenuScene::editBoxEditingDidEndWithAction(engine::ui::EditBox*,
                                                   engine::ui::EditBoxDelegate::EditBoxEndAction) {
  engine::log("editBoxEditingDidEndWithAction");
}

void MainMenuScene::editBoxTextChanged(engine::ui::EditBox*, const std::string&) {
  engine::log("editBoxTextChanged");
}

void MainMenuScene::editBoxReturn(engine::ui::EditBox*) { engine::log("editBoxReturn"); }
