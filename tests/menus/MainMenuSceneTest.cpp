// MainMenuSceneTest.cpp - the main menu as the player meets it: its tree, the two start-up checks,
// every button, the leaderboard tabs, the refreshes other screens call and the ad reward.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classic/ClassicGameScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/TextFormat.h"
#include "menus/AboutLayer.h"
#include "menus/AchievementLayer.h"
#include "menus/ChatLayer.h"
#include "menus/MainMenuScene.h"
#include "menus/RenamingPopup.h"
#include "menus/UserProfileLayer.h"
#include "services/admob/AdMob.h"
#include "services/admob/RewardedVideo.h"
#include "ui/AdsLayer.h"
#include "ui/CommonPopup.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"
#include "ui/ToastLayer.h"
#include "ui/UiTest.h"
#include "versus/BetMoneyPopup.h"
#include "versus/MatchStake.h"

namespace admob = services::admob;

namespace {

using M = MainMenuScene;

// Drives the real main menu scene headlessly and checks its nodes, texts, z-orders, popups,
// sounds, saved profile and analytics. A test first puts the profile, network, leaderboard or chat
// into the wanted state, because the menu reads them while it is built. It then opens the menu,
// taps buttons by node name, steps the clock and looks at the node tree again. The fixture owns
// the leaderboard, chat and ad managers and fixes the random seed; their set-up and tear-down
// order matters, since scenes use them. Tests that loop over a table open a new menu for each row
// or, for the back key, reuse one.
class MainMenuSceneTest : public uitest::UiTest {
 protected:
  // The base fixture comes first, then the three managers, so they exist before a scene is shown.
  // The ad behaviour is put back to its default, so a test that wants a filled or rewarded ad has
  // to ask for it. The fixed seed makes the menu's random choices the same on each run.
  void SetUp() override {
    UiTest::SetUp();
    leaderboards_.emplace();
    chat_.emplace();
    ads_.emplace();
    admob::setStandInBehaviour(admob::StandInBehaviour());
    engine::seedRandom(11);
  }
  // Takes things down in roughly the reverse order of their use. The director drops its scenes
  // first, while the managers they talk to still exist. Ad work that is still pending is drained
  // before the ads manager goes, and the rewarded video is destroyed before AdMob itself is
  // terminated. The base fixture goes last.
  void TearDown() override {
    engine::Director::getInstance()->resetForTests();
    admob::drainForTesting();
    ads_.reset();
    admob::rewarded_video::Destroy();
    admob::Terminate();
    admob::setStandInBehaviour(admob::StandInBehaviour());
    chat_.reset();
    leaderboards_.reset();
    UiTest::TearDown();
  }

  // A player who has a name, so no first-run popup covers the menu.
  M* openMenu(const std::string& name = "Tester") {
    // The name must be stored before the scene is shown, because the menu decides during its build
    // whether to ask for one.
    UserManager::getInstance()->setUserName(name, UserManager::SAVE_LOCAL);
    return show<M>();
  }

  // The first child of the menu of that type, with its z-order.
  template <class T>
  static T* childOf(engine::Node* parent, int* z = nullptr) {
    // Looks only at direct children, not deeper. The z-order is written only on a match, so a
    // caller that starts with -1 still holds -1 when nothing was found.
    for (engine::Node* child : parent->getChildren()) {
      if (auto* found = dynamic_cast<T*>(child)) {
        if (z != nullptr) *z = child->getLocalZOrder();
        return found;
      }
    }
    return nullptr;
  }
  static std::string popupText(CommonPopup* popup) {
    // Follows the fixed path from popup to background to content label. A content node that is
    // missing or is not a rich text gives an empty string, which then fails the caller's
    // comparison instead of crashing.
    auto* rich = dynamic_cast<engine::ui::RichText*>(
        popup->getChildByName(CommonPopup::kBackground)->getChildByName(CommonPopup::kContentLabel));
    if (rich == nullptr) return "";
    // The rich text is laid out here so that the plain text read next is that of the finished
    // lines.
    rich->formatText();
    // Without blanks: a wrapped line drops the blank it broke at.
    std::string text = rich->getPlainText();
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  }
  // Returns null when the scene now running is of another type, so it serves both as a check and
  // as a way to reach the scene.
  template <class T>
  static T* running() {
    return dynamic_cast<T*>(engine::Director::getInstance()->getRunningScene());
  }
  // Reads the text in whatever language is current at the call, so after a switch to "vi" it
  // returns the Vietnamese text.
  static std::string en(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }
  // Expected texts go through the same blank removal as popupText, otherwise the two sides could
  // differ only by where a line wrapped.
  static std::string noBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  }

