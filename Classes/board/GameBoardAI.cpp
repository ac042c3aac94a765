// GameBoardAI.cpp - the computer opponent: a per-frame tick that waits a drawn delay, then plays the
// board's hint pair through the scene's clicks, exactly as a player's touches would go.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/AIOpponentState.h"
#include "board/GameBoard.h"
#include "board/ScheduleKeys.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

// Below this many animal tiles the expert rushes and the other overrides no longer apply.
constexpr int kFewTilesLeft = 15;
constexpr float kLowestDelay = 1.5f;

struct Strength {
  int threshold;  // a move is quick when a draw from 1 to 10 is below it
  float baseLow;  // base delay, drawn in [baseLow, baseHigh) when the two differ
  float baseHigh;
};

Strength strengthOf(GameBoard::AI_TYPE type) {
  switch (type) {
    case GameBoard::AI_EXPERT:
      return {8, 1.0f, 1.0f};
    case GameBoard::AI_HARD:
      return {8, 2.0f, 2.0f};
    case GameBoard::AI_NORMAL:
      return {4, 3.5f, 4.0f};
    case GameBoard::AI_EASY:
      return {2, 5.0f, 10.0f};
    case GameBoard::AI_BEGINNER:
      return {1, 5.0f, 10.0f};
  }
  return {8, 0.0f, 0.0f};
}

}  // namespace

AIOpponentState& aiOpponentState() {
  static AIOpponentState state;
  return state;
}

void resetAIOpponentState() { aiOpponentState() = AIOpponentState{}; }

// The opponent's steps, with access to the board it plays.
struct GameBoardAI {
  // What the scheduled tick keeps.
  struct Tick {
    int threshold;
    GameBoard::AI_TYPE type;
    float baseDelay;
    VersusBoardScene* scene;
  };

  static void tick(GameBoard& board, const Tick& params, float dt) {
    if (board.hintPair.size() != 2) return;
    AIOpponentState& state = aiOpponentState();
    state.aiElapsed += dt;
    if (state.aiElapsed < state.nextAIDelay || board.boardBusy || board.aiMoveLock != 0) return;
    // The tick belongs to the scene it was scheduled on; it plays nothing on any other.
    if (board.finished || GameBoard::sceneAs<VersusBoardScene>() != params.scene) return;

    const int h0 = board.hintPair[0];
    const int h1 = board.hintPair[1];
    state.aiElapsed = 0.0f;
    state.aiSpecialMove = engine::random_int(1, 100) < 3;
    if (state.aiSpecialMove) {
      specialMove(board, params, h0, h1);
      return;
    }
    state.nextAIDelay = nextDelay(board, params);
    move(board, params, h0, h1);
  }

  // Quicker on an emptier board: from 3 s at most on a full one down to 1.5 s with 15 cells free,
  // then the per-strength overrides.
  static float nextDelay(const GameBoard& board, const Tick& params) {
    const GameBoard::AI_TYPE type = params.type;
    const int playfield = (board.width - 2) * (board.height - 2);
    const float freeTenth = static_cast<float>(playfield - board.tilesLeft) * 0.1f;
    const bool quick = engine::random_int(1, 10) < params.threshold || board.closePairFound;
    const float high = std::max(3.0f - freeTenth, kLowestDelay);
    const float mid = (kLowestDelay + high) / 2.0f;
    float delay = quick ? engine::random_real(kLowestDelay, mid) : engine::random_real(mid, high);

    if (board.tilesLeft < kFewTilesLeft) {
      return type == GameBoard::AI_EXPERT ? engine::random_real(0.31f, 0.55f) : delay;
    }
    // The draws come in this order at every strength; each is used by the one strength it names.
    const float factor = board.level < 6 ? 0.5f : 1.0f;
    const int d1 = engine::random_int(1, 100);
    if (d1 <= 15 && type == GameBoard::AI_BEGINNER) delay = engine::random_real(3.9f, 6.5f);
    const int d2 = engine::random_int(1, 100);
    if (d2 <= 10 && type == GameBoard::AI_EASY) return engine::random_real(3.5f, 5.5f);
    const int d3 = engine::random_int(1, 100);
    if (d3 <= 2 && type == GameBoard::AI_NORMAL) return factor * params.baseDelay;
    const int d4 = engine::random_int(1, 100);
    if (d4 <= 2 && type == GameBoard::AI_HARD) return factor * params.baseDelay;
    if (type != GameBoard::AI_EXPERT) return delay;
    if (board.level == 0 || board.level == 4) return engine::random_real(0.31f, 0.55f);
    const int d5 = engine::random_int(1, 100);
    return engine::random_real(0.31f, d5 > 95 ? 0.75f : 0.65f);
  }

