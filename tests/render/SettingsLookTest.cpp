// SettingsLookTest.cpp - the settings popup drawn by the window host as a player meets it: the caption
// on each switch (on and off, in both languages) reads clearly on the switch's body. The frames are
// kept as looks/settings_<language>.png.
#include <string>

#include "LookFixture.h"
#include "engine/ui/CheckBox.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "ui/SettingsLayer.h"

namespace {

using SettingsLookTest = WindowLookTest;

TEST_F(SettingsLookTest, EverySwitchCaptionReadsOnItsSwitch) {
  UserManager* user = UserManager::getInstance();
  user->setMusicSetting(true);
  user->setSoundSetting(false);
  user->setVibrationSetting(true);
  for (const char* language : {"vi", "en"}) {
    SCOPED_TRACE(language);
    LanguageManager::getInstance()->setCurrentLanguage(language);
    SettingsLayer* layer = overAPlainScene([] { return SettingsLayer::createLayer(); }, 7);
    ASSERT_NE(layer, nullptr);
    step(1.0);
    keep(std::string("settings_") + language);
    engine::Node* panel = layer->getChildByName(SettingsLayer::kBackground);
    ASSERT_NE(panel, nullptr);
    for (const char* name : SettingsLayer::kCheckboxNames) {
      SCOPED_TRACE(name);
      auto* box = dynamic_cast<engine::ui::CheckBox*>(panel->getChildByName(name));
      ASSERT_NE(box, nullptr);
      engine::Node* caption =
          box->getChildByName(box->isSelected() ? SettingsLayer::kOnTitle : SettingsLayer::kOffTitle);
      ASSERT_NE(caption, nullptr);
      const Ink ink = inkOf(caption, worldBox(box));
      ASSERT_GT(ink.pixels, 30) << "the caption shows";
      EXPECT_GE(ink.contrast, 3.0) << "the caption against the switch under it";
    }
  }
}

}  // namespace