  // Builds the JSON array that the leaderboard manager parses; `number` is the key under which the
  // value is stored. For Ann with 900 and "score" it gives
  // [{"name":"Ann","avatar":"0|2","score":900}], and no players give []. Names are pasted in
  // unescaped, so they must not contain quotes or backslashes.
  static std::string board(const std::vector<std::pair<std::string, int64_t>>& players, const char* number) {
    std::string json = "[";
    for (std::size_t i = 0; i < players.size(); ++i) {
      if (i > 0) json += ",";
      json += R"({"name":")" + players[i].first + R"(","avatar":"0|2",")" + number +
              "\":" + std::to_string(players[i].second) + "}";
    }
    return json + "]";
  }
  // Flattens each visible row into one string such as "item0 1 Bo 1.234.567 medal", so that order,
  // node name, rank, player, value and medal are compared in one go. A missing label shows up as
  // "?". The result is empty both when the list is not there and when it has no rows.
  std::vector<std::string> rowNames() {
    std::vector<std::string> names;
    auto* list = find<engine::ui::ListView>(M::kLeaderboardList);
    if (list == nullptr) return names;
    for (engine::ui::Widget* row : list->getItems()) {
      auto* name = row->getChildByName<engine::Label>(M::kRowPlayerName);
      auto* value = row->getChildByName<engine::Label>(M::kRowPlayerScore);
      auto* rank = row->getChildByName<engine::Label>(M::kRowRank);
      names.push_back(row->getName() + " " + (rank ? rank->getString() : "?") + " " +
                      (name ? name->getString() : "?") + " " + (value ? value->getString() : "?") +
                      (row->getChildByName(M::kRowMedal) ? " medal" : ""));
    }
    return names;
  }
  // Folds the analytics log into its final state: records are walked in order, so a property sent
  // twice keeps its last value.
  static std::map<std::string, std::string> userProperties() {
    std::map<std::string, std::string> out;
    for (const auto& record : services::analytics::recorded())
      if (record.kind == services::analytics::Record::kUserProperty) out[record.name] = record.value;
    return out;
  }
  // Alternates between finishing pending ad work and running a frame. Several rounds are needed
  // because a result handled in one frame can start further ad work, which only the next drain
  // completes.
  void settleAds() {
    for (int i = 0; i < 4; ++i) {
      admob::drainForTesting();
      step(uitest::kFrame);
    }
  }

  // Optionals let SetUp create the instances after the base fixture and TearDown destroy them in a
  // chosen order. They also let a test swap in a fresh manager halfway, as the leaderboard tab
  // test does.
  std::optional<ScopedInstance<LeaderboardManager>> leaderboards_;
  std::optional<ScopedInstance<ChatManager>> chat_;
  std::optional<ScopedInstance<AdsManager>> ads_;
};

TEST_F(MainMenuSceneTest, EveryNamedNodeIsBuiltInPlace) {
  M* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  struct Top {
    const char* name;
    int z;
  };
  // Pairs each top-level node with its z-order. The chat button has the highest value here, so it
  // stays above the other buttons.
  const Top tops[] = {{M::kUserInfo, 3},          {M::kLeaderboardTitle, 4}, {M::kLeaderboardList, 4},
                      {M::kClassicTab, 4},        {M::kMoneyTab, 4},         {M::kStoreButton, 6},
                      {M::kSoloScoreButton, 6},   {M::kSoloTimeButton, 6},   {M::kClassicButton, 6},
                      {M::kAdMoneyButton, 6},     {M::kAboutButton, 6},      {M::kSettingsButton, 6},
                      {M::kAchievementButton, 6}, {M::kChatButton, 9}};
  for (const Top& t : tops) {
    SCOPED_TRACE(t.name);
    engine::Node* node = menu->getChildByName(t.name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getLocalZOrder(), t.z);
  }
  engine::Node* panel = menu->getChildByName(M::kUserInfo);
  for (const char* child : {M::kAvatarBg, M::kNameLabel, M::kMoneyLabel, M::kScoreLabel, M::kHintLabel,
                            M::kShuffleLabel, M::kAddingTimeLabel}) {
    SCOPED_TRACE(child);
    EXPECT_NE(panel->getChildByName(child), nullptr);
  }
  EXPECT_NE(panel->getChildByName(M::kAvatarBg)->getChildByName(M::kAvatarBorder), nullptr);
  EXPECT_EQ(textOf(M::kNameLabel), "Tester");
  EXPECT_EQ(textOf(M::kMoneyLabel),
            HelperManager::convertMoneyIntToStringKMB(UserManager::getInstance()->getMoney()));
  // Counters are padded to two digits: the starting stock reads "03", while a three-digit number
  // is shown in full.
  EXPECT_EQ(textOf(M::kHintLabel), "03");
  EXPECT_EQ(textOf(M::kLeaderboardTitleLabel), en("STR_MM_SCORE_LEADERBOARD_TITLE"));
  EXPECT_NE(menu->getChildByName(M::kLeaderboardTitle)->getChildByName(M::kClipper), nullptr);

  // The user panel sits in the top-left corner of the visible area.
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  const engine::Size ps = panel->getContentSize();
  // The position is the panel's centre, so half its size separates it from the left and top edges.
  // The visible origin is added because the visible area need not start at zero.
  EXPECT_FLOAT_EQ(panel->getPositionX(), origin.x + ps.width / 2);
  EXPECT_FLOAT_EQ(panel->getPositionY(), origin.y + visible.height - ps.height / 2);

  // The four mode buttons zigzag: x alternates between 721.5 and 810.5 while y drops by 80 each
  // time. The entries follow the order of kModeButtonNames.
  const engine::Vec2 places[4] = {{721.5f, 541.5f}, {810.5f, 461.5f}, {721.5f, 381.5f}, {810.5f, 301.5f}};
  for (int i = 0; i < M::kModeButtonCount; ++i) {
    SCOPED_TRACE(M::kModeButtonNames[i]);
    engine::Node* button = menu->getChildByName(M::kModeButtonNames[i]);
    EXPECT_EQ(button->getPosition(), places[i]);
    auto* label = button->getChildByName<engine::Label>(M::kMenuLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), en(M::kModeButtonKeys[i]));
    EXPECT_NE(button->getChildByName(M::kClipper), nullptr);
  }
  // The settings button left of the about button, the achievements left of the settings.
  engine::Node* about = menu->getChildByName(M::kAboutButton);
  engine::Node* settings = menu->getChildByName(M::kSettingsButton);
  engine::Node* achievements = menu->getChildByName(M::kAchievementButton);
  // Both gaps are 1.1 times the width of the settings button, so the achievement button is placed
  // from the settings button's width and not from its own.
  EXPECT_FLOAT_EQ(settings->getPositionX(), about->getPositionX() - 1.1f * settings->getContentSize().width);
  EXPECT_FLOAT_EQ(achievements->getPositionX(),
                  settings->getPositionX() - 1.1f * settings->getContentSize().width);
  // The red dot is compared with the manager's answer rather than with a fixed value, so the check
  // holds whatever achievements the profile has.
  EXPECT_EQ(achievements->getChildByName(M::kRedDot)->isVisible(),
            AchievementManager::getInstance()->hasAchievementComplete());

  // The chat button shows 1 s after the build; the glow points start falling every 0.5 s.
  EXPECT_FALSE(shown(M::kChatButton));
  EXPECT_FALSE(ChatManager::getInstance()->getChatLayerVisible());
  // Just past the one-second delay, so the button's appearance is not tested on the exact frame
  // where it happens.
  step(1.05);
  EXPECT_TRUE(shown(M::kChatButton));
  // Now about 5.05 s after the build. One glow point every 0.5 s makes roughly 10, and the bounds
  // of 9 and 11 leave room for one frame of rounding either way.
  step(4.0);
  int leaves = 0;
  for (engine::Node* child : menu->getChildren()) {
    if (child->getName() != M::kLeafName) continue;
    ++leaves;
    // Glow points may lie anywhere from behind the menu's nodes to above its chat button, which is
    // at 9.
    EXPECT_GE(child->getLocalZOrder(), 0);
    EXPECT_LE(child->getLocalZOrder(), 11);
  }
  EXPECT_GE(leaves, 9);
  EXPECT_LE(leaves, 11);
}

