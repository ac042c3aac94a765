// SdlAudioBackend.cpp - SDL2_mixer behind the engine's audio calls. Files are read through the engine's
// file layer (search paths apply) and decoded from memory, told apart by their content.
#include "engine/platform/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FirstFrame.h"
#include "engine/platform/MixerLibrary.h"
#include "engine/platform/SystemAllocations.h"

namespace engine {

namespace {
// Plays music and effects through the mixer's function table and keeps decoded files by path until
// end(). Public calls take the recursive mutex_, open the device if needed and then use the mixer.
// During a background opening they are queued in kept_ instead, while a reader thread fetches
// their files; the opener thread then runs the queue in order under the same lock. State queries
// wait for that opening to finish. The reader works under readMutex_ alone, so the opener can wait
// for its bytes while holding mutex_.
constexpr int kChannels = 32;
using Lock = std::lock_guard<std::recursive_mutex>;
// Maps 0..1 onto the mixer's 0..128, cutting off the fraction: 0.5 gives 64, 0.33 gives 42, and
// 1.5 is held at 128.
int mixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME); }
}  // namespace

struct SdlAudioBackend::Music {
  const MixerFunctions* mix = nullptr;
  std::vector<unsigned char> bytes;  // the stream reads from here while it plays
  Mix_Music* music = nullptr;
  // Runs before bytes is destroyed, so the stream is closed while its memory still exists. It also
  // needs the mixer still open, which is why end() releases the tracks first.
  ~Music() {
    if (music) mix->FreeMusic(music);
  }
};

SdlAudioBackend::SdlAudioBackend(Opening opening, std::function<void()> beforeOpening) {
  if (opening == Opening::IN_BACKGROUND)
    openInBackground(std::move(beforeOpening));
  else
    ensureOpen();
}

// end() joins the opener thread; destroying a std::thread that is still joinable would terminate
// the program.
SdlAudioBackend::~SdlAudioBackend() { end(); }

// The mixer is loaded here, on the thread that opens the device: at the start, not the game thread.
const MixerFunctions* SdlAudioBackend::openDevice() {
  std::string why;
  const MixerFunctions* mix = mixerLibrary(&why);
  if (!mix) {
    log("audio: %s; the game plays silent", why.c_str());
    return nullptr;
  }
  // The sound server's client (and D-Bus, under a desktop session) keep what they allocate here.
  [[maybe_unused]] const SystemAllocations soundSystem;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio: no audio device (%s); the game plays silent", SDL_GetError());
    return nullptr;
  }
  mix->Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  // A failure here undoes the earlier steps in reverse, leaving neither the codecs nor the audio
  // subsystem initialized.
  if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("audio: cannot open the mixer (%s); the game plays silent", SDL_GetError());
    mix->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  mix->AllocateChannels(kChannels);
  return mix;
}

// Opens the device at most once: a failure is remembered in openFailed_, so later calls return at
// once instead of trying again on each sound. Callers hold mutex_, except the constructor.
bool SdlAudioBackend::ensureOpen() {
  if (open_) return true;
  if (openFailed_) return false;
  mix_ = openDevice();
  open_ = mix_ != nullptr;
  openFailed_ = !open_;
  if (open_) effectOnChannel_.assign(kChannels, 0);
  return open_;
}

void SdlAudioBackend::openInBackground(std::function<void()> beforeOpening) {
  // Set before the thread starts, so calls made right after construction are already queued.
  opening_ = true;
  opener_ = std::thread([this, beforeOpening = std::move(beforeOpening)] {
    if (beforeOpening) beforeOpening();
    // Loading the mixer and its codecs, and the sound system's start, wait for the first frame.
    waitForFirstFrame();
    const MixerFunctions* mix = openDevice();  // the slow part, with no lock held
    const bool opened = mix != nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    mix_ = mix;
    open_ = opened;
    openFailed_ = !opened;
    if (opened) effectOnChannel_.assign(kChannels, 0);
    // Cleared before the queue runs: a kept stopMusic() calls the public method again, which must
    // now act and not queue itself once more. That second locking on the same thread is why the
    // mutex is recursive.
    opening_ = false;
    // Still under the lock: a call made meanwhile waits until these have run, so the order holds.
    std::vector<std::function<void()>> kept;
    // Runs even when the opening failed; the calls then find no open device and do nothing.
    kept.swap(kept_);
    for (std::function<void()>& call : kept) call();
    // Joining under mutex_ cannot deadlock, because readerLoop does not take that mutex.
    stopReader();
    readWhileOpening_.clear();
    opened_.notify_all();
    SDL_TLSCleanup();  // what SDL keeps for this thread (its error text) goes with it
  });
}

