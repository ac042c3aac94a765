// ServerDataType.h - the profile fields mirrored to the realtime database and where each one lives.
#pragma once

#include <optional>
#include <string>

// Selects the target of one single-field write of the profile; values without a target write nothing.
enum SEVER_DATA_TYPE : int {
  SEVER_DATA_NAME = 0,
  SEVER_DATA_MONEY = 1,
  SEVER_DATA_TRACKING_MONEY = 2,
  SEVER_DATA_RANK = 4,
  SEVER_DATA_FB_AVATAR_URL = 5,
  SEVER_DATA_AVATAR_SETTINGS = 6,
  SEVER_DATA_DAILY_REWARDS = 7,
  SEVER_DATA_DATE = 8,
  SEVER_DATA_ONLINE_KEY = 11,
  SEVER_DATA_START_GAME_FEE = 12,
  SEVER_DATA_SCORE = 14,
  SEVER_DATA_WIN_NUM = 15,
  SEVER_DATA_LOST_NUMBER = 16,
  SEVER_DATA_ADDING_TIME_ITEM_NUM = 17,
  SEVER_DATA_HINT_ITEM_NUM = 18,
  SEVER_DATA_SHUFFLE_ITEM_NUM = 19,
  SEVER_DATA_ACHIEVEMENTS = 20,
};

struct ServerDataTarget {
  const char* root;   // "users" or "tracking"
  const char* child;  // path below the player's node
  bool isText;        // a string value; otherwise a 64-bit integer
};

// The target of a type, or nothing for a type that writes nothing (3, 9, 10, 13, above 20, negative).
std::optional<ServerDataTarget> serverDataTarget(int type);

// The full database path of a type for a player ("users/<id>/money"); nothing when the type has no
// target or the id is not a safe key.
std::optional<std::string> serverDataPath(int type, const std::string& userID);

// True for a non-empty text of letters, digits, '-' and '_' only: the only ids we let into a database
// path or a file name, since a '/' or a '.' would address another node or folder.
bool isSafeKey(const std::string& key);
