// BuilderTest.cpp - the shared builders: avatars, support-item buttons with their badge, the sliding light.
#include <filesystem>
#include <vector>

#include "engine/platform/Image.h"
#include "engine/scene/ClippingNode.h"
#include "manager/GUIManager.h"
#include "tests/ui/UiTest.h"

namespace {

using uitest::UiTest;

// Fixture for the shared builders: each test starts with a plain scene holding an empty 120 by 120
// node, hands that node or the scene to a GUIManager builder, and then finds what was built by its
// name. The square size gives round expectations: the centre is (60, 60) and a picture's scale is
// 120 divided by its width.
class BuilderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
    frame = engine::Node::create();
    frame->setContentSize(engine::Size(120, 120));
    scene->addChild(frame);
  }
  // Puts an opaque-enough test picture where GUIManager looks for a cached one, so addAvatar finds
  // it without a download. The folder has to exist before the save. A size of 240 needs 240 * 240
  // * 4 = 230400 bytes. The ASSERT only leaves this helper, so the calling test goes on after a
  // failed save.
  void writeSocialPicture(const std::string& id, int size) const {
    std::vector<unsigned char> rgba(static_cast<size_t>(size * size * 4), 180);
    engine::Image image;
    image.initWithRawData(rgba.data(), size, size);
    std::filesystem::create_directories(writableDir() / "avatars");
    ASSERT_TRUE(image.saveToFile(GUIManager::socialPicturePath(id)));
  }
  // Registers a placeholder of a known size under a real frame name, so that a scale expectation
  // does not depend on the packaged picture.
  static void replaceFrame(const std::string& name, float w, float h) {
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::create(engine::Texture2D::createPlaceholder(w, h, name),
                                    engine::Rect(0, 0, w, h)),
        name);
  }

  engine::Scene* scene = nullptr;
  engine::Node* frame = nullptr;
};

TEST_F(BuilderTest, BuiltInAvatarIsItsFrameCentredAndScaledToTheNode) {
  replaceFrame("avatars/av_08.png", 60, 60);
  GUIManager::addAvatar(frame, Avatar{false, 8}, "", "avatars/av_01.png");
  auto* avatar = dynamic_cast<engine::Sprite*>(frame->getChildByName(GUIManager::kAvatar));
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("avatars/av_08.png"));
  EXPECT_EQ(avatar->getPosition(), engine::Vec2(60, 60));
  // 120 / 60: the frame registered above is half as wide as the node.
  EXPECT_FLOAT_EQ(avatar->getScale(), 2.0f);
  EXPECT_EQ(avatar->getLocalZOrder(), -1);
}

struct NoAvatarCase {
  const char* name;
  Avatar avatar;
  const char* socialId;
};

// Indexes 0 and 9 lie just outside the built-in frames. The "friend42" row relies on no picture
// having been saved under that id; the next test saves one and the same id then gives an avatar.
// The last two ids must be turned down before they become part of a file path.
const NoAvatarCase kNoAvatarCases[] = {
    {"index 0 has no frame", {false, 0}, ""},
    {"index 9 has no frame", {false, 9}, ""},
    {"social picture not cached yet, no fall back", {true, 1}, "friend42"},
    {"empty social id", {true, 1}, ""},
    {"a social id that is a path", {true, 1}, "../config/user"},
    {"a social id with a dot", {true, 1}, "a.b"},
};

// The rows share one node that is not emptied between them, so a row that adds a child makes the
// later rows fail too. A mask name is passed each time, so a missing mask cannot be the reason for
// adding nothing.
TEST_F(BuilderTest, AvatarsThatCannotBeShownAddNothing) {
  for (const NoAvatarCase& c : kNoAvatarCases) {
    SCOPED_TRACE(c.name);
    GUIManager::addAvatar(frame, c.avatar, c.socialId, "avatars/av_01.png");
    EXPECT_EQ(frame->getChildrenCount(), 0u);
  }
}

TEST_F(BuilderTest, SocialPictureIsClippedByTheMaskOnceCached) {
  writeSocialPicture("friend42", 240);
  GUIManager::addAvatar(frame, Avatar{true, 1}, "friend42", "avatars/av_02.png");
  auto* clipper = dynamic_cast<engine::ClippingNode*>(frame->getChildByName(GUIManager::kAvatar));
  ASSERT_NE(clipper, nullptr);
  EXPECT_EQ(clipper->getLocalZOrder(), -1);
  EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 0.5f);
  ASSERT_NE(clipper->getStencil(), nullptr);
  EXPECT_EQ(clipper->getStencil()->getPosition(), engine::Vec2(60, 60));
  ASSERT_EQ(clipper->getChildrenCount(), 1u);
  engine::Node* picture = clipper->getChildren()[0];
  // The mask and the picture have the same centre inside the clipper, so the mask cuts the picture
  // evenly on all sides.
  EXPECT_EQ(picture->getPosition(), engine::Vec2(60, 60));
  // 120 / 240, from the size of the picture saved above.
  EXPECT_FLOAT_EQ(picture->getScale(), 0.5f);
}

