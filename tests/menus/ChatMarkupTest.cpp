// ChatMarkupTest.cpp - a chat message as markup: only the wrapper font, pictures for real codes, and the
// rest shown exactly as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/RichTextMarkup.h"
#include "menus/ChatEmoticons.h"

namespace {

using engine::RichElement;

// What a player sees: "[frame]" for a picture, the text otherwise.
std::string shownAs(const std::vector<RichElement>& elements) {
  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value; the
  // string is built to the end even after a mismatch.
  std::string out;
  for (const RichElement& e : elements) {
    if (e.type == RichElement::Type::IMAGE) {
      EXPECT_EQ(e.imageType, 1);
      out += "[" + e.imageSrc + "]";
    } else {
      // Text must carry the wrapper's style unchanged. A typed font tag that took effect would
      // show up here as another face, size or colour.
      EXPECT_EQ(e.style.face, "fonts/tahomabd.ttf");
      EXPECT_EQ(e.style.size, 12.0f);
      EXPECT_EQ(e.style.r, 0xe6);
      EXPECT_EQ(e.style.g, 0xff);
      EXPECT_EQ(e.style.b, 0xeb);
      EXPECT_FALSE(e.style.bold || e.style.italic || e.style.underline);
      out += e.text;
    }
  }
  return out;
}

TEST(ChatMarkupTest, CodesBecomePicturesAndEverythingElseStaysAsTyped) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Pictures 1 and 2 are reached by their signs only, so (ic_1) and (ic_2) stay text, and (ic_28)
  // is past the last code. In <>:O the second character belongs to the code and the first is shown
  // as typed.
  const Case kCases[] = {
      {">:O", "[emo/ic_01.png]"},
      {":D", "[emo/ic_02.png]"},
      {">:O:D", "[emo/ic_01.png][emo/ic_02.png]"},
      {"(ic_1)", "(ic_1)"},
      {"(ic_2)", "(ic_2)"},
      {"(ic_28)", "(ic_28)"},
      {"hi (ic_27)!", "hi [emo/ic_27.png]!"},
      {"<font color='#ff0000'>red</font>", "<font color='#ff0000'>red</font>"},
      {"&amp; &lt;", "&amp; &lt;"},
      {"say \"it's\"", "say \"it's\""},
      {"<>:O", "<[emo/ic_01.png]"},
      {">:O<br/>", "[emo/ic_01.png]<br/>"},
      {"<img src='x' type='1'/>", "<img src='x' type='1'/>"},
      {"a:D>b", "a[emo/ic_02.png]>b"},
      {"Xin chào 😀", "Xin chào 😀"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    std::vector<RichElement> elements;
    std::string error;
    // The line goes through escaping and parsing, which must cancel out: a typed &amp; comes back
    // as the same five characters.
    ASSERT_TRUE(
        engine::parseRichTextMarkup(chatLineToXMLText(c.typed), engine::RichStyle(), elements, &error))
        << error;
    EXPECT_EQ(shownAs(elements), c.shown);
  }
}

TEST(ChatMarkupTest, EveryCodeHasItsOwnFrame) {
  // Two signs plus (ic_3) to (ic_27), which are 25 codes, make 27.
  ASSERT_EQ(emoticonTable().size(), 27u);
  for (int n = 3; n <= 27; ++n) {
    const std::string code = "(ic_" + std::to_string(n) + ")";
    std::vector<RichElement> elements;
    ASSERT_TRUE(engine::parseRichTextMarkup(chatLineToXMLText(code), engine::RichStyle(), elements));
    // One element means that the whole code became the picture, with no stray text around it.
    ASSERT_EQ(elements.size(), 1u) << code;
    EXPECT_EQ(elements[0].imageSrc, emoticonTable().at(code));
  }
  std::vector<RichElement> empty;
  ASSERT_TRUE(engine::parseRichTextMarkup(chatLineToXMLText(""), engine::RichStyle(), empty));
  EXPECT_TRUE(empty.empty());
}

}  // namespace
