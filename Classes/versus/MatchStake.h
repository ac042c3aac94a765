// MatchStake.h - the stake of a versus match through its whole life: chosen, at risk from the match's
// start, settled by the result or, when the match was left, settled as abandoned at the next menu.
#pragma once

#include <cstdint>

// Money arithmetic that stays inside 64 bits: a sum or product past the limits stops at them.
namespace stake_money {
int64_t add(int64_t a, int64_t b);
int64_t multiply(int64_t a, int64_t factor);
// What a loss of `stake` takes from `money`: never more than there is, never below 0.
int64_t lossOf(int64_t money, int64_t stake);
// A single-precision amount as money, truncated toward zero and kept inside [low, high].
int64_t clampedMoney(float amount, int64_t low, int64_t high);
// The stake popup's slider: its share of the money, at least the lowest stake and at most the money.
int64_t sliderStake(float percent, float maxPercent, int64_t money);
// The random stake of quick find and play again: half the time a share of 20 % to 80 % of the money,
// else one of the fixed stakes the money reaches.
int64_t randomStake(int64_t money);
}  // namespace stake_money

class MatchStake {
 public:
  // The lowest stake; a versus match needs at least this much money.
  static constexpr int64_t kMinimumStake = 1000;

  // The stake popup, quick find or play again: the stake of the coming match, in memory only.
  // Nothing is at risk yet, so no way out before the match starts costs anything.
  static void choose(int64_t stake);
  static int64_t chosen();
  // A way out before the match started (a failed search): the choice is dropped.
  static void drop();

  // The match has started: the chosen stake is at risk, in the user file first, then the database.
  static void putAtRisk();
  static int64_t atRisk();

  struct Settlement {
    bool won = false;
    int64_t stake = 0;   // the stake that was at risk
    int64_t amount = 0;  // the money actually moved: the stake won, or what the loss took
  };
  // The result: the win or loss counted (streak and play count included), the money moved and the
  // stake cleared, in one user-file write that the database writes follow.
  static Settlement settle(bool won);
  // The ad reward after a settlement: a win is paid again, a loss gives back what it took.
  static int64_t rewardFor(const Settlement& settlement) { return settlement.amount; }
  static void payReward(const Settlement& settlement);

  // The main menu's check: a stake still at risk in the user file is a match left unfinished; it is
  // taken from the money once and cleared. Gives the stake charged (0: nothing was at risk).
  static int64_t settleAbandoned();
};
