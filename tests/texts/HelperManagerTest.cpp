// HelperManagerTest.cpp - money texts, splitting, JSON member reads, UTF-8 texts, user ids and the
// texture list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/JavaBridge.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "utils/HexToBinary.h"

namespace {

using Words = std::vector<std::string>;

// Checks the static helpers of HelperManager, mostly with tables of cases where SCOPED_TRACE names
// the failing row. Some helpers depend on state shared by the whole process: the log sink, the
// desktop Java methods, the file search paths, the cached texture list and the engine clock. Tests
// that change one of these restore or clear it before they end, so later tests don't inherit it.
// The fixtures do this in TearDown, the plain tests in their own body.
TEST(HelperManager, MoneyTextGroupsThreeDigitsWithDots) {
  struct Case {
    int64_t money;
    const char* shown;
  };
  // Groups are counted from the right and the sign is no digit, so -1000 gives "-1.000". INT64_MIN
  // is here because its positive counterpart doesn't fit in int64_t, so code that simply negates
  // the amount would fail on it.
  const Case kCases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {-1000, "-1.000"},
      {-1234, "-1.234"},
      {1234567, "1.234.567"},
      {52000000, "52.000.000"},
      {INT64_MAX, "9.223.372.036.854.775.807"},
      {INT64_MIN, "-9.223.372.036.854.775.808"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.money);
    EXPECT_EQ(HelperManager::convertMoneyIntToString(c.money), c.shown);
  }
}

TEST(HelperManager, ShortMoneyTextTruncatesToOneDecimal) {
  struct Case {
    int64_t money;
    const char* shown;
  };
  // The decimal is cut, not rounded: 1999 gives 1.9K, and 999999 stays 999.9K instead of becoming
  // 1000K. A zero decimal is left out, so 1050 shows as 1K. B is the largest unit, which lets the
  // number before it grow past 999, and negative amounts are shown as plain digits without a unit.
  const Case kCases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1K"},
      {1050, "1K"},
      {1250, "1.2K"},
      {1999, "1.9K"},
      {10000, "10K"},
      {999999, "999.9K"},
      {1000000, "1M"},
      {12345678, "12.3M"},
      {999999999, "999.9M"},
      {1000000000, "1B"},
      {2500000000LL, "2.5B"},
      {1234567890123LL, "1234.5B"},
      {-5000, "-5000"},
      {-5000000000LL, "-5000000000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.money);
    EXPECT_EQ(HelperManager::convertMoneyIntToStringKMB(c.money), c.shown);
  }
}

TEST(HelperManager, FloatTextDropsTrailingZeros) {
  EXPECT_EQ(VOQ_SUPPORT::tostring<float>(12.5f), "12.5");
  // Only zeros after the decimal point may go: 20.0 becomes "20", never "2".
  EXPECT_EQ(VOQ_SUPPORT::tostring<float>(20.0f), "20");
  EXPECT_EQ(VOQ_SUPPORT::tostring<float>(0.25f), "0.25");
  EXPECT_EQ(VOQ_SUPPORT::tostring<float>(33.3333f), "33.3333");
  // An exponent's zeros are part of the number.
  EXPECT_EQ(VOQ_SUPPORT::tostring<float>(1.5e10f), "1.5e+10");
}

