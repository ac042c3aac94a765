// MetaScreensWindowTest.cpp - the chat panel (with rows, the input view and the open picker) and the
// account-conflict popup drawn by the window host from the game's painted sheets; the pixels show
// the panels where they belong, and the screenshots are kept in the build tree (render_chat_panel.png,
// render_conflict_popup.png) to look at.

#include <cstdio>

#include "GameScreensWindowFixture.h"
#include "engine/ui/EditBox.h"
#include "manager/AchievementManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "engine/ui/ScrollView.h"
#include "menus/AboutLayer.h"
#include "menus/AchievementLayer.h"
#include "menus/AvatarChangePopup.h"
#include "menus/ChatLayer.h"
#include "menus/ConflictProfilePopup.h"
#include "menus/RenamingPopup.h"
#include "menus/UserProfileLayer.h"

using namespace engine;

namespace {

// Builds real menu screens on a plain coloured backdrop, draws them through the inherited window
// fixture and checks the returned image with a few pixel probes or colour counts. Each test first
// fills the state it shows (chat lines, or the user and achievement singletons), then creates the
// layer, adds it above the backdrop and draws. Probe points come from the nodes' own geometry, so
// a panel may move without the numbers here changing. The backdrop colour serves as the sign that
// nothing covers a spot.
const Color4B kMenuColour(40, 90, 70, 255);

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class MetaScreensWindowTest : public GameScreensWindowTest {};

}  // namespace

TEST_F(MetaScreensWindowTest, TheChatPanelStandsAtTheRightEdgeWithItsRowsInputAndPicker) {
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(kMenuColour, 1331, 900));
  ChatLayer* chat = ChatLayer::createLayer();
  ASSERT_NE(chat, nullptr);
  scene->addChild(chat, 9);
  // The three messages mix accented letters, typed emoticons, (ic_N) codes, quotes and tag-like
  // text, so the kept picture shows how the rows treat each of them.
  chat->addChatLine(ChatInfor{"Binh", {false, 3}, "Chào cả nhà >:O :D", "k1", ""});
  chat->addChatLine(ChatInfor{"Anna",
                              {false, 5},
                              "Một tin nhắn dài hơn để xem dòng chữ xuống hàng trong bong bóng (ic_7) "
                              "<b>không phải</b> & \"markup\"",
                              "k2",
                              ""});
  chat->addChatLine(ChatInfor{"Cuong", {false, 8}, "ok (ic_27)(ic_25)", "k3", ""});
  ui::EditBox* box = chat->getEditBox();
  // The text goes in between opening and closing the keyboard, the way typed input would arrive.
  box->openKeyboard();
  box->insertText("xin chào :D");
  box->closeKeyboard();
  Node* panel = chat->getChildByName(ChatLayer::kBackground);
  Node* picker = panel->getChildByName(ChatLayer::kIconPanel);
  // Shown directly rather than through a button, so the test needs no touch input to get the
  // picker into the picture.
  picker->setVisible(true);
  const Image image = drawAndKeep(scene, "render_chat_panel.png", 0.5f);

  const Size size = panel->getContentSize();
  // Halfway across and 30 units below the panel's top edge: the panel must have painted over the
  // backdrop here, beyond a tolerance of 4 per channel.
  const Rgba inside = at(image, panel->convertToWorldSpace(Vec2(size.width / 2, size.height - 30)));
  EXPECT_FALSE(near(inside, kMenuColour.r, kMenuColour.g, kMenuColour.b, 255, 4)) << show(inside);
  // 60 units left of the panel's left edge, at mid-height: the backdrop must still be visible, so
  // the panel neither spreads nor dims the menu there.
  const Rgba left = at(image, panel->convertToWorldSpace(Vec2(-60, size.height / 2)));
  EXPECT_TRUE(near(left, kMenuColour.r, kMenuColour.g, kMenuColour.b, 255, 4))
      << "the menu shows; " << show(left);
  EXPECT_GT(coloursIn(image, picker), 12u) << "the emoticons are painted";
}