TEST_F(MainMenuSceneTest, OnlyTheExactNameNONAMEAsksForANameAndTheRenamingSendsTheProperties) {
  struct Case {
    const char* name;
    bool asks;
  };
  // Only the exact spelling counts as having no name: lower case or a trailing blank makes it an
  // ordinary name, which must be sent to analytics unchanged.
  const Case cases[] = {{"NONAME", true}, {"noname", false}, {"NONAME ", false}, {"Ann", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the "uname" sent in one row would still be in the log for the next one, and
    // the check that nothing was sent yet would have no meaning.
    services::analytics::clearRecorded();
    // The profile store refuses "NONAME" as a typed name, so the file stands for the first run.
    rapidjson::Document doc = UserManager::getInstance()->loadUserData();
    // The name is written straight into the saved document, and init() then reads it back, which
    // takes the same way as a start with such a file. The assertion after it makes sure the value
    // really arrived before the menu is built.
    doc["user"]["name"].SetString(c.name, doc.GetAllocator());
    UserManager::getInstance()->saveUserData(doc);
    ASSERT_TRUE(UserManager::getInstance()->init());
    ASSERT_EQ(UserManager::getInstance()->getUserName(), c.name);
    M* menu = show<M>();
    int z = 0;
    RenamingPopup* popup = childOf<RenamingPopup>(menu, &z);
    EXPECT_EQ(popup != nullptr, c.asks);
    if (!c.asks) {
      EXPECT_EQ(userProperties()["uname"], c.name);
      continue;
    }
    EXPECT_EQ(z, M::kRenamingZ);
    // On the first run the popup offers no way back, so the player has to pick a name.
    EXPECT_FALSE(shown(RenamingPopup::kBackButton));
    EXPECT_EQ(userProperties().count("uname"), 0u) << "sent only once a name is chosen";
    // Gives the popup time to finish opening before the text is set and the button tapped.
    step(1.0);
    find<engine::ui::EditBox>(RenamingPopup::kEditBox)->setText("Mira");
    ASSERT_TRUE(tap(RenamingPopup::kOkButton));
    step(uitest::kFrame);
    EXPECT_EQ(childOf<RenamingPopup>(menu), nullptr);
    // Confirming does three things: it closes the popup, sends the properties that were held back
    // and refreshes the name on the user panel.
    EXPECT_EQ(userProperties()["uname"], "Mira");
    EXPECT_EQ(textOf(M::kNameLabel), "Mira");
  }
}

TEST_F(MainMenuSceneTest, AStakeLeftAtRiskIsChargedOnceWithAPopup) {
  struct Case {
    const char* name;
    int64_t money, stake, after;
  };
  // The charge is limited to what the player owns: 1000 less 300 leaves 700, while 1000 less 1500
  // leaves 0 and not -500.
  const Case cases[] = {{"below the money", 1000, 300, 700},
                        {"equal to the money", 1000, 1000, 0},
                        {"above the money", 1000, 1500, 0},
                        {"nothing at risk", 1000, 0, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserManager* user = UserManager::getInstance();
    user->setMoney(c.money, UserManager::SAVE_LOCAL);
    // A stake of zero is never put at risk, so this row stands for a player whose last match ended
    // normally.
    if (c.stake > 0) {
      MatchStake::choose(c.stake);
      MatchStake::putAtRisk();
    }
    M* menu = openMenu();
    EXPECT_EQ(user->getMoney(), c.after);
    // The saved file is read as well as the live object, because a charge kept only in memory
    // would be lost at the next start.
    EXPECT_EQ(UserManager::getInstance()->loadUserData()["user"]["money"].GetInt64(), c.after);
    EXPECT_EQ(user->getStartGameFee(), 0);
    // Clearing the risk belongs to the charge itself; a stake left behind would be taken again
    // each time the menu opens.
    EXPECT_EQ(MatchStake::atRisk(), 0);
    int z = 0;
    CommonPopup* popup = childOf<CommonPopup>(menu, &z);
    ASSERT_EQ(popup != nullptr, c.stake > 0);
    if (popup == nullptr) continue;
    EXPECT_EQ(z, M::kPopupZ);
    // The message names the whole stake even if less was taken: with 1000 in hand and 1500 at risk
    // it speaks of 1500.
    EXPECT_EQ(popupText(popup),
              noBlanks(TextFormat::format(en("STR_SUBTRACT_MONEY_WHEN_EXIT_GAME"), c.stake)));
    // The exit button is hidden, so the notice can only be confirmed with OK.
    EXPECT_FALSE(popup->getChildByName(CommonPopup::kBackground)
                     ->getChildByName(CommonPopup::kExitButton)
                     ->isVisible());
    step(1.0);
    ASSERT_TRUE(tap(CommonPopup::kOkButton));
    EXPECT_EQ(childOf<CommonPopup>(menu), nullptr);
    EXPECT_EQ(textOf(M::kMoneyLabel), HelperManager::convertMoneyIntToStringKMB(c.after));
    // The next visit has nothing left to charge.
    M* again = openMenu();
    // A second menu built on the same profile shows no popup and leaves the money alone, which
    // proves that the charge is made once.
    EXPECT_EQ(childOf<CommonPopup>(again), nullptr);
    EXPECT_EQ(user->getMoney(), c.after);
  }
}

TEST_F(MainMenuSceneTest, ModeButtonsByMoneyAndNetwork) {
  enum class Opens { CANNOT_START, NO_NETWORK, STAKE, SHOP, LEVEL, CONTINUE };
  struct Case {
    const char* button;
    int64_t money;
    bool connected;
    int level;
    Opens opens;
  };
  // The limit for solo play is 1000: 999 is refused and 1000 is enough. Money is tested before the
  // network, so 500 without a connection gives the money message and not the network one. The shop
  // and the classic mode need neither, and a saved level above 0 turns the classic start into a
  // question about continuing.
  const Case cases[] = {
      {M::kSoloScoreButton, 999, true, 0, Opens::CANNOT_START},
      {M::kSoloTimeButton, 999, true, 0, Opens::CANNOT_START},
      {M::kSoloScoreButton, 500, false, 0, Opens::CANNOT_START},
      {M::kSoloTimeButton, 999, false, 0, Opens::CANNOT_START},
      {M::kSoloScoreButton, 1000, false, 0, Opens::NO_NETWORK},
      {M::kSoloTimeButton, 1000, false, 0, Opens::NO_NETWORK},
      {M::kSoloScoreButton, 1000, true, 0, Opens::STAKE},
      {M::kSoloTimeButton, 1000, true, 0, Opens::STAKE},
      {M::kStoreButton, 0, false, 0, Opens::SHOP},
      {M::kClassicButton, 0, false, 0, Opens::LEVEL},
      {M::kClassicButton, 0, false, 3, Opens::CONTINUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " money " + std::to_string(c.money) +
                 (c.connected ? " connected" : " offline"));
    UserManager::getInstance()->setMoney(c.money, UserManager::SAVE_LOCAL);
    UserManager::getInstance()->setCurrentLevel(c.level);
    setNetworkAvailable(c.connected);
    M* menu = openMenu();
    // Makes sure the faked network state reaches the check that scenes use; otherwise the offline
    // rows would prove nothing.
    ASSERT_EQ(BaseScene::isInternetConnected(), c.connected);
    ASSERT_TRUE(tap(c.button));
    step(uitest::kFrame);
    // Starts at a value that matches none of the expected z-orders, so a child that was not found
    // cannot pass the z check by chance.
    int z = -1;
    switch (c.opens) {
      case Opens::CANNOT_START:
      case Opens::NO_NETWORK: {
        CommonPopup* popup = childOf<CommonPopup>(menu, &z);
        ASSERT_NE(popup, nullptr);
        const bool money = c.opens == Opens::CANNOT_START;
        EXPECT_EQ(popupText(popup),
                  noBlanks(en(money ? "STR_CANNOT_START_GAME" : "STR_PLEASE_ENABLE_INTERNET")));
        // The two messages share a popup type but not a layer, so the z-order also tells which
        // branch of the menu opened it.
        EXPECT_EQ(z, money ? M::kPopupZ : M::kNoNetworkPopupZ);
        // A refusal must stop there: the stake popup may not open beneath the message.
        EXPECT_EQ(childOf<BetMoneyPopup>(menu), nullptr);
        step(1.0);
        ASSERT_TRUE(tap(CommonPopup::kOkButton));
        EXPECT_EQ(childOf<CommonPopup>(menu), nullptr);
        break;
      }
      case Opens::STAKE:
        EXPECT_NE(childOf<BetMoneyPopup>(menu, &z), nullptr);
        EXPECT_EQ(z, M::kPopupZ);
        break;
      case Opens::SHOP:
        EXPECT_NE(childOf<ShopLayer>(menu, &z), nullptr);
        EXPECT_EQ(z, M::kPopupZ);
        break;
      case Opens::LEVEL:
        // Here the running scene has been replaced, so only the director is asked and the old menu
        // pointer is left alone.
        EXPECT_NE(running<ClassicGameScene>(), nullptr);
        break;
      case Opens::CONTINUE:
        EXPECT_NE(childOf<ContinuingClassicPopup>(menu, &z), nullptr);
        EXPECT_EQ(z, M::kPopupZ);
        break;
    }
  }
}

TEST_F(MainMenuSceneTest, EveryOtherButtonOpensItsScreen) {
  struct Case {
    const char* button;
    // childOf is a template and its type cannot be stored in a table, so each row wraps its own
    // call in a function.
    std::function<bool(engine::Node*, int*)> opened;
    int z;
  };
  const Case cases[] = {
      {M::kUserInfo, [](engine::Node* m, int* z) { return childOf<UserProfileLayer>(m, z) != nullptr; }, 7},
      {M::kAboutButton, [](engine::Node* m, int* z) { return childOf<AboutLayer>(m, z) != nullptr; }, 7},
      {M::kSettingsButton, [](engine::Node* m, int* z) { return childOf<SettingsLayer>(m, z) != nullptr; },
       7},
      {M::kAchievementButton,
       [](engine::Node* m, int* z) { return childOf<AchievementLayer>(m, z) != nullptr; }, 7},
      {M::kAdMoneyButton, [](engine::Node* m, int* z) { return childOf<AdsLayer>(m, z) != nullptr; }, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    M* menu = openMenu();
    // The count is taken after the menu has opened and before the tap, so exactly one click sound
    // has to come from the button.
    const std::size_t clicks = effectsPlayed().size();
    ASSERT_TRUE(tap(c.button));
    step(uitest::kFrame);
    int z = -1;
    EXPECT_TRUE(c.opened(menu, &z));
    EXPECT_EQ(z, c.z);
    EXPECT_EQ(effectsPlayed().size(), clicks + 1);
    EXPECT_EQ(effectsPlayed().back(), "sound/click.mp3");
  }
  // Checked once after the loop, as only the ad button is expected to log this event.
  const std::vector<std::string> events = eventsLogged();
  EXPECT_NE(std::find(events.begin(), events.end(), "money_ads_clicked_num"), events.end());
}

TEST_F(MainMenuSceneTest, TheAdRewardPaysAThousandWithAGreenToast) {
  // Ads must be told to fill and to pay before they are set up, and the loading has to settle
  // before the button is tapped; otherwise no rewarded video would be ready.
  admob::StandInBehaviour rewarding;
  rewarding.rewardedFills = true;
  rewarding.rewards = true;
  admob::setStandInBehaviour(rewarding);
  AdsManager::getInstance()->setUpAds(nullptr, nullptr);
  settleAds();
  UserManager::getInstance()->setMoney(1234, UserManager::SAVE_LOCAL);
  M* menu = openMenu();
  ASSERT_TRUE(tap(M::kAdMoneyButton));
  // The ad layer waits before it shows the video, so the clock is moved just beyond that wait. The
  // reward then arrives while the ads settle.
  step(AdsLayer::kWaitSeconds + 0.1);
  settleAds();
  // 1234 plus the reward of 1000 is 2234, checked in memory, in the saved file and on the label.
  EXPECT_EQ(UserManager::getInstance()->getMoney(), 2234);
  EXPECT_EQ(UserManager::getInstance()->loadUserData()["user"]["money"].GetInt64(), 2234);
  EXPECT_EQ(textOf(M::kMoneyLabel), HelperManager::convertMoneyIntToStringKMB(2234));
  int z = 0;
  ToastLayer* toast = nullptr;
  // Finds the toast by its node name. With several toasts the last child wins, which is the
  // topmost one on an equal z-order.
  for (engine::Node* child : menu->getChildren())
    if (child->getName() == ToastLayer::kName) {
      toast = dynamic_cast<ToastLayer*>(child);
      z = child->getLocalZOrder();
    }
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(z, M::kRewardToastZ);
  auto* label =
      dynamic_cast<engine::Label*>(toast->getChildByName(ToastLayer::kStrip)->getChildren().front());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), TextFormat::format(en("STR_ADS_REWARD_MONEY_TYPE"), 1000));
}

TEST_F(MainMenuSceneTest, TabsRebuildTheRowsFromTheSelectedList) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int64_t>> scores, money;
  };
  // The lists differ in length on purpose. Going from four score rows to one money row shows that
  // old rows are removed, going from two to five that new ones are added, and the empty list that
  // a tab without players shows no rows.
  const Case cases[] = {
      {"more money players",
       {{"Ann", 900}, {"Bo", 1234567}},
       {{"Cy", 5}, {"Di", 40}, {"Ed", 3000}, {"Fa", 2}, {"Gu", 1}}},
      {"fewer money players", {{"Ann", 900}, {"Bo", 800}, {"Cy", 700}, {"Di", 600}}, {{"Ed", 10}}},
      {"no score players", {}, {{"Ed", 10}, {"Fa", 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh manager per row, so no players from the row before are left in the lists.
    leaderboards_.emplace();
    LeaderboardManager::getInstance()->setScoreLeaderboardUsers(board(c.scores, "score"));
    LeaderboardManager::getInstance()->setMoneyLeaderboardUsers(board(c.money, "money"));
    LeaderboardManager::getInstance()->init();
    // Confirms that init() took in both texts given above before the menu is built from them.
    ASSERT_EQ(LeaderboardManager::getInstance()->getClassicScoreLeaderboardUsers().size(), c.scores.size());
    M* menu = openMenu();
    // Works out the rows on its own from the unsorted input: highest value first, ranks from 1,
    // node names from 0 and a medal for the first three. In the first case the score rows are
    // "item0 1 Bo 1.234.567 medal" and "item1 2 Ann 900 medal", while the fourth money row, Fa
    // with 2, has no medal.
    auto expected = [](std::vector<std::pair<std::string, int64_t>> list) {
      std::stable_sort(list.begin(), list.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
      std::vector<std::string> rows;
      for (std::size_t i = 0; i < list.size(); ++i)
        rows.push_back("item" + std::to_string(i) + " " + std::to_string(i + 1) + " " + list[i].first + " " +
                       HelperManager::convertMoneyIntToString(list[i].second) + (i < 3 ? " medal" : ""));
      return rows;
    };
    EXPECT_EQ(rowNames(), expected(c.scores));
    ASSERT_TRUE(tap(M::kMoneyTab));
    EXPECT_TRUE(menu->getIsMoneyLeaderboardSelected());
    EXPECT_EQ(rowNames(), expected(c.money));
    EXPECT_EQ(textOf(M::kLeaderboardTitleLabel), en("STR_MM_MONEY_LEADERBOARD_TITLE"));
    auto* classicTab = find<engine::ui::Button>(M::kClassicTab);
    auto* moneyTab = find<engine::ui::Button>(M::kMoneyTab);
    // The selected tab has the light title and the other one the darker green. Tapping back has to
    // swap the colours as well as the rows.
    EXPECT_EQ(moneyTab->getTitleColor(), engine::Color3B(224, 255, 208));
    EXPECT_EQ(classicTab->getTitleColor(), engine::Color3B(72, 197, 26));
    ASSERT_TRUE(tap(M::kClassicTab));
    EXPECT_FALSE(menu->getIsMoneyLeaderboardSelected());
    EXPECT_EQ(rowNames(), expected(c.scores));
    EXPECT_EQ(textOf(M::kLeaderboardTitleLabel), en("STR_MM_SCORE_LEADERBOARD_TITLE"));
    EXPECT_EQ(classicTab->getTitleColor(), engine::Color3B(224, 255, 208));
  }
}

TEST_F(MainMenuSceneTest, ALanguageSwitchOnTheMoneyTabKeepsTheMoneyTitle) {
  openMenu();
  ASSERT_TRUE(tap(M::kMoneyTab));
  // Switching the language does not touch the open scene by itself here; the menu is told
  // afterwards, as the settings screen would have to.
  LanguageManager::getInstance()->setCurrentLanguage("vi");
  running<M>()->updateUIWhenLanguageChanged();
  LanguageManager* texts = LanguageManager::getInstance();
  // The refresh has to look at which tab is selected. Writing the score title every time would
  // pass on the default tab and fail here.
  EXPECT_EQ(textOf(M::kLeaderboardTitleLabel), texts->getStringForKey("STR_MM_MONEY_LEADERBOARD_TITLE"));
  EXPECT_EQ(textOf(M::kClassicTab), texts->getStringForKey("STR_CLASSIC_TOP_TITLE"));
  EXPECT_EQ(textOf(M::kMoneyTab), texts->getStringForKey("STR_MONEY_TOP_TITLE"));
  EXPECT_FLOAT_EQ(find<engine::ui::Button>(M::kMoneyTab)->getTitleRenderer()->getPositionX(), 89);
  for (int i = 0; i < M::kModeButtonCount; ++i) {
    engine::Node* button = find(M::kModeButtonNames[i]);
    EXPECT_EQ(button->getChildByName<engine::Label>(M::kMenuLabel)->getString(),
              texts->getStringForKey(M::kModeButtonKeys[i]));
  }
  // Both texts are read in the current language. If the two titles were the same, the title check
  // above could not tell the money tab from the score tab.
  EXPECT_NE(texts->getStringForKey("STR_MM_MONEY_LEADERBOARD_TITLE"), en("STR_MM_SCORE_LEADERBOARD_TITLE"));
}

TEST_F(MainMenuSceneTest, RefreshHooks) {
  M* menu = openMenu();
  UserManager* user = UserManager::getInstance();

  // Names are cut after 13 letters, by letters, not bytes.
  const std::pair<const char*, const char*> names[] = {{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLM"},
                                                       {"Nguyễn Văn Thành", "Nguyễn Văn Th"}};
  // Blanks count as letters: "Nguyễn Văn Th" is 6 + 1 + 3 + 1 + 2 = 13. The accented letters take
  // more than one byte in UTF-8, so a cut after 13 bytes would end earlier and could split a
  // letter.
  for (const auto& [stored, shownName] : names) {
    user->setUserName(stored, UserManager::SAVE_LOCAL);
    menu->updateUIWhenNameChanged();
    EXPECT_EQ(textOf(M::kNameLabel), shownName);
  }

  user->setMoney(1234567, UserManager::SAVE_LOCAL);
  menu->updateUIWhenMoneyChanged();
  EXPECT_EQ(textOf(M::kMoneyLabel), "1.2M");
  // A changed amount makes its label pulse: larger than 1.1 shortly after the refresh and back at
  // exactly 1 within 0.6 s, so repeated changes do not add up.
  step(0.1);
  EXPECT_GT(find(M::kMoneyLabel)->getScaleX(), 1.1f);
  step(0.5);
  EXPECT_FLOAT_EQ(find(M::kMoneyLabel)->getScaleX(), 1.0f);

  // Only the flagged counter changes, pulses and gets its five flying icons.
  user->setHintItemNum(5, UserManager::SAVE_LOCAL);
  user->setShuffleItemNum(123, UserManager::SAVE_LOCAL);
  // Both counters were changed in the profile, but only the second flag is set. The hint label
  // must therefore still read "03" although 5 are stored, until the call with the first flag
  // brings it to "05".
  menu->updateUIWhenSupportItemChanged(false, true, false);
  EXPECT_EQ(textOf(M::kShuffleLabel), "123");
  EXPECT_EQ(textOf(M::kHintLabel), "03");
  int icons = 0;
  for (engine::Node* child : menu->getChildren()) {
    if (child->getName() != M::kFlyingIconName) continue;
    ++icons;
    // The icons are looked at before any time passes, so all five are still at their common
    // starting point.
    EXPECT_EQ(child->getLocalZOrder(), M::kFlyingIconZ);
    EXPECT_EQ(child->getPosition(), engine::Vec2(210, 680));
  }
  EXPECT_EQ(icons, 5);
  menu->updateUIWhenSupportItemChanged(true, false, false);
  EXPECT_EQ(textOf(M::kHintLabel), "05");
  // Long enough for the icons of both refreshes to finish their flight and remove themselves, so
  // none pile up in the menu.
  step(1.6);
  for (engine::Node* child : menu->getChildren()) EXPECT_NE(child->getName(), M::kFlyingIconName);

  // A new avatar replaces the old picture in the border. The old node is held, so the new one can
  // never reuse its address; the pictures are told apart by the frame they show.
  engine::Node* border = find(M::kAvatarBorder);
  ASSERT_NE(border, nullptr);
  const engine::RefPtr<engine::Sprite> before(border->getChildByName<engine::Sprite>(GUIManager::kAvatar));
  ASSERT_TRUE(before);
  // The profile must start with another avatar than 4, or the change would leave nothing to see.
  ASSERT_NE(user->getAvatar().index, 4);
  user->setAvatar(Avatar{false, 4}, UserManager::SAVE_LOCAL);
  menu->updateUIWhenAvatarChanged();
  // Exactly one child means that the old picture was taken out and not merely covered by the new
  // one.
  ASSERT_EQ(border->getChildren().size(), 1u);
  EXPECT_EQ(before->getParent(), nullptr);
  auto* after = border->getChildByName<engine::Sprite>(GUIManager::kAvatar);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before.get());
  char frame[64];
  // Builds the frame name for avatar 4 in the way the game names its frames, so the check is on
  // the picture shown and not only on a new node.
  std::snprintf(frame, sizeof frame, GUIManager::kAvatarFrameFormat, 4);
  EXPECT_TRUE(after->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)));
  EXPECT_FALSE(before->isFrameDisplayed(after->getSpriteFrame()));
}

TEST_F(MainMenuSceneTest, TheChatPanelStartsHiddenWithTheStoredMessagesAndOpensFromItsButton) {
  // Both messages are added before the menu exists, so the panel can only get them from the
  // manager's store when it is built.
  ChatManager::getInstance()->addNewMessage(ChatInfor{"Ann", Avatar{false, 2}, "hello", "k1", ""});
  ChatManager::getInstance()->addNewMessage(ChatInfor{"Bo", Avatar{false, 3}, "hi", "k2", ""});
  M* menu = openMenu();
  int z = 0;
  ChatLayer* chat = childOf<ChatLayer>(menu, &z);
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->getName(), M::kChatLayer);
  EXPECT_EQ(z, M::kChatZ);
  EXPECT_FALSE(ChatManager::getInstance()->getChatLayerVisible());
  auto* messages = chat->getDescendantByName<engine::ui::ListView>(ChatLayer::kMsgListView);
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->getItems().size(), 2u);
  // A message that arrives while the panel is closed is still listed.
  ChatManager::getInstance()->addNewMessage(ChatInfor{"Cy", Avatar{false, 4}, "yo", "k3", ""});
  // The open list has grown by one without a rebuild, so the panel listens to the manager even
  // while it is hidden.
  EXPECT_EQ(messages->getItems().size(), 3u);

  // The chat button appears one second after the build and cannot be tapped earlier.
  step(1.05);
  ASSERT_TRUE(shown(M::kChatButton));
  const std::size_t sounds = effectsPlayed().size();
  ASSERT_TRUE(tap(M::kChatButton));
  EXPECT_EQ(effectsPlayed().size(), sounds) << "the chat button plays no click";
  EXPECT_TRUE(ChatManager::getInstance()->getChatLayerVisible());
  auto* button = find<engine::ui::Button>(M::kChatButton);
  // Once the panel is open its button is both hidden and disabled, so it cannot be pressed a
  // second time.
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());
  // Lets the panel finish opening before its contents are checked.
  step(0.6);
  EXPECT_TRUE(chat->isVisible());
  EXPECT_TRUE(shown(ChatLayer::kSendButton));

  LanguageManager::getInstance()->setCurrentLanguage("vi");
  menu->updateUIWhenLanguageChanged();
  // The menu has to pass a language change on to the chat panel, which is its child and not a
  // scene of its own.
  EXPECT_EQ(textOf(ChatLayer::kSendButton),
            LanguageManager::getInstance()->getStringForKey("STR_SEND_BUTTON"));
}

