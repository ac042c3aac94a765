// WidgetTest.cpp - button press states, clicks on release inside, cancels, the disabled pass-through,
// the parts kept out of the child list, and clone.
#include "KindsFixture.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/SceneDriver.h"

using namespace engine;
using namespace engine::ui;
using Phase = EventDispatcher::TouchPhase;

namespace kinds {
namespace {

// Drives the widgets as a player would: a test builds one from a small sprite sheet, puts it in a
// running scene, sends touch phases at chosen points and checks the events, pictures and positions
// that result. SetUp registers the sheet and starts the scene, so the frame names resolve and
// touches have a scene to land in. A touch is a sequence, BEGAN first and ENDED or CANCELLED last,
// and the widgets keep state between the phases. Scrolling and deferred release also need frames,
// which tests run by calling the director's main loop. Sizes are small round numbers, so expected
// positions can be checked by hand.
class WidgetTest : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    writeFile("sheet.plist", kSheet);  // frames over a placeholder picture
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    scene_ = runScene();
  }
  // The result tells whether anything took the touch, which tests use to tell a hit from a miss.
  bool touch(Phase phase, float x, float y) { return testsupport::SceneDriver::touch(phase, Vec2(x, y)); }
  // The button covers x - 20 to x + 20 and y - 15 to y + 15, which decides whether a touch in a
  // test counts as inside.
  Button* addButton(float x, float y, int z = 0) {
    Button* button = Button::create("gs/tile.png", "avatars/av_08.png", "", TextureResType::PLIST);
    button->setPosition(x, y);  // 40 x 30, centred on (x, y)
    scene_->addChild(button, z);
    return button;
  }
  Scene* scene_ = nullptr;
};

// Draw order of a button: children below zero (a veil, a pointer), then its pictures, then children
// at zero and above (icons, badges).
TEST_F(WidgetTest, ChildrenBelowZeroGoUnderTheButtonsPicture) {
  // Stands in for the real renderer and notes the nodes in the order they are visited. Hidden
  // pictures are skipped, so the button's unused state pictures do not show up, and unnamed nodes
  // leave no entry.
  struct Order : Renderer {
    void drawNode(Node& node, const AffineTransform&) override {
      if (dynamic_cast<Scale9Sprite*>(&node) != nullptr && node.isVisible()) drawn.push_back("picture");
      if (!node.getName().empty()) drawn.push_back(node.getName());
    }
    std::vector<std::string> drawn;
  };
  Button* button = addButton(100, 100);
  Sprite* behind = Sprite::create();
  behind->setName("behind");
  button->addChild(behind, -1);
  Sprite* above = Sprite::create();
  above->setName("above");
  button->addChild(above, 1);
  Order order;
  // Visiting the button directly keeps the rest of the scene out of the record.
  button->visit(order, AffineTransform::IDENTITY);
  const std::vector<std::string> expected{"behind", "picture", "above"};
  EXPECT_EQ(order.drawn, expected);
}

TEST_F(WidgetTest, ClickFiresOnReleaseInsideOnly) {
  Button* button = addButton(100, 100);
  std::vector<Widget::TouchEventType> events;
  int clicks = 0;
  button->addTouchEventListener([&](Ref*, Widget::TouchEventType e) { events.push_back(e); });
  button->addClickEventListener([&](Ref*) { ++clicks; });

  // highlighted is the state expected after the step. With the button spanning 80 to 120, x = 105
  // is inside and x = 300 is outside.
  struct Step {
    Phase phase;
    float x;
    bool highlighted;
  };
  // Press, slide out, slide back in, release inside: one click.
  for (const Step& s : {Step{Phase::BEGAN, 100, true}, Step{Phase::MOVED, 300, false},
                        Step{Phase::MOVED, 105, true}, Step{Phase::ENDED, 105, false}}) {
    touch(s.phase, s.x, 100);
    EXPECT_EQ(button->isHighlighted(), s.highlighted);
  }
  EXPECT_EQ(clicks, 1);
  using T = Widget::TouchEventType;
  // Sliding out does not end the touch: it stays with the button, which goes on reporting MOVED
  // and can be highlighted again.
  EXPECT_EQ(events, (std::vector<T>{T::BEGAN, T::MOVED, T::MOVED, T::ENDED}));

  // Release outside, and a cancelled touch: no click.
  events.clear();
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::MOVED, 300, 100);
  touch(Phase::ENDED, 300, 100);
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::CANCELLED, 100, 100);
  EXPECT_EQ(clicks, 1);
  // A release outside is reported as CANCELED, just like a touch cancelled from elsewhere, so a
  // listener cannot tell the two apart.
  EXPECT_EQ(events, (std::vector<T>{T::BEGAN, T::MOVED, T::CANCELED, T::BEGAN, T::CANCELED}));
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_FALSE(touch(Phase::BEGAN, 500, 500));  // outside: nobody takes it
}

