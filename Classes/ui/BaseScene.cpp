// BaseScene.cpp - the scene set-up, the network poll and its pauses, and the enter and exit events.
#include "ui/BaseScene.h"

#include <algorithm>
#include <vector>

#include "app/JavaBridge.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "manager/EventLoggerManager.h"
#include "manager/GameManager.h"
#include "menus/AboutLayer.h"
#include "menus/AchievementLayer.h"
#include "menus/AvatarChangePopup.h"
#include "menus/UserProfileLayer.h"
#include "ui/BaseLayer.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"
#include "versus/BetMoneyPopup.h"
#include "ui/NoNetworkPopup.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"

namespace {

bool& connectivityFlag() {
  static bool connected = false;
  return connected;
}

}  // namespace

bool BaseScene::isInternetConnected() { return connectivityFlag(); }

void BaseScene::setInternetConnected(bool connected) { connectivityFlag() = connected; }

bool BaseScene::init(const std::string& name, bool checkNetwork) {
  if (!engine::Scene::init()) return false;
  sceneName = name;
  engine::Director* director = engine::Director::getInstance();
  visibleSize = director->getVisibleSize();
  visibleOrigin = director->getVisibleOrigin();
  EventLoggerManager::getInstance()->logEvent(name);

  // The scene about to be replaced stops here, its network poll included.
  if (engine::Scene* running = director->getRunningScene(); running != nullptr && running != this)
    running->stopAllActions();
  listenForBackKey();
  if (!checkNetwork) return true;

  checkNetWork(JavaBridge::isNetworkAvailable());
  GameManager::getInstance()->setCurrentScene(this);

  engine::Action* poll = engine::RepeatForever::create(engine::Sequence::create(
      engine::CallFunc::create([this] { pollStep(); }), engine::DelayTime::create(kPollSeconds)));
  poll->setTag(kPollActionTag);
  runAction(poll);

  // Without the popup the scene goes on; showing and hiding then find nothing.
  if (NoNetworkPopup* popup = NoNetworkPopup::createLayer()) {
    popup->setName(kFailedConnectionPopup);
    popup->setVisible(false);
    addChild(popup, kFailedConnectionZOrder);
    popup->setExitButtonVisible(false);
  }
  return true;
}

namespace {

// The popup drawn over all others below `node` (children in drawing order), or null: a hidden one and
// what it holds do not count.
BaseLayer* topPopupIn(engine::Node* node) {
  std::vector<engine::Node*> children = node->getChildren();
  std::stable_sort(children.begin(), children.end(), [](engine::Node* a, engine::Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder();
  });
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->isVisible()) continue;
    if (BaseLayer* inner = topPopupIn(*it)) return inner;
    if (auto* popup = dynamic_cast<BaseLayer*>(*it)) return popup;
  }
  return nullptr;
}

// The popups whose close button is always there: the back key closes them as that button does.
bool closesOnBackKey(BaseLayer* popup) {
  return dynamic_cast<ShopLayer*>(popup) != nullptr || dynamic_cast<SettingsLayer*>(popup) != nullptr ||
         dynamic_cast<BetMoneyPopup*>(popup) != nullptr || dynamic_cast<AboutLayer*>(popup) != nullptr ||
         dynamic_cast<AchievementLayer*>(popup) != nullptr || dynamic_cast<UserProfileLayer*>(popup) != nullptr ||
         dynamic_cast<AvatarChangePopup*>(popup) != nullptr;
}

}  // namespace

// The phone's back key (Escape on the desktop) closes the top popup when it has a close button that is
// always there (the shop, the settings, the stake popup...), else it is the scene's back action. On
// release, so that one press is one action; the listener takes part only while this scene runs.
void BaseScene::listenForBackKey() {
  auto* listener = engine::EventListenerKeyboard::create();
  if (listener == nullptr) return;
  listener->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
    if (key != engine::KeyCode::KEY_BACK) return;
    BaseLayer* popup = topPopupIn(this);
    if (popup != nullptr && closesOnBackKey(popup)) {
      popup->onExitButtonPressed(nullptr);
      return;
    }
    onBack(nullptr);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void BaseScene::pollStep() {
  if (pausedByApp) return;
  checkNetWork(JavaBridge::isNetworkAvailable());
}

void BaseScene::checkNetWork(bool connected) {
  connectivityFlag() = connected;
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  if (running == nullptr) return;
  if (auto* finding = dynamic_cast<FindingScene*>(running)) {
    if (connected)
      finding->removeFailedConnectionPopup();
    else
      finding->showFailedConnectionPopup();
  } else if (dynamic_cast<GameScene*>(running) == nullptr) {
    return;  // elsewhere only the flag changes
  }
  if (connected && pausedByNetwork) {
    onResume(true);
    pausedByNetwork = false;
  } else if (!connected && !pausedByNetwork) {
    onPause(true);
    pausedByNetwork = true;
  }
}

void BaseScene::onPause(bool byNetwork) {
  if (!byNetwork) pausedByApp = true;
}

void BaseScene::onResume(bool byNetwork) {
  if (!byNetwork) pausedByApp = false;
}

void BaseScene::showFailedConnectionPopup() {
  engine::Node* popup = getChildByName(kFailedConnectionPopup);
  if (popup != nullptr && !popup->isVisible()) popup->setVisible(true);
}

void BaseScene::removeFailedConnectionPopup() {
  engine::Node* popup = getChildByName(kFailedConnectionPopup);
  if (popup != nullptr && popup->isVisible()) popup->setVisible(false);
}

void BaseScene::reinitCheckConnectionAction() {
  if (getActionByTag(kPollActionTag) != nullptr) return;
  engine::Action* poll = engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(kPollSeconds), engine::CallFunc::create([this] { pollStep(); })));
  poll->setTag(kPollActionTag);
  runAction(poll);
}

void BaseScene::onEnter() {
  engine::Scene::onEnter();
  EventLoggerManager::getInstance()->logEvent(sceneName + "_OnEnter");
}

void BaseScene::onExit() {
  engine::Scene::onExit();
  EventLoggerManager::getInstance()->logEvent(sceneName + "_OnExit");
}
