// ProfileFlowTest.cpp - the profile popup opened from the main menu's player panel: the buy button hands
// over to the shop on the menu, and the copy button passes the whole user id to the Java part.
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "app/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "menus/UserProfileLayer.h"
#include "ui/ShopLayer.h"

namespace {

class ProfileFlowTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no first-run renaming
    menu = MainMenuScene::createScene();
    ASSERT_NE(menu, nullptr);
    engine::Director::getInstance()->runWithScene(menu);
    step(0.1);
  }
  UserProfileLayer* openProfile() {
    if (!tap(MainMenuScene::kUserInfo)) return nullptr;
    step(UserProfileLayer::kEntranceSeconds + 0.2);
    const std::vector<UserProfileLayer*> open = childrenOf<UserProfileLayer>();
    if (open.size() != 1 || open[0]->getLocalZOrder() != UserProfileLayer::kMenuZOrder) return nullptr;
    return open[0];
  }
  template <class T>
  std::vector<T*> childrenOf() const {
    std::vector<T*> found;
    for (engine::Node* child : menu->getChildren())
      if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    return found;
  }

  MainMenuScene* menu = nullptr;
};

}  // namespace

TEST_F(ProfileFlowTest, BuyClosesTheProfileAndOpensTheShopOnTheMenu) {
  ASSERT_NE(openProfile(), nullptr);
  ASSERT_TRUE(tap(UserProfileLayer::kBuyButton));
  step(0.1);
  EXPECT_TRUE(childrenOf<UserProfileLayer>().empty());
  const std::vector<ShopLayer*> shops = childrenOf<ShopLayer>();
  ASSERT_EQ(shops.size(), 1u);
  EXPECT_EQ(shops[0]->getLocalZOrder(), UserProfileLayer::kShopZOrder);
}

TEST_F(ProfileFlowTest, CopyPassesTheWholeIdWithoutAClickSound) {
  const std::string id(30, 'q');
  UserManager::getInstance()->setUserID(id);
  std::vector<std::string> copied;
  engine::JniHelper::registerDesktopMethod(
      JavaBridge::kFacebookBridgeClass, "copyUID", JavaBridge::kCopyUIDSignature,
      [&copied](const std::vector<std::string>& args) -> engine::JavaValue {
        copied.insert(copied.end(), args.begin(), args.end());
        return {};
      });
  ASSERT_NE(openProfile(), nullptr);
  EXPECT_EQ(textOf(UserProfileLayer::kIdLabel), std::string(22, 'q')) << "the box shows 22 characters";
  const size_t soundsBefore = effectsPlayed().size();
  ASSERT_TRUE(tap(UserProfileLayer::kCopyButton));
  EXPECT_EQ(copied, std::vector<std::string>{id});
  EXPECT_EQ(effectsPlayed().size(), soundsBefore);
}
