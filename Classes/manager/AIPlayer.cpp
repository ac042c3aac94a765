// AIPlayer.cpp - the opponent's default support items come from the shared random engine.
#include "manager/AIPlayer.h"

#include "engine/base/Random.h"

AIPlayer::AIPlayer() {
  hintItemNum = engine::random_int(0, 100);
  shuffleItemNum = engine::random_int(0, 100);
}
