// VersusOutsideCalls.h - the versus screens' calls into parts of the game built elsewhere: the main
// menu, the shop, the settings popup, the rewarded-ad layer and the interstitial ad.
//
// Each versus screen goes through these, so the call sites stay in one place until those parts exist.
#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace VersusOutsideCalls {

// Replaces the running scene with a new main menu, without a transition.
void openMainMenu();
// A factory in place of the main menu (tests); null: MainMenuScene::createScene.
void setMainMenuFactory(std::function<engine::Scene*()> factory);
// Replaces the running scene with a new opponent search for `mode`.
void openSearch(int mode);
// A factory in place of the search (tests); null: FindingScene::createScene.
void setSearchFactory(std::function<engine::Scene*(int)> factory);
// The shop popup, added to `parent` at `z`.
void openShop(engine::Node* parent, int z);
// The settings popup, added to `parent` at `z`.
void openSettings(engine::Node* parent, int z);
// The rewarded-ad layer for `owner` with its two parameters, added to the owner at `z`.
void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z);
// A toast at the top centre of `parent` at `z`: red, or green when `green`.
void showToast(engine::Node* parent, const std::string& text, bool green, int z = 1000);
// The please-wait overlay that covers a paused match and takes every touch.
engine::Node* createWaitingLayer();
// A message popup with the text of `textKey` and one OK button ("okButton") that calls `onOk`, named
// `name` and added to `parent` at `z`.
void addMessagePopup(engine::Node* parent, const std::string& textKey, const std::string& name, int z,
                     std::function<void()> onOk);
// An interstitial ad, not awaited.
void showInterstitial();
// The process-wide exit-interstitial counter: 0 at start, never saved.
int getExitInterstitialAdsCount();
void setExitInterstitialAdsCount(int count);

// What the stand-ins have been asked, for tests.
struct Record {
  int mainMenus = 0;
  int searches = 0;
  int shops = 0;
  int settings = 0;
  int rewardedAds = 0;
  std::string lastAdKind;
  std::string lastAdValue;
  int interstitials = 0;
  int toasts = 0;
  std::string lastToast;
};
Record& record();

}  // namespace VersusOutsideCalls
