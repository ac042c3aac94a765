// ChatInfor.h - one chat message as the chat room delivers it.
#pragma once

#include <string>

#include "manager/Avatar.h"

struct ChatInfor {
  std::string name;
  Avatar avatar;  // {true, 1}: the sender's social picture; {false, n}: built-in avatar n
  std::string chat;
  std::string key;       // the message's key under "chatRoom1"
  std::string socialId;  // the sender's social id when the avatar is the social picture
};