TEST_F(MainMenuSceneTest, AChatFloodKeepsOnlyTheNewestRowsAndTheMenuStillLeaves) {
  M* menu = openMenu();
  ChatLayer* chat = childOf<ChatLayer>(menu);
  ASSERT_NE(chat, nullptr);
  auto* messages = chat->getDescendantByName<engine::ui::ListView>(ChatLayer::kMsgListView);
  ASSERT_NE(messages, nullptr);
  constexpr int kFlood = 1000;
  for (int i = 1; i <= kFlood; ++i) {
    const std::string n = std::to_string(i);
    // Each message has its own name, text and key, so a surviving row can be traced to its number;
    // the avatars cycle through 1 to 4.
    ChatManager::getInstance()->addNewMessage(
        ChatInfor{"P" + n, Avatar{false, 1 + i % 4}, "m" + n, "k" + n, ""});
  }
  const std::vector<engine::ui::Widget*>& rows = messages->getItems();
  // An assertion and not an expectation, because the loop below computes its numbers from this
  // size.
  ASSERT_EQ(rows.size(), ChatLayer::kMaxRows);
  // Oldest first, the newest last: the rows are the room's last messages in their order.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* name = rows[i]->getDescendantByName<engine::Label>(ChatLayer::kNameLabel);
    ASSERT_NE(name, nullptr);
    // Row i must hold player 1000 - kMaxRows + 1 + i, so the last row, at index kMaxRows - 1, is
    // P1000.
    EXPECT_EQ(name->getString(), "P" + std::to_string(kFlood - ChatLayer::kMaxRows + 1 + i));
  }
  // Rows that were dropped must also leave the node tree, not just the list's own item array.
  EXPECT_EQ(messages->getChildrenCount(), 1u) << "the list's inner container only";

  // Level 0 makes the classic button start the game at once; a saved level would open the question
  // about continuing instead.
  UserManager::getInstance()->setCurrentLevel(0);
  step(0.5);
  ASSERT_TRUE(tap(M::kClassicButton));
  step(2.0);
  // Leaving the menu destroys the long chat list along with it, and the game scene must still come
  // up afterwards.
  EXPECT_NE(running<ClassicGameScene>(), nullptr);
}

