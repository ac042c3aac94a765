// FileSync.cpp - the background flusher: a set of renamed files waiting for their fsync, one thread
// that takes the whole set at most once per interval, and the same flush on demand. It also closes
// the replaced files' descriptors: on ext4 the last release of a replaced file waits for the pages
// that the rename set writing, a few milliseconds on a busy disk.
#include "engine/platform/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void syncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;  // gone since: a later write of it is marked again
  ::fsync(fd);
  ::close(fd);
}

class FileSyncer {
 public:
  // Never destroyed, so a write from a late destructor still finds it; the exit handler ends its
  // thread after a last flush.
  static FileSyncer& instance() {
    static FileSyncer* const syncer = [] {
      auto* made = new FileSyncer();
      std::atexit([] { instance().shutdown(); });
      return made;
    }();
    return *syncer;
  }

  void schedule(const std::string& path, int replaced) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) {
      lock.unlock();
      syncFiles({path});
      if (replaced >= 0) ::close(replaced);
      return;
    }
    pending_.insert(path);
    if (replaced >= 0) replaced_.push_back(replaced);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
  }

  // Waits for a flush in progress too: what it took is on disk when this returns.
  void flush() { flushTaken(false); }

  void setInterval(std::chrono::milliseconds interval) {
    std::lock_guard<std::mutex> lock(mutex_);
    interval_ = interval;
    lastFlush_ = Clock::now();
    wake_.notify_one();
  }

  // Once this returns no call of the old observer is running or will start: its owner may go.
  void setObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard<std::mutex> lock(observerMutex_);
    observer_ = std::move(observer);
  }

 private:
  FileSyncer() = default;

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_) {
      if (pending_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const Clock::time_point due = lastFlush_ + interval_;
      if (Clock::now() < due) {
        wake_.wait_until(lock, due);
        continue;
      }
      lock.unlock();
      flushTaken(true);
      lock.lock();
    }
  }

  void shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    flush();
  }

  // The background asks again under the lock: the interval may have changed since it looked.
  void flushTaken(bool onlyWhenDue) {
    std::lock_guard<std::mutex> flushing(flushMutex_);
    std::set<std::string> files;
    std::vector<int> replaced;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const Clock::time_point now = Clock::now();
      if (onlyWhenDue && now < lastFlush_ + interval_) return;
      files.swap(pending_);
      replaced.swap(replaced_);
      lastFlush_ = now;
    }
    syncFiles(files);
    for (const int fd : replaced) ::close(fd);
  }

  void syncFiles(const std::set<std::string>& files) {
    if (files.empty()) return;
    // The file's bytes first, then the folder entry the rename changed.
    std::set<std::string> folders;
    for (const std::string& file : files) {
      syncPath(file, O_RDONLY);
      folders.insert(folderOf(file));
    }
    for (const std::string& folder : folders) syncPath(folder, O_RDONLY | O_DIRECTORY);
    std::lock_guard<std::mutex> observing(observerMutex_);
    if (observer_)
      for (const std::string& file : files) observer_(file);
  }

  std::mutex mutex_;  // pending_, stopped_, interval_, lastFlush_
  std::condition_variable wake_;
  std::set<std::string> pending_;
  std::vector<int> replaced_;  // descriptors of replaced files, closed after the flush
  bool stopped_ = false;
  std::chrono::milliseconds interval_ = kFileSyncInterval;
  Clock::time_point lastFlush_{};
  std::mutex observerMutex_;  // observer_, and held while it is called
  std::function<void(const std::string&)> observer_;
  std::mutex flushMutex_;  // one flush at a time
  std::thread thread_;
};

}  // namespace

void scheduleFileSync(const std::string& fullPath, int replaced) {
  FileSyncer::instance().schedule(fullPath, replaced);
}

void syncPendingFiles() { FileSyncer::instance().flush(); }

void setFileSyncInterval(std::chrono::milliseconds interval) { FileSyncer::instance().setInterval(interval); }

void setFileSyncObserver(std::function<void(const std::string& fullPath)> observer) {
  FileSyncer::instance().setObserver(std::move(observer));
}

}  // namespace engine
