// UiTest.h - the toolkit's test fixture: a fresh Director on the headless renderer, a temporary
// writable folder with the packaged profile, texts in English, the frames of the game's sheets as
// placeholders of their listed sizes, a switchable network answer, and player-like helpers.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/JavaBridge.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "manager/EventLoggerManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "services/analytics/Analytics.h"
#include "services/app/App.h"

namespace uitest {

inline constexpr float kFrame = 1.0f / 60.0f;

// Every frame the sheets under Resources/art/sheets list, as a placeholder of its listed size.
inline int addSheetFramesAsPlaceholders() {
  int added = 0;
  const std::filesystem::path dir = std::filesystem::path(VOQ_SOURCE_DIR) / "Resources/art/sheets";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (!doc.IsObject() || !doc.HasMember("frames")) continue;
    for (const auto& frame : doc["frames"].GetObject()) {
      const float w = frame.value["size"][0].GetFloat();
      const float h = frame.value["size"][1].GetFloat();
      const std::string name = frame.name.GetString();
      auto texture = engine::Texture2D::createPlaceholder(w, h, name);
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(
          engine::SpriteFrame::create(texture, engine::Rect(0, 0, w, h)), name);
      ++added;
    }
  }
  return added;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::getInstance()->resetForTests();
    std::string tmpl = (std::filesystem::temp_directory_path() / "ui-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
    files->setWritablePath(root_.string());
    UserManager::getInstance()->init();
    LanguageManager::getInstance()->setCurrentLanguage("en");
    LanguageManager::getInstance()->loadLanguageFile();
    engine::AudioEngine::setBackend(nullptr);
    services::analytics::clearRecorded();
    EventLoggerManager::getInstance()->init();
    addSheetFramesAsPlaceholders();
    setNetwork(true);
  }
  void TearDown() override {
    engine::Director::getInstance()->resetForTests();
    engine::JniHelper::clearDesktopMethods();
    engine::AnimationCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::AudioEngine::setBackend(nullptr);
    services::analytics::Terminate();
    delete services::App::GetInstance();
    services::analytics::clearRecorded();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // What the Java part's isNetworkAvailable answers from now on.
  void setNetwork(bool available) {
    engine::JniHelper::registerDesktopMethod(
        JavaBridge::kAppActivityClass, "isNetworkAvailable", JavaBridge::kIsNetworkAvailableSignature,
        [available](const std::vector<std::string>&) -> engine::JavaValue { return available; });
  }

  // A plain running scene to add layers to.
  engine::Scene* runPlainScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    step(0);
    return scene;
  }
  template <class T>
  T* show() {
    T* scene = T::create();
    if (scene == nullptr) return nullptr;
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr)
      director->runWithScene(scene);
    else
      director->replaceScene(scene);
    step(0);
    return scene;
  }

  void step(float seconds) {
    engine::Director* director = engine::Director::getInstance();
    if (seconds <= 0) {
      director->mainLoop(0.0f);
      return;
    }
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) director->mainLoop(kFrame);
  }

  static engine::Vec2 worldCentre(const engine::Node* node) {
    return node->convertToWorldSpace(
        engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
  }
  // A touch pressed and released at a world point; true when someone took it.
  bool tapAt(const engine::Vec2& point) {
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    const bool taken = events->dispatchTouch(engine::EventDispatcher::TouchPhase::BEGAN, point);
    events->dispatchTouch(engine::EventDispatcher::TouchPhase::ENDED, point);
    return taken;
  }
  bool tap(const engine::Node* node) { return node != nullptr && tapAt(worldCentre(node)); }
  // The named node under the running scene (depth first).
  engine::Node* find(const std::string& name) const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene == nullptr ? nullptr : scene->getDescendantByName(name);
  }
  bool shown(const engine::Node* node) const { return node != nullptr && node->isVisibleOnScreen(); }

  static std::vector<std::string> effectsPlayed() {
    std::vector<std::string> out;
    for (const engine::AudioCall& call : engine::AudioEngine::getRecorder()->calls())
      if (call.op == "playEffect") out.push_back(call.path);
    return out;
  }
  static std::vector<std::string> eventsLogged() {
    std::vector<std::string> out;
    for (const auto& record : services::analytics::recorded())
      if (record.kind == services::analytics::Record::kEvent) out.push_back(record.name);
    return out;
  }

  std::filesystem::path root_;
};

}  // namespace uitest
