// ServerDataTypeTest.cpp - every single-field write type against the database path it addresses.
#include <gtest/gtest.h>

#include "manager/ServerDataType.h"

namespace {

// Pins the table that turns a write type and a player id into a database path, and the rule for
// which ids may form part of one. Types without a path, and numbers outside the table such as -1
// and 1000, must give an empty result. Path and text flag come from two separate calls, which must
// agree on each type.
TEST(ServerDataType, EveryTypeAddressesItsPathOrNothing) {
  struct Case {
    int type;
    const char* path;  // null: the type writes nothing
    bool isText;
  };
  const Case kCases[] = {
      {-1, nullptr, false},
      {0, "users/u1/name", true},
      {1, "users/u1/money", false},
      {2, "tracking/u1/money", false},
      {3, nullptr, false},
      {4, "users/u1/rank", false},
      {5, "users/u1/avatar/fbAvUrl", true},
      {6, "users/u1/avatar/settings", false},
      {7, "users/u1/dailyRewards", true},
      {8, "users/u1/date", true},
      {9, nullptr, false},
      {10, nullptr, false},
      {11, "users/u1/onlineKey", true},
      {12, "users/u1/startGameFee", false},
      {13, nullptr, false},
      {14, "users/u1/score", false},
      {15, "users/u1/winNum", false},
      {16, "users/u1/lostNumber", false},
      {17, "users/u1/addingTimeItemNum", false},
      {18, "users/u1/hintItemNum", false},
      {19, "users/u1/shuffleItemNum", false},
      {20, "users/u1/achievements", true},
      {21, nullptr, false},
      {1000, nullptr, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const std::optional<std::string> path = serverDataPath(c.type, "u1");
    // Stopping on a mismatch protects the lines below, which read both the path and the expected
    // text.
    ASSERT_EQ(path.has_value(), c.path != nullptr);
    if (!path) continue;
    EXPECT_EQ(*path, c.path);
    EXPECT_EQ(serverDataTarget(c.type)->isText, c.isText);
  }
}

// Letters, digits, "-" and "_" pass. A "/" would add a level to the path, and "." "#" "$" "[" "]"
// are not allowed in Firebase-style keys.
TEST(ServerDataType, OnlySafeIdsBecomePathParts) {
  struct Case {
    const char* id;
    bool safe;
  };
  const Case kCases[] = {
      {"AbC09xyz123", true},
      {"a-b_c", true},
      {"", false},
      {"a/b", false},
      {"..", false},
      {"a.b", false},
      {"a b", false},
      {"a#b", false},
      {"a$b", false},
      {"a[0]", false},
      {"ü", false},
      {"a\nb", false},
      {"x?print=pretty", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(isSafeKey(c.id), c.safe);
    // Type 1 has a path for a good id, so an empty result here can only come from the id.
    EXPECT_EQ(serverDataPath(1, c.id).has_value(), c.safe);
  }
}

}  // namespace
