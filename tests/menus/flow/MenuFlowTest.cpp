// MenuFlowTest.cpp - the meta screens opened from their real opener, the main menu: the chat round trip
// and the panel's slides, the achievement claim with the menu's counters and a restart without the
// server, and the about popup.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "manager/AchievementManager.h"
#include "manager/HelperManager.h"
#include "manager/UserManager.h"
#include "menus/AboutLayer.h"
#include "menus/AchievementLayer.h"
#include "menus/ChatLayer.h"
#include "menus/MainMenuScene.h"
#include "support/ScopedInstance.h"
#include "ui/PopupPanel.h"

namespace {

using M = MainMenuScene;

// Each test enters through openMenu, moves on by taps and stepped time, and finds nodes again by
// name or by type. It then compares what the screen shows with what the user store, the
// achievement store and the database hold. The helpers return null or "(none)" for something
// absent, so a broken screen shows up as a failed check in the test that asked for it.
class MenuFlowTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no first-run renaming
  }
  // Makes a new menu the running scene and returns it, or null when it could not be created, so
  // callers assert before use. It serves both a first launch and the relaunch in the restart test.
  M* openMenu() {
    M* menu = M::createScene();
    if (menu == nullptr) return nullptr;
    // A running scene has to be replaced; runWithScene is for a director that has none yet.
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr)
      director->runWithScene(menu);
    else
      director->replaceScene(menu);
    step(1.2);  // the chat button shows after 1 s
    return menu;
  }
  // Returns the first direct child whose dynamic type is T, or null. Deeper descendants are not
  // searched, so a hit also proves the layer was attached to the parent itself.
  template <class T>
  static T* childOf(engine::Node* parent) {
    for (engine::Node* child : parent->getChildren())
      if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
  }
  // Passes a null node through, so the result of firstRow() can be handed in unchecked.
  static engine::Node* inNode(engine::Node* node, const char* name) {
    return node == nullptr ? nullptr : node->getDescendantByName(name);
  }
  // A missing node, or one that is not a label, yields "(none)", so the comparison fails with
  // readable text instead of a crash.
  static std::string labelText(const char* name) {
    auto* label = dynamic_cast<engine::Label*>(find(name));
    return label == nullptr ? "(none)" : label->getString();
  }
  // The packaged definitions with `progress` as the player's entries, as the loading leaves them.
  static void readyAchievements(const std::string& progress) {
    // The order matters: the progress text is only kept until the last call builds the list, so by
    // then the download flag must be off and the text in place.
    AchievementManager* store = AchievementManager::getInstance();
    store->setNeedToDownAchiementConfig(false);
    store->setachievementsFromUserData(progress);
    store->excuteSetAchievementsFromUserDataFunction();
  }
  // Null means that the tap failed or that no achievement layer hangs directly under the menu.
  AchievementLayer* openAchievements(M* menu) {
    if (!tap(M::kAchievementButton)) return nullptr;
    step(2.0);  // past the intro
    return childOf<AchievementLayer>(menu);
  }
  // Looks the list up again on each call, so a check after the claim reads the row that is first
  // at that moment, not a pointer kept from before.
  static engine::Node* firstRow() {
    auto* list = find<engine::ui::ListView>(AchievementLayer::kListView);
    return list == nullptr || list->getItems().empty() ? nullptr : list->getItems()[0];
  }
};

}  // namespace

TEST_F(MenuFlowTest, ChatFromTheMenuRoundTripsThroughTheRoomAndSlidesAway) {
  // The test waits for its own message to come back from the room, so listening has to be on
  // before anything is sent.
  UserManager::getInstance()->registerListenerChat();
  M* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  auto* chatButton = find<engine::ui::Button>(M::kChatButton);
  ASSERT_TRUE(shown(chatButton));
  EXPECT_FALSE(shown(ChatLayer::kBackground)) << "every visit starts with the panel closed";

  ASSERT_TRUE(tap(M::kChatButton));
  EXPECT_FALSE(chatButton->isVisible());
  step(ChatLayer::kSlideSeconds + 0.1);
  ASSERT_TRUE(shown(ChatLayer::kBackground));
  ASSERT_TRUE(tap(ChatLayer::kEditBox));
  // The box is fetched as the one being edited, so a non-null result proves that the tap started
  // the editing.
  engine::ui::EditBox* box = engine::ui::EditBox::getEditingBox();
  ASSERT_NE(box, nullptr);
  // Accented letters and the "(ic_3)" part must both arrive unchanged, as the stored text is
  // compared with this same string below.
  box->insertText("chào (ic_3)");
  box->closeKeyboard();
  ASSERT_TRUE(tap(ChatLayer::kSendButton));

  auto* list = find<engine::ui::ListView>(ChatLayer::kMsgListView);
  ASSERT_NE(list, nullptr);
  // The trip through the room takes no fixed time, so the list is polled up to a limit instead of
  // stepping once.
  ASSERT_TRUE(runUntil([&] { return !list->getItems().empty(); }, 10.0))
      << "the message comes back from the room through the menu";
  auto* name = list->getItems().back()->getDescendantByName<engine::Label>(ChatLayer::kNameLabel);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getString(), "Anna");
  // Pending writes must be finished before the room is read, or the count could miss the message.
  flowtest::flushGameDatabase();
  int stored = 0;
  // The message's own key is not known here, so every leaf of the room is searched by value; a
  // count of 1 shows it was stored, and stored once.
  for (const auto& [path, value] : flowtest::leavesUnder("chatRoom1"))
    if (value.is_string() && std::string(value.string_value()) == "chào (ic_3)") ++stored;
  EXPECT_EQ(stored, 1);

  ASSERT_TRUE(tap(ChatLayer::kArrowButton));
  // The two checks straddle the end of the slide: at kSlideSeconds - 0.1 the button is still
  // hidden, and 0.2 s later, at kSlideSeconds + 0.1, it is back.
  step(ChatLayer::kSlideSeconds - 0.1);
  EXPECT_FALSE(chatButton->isVisible()) << "not during the slide";
  step(0.2);
  EXPECT_TRUE(shown(chatButton));
  EXPECT_TRUE(chatButton->isEnabled());
  EXPECT_FALSE(shown(ChatLayer::kBackground));
  // The closed panel leaves the menu's own buttons to the player.
  EXPECT_TRUE(tap(M::kChatButton));
  EXPECT_FALSE(chatButton->isVisible());
}