TEST_F(WidgetTest, PressedStateShowsThePressedPictureWithZoom) {
  Button* button = addButton(100, 100);
  button->setPressedActionEnabled(true);
  // The tint goes on the pressed picture alone; the checks below make sure it does not spread to
  // the normal one.
  button->getRendererClicked()->setColor(Color3B(33, 137, 29));  // the pressed tint
  EXPECT_TRUE(button->getRendererNormal()->isVisible());
  EXPECT_FALSE(button->getRendererClicked()->isVisible());
  touch(Phase::BEGAN, 100, 100);
  EXPECT_FALSE(button->getRendererNormal()->isVisible());
  EXPECT_TRUE(button->getRendererClicked()->isVisible());
  // With a pressed picture present, the zoom is applied to that picture and not to the button
  // node.
  EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f + Button::kDefaultZoomScale);
  EXPECT_EQ(button->getRendererClicked()->getDisplayedColor(), Color3B(33, 137, 29));
  EXPECT_EQ(button->getRendererNormal()->getDisplayedColor(), Color3B::WHITE);
  touch(Phase::ENDED, 100, 100);
  EXPECT_TRUE(button->getRendererNormal()->isVisible());
  // The pressed picture is hidden again by now, but its scale must still be reset or the next
  // press would start from the zoomed size.
  EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);

  // Without a pressed picture the normal one zooms, press action or not.
  Button* plain = Button::create("gs/tile.png", "", "", TextureResType::PLIST);
  plain->setPosition(300, 100);
  scene_->addChild(plain);
  touch(Phase::BEGAN, 300, 100);
  EXPECT_FALSE(plain->hasPressedTexture());
  // setPressedActionEnabled was not called on this button, so the zoom comes from the missing
  // pressed picture alone.
  EXPECT_FLOAT_EQ(plain->getRendererNormal()->getScaleX(), 1.1f);
  touch(Phase::ENDED, 300, 100);
  EXPECT_FLOAT_EQ(plain->getRendererNormal()->getScaleX(), 1.0f);
}

namespace {
// A game button that keeps a badge at its own size while the button shows its press.
class BadgeButton : public Button {
 public:
  static BadgeButton* create(const std::string& normal, const std::string& selected) {
    BadgeButton* button = makeRef<BadgeButton>();
    if (!button) return nullptr;
    return initOrNull(button, button->init(normal, selected, "", TextureResType::PLIST));
  }
  std::vector<std::string> hooks;
  // Null until the test sets it, so the hooks check it before use: a state change may arrive
  // earlier.
  Node* badge = nullptr;

 protected:
  void onPressStateChangedToNormal() override {
    Button::onPressStateChangedToNormal();
    hooks.push_back("normal");
    if (badge) badge->setScale(1.0f);
  }
  void onPressStateChangedToPressed() override {
    Button::onPressStateChangedToPressed();
    hooks.push_back("pressed");
    if (badge) badge->setScale(0.5f);
  }
  void onPressStateChangedToDisabled() override {
    Button::onPressStateChangedToDisabled();
    hooks.push_back("disabled");
  }
};
}  // namespace

