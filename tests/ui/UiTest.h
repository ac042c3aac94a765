// UiTest.h - the toolkit's tests on the screen fixture: texts in English, the frames of the game's
// sheets as placeholders of their listed sizes, and what the tests read back (sounds, analytics).
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "manager/EventLoggerManager.h"
#include "manager/LanguageManager.h"
#include "services/analytics/Analytics.h"
#include "services/app/App.h"
#include "support/ScreenTest.h"

namespace uitest {

// Prepares the engine's shared managers for a test of the toolkit and gives the tests short ways
// to tap nodes and read back sounds and events. Setup runs the base fixture first, then sets the
// language, empties the records and fills the frame cache, so widgets must be created after it.
// Teardown destroys the caches again, because they are process-wide and would otherwise carry over
// into the next test.
inline constexpr float kFrame = testsupport::kFrameSeconds;

// Every frame the sheets under Resources/art/sheets list, as a placeholder of its listed size.
inline int addSheetFramesAsPlaceholders() {
  int added = 0;
  const std::filesystem::path dir = std::filesystem::path(VOQ_SOURCE_DIR) / "Resources/art/sheets";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // The folder may hold other files beside the lists; only the lists are parsed.
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    // A text that fails to parse leaves a null document, which is skipped here. IsObject() has to
    // come first, since HasMember() asserts on anything else.
    if (!doc.IsObject() || !doc.HasMember("frames")) continue;
    for (const auto& frame : doc["frames"].GetObject()) {
      const float w = frame.value["size"][0].GetFloat();
      const float h = frame.value["size"][1].GetFloat();
      const std::string name = frame.name.GetString();
      auto texture = engine::Texture2D::createPlaceholder(w, h, name);
      // Each frame gets a texture of its own, so its rectangle starts at 0, 0 and not at its place
      // in the sheet.
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(
          engine::SpriteFrame::create(texture, engine::Rect(0, 0, w, h)), name);
      // Counts listings, so a name found in two sheets counts twice.
      ++added;
    }
  }
  return added;
}

// The screen fixture, plus what the toolkit's tests read: the sheets' frames, sounds and analytics.
class UiTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    LanguageManager::getInstance()->setCurrentLanguage("en");
    engine::AudioEngine::setBackend(nullptr);
    // Emptied before the logger starts, so anything init() records stays in the list.
    services::analytics::clearRecorded();
    EventLoggerManager::getInstance()->init();
    addSheetFramesAsPlaceholders();
  }
  void TearDown() override {
    ScreenTest::TearDown();
    engine::AnimationCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::AudioEngine::setBackend(nullptr);
    services::analytics::Terminate();
    delete services::App::GetInstance();
    // Repeated last, so that records made while shutting down do not reach the next test.
    services::analytics::clearRecorded();
  }

  using SceneDriver::shown;
  using SceneDriver::tap;

  // A plain running scene to add layers to.
  engine::Scene* runPlainScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    // One frame lets the Director take the scene in before a test adds to it.
    step(kFrame);
    return scene;
  }

  // The centre is taken in the node's own coordinates, (50, 20) for a 100 by 40 node, and then
  // converted, so the scales and positions of its parents count.
  static engine::Vec2 worldCentre(const engine::Node* node) {
    return node->convertToWorldSpace(
        engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
  }
  // A missing node gives false instead of a crash. This overload would hide the base's versions by
  // name without the using lines above.
  static bool tap(const engine::Node* node) { return node != nullptr && tapAt(worldCentre(node)); }
  static bool shown(const engine::Node* node) { return node != nullptr && node->isVisibleOnScreen(); }

  // Paths in the order of the calls, repeats included; music and other operations are left out.
  static std::vector<std::string> effectsPlayed() {
    std::vector<std::string> out;
    for (const engine::AudioCall& call : engine::AudioEngine::getRecorder()->calls())
      if (call.op == "playEffect") out.push_back(call.path);
    return out;
  }
  // Only event records count; other kinds of record are passed over.
  static std::vector<std::string> eventsLogged() {
    std::vector<std::string> out;
    for (const auto& record : services::analytics::recorded())
      if (record.kind == services::analytics::Record::kEvent) out.push_back(record.name);
    return out;
  }
};

}  // namespace uitest
