// ChatLayer.cpp - the chat panel's tree, the input view, the emoticon pick, the rate-limited send, the
// message rows and the slides.
#include "menus/ChatLayer.h"

#include <algorithm>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "menus/ChatEmoticons.h"
#include "menus/ChatMessageRow.h"
#include "services/database/PushId.h"
#include "ui/ToastLayer.h"
#include "voq_lib/VOQButton.h"

namespace {

// Runs the chat panel that slides in at the right edge, with its message list, emoticon picker and
// input line. The edit box holds the real text but is transparent; a rich-text view above it shows
// the same text with pictures, and lastRenderedChatInput records what that view was made from.
// Typing and picking emoticons both change the box and then bring the view up to date, and onSend
// takes its text from the box. Received messages enter through addChatLine. setBackgroundVisible
// and hideChatLayerCallback slide the panel in and out.
constexpr const char* kTextFont = "fonts/tahomabd.ttf";
constexpr const char* kEditFrame = "chat_edit_box.png";
constexpr int kEmoticonsPerRow = 8;
const engine::Color3B kPressedColor(15, 90, 116);
const engine::Color3B kTextColor(0xe6, 0xff, 0xeb);  // the markup's font colour

// Bytes of the UTF-8 letter that starts at `pos` (a stray byte counts as one).
size_t letterBytes(const std::string& text, size_t pos) {
  // Plain char may be signed, which would make lead bytes negative and fail every comparison
  // below. As unsigned, 0xE1 gives 3 bytes.
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t n = 1;
  if (lead >= 0xF0)
    n = 4;
  else if (lead >= 0xE0)
    n = 3;
  else if (lead >= 0xC0)
    n = 2;
  // A letter cut off at the end of the text counts just the bytes that are there.
  return std::min(n, text.size() - pos);
}

// Bytes of the emoticon code that starts at `pos`, the longest one, or 0.
size_t codeBytes(const std::string& text, size_t pos) {
  // Takes the longest match, the same rule chatLineToXMLText uses, so both agree on where a code
  // ends.
  size_t best = 0;
  for (const auto& [code, frame] : emoticonTable())
    if (code.size() > best && text.compare(pos, code.size(), code) == 0) best = code.size();
  return best;
}

VOQButton* chatButton(const char* frame, const char* name, float x, float y) {
  VOQButton* button = VOQButton::create(frame, "", "", engine::ui::TextureResType::PLIST);
  if (button == nullptr) return nullptr;
  button->setName(name);
  button->setPosition(engine::Vec2(x, y));
  button->setPressedActionEnabled(true);
  button->setPressedColor(kPressedColor);
  return button;
}

}  // namespace

ChatLayer* ChatLayer::createLayer() {
  auto* layer = engine::makeRef<ChatLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->setUp());
}

bool ChatLayer::setUp() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  // Keeps the layer's black colour transparent, so the scene beside the panel is not dimmed.
  setOpacity(0);
  return build();
}

// Puts the panel flush with the right edge and at half height. With a visible area of 960 by 640
// and a panel 478 wide the centre is (721, 320). It reads the panel's size, so the panel must
// exist.
engine::Vec2 ChatLayer::shownPosition() const {
  const float w = panel->getContentSize().width;
  return engine::Vec2(visibleOrigin.x + visibleSize.width - w / 2, visibleOrigin.y + visibleSize.height / 2);
}

