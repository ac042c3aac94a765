// GameScene.cpp - the versus scene's side of the board protocol, for both boards.
#include "versus/GameScene.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "manager/GameManager.h"

namespace {

constexpr int kTypeCount = 41;
constexpr int kBoardWidth = 12;
constexpr int kBoardHeight = 8;
const char* const kOpponentTickKey = "startGameSchedule";

}  // namespace

GameScene::~GameScene() = default;

bool GameScene::init() {
  if (!engine::Scene::init()) return false;
  GameManager::getInstance()->setCurrentScene(this);
  return true;
}

void GameScene::createGameBoard(int level, bool isAI) {
  std::unique_ptr<GameBoard>& side = isAI ? aiBoard : userBoard;
  side = std::make_unique<GameBoard>(kTypeCount, kBoardWidth, kBoardHeight, level, isAI);
}

void GameScene::clickAction(int cell, bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  ZunkelObject* zunkel = board->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  zunkel->selected = !zunkel->selected;
  board->setClick(cell, zunkel->selected);
}

void GameScene::eatZunk(int cell, bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (cell < 1 || board == nullptr) return;
  ZunkelObject* zunkel = board->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  const int width = board->getWidth();
  for (int neighbour : {cell - width, cell + width, cell - 1, cell + 1}) {
    if (!board->isPlayfield(neighbour)) continue;
    ZunkelObject* wood = board->getAtPosGameboard(neighbour);
    if (!wood->alive || wood->type != board->getWoodType()) continue;
    wood->alive = false;
    board->removeZunkInPosAndTypeList(neighbour);
  }
  zunkel->alive = false;
}

void GameScene::refeshGame(bool) {}

void GameScene::actionWhenUseHintItem(engine::Node*, bool) {}

void GameScene::updateUIWhenSupportItemOfAIChanged(bool, bool, bool) {}

void GameScene::drawLines(bool, int, ZunkelPoint, ZunkelPoint, ZunkelPoint, ZunkelPoint) {}

void GameScene::handelUIObject(HANDLE_STYLE style, bool isAI, int a, int b, const std::vector<int>&) {
  switch (style) {
    case HANDLE_CLICK:
      clickAction(a, isAI);
      clickAction(b, isAI);
      break;
    case HANDLE_EAT:
      eatZunk(a, isAI);
      eatZunk(b, isAI);
      break;
    case HANDLE_REFRESH:
      refeshGame(isAI);
      break;
    case HANDLE_UPDATE:
    case HANDLE_NEW_LEVEL:
      break;
  }
}

void GameScene::endGame(int, bool isAI) {
  unschedule(kOpponentTickKey);
  (isAI ? aiFinished : userFinished) = true;
}

void GameScene::nextLevelGame(bool isAI) {
  GameBoard* old = getGameBoard(isAI);
  if (old == nullptr) return;
  if (isAI) unschedule(kOpponentTickKey);
  createGameBoard(old->getLevel(), isAI);
}

void GameScene::unscheduleBoardCallback(const std::string& key) { unschedule(key); }

void GameScene::runBoardStep(float delaySeconds, std::function<void()> step) {
  runAction(engine::Sequence::create(engine::DelayTime::create(delaySeconds),
                                     engine::CallFunc::create(std::move(step)), nullptr));
}