TEST_F(WidgetTest, ASubclassSeesEveryPressStateChangeAfterTheButtonsOwn) {
  BadgeButton* button = BadgeButton::create("gs/tile.png", "avatars/av_08.png");
  ASSERT_NE(button, nullptr);
  button->setPosition(100, 100);
  scene_->addChild(button);
  button->badge = Node::create();
  button->addChild(button->badge);
  // Drops whatever was logged during creation and setup, so the list below holds only changes made
  // by the test.
  button->hooks.clear();
  button->setPressedActionEnabled(true);

  touch(Phase::BEGAN, 100, 100);
  EXPECT_TRUE(button->getRendererClicked()->isVisible());  // the button's own step ran first
  EXPECT_FLOAT_EQ(button->badge->getScale(), 0.5f);
  touch(Phase::MOVED, 400, 100);  // slid off
  touch(Phase::MOVED, 100, 100);  // and back
  touch(Phase::ENDED, 100, 100);
  button->setEnabled(false);
  button->setEnabled(true);
  // Press, slide off, slide back and release give the first four entries. Disabling adds
  // "disabled", and enabling again goes back through "normal".
  EXPECT_EQ(button->hooks,
            (std::vector<std::string>{"pressed", "normal", "pressed", "normal", "disabled", "normal"}));
  EXPECT_FLOAT_EQ(button->badge->getScale(), 1.0f);
  // Only the added badge is listed; the button's own pictures are kept apart, so code that walks
  // the children does not meet them.
  EXPECT_EQ(button->getChildren(), (std::vector<Node*>{button->badge}));
}

TEST_F(WidgetTest, DisabledOrHiddenButtonLetsTheTouchThrough) {
  Button* below = addButton(100, 100, 0);
  // Both buttons cover the same area, so z order alone decides which one is offered the touch
  // first.
  Button* above = addButton(100, 100, 1);
  int belowClicks = 0, aboveClicks = 0;
  below->addClickEventListener([&](Ref*) { ++belowClicks; });
  above->addClickEventListener([&](Ref*) { ++aboveClicks; });

  touch(Phase::BEGAN, 100, 100);
  touch(Phase::ENDED, 100, 100);
  EXPECT_EQ(aboveClicks, 1);  // topmost takes and swallows
  EXPECT_EQ(belowClicks, 0);

  above->setEnabled(false);
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::ENDED, 100, 100);
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 1);

  // Enabled again first, so that being hidden is the only reason left for the touch to pass
  // through.
  above->setEnabled(true);
  above->setVisible(false);
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::ENDED, 100, 100);
  EXPECT_EQ(belowClicks, 2);
}

