// SoundManager.cpp - the game's sounds on the engine's audio engine. Nothing about the settings is
// cached: each call reads the profile.
#include "manager/SoundManager.h"

#include "engine/platform/AudioEngine.h"
#include "manager/UserManager.h"

using engine::AudioEngine;

namespace {

constexpr const char* kMainMenuMusic = "sound/background.mp3";
constexpr const char* kFindingMusic = "sound/finding_music.mp3";

// The paths have to match the literals in the play methods below; an effect left out here is not
// loaded ahead of its first use.
const char* const kPreloadedEffects[] = {
    "sound/dragon_roar.mp3",    "sound/click.mp3",
    "sound/clicked_wooden.wav", "sound/breaking_woodend.wav",
    "sound/ate_eff.wav",        "sound/clicked_metal.wav",
    "sound/showing_eff.wav",    "sound/select_effect.wav",
    "sound/star.wav",           "sound/coin.wav",
    "sound/uncap.wav",          "sound/firework_01.wav",
    "sound/firework_02.wav",    "sound/confirm.wav",
};

// Can be null, so both setting checks test it before they read from it.
UserManager* profile() { return UserManager::getExistingInstance(); }

// The setting decides only whether an effect starts. A loop already running is not ended by this
// check, and since nothing from play2d is kept, this class can end it only through
// stopAllSoundEffects.
void playEffect(const char* path, bool loop = false) {
  if (!SoundManager::isSoundEffectEnable()) return;
  AudioEngine::play2d(path, loop, 1.0f);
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
// Plays uncap.wav; showing_eff.wav belongs to playShowingEffect.
void SoundManager::playShowingTileEffect() { playEffect("sound/uncap.wav"); }
void SoundManager::playCoinEffect() { playEffect("sound/coin.wav"); }
void SoundManager::playStarEffect() { playEffect("sound/star.wav"); }
void SoundManager::playConfirmEffect() { playEffect("sound/confirm.wav"); }
void SoundManager::playDragonRoarEffect() { playEffect("sound/dragon_roar.mp3"); }

void SoundManager::playFireworksEffect() {
  if (!isSoundEffectEnable()) return;
  // Both files loop at the same time and go on after this call, so whoever starts the fireworks
  // also has to see that the effects are stopped.
  playEffect("sound/firework_01.wav", true);
  playEffect("sound/firework_02.wav", true);
}

// Started without looking at the setting, then paused at once when music is off, so switching music on
// later resumes it.
void SoundManager::playMainMenuMusic() {
  AudioEngine::playBackgroundMusic(kMainMenuMusic, true);
  if (!isMusicEffectEnable()) AudioEngine::pauseBackgroundMusic();
}

// Unlike the menu music, nothing is started while music is off, so the background track stays as
// it was and a later resume does not bring up this one.
void SoundManager::playFindingMusic() {
  if (!isMusicEffectEnable()) return;
  AudioEngine::playBackgroundMusic(kFindingMusic, true);
}

// These calls do not read the settings. Resuming while music is off would make the menu music
// audible that playMainMenuMusic had paused, so check isMusicEffectEnable first.
void SoundManager::pauseAllBackgroundMusics() { AudioEngine::pauseBackgroundMusic(); }
void SoundManager::resumeAllBackgroundMusics() { AudioEngine::resumeBackgroundMusic(); }
void SoundManager::stopAllBackgroundMusics() { AudioEngine::stopBackgroundMusic(); }

void SoundManager::pauseAllSoundEffects() { AudioEngine::pauseAllEffects(); }
void SoundManager::resumeAllSoundEffects() { AudioEngine::resumeAllEffects(); }
void SoundManager::stopAllSoundEffects() { AudioEngine::stopAllEffects(); }

// Loads without looking at the settings, so the sounds are also ready when the player switches
// them on later. Music and effects go through separate engine calls.
void SoundManager::preloadSoundEffectAndMusic() {
  AudioEngine::preloadBackgroundMusic(kMainMenuMusic);
  AudioEngine::preloadBackgroundMusic(kFindingMusic);
  for (const char* path : kPreloadedEffects) AudioEngine::preload(path);
}
