// SoundManager.h - every sound of the game, named after the moment that plays it, gated by the profile's
// sound and music settings at the moment of each call.
#pragma once

#include "manager/BaseSingleton.h"

class SoundManager : public BaseSingleton<SoundManager> {
 public:
  static bool isSoundEffectEnable();
  static bool isMusicEffectEnable();

  static void playClickEffect();
  static void playClickedWoodenEffect();
  static void playClickedMetalEffect();
  static void playAteSoundEffect();
  static void playBreakingWoodendEffect();
  static void playShowingEffect();
  static void playShowingTileEffect();
  static void playCoinEffect();
  static void playStarEffect();
  static void playConfirmEffect();
  static void playDragonRoarEffect();
  static void playFireworksEffect();

  static void playMainMenuMusic();
  static void playFindingMusic();

  static void pauseAllBackgroundMusics();
  static void resumeAllBackgroundMusics();
  static void stopAllBackgroundMusics();
  static void pauseAllSoundEffects();
  static void resumeAllSoundEffects();
  static void stopAllSoundEffects();

  static void preloadSoundEffectAndMusic();

 private:
  friend class BaseSingleton<SoundManager>;
  SoundManager() = default;
};
