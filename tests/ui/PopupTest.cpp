// PopupTest.cpp - the shared popups as a player meets them: modality, texts, buttons and the callbacks
// that close them, the toast's slide, the waiting overlay and the no-network popup.
#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "tests/ui/UiTest.h"
#include "ui/CommonPopup.h"
#include "ui/NoNetworkPopup.h"
#include "ui/ToastLayer.h"
#include "ui/WaittingLayer.h"

namespace {

using uitest::UiTest;

// A scene with a button over the whole screen below whatever is added: did a touch reach it?
class PopupTest : public UiTest {
 protected:
  // The button is added first and at the default order, so layers added later at 8 or above are
  // offered a touch before it. Its anchor is the lower left corner, which makes its content size
  // cover the whole window from (0, 0). belowClicks therefore counts exactly the touches that got
  // past the layer under test.
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
    below = engine::ui::Button::create();
    below->setScale9Enabled(true);
    below->setAnchorPoint(engine::Vec2::ZERO);
    below->setContentSize(engine::Director::getInstance()->getWinSize());
    below->addClickEventListener([this](engine::Ref*) { ++belowClicks; });
    scene->addChild(below);
  }
  // A point on the visible screen away from every popup panel.
  static engine::Vec2 outsidePanel() {
    // Measured from the visible origin, since (20, 20) itself can be cut off when the frame's
    // shape differs from the design's.
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    return origin + engine::Vec2(20, 20);
  }
  // Gives null both when the layer has no panel and when the panel has no such child. The lookup
  // goes through PopupPanel's name for the panel, so it serves CommonPopup and NoNetworkPopup
  // alike.
  static engine::Node* panelChild(engine::Node* layer, const char* name) {
    engine::Node* panel = layer->getChildByName(PopupPanel::kBackground);
    return panel == nullptr ? nullptr : panel->getChildByName(name);
  }
  // Counts every effect played so far in the test, whatever its file, so expectations add up over
  // several taps.
  int clicks() const { return static_cast<int>(effectsPlayed().size()); }

  engine::Scene* scene = nullptr;
  engine::ui::Button* below = nullptr;
  int belowClicks = 0;
};

TEST_F(PopupTest, APopupSwallowsTouchesOutsideItsPanelAToastLetsThemThrough) {
  CommonPopup* popup = CommonPopup::createLayer("STR_NONETWORK", false, true);
  ASSERT_NE(popup, nullptr);
  scene->addChild(popup, 8);
  step(0.5);
  EXPECT_TRUE(tapAt(outsidePanel()));
  EXPECT_EQ(belowClicks, 0);

  // The popup has to leave first, or it would swallow the touches meant to pass through the toast.
  popup->removeFromParent();
  ToastLayer* toast =
      ToastLayer::createToastLayer(scene, "saved", ToastLayer::TOAST_GREEN, ToastLayer::TOAST_TOP_CENTER);
  ASSERT_NE(toast, nullptr);
  scene->addChild(toast, 100);
  step(0.5);
  tapAt(outsidePanel());
  EXPECT_EQ(belowClicks, 1);
  tap(toast->getChildByName(ToastLayer::kStrip));  // on the strip itself too
  EXPECT_EQ(belowClicks, 2);
}

// belowClicks is a running total: 0 while the whole screen or the area is locked, 1 after the tap
// outside the area, 2 once the lock is off, and still 2 when it is on again. The area spans x 500
// to 700 and y 300 to 500, so (600, 400) is its middle and (100, 400) lies to its left.
TEST_F(PopupTest, TheLockCanCoverOnlyAnAreaOrNothing) {
  WaittingLayer* wait = WaittingLayer::createLayer();
  ASSERT_NE(wait, nullptr);
  scene->addChild(wait, 1000);
  step(0.1);
  tapAt(engine::Vec2(600, 400));
  EXPECT_EQ(belowClicks, 0) << "the overlay blocks the screen";

  wait->setLockTouchArea(engine::Rect(500, 300, 200, 200));
  tapAt(engine::Vec2(600, 400));
  EXPECT_EQ(belowClicks, 0) << "inside the area";
  tapAt(engine::Vec2(100, 400));
  EXPECT_EQ(belowClicks, 1) << "outside the area";

  wait->setEnableLockTouch(false);
  tapAt(engine::Vec2(600, 400));
  EXPECT_EQ(belowClicks, 2);
  wait->setEnableLockTouch(true);
  tapAt(engine::Vec2(600, 400));
  EXPECT_EQ(belowClicks, 2);
}

