// AchievementDataTest.cpp - the packaged achievement definitions against the groups that advance them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "manager/AchievementManager.h"

namespace {

// Reads from the source tree, so the shipped files themselves are tested. A missing file gives
// empty text, which is a parse error and is reported with its path; the check does not stop the
// test, so callers still assert that they got an object.
rapidjson::Document readPlainJson(const std::string& relative) {
  std::ifstream in(std::string(VOQ_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document doc;
  doc.Parse(text.str().c_str());
  EXPECT_FALSE(doc.HasParseError()) << relative;
  return doc;
}

TEST(PackagedAchievements, EveryGroupIdIsDefinedReachableAndTranslated) {
  const rapidjson::Document doc = readPlainJson("Resources/config/achievement.json");
  ASSERT_TRUE(doc.IsObject());
  ASSERT_TRUE(AchievementManager::checkDownloadedDefinitions(doc["achievement"]));
  const std::vector<CommonAchievement> list = AchievementManager::parseDefinitions(doc);

  // Progress stops rising once the group's top entry passes its cap, so each goal must be at most the
  // cap + 1 of its group to be reachable.
  struct Group {
    int first, last;
    int64_t cap;
  };
  // For ids 1 to 3 the cap of 99 allows a goal of up to 100; for id 31 the cap of 0 allows only up
  // to 1.
  const Group kGroups[] = {{1, 3, 99},   {4, 12, 84},    {13, 15, 999},      {16, 18, 99},
                           {19, 21, 99}, {22, 24, 9999}, {25, 27, 99999999}, {28, 30, 99999999},
                           {31, 31, 0},  {32, 35, 29}};
  std::map<int, CommonAchievement> byId;
  for (const CommonAchievement& a : list) EXPECT_TRUE(byId.emplace(a.id, a).second) << "repeated id " << a.id;
  for (const Group& g : kGroups) {
    for (int id = g.first; id <= g.last; ++id) {
      SCOPED_TRACE(id);
      // Must come before the lookups below, because operator[] would silently insert an empty
      // definition for a missing id.
      ASSERT_EQ(byId.count(id), 1u);
      EXPECT_LE(byId[id].totalNeed, g.cap + 1);
      if (id > g.first) {
        EXPECT_LT(byId[id - 1].totalNeed, byId[id].totalNeed);
      }
    }
  }
  // The ranges cover 1 to 35 without a gap, so a larger size means a definition that belongs to no
  // group.
  EXPECT_EQ(byId.size(), 35u);

  for (const char* language : {"vi", "en"}) {
    SCOPED_TRACE(language);
    const rapidjson::Document texts =
        readPlainJson(std::string("Resources/localization/") + language + ".json");
    ASSERT_TRUE(texts.IsObject());
    for (const CommonAchievement& a : list) {
      for (const std::string& key : {a.title, a.description}) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(key.rfind("STR_", 0), 0u) << key;
        EXPECT_TRUE(texts.HasMember(key.c_str()) && texts[key.c_str()].IsString()) << key;
      }
    }
  }
}

}  // namespace
