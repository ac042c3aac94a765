// StartupFixture.h - one test of the start-up managers: a fresh Director and manual clock, fresh
// writable and packaged folders, fresh managers, the local server as the database (shared by the
// process, its tree cleared per test) and a scripted server for the REST read and the pictures.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ScriptedServer.h"
#include "engine/platform/FileUtils.h"
#include "services/app/Variant.h"
#include "services/database/Database.h"
#include "support/LocalServerFixture.h"
#include "support/ScopedInstance.h"
#include "tools/localserver/LocalServer.h"

namespace startup_test {

using servertest::flushGameDatabase;
using servertest::leavesUnder;
using servertest::putTree;
using servertest::server;
// Removes the nodes the game writes ("users", "tracking", "chatRoom1", "versionAchiement").
void clearTree();

class StartupTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr double kStartWallTime = 1'800'000'000.0;

  void SetUp() override;
  void TearDown() override;

  // Frames of game time at a fixed step.
  void step(double seconds);
  // Steps frames until `done` holds, for replies from other threads; false at the real-time limit.
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  // Runs the game-thread queue after the database client has answered everything asked so far.
  void settleDatabase();

  // Stores a JSON text as an encrypted data file under the packaged or the writable folder.
  void writePackaged(const std::string& relative, const std::string& json);
  void writeWritable(const std::string& relative, const std::string& json);

  std::filesystem::path root;
  std::filesystem::path writable;
  std::filesystem::path packaged;
  ScriptedServer scripted;

 private:
  std::vector<std::string> savedSearchPaths;
  std::string savedWritable;
};

// Scopes of fresh manager instances; each is released (its instance freed, the one before put back)
// by releaseManagers, newest first.
void onManagerScopeOpened(std::function<void()> release);
void releaseManagers();

template <class T>
std::optional<ScopedInstance<T>>& managerScope() {
  static std::optional<ScopedInstance<T>> scope;
  return scope;
}

// Puts a fresh instance of a manager in place: the next getInstance() makes it.
template <class T>
void freshManager() {
  std::optional<ScopedInstance<T>>& scope = managerScope<T>();
  if (!scope) onManagerScopeOpened([] { managerScope<T>().reset(); });
  scope.reset();
  scope.emplace();
}

// A valid PNG of the given size.
std::string pngBytes(int width, int height);

}  // namespace startup_test