TEST_F(PopupTest, TheLockCoversTheVisibleAreaNotedAtSetUp) {
  engine::Director::getInstance()->setFrameSize(engine::Size(1600, 900));  // origin moves up
  WaittingLayer* wait = WaittingLayer::createLayer();
  ASSERT_NE(wait, nullptr);
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  // With an origin of 0 the checks below could not tell a noted origin from a default position.
  ASSERT_GT(origin.y, 0);
  EXPECT_EQ(wait->getLockTouchButton()->getPosition(), origin);
  EXPECT_EQ(wait->getLockTouchButton()->getContentSize(), engine::Director::getInstance()->getVisibleSize());
  // The frame changes while the overlay exists, and the lock keeps the place it took when it was
  // created. An overlay that must fit a new frame size has to be created again.
  engine::Director::getInstance()->setFrameSize(engine::Size(1331, 900));
  EXPECT_EQ(wait->getLockTouchButton()->getPosition(), origin);
}

struct TextCase {
  const char* name;
  const char* language;
  const char* text;
  bool rich;
  bool localise;
  const char* shown;  // null: the translation of `text`
};

// Text given as it is goes through unchanged when rich, but in upper case when plain, accented
// Vietnamese letters included. The "&" and "<" in the rich row must come out as plain characters
// and not be read as markup. A key without a translation shows nothing, not the key itself.
const TextCase kTextCases[] = {
    {"rich localised en", "en", "STR_NONETWORK", true, true, nullptr},
    {"rich localised vi", "vi", "STR_NONETWORK", true, true, nullptr},
    {"rich as given, markup characters kept", "en", "Tom & Jerry <3", true, false, "Tom & Jerry <3"},
    {"plain localised en", "en", "STR_NONETWORK", false, true, nullptr},
    {"plain localised vi", "vi", "STR_NONETWORK", false, true, nullptr},
    {"plain as given in upper case", "vi", "xin chào bạn", false, false, "XIN CHÀO BẠN"},
    {"missing key shows empty", "en", "STR_NO_SUCH_KEY", true, true, ""},
};

TEST_F(PopupTest, CommonPopupShowsItsTextAndButtonsInEachLanguage) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    // Set before the popup is created, so that its text and button titles are made in this
    // language.
    LanguageManager::getInstance()->setCurrentLanguage(c.language);
    LanguageManager* texts = LanguageManager::getInstance();
    CommonPopup* popup = CommonPopup::createLayer(c.text, c.rich, c.localise);
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, 8);
    step(0.5);
    EXPECT_EQ(popup->getOpacity(), CommonPopup::kOpacity);

    // A row's own `shown` is used as it stands, already in upper case for the plain row. Only a
    // plain translation is converted here: the plain "vi" row expects the Vietnamese text for
    // STR_NONETWORK in upper case, the rich one expects it as translated.
    std::string expected = c.shown != nullptr ? c.shown : texts->getStringForKey(c.text);
    if (!c.rich && c.shown == nullptr) expected = HelperManager::convertStringToUpperCase(expected);
    engine::Node* panel = popup->getChildByName(CommonPopup::kBackground);
    ASSERT_NE(panel, nullptr);
    if (c.rich) {
      auto* content = dynamic_cast<engine::ui::RichText*>(panel->getChildByName(CommonPopup::kContentLabel));
      ASSERT_NE(content, nullptr);
      content->formatText();
      EXPECT_EQ(content->getPlainText(), expected);
    } else {
      EXPECT_EQ(panel->getChildByName(CommonPopup::kContentLabel), nullptr) << "the bitmap text has no name";
      // The plain text can only be found by its type. The loop keeps the last Label directly under
      // the panel, so a second label added there could be picked instead.
      engine::Label* label = nullptr;
      for (engine::Node* child : panel->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(child)) label = l;
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->getString(), expected);
    }
    auto* ok = dynamic_cast<engine::ui::Button*>(panelChild(popup, CommonPopup::kOkButton));
    auto* exit = dynamic_cast<engine::ui::Button*>(panelChild(popup, CommonPopup::kExitButton));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(ok->getTitleText(), texts->getStringForKey("STR_OK"));
    EXPECT_EQ(exit->getTitleText(), texts->getStringForKey("STR_EXIT"));
    EXPECT_TRUE(shown(ok));
    EXPECT_TRUE(shown(exit));
    // The back button stays hidden until setBackButtonVisible(true) is called, as the next test
    // does.
    EXPECT_FALSE(shown(panelChild(popup, CommonPopup::kBackButton)));
    // OK and exit are symmetric about the panel's middle.
    EXPECT_FLOAT_EQ(ok->getPositionX() + exit->getPositionX(), panel->getContentSize().width);
    // Each row adds its own popup, so the old one is taken away to keep them from stacking up.
    popup->removeFromParent();
  }
}