// Must not be called with mutex_ already held: the wait releases only one level of a recursive
// lock, so the opener could never get in. Waiters see opening_ false only after the opener lets go
// of the lock, when the kept calls have run.
void SdlAudioBackend::waitForOpening() const {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  opened_.wait(lock, [this] { return !opening_; });
}

// The caller holds mutex_, so opening_ cannot change between the test and the push.
bool SdlAudioBackend::keepWhileOpening(std::function<void()> call) {
  if (!opening_) return false;
  kept_.push_back(std::move(call));
  return true;
}

// The full name is found here: the search paths are the game thread's to change.
SdlAudioBackend::Bytes SdlAudioBackend::readSoon(const std::string& path) {
  // One read per path: a preload followed by a playEffect of the same file shares the same future.
  Bytes& bytes = readWhileOpening_[path];
  if (bytes.valid()) return bytes;
  Read read{FileUtils::getInstance()->fullPathForFilename(path), FileUtils::beginPendingRead(), {}};
  // The future is taken before the Read moves into the queue; the moved promise still fulfils it.
  bytes = read.bytes.get_future().share();
  {
    std::lock_guard<std::mutex> lock(readMutex_);
    reads_.push_back(std::move(read));
  }
  readWake_.notify_one();
  // Started by the first request only. Callers hold mutex_, so two threads cannot both start it.
  if (!reader_.joinable()) reader_ = std::thread([this] { readerLoop(); });
  return bytes;
}

void SdlAudioBackend::readerLoop() {
  std::unique_lock<std::mutex> lock(readMutex_);
  while (true) {
    readWake_.wait(lock, [this] { return readerStopping_ || !reads_.empty(); });
    // Being told to stop ends the loop only once the queue is empty, so each queued promise is
    // fulfilled.
    if (reads_.empty()) return;
    Read read = std::move(reads_.front());
    reads_.pop_front();
    // Unlocked during the file access, so readSoon can queue more without waiting for the disk.
    lock.unlock();
    // A name that was not found gives null Data, which chunkFor and musicFor report as "no such
    // file".
    Data data = read.fullPath.empty() ? Data() : FileUtils::getInstance()->getDataFromFile(read.fullPath);
    // The pending read ends before the bytes are published, so whoever receives them finds it
    // already over.
    read.pending.reset();
    read.bytes.set_value(std::move(data));
    lock.lock();
  }
}

// Once the kept calls have run: nothing more is read for them.
void SdlAudioBackend::stopReader() {
  {
    std::lock_guard<std::mutex> lock(readMutex_);
    readerStopping_ = true;
  }
  readWake_.notify_one();
  if (reader_.joinable()) reader_.join();
}

bool SdlAudioBackend::isOpen() const {
  waitForOpening();
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return open_;
}

void SdlAudioBackend::logOnce(const std::string& path, const std::string& why) {
  if (reported_.insert(path).second) log("audio: %s plays as silence: %s", path.c_str(), why.c_str());
}

Mix_Chunk* SdlAudioBackend::chunkFor(const std::string& path, const Bytes& bytes) {
  // A stored null counts as found: a file that failed is not read or decoded again until end()
  // clears the map.
  if (auto found = chunks_.find(path); found != chunks_.end()) return found->second;
  Mix_Chunk* chunk = nullptr;
  Data own;
  if (!bytes.valid()) own = FileUtils::getInstance()->getDataFromFile(path);
  // For a file requested during the opening, get() blocks until the reader has delivered it.
  const Data& data = bytes.valid() ? bytes.get() : own;
  if (data.isNull()) {
    logOnce(path, "no such file");
  } else {
    // The effect is decoded completely here, so the bytes may go once this returns. The final 1
    // makes the mixer close the SDL_RWops itself.
    chunk = mix_->LoadWAV_RW(SDL_RWFromConstMem(data.getBytes(), static_cast<int>(data.getSize())), 1);
    if (!chunk) logOnce(path, SDL_GetError());
  }
  chunks_[path] = chunk;
  return chunk;
}

