// profile_bench.cpp - one profile setter (money, saved to the user file only) as the game thread pays
// for it, on a disk folder under the build tree: 1,000 calls, their p50, p99 and slowest as counters.
#include <benchmark/benchmark.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileSync.h"
#include "engine/platform/FileUtils.h"
#include "manager/UserManager.h"

namespace {

constexpr int kCalls = 1000;
constexpr long kExt4Magic = 0xEF53;
constexpr long kTmpfsMagic = 0x01021994;

// The benchmark runs on a local object of this type, not on the instance
// UserManager::getInstance() hands out.
struct BenchUserManager : UserManager {};

// The folder must already exist, since a failed statfs gives "unknown"; the result labels the run
// because the timings depend on the disk behind it.
std::string fileSystemOf(const std::string& folder) {
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return "unknown";
  if (info.f_type == kExt4Magic) return "ext4";
  if (info.f_type == kTmpfsMagic) return "tmpfs";
  return "other";
}

// Takes its own copy, so sorting leaves the caller's samples in call order. The list must not be
// empty, or size() - 1 wraps around.
double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  // Rounds down to a real sample: with 1,000 values, 0.50 gives index 499, 0.99 gives 989 and 1.0
  // gives 999, the slowest.
  const std::size_t at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

void BM_ProfileSetter(benchmark::State& state) {
  const engine::LogSink previousLog = engine::setLogSink([](const std::string&) {});
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string previousWritable = files->getWritablePath();
  const std::vector<std::string> previousPaths = files->getSearchPaths();
  const std::string folder = std::string(VOQ_BINARY_DIR) + "/bench_files/profile";
  // Files left by an earlier run would change the starting profile.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  files->setWritablePath(folder);
  files->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});

  BenchUserManager profile;
  profile.init();
  std::vector<double> millis;
  millis.reserve(kCalls);
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      // Read before the clock starts, and one higher each time so that every call sets a new
      // value.
      const int64_t money = profile.getMoney() + 1;
      const auto start = std::chrono::steady_clock::now();
      profile.setMoney(money, UserManager::SAVE_LOCAL);
      millis.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  // Comes after the last sample, so its cost is in no percentile, and before the writable path is
  // put back.
  engine::syncPendingFiles();
  state.SetLabel(fileSystemOf(folder));
  state.counters["p50_ms"] = percentile(millis, 0.50);
  state.counters["p99_ms"] = percentile(millis, 0.99);
  state.counters["max_ms"] = percentile(millis, 1.0);
  state.counters["calls"] = static_cast<double>(millis.size());

  files->setWritablePath(previousWritable);
  files->setSearchPaths(previousPaths);
  engine::setLogSink(previousLog);
}
// One iteration already holds all 1,000 calls, so the reported time is for the whole batch.
BENCHMARK(BM_ProfileSetter)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