TEST_F(WidgetTest, AButtonDisabledHiddenOrMadeUntouchableWhilePressedDoesNotClick) {
  // The round ends (or a popup closes) while a finger is still on a button: releasing it later
  // must not fire the button, and it must not stay in its pressed picture.
  using T = Widget::TouchEventType;
  struct Case {
    const char* name;
    std::function<void(Button*)> change;
  };
  // Each entry takes the button out of play in a different way, including through its parent,
  // while the touch is still held.
  const Case cases[] = {
      {"disabled", [](Button* b) { b->setEnabled(false); }},
      {"hidden", [](Button* b) { b->setVisible(false); }},
      {"parent hidden", [](Button* b) { b->getParent()->setVisible(false); }},
      {"touch turned off", [](Button* b) { b->setTouchEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A panel for each round keeps "parent hidden" from hiding the whole scene.
    Node* panel = Node::create();
    scene_->addChild(panel);
    Button* button = Button::create("gs/tile.png", "avatars/av_08.png", "", TextureResType::PLIST);
    button->setPosition(100, 100);
    panel->addChild(button);
    int clicks = 0;
    std::vector<T> events;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    button->addTouchEventListener([&](Ref*, T e) { events.push_back(e); });
    // Without a touch that really began, the checks for no click would pass without testing
    // anything.
    ASSERT_TRUE(touch(Phase::BEGAN, 100, 100));
    EXPECT_TRUE(button->isHighlighted());
    c.change(button);
    // The finger stays inside the button, so the missing click cannot be explained by a release
    // outside.
    touch(Phase::MOVED, 101, 100);
    touch(Phase::ENDED, 101, 100);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isHighlighted());
    // Only ENDED is ruled out; the button may still report the touch as cancelled.
    EXPECT_TRUE(std::find(events.begin(), events.end(), T::ENDED) == events.end());
    // The next round puts its button at the same point, and this one's handlers refer to locals
    // that end with the round.
    panel->removeFromParent();
  }
}

TEST_F(WidgetTest, PicturelessNineSliceButtonTakesItsWholeAreaAndPartsAreNotChildren) {
  Button* lock = Button::create();
  ASSERT_NE(lock, nullptr);
  // With the anchor at the bottom left and no position set, the lock covers 0 to 1331 by 0 to 900,
  // so the touch at (1200, 800) falls inside.
  lock->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  lock->setScale9Enabled(true);
  lock->setContentSize(Size(1331, 900));
  scene_->addChild(lock, -1);
  lock->setTitleText("title");
  // Setting a title must not shrink the button to the size of its label.
  EXPECT_EQ(lock->getContentSize(), Size(1331, 900));
  EXPECT_TRUE(lock->getChildren().empty());
  EXPECT_EQ(scene_->getDescendantByName("title"), nullptr);
  ASSERT_NE(lock->getTitleRenderer(), nullptr);
  EXPECT_EQ(lock->getTitleText(), "title");
  EXPECT_TRUE(touch(Phase::BEGAN, 1200, 800));
  touch(Phase::ENDED, 1200, 800);

  // A child the program adds is a child.
  Node* badge = Node::create();
  lock->addChild(badge, 0, "badge");
  EXPECT_EQ(lock->getChildren().size(), 1u);
}

TEST_F(WidgetTest, MissingPictureFailsAndCloneCopiesLookAndHandlers) {
  // A picture name that is given but not found fails the whole creation, while an empty name just
  // leaves that picture out.
  EXPECT_EQ(Button::create("gs/none.png", "", "", TextureResType::PLIST), nullptr);

  Button* model = addButton(100, 100);
  model->setName("okButton");
  model->setTitleFontSize(30);
  model->setTitleText("OK");
  model->setPressedActionEnabled(true);
  int clicks = 0;
  model->addClickEventListener([&](Ref*) { ++clicks; });
  auto* copy = dynamic_cast<Button*>(model->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getName(), "okButton");
  EXPECT_EQ(copy->getTitleText(), "OK");
  EXPECT_FLOAT_EQ(copy->getTitleFontSize(), 30);
  EXPECT_TRUE(copy->isPressedActionEnabled());
  EXPECT_TRUE(copy->hasPressedTexture());
  EXPECT_EQ(copy->getContentSize(), model->getContentSize());
  // The copy is moved away from the model, so a touch at (400, 400) reaches the copy alone and the
  // counted click proves that the handler was copied.
  copy->setPosition(400, 400);
  scene_->addChild(copy, 5);
  touch(Phase::BEGAN, 400, 400);
  touch(Phase::ENDED, 400, 400);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, CheckBoxTogglesOnReleaseAndReportsTheNewState) {
  CheckBox* box = CheckBox::create("gs/tile.png", "", "avatars/av_08.png", "", "", TextureResType::PLIST);
  ASSERT_NE(box, nullptr);
  box->setPosition(100, 100);
  scene_->addChild(box);
  std::vector<CheckBox::EventType> events;
  box->addEventListener([&](Ref*, CheckBox::EventType e) { events.push_back(e); });
  EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
  // Two full taps: the first selects and the second clears. The third touch is cancelled and must
  // leave no event.
  for (int i = 0; i < 2; ++i) {
    touch(Phase::BEGAN, 100, 100);
    touch(Phase::ENDED, 100, 100);
  }
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::CANCELLED, 100, 100);  // no toggle
  using E = CheckBox::EventType;
  EXPECT_EQ(events, (std::vector<E>{E::SELECTED, E::UNSELECTED}));
  box->setSelected(true);  // silent
  EXPECT_EQ(events.size(), 2u);
  EXPECT_TRUE(box->getRendererFrontCross()->isVisible());
  EXPECT_EQ(CheckBox::create("gs/none.png", "", "", "", "", TextureResType::PLIST), nullptr);
}

