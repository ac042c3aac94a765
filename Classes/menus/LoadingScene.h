// LoadingScene.h - the loading scene: the bar over the sheets' loading and the 5 s of ticks, the
// live-version check with its update popups, and the way on to the main menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/BaseScene.h"

namespace engine {
class ProgressTimer;
class Texture2D;
class HttpRequest;
class HttpResponse;
}  // namespace engine

class LoadingScene : public BaseScene {
 public:
  static constexpr const char* kSceneName = "LoadingScene";
  static constexpr const char* kBackground = "loadingBackground";
  static constexpr const char* kLoadingBar = "loadingBar";
  static constexpr const char* kLoadingTitle = "loadingTitle";
  static constexpr const char* kUpdatePopup = "updatePopup";
  static constexpr int kUpdatePopupZOrder = 100;
  static constexpr const char* kBackgroundFrame = "loading_background.png";
  static constexpr const char* kBarFrame = "loading_bar.png";
  static constexpr const char* kTitleFont = "fonts/loading_font-export.fnt";
  static constexpr float kBarX = 680.0f;
  static constexpr float kBarY = 337.0f;
  static constexpr float kTitleY = 292.8f;
  static constexpr float kTitleFallbackSize = 36.0f;
  static constexpr float kTickSeconds = 0.25f;
  static constexpr float kTickPercent = 2.5f;
  static constexpr float kTexturesPercent = 50.0f;

  // Null when the set-up fails. `connected`: the time service gave a usable date.
  static LoadingScene* createScene(bool connected);

  virtual bool init(bool connected);
  void update(float dt) override;
  // The back key does nothing while loading.
  void onBack(engine::Ref* sender) override;

  void updateLoadingBar(float percent);
  void textureLoaded(engine::Texture2D* texture);
  void onHttpRequestForCheckUpdateCompleted(engine::HttpRequest* request, engine::HttpResponse* response);
  void excuteGameUpdateAction();
  void onOptionalUpdateAccepted();
  void onOptionalUpdateDeclined();
  void onForcedUpdateAccepted();

  int getStepCount() const { return stepCount; }
  int getTickCount() const { return tickCount; }
  int getUpdateKind() const { return updateKind; }
  float getBarPercent() const { return barPercent; }
  bool getIsConnected() const { return isConnected; }

  // The once-per-process flags back to their start, for tests that run several loadings.
  static void resetProcessFlags();
  // The store page the update popups open.
  static std::string storePageUrl();

 protected:
  LoadingScene() = default;

 private:
  void setupGUI();
  void loadResource();
  void requestLiveVersion();
  void downloadUserAvatarFacebookFromUrls();
  void tickAvatarWait();
  void finishTextures();
  void releaseStartSheet();
  void showUpdatePopup(bool forced);

  int stepCount = 0;
  int tickCount = 0;
  float elapsedTime = 0.0f;
  engine::ProgressTimer* loadingBar = nullptr;
  std::vector<std::string> textureList;
  int loadedTextureCount = 0;
  bool isConnected = false;
  int updateKind = -1;
  // Unset when the stored version is not a decimal number: then no update is ever offered.
  std::optional<int64_t> currentVersion;
  float barPercent = 0.0f;
  int64_t liveVersion = 0;
  bool left = false;
};
