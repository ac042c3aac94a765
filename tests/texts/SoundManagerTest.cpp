// SoundManagerTest.cpp - which sounds reach the audio engine, under which settings.
#include <gtest/gtest.h>

#include "engine/platform/AudioEngine.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "support/ScopedInstance.h"

namespace {

using engine::AudioCall;
using engine::AudioEngine;

// A profile whose two settings the test switches.
class SettingsProfile : public UserManager {
 public:
  // Both start switched on, so a test only sets the one it wants off.
  bool sound = true;
  bool music = true;
  // Returns the member as it is now, so a test can flip it between two calls and see whether
  // SoundManager asks again.
  bool IsSoundOn() const override { return sound; }
  bool IsMusicOn() const override { return music; }
};

// SoundManager's functions are static: they find the settings through the scoped UserManager and
// send their calls to AudioEngine, whose recorder keeps them. Each test sets the two flags, calls
// SoundManager and compares the recorded calls.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioEngine::setBackend(nullptr);  // a fresh recorder
    // The two stops end whatever an earlier test left running. They are recorded themselves, so
    // the clear has to come last.
    SoundManager::stopAllSoundEffects();
    SoundManager::stopAllBackgroundMusics();
    recorder().clear();
  }
  void TearDown() override {
    // Ends the looping fireworks a test may have left, before the recorder is replaced.
    SoundManager::stopAllSoundEffects();
    AudioEngine::setBackend(nullptr);
  }
  // Asked for anew each time and not stored, because setBackend replaces the recorder.
  engine::RecordingAudioBackend& recorder() { return *AudioEngine::getRecorder(); }
  // Turns each call into one string for comparing whole sequences: a call with a path becomes
  // "playMusic sound/background.mp3", one without just "pauseMusic". Loop, volume and id are left
  // out, so tests that need them read calls() directly.
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    for (const AudioCall& c : AudioEngine::getRecorder()->calls())
      out.push_back(c.op + (c.path.empty() ? "" : " " + c.path));
    return out;
  }

  // Declared before profileScope_, which holds its address and so has to be destroyed first.
  SettingsProfile profile_;
  ScopedInstance<UserManager> profileScope_{&profile_};
};

struct Effect {
  void (*play)();
  const char* path;
};
// The one-shot effects, used by both the sound-on and the sound-off test, so a row added here is
// checked under both settings. The fireworks are not in it because they play two files, looped.
const Effect kEffects[] = {
    {SoundManager::playClickEffect, "sound/click.mp3"},
    {SoundManager::playClickedWoodenEffect, "sound/clicked_wooden.wav"},
    {SoundManager::playClickedMetalEffect, "sound/clicked_metal.wav"},
    {SoundManager::playAteSoundEffect, "sound/ate_eff.wav"},
    {SoundManager::playBreakingWoodendEffect, "sound/breaking_woodend.wav"},
    {SoundManager::playShowingEffect, "sound/showing_eff.wav"},
    {SoundManager::playShowingTileEffect, "sound/uncap.wav"},
    {SoundManager::playCoinEffect, "sound/coin.wav"},
    {SoundManager::playStarEffect, "sound/star.wav"},
    {SoundManager::playConfirmEffect, "sound/confirm.wav"},
    {SoundManager::playDragonRoarEffect, "sound/dragon_roar.mp3"},
};

TEST_F(SoundManagerTest, EachEffectPlaysItsFileOnceWhileSoundIsOn) {
  for (const Effect& e : kEffects) {
    SCOPED_TRACE(e.path);
    // Cleared in each round, so that call 0 below belongs to this effect.
    recorder().clear();
    e.play();
    // An ASSERT, since the next line reads element 0 and would run past an empty list.
    ASSERT_EQ(recorder().calls().size(), 1u);
    const AudioCall& call = recorder().calls()[0];
    EXPECT_EQ(call.op, "playEffect");
    EXPECT_EQ(call.path, e.path);
    EXPECT_FALSE(call.loop);
    EXPECT_FLOAT_EQ(call.volume, 1.0f);
  }
}

TEST_F(SoundManagerTest, SoundOffSilencesEveryEffect) {
  profile_.sound = false;
  for (const Effect& e : kEffects) e.play();
  // Called on its own because the table does not hold it.
  SoundManager::playFireworksEffect();
  EXPECT_TRUE(recorder().calls().empty());
}

TEST_F(SoundManagerTest, FireworksLoopUntilStoppedAndTheMusicGoesOn) {
  // The music starts first and takes place 0 in the record, which puts the first two fireworks at
  // 1 and 2.
  SoundManager::playMainMenuMusic();
  SoundManager::playFireworksEffect();
  SoundManager::playFireworksEffect();
  std::vector<int> started;
  for (const AudioCall& c : recorder().calls()) {
    if (c.op != "playEffect") continue;
    EXPECT_TRUE(c.loop) << c.path;
    started.push_back(c.id);
  }
  // Each call starts both files, and a second call does not replace the loops of the first: 2 x 2
  // = 4.
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(recorder().calls()[1].path, "sound/firework_01.wav");
  EXPECT_EQ(recorder().calls()[2].path, "sound/firework_02.wav");

  // One call stops every effect, the four loops included; the music plays on.
  recorder().clear();
  SoundManager::stopAllSoundEffects();
  EXPECT_EQ(ops(), (std::vector<std::string>{"stopEffects"}));
  EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
}