TEST_F(WidgetTest, SliderFollowsTheTouchAndReportsPercentages) {
  Slider* slider = Slider::create("gs/tile.png", "avatars/av_08.png", TextureResType::PLIST);
  ASSERT_NE(slider, nullptr);
  // Scaling makes the touch pass through the node transform: on screen the bar runs from x = 200
  // to 400, while its own width stays 40.
  slider->setScale(5);  // 200 x 150 on screen
  slider->setPosition(300, 300);
  scene_->addChild(slider);
  std::vector<std::pair<Slider::EventType, int>> events;
  // The percentage is read inside the callback, so the list also shows that it is already updated
  // when ON_SLIDEBALL_DOWN arrives.
  slider->addEventListener([&](Ref*, Slider::EventType e) { events.push_back({e, slider->getPercent()}); });
  touch(Phase::BEGAN, 250, 300);  // a quarter along
  touch(Phase::MOVED, 350, 300);
  touch(Phase::MOVED, 900, 300);  // beyond the end: clamped
  touch(Phase::ENDED, 900, 300);
  using E = Slider::EventType;
  // The percentage is (x - 200) / 200: x = 250 gives 25 and 350 gives 75, while 900 would give 350
  // and is held at 100. A press moves the ball at once, hence two events for the first touch.
  const std::vector<std::pair<E, int>> expected = {{E::ON_SLIDEBALL_DOWN, 25},
                                                   {E::ON_PERCENTAGE_CHANGED, 25},
                                                   {E::ON_PERCENTAGE_CHANGED, 75},
                                                   {E::ON_PERCENTAGE_CHANGED, 100},
                                                   {E::ON_SLIDEBALL_UP, 100}};
  EXPECT_EQ(events, expected);
  slider->setPercent(140);
  EXPECT_EQ(slider->getPercent(), 100);
  // The ball's position is in the slider's own units, so the far end is 40 and not 200.
  EXPECT_FLOAT_EQ(slider->getSlidBallNormalRenderer()->getPositionX(), 40);

  // Disabled in the middle of a drag (the volume panel closing): the ball stays where it was.
  touch(Phase::BEGAN, 300, 300);
  slider->setEnabled(false);
  touch(Phase::MOVED, 350, 300);
  touch(Phase::ENDED, 350, 300);
  // The press at x = 300 set 50; the move to 350 would have made it 75 if the disabled slider
  // still followed the finger.
  EXPECT_EQ(slider->getPercent(), 50);
}

TEST_F(WidgetTest, ImageViewTextAndLoadingBarSizes) {
  ImageView* image = ImageView::create("gs/tile.png", TextureResType::PLIST);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getContentSize(), Size(40, 30));
  image->setScale9Enabled(true);
  image->setContentSize(Size(200, 50));
  EXPECT_EQ(image->getContentSize(), Size(200, 50));
  // The inner picture has to stretch along with the widget, or the touch area and the drawn area
  // would differ.
  EXPECT_EQ(image->getRenderer()->getContentSize(), Size(200, 50));
  EXPECT_EQ(ImageView::create("gs/none.png", TextureResType::PLIST), nullptr);

  Text* text = Text::create("abcd", "fonts/none.ttf", 20);
  ASSERT_NE(text, nullptr);
  // The font file does not exist, so four characters at size 20 take 4 x 10 by 24.
  EXPECT_EQ(text->getContentSize(), Size(40, 24));  // fixed metrics of the system font
  text->setString("ab");
  EXPECT_EQ(text->getContentSize().width, 20);

  LoadingBar* bar = LoadingBar::create("gs/tile.png", TextureResType::PLIST, 50);
  ASSERT_NE(bar, nullptr);
  // Half of the 40 wide picture is shown.
  EXPECT_FLOAT_EQ(bar->getShownWidth(), 20);
  bar->setPercent(-3);
  EXPECT_FLOAT_EQ(bar->getPercent(), 0);
}

// Items of 100 x 40 named by letter.
Widget* item(const std::string& name) {
  Widget* w = Widget::create();
  w->setContentSize(Size(100, 40));
  w->setName(name);
  return w;
}

// Joins the item names in list order, so a whole list can be compared as one short string.
std::string order(const ListView* list) {
  std::string out;
  for (const Widget* w : list->getItems()) out += w->getName();
  return out;
}

