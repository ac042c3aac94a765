// LoadingScene.cpp - the loading scene's set-up, bar, resources, live-version check and exit rule.
#include "menus/LoadingScene.h"

#include <new>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/text/BMFontConfiguration.h"
#include "manager/AchievementManager.h"
#include "manager/AnimationManager.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "menus/MenusOutsideCalls.h"
#include "menus/StartupRules.h"
#include "ui/CommonPopup.h"
#include "utils/HexToBinary.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"

namespace {
// Draws the loading screen, starts its jobs and swaps to the main menu when their counts allow it.
// The jobs meet in stepCount: the sheets give one step and the live-version reply another, in
// either order; update() then adds a third and the update decision a fourth, at once or when an
// optional popup is answered. A repeating timer raises tickCount, and it shares the bar with the
// sheets. StartupRules judges time, steps and ticks together in update(). The two flags here
// outlive the scene, so the third and fourth steps are handed out once per process.
bool thirdStepDone = false;
bool updateDecided = false;
}  // namespace

// Without this a second loading in one process would find both flags set, collect only the steps
// of the sheets and the reply, and skip the update decision.
void LoadingScene::resetProcessFlags() {
  thirdStepDone = false;
  updateDecided = false;
}

std::string LoadingScene::storePageUrl() {
  const engine::Settings& s = engine::settings();
  return s.storeHost + "/store/apps/details?id=" + s.packageName;
}

LoadingScene* LoadingScene::createScene(bool connected) {
  LoadingScene* scene = new (std::nothrow) LoadingScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init(connected));
}

// The counters are cleared and the version is parsed before any job starts: loadResource() can add
// its step inside this very call when there are no sheets, and the live-version reply is judged
// against currentVersion. setupGUI() runs before the sheets are asked for, so its frames must
// already be in the cache.
bool LoadingScene::init(bool connected) {
  if (!BaseScene::init(kSceneName, false)) return false;
  BaseScene::setInternetConnected(connected);
  isConnected = connected;
  stepCount = 0;
  tickCount = 0;
  elapsedTime = 0.0f;
  barPercent = 0.0f;
  currentVersion = StartupRules::readDecimal(UserManager::getInstance()->getGameVersion());
  if (!currentVersion) engine::log("LoadingScene: the stored game version is not a number; no update check");
  LeaderboardManager::getInstance()->init();
  setupGUI();
  MenusOutsideCalls::registerListeners();
  loadResource();
  requestLiveVersion();
  downloadUserAvatarFacebookFromUrls();
  MenusOutsideCalls::downloadAvatarsForLeaderboards();
  scheduleUpdate();
  return true;
}

void LoadingScene::onBack(engine::Ref* /*sender*/) {}

void LoadingScene::setupGUI() {
  const engine::Vec2 centre(visibleOrigin.x + visibleSize.width / 2,
                            visibleOrigin.y + visibleSize.height / 2);
  engine::Sprite* background = engine::Sprite::createWithSpriteFrameName(kBackgroundFrame);
  if (background == nullptr) {
    // Without its frame the scene still loads and leaves; the bar then has nothing to sit on.
    engine::log("LoadingScene: frame %s missing", kBackgroundFrame);
  } else {
    background->setName(kBackground);
    background->setPosition(centre);
    addChild(background);
    if (engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName(kBarFrame)) {
      loadingBar = engine::ProgressTimer::create(bar);
      loadingBar->setName(kLoadingBar);
      loadingBar->setType(engine::ProgressTimer::Type::BAR);
      // Midpoint x 0 with change rate (1, 0) lets the bar grow from its left edge in width only:
      // at 25 percent the left quarter shows.
      loadingBar->setMidpoint(engine::Vec2(0.0f, 0.5f));
      loadingBar->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
      loadingBar->setPercentage(0.0f);
      loadingBar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      // Counted from the background's corner, not the screen's, since the bar is the background's
      // child.
      loadingBar->setPosition(engine::Vec2(kBarX, kBarY));
      background->addChild(loadingBar);
    }
  }
  const std::string text = LanguageManager::getInstance()->getStringForKey("STR_LOADING_START");
  engine::Label* title = VOQLabelBMFontAnimated::createWithBMFont(kTitleFont, text);
  // A build without the bitmap font still shows the progress, in the system font.
  if (title == nullptr) title = engine::Label::createWithSystemFont(text, "", kTitleFallbackSize);
  if (title != nullptr) {
    title->setName(kLoadingTitle);
    title->setPosition(engine::Vec2(visibleOrigin.x + visibleSize.width / 2, kTitleY));
    addChild(title);
  }
}

