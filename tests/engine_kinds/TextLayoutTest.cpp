// TextLayoutTest.cpp - wrapping, blanks and alignment of the letter layout; bitmap-font descriptions.
#include <gtest/gtest.h>

#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontMetrics.h"
#include "engine/text/TextLayout.h"

using namespace engine;

namespace {

// Fixed metrics at size 20: every letter 10 wide, lines 24 high.
TextLayoutResult lay(const std::u32string& text, float maxWidth, float boxW = 0, float boxH = 0,
                     TextHAlignment h = TextHAlignment::LEFT, TextVAlignment v = TextVAlignment::TOP) {
  // Fixed metrics keep the expected numbers independent of installed fonts. A maximum width of 0
  // means no wrapping, and a box side of 0 lets the text decide that size.
  TrueTypeGlyphs glyphs(FontMetrics::fixed(20.0f));
  return layoutText(text, glyphs, maxWidth, boxW, boxH, h, v);
}

TEST(TextLayoutTest, OneLetterPerCodePointAndBlanksDrawNothing) {
  const TextLayoutResult r = lay(U"ab c\nd", 0);
  // The space and the line break keep their places in the list, so an index into the letters is
  // also an index into the text.
  ASSERT_EQ(r.letters.size(), 6u);
  const bool drawn[] = {true, true, false, true, false, true};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(r.letters[i].drawn, drawn[i]) << i;
  EXPECT_EQ(r.lineWidths.size(), 2u);
  // The width is that of the longest line, "ab c" with 4 * 10 = 40, and two lines of 24 make 48.
  // Positions are letter centres with y growing upwards: the first line lies at 48 - 12 = 36, the
  // second at 12.
  EXPECT_FLOAT_EQ(r.width, 40.0f);
  EXPECT_FLOAT_EQ(r.height, 48.0f);
  EXPECT_FLOAT_EQ(r.letters[0].x, 5.0f);
  EXPECT_FLOAT_EQ(r.letters[0].y, 36.0f);  // first line's centre
  EXPECT_FLOAT_EQ(r.letters[5].y, 12.0f);
}

TEST(TextLayoutTest, WrapsAtWordsAndBreaksLongWords) {
  struct Case {
    const char* name;
    std::u32string text;
    float width;
    std::vector<float> lines;
  };
  // A line exactly as wide as the limit still fits: 5 letters make 50. When the text breaks at a
  // space, that space counts for neither line, so "aa bb" at 40 gives 20 and 20 and not 30 and 20.
  const Case cases[] = {
      {"fits", U"aa bb", 50, {50}},
      {"wraps at the space", U"aa bb", 40, {20, 20}},
      {"long word broken", U"abcdef", 30, {30, 30}},
      {"no width", U"aaaa bbbb cccc", 0, {140}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayoutResult r = lay(c.text, c.width);
    EXPECT_EQ(r.lineWidths, c.lines);
  }
}

TEST(TextLayoutTest, AlignsInsideTheBox) {
  const TextLayoutResult centred = lay(U"ab", 0, 100, 60, TextHAlignment::CENTER, TextVAlignment::CENTER);
  EXPECT_FLOAT_EQ(centred.width, 100.0f);
  EXPECT_FLOAT_EQ(centred.height, 60.0f);
  // The text is 20 wide in a box of 100, so it begins at 40 and its first centre is at 45.
  // Vertically, (60 - 24) / 2 = 18 lies below the line, and its centre is at 18 + 12 = 30.
  EXPECT_FLOAT_EQ(centred.letters[0].x, 45.0f);
  EXPECT_FLOAT_EQ(centred.letters[0].y, 30.0f);
  const TextLayoutResult right = lay(U"ab", 0, 100, 60, TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
  // The last letter ends at the right edge, 100 - 5 = 95, and the line rests on the bottom, with
  // its centre at half of 24.
  EXPECT_FLOAT_EQ(right.letters[1].x, 95.0f);
  EXPECT_FLOAT_EQ(right.letters[1].y, 12.0f);
}

// The lines end in a carriage return and a line feed, so the parser has to cope with both. The
// space has an advance but no area, and 'C' is left out on purpose for the layout test.
const char* const kFnt =
    "info face=\"Test\" size=32 bold=0\r\n"
    "common lineHeight=40 base=30 scaleW=256 scaleH=256 pages=1\r\n"
    "page id=0 file=\"test.png\"\r\n"
    "chars count=3\r\n"
    "char id=65 x=10 y=20 width=18 height=22 xoffset=1 yoffset=4 xadvance=20 page=0\r\n"
    "char id=66 x=40 y=20 width=16 height=22 xoffset=2 yoffset=4 xadvance=18 page=0\r\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0\r\n"
    "kerning first=65 second=66 amount=-2\r\n";

TEST(BMFontTest, ReadsGlyphsKerningAndPicture) {
  auto config = BMFontConfiguration::parse(kFnt);
  ASSERT_NE(config, nullptr);
  EXPECT_FLOAT_EQ(config->lineHeight(), 40.0f);
  EXPECT_EQ(config->pictureFile(), "test.png");
  ASSERT_NE(config->find(U'A'), nullptr);
  EXPECT_FLOAT_EQ(config->find(U'A')->xAdvance, 20.0f);
  EXPECT_FLOAT_EQ(config->kerning(U'A', U'B'), -2.0f);

  BMFontGlyphs glyphs(config);
  const TextLayoutResult r = layoutText(U"AB C", glyphs, 0, 0, 0, TextHAlignment::LEFT, TextVAlignment::TOP);
  ASSERT_EQ(r.letters.size(), 4u);
  EXPECT_TRUE(r.letters[0].drawn);
  EXPECT_FALSE(r.letters[2].drawn);                             // the space
  EXPECT_FALSE(r.letters[3].drawn);                             // 'C' is not in the font
  EXPECT_FLOAT_EQ(r.letters[1].x, 20.0f - 2.0f + 2.0f + 8.0f);  // pen after kerning, offset, half width
  // The top of 'A' lies 4 below the top of the 40 high line, and its centre a further 11, half its
  // height, below that: 25 from the bottom.
  EXPECT_FLOAT_EQ(r.letters[0].y, 40.0f - 4.0f - 11.0f);
  // The source position comes straight from the x value of 'B' in the description; kerning and
  // offset move the letter on screen, not its place in the picture.
  EXPECT_FLOAT_EQ(r.letters[1].srcX, 40.0f);
}

TEST(BMFontTest, UnreadableDescriptionsGiveNull) {
  // An empty text has no line height either, so it is refused and does not become a font without
  // letters. A missing file, the last case, gives the same null.
  EXPECT_EQ(BMFontConfiguration::parse(""), nullptr);
  EXPECT_EQ(BMFontConfiguration::parse("info size=3\nchar id=65 x=1"), nullptr);  // no line height
  EXPECT_EQ(BMFontConfiguration::load("fonts/not-there.fnt"), nullptr);
}

}  // namespace