TEST_F(MainMenuSceneTest, TheBackKeyEndsTheGameWithAClick) {
  ASSERT_NE(openMenu(), nullptr);
  // The director must not have ended already, or the check after the key press would pass without
  // the key doing anything.
  ASSERT_FALSE(engine::Director::getInstance()->isEnded());
  pressBack();
  step(uitest::kFrame);
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
  EXPECT_EQ(effectsPlayed().back(), "sound/click.mp3");
}

// A popup with a close button that is always there is closed by the back key, as its button does;
// the menu stays, and the next press is the menu's own back action.
TEST_F(MainMenuSceneTest, TheBackKeyClosesTheTopPopupBeforeEndingTheGame) {
  struct Case {
    const char* button;
    std::function<bool(engine::Node*)> isPopup;
  };
  const Case kCases[] = {
      {M::kStoreButton, [](engine::Node* n) { return dynamic_cast<ShopLayer*>(n) != nullptr; }},
      {M::kSettingsButton, [](engine::Node* n) { return dynamic_cast<SettingsLayer*>(n) != nullptr; }},
      {M::kSoloTimeButton, [](engine::Node* n) { return dynamic_cast<BetMoneyPopup*>(n) != nullptr; }},
      {M::kAboutButton, [](engine::Node* n) { return dynamic_cast<AboutLayer*>(n) != nullptr; }},
      {M::kAchievementButton, [](engine::Node* n) { return dynamic_cast<AchievementLayer*>(n) != nullptr; }},
  };
  // Enough money for the solo button in the table to open the stake popup instead of the refusal.
  UserManager::getInstance()->setMoney(50'000, UserManager::SAVE_LOCAL);
  M* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  step(0.5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.button);
    // Searches the whole tree below the menu, so a popup is found at any depth and a leftover one
    // cannot hide inside another node. The walker is a std::function because a lambda cannot call
    // itself by name.
    auto shown = [&] {
      std::function<bool(engine::Node*)> walk = [&](engine::Node* node) {
        if (c.isPopup(node)) return true;
        for (engine::Node* child : node->getChildren())
          if (walk(child)) return true;
        return false;
      };
      return walk(menu);
    };
    ASSERT_TRUE(tap(c.button));
    step(1.0);
    // Without this check, a button that opened nothing would make the closing check below pass.
    ASSERT_TRUE(shown()) << "the button opens its popup";
    pressBack();
    step(0.5);
    ASSERT_FALSE(engine::Director::getInstance()->isEnded()) << "the back key ended the game, popup open";
    // It has to be the same menu object and not a newly built one, since the next row goes on
    // using it.
    EXPECT_EQ(running<M>(), menu);
    EXPECT_FALSE(shown()) << "closed by the back key";
  }
  pressBack();
  step(uitest::kFrame);
  EXPECT_TRUE(engine::Director::getInstance()->isEnded()) << "no popup left: the menu's back";
}

