// AudioEngine.h - music and effects behind a replaceable backend; headless, the calls are recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// What a real output (SDL2_mixer on the desktop) implements. Game thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void preload(const std::string& path) = 0;
  virtual void preloadMusic(const std::string& path) = 0;
  virtual void playMusic(const std::string& path, bool loop, float volume) = 0;
  virtual void stopMusic() = 0;
  // The music alone: a resumed track goes on from where it was paused.
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void playEffect(int id, const std::string& path, bool loop, float volume) = 0;
  virtual void stopEffect(int id) = 0;
  // Every playing effect, one-shot and looping alike, and no music.
  virtual void pauseEffects() = 0;
  virtual void resumeEffects() = 0;
  virtual void stopEffects() = 0;
  virtual void pauseAll() = 0;
  virtual void resumeAll() = 0;
  virtual void stopAll() = 0;
  virtual void end() = 0;
};

struct AudioCall {
  std::string op;  // "preload", "preloadMusic", "playMusic", "stopMusic", "pauseMusic", "resumeMusic",
                   // "playEffect", "stopEffect", "pauseEffects", "resumeEffects", "stopEffects",
                   // "pauseAll", "resumeAll", "stopAll", "end"
  std::string path;
  bool loop = false;
  int id = -1;
  float volume = 1.0f;
};

// The headless backend: keeps every call so tests can see what played.
class RecordingAudioBackend : public AudioBackend {
 public:
  void preload(const std::string& path) override { record("preload", path); }
  void preloadMusic(const std::string& path) override { record("preloadMusic", path); }
  void playMusic(const std::string& path, bool loop, float volume) override {
    record("playMusic", path, loop, -1, volume);
  }
  void stopMusic() override { record("stopMusic"); }
  void pauseMusic() override { record("pauseMusic"); }
  void resumeMusic() override { record("resumeMusic"); }
  void playEffect(int id, const std::string& path, bool loop, float volume) override {
    record("playEffect", path, loop, id, volume);
  }
  void stopEffect(int id) override { record("stopEffect", "", false, id); }
  void pauseEffects() override { record("pauseEffects"); }
  void resumeEffects() override { record("resumeEffects"); }
  void stopEffects() override { record("stopEffects"); }
  void pauseAll() override { record("pauseAll"); }
  void resumeAll() override { record("resumeAll"); }
  void stopAll() override { record("stopAll"); }
  void end() override { record("end"); }

  const std::vector<AudioCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  void record(const char* op, const std::string& path = "", bool loop = false, int id = -1,
              float volume = 1.0f) {
    AudioCall call;
    call.op = op;
    call.path = path;
    call.loop = loop;
    call.id = id;
    call.volume = volume;
    calls_.push_back(call);
  }
  std::vector<AudioCall> calls_;
};

class AudioEngine {
 public:
  static constexpr int INVALID_AUDIO_ID = -1;

  static void preload(const std::string& path);
  // A track ahead of its first play (streamed music: read and checked, not decoded).
  static void preloadBackgroundMusic(const std::string& path);
  // Effects: each play gets a new id (from 1 up).
  static int play2d(const std::string& path, bool loop = false, float volume = 1.0f);
  static void stop(int audioId);
  // Background music: one track at a time; a new one replaces the old.
  static void playBackgroundMusic(const std::string& path, bool loop = true, float volume = 1.0f);
  static void stopBackgroundMusic();
  // Pausing leaves the track loaded where it was; resuming goes on from there. Each does nothing unless
  // a track is playing (for pause) or paused (for resume).
  static void pauseBackgroundMusic();
  static void resumeBackgroundMusic();
  static const std::string& getBackgroundMusic();
  // Started, not stopped and not paused.
  static bool isBackgroundMusicPlaying();
  static bool isBackgroundMusicPaused();
  // Every playing effect, one-shot and looping; the music is left alone.
  static void pauseAllEffects();
  static void resumeAllEffects();
  static void stopAllEffects();
  // Music and effects together.
  static void pauseAll();
  static void resumeAll();
  static void stopAll();
  // Releases the backend's resources; a later call starts afresh.
  static void end();

  // Installs a backend (the desktop host); null puts back a fresh recording backend.
  static void setBackend(std::unique_ptr<AudioBackend> backend);
  static AudioBackend* getBackend();
  // The recording backend when it is the one installed, else null.
  static RecordingAudioBackend* getRecorder();
};

}  // namespace engine
