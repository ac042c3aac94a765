// MainMenuScene.cpp - the main menu's scene and its classic-mode button.
#include "menus/MainMenuScene.h"

#include "classic/ClassicGameScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "engine/scene/Director.h"
#include "manager/EventLoggerManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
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
