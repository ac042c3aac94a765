// ChatChildListener.h - the database listener on "chatRoom1": each message becomes a ChatInfor that
// is handed to the game thread.
#pragma once

#include <cstddef>
#include <string>

#include "manager/ChatInfor.h"
#include "services/database/Database.h"

class ChatChildListener : public services::database::ChildListener {
 public:
  // Received names and texts are cut to these many bytes, between characters.
  static constexpr std::size_t kMaxNameBytes = 96;
  static constexpr std::size_t kMaxChatBytes = 1000;

  // SDK thread: copies the message out of the snapshot and posts it; nothing else happens here.
  void OnChildAdded(const services::database::DataSnapshot& snapshot, const char* previousKey) override;
  void OnChildChanged(const services::database::DataSnapshot&, const char*) override {}
  void OnChildMoved(const services::database::DataSnapshot&, const char*) override {}
  void OnChildRemoved(const services::database::DataSnapshot&) override {}
  void OnCancelled(const services::database::Error&, const char*) override {}

  // The message of one room child: its key, "name", "chat" and the "avatar" text ("1|<social id>" or
  // "0|<avatar number>"); missing or non-text children read as "".
  static ChatInfor readMessage(const services::database::DataSnapshot& snapshot);
  // The game-thread step: queues the sender's picture, then keeps the message.
  static void deliver(const ChatInfor& message);
};
