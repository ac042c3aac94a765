// RichTextBoldLookTest.cpp - rich text drawn by the window host: a <b> piece is visibly heavier than
// the same text without it, in the game's TrueType faces (bold already, or with a bold sibling) and
// in a system face. The frame is kept as looks/rich_text_bold.png.
#include <string>

#include "LookFixture.h"
#include "engine/text/FontMetrics.h"
#include "engine/ui/RichText.h"

namespace {

using RichTextBoldLookTest = WindowLookTest;

TEST_F(RichTextBoldLookTest, ABoldPieceIsHeavierThanThePlainText) {
  EXPECT_EQ(engine::FontMetricsCache::boldSiblingOf("fonts/tahoma.ttf"), "fonts/tahomabd.ttf");
  EXPECT_EQ(engine::FontMetricsCache::boldSiblingOf("fonts/tahomabd.ttf"), "") << "bold already";

  engine::Scene* scene = engine::Scene::create();
  scene->addChild(engine::LayerColor::create(engine::Color4B(255, 248, 225, 255)));
  run(scene);
  struct Case {
    const char* face;
    const char* why;
  };
  const Case kCases[] = {
      {"fonts/UVNNhanNang.ttf", "the message popup's face, bold already: drawn heavier"},
      {"fonts/tahomabd.ttf", "the about text's face, bold already: drawn heavier"},
      {"fonts/tahoma.ttf", "its bold sibling"},
      {"Arial", "a system face: its bold Liberation face"},
  };
  // Rows go down the window 90 units apart, at 820, 730, 640 and 550 for the four cases.
  float y = 820;
  std::vector<std::pair<engine::Node*, engine::Node*>> pairs;
  for (const Case& c : kCases) {
    // Captures by reference, so each call must run within its own loop turn, while c and y still
    // belong to that row.
    auto make = [&](bool bold, float x) {
      const std::string open = std::string("<font face='") + c.face + "' size='26' color='#4a2c14'>";
      engine::ui::RichText* text = engine::ui::RichText::createWithXML(
          open + (bold ? "<b>Trợ giúp / Support</b>" : "Trợ giúp / Support") + "</font>");
      EXPECT_NE(text, nullptr) << c.face;
      // A lambda that returns a value cannot use ASSERT_NE, so a failed parse is passed on as null
      // and stops the test in the measuring loop. The casts give both returns one type.
      if (text == nullptr) return static_cast<engine::Node*>(nullptr);
      // Anchored at the left edge, so a wider bold text grows rightwards from x.
      text->setAnchorPoint(engine::Vec2(0, 0.5f));
      text->setPosition(engine::Vec2(x, y));
      scene->addChild(text);
      return static_cast<engine::Node*>(text);
    };
    // Plain first, bold second; pairs stays in step with kCases, which the loop below indexes
    // alike.
    pairs.emplace_back(make(false, 80), make(true, 700));
    y -= 90;
  }
  step(0.1);
  keep("rich_text_bold");
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(std::string(kCases[i].face) + ": " + kCases[i].why);
    ASSERT_NE(pairs[i].first, nullptr);
    ASSERT_NE(pairs[i].second, nullptr);
    // Six units of margin on every side, so a 100 x 30 box is searched as 112 x 42 and strokes
    // spilling past the node's box still count.
    auto around = [](engine::Node* node) {
      const engine::Rect box = worldBox(node);
      return engine::Rect(box.getMinX() - 6, box.getMinY() - 6, box.size.width + 12, box.size.height + 12);
    };
    const Ink plain = inkOf(pairs[i].first, around(pairs[i].first));
    const Ink bold = inkOf(pairs[i].second, around(pairs[i].second));
    // Without this floor, two blank texts would pass the ratio below, as 0 >= 0.
    ASSERT_GT(plain.pixels, 500) << "the plain text shows";
    // With 1000 plain pixels, the bold text needs at least 1120.
    EXPECT_GE(bold.pixels, plain.pixels * 1.12) << bold.pixels << " bold pixels against " << plain.pixels;
    // Keeps larger letters from passing as heavier ones.
    EXPECT_LE(bold.box.size.height, plain.box.size.height + 3) << "the same size of letters";
  }
}

}  // namespace
