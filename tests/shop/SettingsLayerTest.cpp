// SettingsLayerTest.cpp - the settings popup as a player uses it: what it shows at opening, each
// switch stored and heard, both choosers, and the refreshes of the screen below.
#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/CheckBox.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "services/analytics/Analytics.h"
#include "tests/shop/ShopTestSupport.h"
#include "ui/SettingsLayer.h"

namespace {

using shoptest::RecordingGameScene;
using shoptest::ShopTest;

// Opens the popup and reaches its parts by name through `panel`. The helpers follow that pointer
// without a check, so a test has to call openOn() and assert its result before using them.
class SettingsLayerTest : public ShopTest {
 protected:
  SettingsLayer* openOn(engine::Scene* scene = nullptr) {
    SettingsLayer* layer = open([] { return SettingsLayer::createLayer(); }, scene, 7);
    // Changes with each successful opening, so after a second openOn() the helpers look at the
    // newest popup. If the opening fails, the old value stays.
    if (layer != nullptr) panel = layer->getChildByName(SettingsLayer::kBackground);
    return layer;
  }
  // Null if the child is missing or is not a check box; caption() and captionText() need one that
  // exists.
  engine::ui::CheckBox* box(const char* name) const {
    return dynamic_cast<engine::ui::CheckBox*>(panel->getChildByName(name));
  }
  engine::Node* caption(const char* boxName, const char* captionName) const {
    return box(boxName)->getChildByName(captionName);
  }
  std::string captionText(const char* boxName, const char* captionName) const {
    auto* label = dynamic_cast<engine::Label*>(caption(boxName, captionName));
    return label == nullptr ? "" : label->getString();
  }
  // The tile-set events logged, with their one parameter's value.
  static std::vector<std::string> tileSetEvents() {
    // One entry for each logged event, in the order of logging. An event without the expected
    // parameter adds an empty string instead of being left out, so it still shows up in a
    // comparison.
    std::vector<std::string> out;
    for (const auto& record : services::analytics::recorded()) {
      if (record.name != SettingsLayer::kTileSetEvent) continue;
      std::string value;
      for (const auto& parameter : record.parameters)
        if (std::string(parameter.name) == SettingsLayer::kTileSetEventParameter)
          value = parameter.value.string_value();
      out.push_back(value);
    }
    return out;
  }

  // Not owned: it belongs to the popup and must not be used once that has closed.
  engine::Node* panel = nullptr;
};

TEST_F(SettingsLayerTest, OpensWithTheStoredSwitches) {
  struct Case {
    bool music, sound, vibration;
  };
  // Each switch is on in one case and off in the others, so a box with a fixed state would fail in
  // at least one of them.
  const Case cases[] = {{true, false, true}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.music) + std::to_string(c.sound) + std::to_string(c.vibration));
    UserManager* user = UserManager::getInstance();
    // The settings are stored before the popup is opened, because the test is about what it reads
    // at that moment.
    user->setMusicSetting(c.music);
    user->setSoundSetting(c.sound);
    user->setVibrationSetting(c.vibration);
    ASSERT_NE(openOn(), nullptr);
    // Has to be in the order of kCheckboxNames, since both are read with the same row index.
    const bool expected[3] = {c.music, c.sound, c.vibration};
    for (int row = 0; row < 3; ++row) {
      const char* name = SettingsLayer::kCheckboxNames[row];
      SCOPED_TRACE(name);
      ASSERT_NE(box(name), nullptr);
      EXPECT_EQ(box(name)->isSelected(), expected[row]);
      EXPECT_EQ(shown(caption(name, SettingsLayer::kOnTitle)), expected[row]);
      EXPECT_EQ(shown(caption(name, SettingsLayer::kOffTitle)), !expected[row]);
    }
    EXPECT_EQ(captionText(SettingsLayer::kMusicCheckbox, SettingsLayer::kOnTitle), "On");
    EXPECT_EQ(captionText(SettingsLayer::kMusicCheckbox, SettingsLayer::kOffTitle), "Off");
    EXPECT_TRUE(shoptest::showsFrame(panel->getChildByName(SettingsLayer::kTitle), "settings/en_title.png"));
    EXPECT_TRUE(
        shoptest::showsFrame(panel->getChildByName(SettingsLayer::kTileSetIcon), "settings/tile_set_01.png"));
  }
}

