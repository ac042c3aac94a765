// PlatformTest.cpp - the audio engine's recorded calls, the application's language and URL rules,
// shader program state, and the start's hold on background work until the first frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Device.h"
#include "engine/platform/FirstFrame.h"
#include "engine/render/GLProgram.h"

using namespace engine;

namespace {

TEST(AudioEngineTest, RecordsWhatPlayedWithIdsAndLoops) {
  // With no backend given, the calls go to the recorder that getRecorder returns below, so nothing
  // has to be audible for the test to follow them.
  AudioEngine::setBackend(nullptr);
  AudioEngine::preload("sounds/click.mp3");
  AudioEngine::playBackgroundMusic("sounds/menu.mp3", true);
  const int first = AudioEngine::play2d("sounds/click.mp3");
  const int second = AudioEngine::play2d("sounds/eat.mp3", false, 0.5f);
  AudioEngine::pauseAll();
  AudioEngine::resumeAll();
  AudioEngine::stop(second);
  AudioEngine::stopAll();
  AudioEngine::end();
  EXPECT_NE(first, second);
  // An empty path yields the invalid id and leaves no entry: the list of operations below still
  // finishes with "end".
  EXPECT_EQ(AudioEngine::play2d(""), AudioEngine::INVALID_AUDIO_ID);

  RecordingAudioBackend* recorder = AudioEngine::getRecorder();
  ASSERT_NE(recorder, nullptr);
  std::vector<std::string> ops;
  for (const AudioCall& call : recorder->calls()) ops.push_back(call.op);
  // Compares the whole sequence, so a lost, doubled or reordered call fails here. The indexes
  // below rely on this order: 1 is the music, 3 the second effect and 6 the stop of that effect.
  EXPECT_EQ(ops, (std::vector<std::string>{"preload", "playMusic", "playEffect", "playEffect", "pauseAll",
                                           "resumeAll", "stopEffect", "stopAll", "end"}));
  EXPECT_TRUE(recorder->calls()[1].loop);
  EXPECT_EQ(recorder->calls()[3].path, "sounds/eat.mp3");
  EXPECT_FLOAT_EQ(recorder->calls()[3].volume, 0.5f);
  // The stop must carry the id that play2d returned, which ties the two calls to the same sound.
  EXPECT_EQ(recorder->calls()[6].id, second);
  EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
}

// In a fresh process: the hold is the process's, taken once by the start.
TEST(FirstFrameTest, BackgroundWorkWaitsForTheStartsFirstFrameOnlyWhileItIsHeld) {
  // The threadsafe style starts the test program again for the child and runs only this test
  // there, so a hold taken or released by another test cannot leak in.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Expectations that fail in the child would not be reported by the parent. The child therefore
  // prints its five results as 0 or 1, and the parent matches that line together with exit code 0.
  EXPECT_EXIT(
      {
        using std::chrono::milliseconds;
        const auto waited = [](milliseconds limit) {
          // Measures how long the wait really blocked. The steady clock is used because a change
          // of the system time must not distort the result.
          const auto start = std::chrono::steady_clock::now();
          waitForFirstFrame(limit);
          return std::chrono::steady_clock::now() - start;
        };
        const bool freeBeforeHold = waited(milliseconds(2000)) < milliseconds(500);
        holdUntilFirstFrame();
        const bool limitHolds = waited(milliseconds(100)) >= milliseconds(100);
        std::future<bool> worker = std::async(std::launch::async, [&] {
          // The limit of 10 s lies far above the 5 s checked here, so a short wait can only mean
          // that the frame released it. The 200 ms look at the future then shows that the worker
          // was still blocked before firstFrameShown was called.
          return waited(milliseconds(10000)) < milliseconds(5000);  // released, not timed out
        });
        const bool heldMeanwhile = worker.wait_for(milliseconds(200)) == std::future_status::timeout;
        firstFrameShown();
        const bool released = worker.get();
        holdUntilFirstFrame();  // a later window holds nothing
        const bool onlyOnce = waited(milliseconds(2000)) < milliseconds(500);
        std::fprintf(stderr, "free %d limit %d held %d released %d once %d\n", freeBeforeHold, limitHolds,
                     heldMeanwhile, released, onlyOnce);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "free 1 limit 1 held 1 released 1 once 1");
}

TEST(ApplicationTest, LanguageFromSettingOrEnvironment) {
  Application::resetForTests();
  setenv("LC_ALL", "vi_VN.UTF-8", 1);
  // Only the part before the underscore counts: "vi_VN.UTF-8" gives "vi".
  EXPECT_EQ(Application::getCurrentLanguageCode(), "vi");
  // "C" names no language. The other two variables are emptied so that the locale of the machine
  // running the test cannot supply one, which leaves the default "en".
  setenv("LC_ALL", "C", 1);
  setenv("LC_MESSAGES", "", 1);
  setenv("LANG", "", 1);
  EXPECT_EQ(Application::getCurrentLanguageCode(), "en");
  // A language set by the program wins over the environment, where LC_ALL is still "C".
  Application::setCurrentLanguageCode("vi");
  EXPECT_EQ(Application::getCurrentLanguageCode(), "vi");
  unsetenv("LC_ALL");
  Application::resetForTests();
}

TEST(ApplicationTest, OpensOnlyWebUrlsAndEnds) {
  Application::resetForTests();
  std::vector<std::string> opened;
  // Replaces the real opener, so no browser starts. What it returns becomes the result of openURL
  // for an accepted address.
  Application::setUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(Application::openURL("https://play.example/store/apps/details?id=com.voq"));
  EXPECT_FALSE(Application::openURL("file:///etc/passwd"));
  EXPECT_FALSE(Application::openURL("javascript:alert(1)"));
  // The two refused schemes must be stopped before the opener is called; a false result alone
  // would not show that.
  EXPECT_EQ(opened, std::vector<std::string>{"https://play.example/store/apps/details?id=com.voq"});
  int ended = 0;
  Application::setEndHandler([&] { ++ended; });
  Application::end();
  EXPECT_TRUE(Application::isEnding());
  EXPECT_EQ(ended, 1);
  // The opener and the end handler hold references to locals of this test, so they have to be
  // dropped before those locals go away.
  Application::resetForTests();

  Device::resetForTests();
  Device::vibrate(0.2f);
  EXPECT_EQ(Device::vibrateCount(), 1);
}

TEST(GLProgramTest, CacheSharesProgramsAndStatesKeepTheirOwnUniforms) {
  // The cache is shared by the whole process; clearing it makes the lookup below miss whatever ran
  // earlier.
  GLProgramCache::getInstance()->clear();
  EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("hue_program"), nullptr);
  auto program = GLProgram::createWithByteArrays(GLProgram::kPositionTextureColorNoMvpVert, "void main(){}");
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(GLProgram::createWithByteArrays("", "x"), nullptr);
  GLProgramCache::getInstance()->addGLProgram(program, "hue_program");
  EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("hue_program"), program);

  auto a = GLProgramState::create(program);
  auto b = GLProgramState::create(program);
  a->setUniformFloat("u_alpha", 0.2f);
  b->setUniformFloat("u_alpha", 1.0f);
  const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int calls = 0;
  // The callback is run by apply and not when it is set, so the count is still 0 until a->apply().
  // It receives the shared program and the uniform's location and writes the 9 floats as one
  // matrix.
  a->setUniformCallback("u_hue", [&](GLProgram* p, Uniform* u) {
    ++calls;
    p->setUniformLocationWithMatrix3fv(u->location, matrix, 1);
  });
  a->apply();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(program->lastValues("u_alpha"), std::vector<float>{0.2f});
  EXPECT_EQ(program->lastValues("u_hue"), std::vector<float>(matrix, matrix + 9));
  // Both states write into the same program, so the last one applied decides its values: u_alpha
  // goes from 0.2 to 1.0. The callback belongs to a alone and must not run again, and a keeps its
  // own 0.2 for its next apply.
  b->apply();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(program->lastValues("u_alpha"), std::vector<float>{1.0f});
  EXPECT_FLOAT_EQ(a->getUniformFloat("u_alpha"), 0.2f);
  GLProgramCache::getInstance()->clear();
}

}  // namespace
