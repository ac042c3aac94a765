// SdlAudioBackend.h - the desktop's sound output on SDL2_mixer: one streamed music track, effects on
// mixer channels. A file that is missing or cannot be decoded logs one line and plays as silence; an
// audio device that cannot be opened leaves the whole backend silent.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class SdlAudioBackend : public AudioBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void preload(const std::string& path) override;
  void preloadMusic(const std::string& path) override;
  void playMusic(const std::string& path, bool loop, float volume) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void playEffect(int id, const std::string& path, bool loop, float volume) override;
  void stopEffect(int id) override;
  void pauseEffects() override;
  void resumeEffects() override;
  void stopEffects() override;
  void pauseAll() override;
  void resumeAll() override;
  void stopAll() override;
  void end() override;

  // What the mixer is doing, for the host's diagnostics and the tests.
  bool isOpen() const { return open_; }
  bool isMusicPlaying() const;  // playing and not paused
  bool isMusicPaused() const;
  double musicPosition() const;  // seconds into the current track; -1 when unknown
  double musicDuration() const;  // the current track's length in seconds; -1 when unknown
  bool isEffectPlaying(int id) const;
  int playingEffectCount() const;

 private:
  struct Music;
  bool ensureOpen();
  // The decoded effect, loaded on first use; null (logged once) when the file cannot be played.
  Mix_Chunk* chunkFor(const std::string& path);
  Music* musicFor(const std::string& path);
  void logOnce(const std::string& path, const std::string& why);
  void releaseAll();

  bool open_ = false;
  bool openFailed_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;  // null: known not to play
  std::map<std::string, std::unique_ptr<Music>> musics_;
  Music* currentMusic_ = nullptr;
  std::map<int, int> channelOfEffect_;  // effect id -> mixer channel
  std::vector<int> effectOnChannel_;    // mixer channel -> effect id (0: none)
  std::set<std::string> reported_;
};

}  // namespace engine
