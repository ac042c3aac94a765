// SdlAudioBackend.h - the desktop's sound output on SDL2_mixer: one streamed music track, effects on
// mixer channels. A file that is missing or cannot be decoded logs one line and plays as silence; an
// audio device that cannot be opened leaves the whole backend silent. The device may be opened on a
// thread of its own, so that a slow (or absent) sound server does not hold up the game's start.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

struct MixerFunctions;

class SdlAudioBackend : public AudioBackend {
 public:
  // NOW opens the device in the constructor. IN_BACKGROUND opens it on a thread of its own; the
  // calls made meanwhile are kept, each file read right away (through the file layer of that
  // moment), and run in their order on that thread once the device is open (the preloads decode
  // there too).
  // Later calls wait until those have run.
  // `beforeOpening` runs on that thread first (tests hold the opening there).
  enum class Opening { NOW, IN_BACKGROUND };
  explicit SdlAudioBackend(Opening opening = Opening::NOW, std::function<void()> beforeOpening = nullptr);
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

  // What the mixer is doing, for the host's diagnostics and the tests; each waits for an opening
  // in the background to finish.
  bool isOpen() const;
  bool isMusicPlaying() const;  // playing and not paused
  bool isMusicPaused() const;
  double musicPosition() const;  // seconds into the current track; -1 when unknown
  double musicDuration() const;  // the current track's length in seconds; -1 when unknown
  bool isEffectPlaying(int id) const;
  int playingEffectCount() const;

 private:
  struct Music;
  using Bytes = std::shared_future<Data>;
  // The mixer's calls once the device is open; null (logged) when it cannot be.
  static const MixerFunctions* openDevice();
  bool ensureOpen();
  void openInBackground(std::function<void()> beforeOpening);
  void waitForOpening() const;
  // While the device opens: keeps `call` for the opener and returns true.
  bool keepWhileOpening(std::function<void()> call);
  // The file's bytes for a call that runs once the device is open, read on the reader thread
  // through the file layer of the moment (a layer swap waits for the read).
  Bytes readSoon(const std::string& path);
  void readerLoop();
  void stopReader();
  // The decoded effect, loaded on first use (from `bytes` when given, else read); null (logged once)
  // when the file cannot be played.
  Mix_Chunk* chunkFor(const std::string& path, const Bytes& bytes = {});
  Music* musicFor(const std::string& path, const Bytes& bytes = {});
  void playMusicNow(const std::string& path, bool loop, float volume, const Bytes& bytes);
  void playEffectNow(int id, const std::string& path, bool loop, float volume, const Bytes& bytes);
  void logOnce(const std::string& path, const std::string& why);
  void releaseAll();

  // Held by every call; the opener holds it while it runs the kept calls.
  mutable std::recursive_mutex mutex_;
  mutable std::condition_variable_any opened_;
  std::thread opener_;
  bool opening_ = false;
  std::vector<std::function<void()>> kept_;
  std::map<std::string, Bytes> readWhileOpening_;
  // The reader: started by the first file asked for while the device opens, it reads them in order.
  struct Read {
    std::string fullPath;
    FileUtils::PendingRead pending;
    std::promise<Data> bytes;
  };
  std::mutex readMutex_;
  std::condition_variable readWake_;
  std::deque<Read> reads_;
  bool readerStopping_ = false;
  std::thread reader_;
  bool open_ = false;
  bool openFailed_ = false;
  const MixerFunctions* mix_ = nullptr;  // set while open_
  std::map<std::string, Mix_Chunk*> chunks_;  // null: known not to play
  std::map<std::string, std::unique_ptr<Music>> musics_;
  Music* currentMusic_ = nullptr;
  std::map<int, int> channelOfEffect_;  // effect id -> mixer channel
  std::vector<int> effectOnChannel_;    // mixer channel -> effect id (0: none)
  std::set<std::string> reported_;
};

}  // namespace engine