// Each switch is tapped twice, off and on again, in a popup that is opened once for all three.
// Every case therefore ends with its switch on, which the next one relies on: with sound left off,
// no later click would be counted.
TEST_F(SettingsLayerTest, EachSwitchIsStoredAndTheClickPlaysBeforeTheChange) {
  struct Case {
    const char* box;
    const char* storedKey;
    // The getter to call for this switch, so that one loop body serves all three.
    bool (UserManager::*read)() const;
  };
  const Case cases[] = {{SettingsLayer::kMusicCheckbox, "isMusicOn", &UserManager::IsMusicOn},
                        {SettingsLayer::kSoundCheckbox, "isSoundOn", &UserManager::IsSoundOn},
                        {SettingsLayer::kVibrationCheckbox, "isVibrationOn", &UserManager::IsVibrationOn}};
  ASSERT_NE(openOn(), nullptr);
  UserManager* user = UserManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ASSERT_TRUE((user->*c.read)());
    // Counted anew for each switch, as the clicks of the earlier ones stay in the total.
    const int before = clickCount();
    ASSERT_TRUE(tap(box(c.box)));
    EXPECT_FALSE((user->*c.read)());
    EXPECT_FALSE(shoptest::storedSetting(c.storedKey));
    EXPECT_FALSE(shown(caption(c.box, SettingsLayer::kOnTitle)));
    EXPECT_TRUE(shown(caption(c.box, SettingsLayer::kOffTitle)));
    // Sound was still on when the click played, whichever switch it was.
    EXPECT_EQ(clickCount(), before + 1);

    ASSERT_TRUE(tap(box(c.box)));
    EXPECT_TRUE((user->*c.read)());
    EXPECT_TRUE(shoptest::storedSetting(c.storedKey));
    EXPECT_TRUE(shown(caption(c.box, SettingsLayer::kOnTitle)));
    // Switching sound back on is silent: the click came while it was off.
    EXPECT_EQ(clickCount(), before + (c.box == SettingsLayer::kSoundCheckbox ? 1 : 2));
  }
}

// With two sets both arrows lead to the other one, 1 to 2 and then 2 to 1. After two taps the
// first case is back at set 1, which is where the second case has to start.
TEST_F(SettingsLayerTest, BothTileSetArrowsSwitchTheSetAndOnlyTheRightOneLogs) {
  struct Case {
    const char* arrow;
    bool logs;
  };
  const Case cases[] = {{SettingsLayer::kTileSetRightArrow, true}, {SettingsLayer::kTileSetLeftArrow, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrow);
    // The recorded events outlast a popup, so those of the right arrow would otherwise be counted
    // for the left one.
    services::analytics::clearRecorded();
    RecordingGameScene* versus = RecordingGameScene::create();
    ASSERT_NE(openOn(versus), nullptr);
    ASSERT_TRUE(tap(panel->getChildByName(c.arrow)));
    EXPECT_EQ(UserManager::getInstance()->getTileSetType(), TILE_SET_2D_ANIMALS);
    EXPECT_EQ(shoptest::storedTileSet(), 2);
    EXPECT_TRUE(
        shoptest::showsFrame(panel->getChildByName(SettingsLayer::kTileSetIcon), "settings/tile_set_02.png"));
    // One refresh for one tap, and no other kind of call; the second tap brings the total to 2.
    EXPECT_EQ(versus->calls, std::vector<std::string>{"tileSet"});

    ASSERT_TRUE(tap(panel->getChildByName(c.arrow)));
    EXPECT_EQ(shoptest::storedTileSet(), 1);
    EXPECT_TRUE(
        shoptest::showsFrame(panel->getChildByName(SettingsLayer::kTileSetIcon), "settings/tile_set_01.png"));
    EXPECT_EQ(versus->calls.size(), 2u);
    // The value logged is the set just switched to: the first tap gives 2d_Animals and the second,
    // going back, 3d_Animals.
    const std::vector<std::string> logged =
        c.logs ? std::vector<std::string>{"2d_Animals", "3d_Animals"} : std::vector<std::string>{};
    EXPECT_EQ(tileSetEvents(), logged);
  }
}