bool ChatLayer::build() {
  panel = engine::Sprite::createWithSpriteFrameName("chat_ui/background.png");
  if (panel == nullptr) {
    engine::log("ChatLayer: the panel picture is missing");
    return false;
  }
  panel->setName(kBackground);
  panel->setPosition(shownPosition());
  addChild(panel);
  const engine::Size size = panel->getContentSize();
  const float h = size.height;
  // The touch lock covers just the panel's rectangle, worked out from its centre while it stands
  // in its shown place.
  setLockTouchArea(
      engine::Rect(panel->getPosition().x - size.width / 2, panel->getPosition().y - h / 2, size.width, h));

  if (auto* arrow =
          engine::ui::Button::create("chat_ui/arrow.png", "", "", engine::ui::TextureResType::PLIST)) {
    arrow->setName(kArrowButton);
    arrow->setPosition(engine::Vec2(-19, h / 2));
    arrow->addClickEventListener([this](engine::Ref* sender) {
      // The sound is played here and not in the callback, because setBackgroundVisible calls that
      // callback without a tap.
      SoundManager::playClickEffect();
      hideChatLayerCallback(sender);
    });
    panel->addChild(arrow);
  }
  if (VOQButton* icon = chatButton("chat_ui/icon_button.png", kIconButton, 332, h - 427.5f)) {
    icon->addClickEventListener([this](engine::Ref*) { onIconButton(); });
    panel->addChild(icon);
  }
  buildPicker(panel);
  buildInput(panel);

  messageList = engine::ui::ListView::create();
  if (messageList != nullptr) {
    messageList->setName(kMsgListView);
    messageList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    messageList->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    messageList->setIgnoreAnchorPointForPosition(false);
    messageList->setContentSize(engine::Size(418, 379));
    messageList->setPosition(engine::Vec2(239, h - 210.5f));
    messageList->setTouchEnabled(true);
    messageList->setScrollBarEnabled(false);
    messageList->setBounceEnabled(true);
    messageList->setItemsMargin(10);
    panel->addChild(messageList);
  }

  if (VOQButton* send = chatButton("send_button.png", kSendButton, 407, h - 427.5f)) {
    send->setTitleFontName("fonts/UVNNhanNang.ttf");
    send->setTitleFontSize(18);
    send->setTitleText(LanguageManager::getInstance()->getStringForKey("STR_SEND_BUTTON"));
    send->setTitleColor(engine::Color3B(184, 249, 255));
    if (engine::Label* title = send->getTitleRenderer())
      title->enableGlow(engine::Color4B(15, 113, 136, 255));
    send->addClickEventListener([this](engine::Ref*) { onSend(); });
    panel->addChild(send);
  }
  return true;
}

void ChatLayer::buildPicker(engine::Node* parent) {
  engine::Sprite* picker = engine::Sprite::createWithSpriteFrameName("chat_ui/chat_icon_bg.png");
  engine::ui::ListView* list = engine::ui::ListView::create();
  // A missing picker is not fatal: the panel works without it, and onIconButton then finds nothing
  // to toggle.
  if (picker == nullptr || list == nullptr) {
    engine::log("ChatLayer: the emoticon picker is missing");
    return;
  }
  const float h = parent->getContentSize().height;
  picker->setName(kIconPanel);
  picker->setVisible(false);
  picker->setPosition(engine::Vec2(239.5f, h - 304.5f));
  parent->addChild(picker, 100);

  list->setName(kIconListView);
  list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  list->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  list->setIgnoreAnchorPointForPosition(false);
  list->setContentSize(engine::Size(401, 143));
  list->setPosition(engine::Vec2(228.5f, picker->getContentSize().height - 100.5f));
  list->setTouchEnabled(true);
  list->setScrollBarEnabled(false);
  list->setBounceEnabled(true);
  list->setItemsMargin(10);
  picker->addChild(list);

  // emoticonTable is ordered by the codes' bytes; the picker shows the pictures in their own order.
  const int count = static_cast<int>(emoticonTable().size());
  // Rows start at 1, 9, 17 and 25, so 27 emoticons make four rows, the last with three. This
  // relies on the frames being numbered from 1 without gaps, as buildTable makes them.
  for (int first = 1; first <= count; first += kEmoticonsPerRow) {
    engine::ui::Button* row = engine::ui::Button::create();
    row->setScale9Enabled(true);
    row->setContentSize(engine::Size(401, 40));
    float left = 11;
    for (int n = first; n < first + kEmoticonsPerRow && n <= count; ++n) {
      char frame[32];
      std::snprintf(frame, sizeof(frame), "emo/ic_%02d.png", n);
      auto* button = engine::ui::Button::create(frame, "", "", engine::ui::TextureResType::PLIST);
      // `left` is not moved on for a missing picture, so the row closes up without a hole.
      if (button == nullptr) continue;
      const float w = button->getContentSize().width;
      button->setName(frame);
      // `left` is the next picture's left edge: a first picture 32 wide is centred at 11 + 16 =
      // 27, and the next one starts at 56.
      button->setPosition(engine::Vec2(left + w / 2, 20));
      // The listener needs its own string, as `frame` ends with this turn of the loop.
      const std::string picked = frame;
      button->addClickEventListener([this, picked](engine::Ref*) { onEmoticonPicked(picked); });
      row->addChild(button);
      left += w + 13;
    }
    list->pushBackCustomItem(row);
  }
}