// OK hands everything to its callback: it can be tapped again, makes no sound of its own and
// leaves the popup in place. Exit and back make the click sound and remove the popup, exit after
// also running its callback.
TEST_F(PopupTest, OkRunsOnlyItsCallbackExitAndCloseSoundAndClose) {
  CommonPopup* popup = CommonPopup::createLayer("STR_NONETWORK", true, true);
  ASSERT_NE(popup, nullptr);
  int oks = 0, exits = 0;
  popup->setOKButtonCallBack([&] { ++oks; });
  popup->setExitButtonCallBack([&] { ++exits; });
  scene->addChild(popup, 8);
  step(0.5);

  tap(panelChild(popup, CommonPopup::kOkButton));
  tap(panelChild(popup, CommonPopup::kOkButton));
  EXPECT_EQ(oks, 2);
  EXPECT_EQ(clicks(), 0) << "OK leaves the sound to its callback";
  EXPECT_EQ(popup->getParent(), scene);

  // The scene's reference goes when the popup closes. This one keeps the object alive so that its
  // parent can still be read afterwards.
  engine::RefPtr<CommonPopup> hold(popup);
  tap(panelChild(popup, CommonPopup::kExitButton));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"sound/click.mp3"});
  EXPECT_EQ(popup->getParent(), nullptr);

  CommonPopup* second = CommonPopup::createLayer("STR_NONETWORK", false, true);
  second->setBackButtonVisible(true);
  scene->addChild(second, 8);
  step(0.5);
  EXPECT_TRUE(shown(panelChild(second, CommonPopup::kBackButton)));
  engine::RefPtr<CommonPopup> holdSecond(second);
  tap(panelChild(second, CommonPopup::kBackButton));
  // One click from the exit button of the first popup and one from this back button.
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(PopupTest, OkWithoutCallbackDoesNothingAndExitCanBeHidden) {
  CommonPopup* popup = CommonPopup::createLayer("STR_NONETWORK2", true, true);
  popup->setExitButtonVisible(false);
  scene->addChild(popup, 5000);
  step(0.5);
  tap(panelChild(popup, CommonPopup::kOkButton));
  EXPECT_EQ(popup->getParent(), scene);
  EXPECT_FALSE(shown(panelChild(popup, CommonPopup::kExitButton)));
  // The middle of the screen is tried here, where the other tests tap beside the panel. The popup
  // is still open after OK, so it has to block this touch as well.
  tapAt(worldCentre(below));
  EXPECT_EQ(belowClicks, 0);
}

// Run under the address sanitizer: each callback frees what the handler is still running in.
TEST_F(PopupTest, CallbacksThatRemoveThePopupOrReplaceTheSceneAreSafe) {
  {
    CommonPopup* popup = CommonPopup::createLayer("STR_NONETWORK", true, true);
    int oks = 0;
    // `popup` is captured by value and is read again after the callback has been cleared. The
    // handler must therefore run a copy of the callback: clearing the stored one while it runs
    // would destroy the captures it still needs. For the same reason the handler may not rely on
    // the popup's members once the callback returns.
    popup->setOKButtonCallBack([&oks, popup] {
      ++oks;
      popup->setOKButtonCallBack(nullptr);  // drops the callback that is running
      popup->removeFromParent();            // and the last reference to the popup
    });
    scene->addChild(popup, 8);
    step(0.5);
    tap(panelChild(popup, CommonPopup::kOkButton));
    EXPECT_EQ(oks, 1);
    step(uitest::kFrame);
    EXPECT_EQ(scene->getChildByName(CommonPopup::kBackground), nullptr);
  }
  {
    CommonPopup* popup = CommonPopup::createLayer("STR_NONETWORK", true, true);
    int exits = 0;
    popup->setExitButtonCallBack([&exits, popup] {
      ++exits;
      popup->removeFromParent();  // the handler's own removal then finds nothing to do
    });
    // Taken before the popup is added, so an equal count afterwards means that the popup went and
    // that the second removal took nothing else with it.
    const size_t before = scene->getChildrenCount();
    scene->addChild(popup, 8);
    step(0.5);
    tap(panelChild(popup, CommonPopup::kExitButton));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(scene->getChildrenCount(), before);
  }
  {
    // This block has to stay last: replacing the scene gives up the one that `scene` points to,
    // along with the popup in it, so neither may be used afterwards. The step lets the director
    // make the change before the running scene is compared.
    CommonPopup* popup = CommonPopup::createLayer("STR_NONETWORK", true, true);
    engine::Scene* next = nullptr;
    popup->setExitButtonCallBack([&next] {
      next = engine::Scene::create();
      engine::Director::getInstance()->replaceScene(next);
    });
    scene->addChild(popup, 8);
    step(0.5);
    tap(panelChild(popup, CommonPopup::kExitButton));
    step(0.1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), next);
  }
}

