// MainMenuSceneLeaderboard.cpp - the main menu's leaderboard panel: the title, the list of the cached
// classic-score or money leaderboard, and the two tabs that switch between them.
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/SoundManager.h"
#include "menus/MainMenuScene.h"
#include "voq_lib/VOQButton.h"

namespace {

// Shows the player rankings and lets two tabs choose between score and money.
// isMoneyLeaderboardSelected ties it together: a tab click sets it, then title, rows and tab
// pictures are redrawn from it. buildLeaderboard creates the named nodes, and later calls find
// them again by name and skip those that are absent. Rows are not updated in place but thrown away
// and made anew on each refresh.
constexpr const char* kTitleFont = "fonts/UVNNhanNang.ttf";
constexpr const char* kRowFont = "fonts/tahomabd.ttf";
constexpr const char* kSelectedTab = "checked_top_checkbox.png";
constexpr const char* kUnselectedTab = "disable_top_checkbox.png";
const engine::Color3B kSelectedTitle(224, 255, 208);
const engine::Color3B kUnselectedTitle(72, 197, 26);
const engine::Color4B kRowText(7, 129, 9, 255);
constexpr float kListWidth = 419;
constexpr float kListHeight = 312;
constexpr float kTabTitleX = 89;
// The title ribbon's folded end at each side, and the room a title keeps from it.
constexpr float kRibbonEnd = 24;
constexpr float kTitleMargin = 6;

std::string titleKey(bool money) {
  return money ? "STR_MM_MONEY_LEADERBOARD_TITLE" : "STR_MM_SCORE_LEADERBOARD_TITLE";
}

// Returns null without logging; buildLeaderboard tests both tabs together and logs once.
VOQButton* makeTab(const char* frame, const char* key, const engine::Color3B& colour) {
  VOQButton* tab = VOQButton::create(frame, "", "", engine::ui::TextureResType::PLIST);
  if (tab == nullptr) return nullptr;
  tab->setPressedActionEnabled(true);
  tab->setTitleFontName(kTitleFont);
  tab->setTitleFontSize(18);
  tab->setTitleText(LanguageManager::getInstance()->getStringForKey(key));
  tab->setTitleColor(colour);
  if (engine::Label* title = tab->getTitleRenderer()) title->setPositionX(kTabTitleX);
  return tab;
}

// Accepts null, so paintTabs can pass on the result of a name lookup unchecked.
void paintTab(engine::ui::Button* tab, bool selected) {
  if (tab == nullptr) return;
  tab->loadTextureNormal(selected ? kSelectedTab : kUnselectedTab, engine::ui::TextureResType::PLIST);
  tab->setTitleColor(selected ? kSelectedTitle : kUnselectedTitle);
  // Set again after the new picture and colour, so the title ends at the same x as in makeTab
  // whatever the swap did to its layout.
  if (engine::Label* title = tab->getTitleRenderer()) title->setPositionX(kTabTitleX);
}

}  // namespace

