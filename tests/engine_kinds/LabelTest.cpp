// LabelTest.cpp - labels (letters, blanks, sizes, fonts and their fallbacks) and the rich-text widget.
#include "KindsFixture.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Renderer.h"
#include "engine/ui/RichText.h"

using namespace engine;
using namespace engine::ui;

namespace kinds {
namespace {

// An absolute path to a real font, so the tests that use it need this font installed on the
// machine.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using LabelTest = KindsTest;

// The text has 8 code points, although its first letter takes two bytes in UTF-8. The two blanks
// at 2 and 3 and the line break at 6 keep their index but have no letter object, so callers must
// check for null. An index outside the text gives null as well.
TEST_F(LabelTest, LettersOnePerCodePointWithNullForBlanks) {
  Label* label = Label::createWithSystemFont("Đi  ok\nx", "Quillborne Sans", 20);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getStringLength(), 8);
  const bool drawn[] = {true, true, false, false, true, true, false, true};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(label->getLetter(i) != nullptr, drawn[i]) << i;
  EXPECT_EQ(label->getLetter(8), nullptr);
  EXPECT_EQ(label->getLetter(-1), nullptr);
  EXPECT_EQ(label->getLetter(0)->getCodepoint(), U'\u0110');
  // The longer line counts: "Đi  ok" has 6 code points with its blanks, which makes 60, and two
  // lines make 48.
  EXPECT_EQ(label->getContentSize(), Size(60, 48));  // fixed metrics: 10 per letter, 24 per line
  EXPECT_TRUE(label->getChildren().empty());         // the letters are parts, not children
  EXPECT_EQ(label->getStringNumLines(), 2);

