// SoloResultScene.cpp - the result's set-up: the one settlement of the match, its analytics, the panel.
#include "versus/SoloResultScene.h"

#include <new>

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"

// Builds the scene that ends a versus match. createScene passes its arguments to init, which
// settles the stake, logs the outcome and hands the finished settlement to the panel, so the panel
// has only amounts to show. The settlement happens during set-up, so creating a second scene for
// the same match would settle again.
SoloResultScene* SoloResultScene::createScene(E_RESULT result, int userScore, int aiScore, GAME_MODE mode,
                                              int aiLevel, int userLevel) {
  SoloResultScene* scene = new (std::nothrow) SoloResultScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init(result, userScore, aiScore, mode, aiLevel, userLevel));
}

bool SoloResultScene::init(E_RESULT result, int userScore, int aiScore, GAME_MODE mode, int aiLevel,
                           int userLevel) {
  if (!BaseScene::init(kSceneName, true)) return false;
  const engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  if (engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("menu_background_02.png")) {
    background->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
    // 38 of 255 is about 15 percent, so the picture stays faint behind the panel.
    background->setOpacity(38);
    addChild(background);
  }

  const bool won = result == WIN;
  // Read before settle runs, so the logged bet_money is the stake as it stood before the
  // settlement.
  const std::string stakeText = HelperManager::convertMoneyIntToStringKMB(MatchStake::atRisk());
  // The one place a match is counted and its stake settled: one user-file write, then the database.
  const MatchStake::Settlement settlement = MatchStake::settle(won);
  if (won) SoundManager::playFireworksEffect();
  // Levels arrive 0-based and are logged from 1: level 4 is logged as 5, and -1, a side without a
  // board, as 0.
  EventLoggerManager::getInstance()->logEvent(won ? "solo_end_game_win" : "solo_end_game_lost",
                                              {{"game_mode", services::Variant(gameModeEventName(mode))},
                                               {"current_AI_level", services::Variant(aiLevel + 1)},
                                               {"current_user_level", services::Variant(userLevel + 1)},
                                               {"bet_money", services::Variant(stakeText)}});

  // The scene and the panel each declare their own E_RESULT, so the outcome is mapped by name
  // rather than cast.
  SoloResultLayer* panel = SoloResultLayer::createLayer(won ? SoloResultLayer::WIN : SoloResultLayer::LOSE,
                                                        userScore, aiScore, mode, settlement);
  // The stake is already settled at this point, so a panel that could not be made does not fail
  // the scene.
  if (panel != nullptr) {
    panel->setName(kResultLayer);
    addChild(panel, 1000);
  }
  return true;
}

void SoloResultScene::onExit() {
  // The stop that follows is not limited to the fireworks: it ends the other sound effects too.
  BaseScene::onExit();
  SoundManager::stopAllSoundEffects();
}
