// FileSyncTest.cpp - a write is in place when it returns and is made durable by the background
// flusher, not by the writing thread; a burst costs one flush per file; a flush on demand is at once.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "engine/platform/FileSync.h"

namespace {

// Which thread synced each file, in order.
class SyncLog {
 public:
  SyncLog() {
    engine::setFileSyncObserver([this](const std::string& path) {
      std::lock_guard<std::mutex> lock(mutex_);
      entries_.push_back({path, std::this_thread::get_id()});
    });
  }
  ~SyncLog() {
    engine::setFileSyncObserver(nullptr);
    engine::setFileSyncInterval(engine::kFileSyncInterval);
  }
  struct Entry {
    std::string path;
    std::thread::id thread;
  };
  std::vector<Entry> entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  // Waits (a bounded while, not a speed check) until `path` has been synced.
  bool waitFor(const std::string& path) const {
    for (int i = 0; i < 2000; ++i) {
      for (const Entry& e : entries())
        if (e.path == path) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

TEST(FileSync, AWriteIsInPlaceOnReturnAndSyncedByTheBackgroundThread) {
  FreshFiles env;
  SyncLog log;
  const std::string path = env.writable.sub("profile.voq");
  ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("first", path));
  ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("second", path));
  EXPECT_EQ(readRawFile(path), "second");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  ASSERT_TRUE(log.waitFor(path));
  for (const SyncLog::Entry& e : log.entries()) EXPECT_NE(e.thread, std::this_thread::get_id()) << e.path;
}

TEST(FileSync, ABurstIsOneFlushPerFileAndAFlushOnDemandIsAtOnce) {
  FreshFiles env;
  engine::syncPendingFiles();
  SyncLog log;
  engine::setFileSyncInterval(std::chrono::hours(1));  // the background waits; only the demand flushes
  const std::string a = env.writable.sub("a.voq");
  const std::string b = env.writable.sub("sub/b.voq");
  std::filesystem::create_directories(env.writable.sub("sub"));
  engine::FileUtils* files = engine::FileUtils::getInstance();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(files->writeStringToFile("a" + std::to_string(i), a));
  ASSERT_TRUE(files->writeStringToFile("b", b));
  EXPECT_TRUE(log.entries().empty());

  engine::syncPendingFiles();
  std::map<std::string, int> counts;
  for (const SyncLog::Entry& e : log.entries()) {
    ++counts[e.path];
    EXPECT_EQ(e.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(counts, (std::map<std::string, int>{{a, 1}, {b, 1}}));
  engine::syncPendingFiles();
  EXPECT_EQ(log.entries().size(), 2u) << "nothing is left to flush";
}
