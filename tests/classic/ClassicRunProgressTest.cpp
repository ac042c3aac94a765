// ClassicRunProgressTest.cpp - what a cleared level, a run left to the menu and a restart store in
// the user file on disk.
#include <gtest/gtest.h>

#include "ClassicTestEnv.h"
#include "classic/ClassicRunProgress.h"

using classictest::ClassicProfileEnv;

namespace {

// Puts a run into the user profile, calls ClassicRunProgress and checks the results against the
// user file read back from disk. startRun() sets the level, run score and best score, and its last
// call carries SAVE_LOCAL. gtest builds a new fixture for each test, so env gives each its own
// temporary profile; the rows of one test share that profile and must set their own starting
// values.
class ClassicRunProgressTest : public ::testing::Test {
 protected:
  UserManager* user() { return UserManager::getInstance(); }
  void startRun(int level, int runScore, int64_t best) {
    user()->setCurrentLevel(level);
    user()->setCurrentScore(runScore);
    user()->setScore(best, UserManager::SAVE_LOCAL);
  }
  ClassicProfileEnv env;
};

}  // namespace

TEST_F(ClassicRunProgressTest, ClearedLevelsAdvanceTheRunAndPay) {
  struct Case {
    const char* name;
    int level, runScore;
    int64_t best, score, bonus;
    int storedLevel, storedRun;
    int64_t storedBest;
    bool newBest;
  };
  // The run's total decides the best score: 0 + 84 + 216 = 300 beats 0, while 100 + 96 + 144 = 340
  // merely ties 340. Level 84 wraps to 0 and clears the stored run, yet 9000 + 120 + 360 = 9480
  // still becomes the best.
  const Case kCases[] = {
      {"first level, new best", 0, 0, 0, 84, 216, 1, 300, 300, true},
      {"a run below the best", 10, 500, 5000, 96, 144, 11, 740, 5000, false},
      {"a run equal to the best writes nothing", 3, 100, 340, 96, 144, 4, 340, 340, false},
      {"the last level: back to 0, best from the run's total", 84, 9000, 9100, 120, 360, 0, 0, 9480, true},
      {"a stored level past the run counts as the last", 90, 10, 0, 10, 10, 0, 0, 30, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    startRun(c.level, c.runScore, c.best);
    // Plays and money build up from row to row in the shared profile, so the checks compare with
    // readings taken just before the call.
    const int plays = user()->getTotalPlayNum();
    const int64_t money = user()->getMoney();

    const ClassicRunProgress::ClearedLevel saved = ClassicRunProgress::saveClearedLevel(c.score, c.bonus);
    EXPECT_EQ(saved.newBestScore, c.newBest);
    EXPECT_EQ(saved.previousScore, c.runScore);
    // The returned total is the full sum even where the stored run goes back to 0.
    EXPECT_EQ(saved.runTotal, c.runScore + c.score + c.bonus);

    const rapidjson::Document file = ClassicProfileEnv::userFile();
    EXPECT_EQ(ClassicProfileEnv::storedClassic(file, "currentLevel"), c.storedLevel);
    EXPECT_EQ(ClassicProfileEnv::storedClassic(file, "currentScore"), c.storedRun);
    EXPECT_EQ(ClassicProfileEnv::stored(file, "score"), c.storedBest);
    EXPECT_EQ(ClassicProfileEnv::stored(file, "totalPlayNum"), plays + 1);
    EXPECT_EQ(ClassicProfileEnv::stored(file, "money"), money + 100);
  }
}

TEST_F(ClassicRunProgressTest, LeavingToTheMenuRaisesOnlyTheBestScore) {
  startRun(3, 500, 520);
  EXPECT_TRUE(ClassicRunProgress::settleBestScore(540));
  // The stored best is now 540 itself, and a tie does not count as a raise.
  EXPECT_FALSE(ClassicRunProgress::settleBestScore(540));
  const rapidjson::Document file = ClassicProfileEnv::userFile();
  EXPECT_EQ(ClassicProfileEnv::stored(file, "score"), 540);
  EXPECT_EQ(ClassicProfileEnv::storedClassic(file, "currentLevel"), 3);
  EXPECT_EQ(ClassicProfileEnv::storedClassic(file, "currentScore"), 500);
}

TEST_F(ClassicRunProgressTest, RestartKeepsTheBestScore) {
  startRun(5, 1234, 4000);
  ClassicRunProgress::restartRun();
  const rapidjson::Document file = ClassicProfileEnv::userFile();
  EXPECT_EQ(ClassicProfileEnv::storedClassic(file, "currentLevel"), 0);
  EXPECT_EQ(ClassicProfileEnv::storedClassic(file, "currentScore"), 0);
  EXPECT_EQ(ClassicProfileEnv::stored(file, "score"), 4000);
}
