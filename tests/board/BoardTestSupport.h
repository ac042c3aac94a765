// BoardTestSupport.h - boards drawn as pictures, a reference path finder, the group invariant,
// and recording game scenes that do what the real scenes do for the board.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/AnimalTypes.h"
#include "board/BoardScene.h"
#include "board/GameBoard.h"
#include "board/ReshuffleSeed.h"
#include "engine/base/Log.h"

namespace boardtest {

constexpr int kTypeCount = kAnimalTypeCount;
constexpr int kWood = kTypeCount + 1;
constexpr int kMetal = kTypeCount + 2;

// Letters are animal types (A = 1 ... Z = 26, then a = 27 ... o = 41), W wood, M metal, any other
// mark an empty cell. The picture is the playfield; the empty border is added around it.
inline std::unique_ptr<GameBoard> boardFromAscii(const std::string& picture, int level = 0,
                                                 bool isAI = false) {
  std::vector<std::string> rows;
  std::istringstream in(picture);
  std::string line;
  while (std::getline(in, line)) {
    std::string row;
    for (char ch : line) {
      if (ch != ' ' && ch != '\t' && ch != '\r') row += ch;
    }
    if (!row.empty()) rows.push_back(row);
  }
  if (rows.empty()) return nullptr;
  const int width = static_cast<int>(rows[0].size()) + 2;
  const int height = static_cast<int>(rows.size()) + 2;
  std::vector<int> types(static_cast<size_t>(width) * height, 0);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (static_cast<int>(rows[r].size()) != width - 2) return nullptr;
    for (int c = 0; c < width - 2; ++c) {
      const char ch = rows[r][c];
      int type = 0;
      if (ch == 'W')
        type = kWood;
      else if (ch == 'M')
        type = kMetal;
      else if (ch >= 'A' && ch <= 'Z')
        type = ch - 'A' + 1;
      else if (ch >= 'a' && ch <= 'o')
        type = ch - 'a' + 27;
      types[(c + 1) + (r + 1) * width] = type;
    }
  }
  return GameBoard::createFromTypes(kTypeCount, width, height, level, isAI, types);
}

inline int cellOf(const GameBoard& board, int row, int column) { return column + row * board.getWidth(); }

// Every listed cell stands and has its group's type; every standing playfield cell is listed once.
inline std::string groupInvariantError(const GameBoard& board) {
  const int size = board.getWidth() * board.getHeight();
  std::vector<int> listed(size, 0);
  const auto& types = board.getGroupTypes();
  const auto& groups = board.getGroupCells();
  if (types.size() != groups.size()) return "group lists and types differ in length";
  for (size_t g = 0; g < groups.size(); ++g) {
    for (int index : groups[g]) {
      if (index < 0 || index >= size) return "index outside the grid in group " + std::to_string(g);
      const ZunkelObject* cell = board.getAtPosGameboard(index);
      if (!cell->alive) return "empty cell " + std::to_string(index) + " listed";
      if (cell->type != types[g]) return "cell " + std::to_string(index) + " listed under another type";
      ++listed[index];
    }
  }
  for (int index = 0; index < size; ++index) {
    const ZunkelObject* cell = board.getAtPosGameboard(index);
    if (!board.isPlayfield(index)) {
      if (cell->alive || cell->type != 0) return "border cell " + std::to_string(index) + " not empty";
      continue;
    }
    if (cell->alive && listed[index] != 1) {
      return "standing cell " + std::to_string(index) + " listed " + std::to_string(listed[index]) + " times";
    }
  }
  return "";
}

// Independent reference: cells reachable from `from` with at most three straight segments through
// empty cells of the grid (border included).
inline bool referenceConnects(const GameBoard& board, int from, int to) {
  const int W = board.getWidth();
  const int H = board.getHeight();
  auto standing = [&](int r, int c) { return board.getAtPosGameboard(c + r * W)->alive; };
  std::vector<char> reached(static_cast<size_t>(W) * H, 0);
  std::vector<int> frontier = {from};
  reached[from] = 1;
  const int dr[4] = {-1, 1, 0, 0};
  const int dc[4] = {0, 0, -1, 1};
  for (int segment = 0; segment < 3; ++segment) {
    std::vector<int> next;
    for (int start : frontier) {
      for (int d = 0; d < 4; ++d) {
        int r = start / W + dr[d];
        int c = start % W + dc[d];
        while (r >= 0 && r < H && c >= 0 && c < W) {
          const int index = c + r * W;
          if (index == to) return true;
          if (standing(r, c)) break;
          if (!reached[index]) {
            reached[index] = 1;
            next.push_back(index);
          }
          r += dr[d];
          c += dc[d];
        }
      }
    }
    frontier.insert(frontier.end(), next.begin(), next.end());
  }
  return false;
}

// Deterministic reshuffles for the life of the object.
class ScopedReshuffleSeed {
 public:
  explicit ScopedReshuffleSeed(uint32_t start = 1)
      : previous_(setReshuffleSeedSource([next = start]() mutable { return next++; })) {}
  ~ScopedReshuffleSeed() { setReshuffleSeedSource(std::move(previous_)); }

 private:
  ReshuffleSeedSource previous_;
};