TEST_F(MenuFlowTest, AClaimRefreshesTheMenuAndStaysClaimedOverARestartWithoutTheServer) {
  readyAchievements("");
  UserManager* user = UserManager::getInstance();
  // The saving type matters: a win saved with SAVE_LOCAL does not advance the wins group, which
  // would leave no new win to claim.
  user->setWinNum(user->getWinNum() + 1, UserManager::SAVE_LOCAL_AND_SERVER);  // drives the wins group
  ASSERT_TRUE(AchievementManager::getInstance()->hasAchievementComplete());
  // Both values are baselines from before the claim. The reward comes from the packaged
  // definitions, so the test asks for growth and not for a fixed sum.
  const int64_t money = user->getMoney();
  const int hints = user->getHintItemNum();
  M* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(shown(M::kRedDot)) << "a complete achievement waits";

  AchievementLayer* list = openAchievements(menu);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getLocalZOrder(), AchievementLayer::kMenuZOrder);
  auto* claim = dynamic_cast<engine::ui::Button*>(inNode(firstRow(), AchievementLayer::kClaimButton));
  ASSERT_TRUE(shown(claim));
  ASSERT_TRUE(tap(claim));
  step(1.0);
  const int64_t paid = user->getMoney();
  EXPECT_GT(paid, money);
  EXPECT_EQ(labelText(M::kMoneyLabel), HelperManager::convertMoneyIntToStringKMB(paid)) << "the menu's money";
  char hintsShown[16];
  // The menu pads the count to two digits, so 5 hints are expected as "05".
  std::snprintf(hintsShown, sizeof hintsShown, "%02d", user->getHintItemNum());
  EXPECT_EQ(labelText(M::kHintLabel), hintsShown) << "the menu's hints";
  EXPECT_GT(user->getHintItemNum(), hints);
  EXPECT_TRUE(shown(inNode(firstRow(), AchievementLayer::kCompletedIcon)));
  flowtest::flushGameDatabase();

  // The restart: the profile and the achievements read again from the same folder; no server read
  // comes (a launch without network), so the claim can only come from the user file.
  engine::Director::getInstance()->resetForTests();
  {
    // The optionals let the test end the two fresh stores by hand; on an early return their
    // destructors do it, also in reverse order.
    std::optional<ScopedInstance<UserManager>> relaunchedUser(std::in_place);
    std::optional<ScopedInstance<AchievementManager>> relaunchedAchievements(std::in_place);
    ASSERT_TRUE(UserManager::getInstance()->init());
    AchievementManager::getInstance()->setNeedToDownAchiementConfig(false);
    AchievementManager::getInstance()->excuteSetAchievementsFromUserDataFunction();
    M* again = openMenu();
    ASSERT_NE(again, nullptr);
    // The dot stands for a complete entry that is still unclaimed, so a lost claim would light it
    // again.
    EXPECT_FALSE(shown(M::kRedDot));
    ASSERT_NE(openAchievements(again), nullptr);
    engine::Node* row = firstRow();
    EXPECT_FALSE(inNode(row, AchievementLayer::kClaimButton)->isVisible());
    EXPECT_TRUE(shown(inNode(row, AchievementLayer::kCompletedIcon)));
    EXPECT_EQ(UserManager::getInstance()->getMoney(), paid) << "nothing pays again";
    // The director is reset while the relaunched stores still exist; after that the achievement
    // store ends before the user store, the reverse of their creation.
    engine::Director::getInstance()->resetForTests();
    relaunchedAchievements.reset();
    relaunchedUser.reset();
  }
}

TEST_F(MenuFlowTest, TheAboutPopupOpensFromTheMenuAndCloses) {
  M* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(tap(M::kAboutButton));
  step(1.0);
  AboutLayer* about = childOf<AboutLayer>(menu);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->getLocalZOrder(), AboutLayer::kMenuZOrder);
  EXPECT_NE(find(AboutLayer::kAboutText), nullptr);
  ASSERT_TRUE(tap(PopupPanel::kBackButton));
  step(0.5);
  // The layer must have left the menu's children, not merely be hidden.
  EXPECT_EQ(childOf<AboutLayer>(menu), nullptr);
}
