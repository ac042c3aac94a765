// SdlAudioBackendTest.cpp - the SDL2_mixer output on SDL's dummy audio driver: effects play, loop and
// stop, the music pauses and resumes where it was, a missing or broken file is one line of silence,
// and what is asked while the device opens in the background runs in its order once it is open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FirstFrame.h"
#include "engine/platform/SdlAudioBackend.h"

namespace {

using engine::SdlAudioBackend;

// A mono 16-bit WAV of a soft tone.
std::string toneWav(double seconds, double hz) {
  const int rate = 22050;
  const int samples = static_cast<int>(seconds * rate);
  std::string out;
  auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  out += "RIFF";
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out += "data";
  u32(samples * 2);
  for (int i = 0; i < samples; ++i)
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate))));
  return out;
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Waits up to `limit` seconds for `done`, so a slow machine is not a failure.
template <typename F>
bool eventually(F done, double limit = 3.0) {
  for (double waited = 0; waited < limit; waited += 0.02) {
    if (done()) return true;
    sleepFor(0.02);
  }
  return done();
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char tmpl[] = "/tmp/voq-audio-XXXXXX";
    dir_ = mkdtemp(tmpl);
    write("short.wav", toneWav(0.15, 660));
    write("long.wav", toneWav(4.0, 440));
    write("broken.wav", "RIFF but not a sound at all, only text");
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    engine::FileUtils::getInstance()->setSearchPaths({dir_.string()});
    previousSink_ = engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    backend_ = std::make_unique<SdlAudioBackend>();
    ASSERT_TRUE(backend_->isOpen()) << (lines_.empty() ? "" : lines_.back());
  }
  void TearDown() override {
    backend_.reset();
    engine::setLogSink(previousSink_);
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  std::filesystem::path dir_;
  std::vector<std::string> lines_;
  engine::LogSink previousSink_;
  std::unique_ptr<SdlAudioBackend> backend_;
};