// Adds to the total instead of setting it, because sheets and ticks call this in whatever order
// they come. Ten sheets give 5 each and a tick gives 2.5, so two sheets and three ticks stand at
// 17.5, which the title shows as 17 because the cast drops the fraction.
void LoadingScene::updateLoadingBar(float percent) {
  barPercent += percent;
  if (loadingBar != nullptr) loadingBar->setPercentage(barPercent);
  if (auto* title = dynamic_cast<engine::Label*>(getChildByName(kLoadingTitle))) {
    const std::string format = LanguageManager::getInstance()->getStringForKey("STR_LOADING_PERCENT");
    title->setString(TextFormat::format(format, static_cast<int>(barPercent)));
  }
}

void LoadingScene::loadResource() {
  const engine::Settings& s = engine::settings();
  // Switched on before the first image is asked for, and left on until finishTextures() has added
  // the plists.
  EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(s.dataFileKey),
                                                   hexToBinary(s.dataFileIV), 0);
  textureList = HelperManager::getSourceListFromSysFile();
  // Without sheets no callback would ever come, so the step is given from here; the bar then gets
  // the ticks' share alone.
  if (textureList.empty()) {
    finishTextures();
    return;
  }
  for (const std::string& texture : textureList) {
    engine::TextureCache::getInstance()->addImageAsync(
        texture, [this](engine::Texture2D* loaded) { textureLoaded(loaded); }, this);
  }
}

// Each callback counts, whatever texture it brings, since the argument is not looked at. With
// three sheets the first two calls raise loadedTextureCount to 1 and 2; the third finds 2 < 2
// false and finishes, which lifts it to 3. An empty list asks for no image, so the callbacks never
// divide by zero.
void LoadingScene::textureLoaded(engine::Texture2D* /*texture*/) {
  const int count = static_cast<int>(textureList.size());
  updateLoadingBar(kTexturesPercent / static_cast<float>(count));
  if (loadedTextureCount < count - 1) {
    ++loadedTextureCount;
    return;
  }
  finishTextures();
}

void LoadingScene::finishTextures() {
  for (const std::string& texture : textureList) {
    // The last three letters make way for the new ending, so "menu.png" gives "menu.plist".
    // Shorter names are skipped because size() - 3 is unsigned and would wrap round.
    if (texture.size() < 3) continue;
    const std::string plist = texture.substr(0, texture.size() - 3) + "plist";
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
  }
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  AnimationManager::getInstance()->init();
  AchievementManager::getInstance()->excuteSetAchievementsFromUserDataFunction();
  // Given last, so the step counts only once the frames are added and the two managers have been
  // called.
  ++stepCount;
  ++loadedTextureCount;
}

void LoadingScene::requestLiveVersion() {
  auto request = std::make_shared<engine::HttpRequest>();
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(engine::settings().databaseHost + "/curLiveVer.json?timeout=5s");
  request->setHeaders({"Content-Type: application/json; charset=utf-8"});
  // A silent database delays the start by this much only; a timed-out request is a failed reply.
  request->setTimeoutMs(engine::settings().startupRequestTimeoutMs);
  request->setResponseCallback([this](engine::HttpRequest* sent, engine::HttpResponse* response) {
    onHttpRequestForCheckUpdateCompleted(sent, response);
  });
  request->setOwner(this);
  engine::HttpClient::getInstance()->send(request);
}

// A missing response is read as status 0 with an empty body, and the step is added whatever the
// verdict, so a failed check does not hold the loading back. No popup opens from here: updateKind
// waits until update() sees two steps.
void LoadingScene::onHttpRequestForCheckUpdateCompleted(engine::HttpRequest* /*request*/,
                                                        engine::HttpResponse* response) {
  const long status = response != nullptr ? response->getResponseCode() : 0;
  const std::string body = response != nullptr ? response->getResponseDataString() : std::string();
  updateKind = StartupRules::readLiveVersionReply(status, body, currentVersion);
  ++stepCount;
}

void LoadingScene::downloadUserAvatarFacebookFromUrls() {
  runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(kTickSeconds), engine::CallFunc::create([this] { tickAvatarWait(); }))));
}

