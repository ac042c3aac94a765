// ClassicGameScene.cpp - the classic scene's side of the board protocol.
#include "classic/ClassicGameScene.h"

#include "board/AnimalTypes.h"

namespace {

constexpr int kBoardHeight = 8;
constexpr int kLastLevel = 84;

}  // namespace

ClassicGameScene::~ClassicGameScene() = default;

bool ClassicGameScene::init() { return BaseScene::init(kSceneName, true); }

void ClassicGameScene::onBack(engine::Ref* /*sender*/) {}

void ClassicGameScene::createGameBoard(int level, int columns) {
  gameBoard = std::make_unique<GameBoard>(kAnimalTypeCount, columns + 2, kBoardHeight, level, false);
}

void ClassicGameScene::clickAction(int cell) {
  if (cell < 1 || !gameBoard) return;
  ZunkelObject* zunkel = gameBoard->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  zunkel->selected = !zunkel->selected;
  gameBoard->setClick(cell, zunkel->selected);
}

void ClassicGameScene::eatZunk(int cell) {
  if (cell < 1 || !gameBoard) return;
  gameBoard->removeZunkAndBreakWood(cell);
}

void ClassicGameScene::refeshGame() {}

void ClassicGameScene::drawLines(int, ZunkelPoint, ZunkelPoint, ZunkelPoint, ZunkelPoint) {}

void ClassicGameScene::handelUIObject(HANDLE_STYLE style, int a, int b, const std::vector<int>&) {
  switch (style) {
    case HANDLE_CLICK:
      clickAction(a);
      clickAction(b);
      break;
    case HANDLE_EAT:
      eatZunk(a);
      eatZunk(b);
      break;
    case HANDLE_REFRESH:
      refeshGame();
      break;
    case HANDLE_UPDATE:
    case HANDLE_NEW_LEVEL:
      break;
  }
}

void ClassicGameScene::winLevel(int) {}

void ClassicGameScene::endGame(int level) {
  if (level == kLastLevel) {
    stopAllActions();
    winLevel(kLastLevel);
  }
}
