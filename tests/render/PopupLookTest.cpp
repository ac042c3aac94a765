// PopupLookTest.cpp - every kind of message popup as a player meets it, in both languages: its text
// lies inside the panel's inner box and reads clearly against it (the contrast of the text's own
// pixels with the panel drawn behind them). The frames are kept as looks/popup_*.png.
#include <functional>
#include <string>

#include "LookFixture.h"
#include "classic/ClassicGameScene.h"
#include "engine/scene/Label.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/CommonPopup.h"
#include "ui/ShopLayer.h"
#include "versus/MatchStake.h"

namespace {

// Body text wants at least this contrast with its background to read well.
constexpr double kReadableContrast = 4.5;

class PopupLookTest : public WindowLookTest {
 protected:
  void SetUp() override {
    WindowLookTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no renaming popup
  }

  // The message popup shown on the running scene (the last one added), or null.
  static CommonPopup* shownPopup() {
    CommonPopup* found = nullptr;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
      if (auto* popup = dynamic_cast<CommonPopup*>(node)) found = popup;
      for (engine::Node* child : node->getChildren()) walk(child);
    };
    if (running() != nullptr) walk(running());
    return found;
  }
  // The popup's text: the rich text by its name, or the bitmap-font label, which has none.
  static engine::Node* textOfPopup(CommonPopup* popup) {
    engine::Node* panel = popup->getChildByName(CommonPopup::kBackground);
    if (panel == nullptr) return nullptr;
    if (engine::Node* rich = panel->getChildByName(CommonPopup::kContentLabel)) return rich;
    for (engine::Node* child : panel->getChildren())
      if (dynamic_cast<engine::Label*>(child) != nullptr) return child;
    return nullptr;
  }
  static engine::Node* innerBoxOf(CommonPopup* popup) {
    engine::Node* panel = popup->getChildByName(CommonPopup::kBackground);
    if (panel == nullptr) return nullptr;
    for (engine::Node* child : panel->getChildren())
      if (dynamic_cast<engine::ui::Scale9Sprite*>(child) != nullptr) return child;
    return nullptr;
  }

  // The popup on screen now: its text inside the inner box (within its rim) and readable.
  void expectReadable(const std::string& name) {
    step(1.0);  // the panel's zoom-in
    CommonPopup* popup = shownPopup();
    ASSERT_NE(popup, nullptr) << name;
    engine::Node* text = textOfPopup(popup);
    engine::Node* inner = innerBoxOf(popup);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(inner, nullptr);
    keep("popup_" + name);
    const engine::Rect panel = worldBox(popup->getChildByName(CommonPopup::kBackground));
    const Ink ink = inkOf(text, panel);
    const engine::Rect box = worldBox(inner);
    const engine::Rect withinRim(box.getMinX() + 6, box.getMinY() + 6, box.size.width - 12, box.size.height - 12);
    RecordProperty(name + "_contrast", std::to_string(ink.contrast));
    EXPECT_GT(ink.pixels, 400) << "the text shows";
    EXPECT_TRUE(contains(withinRim, ink.box)) << "text " << boxText(ink.box) << ", inner box " << boxText(withinRim);
    EXPECT_GE(ink.contrast, kReadableContrast) << "text against the panel behind it";
  }

  void useLanguage(const char* code) { LanguageManager::getInstance()->setCurrentLanguage(code); }
};

const char* const kLanguages[] = {"vi", "en"};

TEST_F(PopupLookTest, TheClassicMoreBarsExitConfirmation) {
  for (const char* code : kLanguages) {
    SCOPED_TRACE(code);
    useLanguage(code);
    UserManager::getInstance()->setCurrentLevel(0);
    run(ClassicGameScene::createScene());
    auto* scene = dynamic_cast<ClassicGameScene*>(running());
    ASSERT_NE(scene, nullptr);
    stepUntil([scene] { return scene->isTimerRunning(); }, 10.0);
    ASSERT_TRUE(tap(ClassicGameScene::kMoreButton));
    step(0.6);
    ASSERT_TRUE(tap(ClassicGameScene::kExitButton));
    expectReadable(std::string("classic_exit_") + code);
  }
}

TEST_F(PopupLookTest, TheMainMenusAbandonedStakeAndCannotStartPopups) {
  for (const char* code : kLanguages) {
    SCOPED_TRACE(code);
    useLanguage(code);
    UserManager::getInstance()->setMoney(500, UserManager::SAVE_LOCAL);
    MatchStake::choose(250'000);
    MatchStake::putAtRisk();
    run(MainMenuScene::createScene());
    expectReadable(std::string("abandoned_stake_") + code);
    shownPopup()->removeFromParent();

    ASSERT_TRUE(tap(MainMenuScene::kModeButtonNames[1]));  // a versus mode with too little money
    expectReadable(std::string("cannot_start_") + code);
  }
}

TEST_F(PopupLookTest, TheShopsBuyConfirmation) {
  for (const char* code : kLanguages) {
    SCOPED_TRACE(code);
    useLanguage(code);
    UserManager::getInstance()->setMoney(50'000'000, UserManager::SAVE_LOCAL);
    run(MainMenuScene::createScene());
    ShopLayer* shop = ShopLayer::createLayer();
    ASSERT_NE(shop, nullptr);
    running()->addChild(shop, MainMenuScene::kPopupZ);
    step(3.0);  // the panel slides in
    char card[16];
    std::snprintf(card, sizeof card, ShopLayer::kCardFormat, 0);
    engine::Node* buy = find(card) != nullptr ? find(card)->getChildByName(ShopLayer::kBuyButton) : nullptr;
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(tapAt(buy->convertToWorldSpace(
        engine::Vec2(buy->getContentSize().width / 2, buy->getContentSize().height / 2))));
    expectReadable(std::string("shop_confirm_") + code);
  }
}

// The two kinds of text, each short and at its longest (three lines).
TEST_F(PopupLookTest, PlainAndRichShortAndLongTexts) {
  LanguageManager* texts = LanguageManager::getInstance();
  struct Case {
    const char* name;
    std::function<std::string()> text;
    bool richText;
  };
  const Case kCases[] = {
      {"plain_short", [texts] { return texts->getStringForKey("STR_NONETWORK"); }, false},
      {"plain_long", [texts] { return texts->getStringForKey("STR_NONETWORK2"); }, false},
      {"rich_short", [texts] { return texts->getStringForKey("STR_EXIT_CONFIRM_POPUP"); }, true},
      {"rich_long",
       [texts] {
         return texts->getStringForKey("STR_NOT_ENOUGHT_ADDING_TIME_ITEM") + " " +
                texts->getStringForKey("STR_PLEASE_ENABLE_INTERNET");
       },
       true},
  };
  for (const char* code : kLanguages) {
    useLanguage(code);
    run(MainMenuScene::createScene());
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(code) + " " + c.name);
      CommonPopup* popup = CommonPopup::createLayer(c.text(), c.richText, false);
      ASSERT_NE(popup, nullptr);
      running()->addChild(popup, MainMenuScene::kPopupZ);
      expectReadable(std::string(c.name) + "_" + code);
      popup->removeFromParent();
    }
  }
}

}  // namespace
