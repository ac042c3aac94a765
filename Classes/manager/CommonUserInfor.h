// CommonUserInfor.h - one player as leaderboards, bot lists and the opponent search show it.
#pragma once

#include <cstdint>
#include <string>

#include "manager/Avatar.h"

struct CommonUserInfor {
  Avatar avatar;
  std::string socialId;
  std::string name;
  int64_t money = 0;
  int64_t score = 0;
  std::string extra;  // carried along, read by nothing
};
