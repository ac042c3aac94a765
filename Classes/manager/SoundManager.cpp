// SoundManager.cpp - the game's sounds on the engine's audio engine. Nothing about the settings is
// cached: each call reads the profile.
#include "manager/SoundManager.h"

#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "manager/UserManager.h"

using engine::AudioEngine;

namespace {

constexpr const char* kMainMenuMusic = "sound/background.mp3";
constexpr const char* kFindingMusic = "sound/finding_music.mp3";

const char* const kPreloadedEffects[] = {
    "sound/dragon_roar.mp3",    "sound/click.mp3",
    "sound/clicked_wooden.wav", "sound/breaking_woodend.wav",
    "sound/ate_eff.wav",        "sound/clicked_metal.wav",
    "sound/showing_eff.wav",    "sound/select_effect.wav",
    "sound/star.wav",           "sound/coin.wav",
    "sound/uncap.wav",          "sound/firework_01.wav",
    "sound/firework_02.wav",    "sound/confirm.wav",
};

// The looping effects still running. The audio engine stops music and effects only together, so the
// effects are stopped one by one to leave the music playing; one-shot effects end by themselves.
std::vector<int>& loopingEffects() {
  static std::vector<int> ids;
  return ids;
}

// True while the music is paused by pauseAllBackgroundMusics. The audio engine pauses and resumes
// music and effects only together, so a paused music would come back with the next resume of the
// effects even with the music setting off. The music is therefore paused by stopping it, and resumed
// by starting the same track again (every track the game plays loops).
bool& musicPaused() {
  static bool paused = false;
  return paused;
}

UserManager* profile() { return UserManager::getExistingInstance(); }

void playEffect(const char* path, bool loop = false) {
  if (!SoundManager::isSoundEffectEnable()) return;
  const int id = AudioEngine::play2d(path, loop, 1.0f);
  if (loop && id != AudioEngine::INVALID_AUDIO_ID) loopingEffects().push_back(id);
}

}  // namespace

// Without a profile (nothing read yet) the game stays silent.
bool SoundManager::isSoundEffectEnable() { return profile() != nullptr && profile()->IsSoundOn(); }
bool SoundManager::isMusicEffectEnable() { return profile() != nullptr && profile()->IsMusicOn(); }

void SoundManager::playClickEffect() { playEffect("sound/click.mp3"); }
void SoundManager::playClickedWoodenEffect() { playEffect("sound/clicked_wooden.wav"); }
void SoundManager::playClickedMetalEffect() { playEffect("sound/clicked_metal.wav"); }
void SoundManager::playAteSoundEffect() { playEffect("sound/ate_eff.wav"); }
void SoundManager::playBreakingWoodendEffect() { playEffect("sound/breaking_woodend.wav"); }
void SoundManager::playShowingEffect() { playEffect("sound/showing_eff.wav"); }
void SoundManager::playShowingTileEffect() { playEffect("sound/uncap.wav"); }
void SoundManager::playCoinEffect() { playEffect("sound/coin.wav"); }
void SoundManager::playStarEffect() { playEffect("sound/star.wav"); }
void SoundManager::playConfirmEffect() { playEffect("sound/confirm.wav"); }
void SoundManager::playDragonRoarEffect() { playEffect("sound/dragon_roar.mp3"); }

void SoundManager::playFireworksEffect() {
  if (!isSoundEffectEnable()) return;
  playEffect("sound/firework_01.wav", true);
  playEffect("sound/firework_02.wav", true);
}

void SoundManager::playMainMenuMusic() {
  musicPaused() = false;
  AudioEngine::playBackgroundMusic(kMainMenuMusic, true);
  if (!isMusicEffectEnable()) pauseAllBackgroundMusics();
}

void SoundManager::playFindingMusic() {
  if (!isMusicEffectEnable()) return;
  musicPaused() = false;
  AudioEngine::playBackgroundMusic(kFindingMusic, true);
}

void SoundManager::pauseAllBackgroundMusics() {
  if (!AudioEngine::isBackgroundMusicPlaying()) return;
  AudioEngine::stopBackgroundMusic();
  musicPaused() = true;
}

// Only a paused music comes back; a stopped one stays stopped.
void SoundManager::resumeAllBackgroundMusics() {
  if (!musicPaused()) return;
  musicPaused() = false;
  const std::string track = AudioEngine::getBackgroundMusic();
  if (!track.empty()) AudioEngine::playBackgroundMusic(track, true);
}

void SoundManager::stopAllBackgroundMusics() {
  musicPaused() = false;
  AudioEngine::stopBackgroundMusic();
}

// The music is either playing or stopped by the pause above, so the engine-wide pause and resume reach
// the effects and, at most, a music that plays with the setting on.
void SoundManager::pauseAllSoundEffects() { AudioEngine::pauseAll(); }
void SoundManager::resumeAllSoundEffects() { AudioEngine::resumeAll(); }

void SoundManager::stopAllSoundEffects() {
  std::vector<int> ids;
  ids.swap(loopingEffects());
  for (const int id : ids) AudioEngine::stop(id);
}

void SoundManager::preloadSoundEffectAndMusic() {
  AudioEngine::preload(kMainMenuMusic);
  AudioEngine::preload(kFindingMusic);
  for (const char* path : kPreloadedEffects) AudioEngine::preload(path);
}
