// StartupRules.h - the splash's and the loading scene's decisions as plain functions: the time
// reply, the leaderboard window, the live-version reply and both scenes' exit rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace StartupRules {

// The service's "formatted" time split up; only a value of the form "YYYY-MM-DD HH:MM:SS" with
// hour 0-23 and minute 0-59 gives one.
struct ServerTime {
  std::string date;  // "YYYY-MM-DD"
  int hour = -1;
  int minute = -1;
};
std::optional<ServerTime> parseFormattedTime(const std::string& formatted);

// A time reply: the status and the body as text. Null for a failed reply (any status but 200, no
// "formatted", or a value parseFormattedTime refuses).
std::optional<ServerTime> readTimeReply(long status, const std::string& body);

// Whether the leaderboards may be downloaded at h:m with the profile counter n.
bool isLeaderboardWindowOpen(int n, int hour, int minute);

// A leaderboard reply is taken when its status is 200, its body is neither empty nor "[]", and the
// cache would store it (a list of players, each with an integer `numberName`: "money" or "score").
bool isLeaderboardReplyUsable(long status, const std::string& body, const char* numberName);

// The splash's connection states.
enum ConnectionState { kIdle = 0, kTimeRequested = 1, kTimeKnown = 2, kFinished = 3 };
bool splashMayLeave(float elapsedSeconds, int responseCount, int connectionState);

// A whole decimal number, no sign, blanks or other text; null otherwise or past 64 bits.
std::optional<int64_t> readDecimal(const std::string& text);

// Update kinds: -1 no reply yet, 0 none, 1 optional, 2 forced.
enum UpdateKind { kNoReply = -1, kNoUpdate = 0, kOptionalUpdate = 1, kForcedUpdate = 2 };
// The live-version reply against this build's version; an unreadable build version offers none.
int readLiveVersionReply(long status, const std::string& body, std::optional<int64_t> currentVersion);

inline constexpr float kMinimumSeconds = 5.0f;
inline constexpr int kLoadingSteps = 4;
inline constexpr int kLoadingTicks = 20;
bool loadingMayLeave(float elapsedSeconds, int stepCount, int tickCount);

}  // namespace StartupRules
