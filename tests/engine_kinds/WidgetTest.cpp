// WidgetTest.cpp - button press states, clicks on release inside, cancels, the disabled pass-through,
// the parts kept out of the child list, and clone.
#include "KindsFixture.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Button.h"

using namespace engine;
using namespace engine::ui;
using Phase = EventDispatcher::TouchPhase;

namespace kinds {
namespace {

class WidgetTest : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    writeFile("sheet.plist", kSheet);  // frames over a placeholder picture
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
    scene_ = runScene();
  }
  bool touch(Phase phase, float x, float y) {
    return Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, Vec2(x, y));
  }
  Button* addButton(float x, float y, int z = 0) {
    Button* button = Button::create("gs/tile.png", "avatars/av_08.png", "", TextureResType::PLIST);
    button->setPosition(x, y);  // 40 x 30, centred on (x, y)
    scene_->addChild(button, z);
    return button;
  }
  Scene* scene_ = nullptr;
};

TEST_F(WidgetTest, ClickFiresOnReleaseInsideOnly) {
  Button* button = addButton(100, 100);
  std::vector<Widget::TouchEventType> events;
  int clicks = 0;
  button->addTouchEventListener([&](Ref*, Widget::TouchEventType e) { events.push_back(e); });
  button->addClickEventListener([&](Ref*) { ++clicks; });

  struct Step {
    Phase phase;
    float x;
    bool highlighted;
  };
  // Press, slide out, slide back in, release inside: one click.
  for (const Step& s : {Step{Phase::BEGAN, 100, true}, Step{Phase::MOVED, 300, false}, Step{Phase::MOVED, 105, true},
                        Step{Phase::ENDED, 105, false}}) {
    touch(s.phase, s.x, 100);
    EXPECT_EQ(button->isHighlighted(), s.highlighted);
  }
  EXPECT_EQ(clicks, 1);
  using T = Widget::TouchEventType;
  EXPECT_EQ(events, (std::vector<T>{T::BEGAN, T::MOVED, T::MOVED, T::ENDED}));

  // Release outside, and a cancelled touch: no click.
  events.clear();
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::MOVED, 300, 100);
  touch(Phase::ENDED, 300, 100);
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::CANCELLED, 100, 100);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events, (std::vector<T>{T::BEGAN, T::MOVED, T::CANCELED, T::BEGAN, T::CANCELED}));
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_FALSE(touch(Phase::BEGAN, 500, 500));  // outside: nobody takes it
}

TEST_F(WidgetTest, PressedStateShowsThePressedPictureWithZoom) {
  Button* button = addButton(100, 100);
  button->setPressedActionEnabled(true);
  EXPECT_TRUE(button->getRendererNormal()->isVisible());
  EXPECT_FALSE(button->getRendererClicked()->isVisible());
  touch(Phase::BEGAN, 100, 100);
  EXPECT_FALSE(button->getRendererNormal()->isVisible());
  EXPECT_TRUE(button->getRendererClicked()->isVisible());
  EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f + Button::kDefaultZoomScale);
  touch(Phase::ENDED, 100, 100);
  EXPECT_TRUE(button->getRendererNormal()->isVisible());
  EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);

  // Without a pressed picture the normal one zooms, press action or not.
  Button* plain = Button::create("gs/tile.png", "", "", TextureResType::PLIST);
  plain->setPosition(300, 100);
  scene_->addChild(plain);
  touch(Phase::BEGAN, 300, 100);
  EXPECT_FALSE(plain->hasPressedTexture());
  EXPECT_FLOAT_EQ(plain->getRendererNormal()->getScaleX(), 1.1f);
  touch(Phase::ENDED, 300, 100);
  EXPECT_FLOAT_EQ(plain->getRendererNormal()->getScaleX(), 1.0f);
}

TEST_F(WidgetTest, DisabledOrHiddenButtonLetsTheTouchThrough) {
  Button* below = addButton(100, 100, 0);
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

  above->setEnabled(true);
  above->setVisible(false);
  touch(Phase::BEGAN, 100, 100);
  touch(Phase::ENDED, 100, 100);
  EXPECT_EQ(belowClicks, 2);
}

TEST_F(WidgetTest, PicturelessNineSliceButtonTakesItsWholeAreaAndPartsAreNotChildren) {
  Button* lock = Button::create();
  ASSERT_NE(lock, nullptr);
  lock->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  lock->setScale9Enabled(true);
  lock->setContentSize(Size(1331, 900));
  scene_->addChild(lock, -1);
  lock->setTitleText("title");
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
  copy->setPosition(400, 400);
  scene_->addChild(copy, 5);
  touch(Phase::BEGAN, 400, 400);
  touch(Phase::ENDED, 400, 400);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kinds
