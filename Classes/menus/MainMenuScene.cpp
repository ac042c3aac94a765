// MainMenuScene.cpp - the main menu's scene and its classic-mode button.
#include "menus/MainMenuScene.h"

#include "classic/ClassicGameScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "ui/ToastLayer.h"
#include "voq_lib/VOQButton.h"

MainMenuScene* MainMenuScene::createScene() {
  auto* scene = new (std::nothrow) MainMenuScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init());
}

bool MainMenuScene::init() {
  if (!BaseScene::init("MainMenuScene", true)) return false;
  VOQButton* classic = VOQButton::create("mm_common_button.png", "mm_common_button.png",
                                         "mm_common_button.png", engine::ui::TextureResType::PLIST);
  if (classic != nullptr) {
    classic->setName(kClassicButton);
    classic->setPressedActionEnabled(true);
    classic->setScale(0.7644628f);
    classic->setPosition(810.5f, 301.5f);
    classic->setTitleFontName("fonts/UVNBaiSau_N.ttf");
    classic->setTitleFontSize(26.23f);
    classic->setTitleText(LanguageManager::getInstance()->getStringForKey("STR_MM_CLASSIC_BUTTON"));
    classic->addClickEventListener([this](engine::Ref* sender) { onClassicModeClicked(sender); });
    addChild(classic, 6);
  }
  return true;
}

void MainMenuScene::onBack(engine::Ref*) {}

void MainMenuScene::onClassicModeClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent("classic_mode_clicked_num");
  if (UserManager::getInstance()->getCurrentLevel() < 1) {
    if (engine::Scene* level = ClassicGameScene::createScene())
      engine::Director::getInstance()->replaceScene(level);
    return;
  }
  if (ContinuingClassicPopup* popup = ContinuingClassicPopup::createPopup()) addChild(popup, kPopupZ);
}

void MainMenuScene::updateUIWhenAdsShowSuccess(int /*flag*/) {
  const std::string message = TextFormat::format(
      LanguageManager::getInstance()->getStringForKey("STR_ADS_REWARD_MONEY_TYPE"), kAdsRewardMoney);
  if (ToastLayer* toast =
          ToastLayer::createToastLayer(this, message, ToastLayer::TOAST_GREEN, ToastLayer::TOAST_TOP_CENTER))
    addChild(toast, kRewardToastZ);
  UserManager* user = UserManager::getInstance();
  user->setMoney(user->getMoney() + kAdsRewardMoney, UserManager::SAVE_LOCAL_AND_SERVER);
  updateUIWhenMoneyChanged();
}

void MainMenuScene::updateUIWhenMoneyChanged() {
  engine::Node* info = getChildByName(kUserInfo);
  engine::Node* label = info != nullptr ? info->getChildByName(kMoneyLabel) : nullptr;
  if (label == nullptr) return;
  if (auto* text = dynamic_cast<engine::Label*>(label))
    text->setString(HelperManager::convertMoneyIntToStringKMB(UserManager::getInstance()->getMoney()));
  label->runAction(
      engine::Repeat::create(engine::Sequence::create(engine::ScaleTo::create(0.125f, 1.2f),
                                                      engine::ScaleTo::create(0.125f, 1.0f), nullptr),
                             2));
}

void MainMenuScene::updateUIWhenSupportItemChanged(bool, bool, bool) {}

void MainMenuScene::updateUIWhenLanguageChanged() {}
