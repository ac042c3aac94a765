// BoardScene.h - what a board asks of the game scene that shows it, and how it finds that scene.
//
// The board never draws. It finds the registered scene through one lookup, tests whether it is a
// classic or a versus game scene, and asks it to show what the board decided.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/ZunkelObject.h"

namespace engine {
class Node;
}

// What the board asks the scene to do with cells.
enum HANDLE_STYLE {
  HANDLE_CLICK = 0,      // toggle a, then b (b = -1: only a) as a touch would; calls setClick back
  HANDLE_EAT = 1,        // remove the tiles of a and b, breaking wooden neighbours
  HANDLE_UPDATE = 2,     // re-skin the listed cells after a reshuffle; a = b = 0
  HANDLE_NEW_LEVEL = 3,  // never sent by the board
  HANDLE_REFRESH = 4,    // bring every tile in line with its cell; a = b = -1
};

// Common root so one lookup can answer for both kinds of game scene.
class BoardScene {
 public:
  virtual ~BoardScene() = default;
};

// Runs a board's delayed step: a wait, then the call (on the real scene an engine action).
class BoardStepRunner {
 public:
  virtual ~BoardStepRunner() = default;
  virtual void runBoardStep(float delaySeconds, std::function<void()> step) = 0;
};

class ClassicBoardScene : public virtual BoardScene {
 public:
  virtual void drawLines(int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) = 0;
  virtual void handelUIObject(HANDLE_STYLE style, int a, int b, const std::vector<int>& cells) = 0;
  virtual void winLevel(int level) = 0;
  virtual void endGame(int level) = 0;
};

class VersusBoardScene : public virtual BoardScene, public BoardStepRunner {
 public:
  virtual void drawLines(bool isAI, int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3,
                         ZunkelPoint p4) = 0;
  virtual void handelUIObject(HANDLE_STYLE style, bool isAI, int a, int b, const std::vector<int>& cells) = 0;
  virtual void endGame(int level, bool isAI) = 0;
  virtual void nextLevelGame(bool isAI) = 0;
  // Removes a keyed callback scheduled on the scene (the opponent's tick).
  virtual void unscheduleBoardCallback(const std::string& key) = 0;
  // Runs `step` on a later frame, once the board's own calls have returned. A scene may keep it
  // apart from its actions, so that stopping them all (a pause) cannot drop it.
  virtual void runBoardStepNextFrame(std::function<void()> step) { runBoardStep(0.0f, std::move(step)); }

  // --- what the computer opponent asks; a scene that plays no opponent keeps the defaults
  // Runs `tick` with the frame time every frame under `key` until the key is unscheduled.
  virtual void scheduleBoardCallback(const std::string& /*key*/, std::function<void(float)> /*tick*/) {}
  // Takes one hint item from the opponent's record; false when it has none left.
  virtual bool spendOpponentHintItem() { return false; }
  // The opponent's tile button of a cell: "tileButtonAI|" and the index, under "competitorScreen".
  virtual engine::Node* getOpponentTileButton(int /*cell*/) { return nullptr; }
  // Marks the button with the hint effect; `opponent` picks the opponent's smaller scale.
  virtual void actionWhenUseHintItem(engine::Node* /*button*/, bool /*opponent*/) {}
  // Shows the opponent record's hint and shuffle counts as flagged; the third flag is not used.
  virtual void updateUIWhenSupportItemOfAIChanged(bool /*hint*/, bool /*shuffle*/, bool /*third*/) {}
};

// The scene a board reports to: the registered current scene when it is a game scene, else null.
using BoardSceneLookup = std::function<BoardScene*()>;

BoardScene* currentBoardScene();

// Replaces the lookup (the scene registry installs its own; tests install a recording scene).
// Returns the previous one.
BoardSceneLookup setBoardSceneLookup(BoardSceneLookup lookup);