void ChatLayer::buildInput(engine::Node* parent) {
  const float h = parent->getContentSize().height;
  editBox = engine::ui::EditBox::create(engine::Size(290, 35), kEditFrame, engine::ui::TextureResType::PLIST);
  if (editBox == nullptr) {
    engine::log("ChatLayer: the input picture is missing");
    return;
  }
  editBox->setName(kEditBox);
  editBox->setPosition(engine::Vec2(164, h - 427.5f));
  editBox->setFontName(kTextFont);
  editBox->setFontSize(16);
  editBox->setPlaceholderFontName(kTextFont);
  editBox->setPlaceholderFontSize(16);
  editBox->setPlaceHolder("...");
  editBox->setPlaceholderFontColor(engine::Color3B(128, 128, 128));
  editBox->setReturnType(engine::ui::EditBox::KeyboardReturnType::DEFAULT);
  editBox->setMaxLength(kMaxInputLetters);
  editBox->setDelegate(this);
  // Only the view over it is seen; the box takes the touches and the typing.
  editBox->setCascadeOpacityEnabled(true);
  editBox->setOpacity(0);
  parent->addChild(editBox, 0);

  // The visible frame of the input line. Its order of 100 is above the transparent box at 0 and
  // below the text view at 200.
  if (auto* frame = engine::ui::Scale9Sprite::createWithSpriteFrameName(kEditFrame)) {
    frame->setContentSize(engine::Size(290, 35));
    frame->setPosition(editBox->getPosition());
    parent->addChild(frame, 100);
  }
  // Makes an empty view at once, so the first emoticon picked has a view to be added to.
  rebuildInputView("");
}

std::string ChatLayer::handleChatLineToXMLText(const std::string& text) { return chatLineToXMLText(text); }

// Shortens text for the view without splitting a letter or an emoticon code. The six dots count
// toward the limit: if kInputViewBytes were 30, 24 bytes would be kept, and a 6-byte code starting
// at byte 20 would be left out whole because it ends at 26.
std::string ChatLayer::shortenedInputText(const std::string& text) {
  if (text.size() <= kInputViewBytes) return text;
  static constexpr const char* kEllipsis = "......";
  const size_t keep = kInputViewBytes - std::char_traits<char>::length(kEllipsis);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t code = codeBytes(text, pos);
    const size_t step = code > 0 ? code : letterBytes(text, pos);
    if (pos + step > keep) break;
    pos += step;
  }
  return text.substr(0, pos) + kEllipsis;
}

// The scene graph owns the view, so the pointer is cleared together with the removal; other
// methods take null to mean that there is no view.
void ChatLayer::removeInputView() {
  if (inputView == nullptr) return;
  inputView->removeFromParentAndCleanup(true);
  inputView = nullptr;
}

void ChatLayer::rebuildInputView(const std::string& text) {
  removeInputView();
  if (panel == nullptr || editBox == nullptr) return;
  // Only the view is shortened; the box keeps the full text for sending.
  inputView = engine::ui::RichText::createWithXML(handleChatLineToXMLText(shortenedInputText(text)));
  if (inputView == nullptr) return;
  inputView->setName(kRichTextInput);
  // Without this the view would size itself to its content, and the fixed box that wrapping and
  // centreInputView rely on would not hold.
  inputView->ignoreContentAdaptWithSize(false);
  inputView->setContentSize(engine::Size(270, 35));
  inputView->setWrapMode(engine::ui::RichText::WrapMode::WRAP_PER_WORD);
  inputView->setPosition(editBox->getPosition());
  panel->addChild(inputView, 200);
  centreInputView();
}

