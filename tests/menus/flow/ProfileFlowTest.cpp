// ProfileFlowTest.cpp - the profile popup opened from the main menu's player panel: names and avatars
// reach the menu and the server, the buy button hands over to the shop on the menu, and the copy
// button passes the whole user id to the Java part.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "app/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "manager/UserManager.h"
#include "menus/AvatarChangePopup.h"
#include "menus/MainMenuScene.h"
#include "menus/RenamingPopup.h"
#include "menus/UserProfileLayer.h"
#include "ui/ShopLayer.h"

namespace {

// Every test starts on a running menu with a fixed user id and name, and reaches the profile by
// tapping the player panel. Results are then read in up to three places: the profile's own labels,
// the menu behind it, and the flushed server records under the user's id.
class ProfileFlowTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // The id is fixed because the tests read server paths that contain it, such as
    // users/p1profile01/name.
    UserManager::getInstance()->setUserID("p1profile01");
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no first-run renaming
    menu = MainMenuScene::createScene();
    ASSERT_NE(menu, nullptr);
    engine::Director::getInstance()->runWithScene(menu);
    step(0.1);
  }
  // Returns the profile only if exactly one is open on the menu and at the expected z order. A
  // single non-null check in a test therefore also rules out a doubled or misplaced popup.
  UserProfileLayer* openProfile() {
    if (!tap(MainMenuScene::kUserInfo)) return nullptr;
    step(UserProfileLayer::kEntranceSeconds + 0.2);
    const std::vector<UserProfileLayer*> open = childrenOf<UserProfileLayer>();
    if (open.size() != 1 || open[0]->getLocalZOrder() != UserProfileLayer::kMenuZOrder) return nullptr;
    return open[0];
  }
  // Collects all direct children of type T, so tests can tell none, one and several apart.
  template <class T>
  std::vector<T*> childrenOf() const {
    std::vector<T*> found;
    for (engine::Node* child : menu->getChildren())
      if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    return found;
  }

  // Set in SetUp and not deleted here; it is the scene handed to the director.
  MainMenuScene* menu = nullptr;
};

}  // namespace

TEST_F(ProfileFlowTest, BuyClosesTheProfileAndOpensTheShopOnTheMenu) {
  ASSERT_NE(openProfile(), nullptr);
  ASSERT_TRUE(tap(UserProfileLayer::kBuyButton));
  step(0.1);
  EXPECT_TRUE(childrenOf<UserProfileLayer>().empty());
  const std::vector<ShopLayer*> shops = childrenOf<ShopLayer>();
  // The shop has to be a child of the menu, since the profile that opened it is already gone.
  ASSERT_EQ(shops.size(), 1u);
  EXPECT_EQ(shops[0]->getLocalZOrder(), UserProfileLayer::kShopZOrder);
}

TEST_F(ProfileFlowTest, CopyPassesTheWholeIdWithoutAClickSound) {
  // With 30 characters the id is longer than the 22 the box shows, so copying the label's text
  // instead of the id would be noticed.
  const std::string id(30, 'q');
  UserManager::getInstance()->setUserID(id);
  std::vector<std::string> copied;
  // Takes the place of the Java method and appends the arguments of each call. The later
  // comparison with a single id thus proves one call with one argument.
  engine::JniHelper::registerDesktopMethod(
      JavaBridge::kFacebookBridgeClass, "copyUID", JavaBridge::kCopyUIDSignature,
      [&copied](const std::vector<std::string>& args) -> engine::JavaValue {
        copied.insert(copied.end(), args.begin(), args.end());
        return {};
      });
  ASSERT_NE(openProfile(), nullptr);
  EXPECT_EQ(textOf(UserProfileLayer::kIdLabel), std::string(22, 'q')) << "the box shows 22 characters";
  // Counted only once the profile is open, so sounds from opening it do not matter.
  const size_t soundsBefore = effectsPlayed().size();
  ASSERT_TRUE(tap(UserProfileLayer::kCopyButton));
  EXPECT_EQ(copied, std::vector<std::string>{id});
  EXPECT_EQ(effectsPlayed().size(), soundsBefore);
}

TEST_F(ProfileFlowTest, ANameFromTheProfileReachesTheMenuAndTheServerRecord) {
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;  // on the profile, the menu and the server; "Anna" when refused
  };
  // The reserved word is refused whatever its letter case. U+202E is an invisible character that
  // makes the text after it run right to left, and a name holding it is refused too.
  const Case kCases[] = {
      {"lower-case noname", "noname", "noname"},
      {"Vietnamese, trimmed", " Trần Thị Ánh ", "Trần Thị Ánh"},
      {"reserved", "aDmIn", "Anna"},
      {"right-to-left override", "\u202Eanna", "Anna"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Resets the store, the server and the menu label for each case. Otherwise the refused "aDmIn"
    // would be checked against "Trần Thị Ánh", left over from the case before, instead of "Anna".
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL_AND_SERVER);
    menu->updateUIWhenNameChanged();
    ASSERT_NE(openProfile(), nullptr);
    ASSERT_TRUE(tap(UserProfileLayer::kRenameButton));
    step(0.1);
    find<engine::ui::EditBox>(RenamingPopup::kEditBox)->setText(c.typed);
    ASSERT_TRUE(tap(RenamingPopup::kOkButton));
    step(0.6);
    EXPECT_EQ(textOf(UserProfileLayer::kLabelName), c.shown);
    EXPECT_EQ(textOf(MainMenuScene::kNameLabel), c.shown) << "the profile refreshes the menu";
    flowtest::flushGameDatabase();
    // The at() call throws when the record is absent, so a name that was never written fails the
    // test as well.
    EXPECT_EQ(flowtest::leavesUnder("users").at("users/p1profile01/name"), services::Variant(c.shown));
    // The profile must be closed before the next case, as openProfile gives null when it finds
    // two. The loop runs over a copied list, so removing children does not disturb it.
    for (UserProfileLayer* open : childrenOf<UserProfileLayer>()) open->removeFromParent();
    step(0.1);
  }
}

TEST_F(ProfileFlowTest, AnAvatarPickedInTheProfileIsStoredAndRedrawnOnTheMenu) {
  engine::Node* border =
      menu->getChildByName(MainMenuScene::kUserInfo)->getDescendantByName(MainMenuScene::kAvatarBorder);
  ASSERT_NE(border, nullptr);
  engine::Node* before = border->getChildByName("avatar");
  ASSERT_NE(before, nullptr);
  // A tag is compared rather than the pointer, because the old node may be freed and a new one
  // could get the same address.
  before->setTag(4242);  // marks the picture the menu was built with
  ASSERT_NE(openProfile(), nullptr);
  ASSERT_TRUE(tap(UserProfileLayer::kChangeAvatarButton));
  step(1.0);  // the zoom-in
  // The number in the button's name is the avatar index: "avatarButton05" gives index 5, stored on
  // the server as the 64-bit integer 5.
  ASSERT_TRUE(tap("avatarButton05"));
  EXPECT_EQ(UserManager::getInstance()->getAvatar().index, 5);
  EXPECT_FALSE(UserManager::getInstance()->getAvatar().useSocialPicture);
  const engine::Node* after = border->getChildByName("avatar");
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->getTag(), 4242) << "the menu's picture was built again";
  flowtest::flushGameDatabase();
  EXPECT_EQ(flowtest::leavesUnder("users").at("users/p1profile01/avatar/settings"),
            services::Variant::FromInt64(5));
}