void LoadingScene::tickAvatarWait() {
  // The repeating action is not stopped at the limit, so this line keeps later ticks from pushing
  // the count and the bar further. Five seconds make 20 ticks of 2.5 percent, the half of the bar
  // that the sheets leave.
  if (tickCount > StartupRules::kLoadingTicks - 1) return;
  ++tickCount;
  updateLoadingBar(kTickPercent);
}

void LoadingScene::excuteGameUpdateAction() {
  // update() calls this in each frame from the second step on; the flag keeps a second popup from
  // opening and the default case from adding more steps.
  if (updateDecided) return;
  updateDecided = true;
  switch (updateKind) {
    case StartupRules::kOptionalUpdate:
      showUpdatePopup(false);
      break;
    case StartupRules::kForcedUpdate:
      showUpdatePopup(true);
      break;
    default:
      // Nothing to ask, so the step is given at once. The popup cases leave it to the player's
      // answer.
      ++stepCount;
      break;
  }
}

void LoadingScene::showUpdatePopup(bool forced) {
  CommonPopup* popup = CommonPopup::createLayer("STR_GAME_UPDATE", false, true);
  if (popup == nullptr) {
    // No popup to answer: an optional update goes on, a forced one still keeps the game shut.
    engine::log("LoadingScene: the update popup could not be made");
    if (!forced) ++stepCount;
    return;
  }
  popup->setName(kUpdatePopup);
  // A forced popup offers OK alone, and its handler ends the game without adding a step; either
  // answer to an optional one adds it.
  if (forced) {
    popup->setExitButtonVisible(false);
    popup->setOKButtonCallBack([this] { onForcedUpdateAccepted(); });
  } else {
    popup->setOKButtonCallBack([this] { onOptionalUpdateAccepted(); });
    popup->setExitButtonCallBack([this] { onOptionalUpdateDeclined(); });
  }
  addChild(popup, kUpdatePopupZOrder);
}

void LoadingScene::onOptionalUpdateAccepted() {
  engine::Application::openURL(storePageUrl());
  ++stepCount;
}

void LoadingScene::onOptionalUpdateDeclined() { ++stepCount; }

void LoadingScene::onForcedUpdateAccepted() {
  engine::Application::openURL(storePageUrl());
  engine::Director::getInstance()->end();
}

// The sheet of this screen's frames (the launch's, with the splash's frames) and its title's font
// picture are not shown again in the process: they leave the caches, and what they hold on the GPU
// goes with this scene (the page they share with the letters' atlas is let go, the atlas moves on).
void LoadingScene::releaseStartSheet() {
  engine::TextureCache* textures = engine::TextureCache::getInstance();
  if (auto title = engine::BMFontConfiguration::load(kTitleFont))
    if (const std::string picture = title->picturePath(kTitleFont); !picture.empty())
      textures->removeTextureForKey(picture);
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  const engine::SpriteFrame* background = frames->getSpriteFrameByName(kBackgroundFrame);
  if (background == nullptr || background->getTexture() == nullptr) return;
  const engine::Texture2D* sheet = background->getTexture();
  // Copied out first, so the sheet pointer is not needed again once its frames have been dropped.
  const std::string picture = sheet->getPath();
  frames->removeSpriteFramesOf(sheet);
  textures->removeTextureForKey(picture);
}

void LoadingScene::update(float dt) {
  if (left) return;
  elapsedTime += dt;
  // Tested before the steps below are handed out, so a step given there counts from the next
  // frame.
  if (StartupRules::loadingMayLeave(elapsedTime, stepCount, tickCount)) {
    // The menu is made before anything is torn down, so on null this scene is still whole; setting
    // left then keeps update() from trying again.
    engine::Scene* next = MenusOutsideCalls::createMainMenuScene();
    if (next == nullptr) {
      // Kept running rather than replaced by nothing; logged once.
      engine::log("LoadingScene: the main menu could not be made");
      left = true;
      return;
    }
    left = true;
    SoundManager::playMainMenuMusic();
    unscheduleUpdate();
    releaseStartSheet();
    engine::Director::getInstance()->replaceScene(next);
    return;
  }
  if (stepCount >= 2) {
    if (!thirdStepDone) {
      thirdStepDone = true;
      ++stepCount;
    }
    excuteGameUpdateAction();
  }
}