  // Selects h0 now and h1 a moment later, which tests and removes the pair.
  static void move(GameBoard& board, const Tick& params, int h0, int h1) {
    const bool expert = params.type == GameBoard::AI_EXPERT;
    const float secondClick = expert ? 0.35f : 0.5f;
    const float unlock = expert ? engine::random_real(0.5f, 0.55f) : 0.35f;
    clearSelection(board);
    click(board, h0);
    const int id = takeMoveLock(board);
    const int generation = board.aiStepGeneration;
    GameBoard* self = &board;
    board.runDelayedStep(secondClick, [self, generation, id, h0, h1, unlock] {
      if (self->aiStepGeneration != generation) return;
      if (pairStillPlayable(*self, h0, h1)) {
        click(*self, h1);
      } else {
        engine::log("GameBoard: the opponent's click on cell %d is dropped", h1);
        clearSelection(*self);
      }
      self->runDelayedStep(unlock, [self, id] { releaseMoveLock(*self, id); });
    });
  }

  static void specialMove(GameBoard& board, const Tick& params, int h0, int h1) {
    AIOpponentState& state = aiOpponentState();
    state.nextAIDelay = std::max(state.nextAIDelay / 2.0f, kLowestDelay);
    if (engine::random_int(1, 100) < 6) {
      spendHintItem(*params.scene, h0, h1);
    } else {
      hesitate(board, h0);
    }
    state.aiSpecialMove = false;
  }

  // Shows the hint pair on the opponent's board; the pair itself is played by a later move.
  static void spendHintItem(VersusBoardScene& scene, int h0, int h1) {
    if (!scene.spendOpponentHintItem()) return;
    scene.actionWhenUseHintItem(scene.getOpponentTileButton(h0), true);
    scene.actionWhenUseHintItem(scene.getOpponentTileButton(h1), true);
    scene.updateUIWhenSupportItemOfAIChanged(true, false, false);
  }

  // Selects h0 and lets it go 0.3 s later.
  static void hesitate(GameBoard& board, int h0) {
    clearSelection(board);
    click(board, h0);
    const int id = takeMoveLock(board);
    const int generation = board.aiStepGeneration;
    GameBoard* self = &board;
    board.runDelayedStep(0.3f, [self, generation, id, h0] {
      if (self->aiStepGeneration != generation) return;
      if (cellStillInHint(*self, h0) && isSelected(*self, h0)) {
        click(*self, h0);
      } else {
        engine::log("GameBoard: the opponent's click on cell %d is dropped", h0);
        clearSelection(*self);
      }
      releaseMoveLock(*self, id);
    });
  }

  // One granted pair of a catch-up: whatever pair is the hint when the step runs.
  static void catchUpPair(GameBoard& board) {
    if (board.finished || board.hintPair.size() != 2) return;
    const int a = board.hintPair[0];
    const int b = board.hintPair[1];
    if (!cellStillInHint(board, a) || !cellStillInHint(board, b)) return;
    resetMoves(board);
    board.sendUI(HANDLE_CLICK, a, b, {});
  }

  static void click(GameBoard& board, int cell) { board.sendUI(HANDLE_CLICK, cell, -1, {}); }

  static bool cellStillInHint(const GameBoard& board, int cell) {
    const ZunkelObject* zunkel = board.getAtPosGameboard(cell);
    if (zunkel == nullptr || !zunkel->alive) return false;
    return std::find(board.hintPair.begin(), board.hintPair.end(), cell) != board.hintPair.end();
  }

