// ScreenTest.h - the fixture every screen test runs on: a fresh Director at the design size on the
// headless renderer, a temporary writable folder holding the packaged template profile, fresh
// managers for the test's scope, the desktop Java part, and a player's actions on the running scene.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "manager/AchievementManager.h"
#include "manager/GameManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "support/SceneDriver.h"
#include "support/ScopedInstance.h"

namespace testsupport {

class ScreenTest : public ::testing::Test, protected SceneDriver {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the screen, runs it (in place of the running one) and steps one frame so it has entered.
  template <class T>
  T* show() {
    T* screen = T::create();
    if (screen == nullptr) {
      ADD_FAILURE() << "the screen's create() failed";
      return nullptr;
    }
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr)
      director->runWithScene(screen);
    else
      director->replaceScene(screen);
    director->mainLoop(kFrameSeconds);
    return screen;
  }

  // Every sheet of the texture list, read through the decrypting layer as the loading scene does,
  // for screens whose shared popups need their real frames.
  static void loadGameSheets();
  // The splash's own sheet (which also holds the loading scene's frames), as the launch loads it.
  static void loadSplashSheet();

  // What the desktop Java part answers to isNetworkAvailable (true unless a test switches it).
  void setNetworkAvailable(bool available) { networkAvailable_ = available; }

  // The temporary writable folder (the user file lives there).
  const std::filesystem::path& writableDir() const { return writable_; }

 private:
  std::filesystem::path writable_;
  bool networkAvailable_ = true;
  std::optional<ScopedInstance<UserManager>> user_;
  std::optional<ScopedInstance<LanguageManager>> language_;
  std::optional<ScopedInstance<GameManager>> game_;
  std::optional<ScopedInstance<AchievementManager>> achievements_;
};

}  // namespace testsupport