  label->setString("abc");
  EXPECT_EQ(label->getStringLength(), 3);
  EXPECT_NE(label->getLetter(2), nullptr);
  EXPECT_EQ(label->getContentSize(), Size(30, 24));
}

TEST_F(LabelTest, ATextWiderThanItsShrinkWidthIsDrawnSmallerAShortOneAsItIs) {
  Label* label = Label::createWithSystemFont("1234", "Sans", 20);
  ASSERT_NE(label, nullptr);
  const Size natural = label->getContentSize();
  const float letterX = label->getLetter(3)->getPositionX();
  // Half the natural width gives a scale of 0.5. It applies to the height and the letter positions
  // as well, so the text keeps its proportions.
  label->setShrinkToWidth(natural.width / 2);
  EXPECT_FLOAT_EQ(label->getContentSize().width, natural.width / 2);
  EXPECT_FLOAT_EQ(label->getContentSize().height, natural.height / 2);
  EXPECT_FLOAT_EQ(label->getLetter(3)->getScale(), 0.5f);
  EXPECT_FLOAT_EQ(label->getLetter(3)->getPositionX(), letterX / 2);
  EXPECT_FLOAT_EQ(label->getScale(), 1.0f) << "the label's own scale stays the screens'";

  label->setString("12");  // fits: drawn at its own size
  EXPECT_FLOAT_EQ(label->getShrinkScale(), 1.0f);
  // Two of the four digits take just the width allowed, so the text fits without shrinking.
  EXPECT_FLOAT_EQ(label->getContentSize().width, natural.width / 2);
  EXPECT_FLOAT_EQ(label->getLetter(1)->getScale(), 1.0f);
  // Eight digits are twice as wide as the first text and need a quarter of the size to fit.
  label->setString("12345678");  // refitted on every text
  EXPECT_FLOAT_EQ(label->getContentSize().width, natural.width / 2);
}

TEST_F(LabelTest, AZOrderOnALetterLeavesTheLabelsChildrenAlone) {
  Label* label = Label::createWithSystemFont("ab", "", 20);
  Node* child = Node::create();
  label->addChild(child);
  // Reordering a letter must not enter it among the label's children or disturb the one that is
  // there.
  label->getLetter(0)->setLocalZOrder(5);
  EXPECT_EQ(label->getLetter(0)->getLocalZOrder(), 5);
  ASSERT_EQ(label->getChildren().size(), 1u);
  EXPECT_EQ(label->getChildren()[0], child);
}

TEST_F(LabelTest, LetterActionsRunOnStage) {
  Scene* scene = runScene();
  Label* label = Label::createWithSystemFont("ab", "", 20);
  // The label has to be on the running scene, since the frames below are what moves its letter's
  // action on.
  scene->addChild(label);
  LabelLetter* letter = label->getLetter(1);
  const Vec2 start = letter->getPosition();
  letter->runAction(MoveBy::create(0.5f, Vec2(0, 10)));
  // 31 frames make about 0.517 seconds, just over the action's half second. With exactly 30,
  // rounding could leave the last step undone.
  for (int i = 0; i < 31; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(letter->getPositionY(), start.y + 10);
}

// Records what a frame asks of the renderer: each node drawn, and each solid rectangle.
class RecordingRenderer : public Renderer {
 public:
  struct SolidRect {
    Vec2 origin;
    Size size;
    Color4B color;
    // How many nodes had been drawn when the rectangle came, which lets a test check the drawing
    // order.
    size_t nodesBefore;
  };
  void drawSolidRect(const AffineTransform& nodeToWorld, const Size& size, const Color4B& color) override {
    // The transformed zero point is where the rectangle's own origin lands in the world.
    rects.push_back({nodeToWorld.apply(Vec2::ZERO), size, color, nodes});
  }
  void drawNode(Node&, const AffineTransform&) override { ++nodes; }
  std::vector<SolidRect> rects;
  size_t nodes = 0;
};

TEST_F(LabelTest, StrikethroughCrossesEachLineOverItsLetters) {
  Label* label = Label::createWithSystemFont("ab  c\nde", "No Such Face", 20);  // the fixed metrics
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->getStrikethroughLines().empty()) << "not struck through";
  label->setTextColor(Color4B(10, 200, 30, 255));
  label->enableStrikethrough();
  EXPECT_EQ(label->getStrikethroughColor(), Color4B(10, 200, 30, 255)) << "the text colour by default";
  label->setStrikethroughColor(Color4B(255, 0, 0, 255));
  label->setStrikethroughWidth(2);
  const std::vector<Rect> lines = label->getStrikethroughLines();
  ASSERT_EQ(lines.size(), 2u);
  struct Case {
    int first, last;  // letters at the line's ends
  };
  // Counted with the blanks and the line break: the first line is a to c at 0 to 4, the break is
  // 5, and d and e are 6 and 7. The line runs across the blanks between b and c without a gap.
  const Case kLines[] = {{0, 4}, {6, 7}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Rect first = label->getLetter(kLines[i].first)->getBoundingBox();
    const Rect last = label->getLetter(kLines[i].last)->getBoundingBox();
    EXPECT_FLOAT_EQ(lines[i].getMinX(), first.getMinX());
    EXPECT_FLOAT_EQ(lines[i].getMaxX(), last.getMaxX());
    EXPECT_FLOAT_EQ(lines[i].size.height, 2);
    // The strike sits at half the height of the letter's box.
    EXPECT_FLOAT_EQ(lines[i].getMidY(), first.getMidY());
  }

  // Drawn after the letters, where the label stands, at the label's opacity.
  Node* parent = Node::create();
  parent->addChild(label);
  label->setPosition(100, 50);
  // With the anchor at zero, the label's own origin lies at 100, 50 in its parent, so a line's
  // world position is that plus its place in the label.
  label->setAnchorPoint(Vec2::ZERO);
  label->setOpacity(128);
  RecordingRenderer renderer;
  parent->visit(renderer, AffineTransform::IDENTITY);
  ASSERT_EQ(renderer.rects.size(), 2u);
  // The count at the first rectangle equals the final one, so no node was drawn after it.
  EXPECT_EQ(renderer.rects[0].nodesBefore, renderer.nodes) << "over every letter";
  EXPECT_FLOAT_EQ(renderer.rects[0].origin.x, 100 + lines[0].getMinX());
  EXPECT_FLOAT_EQ(renderer.rects[0].origin.y, 50 + lines[0].getMinY());
  // The line's full alpha of 255 is reduced by the label's opacity to 128, while its colour stays.
  EXPECT_EQ(renderer.rects[0].color, Color4B(255, 0, 0, 128));
  label->setVisible(false);
  renderer.rects.clear();
  parent->visit(renderer, AffineTransform::IDENTITY);
  EXPECT_TRUE(renderer.rects.empty());
}

// A label drawn above its neighbours by global z-order takes its letters with it, new ones too.
TEST_F(LabelTest, GlobalZOrderCarriesTheLetters) {
  Label* label = Label::createWithSystemFont("ab", "", 20);
  label->setGlobalZOrder(100);
  EXPECT_FLOAT_EQ(label->getLetter(1)->getGlobalZOrder(), 100);
  // The longer text needs letters made after the order was set; the third one did not exist before
  // and must take the order over too.
  label->setString("xyz");
  EXPECT_FLOAT_EQ(label->getLetter(2)->getGlobalZOrder(), 100);
}

TEST_F(LabelTest, TrueTypeNeedsItsFileAndUsesRealMetrics) {
  // A missing TrueType file gives no label at all, so callers have to check for null. A missing
  // bitmap font falls back to another kind instead.
  EXPECT_EQ(Label::createWithTTF("x", "fonts/UVNNhanNang.ttf", 22), nullptr);
  Label* label =
      Label::createWithTTF("Wi", kDejaVu, 22, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getKind(), Label::Kind::TTF);
  // With the fixed advance both letters would be equally wide, so the difference shows that the
  // font's own metrics are in use.
  EXPECT_GT(label->getLetter(0)->getContentSize().width, label->getLetter(1)->getContentSize().width);

  // A file that is there but not a font still makes a label, laid out with the fixed advance.
  writeFile("fonts/fake.ttf", "not a font");
  Label* fake = Label::createWithTTF("abcd", "fonts/fake.ttf", 20);
  ASSERT_NE(fake, nullptr);
  // Four letters at half the font size of 20 each.
  EXPECT_EQ(fake->getContentSize().width, 40);

  Label* boxed = Label::createWithTTF("aaaa bbbb", kDejaVu, 20, Size(80, 100));
  // A label with given dimensions reports those, not the size of its text. The two words do not
  // fit side by side in 80 and wrap at the blank.
  EXPECT_EQ(boxed->getContentSize(), Size(80, 100));
  EXPECT_EQ(boxed->getStringNumLines(), 2);
  boxed->enableOutline(Color4B::BLACK, 2);
  boxed->enableBold();
  boxed->enableStrikethrough();
  boxed->setTextColor(Color4B(221, 220, 221, 255));
  // Bold and strikethrough are kept apart from the effect, so turning them on later leaves the
  // outline in place.
  EXPECT_EQ(boxed->getEffect(), Label::Effect::OUTLINE);
  EXPECT_TRUE(boxed->isBold());
  EXPECT_EQ(boxed->getLetter(0)->getColor(), Color3B(221, 220, 221));
}

TEST_F(LabelTest, APhonesSystemFaceIsItsMetricCompatibleFileBoldWhenBold) {
  struct Case {
    const char* name;
    bool bold;
    const char* file;  // "" fixed metrics
  };
  // The lower-case entry shows that case does not matter in a name. "Arial Black" must not be
  // taken for Arial just because it begins with it, and falls to the fixed metrics.
  const Case cases[] = {
      {"Arial", false, "LiberationSans-Regular.ttf"},
      {"arial", true, "LiberationSans-Bold.ttf"},
      {"Helvetica", false, "LiberationSans-Regular.ttf"},
      {"Times New Roman", true, "LiberationSerif-Bold.ttf"},
      {"Courier New", false, "LiberationMono-Regular.ttf"},
      {"", false, "LiberationSans-Regular.ttf"},  // no name: the phone's default face
      {"", true, "LiberationSans-Bold.ttf"},
      {"Comic Sans MS", false, ""},
      {"Arial Black", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Label* label = Label::createWithSystemFont("Wiki Wii", c.name, 19);
    ASSERT_NE(label, nullptr);
    // Turned on after the label is made, so the font file has to be chosen again at this point.
    if (c.bold) label->enableBold();
    const std::string file = label->getFontFile();
    // Only the name after the last slash is compared, as the folder may differ between machines.
    EXPECT_EQ(file.empty() ? "" : file.substr(file.rfind('/') + 1), c.file);
    EXPECT_EQ(label->getKind(), Label::Kind::SYSTEM);
    if (*c.file == '\0') {
      // The text has 8 code points with its blank, and half of 19 is 9.5, so the width is 76.
      EXPECT_EQ(label->getContentSize().width, 8 * 9.5f);  // fixed: half the size per letter
      continue;
    }
    // The face's own advances: a W is wider than an i (but in the typewriter face), and the line is
    // not the fixed one.
    const float w = label->getLetter(0)->getContentSize().width,
                i = label->getLetter(1)->getContentSize().width;
    const bool typewriter = std::string(c.file).find("Mono") != std::string::npos;
    // In a proportional face a W must be more than twice as wide as an i. In the typewriter face
    // the two are about equal, with half a point left for rounding.
    EXPECT_GT(w, typewriter ? i - 0.5f : 2 * i);
    EXPECT_NE(label->getContentSize().width, 8 * 9.5f);
  }
  // The bold face is wider than the regular one, and the name can come after the label is made.
  Label* regular = Label::createWithSystemFont("Nguyễn Văn An", "Arial", 19);
  Label* bold = Label::createWithSystemFont("Nguyễn Văn An", "Arial", 19);
  bold->enableBold();
  EXPECT_GT(bold->getContentSize().width, regular->getContentSize().width);
  Label* renamed = Label::createWithSystemFont("Nguyễn Văn An", "", 19);
  // Changing the name must lay the text out again, or the size would still be that of the default
  // face.
  renamed->setSystemFontName("Arial");
  EXPECT_EQ(renamed->getContentSize(), regular->getContentSize());
}

TEST_F(LabelTest, BitmapFontAndItsFallbackWhenTheDescriptionIsMissing) {
  // A font of two characters: the A moves on by 20 and the blank by 8, with 40 from line to line.
  // So "A A" measures 20 + 8 + 20 = 48 by 40.
  writeFile("fonts/title.fnt",
            "info face=\"T\" size=32\ncommon lineHeight=40 base=30 scaleW=64 scaleH=64 pages=1\n"
            "page id=0 file=\"title.png\"\nchars count=2\n"
            "char id=65 x=0 y=0 width=18 height=22 xoffset=1 yoffset=4 xadvance=20 page=0\n"
            "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0\n");
  // The page picture has to exist, or the letters could not get a real texture, which is checked
  // below.
  writePng("fonts/title.png", 64, 64);
  Label* label = Label::createWithBMFont("fonts/title.fnt", "A A");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getKind(), Label::Kind::BMFONT);
  EXPECT_EQ(label->getContentSize(), Size(48, 40));
  EXPECT_EQ(label->getLetter(1), nullptr);
  ASSERT_NE(label->getLetter(2), nullptr);
  EXPECT_FALSE(label->getLetter(2)->getTexture()->isPlaceholder());

  // A maximum line width wraps at the blank: two lines of one letter, the second below the first.
  Label* narrow = Label::createWithBMFont("fonts/title.fnt", "A A", TextHAlignment::LEFT, 30);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(narrow->getContentSize().height, 80);
  EXPECT_LE(narrow->getContentSize().width, 30);
  ASSERT_NE(narrow->getLetter(0), nullptr);
  ASSERT_NE(narrow->getLetter(2), nullptr);
  EXPECT_EQ(narrow->getLetter(0)->getPositionX(), narrow->getLetter(2)->getPositionX());
  // The y axis points upwards, so the first line has the larger value.
  EXPECT_GT(narrow->getLetter(0)->getPositionY(), narrow->getLetter(2)->getPositionY());

  Label* fallback = Label::createWithBMFont("fonts/missing.fnt", "Loading...0%");
  ASSERT_NE(fallback, nullptr);
  // Without its description the text still shows, in another kind of label with a letter count of
  // 12, so callers get something to display.
  EXPECT_NE(fallback->getKind(), Label::Kind::BMFONT);
  EXPECT_EQ(fallback->getStringLength(), 12);
  EXPECT_GT(fallback->getContentSize().width, 0);
}

using RichTextTest = KindsTest;

// The rich-text cases are laid out in a face no font file stands for: the fixed metrics, 10 wide and
// 24 high a letter at 20 points.

TEST_F(RichTextTest, MarkupWrapsAtTheGivenWidthAndBadMarkupGivesNull) {
  RichText* text = RichText::createWithXML("<font face='No Such Face' size='20'><b>aaa bbb</b> ccc</font>");
  ASSERT_NE(text, nullptr);
  // Turns off fitting the widget to its text, so that the width set next is the limit for
  // wrapping.
  text->ignoreContentAdaptWithSize(false);
  text->setContentSize(Size(75, 0));
  text->setHorizontalAlignment(TextHAlignment::CENTER);
  text->formatText();
  EXPECT_EQ(text->getLayout().lines, 2);  // "aaa bbb" fits 70, " ccc" goes down
  EXPECT_EQ(text->getContentSize(), Size(75, 48));
  // The blank at which the line was broken is dropped, so the two words stand together in the
  // plain text.
  EXPECT_EQ(text->getPlainText(), "aaa bbbccc");
  EXPECT_TRUE(text->getChildren().empty());

  // An unclosed tag and a closing tag without its opening both give null instead of a partly built
  // widget.
  EXPECT_EQ(RichText::createWithXML("<font face='No Such Face' size='20'>open"), nullptr);
  EXPECT_EQ(RichText::createWithXML("a</b>"), nullptr);
}

TEST_F(RichTextTest, AFixedBoxTallerThanTheTextPlacesItsLinesByTheVerticalAlignment) {
  // One line of 20 points is 24 high; the box is 100 high.
  struct Case {
    const char* name;
    TextVAlignment alignment;
    float lineBottom;
  };
  // The free space is 100 - 24 = 76. The line's bottom edge lies above all of it at the top, above
  // half of it, 38, in the centre, and at 0 at the bottom.
  const Case kCases[] = {{"top", TextVAlignment::TOP, 76},
                         {"centre", TextVAlignment::CENTER, 38},
                         {"bottom", TextVAlignment::BOTTOM, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RichText* text = RichText::createWithXML("<font face='No Such Face' size='20'>one line</font>");
    ASSERT_NE(text, nullptr);
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 100));
    text->setVerticalAlignment(c.alignment);
    text->formatText();
    // Stops the test here if nothing was laid out, since front() on an empty list is undefined.
    ASSERT_FALSE(text->getProtectedChildren().empty());
    EXPECT_FLOAT_EQ(text->getProtectedChildren().front()->getPositionY(), c.lineBottom);
    EXPECT_EQ(text->getContentSize(), Size(200, 100));
  }
}

