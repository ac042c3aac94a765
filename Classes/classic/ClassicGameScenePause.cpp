// ClassicGameScenePause.cpp - time in the background charged to the level, the away-too-long end,
// and the level timer held while the connection is lost.
#include "classic/ClassicGameScene.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "manager/SoundManager.h"
#include "menus/MainMenuScene.h"
#include "ui/CommonPopup.h"
#include "ui/WaittingLayer.h"

void ClassicGameScene::onPause(bool byNetwork) {
  // The network poll's pauses are ignored: a lost connection stops the timer through the popup.
  if (byNetwork) return;
  if (pauseDepth > 0) {
    ++pauseDepth;
    return;
  }
  pauseDepth = 1;
  pausedAt = engine::Clock::steadyTime();
  if (engine::Node* waiting = getChildByName(kWaittingLayer)) {
    // A resume less than 0.5 s ago is still taking it away: it stays.
    waiting->stopAllActions();
    return;
  }
  if (WaittingLayer* waiting = WaittingLayer::createLayer()) {
    waiting->setName(kWaittingLayer);
    addChild(waiting, kPauseZ);
  }
}

void ClassicGameScene::onResume(bool byNetwork) {
  if (byNetwork) return;
  // A resume without a pause outstanding measures nothing.
  if (pauseDepth < 1) return;
  if (--pauseDepth > 0) return;
  // The steady clock never goes back, so an absence is never negative.
  const float away = static_cast<float>(engine::Clock::steadyTime() - pausedAt);
  if (clock.chargeAbsence(away) == ClassicLevelRules::LevelClock::Return::AwayTooLong) {
    awayTooLong = true;
    stopAllActions();
    stopTimer();
    unscheduleAllCallbacks();
    CommonPopup* popup = CommonPopup::createLayer("STR_NONETWORK2", false, true);
    if (popup == nullptr) return;
    popup->setName(kAwayTooLongPopup);
    popup->setExitButtonVisible(false);
    popup->setOKButtonCallBack(engine::whileAlive(this, [this] { onAwayTooLongConfirmed(); }));
    addChild(popup, kPauseZ);
    return;
  }
  if (engine::Node* waiting = getChildByName(kWaittingLayer)) {
    waiting->stopAllActions();
    waiting->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
  }
}

void ClassicGameScene::onAwayTooLongConfirmed() {
  SoundManager::playClickEffect();
  if (MainMenuScene* menu = MainMenuScene::createScene()) engine::Director::getInstance()->replaceScene(menu);
}

void ClassicGameScene::showFailedConnectionPopup() {
  BaseScene::showFailedConnectionPopup();
  if (!timerRunning) return;
  stopTimer();
  timerStoppedByConnection = true;
}

void ClassicGameScene::removeFailedConnectionPopup() {
  BaseScene::removeFailedConnectionPopup();
  // Only the loss's own stop is undone, and only while the level is still played: not in the
  // intro, after a clear, out of time or under the away-too-long popup.
  if (!timerStoppedByConnection) return;
  timerStoppedByConnection = false;
  if (isInPlay()) startTimer();
}
