// AboutLayerTest.cpp - the about popup with the packaged text, a long and a short text, and none at all.
#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "manager/EncryptManager.h"
#include "menus/AboutLayer.h"
#include "tests/ui/UiTest.h"
#include "ui/PopupPanel.h"
#include "utils/HexToBinary.h"

namespace {

// Opens the about popup on a plain scene and checks its text, its scrolling and its closing.
// useAboutText has to run before open, because it changes the search paths the popup's text is
// found through; a test that skips it gets the packaged text. scrollOf then digs out the scroll
// view, and dragUp feeds it touches and measures the shift. Tests that loop over several texts
// remove or close each popup before the next one opens, so that lookups and touches meet a single
// popup.
class AboutLayerTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
  }

  // Puts `markup` (or, with null, no file at all) in front of the packaged about text.
  void useAboutText(const char* markup) {
    const std::filesystem::path dir = writableDir() / "about";
    // Existing folders are no error here, so a test may call this helper more than once.
    std::filesystem::create_directories(dir / "config");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    if (markup != nullptr) {
      const engine::Settings& s = engine::settings();
      // A failed ASSERT leaves only this helper, before the search paths change; the calling test
      // would carry on with the old text.
      ASSERT_TRUE(EncryptManager::getInstance()->encryptText(markup, (dir / AboutLayer::kAboutFile).string(),
                                                             hexToBinary(s.dataFileKey),
                                                             hexToBinary(s.dataFileIV)));
      // First place in the list makes this file win over the packaged one, while the old paths
      // stay behind it for everything else.
      paths.insert(paths.begin(), dir.string());
    } else {
      paths.clear();  // the fixture's sheets are in memory; no file can be found
    }
    files->setSearchPaths(paths);
  }

  // Returns null without touching the scene when no layer could be created, so callers assert on
  // the result before they use it.
  AboutLayer* open() {
    AboutLayer* about = AboutLayer::createLayer();
    if (about == nullptr) return nullptr;
    scene->addChild(about, AboutLayer::kMenuZOrder);
    step(0.5);
    return about;
  }

  // Null stands for three cases: no inner panel, no child of that name, or a child of another
  // type. The test without a readable text relies on it to see that no scroll view was built.
  static engine::ui::ScrollView* scrollOf(AboutLayer* about) {
    engine::Node* inner = PopupPanel::find(about, AboutLayer::kInnerPanel);
    return inner == nullptr
               ? nullptr
               : dynamic_cast<engine::ui::ScrollView*>(inner->getChildByName(AboutLayer::kScrollView));
  }

  // Drags up across the scroll view; how far its text moved.
  float dragUp(engine::ui::ScrollView* scroll) {
    const engine::Vec2 from = worldCentre(scroll);
    const float before = scroll->getInnerContainerPosition().y;
    touch(engine::EventDispatcher::TouchPhase::BEGAN, from);
    // Each offset counts from the starting point, not from the last touch: 10, 20 and so on up to
    // 100. The release below is at 100 too, so it adds no movement of its own.
    for (int i = 1; i <= 10; ++i) {
      touch(engine::EventDispatcher::TouchPhase::MOVED, from + engine::Vec2(0, 10.0f * i));
      step(uitest::kFrame);
    }
    touch(engine::EventDispatcher::TouchPhase::ENDED, from + engine::Vec2(0, 100));
    // Read right after the release with no further frame, so a later glide of the text is not
    // counted.
    return scroll->getInnerContainerPosition().y - before;
  }

  engine::Scene* scene = nullptr;
};

TEST_F(AboutLayerTest, ThePackagedTextShowsInTheScrollView) {
  AboutLayer* about = open();
  ASSERT_NE(about, nullptr);
  engine::ui::ScrollView* scroll = scrollOf(about);
  ASSERT_NE(scroll, nullptr);
  auto* text = dynamic_cast<engine::ui::RichText*>(
      scroll->getInnerContainer()->getChildByName(AboutLayer::kAboutText));
  ASSERT_NE(text, nullptr);
  // rfind with position 0 can match at the very start only, which makes this a test for a prefix;
  // any other text gives npos.
  EXPECT_EQ(text->getPlainText().rfind("VOQ Connect", 0), 0u) << "the heading names the game";
  EXPECT_FLOAT_EQ(text->getContentSize().width, AboutLayer::kTextWidthShare * PopupPanel::kInnerWidth);
  EXPECT_EQ(scroll->getDirection(), engine::ui::ScrollView::Direction::VERTICAL);
  EXPECT_TRUE(shown(scroll));
}

