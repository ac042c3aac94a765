// GameApplication.h - the one application object: creates the managers in their order, runs the
// launch sequence to the first scene, pauses and resumes the game with the app, and reports the
// active time when the process ends.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Application.h"

class PicturePrefetch;

class GameApplication : public engine::Application {
 public:
  static constexpr const char* kWindowTitle = "Quillborne";
  static constexpr float kFrameInterval = 1.0f / 60.0f;
  static constexpr float kDesignWidth = 1331.0f;
  static constexpr float kDesignHeight = 900.0f;
  static constexpr const char* kUserFile = "config/user.voq";
  static constexpr const char* kDamagedSuffix = ".damaged";
  static constexpr const char* kSplashSheet = "res/splash_screen.plist";
  static constexpr const char* kBackgroundEvent = "app_enter_background";
  static constexpr const char* kForegroundEvent = "app_enter_foreground";

  GameApplication();
  ~GameApplication() override;

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void initGLContextAttrs() override;

  bool getEnteredBackground() const { return enteredBackground; }

 private:
  // The splash sheet's picture starts decoding on a thread of its own before the window opens; the
  // sheet's load (under the decrypting layer, after the profile) takes it from there.
  void startSplashPrefetch();
  void loadSplashSheet();
  // Readies the profile from the user file: a first run seeds it from the template; a saved file of
  // another version takes the template with the carried values. True when the run counts as a first
  // run for the texts (no file, or one that could not be read and was kept aside).
  bool readyProfile();
  // A saved file of another version: the template takes the player's carried values.
  void migrateProfile(const std::string& templateText);

  bool enteredBackground = false;
  std::unique_ptr<PicturePrefetch> splashPicture;
};