TEST_F(SoundManagerTest, MusicFollowsTheMusicSetting) {
  profile_.music = false;
  SoundManager::playMainMenuMusic();  // loaded and paused, so switching music on resumes it
  SoundManager::playFindingMusic();   // starts nothing
  EXPECT_EQ(ops(), (std::vector<std::string>{"playMusic sound/background.mp3", "pauseMusic"}));
  EXPECT_TRUE(recorder().calls()[0].loop);
  EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
  // Checked besides "not playing", because a music that was never started would not be playing
  // either, and there would be nothing to resume.
  EXPECT_TRUE(AudioEngine::isBackgroundMusicPaused());

  recorder().clear();
  profile_.music = true;                      // read again at the next call: nothing is cached
  SoundManager::resumeAllBackgroundMusics();  // goes on from where it was paused, not from the top
  EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
  SoundManager::stopAllBackgroundMusics();
  SoundManager::resumeAllBackgroundMusics();  // a stopped music stays stopped
  SoundManager::playFindingMusic();
  SoundManager::playMainMenuMusic();
  // The resume after the stop leaves no entry, and the second track replaces the first without a
  // stopMusic between them.
  EXPECT_EQ(ops(), (std::vector<std::string>{"resumeMusic", "stopMusic", "playMusic sound/finding_music.mp3",
                                             "playMusic sound/background.mp3"}));
  EXPECT_EQ(AudioEngine::getBackgroundMusic(), "sound/background.mp3");
}

// The lifecycle pauses the effects as the app goes to the background and resumes them on its return;
// that must not bring back a music the player switched off.
TEST_F(SoundManagerTest, ResumingTheEffectsLeavesAMusicSwitchedOffSilent) {
  profile_.music = false;
  // Leaves a music loaded and paused, which is just what a resume meant for the effects could
  // wrongly wake.
  SoundManager::playMainMenuMusic();
  SoundManager::playFireworksEffect();
  SoundManager::pauseAllSoundEffects();
  SoundManager::resumeAllSoundEffects();
  EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
  const std::vector<std::string> calls = ops();
  // Guards the size() - 2 below, which is unsigned and would wrap round on a shorter list.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "pauseEffects");
  EXPECT_EQ(calls.back(), "resumeEffects");
  int musicStarts = 0;
  // rfind with position 0 can only match at the very start, so this is a "begins with" test:
  // "playMusic sound/background.mp3" adds 1, "pauseMusic" adds 0.
  for (const std::string& op : calls) musicStarts += op.rfind("playMusic", 0) == 0 ? 1 : 0;
  EXPECT_EQ(musicStarts, 1);  // only the start that was paused at once

  recorder().clear();
  profile_.music = true;  // the profile's music setter resumes it
  SoundManager::resumeAllBackgroundMusics();
  EXPECT_EQ(ops(), (std::vector<std::string>{"resumeMusic"}));
  EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
}

TEST_F(SoundManagerTest, SwitchesDoNotLookAtTheSettings) {
  profile_.sound = false;
  profile_.music = false;
  // Started through AudioEngine itself, because SoundManager would have paused it at once with the
  // music setting off.
  AudioEngine::playBackgroundMusic("sound/background.mp3", true);
  recorder().clear();
  SoundManager::pauseAllBackgroundMusics();
  SoundManager::resumeAllBackgroundMusics();
  SoundManager::pauseAllSoundEffects();
  SoundManager::resumeAllSoundEffects();
  SoundManager::stopAllSoundEffects();
  SoundManager::stopAllBackgroundMusics();
  EXPECT_EQ(ops(), (std::vector<std::string>{"pauseMusic", "resumeMusic", "pauseEffects", "resumeEffects",
                                             "stopEffects", "stopMusic"}));
}

TEST_F(SoundManagerTest, PreloadLoadsEveryFileInOrder) {
  // Both settings are off, so the full list below shows that loading does not depend on them;
  // sounds are then ready if the player switches them on later.
  profile_.sound = false;
  profile_.music = false;
  SoundManager::preloadSoundEffectAndMusic();
  std::vector<std::string> paths;
  // paths.size() is the number of calls already seen: 0 and 1 for the two tracks, 2 and up for the
  // effects.
  for (const AudioCall& c : recorder().calls()) {
    // The two tracks through the music preload, the rest through the effect preload.
    EXPECT_EQ(c.op, paths.size() < 2 ? "preloadMusic" : "preload") << c.path;
    paths.push_back(c.path);
  }
  // Sixteen files: the two tracks, the eleven in kEffects, both fireworks and select_effect.wav.
  // The comparison covers the order too, so a new sound belongs at the place where it is loaded.
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "sound/background.mp3", "sound/finding_music.mp3", "sound/dragon_roar.mp3",
                       "sound/click.mp3", "sound/clicked_wooden.wav", "sound/breaking_woodend.wav",
                       "sound/ate_eff.wav", "sound/clicked_metal.wav", "sound/showing_eff.wav",
                       "sound/select_effect.wav", "sound/star.wav", "sound/coin.wav", "sound/uncap.wav",
                       "sound/firework_01.wav", "sound/firework_02.wav", "sound/confirm.wav"}));
}

}  // namespace