TEST_F(MainMenuSceneTest, ALeaderboardRowHoldsItsNamedAvatarNameAndValue) {
  LeaderboardManager::getInstance()->setScoreLeaderboardUsers(board({{"Ann", 1234567}}, "score"));
  LeaderboardManager::getInstance()->init();
  openMenu();
  engine::Node* row = find("item0");
  ASSERT_NE(row, nullptr);
  engine::Node* avatarBg = row->getChildByName(M::kAvatarBg);
  ASSERT_NE(avatarBg, nullptr);
  engine::Node* border = avatarBg->getChildByName(M::kAvatarBorder);
  ASSERT_NE(border, nullptr);
  // The "0|2" written by board() is read as a built-in avatar, so the picture is there without a
  // download.
  EXPECT_NE(border->getChildByName(GUIManager::kAvatar), nullptr) << "built-in avatar 2";
  // Rows show the full amount with dots between the thousands, unlike the user panel, which
  // shortens it to a form like 1.2M.
  EXPECT_EQ(row->getChildByName<engine::Label>(M::kRowPlayerScore)->getString(), "1.234.567");
  // One player gives one row; the list is not filled up with empty ones.
  EXPECT_EQ(find("item1"), nullptr);
}

TEST_F(MainMenuSceneTest, UserPropertiesAreTextWithNumbersPrefixed) {
  UserManager* user = UserManager::getInstance();
  // The profile is filled before the menu opens, because the properties are sent during its build.
  // Zero is included to show that it is sent as "u_0" and not left out.
  user->setMoney(0, UserManager::SAVE_LOCAL);
  user->setScore(1500, UserManager::SAVE_LOCAL);
  user->setCurrentLevel(4);
  openMenu("Ann");
  const std::map<std::string, std::string> p = userProperties();
  EXPECT_EQ(p.at("uname"), "Ann");
  EXPECT_EQ(p.at("money"), "u_0");
  EXPECT_EQ(p.at("score"), "u_1500");
  EXPECT_EQ(p.at("current_level"), "u_4");
  EXPECT_EQ(p.at("hint_item_num"), "u_" + std::to_string(user->getHintItemNum()));
  // The property is sent even though it has no value. It is text, so like the name it gets no "u_"
  // prefix.
  EXPECT_EQ(p.at("fbid"), "");
  // Pins the number of different properties, so one that is added or dropped has to be reflected
  // here.
  EXPECT_EQ(p.size(), 10u);
}

}  // namespace
