// ChatChildListener.cpp - turning a room child into a ChatInfor on the SDK thread, and handing it on.
#include "manager/ChatChildListener.h"

#include <charconv>
#include <vector>

#include "engine/platform/GameThread.h"
#include "manager/ChatManager.h"
#include "manager/GameManager.h"
#include "manager/HelperManager.h"

namespace {

std::string textChild(const services::database::DataSnapshot& snapshot, const char* name) {
  const services::database::DataSnapshot child = snapshot.Child(name);
  return child.exists() && child.value().is_string() ? child.value().mutable_string() : std::string();
}

// A whole decimal number within int; anything else gives the fallback.
int decimalOr(const std::string& word, int fallback) {
  // from_chars takes no leading space or plus sign and reports a number too large for int as an
  // error.
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, error] = std::from_chars(word.data(), end, value);
  // The ptr == end test demands that the whole word was used: "12" gives 12, while "12x" stops at
  // the x and gives the fallback, as does an empty word.
  return error == std::errc() && ptr == end && !word.empty() ? value : fallback;
}

}  // namespace

ChatInfor ChatChildListener::readMessage(const services::database::DataSnapshot& snapshot) {
  ChatInfor message;
  message.key = snapshot.key_string();
  message.name = HelperManager::limitUTF8Bytes(textChild(snapshot, "name"), kMaxNameBytes);
  message.chat = HelperManager::limitUTF8Bytes(textChild(snapshot, "chat"), kMaxChatBytes);
  const std::vector<std::string> words =
      HelperManager::getAllSubStringInStringSeparatedVerticalBar(textChild(snapshot, "avatar"));
  // Only an exact "1" selects the social picture, and a bare "1" leaves socialId empty. Everything
  // else, empty text included, is a built-in avatar: "0|5" gives number 5, and "0|x" or "0" gives
  // 1.
  if (!words.empty() && words[0] == "1") {
    message.avatar = Avatar{true, 1};
    if (words.size() > 1) message.socialId = words[1];
  } else {
    message.avatar = Avatar{false, words.size() > 1 ? decimalOr(words[1], 1) : 1};
  }
  return message;
}

void ChatChildListener::OnChildAdded(const services::database::DataSnapshot& snapshot, const char*) {
  // The capture runs readMessage here, while the snapshot is valid, so the posted task owns plain
  // strings and never touches the snapshot on the game thread.
  engine::postToGameThread([message = readMessage(snapshot)] { deliver(message); });
}

void ChatChildListener::deliver(const ChatInfor& message) {
  if (!message.socialId.empty()) GameManager::getInstance()->addNewAvatarNeedToDown(message.socialId);
  ChatManager::getInstance()->addNewMessage(message);
}