TEST_F(AboutLayerTest, ALongTextScrollsVerticallyAShortOneDoesNot) {
  std::string longText = "<font size='24'>";
  for (int i = 0; i < 60; ++i) longText += "Line " + std::to_string(i) + "<br/>";
  longText += "</font>";
  struct Case {
    const char* name;
    std::string markup;
    bool scrolls;
  };
  // Sixty lines against a single one, so that the two cases fall clearly on either side of the
  // view's height.
  const Case kCases[] = {{"long", longText, true}, {"short", "<font size='24'>One line</font>", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    useAboutText(c.markup.c_str());
    AboutLayer* about = open();
    ASSERT_NE(about, nullptr);
    engine::ui::ScrollView* scroll = scrollOf(about);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getInnerContainerSize().height > scroll->getContentSize().height, c.scrolls);
    // Equal widths leave nothing to scroll sideways.
    EXPECT_EQ(scroll->getInnerContainerSize().width, scroll->getContentSize().width);
    // The finger travels 100 units; a text that fits may shift by 1 unit at most.
    EXPECT_EQ(dragUp(scroll) > 1.0f, c.scrolls);
    about->removeFromParent();
  }
}

// Every drawn letter and picture of the text must lie inside the scrolled area and clear of its edges,
// where the inner panel's border and corners would cover them, so that each line can be brought into
// view and read; checked for the packaged text and for one whose last line has a bigger font.
TEST_F(AboutLayerTest, EveryLineOfTheTextCanBeScrolledIntoView) {
  // The last line is twice the size of the others and ends in letters that reach below the
  // baseline, which makes it the hardest one to keep clear of the bottom edge.
  std::string tallEnd = "<font size='20'>";
  for (int i = 0; i < 20; ++i) tallEnd += "Line " + std::to_string(i) + "<br/>";
  tallEnd += "</font><font size='40'><b>Last line gjpqy</b></font>";
  const std::string kCases[] = {"", tallEnd};
  for (const std::string& markup : kCases) {
    SCOPED_TRACE(markup.empty() ? "packaged" : "big last line");
    // The packaged case comes first and leaves the search paths alone; once useAboutText has run,
    // its text stays in front for the rest of the test.
    if (!markup.empty()) useAboutText(markup.c_str());
    AboutLayer* about = open();
    ASSERT_NE(about, nullptr);
    engine::ui::ScrollView* scroll = scrollOf(about);
    ASSERT_NE(scroll, nullptr);
    engine::Node* inner = scroll->getInnerContainer();
    auto* text = dynamic_cast<engine::ui::RichText*>(inner->getChildByName(AboutLayer::kAboutText));
    ASSERT_NE(text, nullptr);
    // Without pieces the loop below would leave both extremes at their starting values, and the
    // edge checks would pass on nothing.
    ASSERT_FALSE(text->getProtectedChildren().empty());
    const float innerHeight = scroll->getInnerContainerSize().height;
    // Each extreme starts at the opposite edge, so that the pieces inside the area pull it to its
    // real value.
    float lowest = innerHeight, highest = 0;
    for (engine::Node* piece : text->getProtectedChildren()) {
      const engine::Rect box = piece->getBoundingBox();
      // A piece's box is in the text's own space; going through world space brings it into the
      // scrolled container, where innerHeight is measured.
      lowest = std::min(lowest, inner->convertToNodeSpace(text->convertToWorldSpace(box.origin)).y);
      highest = std::max(highest, inner->convertToNodeSpace(text->convertToWorldSpace(
                                                                box.origin + engine::Vec2(0, box.size.height)))
                                      .y);
    }
    EXPECT_GE(lowest, AboutLayer::kTextEdgeGap - 0.5f) << "the last line reaches the bottom edge";
    EXPECT_LE(highest, innerHeight - AboutLayer::kTextEdgeGap + 0.5f) << "the first line reaches the top edge";
    about->removeFromParent();
  }
}

TEST_F(AboutLayerTest, WithoutAReadableTextThePanelStillOpensAndCloses) {
  const char* kBadMarkup = "<font size='24'>never closed";
  // The cast gives both list entries the same type, which the braced list needs. The case without
  // a file empties the search paths, and the second case adds its folder to what that one left.
  for (const char* markup : {static_cast<const char*>(nullptr), kBadMarkup}) {
    SCOPED_TRACE(markup == nullptr ? "no file" : "bad markup");
    useAboutText(markup);
    AboutLayer* about = open();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(scrollOf(about), nullptr);
    engine::Node* close = PopupPanel::find(about, PopupPanel::kBackButton);
    ASSERT_TRUE(shown(close));
    // Both counts are taken with the popup already open, so the tap alone accounts for the
    // differences: one child fewer and one sound more.
    const size_t clicks = effectsPlayed().size();
    const size_t children = scene->getChildrenCount();
    EXPECT_TRUE(tap(close));
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
    EXPECT_EQ(effectsPlayed().size(), clicks + 1);
  }
}

}  // namespace