TEST(HelperManager, SplittingKeepsTheFirstWordOfEachPiece) {
  struct Case {
    const char* text;
    char separator;
    Words words;
  };
  // The text is cut at the separator and each piece gives its first whitespace-delimited word. A
  // piece without a word gives nothing, not an empty entry, so later words move up: "|7" puts "7"
  // at index 0. Callers can't rely on a word's position when a field may be empty.
  const Case kCases[] = {
      {"", '|', {}},
      {"1|12345", '|', {"1", "12345"}},
      {"a||b|", '|', {"a", "b"}},
      {"|7", '|', {"7"}},
      {" x y |z", '|', {"x", "z"}},
      {"1|", '|', {"1"}},
      {"0|3", '|', {"0", "3"}},
      {"red fox|cat", '|', {"red", "cat"}},
      {"  lonely  ", '|', {"lonely"}},
      {" \t|\n|\r\v\f", '|', {}},
      {"1|30|1*2|100|0", '*', {"1|30|1", "2|100|0"}},
      {"Nguyễn Văn|Trần", '|', {"Nguyễn", "Trần"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HelperManager::getAllSubStringInStringSeparatedSpecialChar(c.text, c.separator), c.words);
    // The vertical-bar form has to agree with the general one, so it runs on the same rows.
    if (c.separator == '|') {
      EXPECT_EQ(HelperManager::getAllSubStringInStringSeparatedVerticalBar(c.text), c.words);
    }
  }
}

TEST(HelperManager, JsonMemberReadsGiveTextOrEmpty) {
  struct Case {
    const char* name;
    std::string json;
    const char* key1;
    const char* key2;  // null: the one-name form
    const char* result;
    bool logs;
  };
  // Two kinds of failure are told apart. A member that is missing or of the wrong kind gives an
  // empty result silently, while input that is no JSON object also logs one line. The row with a
  // million open brackets demands an ordinary parse error; a parser recursing once per bracket
  // could run out of stack.
  const Case kCases[] = {
      {"member", R"({"datetime":"2026-12-26 10:00:00"})", "datetime", nullptr, "2026-12-26 10:00:00", false},
      {"nested", R"({"data":{"version":"1.0.7"}})", "data", "version", "1.0.7", false},
      {"missing", R"({"a":"b"})", "x", nullptr, "", false},
      {"not a text", R"({"a":12})", "a", nullptr, "", false},
      {"outer not an object", R"({"data":"1.0"})", "data", "version", "", false},
      {"inner missing", R"({"data":{}})", "data", "version", "", false},
      {"empty text", "", "a", nullptr, "", true},
      {"no JSON", "{oops", "a", nullptr, "", true},
      {"array root", R"(["a"])", "a", nullptr, "", true},
      {"nested a million deep", "{\"a\":" + std::string(1'000'000, '['), "a", nullptr, "", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    const engine::LogSink previous =
        engine::setLogSink([&lines](const std::string& l) { lines.push_back(l); });
    const std::string got = c.key2 == nullptr ? HelperManager::getKeyContentOfJsonStr(c.json, c.key1)
                                              : HelperManager::getKeyContentOfJsonStr(c.json, c.key1, c.key2);
    // The sink holds a reference to this iteration's vector, so the previous one must be back
    // before that vector is destroyed.
    engine::setLogSink(previous);
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(!lines.empty(), c.logs);
    if (c.logs) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("HelperManager.cpp"), std::string::npos) << lines[0];
    }
  }
}

TEST(HelperManager, FindAndReplaceAllDoesNotRescanReplacements) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  };
  // The search goes on behind the inserted text; with "a" replaced by "aa" it would otherwise
  // never end. Matches are taken from the left without overlap, so "aaa" with "aa" to "b" gives
  // "ba". An empty search text changes nothing.
  const Case kCases[] = {
      {"aXa", "a", "aa", "aaXaa"}, {"a\nb\nc", "\n", " ", "a b c"},
      {"abcabc", "abc", "", ""},   {"text", "", "x", "text"},
      {"", "a", "b", ""},          {"aaa", "aa", "b", "ba"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    HelperManager::findAndReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.result);
  }
}

