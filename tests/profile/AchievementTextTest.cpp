// AchievementTextTest.cpp - the progress text, the definitions reader and the download check.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "manager/AchievementManager.h"

namespace {

using Entries = AchievementEntries;

// Feeds texts and JSON documents to static functions of AchievementManager and compares their
// whole results. Progress text joins entries with * and the parts of an entry with |, so
// "3|2|1*1|5|0" reads as id 3 with progress 2 and claimed, and id 1 with progress 5 and unclaimed.
// An entry that can't be read is dropped alone, while the download check refuses the whole list
// for one bad element. The definitions reader takes an object holding "achievement"; the download
// check takes a bare array.
TEST(ProgressText, ParsesGoodMalformedAndRepeatedEntries) {
  struct Case {
    const char* name;
    const char* text;
    Entries expected;
  };
  const Case kCases[] = {
      {"two entries out of order", "3|2|1*1|5|0", {{1, {1, 5, false}}, {3, {3, 2, true}}}},
      {"first entry of an id wins", "1|5|0*1|9|1", {{1, {1, 5, false}}}},
      {"two parts only", "1|5", {}},
      {"id not a number", "x|5|0", {}},
      {"progress not a number", "1|x|0", {}},
      {"claim mark other than 1",
       "1|5|yes*2|5|11*3|5|0",
       {{1, {1, 5, false}}, {2, {2, 5, false}}, {3, {3, 5, false}}}},
      {"trailing separator", "1|5|1*", {{1, {1, 5, true}}}},
      {"empty text", "", {}},
      {"digits then junk are read", "4abc|7z|1", {{4, {4, 7, true}}}},
      {"signs", "-2|-3|0*+5|+6|1", {{-2, {-2, -3, false}}, {5, {5, 6, true}}}},
      {"outside 32 bits", "2147483648|1|0*1|2147483648|0*2|2147483647|0", {{2, {2, 2147483647, false}}}},
      {"lowest 32-bit number", "3|-2147483648|0", {{3, {3, -2147483648, false}}}},
      {"empty pieces dropped, words cut", " 1|5|1 x**2||3||0", {{1, {1, 5, true}}, {2, {2, 3, false}}}},
      {"white space ends the entry", "1 |5|1*2|6|1", {{2, {2, 6, true}}}},
      {"malformed entry among good ones", "1|1|0*junk*2|2|1", {{1, {1, 1, false}}, {2, {2, 2, true}}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AchievementManager::parseProgressText(c.text), c.expected);
  }
}

// The input ids 3, 1, -1 come back as -1, 1, 3, since the order is by signed number and not by
// place in the text. Only a text already in that order, with claim marks 0 or 1, can round-trip
// unchanged.
TEST(ProgressText, WritesAscendingIdsAndRoundTrips) {
  const Entries entries = AchievementManager::parseProgressText("3|2|1*1|5|0*-1|-4|0");
  EXPECT_EQ(AchievementManager::writeProgressText(entries), "-1|-4|0*1|5|0*3|2|1");
  EXPECT_EQ(AchievementManager::writeProgressText({}), "");
  const std::string text = "1|0|0*2|4|0*3|0|1";
  EXPECT_EQ(AchievementManager::writeProgressText(AchievementManager::parseProgressText(text)), text);
}

// EXPECT is used because ASSERT needs a function returning void; a mistyped literal is reported
// with its text and the test goes on.
rapidjson::Document parse(const char* json) {
  rapidjson::Document doc;
  doc.Parse(json);
  EXPECT_FALSE(doc.HasParseError()) << json;
  return doc;
}

// Three elements give two definitions: the 7 is skipped, while the last object stays although its
// id is text and its title a number, each falling back to its default.
TEST(AchievementDefinitions, ReadsMembersSkipsNonObjectsAndDefaultsMissingOnes) {
  const rapidjson::Document doc = parse(R"({"other": 1, "achievement": [
      {"id": 2, "title": "STR_T", "description": "STR_D", "totalNeed": 10, "rewardDiamond": 5000000000,
       "rewardItemHint": 1, "rewardItemRefes": 2, "rewardItemAddTime": 3, "extra": true},
      7,
      {"id": "3", "title": 5}
  ]})");
  const std::vector<CommonAchievement> list = AchievementManager::parseDefinitions(doc);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, 2);
  EXPECT_EQ(list[0].title, "STR_T");
  EXPECT_EQ(list[0].description, "STR_D");
  EXPECT_EQ(list[0].totalNeed, 10);
  // 5000000000 is above the 32-bit maximum of 2147483647, so this reward must stay 64-bit from the
  // JSON to the field.
  EXPECT_EQ(list[0].rewardDiamond, 5000000000);
  EXPECT_EQ(list[0].rewardItemHint, 1);
  EXPECT_EQ(list[0].rewardItemRefes, 2);
  EXPECT_EQ(list[0].rewardItemAddTime, 3);
  EXPECT_EQ(list[1].id, 0);
  EXPECT_EQ(list[1].title, "");
  EXPECT_EQ(list[1].totalNeed, 0);

  // A root that is not an object, or an "achievement" that is absent or not an array, gives an
  // empty list. The root type has to be tested before the member lookup, which RapidJSON allows on
  // objects only.
  for (const char* json : {"null", "[]", R"({"achievement": {}})", R"({"x": []})"}) {
    SCOPED_TRACE(json);
    EXPECT_TRUE(AchievementManager::parseDefinitions(parse(json)).empty());
  }
}

// The accepted row pins id 1 and id 35, and the refused rows id 0 and id 36, so the range is
// tested on both sides of each end. Rewards and title may be absent, as in the second good
// element, but when present they need the right type and rewards must not be negative.
TEST(AchievementDefinitions, DownloadCheckRefusesUnknownIdsZeroGoalsAndNegativeRewards) {
  struct Case {
    const char* name;
    const char* json;
    bool accepted;
  };
  const Case kCases[] = {
      {"good",
       R"([{"id": 1, "totalNeed": 1, "rewardDiamond": 10, "title": "STR_A"}, {"id": 35, "totalNeed": 3}])",
       true},
      {"not an array", R"({"id": 1, "totalNeed": 1})", false},
      {"empty array", "[]", false},
      {"element not an object", R"([{"id": 1, "totalNeed": 1}, 3])", false},
      {"id 0", R"([{"id": 0, "totalNeed": 1}])", false},
      {"id 36", R"([{"id": 36, "totalNeed": 1}])", false},
      {"id missing", R"([{"totalNeed": 1}])", false},
      {"id as text", R"([{"id": "1", "totalNeed": 1}])", false},
      {"goal 0", R"([{"id": 1, "totalNeed": 0}])", false},
      {"goal missing", R"([{"id": 1}])", false},
      {"negative money reward", R"([{"id": 1, "totalNeed": 1, "rewardDiamond": -1}])", false},
      {"negative hint reward", R"([{"id": 1, "totalNeed": 1, "rewardItemHint": -2}])", false},
      {"reward as text", R"([{"id": 1, "totalNeed": 1, "rewardItemRefes": "2"}])", false},
      {"title not text", R"([{"id": 1, "totalNeed": 1, "title": 3}])", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AchievementManager::checkDownloadedDefinitions(parse(c.json)), c.accepted);
  }
}

}  // namespace