TEST_F(WidgetTest, ListViewKeepsItemOrderThroughInsertAndRemove) {
  ListView* list = ListView::create();
  list->setContentSize(Size(100, 100));
  list->setItemsMargin(10);
  list->pushBackCustomItem(item("a"));
  list->pushBackCustomItem(item("c"));
  list->insertCustomItem(item("b"), 1);
  list->insertCustomItem(item("z"), 99);  // past the end: appended
  list->insertCustomItem(item("s"), 0);
  // Step by step: "ac", then "abc", "abcz" and "sabcz". Removing index 3 then takes out the c.
  EXPECT_EQ(order(list), "sabcz");
  list->removeItem(3);
  list->removeItem(17);  // ignored
  EXPECT_EQ(order(list), "sabz");
  list->removeLastItem();
  EXPECT_EQ(order(list), "sab");
  EXPECT_EQ(list->getIndex(list->getItem(2)), 2);
  EXPECT_EQ(list->getItem(3), nullptr);

  // Top to bottom, 40 high with 10 between: the inner container is 140 high, showing its top.
  EXPECT_EQ(list->getInnerContainerSize(), Size(100, 140));
  EXPECT_FLOAT_EQ(list->getItem(0)->getPositionY(), 120);  // anchor at the centre
  EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), 70);
  EXPECT_FLOAT_EQ(list->getItem(2)->getPositionY(), 20);
  // The container is 40 higher than the view, so showing its top puts its bottom 40 below the
  // view's: 100 - 140.
  EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -40);
  EXPECT_NE(list->getDescendantByName("b"), nullptr);  // items are found by name

  list->removeAllItems();
  EXPECT_TRUE(list->getItems().empty());
  // The list keeps its items both in its own order and as children of the container, and the two
  // must be emptied together.
  EXPECT_TRUE(list->getInnerContainer()->getChildren().empty());
}

TEST_F(WidgetTest, AListItemThatRemovesItselfLeavesTheList) {
  // A chat row or a finished request row taking itself away, as any node may.
  ListView* list = ListView::create();
  list->setContentSize(Size(100, 100));
  scene_->addChild(list);
  for (const char* name : {"a", "b", "c"}) list->pushBackCustomItem(item(name));
  // A weak reference does not keep the item alive, so it can show whether the list still holds on
  // to it.
  WeakRef<Widget> gone = list->getItem(1);
  // The item leaves through the plain node call and not through removeItem, so the list has to
  // notice the loss by itself.
  list->getItem(1)->removeFromParent();
  Director::getInstance()->mainLoop(1.0f / 60.0f);  // the pool lets go of it
  EXPECT_FALSE(gone);
  EXPECT_EQ(order(list), "ac");
  list->pushBackCustomItem(item("d"));
  EXPECT_EQ(order(list), "acd");
  EXPECT_EQ(list->getIndex(list->getItem(1)), 1);
  // No margin is set, so the neighbour sits exactly one item height lower, with no hole where b
  // was.
  EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), list->getItem(0)->getPositionY() - 40);

  // A row's own button taking the row away from inside its click handler.
  Layout* row = Layout::create();
  row->setContentSize(Size(100, 40));
  row->setName("r");
  Button* remove = Button::create("gs/tile.png", "", "", TextureResType::PLIST);
  remove->setPosition(Vec2(50, 20));
  row->addChild(remove);
  // The button is inside the row it removes, so the removal happens while the button is still
  // handling its own touch.
  remove->addClickEventListener([row](Ref*) { row->removeFromParent(); });
  list->insertCustomItem(row, 0);
  // Four rows of 40 do not fit in a view of 100, so the new first row has to be scrolled into view
  // before it can be touched.
  list->jumpToTop();
  // Taken after the jump, since scrolling moves the button in the world.
  const Vec2 at = EventDispatcher::worldCenterOf(remove);
  touch(Phase::BEGAN, at.x, at.y);
  touch(Phase::ENDED, at.x, at.y);
  Director::getInstance()->mainLoop(1.0f / 60.0f);
  EXPECT_EQ(order(list), "acd");
}

