// MixerLibrary.cpp - SDL2_mixer opened on first use, its calls looked up once.
#include "engine/platform/MixerLibrary.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {
namespace {

// The runtime library's soname: what the development package's link would have recorded.
constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

// Opens the library and fills the whole table, or returns false with the reason in `why`. A
// failure can leave the table partly filled, so it must not be used then; mixerLibrary hands it
// out only after success.
bool load(MixerFunctions& f, std::string& why) {
  void* library = openLibrary(kMixerSoname, why);
  if (!library) return false;
  // The single & is deliberate in effect: unlike &&, it runs every lookup even after one has
  // failed, and one failure is enough to make the result false.
  return lookUp(library, "Mix_Init", f.Init, why) & lookUp(library, "Mix_Quit", f.Quit, why) &
         lookUp(library, "Mix_OpenAudio", f.OpenAudio, why) &
         lookUp(library, "Mix_CloseAudio", f.CloseAudio, why) &
         lookUp(library, "Mix_AllocateChannels", f.AllocateChannels, why) &
         lookUp(library, "Mix_LoadWAV_RW", f.LoadWAV_RW, why) &
         lookUp(library, "Mix_LoadMUS_RW", f.LoadMUS_RW, why) &
         lookUp(library, "Mix_FreeChunk", f.FreeChunk, why) &
         lookUp(library, "Mix_FreeMusic", f.FreeMusic, why) &
         lookUp(library, "Mix_PlayChannelTimed", f.PlayChannelTimed, why) &
         lookUp(library, "Mix_PlayMusic", f.PlayMusic, why) & lookUp(library, "Mix_Volume", f.Volume, why) &
         lookUp(library, "Mix_VolumeMusic", f.VolumeMusic, why) &
         lookUp(library, "Mix_HaltChannel", f.HaltChannel, why) &
         lookUp(library, "Mix_HaltMusic", f.HaltMusic, why) & lookUp(library, "Mix_Pause", f.Pause, why) &
         lookUp(library, "Mix_Resume", f.Resume, why) &
         lookUp(library, "Mix_PauseMusic", f.PauseMusic, why) &
         lookUp(library, "Mix_ResumeMusic", f.ResumeMusic, why) &
         lookUp(library, "Mix_Playing", f.Playing, why) &
         lookUp(library, "Mix_PlayingMusic", f.PlayingMusic, why) &
         lookUp(library, "Mix_PausedMusic", f.PausedMusic, why) &
         lookUp(library, "Mix_GetMusicPosition", f.GetMusicPosition, why) &
         lookUp(library, "Mix_MusicDuration", f.MusicDuration, why);
}

}  // namespace

const MixerFunctions* mixerLibrary(std::string* whyNot) {
  static MixerFunctions functions;
  static std::string why;
  static bool loaded = false;
  static std::once_flag once;
  // Threads arriving together wait here until one has done the loading. After that the statics are
  // only read, so no lock is needed. A failed load is remembered too and is not tried again.
  std::call_once(once, [] {
    loaded = load(functions, why);
    if (!loaded) why = std::string("SDL2_mixer (") + kMixerSoname + ") cannot be loaded: " + why;
  });
  if (loaded) return &functions;
  // Written only on failure; after a success the caller's text stays as it was.
  if (whyNot) *whyNot = why;
  return nullptr;
}

}  // namespace engine
