// SplashScene.cpp - the splash's logo, time reply, online start-up, leaderboards and exit rule.
#include "menus/SplashScene.h"

#include <memory>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "manager/HelperManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "menus/LoadingScene.h"
#include "menus/MenusOutsideCalls.h"
#include "menus/StartupRules.h"

namespace {
// Plays the studio logo while it asks a server for the time, does the online start-up once the
// time is known, and then moves on to LoadingScene. Reply handlers never change the scene: they
// store their results in connectionState, isConnected, responseCount and isLeaderboardLoaded, and
// update reads these every frame. A good time reply moves the state from kTimeRequested to
// kTimeKnown, which lets update start the online work; a bad one goes straight to kFinished. This
// flag limits that work to one run per process until it is reset.
bool onlineStartUpDone = false;

// With responseStatus, turns a null response into an empty body and status 0, so the handlers can
// pass any reply to the StartupRules checks without testing it first.
std::string responseBody(engine::HttpResponse* response) {
  return response != nullptr ? response->getResponseDataString() : std::string();
}
long responseStatus(engine::HttpResponse* response) {
  return response != nullptr ? response->getResponseCode() : 0;
}
}  // namespace

// The flag outlives the scene, so without this call a second splash in the same process would skip
// the online start-up.
void SplashScene::resetProcessFlags() { onlineStartUpDone = false; }

SplashScene* SplashScene::createScene() { return SplashScene::create(); }

// getCurrentDateFromServer sets connectionState before scheduleUpdate, so the first update already
// finds the state at kTimeRequested.
bool SplashScene::init() {
  if (!BaseScene::init(kSceneName, false)) return false;
  SoundManager::playDragonRoarEffect();
  setupGUI();
  MenusOutsideCalls::getVersionAchiement(this);
  getCurrentDateFromServer();
  scheduleUpdate();
  return true;
}

// Back does nothing here; leaving the splash is decided in update.
void SplashScene::onBack(engine::Ref* /*sender*/) {}

void SplashScene::setupGUI() {
  const engine::Vec2 centre(visibleOrigin.x + visibleSize.width / 2,
                            visibleOrigin.y + visibleSize.height / 2);
  engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName(kLogoFrame);
  // A second sprite of the logo's frame serves as the mask, apart from the logo that is drawn, so
  // the sheen shows only inside the logo's outline.
  engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(kLogoFrame);
  engine::Sprite* sheen = engine::Sprite::createWithSpriteFrameName(kMaskFrame);
  if (logo == nullptr || stencil == nullptr || sheen == nullptr) {
    // The start-up does not depend on the picture; without the sheet the splash stays blank.
    engine::log("SplashScene: the splash sheet's frames are missing");
    return;
  }
  logo->setName(kStudioLogo);
  logo->setPosition(centre);
  addChild(logo);

  stencil->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  clipper->setName(kClipper);
  clipper->setPosition(centre);
  clipper->setInverted(false);
  // Pixels of the stencil with an alpha above 0.05 let the sheen through, which keeps it off the
  // transparent area around the logo.
  clipper->setAlphaThreshold(0.05f);
  addChild(clipper);

  const engine::Size logoSize = logo->getContentSize();
  sheen->setName(kContent);
  sheen->setScale(4.65f);
  sheen->setRotation(-30.0f);
  sheen->setBlendFunc(engine::BlendFunc{engine::BLEND_ONE, engine::BLEND_DST_ALPHA});
  sheen->setOpacity(100);
  // The clipper stands at the screen centre, so these coordinates count from the logo's middle.
  // For a logo of 400 by 200 the sheen starts at (-200, 100), the top left corner, and moves to
  // (200, -120), just below the bottom right one.
  sheen->setPosition(engine::Vec2(-logoSize.width / 2, logoSize.height / 2));
  clipper->addChild(sheen);
  sheen->runAction(engine::Sequence::create(
      engine::MoveTo::create(1.5f, engine::Vec2(logoSize.width / 2, -0.6f * logoSize.height)),
      engine::CallFuncN::create([this](engine::Node* moved) { initEffect(moved); })));
}

