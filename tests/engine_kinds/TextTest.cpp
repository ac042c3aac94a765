// TextTest.cpp - rich-text markup, UTF-8 decoding and font metrics (FreeType and the fixed fallback).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/text/FontMetrics.h"
#include "engine/text/RichTextMarkup.h"
#include "engine/text/Utf8.h"

using namespace engine;

namespace {

// Checks three layers of text handling with literal inputs: markup parsed into styled elements,
// UTF-8 turned into code points and back, and character widths taken from a font. The layout tests
// join them, since parsed elements go into layoutRichText and come out as placed pieces. Those
// tests name a face with no font file, so the sizes come from fixed metrics and can be worked out
// by hand. The font metrics cache and the file delegate are shared by the whole process, so a test
// that swaps or counts on them has to reset them itself.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(RichTextMarkupTest, PopupMarkupGivesOneBoldRunInTheFace) {
  std::vector<RichElement> out;
  // The short close </> ends the innermost open tag, here <b>, which leaves </font> to match the
  // font tag. The entity is decoded inside the run and does not split it.
  ASSERT_TRUE(parseRichTextMarkup("<font face='fonts/UVNNhanNang.ttf' size='30'><b>Hello &amp; bye</></font>",
                                  {}, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, RichElement::Type::TEXT);
  EXPECT_EQ(out[0].text, "Hello & bye");
  EXPECT_EQ(out[0].style.face, "fonts/UVNNhanNang.ttf");
  EXPECT_FLOAT_EQ(out[0].style.size, 30.0f);
  EXPECT_TRUE(out[0].style.bold);
}

TEST(RichTextMarkupTest, ChatLineWithColourAndImagesKeepsOrderAndStyle) {
  std::vector<RichElement> out;
  ASSERT_TRUE(
      parseRichTextMarkup("<font color='#e6ffeb' face='fonts/tahomabd.ttf' size='12'>hi <img "
                          "src='emo/ic_01.png' type='1'/> &lt;b&gt;</font>"
                          "after",
                          {}, out));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].text, "hi ");
  EXPECT_EQ(out[0].style.r, 0xe6);
  EXPECT_EQ(out[0].style.g, 0xff);
  EXPECT_EQ(out[0].style.b, 0xeb);
  EXPECT_EQ(out[1].type, RichElement::Type::IMAGE);
  EXPECT_EQ(out[1].imageSrc, "emo/ic_01.png");
  EXPECT_EQ(out[1].imageType, 1);
  EXPECT_EQ(out[2].text, " <b>");  // escaped markup stays text
  EXPECT_FALSE(out[2].style.bold);
  EXPECT_EQ(out[3].text, "after");
  EXPECT_EQ(out[3].style.r, 255);  // back to the defaults after </font>
  EXPECT_EQ(out[3].style.face, "");
}