TEST_F(WidgetTest, ListViewScrollsToTheBottomAndAnItemToTheMiddle) {
  ListView* list = ListView::create();
  list->setContentSize(Size(100, 100));
  for (const char* n : {"a", "b", "c", "d", "e"}) list->pushBackCustomItem(item(n));  // 200 high
  scene_->addChild(list);
  list->scrollToBottom(0.5f, true);
  // Thirty frames of 1/60 second cover the half second of the scroll.
  for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
  // From the top the item centres are at 180, 140 and 100. Putting 100 at the view's 50 needs an
  // offset of -50, within the allowed -100 to 0.
  list->jumpToItem(2, Vec2::ANCHOR_MIDDLE, Vec2::ANCHOR_MIDDLE);
  // Item c's centre (y 100 in the container) at the view's middle (50).
  EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -50);

  ListView* row = ListView::create();
  row->setDirection(ScrollView::Direction::HORIZONTAL);
  row->setContentSize(Size(150, 60));
  row->setItemsMargin(26);
  row->pushBackCustomItem(item("p"));
  row->pushBackCustomItem(item("q"));
  // Along the row 100 + 26 + 100 = 226; across it the container takes the view's height of 60.
  EXPECT_EQ(row->getInnerContainerSize(), Size(226, 60));
  EXPECT_FLOAT_EQ(row->getItem(1)->getPositionX(), 126 + 50);
  EXPECT_FLOAT_EQ(row->getItem(1)->getPositionY(), 30);
}

TEST_F(WidgetTest, DraggingAListItemScrollsAndCancelsItsClick) {
  ListView* list = ListView::create();
  list->setContentSize(Size(100, 100));
  list->setPosition(0, 0);
  scene_->addChild(list);
  int clicks = 0;
  // Five buttons 30 high make 150 of content in a view of 100, so there is room to scroll.
  for (int i = 0; i < 5; ++i) {
    Button* b = Button::create("gs/tile.png", "", "", TextureResType::PLIST);
    b->addClickEventListener([&](Ref*) { ++clicks; });
    list->pushBackCustomItem(b);
  }
  const float y0 = list->getInnerContainerPosition().y;
  touch(Phase::BEGAN, 20, 90);
  touch(Phase::MOVED, 20, 95);
  // Together the moves carry the finger 30 up. That turns the press into a scroll, so the release
  // must not click, although the touch began on the list.
  touch(Phase::MOVED, 20, 120);
  touch(Phase::ENDED, 20, 120);
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(list->getInnerContainerPosition().y, y0);
  // A tap without a drag clicks.
  touch(Phase::BEGAN, 20, 50);
  touch(Phase::ENDED, 20, 50);
  EXPECT_EQ(clicks, 1);
  // A touch outside the clipping list never reaches an item below its edge.
  touch(Phase::BEGAN, 20, 110);
  touch(Phase::ENDED, 20, 110);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, ScrollViewShowsTheTopDragsWithinLimitsAndBouncesBack) {
  ScrollView* view = ScrollView::create();
  view->setContentSize(Size(200, 100));
  view->setInnerContainerSize(Size(200, 300));
  view->setSwallowTouches(false);
  scene_->addChild(view);
  // The offset runs from 100 - 300 = -200 at the top of the content to 0 at its bottom.
  EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -200);  // the top of the content shows
  Node* text = Node::create();
  view->addChild(text, 0, "text");
  // addChild on the view puts the node in the inner container, so it scrolls with the content.
  EXPECT_EQ(text->getParent(), view->getInnerContainer());

  touch(Phase::BEGAN, 100, 50);
  touch(Phase::MOVED, 100, 130);  // drag up 80
  touch(Phase::ENDED, 100, 130);
  EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, -120);
  touch(Phase::BEGAN, 100, 50);
  // A drag of 350 from -120 would reach 230; without bounce the offset stops at 0.
  touch(Phase::MOVED, 100, 400);  // far past the end: held at the limit
  touch(Phase::ENDED, 100, 400);
  EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);

  // With bounce on, the content may follow the finger past the limit, and it goes back over the
  // frames after the release.
  view->setBounceEnabled(true);
  touch(Phase::BEGAN, 100, 50);
  touch(Phase::MOVED, 100, 90);  // 40 past the limit while dragged
  EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 40);
  touch(Phase::ENDED, 100, 90);
  for (int i = 0; i < 20; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
}

