// SplashScene.h - the first scene: the studio logo with its sheen, the time request, the online
// start-up once per process, the leaderboard downloads and the way on to the loading scene.
#pragma once

#include <string>

#include "ui/BaseScene.h"

namespace engine {
class HttpRequest;
class HttpResponse;
}  // namespace engine

class SplashScene : public BaseScene {
 public:
  static constexpr const char* kSceneName = "SplashScene";
  static constexpr const char* kStudioLogo = "studioLogo";
  static constexpr const char* kClipper = "clipper";
  static constexpr const char* kContent = "content";
  static constexpr const char* kLogoEffect = "logoEffect";
  static constexpr const char* kLogoFrame = "studio_logo.png";
  static constexpr const char* kMaskFrame = "logo_mask.png";
  static constexpr const char* kEffectFrame = "eff_studio_logo.png";
  static constexpr const char* kTimePath = "/v2.1/get-time-zone";
  static constexpr const char* kZone = "Asia/Ho_Chi_Minh";
  static constexpr const char* kMoneyLeaderboardPath = "/getLeaderBoadMoney";
  static constexpr const char* kScoreLeaderboardPath = "/getLeaderBoadSore";
  static constexpr int kNewUserIdLength = 11;
  static constexpr std::size_t kOldUserIdLength = 10;

  static SplashScene* createScene();
  ENGINE_CREATE_FUNC(SplashScene)
  bool init() override;
  void update(float dt) override;
  // Nothing on the splash answers the back key.
  void onBack(engine::Ref* sender) override;

  void onTimeReceived(engine::HttpRequest* request, engine::HttpResponse* response);
  void onMoneyLeaderboardReceived(engine::HttpRequest* request, engine::HttpResponse* response);
  void onScoreLeaderboardReceived(engine::HttpRequest* request, engine::HttpResponse* response);
  void excuteSuccessConnectionAction();

  int getConnectionState() const { return connectionState; }
  int getResponseCount() const { return responseCount; }
  bool getIsConnected() const { return isConnected; }
  bool getIsLeaderboardLoaded() const { return isLeaderboardLoaded; }
  const std::string& getServerDate() const { return serverDate; }

  // The time request's address with the API key of that index (0 to 5).
  static std::string timeRequestUrl(std::size_t keyIndex);
  // The once-per-process online start-up may run again (tests that run several splashes).
  static void resetProcessFlags();

 protected:
  SplashScene() = default;

 private:
  void setupGUI();
  void initEffect(engine::Node* sender);
  void getCurrentDateFromServer();
  void loadLeaderboardsFromServer();
  void send(const std::string& url,
            void (SplashScene::*handler)(engine::HttpRequest*, engine::HttpResponse*));
  void onLeaderboardReceived(engine::HttpResponse* response, bool money);

  int responseCount = 0;
  float elapsedTime = 0.0f;
  bool isConnected = false;
  std::string serverDate;
  int serverHour = -1;
  int serverMinute = -1;
  int connectionState = 0;
  bool isLeaderboardLoaded = true;
  bool left = false;
};
