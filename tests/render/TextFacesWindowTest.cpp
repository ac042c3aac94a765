// TextFacesWindowTest.cpp - text as the window draws it: a label in a phone's system face ("Arial",
// as the versus bar's names are) is drawn proportionally in its metric-compatible face, bold when
// bold; and the chat's input shows what is typed while the keyboard is open. The chat frames are
// kept in the build tree (render_chat_typing.png) to be looked at.
#include "GameScreensWindowFixture.h"
#include "engine/ui/EditBox.h"
#include "menus/ChatLayer.h"

using namespace engine;

namespace {

// The left and right ends of the ink (alpha above 40) in the target.
std::pair<int, int> inkColumns(const Image& image) {
  int left = image.getWidth(), right = -1;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x)
      if (pixelAt(image, x, y).a > 40) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

int inkCount(const Image& image) {
  int count = 0;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x) count += pixelAt(image, x, y).a > 40 ? 1 : 0;
  return count;
}

}  // namespace

TEST_F(RenderTest, ASystemFaceLabelIsDrawnInItsProportionalFaceBoldWhenBold) {
  useTarget(256, 48);
  const auto drawn = [this](const char* text, bool bold) {
    Scene* scene = Scene::create();
    Label* label = Label::createWithSystemFont(text, "Arial", 19);
    if (bold) label->enableBold();
    label->setPosition(128, 24);
    scene->addChild(label);
    Director::getInstance()->replaceScene(scene);
    Director::getInstance()->mainLoop(0);
    return draw(scene);
  };
  const auto width = [](const Image& image) {
    const auto [left, right] = inkColumns(image);
    return right - left + 1;
  };
  const Image narrow = drawn("iiii", false), wide = drawn("WWWW", false);
  // Fixed boxes would draw both about as wide; the face's own advances differ fourfold.
  EXPECT_GT(width(wide), 3 * width(narrow)) << width(wide) << " vs " << width(narrow);
  const Image regular = drawn("Nguyễn Văn An", false), bold = drawn("Nguyễn Văn An", true);
  EXPECT_GT(width(bold), width(regular));
  EXPECT_GT(inkCount(bold), inkCount(regular) * 5 / 4) << "thicker strokes";
}

namespace {

class ChatTypingWindowTest : public GameScreensWindowTest {};

}  // namespace

TEST_F(ChatTypingWindowTest, WhatIsTypedShowsInTheInputWhileTheKeyboardIsOpen) {
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(40, 90, 70, 255), 1331, 900));
  ChatLayer* chat = ChatLayer::createLayer();
  ASSERT_NE(chat, nullptr);
  scene->addChild(chat, 9);
  ui::EditBox* box = chat->getEditBox();
  box->openKeyboard();
  const Image empty = drawAndKeep(scene, "render_chat_typing_empty.png", 0.3f);
  box->insertText("Xin chào cả nhà");
  const Image typed = drawAndKeep(scene, "render_chat_typing.png", 0.1f);

  // The input's view is hidden while editing: what shows is the box's own text, over its frame.
  Node* view = chat->getDescendantByName(ChatLayer::kRichTextInput);
  EXPECT_TRUE(view == nullptr || !view->isVisible());
  const Size size = box->getContentSize();
  int changed = 0;
  for (int y = 2; y < size.height - 2; ++y)
    for (int x = 2; x < size.width - 2; ++x) {
      const Vec2 p = box->convertToWorldSpace(Vec2(static_cast<float>(x), static_cast<float>(y)));
      const Rgba before = at(empty, p), after = at(typed, p);
      const int difference =
          std::abs(before.r - after.r) + std::abs(before.g - after.g) + std::abs(before.b - after.b);
      if (difference > 90) ++changed;
    }
  EXPECT_GT(changed, 150) << "the typed letters are drawn in the input";

  // Sent to the view when the keyboard closes; the box's own text is hidden again.
  box->closeKeyboard();
  drawAndKeep(scene, "render_chat_typed.png", 0.1f);
  ASSERT_NE(chat->getDescendantByName(ChatLayer::kRichTextInput), nullptr);
  EXPECT_TRUE(chat->getDescendantByName(ChatLayer::kRichTextInput)->isVisible());
  EXPECT_EQ(box->getTextLabel()->getDisplayedOpacity(), 0);
}