// The title and tabs are first made in the classic look, which matches the flag's initial value of
// false. The title is optional, but without a list the method ends, as the tabs would have nothing
// to switch.
void MainMenuScene::buildLeaderboard() {
  const float ox = visibleOrigin.x;
  if (engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("leaderboard_title.png")) {
    const engine::Size size = title->getContentSize();
    title->setName(kLeaderboardTitle);
    title->setPosition(engine::Vec2(ox + size.width / 2 - 22, 591));
    addChild(title, kLeaderboardZ);
    if (engine::Label* label = engine::Label::createWithTTF(
            LanguageManager::getInstance()->getStringForKey(titleKey(false)), kTitleFont, 32)) {
      label->setName(kLeaderboardTitleLabel);
      label->setTextColor(kRowText);
      // The text is centred here, so the room to its right counts twice. For a picture 500 wide
      // the limit below is 2 * (500 - 24 - 6 - 258.5) = 423.
      label->setPosition(engine::Vec2(258.5f, size.height - 50));
      // A title longer than the ribbon's body (to the right of its centre) is drawn smaller.
      label->setShrinkToWidth(2 * (size.width - kRibbonEnd - kTitleMargin - 258.5f));
      title->addChild(label);
    }
    addLightSweep(title, "leaderboard_title.png", {1, 2, false, 5, 3, 5});
  } else {
    engine::log("MainMenuScene: no leaderboard title picture");
  }

  engine::ui::ListView* list = engine::ui::ListView::create();
  if (list == nullptr) return;
  list->setName(kLeaderboardList);
  list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  list->setContentSize(engine::Size(kListWidth, kListHeight));
  list->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // The list is anchored at its centre: its left edge lies 22 outside the visible area, and it
  // spans y 240 to 552.
  list->setPosition(engine::Vec2(ox + kListWidth / 2 - 22, 396));
  list->setTouchEnabled(true);
  list->setScrollBarEnabled(false);
  list->setBounceEnabled(true);
  // A negative margin makes neighbouring rows overlap by 5.
  list->setItemsMargin(-5);
  addChild(list, kLeaderboardZ);
  // Must follow setName and addChild, because the refresh looks the list up by name among the
  // scene's children.
  refreshLeaderboardList();

  VOQButton* classic = makeTab(kSelectedTab, "STR_CLASSIC_TOP_TITLE", kSelectedTitle);
  VOQButton* money = makeTab(kUnselectedTab, "STR_MONEY_TOP_TITLE", kUnselectedTitle);
  // The tabs are added as a pair or not at all; without them the list stays on the classic
  // ranking.
  if (classic == nullptr || money == nullptr) {
    engine::log("MainMenuScene: no leaderboard tab picture");
    return;
  }
  const engine::Size tab = classic->getContentSize();
  classic->setName(kClassicTab);
  // Hangs the tabs below the list. For a tab 40 high the centre is at 396 - 156 - 28 = 212, so its
  // top edge is 8 under the list.
  classic->setPosition(
      engine::Vec2(ox + 0.6f * tab.width, list->getPositionY() - 0.5f * kListHeight - 0.7f * tab.height));
  money->setName(kMoneyTab);
  // The second tab is placed from the first, 1.1 tab widths to the right, leaving a tenth of a
  // width between them.
  money->setPosition(classic->getPosition() + engine::Vec2(1.1f * tab.width, 0));
  classic->addClickEventListener([this](engine::Ref*) { onLeaderboardTabClicked(false); });
  money->addClickEventListener([this](engine::Ref*) { onLeaderboardTabClicked(true); });
  addChild(classic, kLeaderboardZ);
  addChild(money, kLeaderboardZ);
}

// The flag has to be set before the two calls, since both read it. A click on the tab already
// selected goes the same way, so it rebuilds the rows and scrolls back to the top.
void MainMenuScene::onLeaderboardTabClicked(bool moneyTab) {
  SoundManager::playClickEffect();
  isMoneyLeaderboardSelected = moneyTab;
  refreshLeaderboardList();
  paintTabs();
}

// The two calls get opposite values of one flag, so the tabs cannot both look selected.
void MainMenuScene::paintTabs() {
  paintTab(getChildByName<engine::ui::Button>(kClassicTab), !isMoneyLeaderboardSelected);
  paintTab(getChildByName<engine::ui::Button>(kMoneyTab), isMoneyLeaderboardSelected);
}

// Redraws title and rows for the current flag, and so can be called whenever the language, the
// entries or the selection has changed. It does not touch the tabs; paintTabs does that.
void MainMenuScene::refreshLeaderboardList() {
  LeaderboardManager* boards = LeaderboardManager::getInstance();
  // Held as a local vector, so the rows are built from one unchanging set of entries. If it is
  // empty, the list is cleared and stays empty.
  const std::vector<CommonUserInfor> entries = isMoneyLeaderboardSelected
                                                   ? boards->getMoneyLeaderboardUsers()
                                                   : boards->getClassicScoreLeaderboardUsers();
  if (engine::Node* title = getChildByName(kLeaderboardTitle)) {
    if (auto* label = title->getChildByName<engine::Label>(kLeaderboardTitleLabel))
      label->setString(LanguageManager::getInstance()->getStringForKey(titleKey(isMoneyLeaderboardSelected)));
  }
  auto* list = getChildByName<engine::ui::ListView>(kLeaderboardList);
  if (list == nullptr) return;
  // Every row from the selected list, so no row of the other list is left over and none is missing.
  list->removeAllItems();
  for (std::size_t i = 0; i < entries.size(); ++i) addLeaderboardRow(list, static_cast<int>(i), entries[i]);
  // The new rows may be fewer than the old ones, so the view starts again from rank 1 instead of
  // keeping its scroll position.
  list->jumpToTop();
}

