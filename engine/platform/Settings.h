// Settings.h - the build's settings (hosts, keys, ad identifiers) as one object tests may override.
// Nothing here is ever logged or shown.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct Settings {
  std::string dataFileKey;  // 64 hex digits
  std::string dataFileIV;   // 32 hex digits
  std::string defaultIV;    // 32 hex digits
  std::string databaseHost;
  std::string functionsHost;
  std::string pictureHost;
  std::string timeZoneHost;
  std::string storeHost;
  std::vector<std::string> timeZoneApiKeys;
  std::string adAppId;
  std::string adBannerUnit;
  std::string adInterstitialUnit;
  std::string adRewardedUnit;
  std::vector<std::string> adTestDevices;
  std::string packageName;
  std::string achievementLayoutFile;  // a prepared layout, stored as a data file
  // What the ad stand-in does with requests (the desktop: fill and reward); tests choose per case.
  bool adsStandInFills = true;
  bool adsStandInRewards = true;
  // The limit of each start-up request (time, leaderboards, live version), so a silent service
  // delays the start by this much only.
  long startupRequestTimeoutMs = 5000;
};

// The one settings object; starts as the build's defaults.
Settings& settings();

// Puts every field back to the build's defaults (tests call it in tear-down).
void resetSettings();

}  // namespace engine
