// ChatManager.h - the last 50 messages of the chat room, oldest first, and whether the main menu's
// chat panel is open.
#pragma once

#include <cstddef>
#include <vector>

#include "manager/BaseSingleton.h"
#include "manager/ChatInfor.h"

class ChatManager : public BaseSingleton<ChatManager> {
 public:
  static constexpr std::size_t kMaxMessages = 50;

  ~ChatManager() override = default;

  // Empties the list and opens the panel. Always true.
  virtual bool init();
  virtual bool getChatLayerVisible() const { return chatLayerVisible; }
  virtual void setChatLayerVisible(bool visible) { chatLayerVisible = visible; }

  std::vector<ChatInfor> getChatMessages() const { return messages; }
  // Keeps the message; past 50 the oldest leaves the list and the room. A main menu registered as the
  // current scene gets a copy for its panel.
  void addNewMessage(const ChatInfor& message);

 protected:
  friend class BaseSingleton<ChatManager>;
  ChatManager() = default;

 private:
  std::vector<ChatInfor> messages;
  bool chatLayerVisible = true;
};
