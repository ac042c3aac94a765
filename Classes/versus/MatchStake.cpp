// MatchStake.cpp - the stake's life over the profile's setters; every change goes through UserManager.
#include "versus/MatchStake.h"

#include <algorithm>
#include <limits>

#include "engine/base/Random.h"
#include "manager/UserManager.h"

namespace stake_money {

// The builtin stores the sum and reports overflow. A sum can only overflow when both numbers have
// the same sign, so the sign of `b` alone picks the limit.
int64_t add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Overflow goes to the limit of the true product's sign: different signs give the minimum, equal
// signs the maximum. A factor of 0 cannot overflow.
int64_t multiply(int64_t a, int64_t factor) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, factor, &product)) return product;
  return (a < 0) != (factor < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// Negative money counts as 0, which also keeps the upper bound from falling below the lower one,
// as std::clamp requires. A stake of 5000 against 3000 takes 3000.
int64_t lossOf(int64_t money, int64_t stake) {
  return std::clamp<int64_t>(stake, 0, std::max<int64_t>(money, 0));
}

int64_t clampedMoney(float amount, int64_t low, int64_t high) {
  // An upper limit below the lower one is raised to it, so `low` wins: limits 1000 and 400 give
  // 1000.
  high = std::max(high, low);
  // Compared in double first: exact for these floats, and a float beyond the 64-bit range is never
  // converted.
  if (!(static_cast<double>(amount) > static_cast<double>(low))) return low;
  // NaN has already left as `low`, because every comparison with it is false.
  if (!(static_cast<double>(amount) < static_cast<double>(high))) return high;
  // Above 2^53 a limit may be rounded when it becomes a double, so the result is clamped once more
  // in integers.
  return std::clamp(static_cast<int64_t>(amount), low, high);
}

// A slider at 50 of 100 with 8001 gives 4000.5, truncated to 4000. A maximum of 0 gives a share of
// 0 and so 1000.
int64_t sliderStake(float percent, float maxPercent, int64_t money) {
  const float share = maxPercent > 0.0f ? percent / maxPercent : 0.0f;
  return clampedMoney(share * static_cast<float>(money), 1000, money);
}

// The share is raised to 1000 when it is smaller: 0.2 of 2000 is 400 and becomes 1000.
int64_t randomStake(int64_t money) {
  if (engine::random_int(0, 100) > 50) {
    const float u = engine::random_real(0.2f, 0.8f);
    return clampedMoney(static_cast<float>(money) * u, 1000, std::max<int64_t>(money, 1000));
  }
  // The tiers are tested from the top down, and each table ends at its own threshold, so the money
  // covers whatever is drawn: 60000 draws from 1000, 5000 and 50000.
  if (money >= 100000) {
    static constexpr int64_t kStakes[] = {1000, 5000, 50000, 100000};
    return kStakes[engine::random_int(0, 3)];
  }
  if (money >= 50000) {
    static constexpr int64_t kStakes[] = {1000, 5000, 50000};
    return kStakes[engine::random_int(0, 2)];
  }
  if (money >= 5000) return engine::random_int(0, 1) == 0 ? 1000 : 5000;
  return 1000;
}

}  // namespace stake_money

namespace {
UserManager* profile() { return UserManager::getInstance(); }
}  // namespace

void MatchStake::choose(int64_t stake) {
  profile()->setStartGameFee(std::max<int64_t>(stake, 0), UserManager::SAVE_LOCAL);
}

int64_t MatchStake::chosen() { return profile()->getStartGameFee(); }

void MatchStake::drop() { profile()->setStartGameFee(0, UserManager::SAVE_LOCAL); }

// Takes no money yet. Without a choice, or with the same stake already at risk, nothing is
// written.
void MatchStake::putAtRisk() {
  const int64_t stake = chosen();
  if (stake <= 0 || atRisk() == stake) return;
  profile()->setStakeAtRisk(stake, UserManager::SAVE_LOCAL_AND_SERVER);
}

int64_t MatchStake::atRisk() { return profile()->getStakeAtRisk(); }

// Works from the stake at risk, not the chosen one. With none at risk the win or loss still counts
// and the amount is 0.
MatchStake::Settlement MatchStake::settle(bool won) {
  UserManager* user = profile();
  Settlement settlement;
  settlement.won = won;
  settlement.stake = user->getStakeAtRisk();
  const int64_t money = user->getMoney();
  settlement.amount =
      won ? stake_money::add(money, settlement.stake) - money : stake_money::lossOf(money, settlement.stake);
  {
    // Money and the cleared stake belong in the same batch: a charged loss stored with its stake
    // still at risk would be charged again by settleAbandoned.
    UserManager::FileBatch batch(user);
    if (won) {
      user->setSoloResult(user->getSoloResult() + 1);
      user->setWinNum(int64_t{user->getWinNum()} + 1, UserManager::SAVE_LOCAL_AND_SERVER);
      user->setMoney(money + settlement.amount, UserManager::SAVE_LOCAL_AND_SERVER);
    } else {
      user->setSoloResult(user->getSoloResult() - 1);
      user->setLossNum(int64_t{user->getLossNum()} + 1, UserManager::SAVE_LOCAL_AND_SERVER);
      user->setMoney(money - settlement.amount, UserManager::SAVE_LOCAL_AND_SERVER);
    }
    user->setStakeAtRisk(0, UserManager::SAVE_LOCAL_AND_SERVER);
  }
  user->setStartGameFee(0, UserManager::SAVE_LOCAL);
  return settlement;
}

void MatchStake::payReward(const Settlement& settlement) {
  UserManager* user = profile();
  user->setMoney(stake_money::add(user->getMoney(), rewardFor(settlement)),
                 UserManager::SAVE_LOCAL_AND_SERVER);
}

// Charges like a loss but counts none. The returned stake can exceed what was taken: 5000 against
// 3000 takes 3000 and returns 5000.
int64_t MatchStake::settleAbandoned() {
  UserManager* user = profile();
  const int64_t stake = user->getStakeAtRisk();
  if (stake <= 0) {
    // A stake the database brought back for a match that was settled, or never started.
    if (user->getStartGameFee() != 0) user->setStartGameFee(0, UserManager::SAVE_LOCAL_AND_SERVER);
    return 0;
  }
  {
    UserManager::FileBatch batch(user);
    user->setMoney(user->getMoney() - stake_money::lossOf(user->getMoney(), stake),
                   UserManager::SAVE_LOCAL_AND_SERVER);
    user->setStakeAtRisk(0, UserManager::SAVE_LOCAL_AND_SERVER);
  }
  user->setStartGameFee(0, UserManager::SAVE_LOCAL);
  return stake;
}
