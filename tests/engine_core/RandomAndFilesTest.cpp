// RandomAndFilesTest.cpp - the shared generator, a directory made with a completion, the frame interval.
#include <unistd.h>

#include <filesystem>
#include <set>

#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineCoreTest;

TEST(CoreRandom, SeededDrawsRepeatAndStayInsideTheirRanges) {
  seedRandom(2024);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(random_int(1, 6));
  // Seeding again with the same number must restart the sequence from its first draw.
  seedRandom(2024);
  std::vector<int> again;
  for (int i = 0; i < 20; ++i) again.push_back(random_int(1, 6));
  EXPECT_EQ(first, again);

  std::set<int> seen;
  // With 2000 draws over three values, missing one by chance is practically impossible, so the
  // exact set comparison is stable.
  for (int i = 0; i < 2000; ++i) seen.insert(random_int(-1, 1));
  EXPECT_EQ(seen, (std::set<int>{-1, 0, 1}));  // both ends included
  for (int i = 0; i < 200; ++i) {
    const int v = random_int(5, 2);  // swapped bounds
    EXPECT_TRUE(v >= 2 && v <= 5) << v;
  }
  EXPECT_EQ(random_int(7, 7), 7);
}

TEST(CoreRandom, RealIsOneOutputInSinglePrecisionBelowOne) {
  // Each draw uses exactly one 32-bit output, so a seeded run matches a plain generator.
  seedRandom(99);
  // Must get the same seed as the shared generator and be drawn once per loop pass, or the two
  // sequences drift apart.
  std::mt19937 reference(99);
  for (int i = 0; i < 1000; ++i) {
    const float r = random_real();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // The shift keeps the top 24 bits, which a float holds exactly, and 16777216 is 2^24. The
    // largest result is 16777215 / 16777216, just under 1.
    ASSERT_EQ(r, static_cast<float>(reference() >> 8) / 16777216.0f) << i;
  }
  // The largest output still gives a value below 1.
  EXPECT_LT(static_cast<float>(0xFFFFFFFFu >> 8) / 16777216.0f, 1.0f);
}

TEST_F(EngineCoreTest, CreatingADirectoryWithACompletionAnswersOnALaterFrame) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path root = fs::temp_directory_path() / ("voq_engine_core_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  runScene();
  std::vector<std::pair<std::string, bool>> answers;
  FileUtils* files = FileUtils::getInstance();
  files->createDirectory((root / "a/b/c").string(), [&](bool ok) { answers.emplace_back("nested", ok); });
  // A regular file where the next call needs a parent directory makes that creation fail.
  std::FILE* plain = std::fopen((root / "plain").c_str(), "w");
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
  files->createDirectory((root / "plain/sub").string(),
                         [&](bool ok) { answers.emplace_back("under a file", ok); });
  EXPECT_TRUE(answers.empty());  // never inside the call
  step();
  // One frame delivers both answers, in the order of the calls.
  EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"nested", true}, {"under a file", false}}));
  EXPECT_TRUE(files->isDirectoryExist((root / "a/b/c").string()));
  fs::remove_all(root);
}

TEST_F(EngineCoreTest, AFrameWithoutATimeStepsBySetAnimationInterval) {
  Scene* scene = runScene();
  // A negative start value shows whether the callback ran at all.
  float seen = -1.0f;
  scene->schedule([&](float dt) { seen = dt; }, "dt");
  director()->setAnimationInterval(1.0 / 30.0);
  director()->setAnimationInterval(0.0);  // ignored
  director()->mainLoop();
  EXPECT_FLOAT_EQ(seen, 1.0f / 30.0f);
  EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
}