// Where a toast starts and stops, from the table of places, at a visible origin that is not 0.
TEST_F(PopupTest, ToastSlidesFromItsStartToItsTargetAndBack) {
  // A wider frame cuts off part of the design's height, which lifts the visible origin. A toast
  // placed from (0, 0) instead of that origin would then miss its target.
  engine::Director::getInstance()->setFrameSize(engine::Size(1600, 900));
  const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
  const engine::Size v = engine::Director::getInstance()->getVisibleSize();
  ASSERT_GT(o.y, 1.0f);
  const float sh = 56;   // the strip picture's height
  const float sw = 520;  // a short text's strip
  // `target` is where the strip's centre rests. The start lies straight above or below it: 3 strip
  // heights are 3 * 56 = 168 units up, -3 the same distance down.
  struct Place {
    int position;
    engine::Vec2 target;
    float startDy;  // in strip heights
  };
  // Top places rest 1.5 * 56 = 84 below the visible top and start 84 above it, so the strip, 28 to
  // each side of its centre, begins wholly out of view. Bottom places mirror this. Left and right
  // places put the centre half a strip width, 260, from the side, so the strip touches the edge.
  // The value 9 names no place: the strip stays at (0, 0) and only fades.
  const Place places[] = {
      {0, {o.x + v.width / 2, o.y + v.height / 2}, 3},
      {1, {o.x + sw / 2, o.y + v.height - 1.5f * sh}, 3},
      {2, {o.x + v.width - sw / 2, o.y + v.height - 1.5f * sh}, 3},
      {3, {o.x + v.width / 2, o.y + v.height - 1.5f * sh}, 3},
      {4, {o.x + sw / 2, o.y + 1.5f * sh}, -3},
      {5, {o.x + v.width - sw / 2, o.y + 1.5f * sh}, -3},
      {6, {o.x + v.width / 2, o.y + 1.5f * sh}, -3},
      {9, {0, 0}, 0},
  };
  // Passing the scene to createToastLayer removes the toast of the previous row, so each lookup
  // concerns a single toast.
  for (const Place& p : places) {
    SCOPED_TRACE(p.position);
    ToastLayer* toast = ToastLayer::createToastLayer(scene, "ok", ToastLayer::TOAST_RED,
                                                     static_cast<ToastLayer::E_TOAST_POSITION>(p.position));
    ASSERT_NE(toast, nullptr);
    scene->addChild(toast, 100);
    auto* strip = dynamic_cast<engine::ui::Scale9Sprite*>(toast->getChildByName(ToastLayer::kStrip));
    ASSERT_NE(strip, nullptr);
    // The expected positions are all computed from sh and sw, so a changed strip picture or
    // minimum width stops the test here and not in a puzzling position check.
    ASSERT_FLOAT_EQ(strip->getContentSize().height, sh);
    ASSERT_FLOAT_EQ(strip->getContentSize().width, sw);
    const engine::Vec2 start = p.target + engine::Vec2(0, p.startDy * sh);
    EXPECT_NEAR(strip->getPositionX(), start.x, 0.01);
    EXPECT_NEAR(strip->getPositionY(), start.y, 0.01);
    EXPECT_EQ(strip->getOpacity(), 0);
    // By now the strip has arrived and is fully opaque. The 3 s step below covers the rest and the
    // way back, 3.55 s in all.
    step(0.55);
    EXPECT_NEAR(strip->getPositionX(), p.target.x, 0.01);
    EXPECT_NEAR(strip->getPositionY(), p.target.y, 0.01);
    EXPECT_EQ(strip->getOpacity(), 255);
    step(3.0);
    EXPECT_NEAR(strip->getPositionY(), start.y, 0.01) << "it ends where it started";
    EXPECT_EQ(strip->getOpacity(), 0);
    EXPECT_EQ(toast->getParent(), scene) << "it stays, invisible, until replaced";
  }
}

