// GameSoundsTest.cpp - the sounds the build synthesised, played by the sound layer on the SDL2_mixer
// output (dummy driver): every file decodes, the tracks are loops of the intended length and real MP3,
// the music pauses and resumes where it was, one call stops every effect, and the start's preloads and
// roar, asked while the device still opens, are all there once it is open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SdlAudioBackend.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "support/ScopedInstance.h"

namespace {

using engine::AudioEngine;
using engine::SdlAudioBackend;

class SettingsProfile : public UserManager {
 public:
  bool sound = true;
  bool music = true;
  bool IsSoundOn() const override { return sound; }
  bool IsMusicOn() const override { return music; }
};

class GameSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
    previousSink_ = engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
    auto backend = std::make_unique<SdlAudioBackend>();
    mixer_ = backend.get();
    AudioEngine::setBackend(std::move(backend));
    ASSERT_TRUE(mixer_->isOpen());
  }
  void TearDown() override {
    AudioEngine::setBackend(nullptr);
    engine::setLogSink(previousSink_);
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
  }

  SettingsProfile profile_;
  ScopedInstance<UserManager> profileScope_{&profile_};
  SdlAudioBackend* mixer_ = nullptr;
  std::vector<std::string> lines_;
  engine::LogSink previousSink_;
};

template <typename F>
bool eventually(F done, double limit = 3.0) {
  for (double waited = 0; waited < limit; waited += 0.02) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

TEST_F(GameSoundsTest, EverySoundFileDecodesAndTheTracksAreMp3LoopsOfHalfAMinute) {
  SoundManager::preloadSoundEffectAndMusic();
  EXPECT_TRUE(lines_.empty()) << lines_.front();
  for (const char* track : {"sound/background.mp3", "sound/finding_music.mp3"}) {
    SCOPED_TRACE(track);
    std::ifstream in(std::string(VOQ_BINARY_DIR) + "/Resources/" + track, std::ios::binary);
    unsigned char head[3] = {};
    in.read(reinterpret_cast<char*>(head), 3);
    // An MPEG audio frame sync or an ID3 tag: real MP3, not a WAV under an .mp3 name.
    EXPECT_TRUE((head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) ||
                (head[0] == 'I' && head[1] == 'D' && head[2] == '3'));
    AudioEngine::playBackgroundMusic(track, true);
    EXPECT_TRUE(mixer_->isMusicPlaying());
    EXPECT_GE(mixer_->musicDuration(), 20.0);
    EXPECT_LE(mixer_->musicDuration(), 40.5);
  }
  const char* effects[] = {"sound/click.mp3",
                           "sound/clicked_wooden.wav",
                           "sound/clicked_metal.wav",
                           "sound/ate_eff.wav",
                           "sound/breaking_woodend.wav",
                           "sound/showing_eff.wav",
                           "sound/uncap.wav",
                           "sound/coin.wav",
                           "sound/star.wav",
                           "sound/confirm.wav",
                           "sound/dragon_roar.mp3",
                           "sound/firework_01.wav",
                           "sound/firework_02.wav",
                           "sound/select_effect.wav"};
  for (const char* effect : effects) {
    SCOPED_TRACE(effect);
    const int id = AudioEngine::play2d(effect);
    EXPECT_TRUE(mixer_->isEffectPlaying(id));
  }
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

TEST_F(GameSoundsTest, MusicSwitchedOffWaitsPausedAndResumesWhereItWas) {
  profile_.music = false;
  SoundManager::playMainMenuMusic();
  EXPECT_TRUE(mixer_->isMusicPaused());
  profile_.music = true;
  SoundManager::resumeAllBackgroundMusics();
  EXPECT_TRUE(mixer_->isMusicPlaying());
  ASSERT_TRUE(eventually([&] { return mixer_->musicPosition() > 0.4; }));
  SoundManager::pauseAllBackgroundMusics();
  const double pausedAt = mixer_->musicPosition();
  SoundManager::resumeAllBackgroundMusics();
  EXPECT_GE(mixer_->musicPosition(), pausedAt - 0.05);
  EXPECT_TRUE(eventually([&] { return mixer_->musicPosition() > pausedAt + 0.2; }));
}

TEST_F(GameSoundsTest, OneStopEndsEveryEffectAndTheMusicPlaysOn) {
  SoundManager::playMainMenuMusic();
  SoundManager::playFireworksEffect();
  SoundManager::playFireworksEffect();
  SoundManager::playDragonRoarEffect();
  EXPECT_EQ(mixer_->playingEffectCount(), 5);
  SoundManager::pauseAllSoundEffects();
  EXPECT_TRUE(mixer_->isMusicPlaying());  // the effects' pause leaves the music alone
  SoundManager::resumeAllSoundEffects();
  SoundManager::stopAllSoundEffects();
  EXPECT_EQ(mixer_->playingEffectCount(), 0);
  EXPECT_TRUE(mixer_->isMusicPlaying());
}

// As at the start: the window's sound output still opens its device while the launch preloads and the
// splash roars. Once it is open, every preloaded sound plays from memory: no file is read any more.
TEST_F(GameSoundsTest, SoundsPreloadedWhileTheDeviceOpensArePlayableOnceItIsOpen) {
  std::promise<void> letOpen;
  std::shared_future<void> gate = letOpen.get_future().share();
  auto backend =
      std::make_unique<SdlAudioBackend>(SdlAudioBackend::Opening::IN_BACKGROUND, [gate] { gate.wait(); });
  mixer_ = backend.get();
  AudioEngine::setBackend(std::move(backend));
  SoundManager::preloadSoundEffectAndMusic();
  SoundManager::playDragonRoarEffect();
  engine::FileUtils::getInstance()->setSearchPaths({});  // from here on no sound file can be found
  letOpen.set_value();

  ASSERT_TRUE(mixer_->isOpen());
  EXPECT_EQ(mixer_->playingEffectCount(), 1) << "the roar";
  for (const char* effect : {"sound/click.mp3", "sound/clicked_wooden.wav", "sound/breaking_woodend.wav",
                             "sound/ate_eff.wav", "sound/clicked_metal.wav", "sound/showing_eff.wav",
                             "sound/select_effect.wav", "sound/star.wav", "sound/coin.wav", "sound/uncap.wav",
                             "sound/firework_01.wav", "sound/firework_02.wav", "sound/confirm.wav"}) {
    SCOPED_TRACE(effect);
    EXPECT_TRUE(mixer_->isEffectPlaying(AudioEngine::play2d(effect)));
  }
  for (const char* track : {"sound/background.mp3", "sound/finding_music.mp3"}) {
    SCOPED_TRACE(track);
    AudioEngine::playBackgroundMusic(track, true);
    EXPECT_TRUE(mixer_->isMusicPlaying());
  }
  EXPECT_TRUE(lines_.empty()) << lines_.front();
}

}  // namespace