// Runs when the 1.5 s sweep has ended. Glow and logo cross over in step: for 0.7 s the glow fades
// in while the logo fades out, then both reverse over 1.0 s, so the logo is fully visible again
// after 1.7 s.
void SplashScene::initEffect(engine::Node* /*sender*/) {
  const engine::Vec2 centre(visibleOrigin.x + visibleSize.width / 2,
                            visibleOrigin.y + visibleSize.height / 2);
  if (engine::Sprite* glow = engine::Sprite::createWithSpriteFrameName(kEffectFrame)) {
    glow->setName(kLogoEffect);
    glow->setPosition(centre + engine::Vec2(1.5f, 5.5f));
    glow->setOpacity(0);
    addChild(glow);
    glow->runAction(engine::Sequence::create(engine::FadeIn::create(0.7f), engine::FadeOut::create(1.0f)));
  }
  if (engine::Node* logo = getChildByName(kStudioLogo))
    logo->runAction(engine::Sequence::create(engine::FadeOut::create(0.7f), engine::FadeIn::create(1.0f)));
}

std::string SplashScene::timeRequestUrl(std::size_t keyIndex) {
  const engine::Settings& s = engine::settings();
  // An index past the configured keys gives an empty key, not a read beyond the list: with three
  // keys, index 4 takes this path and the URL is still complete.
  const std::string key = keyIndex < s.timeZoneApiKeys.size() ? s.timeZoneApiKeys[keyIndex] : std::string();
  return s.timeZoneHost + kTimePath + "?key=" + key + "&format=json&by=zone&zone=" + kZone;
}

// Shared by the time request and both leaderboard requests; the member pointer selects which
// handler on this scene gets the reply.
void SplashScene::send(const std::string& url,
                       void (SplashScene::*handler)(engine::HttpRequest*, engine::HttpResponse*)) {
  auto request = std::make_shared<engine::HttpRequest>();
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(url);
  request->setHeaders({"Content-Type: application/json; charset=utf-8"});
  // A silent service delays the start by this much only; a timed-out request is a failed reply.
  request->setTimeoutMs(engine::settings().startupRequestTimeoutMs);
  request->setResponseCallback([this, handler](engine::HttpRequest* sent, engine::HttpResponse* response) {
    (this->*handler)(sent, response);
  });
  request->setOwner(this);
  engine::HttpClient::getInstance()->send(request);
}

void SplashScene::getCurrentDateFromServer() {
  // Set before the request goes out, so it cannot overwrite a state set by the reply.
  connectionState = StartupRules::kTimeRequested;
  send(timeRequestUrl(static_cast<std::size_t>(engine::random_int(0, 5))), &SplashScene::onTimeReceived);
}

void SplashScene::onTimeReceived(engine::HttpRequest* /*request*/, engine::HttpResponse* response) {
  const auto time = StartupRules::readTimeReply(responseStatus(response), responseBody(response));
  if (!time) {
    isConnected = false;
    connectionState = StartupRules::kFinished;
    return;
  }
  // The date, hour and minute are filled in before the state becomes kTimeKnown, because that
  // state makes update start the work that reads them.
  serverDate = time->date;
  serverHour = time->hour;
  serverMinute = time->minute;
  isConnected = true;
  connectionState = StartupRules::kTimeKnown;
}