TEST_F(RichTextTest, AppendedElementsAndPicturesBySpriteFrame) {
  // Only the sheet's description is written, not the sheet.png it names. The frame sizes come from
  // the description, which is all the layout needs.
  writeFile("sheet.plist", kSheet);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  RichText* text = RichText::create();
  text->pushBackElement(RichElementText::create(1, Color3B::RED, 255, "hi ", "No Such Face", 20));
  text->pushBackElement(RichElementImage::create(2, Color3B::WHITE, 255, "gs/tile.png", 1));
  text->pushBackElement(RichElementNewLine::create(3, Color3B::WHITE, 255));
  text->pushBackElement(
      RichElementText::create(4, Color3B::WHITE, 255, "x", "No Such Face", 20, RichElementText::BOLD_FLAG));
  text->formatText();
  EXPECT_EQ(text->getElementCount(), 4u);
  // The wider first line sets the width, 3 letters of 10 and a picture of 40. The second line adds
  // its 24 to the picture's height of 30.
  EXPECT_EQ(text->getContentSize(), Size(70, 30 + 24));  // "hi " 30 + picture 40; picture line 30 high
  // The new-line element counts among the four elements but leaves no piece of its own, so the
  // bold x is piece 2.
  ASSERT_EQ(text->getLayout().pieces.size(), 3u);
  EXPECT_EQ(text->getLayout().pieces[1].type, engine::RichElement::Type::IMAGE);
  EXPECT_TRUE(text->getLayout().pieces[2].style.bold);
}

}  // namespace
}  // namespace kinds
