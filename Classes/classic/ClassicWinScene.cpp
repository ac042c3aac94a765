// ClassicWinScene.cpp - the level-cleared scene: the fireworks sound, the background and the screen.
#include "classic/ClassicWinScene.h"

#include "classic/ClassicEndScreenLayer.h"
#include "classic/ClassicScreenEffects.h"
#include "manager/SoundManager.h"

// Passes the cleared level's numbers on to a ClassicEndScreenLayer and surrounds it with a sound
// and a faint background. The sound starts in init and is stopped in onExit, which silences the
// other sound effects as well.
ClassicWinScene* ClassicWinScene::createScene(int level, int stars, long score, long bonus) {
  auto* scene = new (std::nothrow) ClassicWinScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init(level, stars, score, bonus));
}

bool ClassicWinScene::init(int level, int stars, long score, long bonus) {
  if (!BaseScene::init("ClassicWinScene", true)) return false;
  SoundManager::playFireworksEffect();
  if (engine::Sprite* background = ClassicScreenEffects::frameSprite("menu_background_02.png")) {
    background->setPosition(visibleOrigin.x + visibleSize.width / 2,
                            visibleOrigin.y + visibleSize.height / 2);
    // 38 of 255 is about 15 percent opacity.
    background->setOpacity(38);
    addChild(background, 0);
  }
  // Both children have z order 0, so the layer must be added after the background to be drawn over
  // it.
  if (ClassicEndScreenLayer* layer = ClassicEndScreenLayer::createLayer(level, stars, score, bonus)) {
    addChild(layer, 0);
  }
  return true;
}

void ClassicWinScene::onExit() {
  BaseScene::onExit();
  // Ends the looping fireworks.
  SoundManager::stopAllSoundEffects();
}

void ClassicWinScene::onBack(engine::Ref*) {}