// With a width of 0, dividing 120 by it would give an infinite scale. The avatar must still be
// added, with a finite scale; which one is left open.
TEST_F(BuilderTest, AZeroWidthPictureIsNeverADivisor) {
  replaceFrame("avatars/av_03.png", 0, 0);
  GUIManager::addAvatar(frame, Avatar{false, 3}, "", "");
  engine::Node* avatar = frame->getChildByName(GUIManager::kAvatar);
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(std::isfinite(avatar->getScale()));
}

struct CountCase {
  int count;
  bool badge;
  const char* title;
  bool plus;
};

// The badge shows for counts above 0 and the plus for the others. Titles have at least two digits:
// 7 becomes "07", 123 stays whole, and -1 is shown as "00".
const CountCase kCountCases[] = {
    {-1, false, "00", true}, {0, false, "00", true}, {7, true, "07", false}, {123, true, "123", false}};

TEST_F(BuilderTest, SupportItemShowsTheCountOrAPulsingPlus) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE(c.count);
    int clicks = 0;
    VOQButton* button = GUIManager::addSupportItem(
        scene, 5, "hintButton", "popup/ok_button2.png", "gs/add_ic.png", engine::Vec2(300, 200),
        [&clicks](engine::Ref*) { ++clicks; }, c.count);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(scene->getChildByName("hintButton"), button);
    EXPECT_EQ(button->getLocalZOrder(), 5);
    EXPECT_NE(button->getChildByName(GUIManager::kButtonIcon), nullptr);
    auto* badge = dynamic_cast<engine::ui::Button*>(button->getChildByName(GUIManager::kRemainingItemNumber));
    engine::Node* plus = button->getChildByName(GUIManager::kAddIcon);
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(plus, nullptr);
    // Both marks share this one spot, 9.5 below the top edge, and only their visibility tells them
    // apart. The height is read from the button because it comes from the picture.
    const engine::Vec2 corner(57.5f, button->getContentSize().height - 9.5f);
    EXPECT_EQ(badge->getPosition(), corner);
    EXPECT_EQ(plus->getPosition(), corner);
    EXPECT_EQ(badge->isVisible(), c.badge);
    EXPECT_EQ(badge->getTitleText(), c.title);
    EXPECT_FALSE(badge->isEnabled());
    EXPECT_EQ(plus->isVisible(), c.plus);
    // The extra frame lets the quarter-second shrink finish. The scale is checked in every row, so
    // the plus has to pulse even while it is hidden.
    step(0.25 + uitest::kFrame);
    EXPECT_NEAR(plus->getScale(), 0.85f, 0.02f);
    tap(button);
    EXPECT_EQ(clicks, 1) << "the disabled badge takes no touch";
    // The next row looks up the same name in the same scene, so the old button has to go first.
    button->removeFromParent();
  }
}

// The steps add up: the light has crossed from -100 to 130 by 2.1 s, is back at -100 at 7.1 s
// during the pause, and has moved off again at 12.1 s. The odd 0.1 s keeps each check clear of the
// moment when one action hands over to the next.
TEST_F(BuilderTest, SlidingLightSweepsOnceEveryTwelveSeconds) {
  engine::ClippingNode* clipper =
      GUIManager::addSlidingLightEffectFunc(frame, "avatars/av_01.png", "avatars/av_02.png");
  ASSERT_NE(clipper, nullptr);
  EXPECT_EQ(frame->getChildByName(GUIManager::kClipper), clipper);
  EXPECT_EQ(clipper->getLocalZOrder(), 100);
  EXPECT_EQ(clipper->getPosition(), engine::Vec2(60, 60));
  EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 0.25f);
  EXPECT_FALSE(clipper->isInverted());
  auto* light = dynamic_cast<engine::Sprite*>(clipper->getChildByName(GUIManager::kContent));
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->getOpacity(), 63);
  EXPECT_EQ(light->getBlendFunc(), (engine::BlendFunc{engine::BLEND_DST_COLOR, engine::BLEND_ONE}));
  EXPECT_EQ(light->getPosition(), engine::Vec2(-100, 0));
  step(2.1);
  EXPECT_NEAR(light->getPositionX(), 130.0f, 1e-3);
  step(5.0);
  EXPECT_NEAR(light->getPositionX(), -100.0f, 1e-3);
  step(5.0);  // 12.1 s: the next sweep has begun
  EXPECT_GT(light->getPositionX(), -100.0f);
}

}  // namespace
