// ShopTestSupport.h - what the shop, settings and ad-layer tests share: the toolkit fixture with a
// running scene to open popups on, screens of each refresh type that record what they were asked,
// and reads of the stored user file.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "manager/UserManager.h"
#include "tests/ui/UiTest.h"
#include "versus/GameScene.h"

namespace shoptest {

// A versus scene that notes the refreshes it was asked for.
class RecordingGameScene : public GameScene {
 public:
  static RecordingGameScene* create() {
    auto* scene = new (std::nothrow) RecordingGameScene();
    return engine::initOrNull(scene, scene != nullptr && scene->init());
  }
  void updateUIWhenLanguageChanged() override { calls.push_back("language"); }
  void updateUIWhenTileSetChanged() override { calls.push_back("tileSet"); }
  void updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool third) override {
    calls.push_back(std::string("items ") + (hint ? "1" : "0") + (shuffle ? "1" : "0") + (third ? "1" : "0"));
  }
  std::vector<std::string> calls;
};

// The stored user file's "user" object, read back as the game would read it.
inline rapidjson::Document storedUser() { return UserManager::getInstance()->loadUserData(); }

inline bool storedSetting(const char* key) {
  const rapidjson::Document doc = storedUser();
  const auto& settings = doc["user"]["gameSettings"];
  return settings.HasMember(key) && settings[key].GetBool();
}

inline int storedTileSet() {
  const rapidjson::Document doc = storedUser();
  return doc["user"]["gameSettings"]["tileSetType"].GetInt();
}

// The sprite shows the frame of that name.
inline bool showsFrame(const engine::Node* node, const std::string& frame) {
  const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
  engine::SpriteFrame* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
  return sprite != nullptr && wanted != nullptr && sprite->isFrameDisplayed(wanted);
}

class ShopTest : public uitest::UiTest {
 protected:
  // Runs `scene` (or a plain one), then makes the layer with `make` and adds it at `z` (actions wait
  // until their node is on stage), then lets its entrance play for `settle` seconds.
  template <class Make>
  auto open(Make make, engine::Scene* scene = nullptr, int z = 7, double settle = 0.5) -> decltype(make()) {
    if (scene == nullptr) {
      scene = runPlainScene();
    } else {
      engine::Director::getInstance()->runWithScene(scene);
      step(uitest::kFrame);
    }
    auto* layer = make();
    if (layer == nullptr) {
      ADD_FAILURE() << "the layer's factory failed";
      return nullptr;
    }
    scene->addChild(layer, z);
    step(settle);
    return layer;
  }
  int clickCount() const {
    int n = 0;
    for (const std::string& path : effectsPlayed()) n += path == "sound/click.mp3";
    return n;
  }
};

}  // namespace shoptest
