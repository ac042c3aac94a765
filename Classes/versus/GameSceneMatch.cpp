// GameSceneMatch.cpp - the versus match's course on its scene: the countdown and the start (the stake
// is at risk from there), the bars, the end rules with their one hand-over to the result, the give-up,
// the opponent's strength, pauses on the steady clock and the catch-up.
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultScene.h"
#include "versus/VersusOutsideCalls.h"

using match_rules::MatchEnd;
using match_rules::PauseClock;

namespace {

// Index into the per-side arrays barLength and levelStartPending: 0 is the user, 1 the opponent.
// restartBarsAfterPause uses these numbers directly.
int sideIndex(bool isAI) { return isAI ? 1 : 0; }

// Depth-first search through the whole subtree, the node itself included; the first match wins and
// nullptr means no node has that name.
engine::Node* findByName(engine::Node* node, const std::string& name) {
  if (node->getName() == name) return node;
  for (engine::Node* child : node->getChildren()) {
    if (engine::Node* found = findByName(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

// All three digits are created at once, invisible, and each waits out its own delay: 3 appears
// after 1 s, 2 after 2 s, 1 after 3 s. Each takes 0.5 s to grow in, then calls startMatch and
// removes itself, so the match starts about 3.5 s after this call.
void GameScene::showStartCountdown() {
  const engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 centre =
      director->getVisibleOrigin() +
      engine::Vec2(director->getVisibleSize().width / 2, director->getVisibleSize().height / 2);
  for (int n = 3; n >= 1; --n) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "number/%d.png", n);
    engine::Sprite* digit = engine::Sprite::createWithSpriteFrameName(frame);
    // Without the frame an empty sprite still carries the actions. Skipping the digit instead
    // would lose the callback of digit 1, and the match would never start.
    if (digit == nullptr) digit = engine::Sprite::create();
    digit->setName(kCountdownDigit);
    digit->setPosition(centre);
    digit->setScale(0.0f);
    digit->setOpacity(0);
    addChild(digit, 5);
    // On the digit's own node: a pause that stops the scene's actions lets the countdown end.
    digit->runAction(engine::Sequence::create(
        engine::DelayTime::create(static_cast<float>(4 - n)),
        engine::Spawn::create(engine::FadeIn::create(0.5f),
                              engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)), nullptr),
        engine::CallFunc::create([this, n] { startMatch(n); }), engine::RemoveSelf::create(), nullptr));
  }
}

// Each digit calls this, but only the last one, n == 1, starts the match. The end check matters
// because stopMatchClocks does not reach actions running on the digits' own nodes. During a pause
// the start is only noted, and onResume carries it out.
void GameScene::startMatch(int n) {
  if (n != 1 || matchStarted || matchEnd.isEnded()) return;
  if (pauseClock.isPaused()) {
    matchStartPending = true;
    return;
  }
  startMatchNow();
}

// Reached from the countdown or, if that ended during a pause, from onResume. Score mode runs one
// bar for the whole match; otherwise each side gets its own level bar. The opponent begins to play
// with autoSelectAI, and the layer found as blocker is removed only after the clocks are set.
void GameScene::startMatchNow() {
  matchStartPending = false;
  matchStarted = true;
  // From here on leaving the match in any way costs the stake.
  MatchStake::putAtRisk();
  if (gameMode == SOLO_SCORE_MODE) {
    runBar(getTimeBar(false), 100.0f, match_rules::kScoreBarSeconds, [this] { onMatchTimeUp(); });
  } else {
    for (bool isAI : {false, true}) {
      // Level 0 is clamped to 1 in levelBarSeconds, so this is the first level's length. It is
      // stored because cutBar later needs the full length to turn the bar's percentage back into
      // seconds.
      barLength[sideIndex(isAI)] = static_cast<float>(match_rules::levelBarSeconds(0));
      runBar(getTimeBar(isAI), 100.0f, barLength[sideIndex(isAI)], [this, isAI] { onLevelTimeUp(isAI); });
    }
  }
  if (userBoard != nullptr) userBoard->onValueGameBoardChange();
  if (aiBoard != nullptr) aiBoard->onValueGameBoardChange();
  autoSelectAI();
  if (engine::Node* blocker = getChildByName(kDisableLayer)) blocker->removeFromParent();
  for (const char* name : {kHintButton, kShuffleButton}) {
    if (engine::Node* button = getChildByName(name)) button->setVisible(true);
  }
}

// A level can be asked for before the match has started or during a pause. It is then only marked
// as pending for that side, and onResume starts it once the match runs. A side that has finished
// gets no further level.
void GameScene::startLevelTimer(bool isAI) {
  if (matchEnd.isEnded() || matchEnd.isFinished(isAI)) return;
  if (pauseClock.isPaused() || !matchStarted) {
    levelStartPending[sideIndex(isAI)] = true;
    return;
  }
  startLevelNow(isAI);
}

void GameScene::startLevelNow(bool isAI) {
  levelStartPending[sideIndex(isAI)] = false;
  GameBoard* board = getGameBoard(isAI);
  if (board == nullptr) return;
  // Only time mode refills the bar for a new level. In score mode the single match bar must keep
  // running across levels.
  if (gameMode == SOLO_TIME_MODE) {
    barLength[sideIndex(isAI)] = static_cast<float>(match_rules::levelBarSeconds(board->getLevel()));
    runBar(getTimeBar(isAI), 100.0f, barLength[sideIndex(isAI)], [this, isAI] { onLevelTimeUp(isAI); });
  }
  board->onValueGameBoardChange();
  // The search may have ended the level (and so replaced the board) or the match already.
  if (isAI && getGameBoard(true) == board && !board->isFinished() && !matchEnd.isEnded()) autoSelectAI();
}

// Restarts a bar so that it runs from fromPercent to zero in the given seconds and then calls
// onEnd. The resume undoes the pause that onPause put on the bar, without which the new action
// would stand still. Stopping the old actions drops the previous countdown, whose own onEnd would
// otherwise still report a time-up.
void GameScene::runBar(engine::ProgressTimer* bar, float fromPercent, float seconds,
                       std::function<void()> onEnd) {
  if (bar == nullptr) return;
  bar->resume();
  bar->stopAllActions();
  bar->setPercentage(fromPercent);
  bar->runAction(engine::Sequence::create(engine::ProgressFromTo::create(seconds, fromPercent, 0.0f),
                                          engine::CallFunc::create(std::move(onEnd)), nullptr));
}

void GameScene::onMatchTimeUp() { endGame(0, false); }

void GameScene::onLevelTimeUp(bool isAI) { endGame(0, isAI); }

void GameScene::onTimeUpAfterResume(bool isAI) { endGame(0, isAI); }

// All regular ends pass through here: MatchEnd decides, applyOutcome acts. Level 0 stands for a
// time-up, while a level of kLastLevel or more ends the match for both sides at once.
void GameScene::endGame(int level, bool isAI) { applyOutcome(matchEnd.onEndGame(level, isAI), isAI); }

void GameScene::applyOutcome(MatchEnd::Outcome outcome, bool isAI) {
  switch (outcome) {
    case MatchEnd::Outcome::Nothing:
      return;
    case MatchEnd::Outcome::SideFinished:
      // The opponent is done while the user plays on, so both its playing loop and its scheduled
      // tick have to stop.
      if (isAI) {
        if (aiBoard != nullptr) aiBoard->endAILoop();
        unschedule(kOpponentTickKey);
      }
      addWaitingLayerWhenUserLostInSoloMode(isAI);
      return;
    case MatchEnd::Outcome::MatchOver:
      handOverResult(match_rules::resultOf(userScore, aiScore));
      return;
  }
}

// Only the user can give up. The result is 1, a loss, whatever the scores say, so resultOf is not
// asked.
void GameScene::onGiveUpWaiting(bool isAI) {
  if (isAI) return;
  if (matchEnd.onGiveUp() == MatchEnd::Outcome::MatchOver) handOverResult(1);
}

// Stops what could still act on the match: the opponent's loop and tick, the scene's own actions
// and both bars with their time-up callbacks. Actions on other child nodes, such as the countdown
// digits, are not touched.
void GameScene::stopMatchClocks() {
  if (aiBoard != nullptr) aiBoard->endAILoop();
  unschedule(kOpponentTickKey);
  stopAllActions();
  for (bool isAI : {false, true}) {
    if (engine::ProgressTimer* bar = getTimeBar(isAI)) bar->stopAllActions();
  }
}

// Result 0 is a win for the user, anything else a loss. The clocks stop first, so no bar can
// report a time-up while the scenes change. A missing board is passed on as level -1.
void GameScene::handOverResult(int result) {
  stopMatchClocks();
  const int aiLevel = aiBoard != nullptr ? aiBoard->getLevel() : -1;
  const int userLevel = userBoard != nullptr ? userBoard->getLevel() : -1;
  SoloResultScene* next =
      SoloResultScene::createScene(result == 0 ? SoloResultScene::WIN : SoloResultScene::LOSE, userScore,
                                   aiScore, gameMode, aiLevel, userLevel);
  if (next == nullptr) return;
  engine::Director::getInstance()->replaceScene(next);
}

// Picks the strength anew on every call, from the stake, the user's wins and losses and the money,
// and sets up the opponent's loop with it. It runs at the match start, at each opponent level and
// after a pause, so the strength can change within a match.
void GameScene::autoSelectAI() {
  const UserManager* user = UserManager::getInstance();
  aiType = match_rules::selectAIType(user->getStartGameFee(), user->getWinNum(), user->getLossNum(),
                                     user->getMoney());
  if (aiBoard != nullptr) aiBoard->setUpForAILoop(aiType);
}

namespace {

// Shared by the pause and resume events, so both carry the same fields. The count for added time
// is always sent as 0.
std::vector<services::analytics::Parameter> pauseParameters(int hints, int shuffles, int pauses, int resumes,
                                                            GAME_MODE mode) {
  return {{"adding_time_clicked_num", services::Variant(0)},
          {"hint_clicked_num", services::Variant(hints)},
          {"shuffle_clicked_num", services::Variant(shuffles)},
          {"pause_count", services::Variant(pauses)},
          {"resume_count", services::Variant(resumes)},
          {"bet_money", services::Variant(HelperManager::convertMoneyIntToStringKMB(
                            UserManager::getInstance()->getStartGameFee()))},
          {"game_mode", services::Variant(gameModeEventName(mode))}};
}

}  // namespace

// The event is logged for every call, even when the match has ended or is already paused. After
// that only the outermost pause acts: if the network drops while the match is already paused,
// PauseClock merely counts one level deeper and the rest is skipped.
void GameScene::onPause(bool byNetwork) {
  EventLoggerManager::getInstance()->logEvent(
      "game_scene_pause",
      pauseParameters(hintItemUsedNum, shuffleItemUsedNum, pauseCount, resumeCount, gameMode));
  if (matchEnd.isEnded()) return;
  if (!pauseClock.pause(engine::Clock::steadyTime())) return;
  if (aiBoard != nullptr) aiBoard->endAILoop();
  unschedule(kOpponentTickKey);
  // The bars stand still while the match is away; the resume charges the time away to them.
  for (bool isAI : {false, true}) {
    if (engine::ProgressTimer* bar = getTimeBar(isAI)) bar->pause();
  }
  if (byNetwork) {
    // The boards' pending steps stop; the intros and the countdown run on their own nodes.
    stopAllActions();
    // stopAllActions has just cleared every action of the scene, so the connection check is set up
    // again for the time of the pause.
    reinitCheckConnectionAction();
  }
  // A layer can be left over from a resume less than 3 s ago, with its removal still pending.
  // Stopping its actions keeps it up for this pause instead of adding a second one.
  if (engine::Node* waiting = getChildByName(kWaitingLayer)) {
    waiting->stopAllActions();
    return;
  }
  if (engine::Node* waiting = VersusOutsideCalls::createWaitingLayer()) {
    waiting->setName(kWaitingLayer);
    addChild(waiting, 5000);
  }
}

// Undoes onPause once the last nested pause is over, in a fixed order: settle the time away, let
// the catch-up change boards and bars, then start what became due meanwhile. A pause that lasted
// too long ends the match with the network error.
void GameScene::onResume(bool byNetwork) {
  (void)byNetwork;
  EventLoggerManager::getInstance()->logEvent(
      "game_scene_resume",
      pauseParameters(hintItemUsedNum, shuffleItemUsedNum, pauseCount, resumeCount, gameMode));
  if (matchEnd.isEnded()) return;
  if (resumeCount > pauseCount) {
    stopMatchWithNetworkError();
    return;
  }
  // matchStarted decides whether the time away is charged. A pause during the countdown costs
  // nobody time and gives Uncharged, which skips the catch-up but still runs the pending starts
  // below.
  const PauseClock::Resume resumed = pauseClock.resume(engine::Clock::steadyTime(), matchStarted);
  if (resumed == PauseClock::Resume::Ignored || resumed == PauseClock::Resume::Inner) return;
  if (resumed == PauseClock::Resume::TooLong) {
    stopMatchWithNetworkError();
    return;
  }
  if (engine::Node* waiting = getChildByName(kWaitingLayer)) {
    waiting->stopAllActions();
    waiting->runAction(
        engine::Sequence::create(engine::DelayTime::create(3.0f), engine::RemoveSelf::create(), nullptr));
  }
  if (resumed == PauseClock::Resume::CatchUp) skipTimerPauseGame(pauseClock.pausedSeconds());
  // What ended while paused starts now.
  if (matchEnd.isEnded()) return;
  // The match start comes first because it sets matchStarted, which the pending levels below
  // require.
  if (matchStartPending) startMatchNow();
  for (bool isAI : {false, true}) {
    if (levelStartPending[sideIndex(isAI)] && matchStarted) startLevelNow(isAI);
  }
}

// Plays through the x seconds away for the opponent and takes them off the bars. simulateCatchUp
// works out how many pairs it would have cleared; the board is then brought to that state, the
// bars are cut, and autoSelectAI lets the opponent play on unless the match ended on the way.
void GameScene::skipTimerPauseGame(float x) {
  if (matchEnd.isEnded() || aiBoard == nullptr) return;
  bool newBoard = false;
  // A finished opponent no longer plays: nothing to simulate for it.
  if (!matchEnd.isFinished(true)) {
    const match_rules::CatchUp plan =
        match_rules::simulateCatchUp(x, aiBoard->getTilesLeft(), aiBoard->getLevel());
    // The simulation takes whole pairs, so the remainder is zero or negative unless the match is
    // over. With 10 s at level 2, five pairs of 2.2 s use 11 s and leave -1 s, which the next
    // pause's time is added to.
    pauseClock.setPausedSeconds(plan.remaining);
    if (plan.matchOver) {
      endGame(match_rules::kLastLevel, true);
      return;
    }
    if (plan.newBoard) {
      // The old board's pending steps do nothing once it is gone; the scene's other actions go on.
      aiBoard->endAILoop();
      // Only the board of the level finally reached is built, however many levels the simulation
      // passed. Its loop is stopped straight away, so that the pairs already cleared can be taken
      // off before autoSelectAI starts normal play.
      createGameBoard(plan.level, true);
      newLevelGame(true);
      aiBoard->endAILoop();
      newBoard = true;
    }
    aiBoard->onValueGameBoardChange();
    if (plan.pairsOnBoard > 0) aiBoard->setUpForAISkipLoop(plan.pairsOnBoard);
  } else {
    pauseClock.setPausedSeconds(0.0f);
  }
  if (restartBarsAfterPause(x, newBoard)) return;
  if (!matchEnd.isFinished(true)) autoSelectAI();
}

// Cuts the bars by the paused seconds and restarts them with the time left. Returns true when the
// match has ended here, which tells the caller not to set the opponent playing again.
bool GameScene::restartBarsAfterPause(float x, bool) {
  if (gameMode == SOLO_SCORE_MODE) {
    engine::ProgressTimer* bar = getTimeBar(false);
    if (bar == nullptr) return false;
    const match_rules::BarAfterPause left =
        match_rules::cutBar(bar->getPercentage(), match_rules::kScoreBarSeconds, x, false);
    bar->resume();
    bar->stopAllActions();
    bar->setPercentage(left.percent);
    if (left.ranOut) {
      endGame(0, false);
      return true;
    }
    // A later time-up goes through the same endGame path as before the pause. Percentage and
    // seconds are cut together, so the bar keeps its former speed.
    runBar(bar, left.percent, left.secondsLeft, [this] { onTimeUpAfterResume(false); });
    return false;
  }
  // Both sides are cut by the paused seconds, also when the catch-up made the opponent a new board.
  engine::ProgressTimer* opponentBar = getTimeBar(true);
  engine::ProgressTimer* userBar = getTimeBar(false);
  if (opponentBar == nullptr || userBar == nullptr) return false;
  const match_rules::BarAfterPause opponent =
      match_rules::cutBar(opponentBar->getPercentage(), barLength[1], x, true);
  const match_rules::BarAfterPause user =
      match_rules::cutBar(userBar->getPercentage(), barLength[0], x, true);
  for (engine::ProgressTimer* bar : {opponentBar, userBar}) {
    bar->resume();
    bar->stopAllActions();
  }
  opponentBar->setPercentage(opponent.percent);
  userBar->setPercentage(user.percent);
  if (opponent.ranOut) {
    endGame(0, true);
    endGame(0, false);
    return true;
  }
  runBar(opponentBar, opponent.percent, opponent.secondsLeft, [this] { onTimeUpAfterResume(true); });
  runBar(userBar, user.percent, user.secondsLeft, [this] { onTimeUpAfterResume(false); });
  return matchEnd.isEnded();
}

// Ends the match without a result scene: everything is stopped and a popup leads to the main menu.
// A match that is already over keeps its result.
void GameScene::stopMatchWithNetworkError() {
  if (matchEnd.isOver()) return;
  matchEnd.stop();
  stopMatchClocks();
  unscheduleAllCallbacks();
  // The whole tree is searched, so a repeated call does not stack a second popup.
  if (findByName(this, kNetworkErrorPopup) != nullptr) return;
  VersusOutsideCalls::addMessagePopup(this, "STR_NONETWORK2", kNetworkErrorPopup, 5000,
                                      [this] { onNetworkErrorConfirmed(); });
}

void GameScene::onNetworkErrorConfirmed() {
  SoundManager::playClickEffect();
  VersusOutsideCalls::openMainMenu();
}

// The cut-off mark is the base's network flag: the poll and the Java part's reports then pause and
// resume the match once between them.
void GameScene::showFailedConnectionPopup() {
  BaseScene::showFailedConnectionPopup();
  if (pausedByNetwork) return;
  pausedByNetwork = true;
  onPause(true);
}

void GameScene::removeFailedConnectionPopup() {
  BaseScene::removeFailedConnectionPopup();
  // Without a pause from the cut-off there is nothing to undo. Calling onResume anyway would take
  // away a nesting level that belongs to another pause.
  if (!pausedByNetwork) return;
  pausedByNetwork = false;
  onResume(true);
}