SdlAudioBackend::Music* SdlAudioBackend::musicFor(const std::string& path, const Bytes& bytes) {
  if (auto found = musics_.find(path); found != musics_.end()) return found->second.get();
  auto music = std::make_unique<Music>();
  music->mix = mix_;
  Data own;
  if (!bytes.valid()) own = FileUtils::getInstance()->getDataFromFile(path);
  const Data& data = bytes.valid() ? bytes.get() : own;
  if (data.isNull()) {
    logOnce(path, "no such file");
  } else {
    // Unlike an effect, a track is decoded while it plays, so it needs its own copy of the bytes
    // for as long as the Music lives.
    music->bytes.assign(data.getBytes(), data.getBytes() + data.getSize());
    music->music =
        mix_->LoadMUS_RW(SDL_RWFromConstMem(music->bytes.data(), static_cast<int>(music->bytes.size())), 1);
    if (!music->music) logOnce(path, SDL_GetError());
  }
  // Taken before the move below. The pointer stays valid as the map grows, since the map holds the
  // Music by unique_ptr.
  Music* out = music->music ? music.get() : nullptr;
  musics_[path] = out ? std::move(music) : nullptr;
  return out;
}

void SdlAudioBackend::preload(const std::string& path) {
  Lock lock(mutex_);
  // Tested before building the lambda, because its capture calls readSoon; with the device open
  // that would start a needless read.
  if (opening_) {
    keepWhileOpening([this, path, bytes = readSoon(path)] {
      if (ensureOpen()) chunkFor(path, bytes);
    });
    return;
  }
  if (ensureOpen()) chunkFor(path);
}

// A track is streamed: its bytes are kept and its header checked, nothing is decoded ahead.
void SdlAudioBackend::preloadMusic(const std::string& path) {
  Lock lock(mutex_);
  if (opening_) {
    keepWhileOpening([this, path, bytes = readSoon(path)] {
      if (ensureOpen()) musicFor(path, bytes);
    });
    return;
  }
  if (ensureOpen()) musicFor(path);
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop, float volume) {
  Lock lock(mutex_);
  if (opening_) {
    keepWhileOpening(
        [this, path, loop, volume, bytes = readSoon(path)] { playMusicNow(path, loop, volume, bytes); });
    return;
  }
  playMusicNow(path, loop, volume, {});
}

void SdlAudioBackend::playMusicNow(const std::string& path, bool loop, float volume, const Bytes& bytes) {
  if (!ensureOpen()) return;
  Music* music = musicFor(path, bytes);
  if (!music) {
    // A track that cannot be played still ends the previous one, so the result is silence and not
    // the old music.
    mix_->HaltMusic();
    currentMusic_ = nullptr;
    return;
  }
  mix_->VolumeMusic(mixerVolume(volume));
  // For music, -1 repeats without end and 1 plays once; effects use 0 for once, as their count is
  // of extra repeats.
  if (mix_->PlayMusic(music->music, loop ? -1 : 1) != 0) {
    logOnce(path, SDL_GetError());
    currentMusic_ = nullptr;
    return;
  }
  currentMusic_ = music;
}

void SdlAudioBackend::stopMusic() {
  Lock lock(mutex_);
  if (keepWhileOpening([this] { stopMusic(); }) || !open_) return;
  mix_->HaltMusic();
  currentMusic_ = nullptr;
}

void SdlAudioBackend::pauseMusic() {
  Lock lock(mutex_);
  if (keepWhileOpening([this] { pauseMusic(); })) return;
  if (open_) mix_->PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
  Lock lock(mutex_);
  if (keepWhileOpening([this] { resumeMusic(); })) return;
  if (open_) mix_->ResumeMusic();
}

void SdlAudioBackend::playEffect(int id, const std::string& path, bool loop, float volume) {
  Lock lock(mutex_);
  if (opening_) {
    keepWhileOpening([this, id, path, loop, volume, bytes = readSoon(path)] {
      playEffectNow(id, path, loop, volume, bytes);
    });
    return;
  }
  playEffectNow(id, path, loop, volume, {});
}

void SdlAudioBackend::playEffectNow(int id, const std::string& path, bool loop, float volume,
                                    const Bytes& bytes) {
  if (!ensureOpen()) return;
  Mix_Chunk* chunk = chunkFor(path, bytes);
  if (!chunk) return;
  // The first -1 takes any free channel, the last sets no time limit.
  const int channel = mix_->PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
  if (channel < 0 || channel >= static_cast<int>(effectOnChannel_.size())) return;  // every channel busy
  // The channel is known only once the sound has started, so the volume is set afterwards and
  // replaces what the channel's last effect left.
  mix_->Volume(channel, mixerVolume(volume));
  // Keeps both maps in step. If effect 7 finished on channel 3 and effect 9 now gets it, 7 is
  // dropped and 9 and 3 point to each other. Since 0 marks a free channel, an effect id must not
  // be 0.
  if (const int previous = effectOnChannel_[channel]; previous != 0) channelOfEffect_.erase(previous);
  effectOnChannel_[channel] = id;
  channelOfEffect_[id] = channel;
}

