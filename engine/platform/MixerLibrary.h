// MixerLibrary.h - SDL2_mixer, loaded by the sound output when it opens the device (on its own
// thread at the game's start): the program is not linked to it, so the start does not load it and
// its codec libraries.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

// The SDL2_mixer calls the sound output makes, with the library's own signatures. (Its error text
// is SDL's: SDL_GetError.)
struct MixerFunctions {
  int (*Init)(int flags);
  void (*Quit)();
  int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize);
  void (*CloseAudio)();
  int (*AllocateChannels)(int channels);
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* source, int freeSource);
  Mix_Music* (*LoadMUS_RW)(SDL_RWops* source, int freeSource);
  void (*FreeChunk)(Mix_Chunk* chunk);
  void (*FreeMusic)(Mix_Music* music);
  int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
  int (*PlayMusic)(Mix_Music* music, int loops);
  int (*Volume)(int channel, int volume);
  int (*VolumeMusic)(int volume);
  int (*HaltChannel)(int channel);
  int (*HaltMusic)();
  void (*Pause)(int channel);
  void (*Resume)(int channel);
  void (*PauseMusic)();
  void (*ResumeMusic)();
  int (*Playing)(int channel);
  int (*PlayingMusic)();
  int (*PausedMusic)();
  double (*GetMusicPosition)(Mix_Music* music);
  double (*MusicDuration)(Mix_Music* music);
};

// Loads SDL2_mixer on the first call (the calling thread waits for it); then the same table. Null
// when the library cannot be loaded: the reason is logged once and kept in `whyNot`.
const MixerFunctions* mixerLibrary(std::string* whyNot = nullptr);

}  // namespace engine