// Collects the log lines written while it lives.
class ScopedLogCapture {
 public:
  ScopedLogCapture()
      : previous_(engine::setLogSink([this](const std::string& line) { lines.push_back(line); })) {}
  ~ScopedLogCapture() { engine::setLogSink(std::move(previous_)); }
  bool contains(const std::string& part) const {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;

 private:
  engine::LogSink previous_;
};

// What a scene was asked, in order, as short lines ("click 9 10", "eat 9 10", "win 3", ...).
struct CallLog {
  std::vector<std::string> lines;
  std::vector<int> lastUpdateCells;
  int drawCount = 0;
  int lastDrawPoints = 0;
  ZunkelPoint lastPoints[4];
  int count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
  }
};

// Plays the scene's part the way the game scenes do: a click flips the cell's mark and calls the
// board back; eating breaks standing wooden neighbours and clears the tiles.
struct SceneBehaviour {
  bool clicksBack = true;
  bool eats = true;
};

inline std::string styleName(HANDLE_STYLE style) {
  switch (style) {
    case HANDLE_CLICK:
      return "click";
    case HANDLE_EAT:
      return "eat";
    case HANDLE_UPDATE:
      return "update";
    case HANDLE_NEW_LEVEL:
      return "new_level";
    case HANDLE_REFRESH:
      return "refresh";
  }
  return "?";
}

inline void playHandle(GameBoard* board, const SceneBehaviour& behaviour, HANDLE_STYLE style, int a, int b) {
  if (board == nullptr) return;
  for (int cell : {a, b}) {
    if (cell < 1) continue;
    ZunkelObject* zunkel = board->getAtPosGameboard(cell);
    if (style == HANDLE_CLICK && behaviour.clicksBack) {
      zunkel->selected = !zunkel->selected;
      board->setClick(cell, zunkel->selected);
    } else if (style == HANDLE_EAT && behaviour.eats) {
      board->removeZunkAndBreakWood(cell);
    }
  }
}

class RecordingClassicScene : public ClassicBoardScene {
 public:
  GameBoard* board = nullptr;
  SceneBehaviour behaviour;
  CallLog log;

  void drawLines(int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) override {
    log.lines.push_back("draw " + std::to_string(n));
    log.drawCount++;
    log.lastDrawPoints = n;
    log.lastPoints[0] = p1, log.lastPoints[1] = p2, log.lastPoints[2] = p3, log.lastPoints[3] = p4;
  }
  void handelUIObject(HANDLE_STYLE style, int a, int b, const std::vector<int>& cells) override {
    log.lines.push_back(styleName(style) + " " + std::to_string(a) + " " + std::to_string(b));
    if (style == HANDLE_UPDATE) log.lastUpdateCells = cells;
    playHandle(board, behaviour, style, a, b);
  }
  void winLevel(int level) override { log.lines.push_back("win " + std::to_string(level)); }
  void endGame(int level) override { log.lines.push_back("end " + std::to_string(level)); }
};

class RecordingVersusScene : public VersusBoardScene {
 public:
  GameBoard* board = nullptr;  // the side this scene plays in the tests
  SceneBehaviour behaviour;
  CallLog log;
  std::deque<std::pair<float, std::function<void()>>> steps;
  std::function<void(bool)> onNextLevel;

  void drawLines(bool isAI, int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) override {
    log.lines.push_back(std::string("draw ") + (isAI ? "ai " : "") + std::to_string(n));
    log.drawCount++;
    log.lastDrawPoints = n;
    log.lastPoints[0] = p1, log.lastPoints[1] = p2, log.lastPoints[2] = p3, log.lastPoints[3] = p4;
  }
  void handelUIObject(HANDLE_STYLE style, bool isAI, int a, int b, const std::vector<int>& cells) override {
    log.lines.push_back(styleName(style) + (isAI ? " ai " : " ") + std::to_string(a) + " " +
                        std::to_string(b));
    if (style == HANDLE_UPDATE) log.lastUpdateCells = cells;
    playHandle(board, behaviour, style, a, b);
  }
  void endGame(int level, bool isAI) override {
    log.lines.push_back(std::string("end ") + (isAI ? "ai " : "") + std::to_string(level));
  }
  void nextLevelGame(bool isAI) override {
    log.lines.push_back(std::string("next ") + (isAI ? "ai" : "player"));
    if (onNextLevel) onNextLevel(isAI);
  }
  void unscheduleBoardCallback(const std::string& key) override { log.lines.push_back("unschedule " + key); }
  void runBoardStep(float delaySeconds, std::function<void()> step) override {
    log.lines.push_back("step " + std::to_string(delaySeconds).substr(0, 3));
    steps.emplace_back(delaySeconds, std::move(step));
  }
  // Runs the pending steps in order (steps they add run too).
  void runSteps() {
    while (!steps.empty()) {
      auto step = std::move(steps.front().second);
      steps.pop_front();
      step();
    }
  }
};

// Makes `scene` the one every board reports to, for the life of the object.
class ScopedBoardScene {
 public:
  explicit ScopedBoardScene(BoardScene* scene) : previous_(setBoardSceneLookup([scene] { return scene; })) {}
  ~ScopedBoardScene() { setBoardSceneLookup(std::move(previous_)); }

 private:
  BoardSceneLookup previous_;
};

}  // namespace boardtest