// Logs each callback as one string, with the text where it matters, so a single comparison checks
// both the order and the contents.
struct RecordingDelegate : EditBoxDelegate {
  std::vector<std::string> calls;
  void editBoxEditingDidBegin(EditBox*) override { calls.push_back("began"); }
  void editBoxEditingDidEndWithAction(EditBox*, EditBoxEndAction) override { calls.push_back("ended"); }
  void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
  void editBoxReturn(EditBox* box) override { calls.push_back("return:" + box->getText()); }
};

TEST_F(WidgetTest, EditBoxTellsItsDelegateAndKeepsToOneLineAndItsLength) {
  EditBox* box = EditBox::create(Size(200, 40), "gs/tile.png", TextureResType::PLIST);
  ASSERT_NE(box, nullptr);
  box->setPosition(300, 300);
  box->setPlaceHolder("STR_NAME");
  // The limit counts letters, not bytes: the five letters accepted below take more than five
  // bytes.
  box->setMaxLength(5);
  box->setInputMode(EditBox::InputMode::SINGLE_LINE);
  RecordingDelegate delegate;
  box->setDelegate(&delegate);
  scene_->addChild(box);
  EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());

  const std::string duc =
      "\xC4\x90\xE1\xBB\xA9"
      "c";                     // three letters, five bytes
  box->insertText("ignored");  // not editing yet
  // A tap is what starts editing; text inserted before it leaves no trace in the log.
  touch(Phase::BEGAN, 300, 300);
  touch(Phase::ENDED, 300, 300);
  EXPECT_TRUE(box->isEditing());
  box->insertText(duc + "\nd");  // the newline is dropped
  box->insertText("efgh");       // only one more letter fits
  box->deleteBackward();
  box->sendReturn();
  EXPECT_FALSE(box->isEditing());
  // The newline is gone from the first change, "efgh" adds only its e as the fifth letter, and the
  // deletion takes that away. Return is reported before editing ends.
  EXPECT_EQ(delegate.calls,
            (std::vector<std::string>{"began", "changed:" + duc + "d", "changed:" + duc + "de",
                                      "changed:" + duc + "d", "return:" + duc + "d", "ended"}));
  EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
  EXPECT_EQ(box->getTextLabel()->getStringLength(), 4);
  EXPECT_EQ(EditBox::create(Size(10, 10), "gs/none.png", TextureResType::PLIST), nullptr);
}

// The text and the placeholder stand at the left (the default), the middle or the right of the box.
TEST_F(WidgetTest, EditBoxPlacesItsTextAcrossTheBox) {
  EditBox* box = EditBox::create(Size(200, 40), "gs/tile.png", TextureResType::PLIST);
  ASSERT_NE(box, nullptr);
  scene_->addChild(box);
  box->setPlaceHolder("...");
  box->setText("Anna");
  struct Case {
    const char* name;
    // An empty value leaves the alignment untouched. That row has to come first, because all rows
    // share one box and later ones change it.
    std::optional<TextHAlignment> alignment;
    float left, middle, right;  // where the label's box may stand; a negative value: anywhere
  };
  // The labels keep 5 from either side of the 200 wide box: left edge at 5, centre at 100, right
  // edge at 195.
  const Case kCases[] = {{"default", std::nullopt, 5, -1, -1},
                         {"left", TextHAlignment::LEFT, 5, -1, -1},
                         {"centre", TextHAlignment::CENTER, -1, 100, -1},
                         {"right", TextHAlignment::RIGHT, -1, -1, 195}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.alignment) box->setTextHorizontalAlignment(*c.alignment);
    for (const Label* label : {box->getTextLabel(), box->getPlaceholderLabel()}) {
      const Rect r = label->getBoundingBox();
      // A label of no width would have its edges and its middle at the same point, so the position
      // checks would say little.
      ASSERT_GT(r.size.width, 0);
      if (c.left >= 0) {
        EXPECT_NEAR(r.getMinX(), c.left, 0.01f);
      }
      if (c.middle >= 0) {
        EXPECT_NEAR(r.getMidX(), c.middle, 0.01f);
      }
      if (c.right >= 0) {
        EXPECT_NEAR(r.getMaxX(), c.right, 0.01f);
      }
      // Half of the box's height of 40, whatever the horizontal alignment.
      EXPECT_NEAR(r.getMidY(), 20, 0.01f);
    }
  }
}

}  // namespace
}  // namespace kinds
