// UserFileKillTest.cpp - a game process killed at any moment, 500 times, over one user file: every
// time the file reads whole, and it holds at least the last value a setter returned for.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "manager/UserManager.h"
#include "utils/HexToBinary.h"

namespace {

struct TestUserManager : UserManager {};

// Shared between the test and each game process it starts and kills.
struct Shared {
  std::atomic<int> round{0};
  std::atomic<int> readyRound{-1};    // the round whose process has returned from a setter
  std::atomic<int64_t> returned{-1};  // the money of the last setter that returned
};

// The game's side: the profile from the folder (the packaged template at first), then money + 1 per
// setter, each one noted once it has returned. Never returns: it is killed.
[[noreturn]] void playUntilKilled(const std::string& folder, Shared* shared) {
  engine::setLogSink([](const std::string&) {});
  engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(folder);
  files->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  TestUserManager profile;
  profile.init();
  const int round = shared->round.load();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    const int64_t money = profile.getMoney() + 1;
    profile.setMoney(money, UserManager::SAVE_LOCAL);
    shared->returned.store(money);
    shared->readyRound.store(round);
  }
  _exit(0);  // the test went away
}

// The money in the stored file, or -1 when it does not read whole.
int64_t storedMoney(const std::string& path) {
  const std::string text = EncryptManager::getInstance()->decryptTextFile(
      path, hexToBinary(engine::settings().dataFileKey), hexToBinary(engine::settings().dataFileIV));
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("user")) return -1;
  const rapidjson::Value& user = doc["user"];
  if (!user.IsObject() || !user.HasMember("money") || !user["money"].IsInt64()) return -1;
  return user["money"].GetInt64();
}

bool waitForRound(const Shared& shared, int round) {
  for (int i = 0; i < 20000; ++i) {
    if (shared.readyRound.load() == round) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  return false;
}

}  // namespace

TEST(UserFileKill, FiveHundredKillsTearNoFileAndLoseNoReturnedSetter) {
  constexpr int kKills = 500;
  TempDir folder;
  const std::string userFile = folder.sub("config/user.voq");
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared();
  std::mt19937 random(27);
  std::uniform_int_distribution<int> delayMicros(0, 3000);

  int torn = 0;
  int lost = 0;
  int killedInStartUp = 0;
  for (int round = 0; round < kKills; ++round) {
    shared->round.store(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) playUntilKilled(folder.str(), shared);
    // One kill in ten lands anywhere in the start-up, the others while setters run.
    if (round % 10 == 9) {
      ++killedInStartUp;
    } else {
      ASSERT_TRUE(waitForRound(*shared, round)) << "round " << round;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

    const int64_t returned = shared->returned.load();
    if (returned < 0 && !std::filesystem::exists(userFile)) continue;  // killed before the first write
    const int64_t stored = storedMoney(userFile);
    if (stored < 0) {
      ++torn;
    } else if (stored < returned) {
      ++lost;
    }
  }
  std::printf("%d kills (%d in the start-up): %d torn, %d lost; the last returned setter wrote %lld\n",
              kKills, killedInStartUp, torn, lost, static_cast<long long>(shared->returned.load()));
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(lost, 0);
  // The template's 10000, and at least one returned setter in each round not killed in its start-up.
  EXPECT_GE(shared->returned.load(), 10000 + kKills - killedInStartUp) << "the setters ran between the kills";
  shared->~Shared();
  munmap(memory, sizeof(Shared));
}
