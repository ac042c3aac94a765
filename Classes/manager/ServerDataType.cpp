// ServerDataType.cpp - the table of mirrored profile fields and the check on ids used as path parts.
#include "manager/ServerDataType.h"

namespace {

struct Row {
  int type;
  ServerDataTarget target;
};

// Looked up by search and not by index, because the type numbers have gaps. A child may itself
// contain a '/', as in "avatar/settings", and then addresses a nested node.
constexpr Row kTargets[] = {
    {SEVER_DATA_NAME, {"users", "name", true}},
    {SEVER_DATA_MONEY, {"users", "money", false}},
    {SEVER_DATA_TRACKING_MONEY, {"tracking", "money", false}},
    {SEVER_DATA_RANK, {"users", "rank", false}},
    {SEVER_DATA_FB_AVATAR_URL, {"users", "avatar/fbAvUrl", true}},
    {SEVER_DATA_AVATAR_SETTINGS, {"users", "avatar/settings", false}},
    {SEVER_DATA_DAILY_REWARDS, {"users", "dailyRewards", true}},
    {SEVER_DATA_DATE, {"users", "date", true}},
    {SEVER_DATA_ONLINE_KEY, {"users", "onlineKey", true}},
    {SEVER_DATA_START_GAME_FEE, {"users", "startGameFee", false}},
    {SEVER_DATA_SCORE, {"users", "score", false}},
    {SEVER_DATA_WIN_NUM, {"users", "winNum", false}},
    {SEVER_DATA_LOST_NUMBER, {"users", "lostNumber", false}},
    {SEVER_DATA_ADDING_TIME_ITEM_NUM, {"users", "addingTimeItemNum", false}},
    {SEVER_DATA_HINT_ITEM_NUM, {"users", "hintItemNum", false}},
    {SEVER_DATA_SHUFFLE_ITEM_NUM, {"users", "shuffleItemNum", false}},
    {SEVER_DATA_ACHIEVEMENTS, {"users", "achievements", true}},
};

}  // namespace

// Takes a plain int, so any number may be asked for; one without a row gives nothing.
std::optional<ServerDataTarget> serverDataTarget(int type) {
  for (const Row& row : kTargets) {
    if (row.type == type) return row.target;
  }
  return std::nullopt;
}

std::optional<std::string> serverDataPath(int type, const std::string& userID) {
  const std::optional<ServerDataTarget> target = serverDataTarget(type);
  // Both checks come before the path is built. The avatar URL type with id "abc_1" gives
  // "users/abc_1/avatar/fbAvUrl"; type 3, or an id such as "a/b", gives nothing.
  if (!target || !isSafeKey(userID)) return std::nullopt;
  return std::string(target->root) + "/" + userID + "/" + target->child;
}

bool isSafeKey(const std::string& key) {
  if (key.empty()) return false;
  // Plain range comparisons do not depend on the locale, and the bytes of accented UTF-8 letters
  // fail them whether char is signed or not.
  for (const char c : key) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}