TEST_F(SdlAudioTest, EffectsPlayOnceOrLoopUntilStopped) {
  backend_->preload("short.wav");
  backend_->playEffect(1, "short.wav", false, 1.0f);
  backend_->playEffect(2, "short.wav", true, 0.5f);
  EXPECT_TRUE(backend_->isEffectPlaying(1));
  EXPECT_TRUE(backend_->isEffectPlaying(2));
  // The one-shot ends by itself; the loop goes on past the length of its sound.
  EXPECT_TRUE(eventually([&] { return !backend_->isEffectPlaying(1); }));
  sleepFor(0.3);
  EXPECT_TRUE(backend_->isEffectPlaying(2));
  backend_->stopEffect(2);
  EXPECT_FALSE(backend_->isEffectPlaying(2));
  EXPECT_EQ(backend_->playingEffectCount(), 0);
  backend_->stopEffect(2);  // stopping twice, or an id never played, changes nothing
  backend_->stopEffect(99);
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

TEST_F(SdlAudioTest, StoppingAllEffectsStopsOneShotsAndLoopsButNotTheMusic) {
  backend_->playMusic("long.wav", true, 1.0f);
  backend_->playEffect(1, "long.wav", false, 1.0f);
  backend_->playEffect(2, "long.wav", false, 1.0f);
  backend_->playEffect(3, "short.wav", true, 1.0f);
  backend_->playEffect(4, "short.wav", true, 1.0f);
  EXPECT_EQ(backend_->playingEffectCount(), 4);
  backend_->pauseEffects();
  EXPECT_TRUE(backend_->isMusicPlaying());
  backend_->resumeEffects();
  backend_->stopEffects();
  EXPECT_EQ(backend_->playingEffectCount(), 0);
  for (int id : {1, 2, 3, 4}) EXPECT_FALSE(backend_->isEffectPlaying(id)) << id;
  EXPECT_TRUE(backend_->isMusicPlaying());
  backend_->stopAll();
  EXPECT_FALSE(backend_->isMusicPlaying());
}

TEST_F(SdlAudioTest, PausedMusicResumesWhereItWasNotFromTheTop) {
  backend_->preloadMusic("long.wav");
  backend_->playMusic("long.wav", true, 0.8f);
  ASSERT_TRUE(backend_->isMusicPlaying());
  ASSERT_TRUE(eventually([&] { return backend_->musicPosition() > 0.5; }));
  backend_->pauseMusic();
  EXPECT_TRUE(backend_->isMusicPaused());
  EXPECT_FALSE(backend_->isMusicPlaying());
  const double pausedAt = backend_->musicPosition();
  sleepFor(0.4);
  EXPECT_NEAR(backend_->musicPosition(), pausedAt, 0.1);  // a paused track does not move on
  backend_->resumeMusic();
  EXPECT_TRUE(backend_->isMusicPlaying());
  // Resumed from the pause: the position only grows from there (a restart would fall back near 0).
  EXPECT_GE(backend_->musicPosition(), pausedAt - 0.05);
  ASSERT_TRUE(eventually([&] { return backend_->musicPosition() > pausedAt + 0.3; }));
  backend_->stopMusic();
  EXPECT_FALSE(backend_->isMusicPlaying());
  EXPECT_FALSE(backend_->isMusicPaused());
}

TEST_F(SdlAudioTest, AMissingOrBrokenFileIsOneLineAndSilence) {
  struct Case {
    const char* path;
    const char* why;
  };
  for (const Case& c : {Case{"missing.wav", "no such file"}, Case{"broken.wav", ""}}) {
    SCOPED_TRACE(c.path);
    lines_.clear();
    backend_->preload(c.path);
    backend_->playEffect(7, c.path, false, 1.0f);
    backend_->playEffect(8, c.path, true, 1.0f);
    backend_->playMusic(c.path, true, 1.0f);
    EXPECT_FALSE(backend_->isEffectPlaying(7));
    EXPECT_FALSE(backend_->isEffectPlaying(8));
    EXPECT_FALSE(backend_->isMusicPlaying());
    backend_->stopEffect(7);
    backend_->pauseMusic();
    backend_->resumeMusic();
    ASSERT_EQ(lines_.size(), 1u) << "one line per file, however often it is asked for";
    EXPECT_NE(lines_[0].find(c.path), std::string::npos);
    EXPECT_NE(lines_[0].find(c.why), std::string::npos);
  }
  // A good file still plays after the bad ones.
  backend_->playEffect(9, "short.wav", false, 1.0f);
  EXPECT_TRUE(backend_->isEffectPlaying(9));
}

TEST_F(SdlAudioTest, EndReleasesAndALaterCallOpensAfresh) {
  backend_->playMusic("long.wav", true, 1.0f);
  backend_->end();
  EXPECT_FALSE(backend_->isOpen());
  EXPECT_FALSE(backend_->isMusicPlaying());
  backend_->playEffect(1, "short.wav", false, 1.0f);
  EXPECT_TRUE(backend_->isOpen());
  EXPECT_TRUE(backend_->isEffectPlaying(1));
}

// The device held closed until the test lets it open: every call before that is kept.
TEST_F(SdlAudioTest, CallsMadeWhileTheDeviceOpensRunInTheirOrderOnceItIsOpen) {
  backend_.reset();
  std::promise<void> letOpen;
  std::shared_future<void> gate = letOpen.get_future().share();
  backend_ =
      std::make_unique<SdlAudioBackend>(SdlAudioBackend::Opening::IN_BACKGROUND, [gate] { gate.wait(); });
  backend_->preload("short.wav");
  backend_->playEffect(1, "long.wav", false, 1.0f);
  backend_->stopEffect(1);  // stopped before it could start: it never plays
  backend_->playEffect(2, "long.wav", true, 1.0f);
  backend_->playMusic("long.wav", true, 1.0f);
  backend_->pauseMusic();
  // Each file is read through the layer it was asked under: a new layer waits for those reads, and
  // taking the files away after that changes nothing.
  engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
  std::filesystem::remove(dir_ / "short.wav");
  std::filesystem::remove(dir_ / "long.wav");
  letOpen.set_value();

  ASSERT_TRUE(backend_->isOpen());
  EXPECT_FALSE(backend_->isEffectPlaying(1));
  EXPECT_TRUE(backend_->isEffectPlaying(2));
  EXPECT_TRUE(backend_->isMusicPaused());
  // Decoded by the preload while the file was there.
  backend_->playEffect(3, "short.wav", false, 1.0f);
  EXPECT_TRUE(backend_->isEffectPlaying(3));
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

TEST_F(SdlAudioTest, EndingWhileTheDeviceOpensWaitsForItAndLeavesItClosed) {
  backend_.reset();
  std::promise<void> letOpen;
  std::shared_future<void> gate = letOpen.get_future().share();
  backend_ =
      std::make_unique<SdlAudioBackend>(SdlAudioBackend::Opening::IN_BACKGROUND, [gate] { gate.wait(); });
  backend_->playEffect(1, "long.wav", true, 1.0f);
  std::thread opener([&letOpen] {
    sleepFor(0.05);
    letOpen.set_value();
  });
  backend_->end();
  opener.join();
  EXPECT_FALSE(backend_->isOpen());
  EXPECT_FALSE(backend_->isEffectPlaying(1));
}

bool mixerIsLoaded() { return dlopen("libSDL2_mixer-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr; }

// In a fresh process: what is loaded is the process's state. The game's start opens the device in
// the background; the mixer (and its codecs) load there, once the window's first frame is shown.
TEST(SdlAudioStart, TheMixerLoadsWhenTheDeviceOpensAfterTheFirstFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const bool atStart = mixerIsLoaded();
        bool beforeFrame = false;
        bool open = false;
        {
          engine::holdUntilFirstFrame();
          SdlAudioBackend backend(SdlAudioBackend::Opening::IN_BACKGROUND);
          sleepFor(0.3);
          beforeFrame = mixerIsLoaded();
          engine::firstFrameShown();
          open = backend.isOpen();
        }  // its opener is joined before the process ends
        std::fprintf(stderr, "start %d before %d open %d after %d\n", atStart, beforeFrame, open,
                     mixerIsLoaded());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "start 0 before 0 open 1 after 1");
}

}  // namespace