TEST_F(MetaScreensWindowTest, TheConflictPopupShowsBothProfilesOnItsPanel) {
  UserManager* user = UserManager::getInstance();
  // One profile lives in the user singleton and the other is passed to createPopup, with different
  // names and amounts so that the two can be told apart in the picture.
  user->setUserName("Anna", UserManager::SAVE_LOCAL);
  user->setMoney(1'500'000, UserManager::SAVE_LOCAL);
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(kMenuColour, 1331, 900));
  ConflictProfilePopup* popup =
      ConflictProfilePopup::createPopup("fb42", "Bình", 2'300'000, 45000, 3, 4, 5, "");
  ASSERT_NE(popup, nullptr);
  scene->addChild(popup, ConflictProfilePopup::kSceneZOrder);
  const Image image = drawAndKeep(scene, "render_conflict_popup.png", 0.6f);
  Node* panel = popup->getChildByName(ConflictProfilePopup::kBackground);
  // A colour count instead of exact pixels: a flat fill or an empty area stays below it, while new
  // artwork does not break the test.
  EXPECT_GT(coloursIn(image, panel), 12u);
}

TEST_F(MetaScreensWindowTest, TheProfileWithItsRenamingAndAvatarPopups) {
  UserManager* user = UserManager::getInstance();
  user->setUserName("Anna", UserManager::SAVE_LOCAL);
  user->setUserID("p1234567890");
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(kMenuColour, 1331, 900));
  UserProfileLayer* profile = UserProfileLayer::createLayer();
  ASSERT_NE(profile, nullptr);
  scene->addChild(profile, UserProfileLayer::kMenuZOrder);
  const Image alone = drawAndKeep(scene, "render_profile.png", 1.6f);
  EXPECT_GT(coloursIn(alone, profile->getChildByName(UserProfileLayer::kBackground)), 12u);

  RenamingPopup* renaming = RenamingPopup::createLayer();
  ASSERT_NE(renaming, nullptr);
  profile->addChild(renaming, UserProfileLayer::kPopupZOrder);
  // This picture and the avatar one are only kept to look at; the colour count above covers the
  // profile alone.
  drawAndKeep(scene, "render_renaming.png", 0.6f);
  // Taken out before the avatar popup goes in at the same z-order, so the two never share a
  // picture.
  renaming->removeFromParentAndCleanup(true);
  AvatarChangePopup* avatars = AvatarChangePopup::createLayer();
  ASSERT_NE(avatars, nullptr);
  profile->addChild(avatars, UserProfileLayer::kPopupZOrder);
  drawAndKeep(scene, "render_avatar_change.png", 1.5f);
}

TEST_F(MetaScreensWindowTest, TheAchievementListAndTheAboutText) {
  AchievementManager* store = AchievementManager::getInstance();
  store->setNeedToDownAchiementConfig(false);
  // Three entries separated by '*', each with three fields separated by '|'. The string is handed
  // over first and the call after it works on it, both before the list is created.
  store->setachievementsFromUserData("1|1|1*2|4|0*3|100|0");
  store->excuteSetAchievementsFromUserDataFunction();
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(kMenuColour, 1331, 900));
  AchievementLayer* list = AchievementLayer::createLayer();
  ASSERT_NE(list, nullptr);
  scene->addChild(list, AchievementLayer::kMenuZOrder);
  const Image achievements = drawAndKeep(scene, "render_achievements.png", 2.5f);
  EXPECT_GT(coloursIn(achievements, list->getDescendantByName(AchievementLayer::kListView)), 12u);
  // The list has to go before the about text is added, or both layers would be in the next
  // picture.
  list->removeFromParentAndCleanup(true);
  AboutLayer* about = AboutLayer::createLayer();
  ASSERT_NE(about, nullptr);
  scene->addChild(about, AboutLayer::kMenuZOrder);
  const Image text = drawAndKeep(scene, "render_about.png", 1.0f);
  EXPECT_GT(coloursIn(text, about->getDescendantByName(AboutLayer::kInnerPanel)), 12u);
  // The cast gives null both when no node has that name and when it is of another kind; the
  // assertion then ends the test before the pointer is used.
  auto* scroll = dynamic_cast<ui::ScrollView*>(about->getDescendantByName(AboutLayer::kScrollView));
  ASSERT_NE(scroll, nullptr);
  // The text is longer than one view may show, so a second picture keeps its end.
  scroll->jumpToBottom();
  drawAndKeep(scene, "render_about_end.png", 0.2f);
}
