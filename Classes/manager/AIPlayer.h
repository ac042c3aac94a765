// AIPlayer.h - the opponent of a versus match: a shown player plus the support items it holds.
#pragma once

#include "manager/CommonUserInfor.h"

struct AIPlayer : CommonUserInfor {
  // Draws hintItemNum, then shuffleItemNum, each from 0 to 100 inclusive, from the shared engine.
  AIPlayer();

  int hintItemNum = 0;
  int shuffleItemNum = 0;
};
