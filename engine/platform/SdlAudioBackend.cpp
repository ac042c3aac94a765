// SdlAudioBackend.cpp - SDL2_mixer behind the engine's audio calls. Files are read through the engine's
// file layer (search paths apply) and decoded from memory, told apart by their content.
#include "engine/platform/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
constexpr int kChannels = 32;
int mixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME); }
}  // namespace

struct SdlAudioBackend::Music {
  std::vector<unsigned char> bytes;  // the stream reads from here while it plays
  Mix_Music* music = nullptr;
  ~Music() {
    if (music) Mix_FreeMusic(music);
  }
};

SdlAudioBackend::SdlAudioBackend() { ensureOpen(); }

SdlAudioBackend::~SdlAudioBackend() { end(); }

bool SdlAudioBackend::ensureOpen() {
  if (open_) return true;
  if (openFailed_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio: no audio device (%s); the game plays silent", SDL_GetError());
    openFailed_ = true;
    return false;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("audio: cannot open the mixer (%s); the game plays silent", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    openFailed_ = true;
    return false;
  }
  Mix_AllocateChannels(kChannels);
  effectOnChannel_.assign(kChannels, 0);
  open_ = true;
  return true;
}

void SdlAudioBackend::logOnce(const std::string& path, const std::string& why) {
  if (reported_.insert(path).second) log("audio: %s plays as silence: %s", path.c_str(), why.c_str());
}

Mix_Chunk* SdlAudioBackend::chunkFor(const std::string& path) {
  if (auto found = chunks_.find(path); found != chunks_.end()) return found->second;
  Mix_Chunk* chunk = nullptr;
  const Data data = FileUtils::getInstance()->getDataFromFile(path);
  if (data.isNull()) {
    logOnce(path, "no such file");
  } else {
    chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data.getBytes(), static_cast<int>(data.getSize())), 1);
    if (!chunk) logOnce(path, Mix_GetError());
  }
  chunks_[path] = chunk;
  return chunk;
}

SdlAudioBackend::Music* SdlAudioBackend::musicFor(const std::string& path) {
  if (auto found = musics_.find(path); found != musics_.end()) return found->second.get();
  auto music = std::make_unique<Music>();
  const Data data = FileUtils::getInstance()->getDataFromFile(path);
  if (data.isNull()) {
    logOnce(path, "no such file");
  } else {
    music->bytes.assign(data.getBytes(), data.getBytes() + data.getSize());
    music->music =
        Mix_LoadMUS_RW(SDL_RWFromConstMem(music->bytes.data(), static_cast<int>(music->bytes.size())), 1);
    if (!music->music) logOnce(path, Mix_GetError());
  }
  Music* out = music->music ? music.get() : nullptr;
  musics_[path] = out ? std::move(music) : nullptr;
  return out;
}

void SdlAudioBackend::preload(const std::string& path) {
  if (ensureOpen()) chunkFor(path);
}

// A track is streamed: its bytes are kept and its header checked, nothing is decoded ahead.
void SdlAudioBackend::preloadMusic(const std::string& path) {
  if (ensureOpen()) musicFor(path);
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop, float volume) {
  if (!ensureOpen()) return;
  Music* music = musicFor(path);
  if (!music) {
    Mix_HaltMusic();
    currentMusic_ = nullptr;
    return;
  }
  Mix_VolumeMusic(mixerVolume(volume));
  if (Mix_PlayMusic(music->music, loop ? -1 : 1) != 0) {
    logOnce(path, Mix_GetError());
    currentMusic_ = nullptr;
    return;
  }
  currentMusic_ = music;
}

void SdlAudioBackend::stopMusic() {
  if (!open_) return;
  Mix_HaltMusic();
  currentMusic_ = nullptr;
}

void SdlAudioBackend::pauseMusic() {
  if (open_) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
  if (open_) Mix_ResumeMusic();
}

void SdlAudioBackend::playEffect(int id, const std::string& path, bool loop, float volume) {
  if (!ensureOpen()) return;
  Mix_Chunk* chunk = chunkFor(path);
  if (!chunk) return;
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 || channel >= static_cast<int>(effectOnChannel_.size())) return;  // every channel busy
  Mix_Volume(channel, mixerVolume(volume));
  if (const int previous = effectOnChannel_[channel]; previous != 0) channelOfEffect_.erase(previous);
  effectOnChannel_[channel] = id;
  channelOfEffect_[id] = channel;
}

void SdlAudioBackend::stopEffect(int id) {
  auto found = channelOfEffect_.find(id);
  if (!open_ || found == channelOfEffect_.end()) return;
  const int channel = found->second;
  // A finished effect's channel may already carry a later one; only the effect's own play is halted.
  if (effectOnChannel_[channel] == id) {
    Mix_HaltChannel(channel);
    effectOnChannel_[channel] = 0;
  }
  channelOfEffect_.erase(found);
}

void SdlAudioBackend::pauseEffects() {
  if (open_) Mix_Pause(-1);
}

void SdlAudioBackend::resumeEffects() {
  if (open_) Mix_Resume(-1);
}

void SdlAudioBackend::stopEffects() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  channelOfEffect_.clear();
  std::fill(effectOnChannel_.begin(), effectOnChannel_.end(), 0);
}

void SdlAudioBackend::pauseAll() {
  pauseMusic();
  pauseEffects();
}

void SdlAudioBackend::resumeAll() {
  resumeMusic();
  resumeEffects();
}

void SdlAudioBackend::stopAll() {
  stopMusic();
  stopEffects();
}

void SdlAudioBackend::releaseAll() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (auto& [path, chunk] : chunks_) {
    if (chunk) Mix_FreeChunk(chunk);
  }
  chunks_.clear();
  musics_.clear();
  currentMusic_ = nullptr;
  channelOfEffect_.clear();
  std::fill(effectOnChannel_.begin(), effectOnChannel_.end(), 0);
}

void SdlAudioBackend::end() {
  releaseAll();
  if (open_) {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  open_ = false;
  openFailed_ = false;  // a later call opens the device afresh
  reported_.clear();
}

bool SdlAudioBackend::isMusicPlaying() const { return open_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

bool SdlAudioBackend::isMusicPaused() const { return open_ && Mix_PlayingMusic() && Mix_PausedMusic(); }

double SdlAudioBackend::musicPosition() const {
  if (!open_ || !currentMusic_) return -1;
  return Mix_GetMusicPosition(currentMusic_->music);
}

double SdlAudioBackend::musicDuration() const {
  if (!open_ || !currentMusic_) return -1;
  return Mix_MusicDuration(currentMusic_->music);
}

bool SdlAudioBackend::isEffectPlaying(int id) const {
  auto found = channelOfEffect_.find(id);
  if (!open_ || found == channelOfEffect_.end()) return false;
  return effectOnChannel_[found->second] == id && Mix_Playing(found->second) != 0;
}

int SdlAudioBackend::playingEffectCount() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace engine
