// GameMode.h - the two variants of a versus match.
#pragma once

enum GAME_MODE {
  SOLO_TIME_MODE = 0,   // each side has its own bar per board
  SOLO_SCORE_MODE = 1,  // one shared bar of 180 s
};

// The analytics value of "game_mode" for a versus screen.
inline const char* gameModeEventName(int mode) {
  return mode == SOLO_TIME_MODE ? "solo_time_mode" : "solo_score_mode";
}