TEST(RichTextMarkupTest, BadMarkupIsRefusedAndUnknownTagsAreHarmless) {
  struct Case {
    const char* markup;
    bool ok;
  };
  // The refused rows are an unclosed tag, a close with nothing open, an unquoted attribute, a tag
  // cut off by the end, a mismatched close and an empty tag name. An unknown tag or an unreadable
  // colour value is accepted.
  const Case cases[] = {
      {"<font color='#ff0000'>open", false},
      {"text</font>", false},
      {"<font size=30>x</font>", false},
      {"<font color='#ff0000'>x<b", false},
      {"<b>x</i>", false},
      {"<>x", false},
      {"<blink>x</blink>", true},
      {"<font color='nonsense'>x</>", true},
      {"a<br/>b", true},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    std::vector<RichElement> out;
    std::string error;
    EXPECT_EQ(parseRichTextMarkup(c.markup, {}, out, &error), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      // A row such as "text</font>" fails only after some good text, so this also shows that no
      // partial result is handed out.
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(RichTextMarkupTest, EscapedTextReadsBackUnchanged) {
  const std::string text = "<img src='x' type='1'/> & \"quoted\" it's";
  std::vector<RichElement> out;
  ASSERT_TRUE(parseRichTextMarkup(escapeRichText(text), {}, out));
  // A single element means the escaped <img> was read as text and did not become an image.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, text);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(utf8ToUtf32("a\xC4\x91\xE1\xBB\xA9"), std::u32string(U"a\u0111\u1EE9"));  // "ađứ"
  EXPECT_EQ(utf8ToUtf32("\xE1\xBB"), std::u32string(U"\uFFFD"));                      // cut short
  // These two bytes would decode to 0x2F, a slash, which has a one-byte form. The pair gives one
  // replacement character.
  EXPECT_EQ(utf8ToUtf32("\xC0\xAF"), std::u32string(U"\uFFFD"));                      // overlong
  EXPECT_EQ(utf32ToUtf8(U"\u0110\u1EE8C"),
            "\xC4\x90\xE1\xBB\xA8"
            "C");
}

TEST(FontMetricsTest, TrueTypeGivesRealAdvancesAndMissingFontsGiveNone) {
  auto metrics = FontMetricsCache::trueType(kDejaVu, 20.0f);
  ASSERT_NE(metrics, nullptr);
  EXPECT_FALSE(metrics->isFixed());
  EXPECT_GT(metrics->advance(U'W'), metrics->advance(U'i'));
  EXPECT_GT(metrics->lineHeight(), 20.0f);
  EXPECT_EQ(FontMetricsCache::trueType(kDejaVu, 20.0f), metrics);  // opened once

  EXPECT_EQ(FontMetricsCache::trueType("fonts/not-there.ttf", 20.0f), nullptr);
  auto fallback = FontMetricsCache::trueTypeOrFixed("fonts/not-there.ttf", 20.0f);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->isFixed());
  // The fixed metrics give each character half the font size: 4 x 10 = 40. The line height is 1.2
  // times the size, 24.
  EXPECT_FLOAT_EQ(fallback->textWidth(U"abcd"), 40.0f);
  EXPECT_FLOAT_EQ(fallback->lineHeight(), 24.0f);
}

// Counts the reads of each file through the layer.
class CountingReads : public FileUtils {
 public:
  // The map is borrowed, so it must outlive this delegate.
  explicit CountingReads(std::map<std::string, int>* reads) : reads_(reads) {}
  Data getDataFromFile(const std::string& filename) override {
    ++(*reads_)[filename];
    return FileUtils::getDataFromFile(filename);
  }

 private:
  std::map<std::string, int>* reads_;
};

// A font used at several sizes is read once while any of them is in use: the sizes share its bytes.
TEST(FontMetricsTest, OneFontFileIsReadOnceForAllItsSizes) {
  // Another test may have left this font in the cache, which would hide the read being counted.
  FontMetricsCache::clear();
  std::map<std::string, int> reads;
  FileUtils::setDelegate(std::make_unique<CountingReads>(&reads));
  // Holding every result keeps the earlier sizes in use while the later ones are opened, which is
  // the condition for sharing the bytes.
  std::vector<std::shared_ptr<FontMetrics>> sizes;
  for (float size : {12.0f, 20.0f, 31.5f, 48.0f}) sizes.push_back(FontMetricsCache::trueType(kDejaVu, size));
  // The plain delegate goes back before the first ASSERT, because a failed ASSERT returns at once
  // and would leave a delegate pointing at the destroyed local map.
  FileUtils::setDelegate(std::make_unique<FileUtils>());
  for (const auto& metrics : sizes) ASSERT_NE(metrics, nullptr);
  EXPECT_GT(sizes[3]->lineHeight(), sizes[0]->lineHeight());
  EXPECT_EQ(reads[kDejaVu], 1);
  FontMetricsCache::clear();
}

}  // namespace

#include "engine/text/RichTextLayout.h"

namespace {

// Laid out in a face no font file stands for: the fixed metrics.
TEST(RichTextLayoutTest, WrapsAtWordsAndStacksLinesFromTheTop) {
  std::vector<RichElement> elements;
  ASSERT_TRUE(parseRichTextMarkup("<font face='No Such Face' size='20'>aaa bbb <img src='x' type='1'/>cc</font>", {}, elements));
  auto imageSize = [](const RichElement&, float& w, float& h) {
    w = 15;
    h = 30;
  };
  const RichLayoutResult r = layoutRichText(elements, 50, TextHAlignment::LEFT, imageSize);
  // Lines: "aaa" | "bbb " + image (40 + 15 > 50, so the image wraps) | image + "cc"
  ASSERT_EQ(r.lines, 3);
  // The result reports the width it was given, although the widest line here takes only 40.
  EXPECT_FLOAT_EQ(r.width, 50);
  // The last line is as high as its tallest piece, the image of 30.
  EXPECT_FLOAT_EQ(r.height, 24 + 24 + 30);
  ASSERT_EQ(r.pieces.size(), 4u);
  EXPECT_EQ(r.pieces[0].text, "aaa");  // the blank at the break is dropped
  // y grows upwards from the bottom of the block: 78 in all less the first line's 24 gives 54.
  EXPECT_FLOAT_EQ(r.pieces[0].y, 54);
  EXPECT_EQ(r.pieces[1].text, "bbb ");
  EXPECT_EQ(r.pieces[1].line, 1);
  EXPECT_EQ(r.pieces[2].type, RichElement::Type::IMAGE);
  EXPECT_EQ(r.pieces[2].line, 2);
  EXPECT_FLOAT_EQ(r.pieces[2].x, 0);
  EXPECT_EQ(r.pieces[3].text, "cc");
  EXPECT_FLOAT_EQ(r.pieces[3].x, 15);
  EXPECT_FLOAT_EQ(r.pieces[3].y, 0);
}

TEST(RichTextLayoutTest, CentredLinesAndNoWidthMeansOneLine) {
  std::vector<RichElement> elements;
  ASSERT_TRUE(parseRichTextMarkup("<font face='No Such Face' size='20'>ab</font>", {}, elements));
  const RichLayoutResult centred = layoutRichText(elements, 100, TextHAlignment::CENTER, nullptr);
  ASSERT_EQ(centred.pieces.size(), 1u);
  // Two characters take 20, so the free 80 is halved to 40 on each side.
  EXPECT_FLOAT_EQ(centred.pieces[0].x, 40);
  ASSERT_TRUE(parseRichTextMarkup("<font face='No Such Face' size='20'>aaaa bbbb cccc</font>", {}, elements));
  const RichLayoutResult wide = layoutRichText(elements, 0, TextHAlignment::LEFT, nullptr);
  EXPECT_EQ(wide.lines, 1);
  // Fourteen characters, blanks included, give 140. The "ab" of the earlier parse would add 20 if
  // the parser appended to the vector instead of replacing its contents.
  EXPECT_FLOAT_EQ(wide.width, 140);
}

}  // namespace