// Builds one row and appends it, so callers must go through the entries in rank order. Avatar,
// texts and medal are each optional: if one cannot be made, the row is added without it.
void MainMenuScene::addLeaderboardRow(engine::ui::ListView* list, int index, const CommonUserInfor& entry) {
  auto* row = engine::ui::Button::create("leaderboard_item.png", "leaderboard_item.png",
                                         "leaderboard_item.png", engine::ui::TextureResType::PLIST);
  // A skipped row does not shift the ranks after it, because they come from the index and not from
  // the number of rows in the list.
  if (row == nullptr) {
    engine::log("MainMenuScene: no leaderboard row picture");
    return;
  }
  // Gives item0, item1 and so on, counted from zero, while the rank shown starts at 1.
  row->setName(kRowPrefix + std::to_string(index));
  // Lets a touch that begins on a row carry on to what lies beneath instead of ending there.
  row->setSwallowTouches(false);
  const float H = row->getContentSize().height;

  if (engine::Sprite* avatarBg = engine::Sprite::createWithSpriteFrameName("leaderboard_item_avatar.png")) {
    avatarBg->setName(kAvatarBg);
    avatarBg->setPosition(engine::Vec2(100, H - 34));
    row->addChild(avatarBg);
    if (engine::Sprite* border = engine::Sprite::createWithSpriteFrameName("ld_avatar_border.png")) {
      const engine::Size bg = avatarBg->getContentSize();
      border->setName(kAvatarBorder);
      border->setPosition(engine::Vec2(bg.width / 2, bg.height / 2));
      avatarBg->addChild(border);
      // The avatar is attached to the border and not to the row, so it takes its place from the
      // border.
      GUIManager::addAvatar(border, entry.avatar, entry.socialId, "leaderboard_item_avatar.png");
    }
  }
  if (engine::Label* name = engine::Label::createWithTTF(entry.name, kRowFont, 18)) {
    name->setName(kRowPlayerName);
    name->setTextColor(kRowText);
    name->setPosition(engine::Vec2(260, H - 18));
    row->addChild(name);
  }
  // Must match the list the entry came from; refreshLeaderboardList picks that list by the same
  // flag in the same pass. Both kinds of value go through the same money formatting.
  const int64_t value = isMoneyLeaderboardSelected ? entry.money : entry.score;
  if (engine::Label* score =
          engine::Label::createWithTTF(HelperManager::convertMoneyIntToString(value), kRowFont, 16)) {
    score->setName(kRowPlayerScore);
    score->enableItalics();
    score->setTextColor(kRowText);
    score->setPosition(engine::Vec2(260, H - 44));
    row->addChild(score);
  }
  if (engine::Label* rank = engine::Label::createWithTTF(std::to_string(index + 1), kTitleFont, 35)) {
    rank->setName(kRowRank);
    rank->enableItalics();
    rank->enableBold();
    rank->setTextColor(kRowText);
    rank->setPosition(engine::Vec2(40, H / 2));
    row->addChild(rank);
  }
  static constexpr const char* kMedals[3] = {"1st.png", "2nd.png", "3rd.png"};
  // Indexes 0 to 2 get a medal. It is added after the rank number at the same x, so it is drawn
  // over it; if the picture is missing, the number still shows the place.
  if (index < 3) {
    if (engine::Sprite* medal = engine::Sprite::createWithSpriteFrameName(kMedals[index])) {
      medal->setName(kRowMedal);
      medal->setPosition(engine::Vec2(40, H - 32.5f));
      row->addChild(medal);
    }
  }
  list->pushBackCustomItem(row);
}
