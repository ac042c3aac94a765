// ChatMessageRow.h - one message of the chat panel's list: the sender's avatar in its frame, the name
// above a bubble that holds the message as rich text.
#pragma once

#include "manager/ChatInfor.h"

namespace engine::ui {
class Widget;
}

namespace ChatMessageRow {

inline constexpr const char* kAvatarBg = "avatarBg";
inline constexpr const char* kAvatarBorder = "avatarBorder";
// Our own names for what a player reads in a row.
inline constexpr const char* kNameLabel = "chatNameLabel";
inline constexpr const char* kBubble = "chatBubble";
inline constexpr const char* kBubbleText = "chatBubbleText";
inline constexpr float kRowWidth = 373.0f;
// The message is laid out narrower than the bubble, so it keeps clear of the bubble's right rim.
inline constexpr float kBubbleLayoutWidth = 354.35f;

// The row, or null (with a log line) when one of its pictures or the message's markup fails.
engine::ui::Widget* create(const ChatInfor& message);

}  // namespace ChatMessageRow