// The first toast goes while the second is being created, before the caller adds the new one,
// which is why its parent is checked ahead of addChild. Its slide is still under way at 0.2 s, and
// removal has to stop those actions too.
TEST_F(PopupTest, ASecondToastReplacesTheFirstAtOnceANullReferenceRemovesNothing) {
  ToastLayer* first =
      ToastLayer::createToastLayer(scene, "first", ToastLayer::TOAST_RED, ToastLayer::TOAST_TOP_CENTER);
  scene->addChild(first, 100);
  engine::RefPtr<ToastLayer> holdFirst(first);
  step(0.2);  // mid-animation
  ToastLayer* second =
      ToastLayer::createToastLayer(scene, "second", ToastLayer::TOAST_GREEN, ToastLayer::TOAST_TOP_CENTER);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(first->getNumberOfRunningActions(), 0u);
  scene->addChild(second, 100);
  EXPECT_EQ(scene->getChildByName(ToastLayer::kName), second);

  // With no reference node there is no scene to search for an older toast, so the second one stays
  // where it is.
  ToastLayer* loose =
      ToastLayer::createToastLayer(nullptr, "third", ToastLayer::TOAST_RED, ToastLayer::TOAST_CENTER);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(second->getParent(), scene);
  step(1.0);
}

// The change from fixed to growing width comes at a label of 520 / 1.2, about 433 units. A label
// of 400 would ask for 480 and gets 520; one of 500 gets 600.
TEST_F(PopupTest, AToastStripIsAtLeast520WideElseAFifthWiderThanItsText) {
  ToastLayer* shortToast =
      ToastLayer::createToastLayer(nullptr, "hi", ToastLayer::TOAST_RED, ToastLayer::TOAST_CENTER);
  EXPECT_FLOAT_EQ(shortToast->getChildByName(ToastLayer::kStrip)->getContentSize().width, 520.0f);
  const std::string longText(80, 'W');
  ToastLayer* longToast =
      ToastLayer::createToastLayer(nullptr, longText, ToastLayer::TOAST_GREEN, ToastLayer::TOAST_CENTER);
  engine::Node* strip = longToast->getChildByName(ToastLayer::kStrip);
  ASSERT_EQ(strip->getChildrenCount(), 1u);
  // Measured from the strip's only child, because the width of the text depends on the font.
  const float labelWidth = strip->getChildren()[0]->getContentSize().width;
  // Makes sure the long text really is past the minimum; otherwise the last check would be testing
  // the wrong case.
  ASSERT_GT(labelWidth * 1.2f, 520.0f);
  EXPECT_FLOAT_EQ(strip->getContentSize().width, labelWidth * 1.2f);
}

TEST_F(PopupTest, WaitingOverlaySpinsAndShowsTheLoadingText) {
  WaittingLayer* wait = WaittingLayer::createLayer();
  ASSERT_NE(wait, nullptr);
  scene->addChild(wait, 5000);
  EXPECT_EQ(wait->getOpacity(), WaittingLayer::kOpacity);
  engine::Node* spinner = wait->getChildByName(WaittingLayer::kSpinner);
  ASSERT_NE(spinner, nullptr);
  // The middle of the 1331 by 900 design, which is (665.5, 450).
  EXPECT_EQ(spinner->getPosition(), engine::Vec2(1331 / 2.0f, 450));
  auto* text = dynamic_cast<engine::Label*>(wait->getChildByName(WaittingLayer::kLoadingText));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), LanguageManager::getInstance()->getStringForKey("STR_LOADING"));
  step(1.0);
  // Half a turn per second. The tolerance of 4 degrees equals about 0.022 s of turning.
  EXPECT_NEAR(spinner->getRotation(), 180.0f, 4.0f);  // a frame of lag at the start
}

// In this popup setExitButtonVisible acts on the button named kBackButton, whereas in CommonPopup
// it acts on kExitButton. Hiding and showing it again must leave it working: one tap closes the
// popup and plays exactly one click.
TEST_F(PopupTest, NoNetworkPopupClosesByItsCloseButtonWithTheClickSound) {
  NoNetworkPopup* popup = NoNetworkPopup::createLayer();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getOpacity(), NoNetworkPopup::kOpacity);
  scene->addChild(popup, 80000);
  step(uitest::kFrame);
  EXPECT_TRUE(shown(panelChild(popup, NoNetworkPopup::kBackButton))) << "no zoom: shown at once";
  popup->setExitButtonVisible(false);
  EXPECT_FALSE(shown(panelChild(popup, NoNetworkPopup::kBackButton)));
  popup->setExitButtonVisible(true);
  // Keeps the popup alive past its removal for the parent check.
  engine::RefPtr<NoNetworkPopup> hold(popup);
  tap(panelChild(popup, NoNetworkPopup::kBackButton));
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"sound/click.mp3"});
}

}  // namespace