TEST(HelperManager, UpperCasingUsesTheLetterTable) {
  struct Case {
    const char* text;
    const char* upper;
  };
  // Characters without an entry in the table, such as ß and ö, pass through unchanged. In the cut
  // sequence, 0xE1 announces three bytes but only two are there.
  const Case kCases[] = {
      {"đức", "ĐỨC"},
      {"nguyễn văn tèo", "NGUYỄN VĂN TÈO"},
      {"ưởng ợ ỵ", "ƯỞNG Ợ Ỵ"},
      {"æçëîïœûüÿñ", "ÆÇËÎÏŒÛÜŸÑ"},
      {"ß ö", "ß ö"},
      {"abc123!?-", "ABC123!?-"},
      {"ĐÃ HOA", "ĐÃ HOA"},
      {"a\xCC\x81", "A\xCC\x81"},  // a combining mark stays as it is
      {"x\xE1\xBA", "X\xE1\xBA"},  // a cut sequence is kept, not read past
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HelperManager::convertStringToUpperCase(c.text), c.upper);
  }
  ASSERT_EQ(u_lower_characters.size(), 103u);
  ASSERT_EQ(u_upper_characters.size(), 103u);
  // A set drops duplicates, so equal sizes mean that no lower-case letter is listed twice.
  EXPECT_EQ(std::set<std::string>(u_lower_characters.begin(), u_lower_characters.end()).size(), 103u);
}

TEST(HelperManager, ShorteningCountsCodePoints) {
  struct Case {
    const char* text;
    int n;
    const char* shortened;
  };
  // The limit counts characters, not bytes, so a multi-byte letter or emoji is never split. Zero
  // gives an empty text, but a negative limit leaves the text whole.
  const Case kCases[] = {
      {"Đường xa", 5, "Đường"}, {"abc", 5, "abc"},  {"abcdef", 3, "abc"}, {"Ỵ😀b", 2, "Ỵ😀"},
      {"abc", 0, ""},           {"abc", -1, "abc"}, {"", 3, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HelperManager::shortenUTF8String(c.text, c.n), c.shortened);
  }
  // Đ and ư take two bytes each, ờ three, n and g one each: nine bytes for five letters.
  EXPECT_EQ(std::string(HelperManager::shortenUTF8String("Đường xa", 5)).size(), 9u);
}

class UserIdTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::JniHelper::clearDesktopMethods(); }
  void setDeviceId(const std::string& id) {
    // The id is captured by value because the registered function outlives this call.
    engine::JniHelper::registerDesktopMethod(
        JavaBridge::kAppActivityClass, "getDeviceID", JavaBridge::kGetDeviceIDSignature,
        [id](const std::vector<std::string>&) { return engine::JavaValue(id); });
  }
};

// The requested length matters only when an id has to be drawn; a device id comes back whole, here
// 16 characters for a request of 4.
TEST_F(UserIdTest, DeviceIdWinsWhateverTheLength) {
  setDeviceId("a1b2c3d4e5f60718");
  EXPECT_EQ(HelperManager::autogenerateUserID(4), "a1b2c3d4e5f60718");
  EXPECT_EQ(HelperManager::autogenerateUserID(11), "a1b2c3d4e5f60718");
  EXPECT_EQ(HelperManager::autogenerateUserID(0), "a1b2c3d4e5f60718");
}

TEST_F(UserIdTest, WithoutDeviceIdDrawsFromTheAlphabet) {
  // The order matters: the first pass needs the method to be unregistered, and once the second
  // pass registers it, it stays until TearDown.
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "empty device id" : "no such method");
    if (registered) setDeviceId("");
    // Seeding twice with the same number must give the same id, which ties the drawing to the
    // engine's random generator.
    engine::seedRandom(7);
    const std::string first = HelperManager::autogenerateUserID(11);
    engine::seedRandom(7);
    EXPECT_EQ(HelperManager::autogenerateUserID(11), first);
    std::set<char> seen;
    // 200 ids of 11 characters are 2200 draws, about 35 for each of the 62 characters, so a
    // missing one points to a wrong range. The fixed seed makes the outcome repeatable.
    for (int i = 0; i < 200; ++i) {
      const std::string id = HelperManager::autogenerateUserID(11);
      ASSERT_EQ(id.size(), 11u);
      for (const char ch : id) {
        ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << id;
        seen.insert(ch);
      }
    }
    EXPECT_EQ(seen.size(), 62u);  // every character of the alphabet can come up
    EXPECT_EQ(HelperManager::autogenerateUserID(0), "");
    EXPECT_EQ(HelperManager::autogenerateUserID(-3), "");
  }
}

class TextureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("voq_texts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "config");
    engine::FileUtils::getInstance()->setSearchPaths({dir_.string()});
    HelperManager::resetSourceListForTests();
  }
  void TearDown() override {
    HelperManager::resetSourceListForTests();
    engine::FileUtils::getInstance()->setSearchPaths({});
    std::filesystem::remove_all(dir_);
  }
  void writeSys(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next read. Binary mode keeps the CR LF pairs as written.
    std::ofstream(dir_ / "config" / "sys.voq", std::ios::binary) << text;
  }
  std::filesystem::path dir_;
};

TEST_F(TextureListTest, StripsCarriageReturnsAndSkipsEmptyLines) {
  struct Case {
    const char* name;
    const char* text;
    Words list;
  };
  const Case kCases[] = {
      {"line feeds", "a.png\nb.png\nc.png", {"a.png", "b.png", "c.png"}},
      {"CR LF ends", "a.png\r\nb.png\r\n", {"a.png", "b.png"}},
      {"CR inside a line", "ti\rles.png\n", {"tiles.png"}},
      {"empty and CR-only lines", "\na.png\n\n\r\nb.png\n\n", {"a.png", "b.png"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without this reset the second row would get the first row's cached list.
    HelperManager::resetSourceListForTests();
    writeSys(c.text);
    EXPECT_EQ(HelperManager::getSourceListFromSysFile(), c.list);
  }
}

TEST_F(TextureListTest, ReadsOnceThenServesTheCache) {
  writeSys("first.png\n");
  EXPECT_EQ(HelperManager::getSourceListFromSysFile(), Words{"first.png"});
  writeSys("second.png\n");
  EXPECT_EQ(HelperManager::getSourceListFromSysFile(), Words{"first.png"});
}

TEST_F(TextureListTest, EmptyOrMissingFileIsReadAgainNextTime) {
  std::vector<std::string> lines;
  const engine::LogSink previous = engine::setLogSink([&lines](const std::string& l) { lines.push_back(l); });
  EXPECT_TRUE(HelperManager::getSourceListFromSysFile().empty());
  engine::setLogSink(previous);
  EXPECT_FALSE(lines.empty());  // the missing file is reported
  // An empty result isn't cached, whether the file is missing or has no lines. That is why the
  // list written last is still found without a reset.
  writeSys("");
  EXPECT_TRUE(HelperManager::getSourceListFromSysFile().empty());
  writeSys("late.png");
  EXPECT_EQ(HelperManager::getSourceListFromSysFile(), Words{"late.png"});
}

TEST_F(TextureListTest, EncryptedTextFileGivesItsPlaintext) {
  const std::string about = "VOQ Connect\nPhiên bản 1.0 — cảm ơn bạn đã chơi!\n";
  const std::string path = (dir_ / "config" / "about.voq").string();
  // Key and IV are stored as hex text in the settings and turned into bytes here. The reader below
  // gets only a path, so it must arrive at the same pair by itself.
  ASSERT_TRUE(EncryptManager::getInstance()->encryptText(
      about, path, hexToBinary(engine::settings().dataFileKey), hexToBinary(engine::settings().dataFileIV)));
  EXPECT_EQ(HelperManager::getStringFromEncryptedFile(path), about);
  EXPECT_EQ(HelperManager::getStringFromEncryptedFile("config/about.voq"),
            about);  // through the search paths
}

TEST(HelperManager, TimeIsWholeSecondsOfTheEngineClock) {
  // Quarters are exact in a double, so adding 0.25 lands precisely on the next whole second.
  engine::Clock::setManual(1767225599.75);  // 2025-12-31 23:59:59.75 UTC: the fraction is dropped
  EXPECT_EQ(HelperManager::getTime(), 1767225599);
  engine::Clock::advance(0.25);
  EXPECT_EQ(HelperManager::getTime(), 1767225600);
  // The manual time would otherwise stay in force for later tests in this process.
  engine::Clock::useSystem();
  EXPECT_GT(HelperManager::getTime(), 1700000000);
}

}  // namespace