void ChatLayer::centreInputView() {
  // The view draws its line at the top of its box; the anchor moves so the line sits mid-box.
  inputView->formatText();
  const float box = inputView->getContentSize().height;
  const float line = std::min(inputView->getTextSize().height, box);
  // For a box of 35 and a line of 15 the anchor is 0.5 + 20 / 70, about 0.786. That is 27.5 above
  // the box's bottom, the middle of the top line. A line as tall as the box gives 0.5, and a box
  // without height skips the division.
  inputView->setAnchorPoint(engine::Vec2(0.5f, box > 0 ? 0.5f + (box - line) / (2 * box) : 0.5f));
}

void ChatLayer::editBoxEditingDidBegin(engine::ui::EditBox*) {
  AdsManager::getInstance()->HideBannerAds();
  // The view is hidden during typing, because it shows the text from before the edit.
  if (inputView != nullptr) inputView->setVisible(false);
}

void ChatLayer::editBoxEditingDidEnd(engine::ui::EditBox* box) {
  AdsManager::getInstance()->ShowBannerAds(1);
  const std::string& text = box->getText();
  // Unchanged text needs no new markup, just the view shown again. After a send the view is null,
  // and then even equal text leads to a rebuild.
  if (text == lastRenderedChatInput && inputView != nullptr) {
    inputView->setVisible(true);
    return;
  }
  rebuildInputView(text);
  lastRenderedChatInput = text;
}

void ChatLayer::editBoxEditingDidEndWithAction(engine::ui::EditBox*, EditBoxEndAction) {
  engine::log("ChatLayer: editBoxEditingDidEndWithAction");
}

void ChatLayer::editBoxTextChanged(engine::ui::EditBox*, const std::string&) {
  engine::log("ChatLayer: editBoxTextChanged");
}

void ChatLayer::editBoxReturn(engine::ui::EditBox*) { engine::log("ChatLayer: editBoxReturn"); }

void ChatLayer::onIconButton() {
  SoundManager::playClickEffect();
  if (engine::Node* picker = panel->getChildByName(kIconPanel)) picker->setVisible(!picker->isVisible());
}

// Finds the code that belongs to the tapped picture and appends it to the input. The table is
// keyed by code, so the search by frame goes through its entries.
void ChatLayer::onEmoticonPicked(const std::string& frame) {
  SoundManager::playClickEffect();
  if (editBox == nullptr) return;
  for (const auto& [code, codeFrame] : emoticonTable()) {
    if (codeFrame != frame) continue;
    const std::string text = editBox->getText() + code;
    editBox->setText(text);
    // The box cuts at its letter limit; a code cut in half would be no code.
    if (editBox->getText() != text) {
      // Takes the whole code off again, which restores the text from before the tap; the view was
      // not touched yet.
      editBox->setText(text.substr(0, text.size() - code.size()));
      return;
    }
    // Recorded here so that the next end of editing does not rebuild a view that already shows
    // this text.
    lastRenderedChatInput = text;
    // While the text fits, the new picture is simply added at the end of the view. The line's size
    // may change with it, so it is centred again. Longer text needs the shortened form and a full
    // rebuild.
    if (inputView != nullptr && text.size() <= kInputViewBytes) {
      inputView->pushBackElement(engine::ui::RichElementImage::create(0, kTextColor, 255, frame, 1));
      centreInputView();
      return;
    }
    rebuildInputView(text);
    return;
  }
}

