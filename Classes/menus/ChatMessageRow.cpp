// ChatMessageRow.cpp - builds one message row of the chat panel.
#include "menus/ChatMessageRow.h"

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/RichText.h"
#include "manager/GUIManager.h"
#include "menus/ChatEmoticons.h"

namespace ChatMessageRow {

namespace {
constexpr const char* kTextFont = "fonts/tahomabd.ttf";
}

// Builds the row from the inside out. The name and the bubble are children of the avatar frame and
// are placed in the frame's coordinates, and the frame is the row's one child. The row's own
// height is known only once the message has been laid out, so the row is sized and the frame
// placed last.
engine::ui::Widget* create(const ChatInfor& message) {
  engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("chat_ui/avatar.png");
  auto* bubble =
      engine::ui::ImageView::create("chat_ui/chat_line_9path.png", engine::ui::TextureResType::PLIST);
  engine::Label* name = engine::Label::createWithTTF(message.name, kTextFont, 12);
  engine::ui::RichText* text = engine::ui::RichText::createWithXML(chatLineToXMLText(message.chat));
  if (frame == nullptr || bubble == nullptr || name == nullptr || text == nullptr) {
    engine::log("ChatMessageRow: a message row could not be built");
    return nullptr;
  }
  auto* row = engine::ui::ImageView::create();
  row->setScale9Enabled(true);

  const engine::Size frameSize = frame->getContentSize();
  frame->setName(kAvatarBg);
  // The border is optional, unlike the four parts checked above: without its picture the row is
  // still built.
  if (engine::Sprite* border = engine::Sprite::createWithSpriteFrameName("avatars/border.png")) {
    border->setName(kAvatarBorder);
    // Scaled by width alone and pinned by its top right corner to the frame's, so the two line up
    // there whatever the picture's size.
    border->setScale(frameSize.width / border->getContentSize().width);
    border->setAnchorPoint(engine::Vec2(1, 1));
    border->setPosition(engine::Vec2(frameSize.width, frameSize.height));
    frame->addChild(border);
  }
  GUIManager::addAvatar(frame, message.avatar, message.socialId, "user_avatar.png");

  name->setName(kNameLabel);
  name->setTextColor(engine::Color4B(7, 129, 9, 255));
  name->enableItalics();
  name->setAnchorPoint(engine::Vec2(0, 0.5f));
  name->setPosition(engine::Vec2(frameSize.width, frameSize.height - 5.6f));
  frame->addChild(name);

  text->setName(kBubbleText);
  text->ignoreContentAdaptWithSize(false);
  text->setWrapMode(engine::ui::RichText::WrapMode::WRAP_PER_WORD);
  text->setContentSize(engine::Size(kBubbleLayoutWidth, 0));
  // Lays the text out now, at the narrower width set above, because the height read next decides
  // the bubble's and the row's size.
  text->formatText();
  const float textHeight = text->getTextSize().height;
  text->setContentSize(engine::Size(kRowWidth, textHeight));
  text->setAnchorPoint(engine::Vec2(0, 0.5f));

  // Five percent taller than the text: a text 100 high gives a bubble of 105, with the text
  // centred at 52.5.
  const float bubbleHeight = textHeight * 1.05f;
  bubble->setName(kBubble);
  bubble->setScale9Enabled(true);
  bubble->ignoreContentAdaptWithSize(false);
  bubble->setContentSize(engine::Size(kRowWidth, bubbleHeight));
  bubble->setAnchorPoint(engine::Vec2(0, 0.5f));
  text->setPosition(engine::Vec2(8, bubbleHeight / 2));
  bubble->addChild(text);
  const float nameHeight = name->getContentSize().height;
  // The y is the bubble's centre: from the name's centre down half the name, a gap of 5, then half
  // the bubble. With the name's centre at 74.4, a name 16 high and a bubble of 42, that is 74.4 -
  // 8 - 5 - 21 = 40.4.
  bubble->setPosition(
      engine::Vec2(frameSize.width, name->getPositionY() - nameHeight / 2 - 5 - bubbleHeight / 2));
  frame->addChild(bubble);

  const float rowHeight = nameHeight + 5 + bubbleHeight;
  row->ignoreContentAdaptWithSize(false);
  row->setContentSize(engine::Size(kRowWidth, rowHeight));
  // Puts the frame's top edge on the row's top edge: a row 126 high and a frame 80 high give a
  // centre of 86.
  frame->setPosition(engine::Vec2(frameSize.width / 2, rowHeight - frameSize.height / 2));
  row->addChild(frame);
  return row;
}

}  // namespace ChatMessageRow