// No recording scene is passed here, so nothing below the popup takes a tile refresh; the choice
// must be stored all the same.
TEST_F(SettingsLayerTest, OverAScreenWithoutTilesTheTileSetChangesWithNoRefresh) {
  ASSERT_NE(openOn(), nullptr);
  ASSERT_TRUE(tap(panel->getChildByName(SettingsLayer::kTileSetLeftArrow)));
  EXPECT_EQ(shoptest::storedTileSet(), 2);
}

TEST_F(SettingsLayerTest, BothLanguageArrowsSwitchTheTextsAndTheScreenBelow) {
  for (const char* arrow : {SettingsLayer::kLanguageRightArrow, SettingsLayer::kLanguageLeftArrow}) {
    SCOPED_TRACE(arrow);
    // Set before the popup opens, so that the first tap of either arrow has to lead from English
    // to Vietnamese.
    LanguageManager::getInstance()->setCurrentLanguage("en");
    RecordingGameScene* versus = RecordingGameScene::create();
    ASSERT_NE(openOn(versus), nullptr);
    ASSERT_TRUE(tap(panel->getChildByName(arrow)));
    EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), "vi");
    // The choice is held in two places, the language manager and the user, and both have to follow
    // the tap.
    EXPECT_EQ(UserManager::getInstance()->getCurrentLanguage(), "vi");
    EXPECT_TRUE(shoptest::showsFrame(panel->getChildByName(SettingsLayer::kTitle), "settings/vi_title.png"));
    EXPECT_TRUE(
        shoptest::showsFrame(panel->getChildByName(SettingsLayer::kLanguageIcon), "settings/vi_icon.png"));
    // The captions are changed in the popup that is already open; it is not opened again between
    // the tap and these checks.
    for (const char* name : SettingsLayer::kCheckboxNames) {
      EXPECT_EQ(captionText(name, SettingsLayer::kOnTitle), "Bật");
      EXPECT_EQ(captionText(name, SettingsLayer::kOffTitle), "Tắt");
    }
    EXPECT_EQ(versus->calls, std::vector<std::string>{"language"});

    ASSERT_TRUE(tap(panel->getChildByName(arrow)));
    EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), "en");
    EXPECT_TRUE(shoptest::showsFrame(panel->getChildByName(SettingsLayer::kTitle), "settings/en_title.png"));
    EXPECT_EQ(captionText(SettingsLayer::kSoundCheckbox, SettingsLayer::kOnTitle), "On");
    EXPECT_EQ(versus->calls.size(), 2u);
  }
}

TEST_F(SettingsLayerTest, TheLockSwallowsTouchesBesideThePanelAndTheCloseButtonCloses) {
  SettingsLayer* layer = openOn();
  ASSERT_NE(layer, nullptr);
  // A point 5 units in from the corner of the visible area, beside the panel.
  const engine::Vec2 corner = engine::Director::getInstance()->getVisibleOrigin() + engine::Vec2(5, 5);
  // True means that something took the touch, here the lock and not a button: the popup stays open
  // and no click is heard.
  EXPECT_TRUE(tapAt(corner));
  EXPECT_NE(layer->getParent(), nullptr);
  EXPECT_EQ(clickCount(), 0);

  ASSERT_TRUE(tap(panel->getChildByName(SettingsLayer::kExitButton)));
  EXPECT_EQ(clickCount(), 1);
  // Searched for afresh instead of through `panel`, which points into the popup that has just
  // closed.
  EXPECT_EQ(find(SettingsLayer::kMusicCheckbox), nullptr);
}

}  // namespace
