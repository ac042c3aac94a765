// LayoutReaderTest.cpp - a small prepared screen read from a layout file, found again by name; bad
// layouts are refused whole.
#include "KindsFixture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace kinds {
namespace {

// Names are what the tests search by, so they must stay unique within this tree. The picture names
// refer to frames of the sheet, which has to be loaded before this text is read. Background is the
// only node with a z order, and row2 the only hidden one.
const char* const kScreen = R"({
  "version": 1,
  "root": { "kind": "Node", "name": "root", "size": [1331, 900], "children": [
    { "kind": "Sprite", "name": "background", "frame": "gs/tile.png", "position": [665.5, 450], "zOrder": -1 },
    { "kind": "Layout", "name": "panel", "position": [100, 100], "size": [400, 300], "children": [
      { "kind": "Button", "name": "playButton", "frames": { "normal": "gs/tile.png", "pressed": "avatars/av_08.png" },
        "text": "PLAY", "fontSize": 30, "position": [200, 50], "tag": 7 },
      { "kind": "Text", "name": "title", "text": "Hello", "fontSize": 20, "anchor": [0, 1], "color": [255, 0, 0] },
      { "kind": "ListView", "name": "list", "size": [100, 100], "itemsMargin": 10, "bounce": true, "children": [
        { "kind": "ImageView", "name": "row1", "frame": "gs/tile.png" },
        { "kind": "ImageView", "name": "row2", "frame": "gs/tile.png", "visible": false }
      ] }
    ] }
  ] }
})";

using LayoutReaderTest = KindsTest;

TEST_F(LayoutReaderTest, BuildsTheTreeAndPartsAreFoundByName) {
  // Loads the sheet first because the layout names its frames; without them the button would have
  // no pressed picture to check. No picture file is written for the sheet, which is enough here
  // since the test looks at structure and properties and not at pixels.
  writeFile("sheet.plist", kSheet);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  writeFile("layouts/menu.json", kScreen);
  Node* root = LayoutReader::createNodeWithFile("layouts/menu.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "root");
  ASSERT_EQ(root->getChildren().size(), 2u);
  EXPECT_EQ(root->getChildren()[0]->getName(), "background");  // z -1 first

  // The button sits two levels below the root, inside the panel, so this lookup has to go deeper
  // than the direct children. The template argument also checks the type that was built for the
  // "Button" kind.
  auto* play = root->getDescendantByName<Button>("playButton");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->getTitleText(), "PLAY");
  EXPECT_EQ(play->getTag(), 7);
  EXPECT_TRUE(play->hasPressedTexture());
  EXPECT_EQ(play->getPosition(), Vec2(200, 50));
  auto* title = root->getDescendantByName<Text>("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "Hello");
  EXPECT_EQ(title->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(title->getColor(), Color3B(255, 0, 0));
  auto* list = root->getDescendantByName<ListView>("list");
  ASSERT_NE(list, nullptr);
  // Counts the hidden row too: a list's children become its items whether or not they are visible,
  // and getItem(1) is row2, in the order of the file.
  ASSERT_EQ(list->getItems().size(), 2u);
  EXPECT_FLOAT_EQ(list->getItemsMargin(), 10);
  EXPECT_TRUE(list->isBounceEnabled());
  EXPECT_FALSE(list->getItem(1)->isVisible());
  EXPECT_NE(root->getDescendantByName("row2"), nullptr);
}

TEST_F(LayoutReaderTest, InvalidLayoutsGiveNull) {
  struct Case {
    const char* name;
    const char* json;
  };
  // One fault per case, so a null result can be put down to that fault. The last case hides its
  // fault in a child, a string where a boolean belongs, and shows that the whole tree is refused
  // and not just the child.
  const Case cases[] = {
      {"not json", "{"},
      {"no root", R"({"version": 1})"},
      {"unknown kind", R"({"root": {"kind": "Widgetish"}})"},
      {"no kind", R"({"root": {"name": "x"}})"},
      {"position shape", R"({"root": {"kind": "Node", "position": [1]}})"},
      {"opacity range", R"({"root": {"kind": "Node", "opacity": 300}})"},
      {"bad child", R"({"root": {"kind": "Node", "children": [{"kind": "Node", "visible": "yes"}]}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayoutReader::createNodeFromJson(c.json), nullptr);
  }
  // Builds well-formed JSON whose only fault is its depth: 70 nodes wrapped around an innermost
  // one make 71 levels. The closing "]}" must be repeated as often as the opening part, or the
  // text would be refused as broken JSON and the depth would go untested.
  std::string deep = R"({"root": )";
  for (int i = 0; i < 70; ++i) deep += R"({"kind": "Node", "children": [)";
  deep += R"({"kind": "Node"})";
  for (int i = 0; i < 70; ++i) deep += "]}";
  deep += "}";
  EXPECT_EQ(LayoutReader::createNodeFromJson(deep), nullptr);
  EXPECT_EQ(LayoutReader::createNodeWithFile("layouts/none.json"), nullptr);

  // A picture that is not there leaves its node without it.
  Node* lone = LayoutReader::createNodeFromJson(
      R"({"root": {"kind": "Sprite", "frame": "gs/none.png", "name": "s"}})");
  // Unlike a bad value, a missing picture does not refuse the layout. The node must still be a
  // Sprite, so code that casts it by kind keeps working.
  ASSERT_NE(lone, nullptr);
  EXPECT_NE(dynamic_cast<Sprite*>(lone), nullptr);
}

}  // namespace
}  // namespace kinds