void SdlAudioBackend::stopEffect(int id) {
  Lock lock(mutex_);
  if (keepWhileOpening([this, id] { stopEffect(id); })) return;
  auto found = channelOfEffect_.find(id);
  if (!open_ || found == channelOfEffect_.end()) return;
  const int channel = found->second;
  // A finished effect's channel may already carry a later one; only the effect's own play is halted.
  if (effectOnChannel_[channel] == id) {
    mix_->HaltChannel(channel);
    effectOnChannel_[channel] = 0;
  }
  channelOfEffect_.erase(found);
}

void SdlAudioBackend::pauseEffects() {
  Lock lock(mutex_);
  if (keepWhileOpening([this] { pauseEffects(); })) return;
  // -1 addresses every channel.
  if (open_) mix_->Pause(-1);
}

void SdlAudioBackend::resumeEffects() {
  Lock lock(mutex_);
  if (keepWhileOpening([this] { resumeEffects(); })) return;
  if (open_) mix_->Resume(-1);
}

void SdlAudioBackend::stopEffects() {
  Lock lock(mutex_);
  if (keepWhileOpening([this] { stopEffects(); }) || !open_) return;
  mix_->HaltChannel(-1);
  channelOfEffect_.clear();
  std::fill(effectOnChannel_.begin(), effectOnChannel_.end(), 0);
}

void SdlAudioBackend::pauseAll() {
  // Held across both calls, so no other thread's call slips in between; each takes the lock again.
  Lock lock(mutex_);
  pauseMusic();
  pauseEffects();
}

void SdlAudioBackend::resumeAll() {
  Lock lock(mutex_);
  resumeMusic();
  resumeEffects();
}

void SdlAudioBackend::stopAll() {
  Lock lock(mutex_);
  stopMusic();
  stopEffects();
}

// Expects mutex_ held and the mixer not yet closed. Playback is halted first, so nothing is
// sounding when its data is freed.
void SdlAudioBackend::releaseAll() {
  if (open_) {
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
  }
  for (auto& [path, chunk] : chunks_) {
    if (chunk) mix_->FreeChunk(chunk);
  }
  chunks_.clear();
  // Frees the tracks through the Music destructor.
  musics_.clear();
  currentMusic_ = nullptr;
  channelOfEffect_.clear();
  std::fill(effectOnChannel_.begin(), effectOnChannel_.end(), 0);
}

void SdlAudioBackend::end() {
  // An opening still going on finishes first (with the calls kept for it).
  if (opener_.joinable()) opener_.join();
  Lock lock(mutex_);
  releaseAll();
  if (open_) {
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  open_ = false;
  openFailed_ = false;  // a later call opens the device afresh
  // After this a file that cannot be played is logged once more.
  reported_.clear();
}

bool SdlAudioBackend::isMusicPlaying() const {
  waitForOpening();
  Lock lock(mutex_);
  // The mixer counts paused music as playing, hence the second test.
  return open_ && mix_->PlayingMusic() && !mix_->PausedMusic();
}

bool SdlAudioBackend::isMusicPaused() const {
  waitForOpening();
  Lock lock(mutex_);
  return open_ && mix_->PlayingMusic() && mix_->PausedMusic();
}

double SdlAudioBackend::musicPosition() const {
  waitForOpening();
  Lock lock(mutex_);
  if (!open_ || !currentMusic_) return -1;
  return mix_->GetMusicPosition(currentMusic_->music);
}

double SdlAudioBackend::musicDuration() const {
  waitForOpening();
  Lock lock(mutex_);
  // currentMusic_ is not reset when a track runs out by itself, so its length can still be asked
  // for afterwards.
  if (!open_ || !currentMusic_) return -1;
  return mix_->MusicDuration(currentMusic_->music);
}

bool SdlAudioBackend::isEffectPlaying(int id) const {
  waitForOpening();
  Lock lock(mutex_);
  auto found = channelOfEffect_.find(id);
  if (!open_ || found == channelOfEffect_.end()) return false;
  // An entry outlives its finished effect, so the mixer is asked whether the channel still sounds.
  return effectOnChannel_[found->second] == id && mix_->Playing(found->second) != 0;
}

int SdlAudioBackend::playingEffectCount() const {
  waitForOpening();
  Lock lock(mutex_);
  // With -1 the mixer returns how many channels are playing, paused ones included.
  return open_ ? mix_->Playing(-1) : 0;
}

}  // namespace engine
