// UserFileShape.cpp - the member table of the user file and its check.
#include "manager/UserFileShape.h"

#include <cstddef>

namespace {

// Checks a parsed JSON document against tables of known members before it is taken for a profile.
// Each table row gives a key, the type its value must have, and whether it is required or must not
// be negative. The check goes from the document to its "user" object, then to that object's own
// members, then to three optional nested objects, and stops at the first misfit. Unknown members
// are not looked at, so they cannot fail a file.
enum class Kind { Text, Flag, Int32, Int64 };

struct Member {
  const char* key;
  Kind kind;
  bool required = false;
  // The rows set these by position: {"score", Kind::Int64, false, true} is optional, but a
  // negative score fails the file.
  bool notNegative = false;
};

// "user"'s own members. A file lacking one of the required ones has no profile to carry.
constexpr Member kUserMembers[] = {
    {"userID", Kind::Text, true},
    {"name", Kind::Text, true},
    {"money", Kind::Int64, true, true},
    {"dailyRewards", Kind::Text},
    {"score", Kind::Int64, false, true},
    {"keyNum", Kind::Int32, false, true},
    {"facebookID", Kind::Text},
    {"winNum", Kind::Int64, false, true},
    {"lossNum", Kind::Int64, false, true},
    {"addingTimeItemNum", Kind::Int32, false, true},
    {"hintItemNum", Kind::Int32, false, true},
    {"shuffleItemNum", Kind::Int32, false, true},
    {"regainAdsNum", Kind::Int32},
    {"x2AdsNum", Kind::Int32},
    {"winContinusNum", Kind::Int32},
    {"totalPlayNum", Kind::Int32},
    {"diamondSpent", Kind::Int64, false, true},
    {"itemsUse", Kind::Int64, false, true},
    {"loginDays", Kind::Int32},
    {"currentDate", Kind::Text},
    {"leaderboardListUpdateNum", Kind::Int32},
    {"gameVersion", Kind::Text},
    {"onlinekey", Kind::Text},
    {"versionAchiement", Kind::Int32},
    {"matchStake", Kind::Int64, false, true},
    {"achievements", Kind::Text},
};
constexpr Member kClassicMembers[] = {{"currentLevel", Kind::Int32}, {"currentScore", Kind::Int32}};
constexpr Member kSettingsMembers[] = {
    {"currentLanguage", Kind::Text}, {"isVibrationOn", Kind::Flag}, {"isSoundOn", Kind::Flag},
    {"isMusicOn", Kind::Flag},       {"tileSetType", Kind::Int32},
};
constexpr Member kAvatarMembers[] = {{"isAvatarFbEnable", Kind::Flag}, {"id", Kind::Int32}};

bool hasKind(const rapidjson::Value& v, Kind kind) {
  switch (kind) {
    case Kind::Text:
      return v.IsString();
    case Kind::Flag:
      return v.IsBool();
    case Kind::Int32:
      // True only for an integer that fits 32 bits: 3000000000 fails here but passes as Int64, and
      // 1.0 is a double and fails both.
      return v.IsInt();
    case Kind::Int64:
      return v.IsInt64();
  }
  return false;
}

template <std::size_t N>
bool membersFit(const rapidjson::Value& object, const Member (&members)[N]) {
  for (const Member& m : members) {
    // The tables drive the search, so a new persistent member needs a row here before its type is
    // checked.
    const auto it = object.FindMember(m.key);
    if (it == object.MemberEnd()) {
      if (m.required) return false;
      continue;
    }
    if (!hasKind(it->value, m.kind)) return false;
    // GetInt64 also reads values that passed as Int32. RapidJSON asserts on a non-number, so
    // notNegative belongs on number rows only.
    if (m.notNegative && it->value.GetInt64() < 0) return false;
  }
  return true;
}

// An absent nested object reads as defaults; a present one must be an object of the right members.
template <std::size_t N>
bool nestedFits(const rapidjson::Value& user, const char* key, const Member (&members)[N]) {
  const auto it = user.FindMember(key);
  if (it == user.MemberEnd()) return true;
  // The type test must come first, because membersFit calls FindMember, which needs an object.
  return it->value.IsObject() && membersFit(it->value, members);
}

}  // namespace

bool isProfileShaped(const rapidjson::Value& doc) {
  if (!doc.IsObject()) return false;
  const auto user = doc.FindMember("user");
  if (user == doc.MemberEnd() || !user->value.IsObject()) return false;
  const rapidjson::Value& u = user->value;
  return membersFit(u, kUserMembers) && nestedFits(u, "classic", kClassicMembers) &&
         nestedFits(u, "gameSettings", kSettingsMembers) && nestedFits(u, "avatar", kAvatarMembers);
}
