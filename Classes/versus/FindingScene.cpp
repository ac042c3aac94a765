// FindingScene.cpp - the opponent search's scene set-up.
#include "versus/FindingScene.h"

bool FindingScene::init() { return BaseScene::init(kSceneName, true); }

void FindingScene::onBack(engine::Ref* /*sender*/) {}