  static bool isSelected(const GameBoard& board, int cell) {
    return std::find(board.selection.begin(), board.selection.end(), cell) != board.selection.end();
  }

  // The second click is played only on the pair the first one started: both still stand, are
  // still the hint, and the first is still the one selection.
  static bool pairStillPlayable(const GameBoard& board, int h0, int h1) {
    return cellStillInHint(board, h0) && cellStillInHint(board, h1) && board.selection.size() == 1 &&
           board.selection[0] == h0;
  }

  // Lets go of every selected cell the way a touch would, so the scene's mark goes too.
  static void clearSelection(GameBoard& board) {
    if (board.selection.empty()) return;
    const std::vector<int> stale = board.selection;
    for (int cell : stale) {
      if (board.cells[cell].selected) {
        click(board, cell);  // the scene unmarks it and calls setClick(cell, false)
      }
      board.setClick(cell, false);  // in case the scene did not call back
    }
  }

  static int takeMoveLock(GameBoard& board) {
    board.aiMoveLock = ++board.aiMoveSerial;
    return board.aiMoveLock;
  }

  // Only the move that took the lock lets it go: a later move keeps its own.
  static void releaseMoveLock(GameBoard& board, int id) {
    if (board.aiMoveLock == id) board.aiMoveLock = 0;
  }

  // Drops every pending step of the opponent's moves, frees the lock and clears the selection.
  static void resetMoves(GameBoard& board) {
    ++board.aiStepGeneration;
    board.aiMoveLock = 0;
    aiOpponentState().aiSpecialMove = false;
    clearSelection(board);
  }
};

void GameBoard::setUpForAILoop(AI_TYPE type) {
  if (!isAI) {
    engine::log("GameBoard: the opponent's loop is only set up on the opponent's board");
    return;
  }
  if (!aiLoopSetUp && level == 0) resetAIOpponentState();  // the first board of a new match
  aiLoopSetUp = true;

  const Strength strength = strengthOf(type);
  const float baseDelay = strength.baseLow == strength.baseHigh
                              ? strength.baseLow
                              : engine::random_real(strength.baseLow, strength.baseHigh);
  const int c = engine::random_int(1, 10);
  AIOpponentState& state = aiOpponentState();
  if (!state.firstDelayDrawn) {
    state.nextAIDelay =
        (closePairFound || c < strength.threshold ? 1.5f : 2.25f) + 0.75f * engine::random_real();
    state.firstDelayDrawn = true;
  }

  auto* scene = GameBoard::sceneAs<VersusBoardScene>();
  if (scene == nullptr) return;
  // A fresh loop: steps that a pause stopped are not waited for. A reshuffle lock still on may
  // have lost its step the same way (a pause can stop every action of the scene); it starts over.
  GameBoardAI::resetMoves(*this);
  if (boardBusy) lockForReshuffle();
  const GameBoardAI::Tick params{strength.threshold, type, baseDelay, scene};
  std::weak_ptr<int> alive = lifeToken;
  GameBoard* self = this;
  scene->unscheduleBoardCallback(kOpponentTickKey);
  scene->scheduleBoardCallback(kOpponentTickKey, [self, alive, params](float dt) {
    if (!alive.expired()) GameBoardAI::tick(*self, params, dt);
  });
}

void GameBoard::endAILoop() {
  if (!isAI) return;
  auto* scene = GameBoard::sceneAs<VersusBoardScene>();
  if (scene != nullptr) scene->unscheduleBoardCallback(kOpponentTickKey);
}

void GameBoard::setUpForAISkipLoop(int pairs) {
  aiSkipCount = pairs;
  if (pairs <= 0 || GameBoard::sceneAs<VersusBoardScene>() == nullptr) return;
  // Nothing of a move cut off by the pause may land on the board the catch-up changes.
  GameBoardAI::resetMoves(*this);
  const float wait = 5.0f / static_cast<float>(pairs);
  for (int i = 0; i < pairs; ++i) {
    if (hintPair.empty()) {
      onValueGameBoardChange();
      continue;
    }
    GameBoard* self = this;
    runDelayedStep(wait, [self] { GameBoardAI::catchUpPair(*self); });
  }
}
