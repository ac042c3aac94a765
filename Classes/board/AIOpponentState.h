// AIOpponentState.h - the computer opponent's timing, shared by every opponent board of one match.
#pragma once

// Kept in one place so that a new match starts from a fresh value: nothing of one match's timing
// carries over into the next. Within a match it carries over from one level's board to the next.
struct AIOpponentState {
  float aiElapsed = 0.0f;        // time since the opponent's last move
  float nextAIDelay = 0.0f;      // how long it waits before its next move
  bool firstDelayDrawn = false;  // the match's first nextAIDelay has been set
  bool aiSpecialMove = false;    // the current move is a special move
};

// The state of the match being played (game thread only).
AIOpponentState& aiOpponentState();

// Starts a new match's state. The first loop set-up on an opponent board dealt at level 0 (the
// first board of every match) does it by itself.
void resetAIOpponentState();
