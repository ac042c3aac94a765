// BaseScene.h - the base of every full-screen scene: its name and analytics events, the network poll
// every 10 s with a hidden no-network popup, registration as the current scene, and the two pause flags.
#pragma once

#include <string>

#include "engine/scene/Scene.h"

class BaseScene : public engine::Scene {
 public:
  static constexpr const char* kFailedConnectionPopup = "failedConnectionPopup";
  static constexpr int kFailedConnectionZOrder = 80000;
  static constexpr int kPollActionTag = 17;
  static constexpr float kPollSeconds = 10.0f;

  // Answers of the network poll go here (a lost network pauses a finding or versus game).
  virtual void checkNetWork(bool connected);
  // The scene set-up; with `checkNetwork` the scene asks for the network at once, registers itself,
  // polls every 10 s once on stage and keeps the hidden no-network popup.
  virtual bool init(const std::string& name, bool checkNetwork);
  // Each scene's back action: its exit button, and the back key while the scene runs.
  virtual void onBack(engine::Ref* sender) = 0;
  // false: the application went to the background; true: the network was lost.
  virtual void onPause(bool byNetwork);
  virtual void onResume(bool byNetwork);
  virtual void showFailedConnectionPopup();
  virtual void removeFailedConnectionPopup();
  // Restarts the poll, delay first, unless it still runs.
  virtual void reinitCheckConnectionAction();

  // The last answer of any scene's check (or the loading scene's own).
  static bool isInternetConnected();
  static void setInternetConnected(bool connected);

  void onEnter() override;
  void onExit() override;

  const std::string& getSceneName() const { return sceneName; }
  bool isPausedByNetwork() const { return pausedByNetwork; }
  bool isPausedByApp() const { return pausedByApp; }

 protected:
  BaseScene() = default;

  engine::Size visibleSize;
  engine::Vec2 visibleOrigin;
  bool pausedByNetwork = false;
  std::string sceneName;
  bool pausedByApp = false;

 private:
  using engine::Scene::init;
  void pollStep();
  void listenForBackKey();
};
