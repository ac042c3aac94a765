// ChatLayer.h - the chat room's panel on the main menu: messages, the input with its emoticon view, the
// emoticon picker, the send button with its rate limit, and the slide in and out from the right edge.
#pragma once

#include <string>

#include "engine/ui/EditBox.h"
#include "manager/ChatInfor.h"
#include "manager/ChatManager.h"
#include "menus/ChatMessageRow.h"
#include "menus/ChatSendGate.h"
#include "ui/BaseLayer.h"

namespace engine::ui {
class ListView;
class RichText;
}  // namespace engine::ui

class ChatLayer : public BaseLayer, public engine::ui::EditBoxDelegate {
 public:
  static constexpr const char* kBackground = "background";
  static constexpr const char* kArrowButton = "arrowButton";
  static constexpr const char* kIconButton = "iconButton";
  static constexpr const char* kIconPanel = "iconPanelBackground";
  static constexpr const char* kIconListView = "iconListView";
  static constexpr const char* kRichTextInput = "richTextInput";
  static constexpr const char* kMsgListView = "chatMsgListView";
  static constexpr const char* kSendButton = "sendButton";
  // The rows' names (ChatMessageRow).
  static constexpr const char* kAvatarBg = ChatMessageRow::kAvatarBg;
  static constexpr const char* kAvatarBorder = ChatMessageRow::kAvatarBorder;
  static constexpr const char* kNameLabel = ChatMessageRow::kNameLabel;
  static constexpr const char* kBubble = ChatMessageRow::kBubble;
  static constexpr const char* kBubbleText = ChatMessageRow::kBubbleText;
  // Our own names for the nodes a player types into and reads.
  static constexpr const char* kEditBox = "chatEditBox";
  static constexpr const char* kToast = "chatToast";
  // The menu's button that the panel shows again once it has slid away.
  static constexpr const char* kMenuChatButton = "chatButton";

  static constexpr int kMaxInputLetters = 200;
  // A longer input is shown shortened in the one-line view.
  static constexpr size_t kInputViewBytes = 29;
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr int kToastZOrder = 200;
  // The rows shown, the newest ones; older rows leave as new ones come.
  static constexpr size_t kMaxRows = ChatManager::kMaxMessages;

  static ChatLayer* createLayer();
  static ChatLayer* create() { return createLayer(); }

  // One message row at the end of the list (the oldest row leaves past kMaxRows); the list scrolls to it.
  void addChatLine(ChatInfor message);
  // Slides the panel in (true) or out (false).
  void setBackgroundVisible(bool visible);
  // Slides the panel out; the arrow's handler. Only a button as sender starts it.
  void hideChatLayerCallback(engine::Ref* sender);
  static std::string handleChatLineToXMLText(const std::string& text);
  // What the input view shows for a text: the text itself up to kInputViewBytes, else a start of it
  // cut between whole letters and outside emoticon codes, then "......".
  static std::string shortenedInputText(const std::string& text);

  void editBoxEditingDidBegin(engine::ui::EditBox* editBox) override;
  void editBoxEditingDidEnd(engine::ui::EditBox* editBox) override;
  void editBoxEditingDidEndWithAction(engine::ui::EditBox* editBox, EditBoxEndAction action) override;
  void editBoxTextChanged(engine::ui::EditBox* editBox, const std::string& text) override;
  void editBoxReturn(engine::ui::EditBox* editBox) override;

  const std::string& getLastRenderedChatInput() const { return lastRenderedChatInput; }
  engine::ui::EditBox* getEditBox() const { return editBox; }

  ChatLayer() = default;

 protected:
  virtual bool setUp();

 private:
  bool build();
  void buildPicker(engine::Node* panel);
  void buildInput(engine::Node* panel);
  void onIconButton();
  void onEmoticonPicked(const std::string& frame);
  void onSend();
  void rebuildInputView(const std::string& text);
  void removeInputView();
  void centreInputView();
  engine::Vec2 shownPosition() const;

  ChatSendGate sendGate;
  // The input text the view was last built from; one per panel, so a new panel starts empty.
  std::string lastRenderedChatInput;
  engine::Node* panel = nullptr;  // all below owned by the scene graph
  engine::ui::EditBox* editBox = nullptr;
  engine::ui::RichText* inputView = nullptr;
  engine::ui::ListView* messageList = nullptr;
};
