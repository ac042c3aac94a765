// Settings.cpp - fills the settings object from the generated defaults.
#include "engine/platform/Settings.h"

#include "SettingsDefaults.h"

namespace engine {
namespace {
// Copies the generated defaults into one Settings object for the whole process. The first call of
// settings() builds it, and resetSettings() assigns fresh defaults into that same object, so
// references taken earlier stay valid and see the reset.
Settings buildDefaults() {
  Settings s;
  s.dataFileKey = VOQ_SETTING_DATAFILE_KEY;
  s.dataFileIV = VOQ_SETTING_DATAFILE_IV;
  s.defaultIV = VOQ_SETTING_DEFAULT_IV;
  s.databaseHost = VOQ_SETTING_DATABASE_HOST;
  s.functionsHost = VOQ_SETTING_FUNCTIONS_HOST;
  s.pictureHost = VOQ_SETTING_PICTURE_HOST;
  s.timeZoneHost = VOQ_SETTING_TIMEZONE_HOST;
  s.storeHost = VOQ_SETTING_STORE_HOST;
  s.timeZoneApiKeys = VOQ_SETTING_TIMEZONE_KEYS;
  s.adAppId = VOQ_SETTING_AD_APP_ID;
  s.adBannerUnit = VOQ_SETTING_AD_BANNER_UNIT;
  s.adInterstitialUnit = VOQ_SETTING_AD_INTERSTITIAL_UNIT;
  s.adRewardedUnit = VOQ_SETTING_AD_REWARDED_UNIT;
  s.adTestDevices = VOQ_SETTING_AD_TEST_DEVICES;
  s.packageName = VOQ_SETTING_PACKAGE_NAME;
  s.achievementLayoutFile = VOQ_SETTING_ACHIEVEMENT_LAYOUT;
  // The macro is a number and any non-zero value turns the flag on. startupRequestTimeoutMs is not
  // set here and keeps the header's 5000.
  s.adsStandInFills = VOQ_ADS_STANDIN_FILL != 0;
  s.adsStandInRewards = VOQ_ADS_STANDIN_REWARD != 0;
  return s;
}
}  // namespace

Settings& settings() {
  static Settings current = buildDefaults();
  return current;
}

void resetSettings() { settings() = buildDefaults(); }

}  // namespace engine
