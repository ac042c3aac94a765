// AudioEngine.cpp - the engine-wide audio state over the installed backend.
#include "engine/platform/AudioEngine.h"

namespace engine {
namespace {

// Forwards music and effect requests to one installed backend and keeps beside it what callers may
// ask about: the next effect id, the current track's path and two music flags. Playing and paused
// are answered from those flags alone, as the backend has no call to report them. A track
// therefore counts as started until a stop, an end or a new backend clears the flag.
struct AudioState {
  std::unique_ptr<AudioBackend> backend = std::make_unique<RecordingAudioBackend>();
  int nextId = 1;
  std::string music;
  bool musicPlaying = false;  // started and not stopped
  bool musicPaused = false;
};

AudioState& state() {
  static AudioState s;
  return s;
}

}  // namespace

void AudioEngine::preload(const std::string& path) {
  if (path.empty()) return;
  state().backend->preload(path);
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
  if (path.empty()) return;
  state().backend->preloadMusic(path);
}

int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
  if (path.empty()) return INVALID_AUDIO_ID;
  // The counter is untouched by stops, end and setBackend, so an old id is not handed out again:
  // after plays 1, 2 and 3 and a backend swap, the next play returns 4.
  const int id = state().nextId++;
  state().backend->playEffect(id, path, loop, volume);
  return id;
}

void AudioEngine::stop(int audioId) {
  if (audioId == INVALID_AUDIO_ID) return;
  state().backend->stopEffect(audioId);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop, float volume) {
  if (path.empty()) return;
  state().music = path;
  state().musicPlaying = true;
  // The new track may replace a paused one; a flag left set would report it as paused.
  state().musicPaused = false;
  state().backend->playMusic(path, loop, volume);
}

void AudioEngine::stopBackgroundMusic() {
  state().musicPlaying = false;
  state().musicPaused = false;
  state().backend->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
  if (!state().musicPlaying || state().musicPaused) return;
  state().musicPaused = true;
  state().backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
  if (!state().musicPlaying || !state().musicPaused) return;
  state().musicPaused = false;
  state().backend->resumeMusic();
}

const std::string& AudioEngine::getBackgroundMusic() { return state().music; }
bool AudioEngine::isBackgroundMusicPlaying() { return state().musicPlaying && !state().musicPaused; }
bool AudioEngine::isBackgroundMusicPaused() { return state().musicPlaying && state().musicPaused; }

void AudioEngine::pauseAllEffects() { state().backend->pauseEffects(); }
void AudioEngine::resumeAllEffects() { state().backend->resumeEffects(); }
void AudioEngine::stopAllEffects() { state().backend->stopEffects(); }

void AudioEngine::pauseAll() {
  // Sets the same flag as pauseBackgroundMusic, so resumeBackgroundMusic can afterwards bring back
  // the music alone.
  if (state().musicPlaying) state().musicPaused = true;
  state().backend->pauseAll();
}

void AudioEngine::resumeAll() {
  // One flag serves both kinds of pause, so this also ends a pause made by pauseBackgroundMusic.
  state().musicPaused = false;
  state().backend->resumeAll();
}

void AudioEngine::stopAll() {
  state().musicPlaying = false;
  state().musicPaused = false;
  state().backend->stopAll();
}

void AudioEngine::end() {
  state().musicPlaying = false;
  state().musicPaused = false;
  // The stop calls keep the last path readable through getBackgroundMusic; here it is forgotten.
  state().music.clear();
  state().backend->end();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  // The assignment destroys the old backend, so pointers from getBackend or getRecorder must not
  // be used past this point.
  state().backend = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
  state().musicPlaying = false;
  state().musicPaused = false;
  state().music.clear();
}

AudioBackend* AudioEngine::getBackend() { return state().backend.get(); }

RecordingAudioBackend* AudioEngine::getRecorder() {
  return dynamic_cast<RecordingAudioBackend*>(state().backend.get());
}

}  // namespace engine
