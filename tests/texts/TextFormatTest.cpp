// TextFormatTest.cpp - the placeholder filler: texts are data, so no text may misbehave.
#include <gtest/gtest.h>

#include <cstdint>

#include "manager/TextFormat.h"

namespace {

// Checks how texts with printf-like placeholders are filled. formatList takes arguments that are
// already strings, format turns the caller's values into text first, and countPlaceholders tells
// how many arguments a text would take. Whatever is not a known placeholder has to come out
// unchanged.
TEST(TextFormat, FillsPlaceholdersAndKeepsEveryOtherPercent) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> args;
    const char* shown;
  };
  // printf would read "% d" in "50% discount" as a conversion with a space flag; here it stays
  // text. Width works on characters: "Đức" has three, though six bytes in UTF-8, so %4s adds one
  // space. Zeros go after the sign, so "-7" in %04d becomes "-007".
  const Case kCases[] = {
      {"string", "You received %s!", {"Hint"}, "You received Hint!"},
      {"integer kinds are all text", "%d|%i|%u|%ld|%lld|%lu", {"1", "2", "3", "4", "5", "6"}, "1|2|3|4|5|6"},
      {"two in order", "Buy %s for %lld coins?", {"x5", "2000"}, "Buy x5 for 2000 coins?"},
      {"zero padded width", "Level:%02d", {"6"}, "Level:06"},
      {"zero pad keeps the sign first", "%04d", {"-7"}, "-007"},
      {"space padded width", "[%5s]", {"ab"}, "[   ab]"},
      {"left aligned", "[%-4s]", {"ab"}, "[ab  ]"},
      {"width counts characters, not bytes", "[%4s]", {"Đức"}, "[ Đức]"},
      {"double percent", "100%% sure", {}, "100% sure"},
      {"lone percent at the end", "+12.5%", {}, "+12.5%"},
      {"percent before a space", "50% off %s", {"today"}, "50% off today"},
      {"percent before a word", "50% discount for %s", {"you"}, "50% discount for you"},
      {"percent before a Vietnamese word", "Giảm 50% dành cho %s", {"bạn"}, "Giảm 50% dành cho bạn"},
      {"unknown conversions stay literal", "%n %x %p %f %c", {"a", "b"}, "%n %x %p %f %c"},
      {"placeholder without argument stays", "%s and %s", {"one"}, "one and %s"},
      {"extra arguments ignored", "Purchase successful!", {"1000"}, "Purchase successful!"},
      {"argument text is not read again", "%s", {"%s%n%d"}, "%s%n%d"},
      {"absurd width is literal", "%9999d", {"1"}, "%9999d"},
      {"empty text", "", {"x"}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextFormat::formatList(c.text, c.args), c.shown);
  }
}

TEST(TextFormat, ANulInTheTextIsNoConversion) {
  // The length is given because a plain literal would end at the NUL. Filling %s with "x" turns 7
  // bytes into 6.
  const std::string text("a%\0sb%s", 7);
  EXPECT_EQ(TextFormat::formatList(text, {"x"}), std::string("a%\0sbx", 6));
  EXPECT_EQ(TextFormat::countPlaceholders(text), 1);
}

TEST(TextFormat, RendersArgumentsOfTheCallersTypes) {
  // Too large for 32 bits, so a value cut on the way would show.
  const int64_t fee = 12345678901LL;
  EXPECT_EQ(TextFormat::format("Lost %lld coins", fee), "Lost 12345678901 coins");
  EXPECT_EQ(TextFormat::format("%s: %d", std::string("Score"), 42), "Score: 42");
  EXPECT_EQ(TextFormat::format("%s", "text"), "text");
}

TEST(TextFormat, CountsWhatItWouldFill) {
  EXPECT_EQ(TextFormat::countPlaceholders("Buy %s for %lld coins? 100%% %"), 2);
  EXPECT_EQ(TextFormat::countPlaceholders("+12.5%"), 0);
  // To printf both "% d" and "% i" would be conversions.
  EXPECT_EQ(TextFormat::countPlaceholders("50% discount, 20% ice"), 0);
  EXPECT_EQ(TextFormat::countPlaceholders("%02d:%02d"), 2);
}

}  // namespace
