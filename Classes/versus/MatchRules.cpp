// MatchRules.cpp - the versus match's rules as plain logic; the match scene acts on their answers.
#include "versus/MatchRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Random.h"

namespace match_rules {

// Levels below 1 count as 1, so the match start may ask with 0. Each level takes kTimeStep seconds
// more off the 90.
int levelBarSeconds(int level) { return 90 - kTimeStep * std::max(level, 1); }

// 0 means the user won, 1 lost. A tie such as 120 to 120 is a loss.
int resultOf(int userScore, int aiScore) { return aiScore >= userScore ? 1 : 0; }

// Score mode or the last level ends the match at the first call. Otherwise a side is marked
// finished, and the match is over once both are; a repeated report for the same side gives
// Nothing.
MatchEnd::Outcome MatchEnd::onEndGame(int level, bool isAI) {
  if (isEnded()) return Outcome::Nothing;
  if (level >= kLastLevel || mode == SOLO_SCORE_MODE) {
    over = true;
    return Outcome::MatchOver;
  }
  bool& finished = isAI ? aiFinished : userFinished;
  if (finished) return Outcome::Nothing;
  finished = true;
  if (isAI ? userFinished : aiFinished) {
    over = true;
    return Outcome::MatchOver;
  }
  return Outcome::SideFinished;
}

// True when the given side has strictly more points than an opposing side that has already
// finished and so can score no more.
bool MatchEnd::overtakes(bool isAI, int userScore, int aiScore) const {
  if (isEnded()) return false;
  return isAI ? aiScore > userScore && userFinished : userScore > aiScore && aiFinished;
}

MatchEnd::Outcome MatchEnd::onGiveUp() {
  if (isEnded()) return Outcome::Nothing;
  userFinished = true;
  userGaveUp = true;
  over = true;
  return Outcome::MatchOver;
}

// Four more wins than losses always bring the expert. With an even record, a stake of 3000 and
// money of 10000 give an easy opponent, while money of 20000 gives a hard one. From three losses
// behind, small stakes get the beginner.
GameBoard::AI_TYPE selectAIType(int64_t stake, int64_t wins, int64_t losses, int64_t money) {
  const int64_t d = wins - losses;
  if (d >= 4) return GameBoard::AI_EXPERT;
  const bool strongRow = stake > 15000 || d > -3;
  const GameBoard::AI_TYPE topType = stake > 50000 ? GameBoard::AI_EXPERT : GameBoard::AI_HARD;
  if (strongRow) {
    if (money > 15000) return topType;
    if (stake <= 3000) return GameBoard::AI_EASY;
    if (stake <= 10000) return GameBoard::AI_NORMAL;
    return topType;
  }
  if (stake > 5000) return engine::random_int(0, 1) == 0 ? GameBoard::AI_EASY : GameBoard::AI_NORMAL;
  return GameBoard::AI_BEGINNER;
}

// Only the outermost pause stores the time and returns true; nested ones just raise depth.
bool PauseClock::pause(double steadyNow) {
  if (depth++ > 0) return false;
  pausedAt = steadyNow;
  return true;
}

// Time counts from the outermost pause and adds to what earlier pauses left in seconds.
PauseClock::Resume PauseClock::resume(double steadyNow, bool charge) {
  if (depth == 0) return Resume::Ignored;
  if (--depth > 0) return Resume::Inner;
  // The steady clock never goes back; a negative difference would be a fault, not time given back.
  if (!charge) return Resume::Uncharged;
  seconds += static_cast<float>(std::max(steadyNow - pausedAt, 0.0));
  return seconds >= kLongestPause ? Resume::TooLong : Resume::CatchUp;
}

float secondsPerPair(int level) { return static_cast<float>((level - 2) * 0.2 + 2.2); }

// Clears pair after pair until the time is used up. With 4 tiles at level 2 and 4 s, two pairs
// take 4.4 s; the empty board moves on to level 3 with no pairs cleared yet, unless level 2 is the
// last.
CatchUp simulateCatchUp(float pausedSeconds, int tilesLeft, int level) {
  CatchUp out;
  float c = pausedSeconds;
  int t = tilesLeft;
  int t0 = tilesLeft;
  int l = level;
  if (c > 0) {
    float s = secondsPerPair(l);
    while (c > 0) {
      if (t >= 1) {
        c -= s;
        t -= 2;
        if (t > 0) continue;
      }
      // The board is empty.
      if (l >= kLastLevel) {
        out.matchOver = true;
        break;
      }
      ++l;
      s = secondsPerPair(l);
      t = kTilesPerBoard;
      t0 = kTilesPerBoard;
      out.newBoard = true;
    }
  }
  out.remaining = c;
  out.level = l;
  out.tilesLeft = std::max(t, 0);
  out.pairsOnBoard = std::max((t0 - t) / 2, 0);
  out.secondsPerPair = secondsPerPair(l);
  return out;
}

// With 50 percent of 80 s and 7 s away, 33 s remain: 41.25 percent, or 41 when whole percents are
// wanted.
BarAfterPause cutBar(float percent, float length, float seconds, bool wholePercent) {
  BarAfterPause out;
  const float left = percent * length / 100.0f;
  out.ranOut = left <= seconds;
  out.secondsLeft = std::max(left - seconds, 0.0f);
  out.percent = out.secondsLeft * 100.0f / length;
  if (wholePercent) out.percent = std::floor(out.percent);
  return out;
}

// The step is 2.5 * dt of the amount and the period 5 * dt, so counting up takes about 2 s at any
// frame rate. An amount of 1000 at 0.02 s gives steps of about 50 every 0.1 s.
CountUp countUpFor(int64_t amount, float frameTime, float frameInterval) {
  CountUp out;
  const float dt = std::max(frameTime, frameInterval);
  const float step = dt * 10.0f * 0.5f * static_cast<float>(amount) * 0.5f;
  // Far beyond any stake the float no longer fits: a step of the whole amount ends at once.
  if (!(step < 9.0e18f)) {
    out.step = std::max<int64_t>(amount, 1);
  } else {
    out.step = std::max<int64_t>(static_cast<int64_t>(step), 1);
  }
  out.period = 5.0f * dt;
  return out;
}

}  // namespace match_rules