void ChatLayer::onSend() {
  SoundManager::playClickEffect();
  if (editBox == nullptr) return;
  const std::string text = editBox->getText();
  // Tested before the gate, so a tap with nothing typed is not counted as an attempt to send.
  if (text.empty()) return;
  if (!sendGate.trySend()) {
    if (ToastLayer* toast = ToastLayer::createToastLayer(
            this, LanguageManager::getInstance()->getStringForKey("STR_CANNOT_SEND_MESSAGE"),
            ToastLayer::TOAST_RED, ToastLayer::TOAST_TOP_CENTER)) {
      toast->setName(kToast);
      addChild(toast, kToastZOrder);
    }
    editBox->setText("");
    return;
  }
  // The database's time-ordered push key: two players sending in one second keep both messages.
  UserManager::getInstance()->pushChat(services::database::generatePushId(), text);
  EventLoggerManager::getInstance()->logEvent("mm_send_chat_clicked_num");
  editBox->setText("");
  removeInputView();
  // Matches the emptied box. The view stays null until the next pick or end of editing makes a new
  // one.
  lastRenderedChatInput.clear();
}

// Appends one message as a row; a message for which no row can be made is dropped.
void ChatLayer::addChatLine(ChatInfor message) {
  if (messageList == nullptr) return;
  engine::ui::Widget* row = ChatMessageRow::create(message);
  if (row == nullptr) return;
  messageList->pushBackCustomItem(row);
  // The panel shows what the room keeps: a flood of messages must not grow the menu's tree.
  while (messageList->getItems().size() > kMaxRows) messageList->removeItem(0);
  messageList->scrollToBottom(0.1f, false);
}

// Slides the panel out and gives the menu its chat button back at the end. The sender must be the
// arrow button, as its width is part of the distance; with a null or other sender nothing happens.
void ChatLayer::hideChatLayerCallback(engine::Ref* sender) {
  auto* button = dynamic_cast<engine::ui::Button*>(sender);
  if (button == nullptr) return;
  // Blocks a second tap during the slide, which would move the panel further out.
  // setBackgroundVisible enables the arrow again once the panel is back.
  button->setEnabled(false);
  setEnableLockTouch(false);
  ChatManager::getInstance()->setChatLayerVisible(false);
  // The arrow sticks out at the panel's left side, so the panel's width alone would leave it in
  // view: 478 and 38 make 516.
  const float distance = panel->getContentSize().width + button->getContentSize().width;
  // The callback runs after the slide, when the layer may be gone; the weak reference then gives
  // null.
  engine::WeakRef<ChatLayer> self(this);
  panel->stopAllActions();
  panel->runAction(engine::Sequence::create(
      engine::MoveBy::create(kSlideSeconds, engine::Vec2(distance, 0)), engine::CallFunc::create([self] {
        ChatLayer* layer = self.get();
        engine::Node* parent = layer ? layer->getParent() : nullptr;
        if (parent == nullptr) return;
        if (auto* chat = parent->getDescendantByName<engine::ui::Widget>(kMenuChatButton)) {
          chat->setEnabled(true);
          chat->setVisible(true);
        }
      }),
      engine::Hide::create(), nullptr));
}

void ChatLayer::setBackgroundVisible(bool visible) {
  if (!visible) {
    setVisible(false);
    // Uses the same path as a tap on the arrow, so the touch lock, the chat manager and the menu
    // button are updated as well.
    hideChatLayerCallback(panel->getChildByName(kArrowButton));
    return;
  }
  setVisible(true);
  // A finished slide-out ends by hiding the panel itself, so showing the layer alone would not be
  // enough.
  panel->setVisible(true);
  engine::WeakRef<ChatLayer> self(this);
  panel->stopAllActions();
  panel->runAction(engine::Sequence::create(
      engine::Show::create(), engine::MoveTo::create(kSlideSeconds, shownPosition()),
      engine::CallFunc::create([self] {
        ChatLayer* layer = self.get();
        if (layer == nullptr) return;
        if (auto* arrow = layer->panel->getChildByName<engine::ui::Widget>(kArrowButton))
          arrow->setEnabled(true);
      }),
      nullptr));
}