void SplashScene::excuteSuccessConnectionAction() {
  if (onlineStartUpDone) return;
  UserManager* profile = UserManager::getInstance();
  const std::string storedId = profile->getUserID();
  // The length of the stored id decides the case. An id of the old length is replaced by a
  // generated one and gets a new record; an empty one starts a first-run read with a generated id
  // that is not stored here; any other id is kept and its online key is set again with the same
  // value.
  if (storedId.size() == kOldUserIdLength) {
    const std::string id = HelperManager::autogenerateUserID(kNewUserIdLength);
    profile->setUserID(id);
    MenusOutsideCalls::createNewUser(id);
  } else if (storedId.empty()) {
    MenusOutsideCalls::getUserInfoFromServer(HelperManager::autogenerateUserID(kNewUserIdLength));
  } else {
    profile->setOnlineKey(profile->getOnlineKey(), true);
  }
  if (serverDate != profile->getCurrentDate()) profile->setCurrentDate(serverDate, true);
  // With the window open, two requests go out and the state stays at kTimeKnown, so progress shows
  // in responseCount instead. With it closed, nothing more is awaited and the state becomes
  // kFinished at once.
  if (StartupRules::isLeaderboardWindowOpen(profile->getLeaderboardListUpdateNum(), serverHour, serverMinute))
    loadLeaderboardsFromServer();
  else
    connectionState = StartupRules::kFinished;
  // Read again: a replaced id is already the new one; a first run has none until its read answers.
  const std::string id = profile->getUserID();
  if (!id.empty()) MenusOutsideCalls::requestUserData(id, this);
  // The state can still be kTimeKnown on the next frame, and update would then call this again;
  // the flag stops a second round of requests.
  onlineStartUpDone = true;
}

// The two requests are independent and may answer in either order; responseCount is 2 once both
// have.
void SplashScene::loadLeaderboardsFromServer() {
  const std::string& host = engine::settings().functionsHost;
  send(host + kMoneyLeaderboardPath, &SplashScene::onMoneyLeaderboardReceived);
  send(host + kScoreLeaderboardPath, &SplashScene::onScoreLeaderboardReceived);
}

void SplashScene::onMoneyLeaderboardReceived(engine::HttpRequest* /*request*/,
                                             engine::HttpResponse* response) {
  onLeaderboardReceived(response, true);
}

void SplashScene::onScoreLeaderboardReceived(engine::HttpRequest* /*request*/,
                                             engine::HttpResponse* response) {
  onLeaderboardReceived(response, false);
}

void SplashScene::onLeaderboardReceived(engine::HttpResponse* response, bool money) {
  const std::string body = responseBody(response);
  // A reply the cache would refuse is a failed one, so the download window widens next time.
  if (StartupRules::isLeaderboardReplyUsable(responseStatus(response), body, money ? "money" : "score")) {
    if (money)
      LeaderboardManager::getInstance()->setMoneyLeaderboardUsers(body);
    else
      LeaderboardManager::getInstance()->setScoreLeaderboardUsers(body);
  } else {
    // One unusable reply is enough to mark the load as failed, and a good reply for the other
    // board does not undo it.
    isLeaderboardLoaded = false;
  }
  // Failed replies are counted too, so a board that could not be loaded is not waited for any
  // longer.
  ++responseCount;
}

void SplashScene::update(float dt) {
  if (left) return;
  elapsedTime += dt;
  if (StartupRules::splashMayLeave(elapsedTime, responseCount, connectionState)) {
    // Set before the next scene is made, so a further update cannot leave a second time.
    left = true;
    unscheduleUpdate();
    if (!isLeaderboardLoaded) {
      UserManager* profile = UserManager::getInstance();
      // Goes up by one however many boards failed, for example from 2 to 3.
      // isLeaderboardWindowOpen receives this number at the next online start-up.
      profile->setLeaderboardListUpdateNum(profile->getLeaderboardListUpdateNum() + 1);
    }
    LoadingScene* next = LoadingScene::createScene(isConnected);
    if (next == nullptr) {
      engine::log("SplashScene: the loading scene could not be made");
      return;
    }
    engine::Director::getInstance()->replaceScene(next);
    return;
  }
  // Reached on each frame that stays on the splash, so it repeats while the state is kTimeKnown;
  // after the first run the call returns at once.
  if (connectionState == StartupRules::kTimeKnown && isConnected) excuteSuccessConnectionAction();
}
