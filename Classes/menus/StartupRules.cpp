// StartupRules.cpp - the splash's and the loading scene's decisions.
#include "menus/StartupRules.h"

#include <rapidjson/document.h>

#include <charconv>
#include <vector>

#include "manager/HelperManager.h"
#include "manager/LeaderboardManager.h"
#include "utils/JsonReader.h"

namespace StartupRules {
namespace {

// Exactly `width` digits, read whole.
std::optional<int> readField(const std::string& text, std::size_t at, std::size_t width) {
  // The range is checked before any pointer is formed, so a field that would run past the end of
  // the text gives null.
  if (at + width > text.size()) return std::nullopt;
  int value = 0;
  const char* first = text.data() + at;
  const char* last = first + width;
  // The digit test comes first because from_chars takes a leading minus: "-5" would otherwise read
  // as a two-character number.
  for (const char* c = first; c != last; ++c)
    if (*c < '0' || *c > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

// Compares minutes since midnight with both ends included: 12:00 to 12:10 is 720 to 730, so 12:10
// is inside and 12:11 is not. A span can't cross midnight, as its start must not exceed its end.
bool inside(int minutes, int fromH, int fromM, int toH, int toM) {
  return minutes >= fromH * 60 + fromM && minutes <= toH * 60 + toM;
}

}  // namespace

std::optional<ServerTime> parseFormattedTime(const std::string& formatted) {
  // YYYY-MM-DD HH:MM:SS, 19 characters.
  if (formatted.size() != 19) return std::nullopt;
  if (formatted[4] != '-' || formatted[7] != '-' || formatted[10] != ' ' || formatted[13] != ':' ||
      formatted[16] != ':')
    return std::nullopt;
  const auto year = readField(formatted, 0, 4);
  const auto month = readField(formatted, 5, 2);
  const auto day = readField(formatted, 8, 2);
  const auto hour = readField(formatted, 11, 2);
  const auto minute = readField(formatted, 14, 2);
  const auto second = readField(formatted, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  // Second 60 passes, which leaves room for a leap second. The seconds are checked but not kept in
  // the result.
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  ServerTime time;
  time.date = formatted.substr(0, 10);
  time.hour = *hour;
  time.minute = *minute;
  return time;
}

std::optional<ServerTime> readTimeReply(long status, const std::string& body) {
  if (status != 200) return std::nullopt;
  if (body.find("formatted") == std::string::npos) return std::nullopt;
  return parseFormattedTime(HelperManager::getKeyContentOfJsonStr(body, "formatted"));
}

bool isLeaderboardWindowOpen(int n, int hour, int minute) {
  // An hour or minute of -1, the value of a time not yet known, counts as closed.
  if (n <= 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  const int at = hour * 60 + minute;
  // Around noon and midnight the server rebuilds the lists.
  if (inside(at, 12, 0, 12, 10) || inside(at, 23, 50, 23, 59)) return false;
  // With the rebuild times already excluded, counter 1 is open from 12:11 to 23:49.
  if (n == 1) return hour >= 12;
  // Higher counters are also open in the morning, from 00:11 to 11:49.
  return !inside(at, 0, 0, 0, 10) && !inside(at, 11, 50, 11, 59);
}

bool isLeaderboardReplyUsable(long status, const std::string& body, const char* numberName) {
  if (status != 200 || body.empty() || body == "[]") return false;
  rapidjson::Document reply;
  return readJson(body, reply) && LeaderboardManager::isWellFormedReply(reply, numberName);
}

bool splashMayLeave(float elapsedSeconds, int responseCount, int connectionState) {
  return elapsedSeconds >= kMinimumSeconds && (responseCount > 1 || connectionState == kFinished);
}

std::optional<int64_t> readDecimal(const std::string& text) {
  // Needed because from_chars would accept "-3"; an empty text must also be refused before front()
  // is read.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  int64_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  // Overflow sets the error, while trailing text as in "12a" stops the read before the end.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

int readLiveVersionReply(long status, const std::string& body, std::optional<int64_t> currentVersion) {
  if (status != 200) return kNoUpdate;
  std::string text = body;
  // The reply may come as a quoted string: "105|2" with its quotes becomes 105|2, so version 105
  // and kind 2. A build at 104 then gets kForcedUpdate, one at 105 gets kNoUpdate.
  std::erase(text, '"');
  const std::vector<std::string> parts = HelperManager::getAllSubStringInStringSeparatedVerticalBar(text);
  if (parts.size() < 2) return kNoUpdate;
  const auto live = readDecimal(parts[0]);
  const auto kind = readDecimal(parts[1]);
  if (!live || !kind || !currentVersion) return kNoUpdate;
  if (*live <= *currentVersion) return kNoUpdate;
  if (*kind == 1) return kOptionalUpdate;
  if (*kind == 2) return kForcedUpdate;
  // An unknown kind offers nothing, even when the live version is newer.
  return kNoUpdate;
}

bool loadingMayLeave(float elapsedSeconds, int stepCount, int tickCount) {
  return elapsedSeconds >= kMinimumSeconds && stepCount >= kLoadingSteps && tickCount >= kLoadingTicks;
}

}  // namespace StartupRules
