// ClassicLevelTest.h - the level scene's tests' fixture: a level started from the stored level, the
// wait until the support items show, and taps on the scene's nodes.
#pragma once

#include "ClassicScreenTest.h"
#include "classic/ClassicGameScene.h"
#include "engine/scene/EventDispatcher.h"

namespace classictest {

class ClassicLevelTest : public ClassicScreenTest {
 protected:
  ClassicGameScene* startLevel(int level, bool tutorialDone = true) {
    UserManager::getInstance()->setCurrentLevel(level);
    engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, tutorialDone);
    run(ClassicGameScene::createScene());
    return running<ClassicGameScene>();
  }
  // The items show and the timer takes its first steps.
  static void waitForPlay() {
    ASSERT_TRUE(stepUntil([] { return shown(ClassicGameScene::kHintButton); }, 10.0));
    step(0.1);
  }
  static engine::Node* item(ClassicGameScene* scene, const char* name) { return scene->getChildByName(name); }
  static bool tapNode(engine::Node* node) {
    return node != nullptr && tapAt(engine::EventDispatcher::worldCenterOf(node));
  }
};

}  // namespace classictest
