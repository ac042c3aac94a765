// MatchRules.h - the rules that decide a versus match, apart from its screen: the bar lengths, the end
// rules (a match ends once), the opponent's strength, the pause clock and the catch-up after a pause.
#pragma once

#include <cstdint>

#include "board/GameBoard.h"
#include "versus/GameMode.h"

namespace match_rules {

constexpr int kLastLevel = 16;  // clearing a board of this level ends the match
constexpr int kTimeStep = 5;    // seconds each level takes off a level bar
constexpr float kScoreBarSeconds = 180.0f;
constexpr float kLongestPause = 180.0f;  // a pause of this much or more stops the match
constexpr int kTilesPerBoard = 60;

// A side's level bar in the time mode: 85 s for levels 0 and 1, then 5 s less per level.
int levelBarSeconds(int level);

// 0 win, 1 lose; a draw is a loss.
int resultOf(int userScore, int aiScore);

// Who is finished, and whether the match is over. Once over, nothing changes it any more.
class MatchEnd {
 public:
  enum class Outcome {
    Nothing,       // ignored: the match is over, or that side has finished already
    SideFinished,  // time mode: that side is out and covered; the other plays on
    MatchOver,     // the result is to be shown, now
  };

  explicit MatchEnd(GAME_MODE mode) : mode(mode) {}

  // endGame(level, isAI): a bar ran out, an overtaking, the catch-up, or a board of the last level cleared.
  Outcome onEndGame(int level, bool isAI);
  // After a removal by the side `isAI`: the finished other side has been passed.
  bool overtakes(bool isAI, int userScore, int aiScore) const;
  // The give-up button of the user's overlay: ends the match as a loss.
  Outcome onGiveUp();
  // The network-error stop: no result can follow any more.
  void stop() { stopped = true; }

  bool isOver() const { return over; }
  bool isStopped() const { return stopped; }
  bool isEnded() const { return over || stopped; }
  bool isFinished(bool isAI) const { return isAI ? aiFinished : userFinished; }
  bool gaveUp() const { return userGaveUp; }

 private:
  GAME_MODE mode;
  bool userFinished = false;
  bool aiFinished = false;
  bool userGaveUp = false;
  bool over = false;
  bool stopped = false;
};

// The opponent's strength from the stake, the record and the money; one draw in the one row that
// chooses at random.
GameBoard::AI_TYPE selectAIType(int64_t stake, int64_t wins, int64_t losses, int64_t money);

// Nested pauses on the steady clock: only the outermost pause starts it, only the matching last resume
// charges the time away. A resume with no pause outstanding is ignored.
class PauseClock {
 public:
  enum class Resume {
    Ignored,    // no pause outstanding
    Inner,      // a pause is still outstanding
    Uncharged,  // the last resume, with the time away not charged
    CatchUp,    // the time away is charged: catch up with pausedSeconds()
    TooLong,    // the charged time reached the longest pause: the match stops
  };
  // True for the outermost pause.
  bool pause(double steadyNow);
  // `charge` false: the time away is not charged (the match had not started).
  Resume resume(double steadyNow, bool charge);
  bool isPaused() const { return depth > 0; }
  int getDepth() const { return depth; }
  float pausedSeconds() const { return seconds; }
  // The catch-up leaves what it did not use (0 or a small deficit, carried into the next pause).
  void setPausedSeconds(float value) { seconds = value; }

 private:
  int depth = 0;
  double pausedAt = 0.0;
  float seconds = 0.0f;
};

// The opponent's catch-up: how many pairs it would have taken during `pausedSeconds`.
struct CatchUp {
  float remaining = 0.0f;  // paused seconds left (0 or a little below: the last pair overshoots)
  int level = 0;           // the opponent's level afterwards
  bool newBoard = false;   // the simulation emptied the board and went on to a new one
  bool matchOver = false;  // it emptied a board of the last level
  int tilesLeft = 0;       // on the board it ends on
  int pairsOnBoard = 0;    // pairs taken from that board, to be removed on screen
  float secondsPerPair = 0.0f;
};
float secondsPerPair(int level);
CatchUp simulateCatchUp(float pausedSeconds, int tilesLeft, int level);

// A bar after a pause of `seconds`: what is left of it and whether it ran out.
struct BarAfterPause {
  float secondsLeft = 0.0f;
  float percent = 0.0f;  // shown from now, running to 0 in secondsLeft
  bool ranOut = false;
};
// The shared bar and the opponent's bar: ranOut when the pause took all that was left.
BarAfterPause cutBar(float percent, float length, float seconds, bool wholePercent);

// The count-up of the result panel: a step of at least 1 each period of at least one frame, so it
// always ends, on exactly the target.
struct CountUp {
  int64_t step = 1;
  float period = 0.0f;
};
CountUp countUpFor(int64_t amount, float frameTime, float frameInterval);

}  // namespace match_rules
