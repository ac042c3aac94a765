// TextMetricsLookTest.cpp - text laid out with the metrics of the face its letters are drawn in: the
// stake popup's headings and button titles (the default system face) are spaced as the face spaces
// them, not in typewriter slots, and their ink fills the width laid out for them; rich text in a
// system face is as wide as its letters. The frames are kept as looks/text_metrics_*.png.
#include <functional>
#include <string>
#include <vector>

#include "LookFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichText.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "versus/BetMoneyPopup.h"

namespace {

class TextMetricsLookTest : public WindowLookTest {
 protected:
  static engine::Rect around(engine::Node* node) {
    const engine::Rect box = worldBox(node);
    return engine::Rect(box.getMinX() - 12, box.getMinY() - 8, box.size.width + 24, box.size.height + 16);
  }

  static BetMoneyPopup* shownPopup() {
    BetMoneyPopup* found = nullptr;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
      if (auto* popup = dynamic_cast<BetMoneyPopup*>(node)) found = popup;
      for (engine::Node* child : node->getChildren()) walk(child);
    };
    if (running() != nullptr) walk(running());
    return found;
  }

  // The centres of the ink of a label's letters, word by word (a blank starts a new word).
  std::vector<std::vector<float>> letterCentres(engine::Label* label) {
    std::vector<std::vector<float>> words(1);
    const engine::Rect area = around(label);
    for (int i = 0; i < label->getStringLength(); ++i) {
      engine::LabelLetter* letter = label->getLetter(i);
      if (letter == nullptr) {
        if (!words.back().empty()) words.emplace_back();
        continue;
      }
      const Ink ink = inkOf(letter, area);
      if (ink.pixels > 0) words.back().push_back(ink.box.getMidX());
    }
    return words;
  }
};

// Pitches of a fixed face are one width; a proportional face's differ from letter to letter.
float pitchSpread(const std::vector<std::vector<float>>& words) {
  float low = 1e9f, high = -1e9f;
  for (const auto& word : words)
    for (size_t i = 1; i < word.size(); ++i) {
      low = std::min(low, word[i] - word[i - 1]);
      high = std::max(high, word[i] - word[i - 1]);
    }
  return high - low;
}

TEST_F(TextMetricsLookTest, TheStakePopupsTitlesAreSpacedByTheirFace) {
  UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no renaming popup
  UserManager::getInstance()->setMoney(10'000'000, UserManager::SAVE_LOCAL);
  run(MainMenuScene::createScene());
  step(0.5);
  ASSERT_TRUE(tap(MainMenuScene::kModeButtonNames[1]));  // a versus mode: the stake popup
  step(1.0);
  BetMoneyPopup* popup = shownPopup();
  ASSERT_NE(popup, nullptr);
  keep("text_metrics_stake_popup");

  std::vector<engine::ui::Button*> titled;
  std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
    auto* button = dynamic_cast<engine::ui::Button*>(node);
    if (button != nullptr && button->getTitleLabel() != nullptr && !button->getTitleText().empty())
      titled.push_back(button);
    for (engine::Node* child : node->getChildren()) walk(child);
  };
  walk(popup);
  ASSERT_EQ(titled.size(), 4u) << "Default, Custom, Next, Quick find";
  for (engine::ui::Button* button : titled) {
    engine::Label* title = button->getTitleLabel();
    SCOPED_TRACE(title->getString());
    const Ink ink = inkOf(title, around(title));
    ASSERT_GT(ink.pixels, 100) << "the title shows";
    EXPECT_NEAR(ink.box.size.width, worldBox(title).size.width, 4.0f)
        << "ink " << boxText(ink.box) << ", laid out " << boxText(worldBox(title));
    EXPECT_GE(pitchSpread(letterCentres(title)), 3.0f) << "letters in the face's own advances";
  }
}

TEST_F(TextMetricsLookTest, RichTextInASystemFaceIsAsWideAsItsLetters) {
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(engine::LayerColor::create(engine::Color4B(255, 248, 225, 255)));
  run(scene);
  const char* const kFaces[] = {"Arial", "Times New Roman", ""};
  std::vector<engine::ui::RichText*> texts;
  float y = 700;
  for (const char* face : kFaces) {
    auto* text = engine::ui::RichText::create();
    ASSERT_NE(text, nullptr);
    text->pushBackElement(
        engine::ui::RichElementText::create(1, engine::Color3B(74, 44, 20), 255, "Quick find / Tìm nhanh", face, 26));
    text->setAnchorPoint(engine::Vec2(0, 0.5f));
    text->setPosition(engine::Vec2(100, y));
    scene->addChild(text);
    texts.push_back(text);
    y -= 120;
  }
  step(0.1);
  keep("text_metrics_rich_text");
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(std::string("face '") + kFaces[i] + "'");
    const Ink ink = inkOf(texts[i], around(texts[i]));
    ASSERT_GT(ink.pixels, 300) << "the text shows";
    EXPECT_NEAR(ink.box.size.width, worldBox(texts[i]).size.width, 4.0f)
        << "ink " << boxText(ink.box) << ", laid out " << boxText(worldBox(texts[i]));
  }
}

}  // namespace
