// LanguageFilesTest.cpp - the two packaged texts files: the same keys in both, every key the game looks
// up, and in each text exactly the placeholders the game fills in.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "manager/TextFormat.h"

namespace {

// Every key the game looks up, with the number of arguments its text shows. The purchase toast and the
// not-enough-money toast are given the text "1000" whatever was bought or missing, so their texts show
// no number at all.
const std::map<std::string, int> kKeys = {
    {"STR_ADDING_TIME_ITEM_USED", 1},  // seconds added
    {"STR_ADDING_TIME_SUPPORT_ITEM", 0},
    {"STR_ADS_REWARD_MONEY_TYPE", 1},  // 1000
    {"STR_BET", 0},
    {"STR_BET_MONEY_TITLE", 0},
    {"STR_BONUS", 0},
    {"STR_BUY", 0},
    {"STR_BUYING_ITEM_CONFIRM_POPUP", 2},  // "x5", price
    {"STR_BUY_IAP_SUCCESS", 0},
    {"STR_CANNOT_FOUND_COMPETIOR", 0},
    {"STR_CANNOT_SEND_MESSAGE", 0},
    {"STR_CANNOT_START_GAME", 0},
    {"STR_CHANGE", 0},
    {"STR_CLAIM", 0},
    {"STR_CLASSIC_CONTINUE", 1},  // levels cleared (the stored level index)
    {"STR_CLASSIC_RESET", 0},
    {"STR_CLASSIC_SCORE", 1},
    {"STR_CLASSIC_TOP_TITLE", 0},
    {"STR_CONTINUE_WITH_CURRENT", 0},
    {"STR_CONTINUING_BEST_TITLE", 1},
    {"STR_CUSTOM", 0},
    {"STR_DEFAULT", 0},
    {"STR_ENTER_NAME", 0},
    {"STR_EXIT", 0},
    {"STR_EXIT_CONFIRM_POPUP", 0},
    {"STR_FINDING_COMPETITOR", 0},
    {"STR_GAME_UPDATE", 0},
    {"STR_HINT_ITEM", 0},
    {"STR_LEVEL", 0},
    {"STR_LEVEL2", 0},
    {"STR_LEVEL_CLEARED", 0},
    {"STR_LIGHT_OFF", 0},
    {"STR_LIMIT_ITEMS_IN_SOLO_MODES", 1},  // uses per match
    {"STR_LOADING", 0},
    {"STR_LOGIN", 0},
    {"STR_MM_CLASSIC_BUTTON", 0},
    {"STR_MM_MONEY_LEADERBOARD_TITLE", 0},
    {"STR_MM_SCORE_LEADERBOARD_TITLE", 0},
    {"STR_MM_SOLO_SCORE_BUTTON", 0},
    {"STR_MM_SOLO_TIME_BUTTON", 0},
    {"STR_MM_STORE_BUTTON", 0},
    {"STR_MONEY_REWARD", 1},  // an item name or a stake
    {"STR_MONEY_TOP_TITLE", 0},
    {"STR_NEW_BEST_SCORE", 1},
    {"STR_NEXT", 0},
    {"STR_NONETWORK", 0},
    {"STR_NONETWORK2", 0},
    {"STR_NOT_ENOUGHT_ADDING_TIME_ITEM", 0},
    {"STR_NOT_ENOUGHT_MONEY", 0},
    {"STR_NO_ADS", 0},
    {"STR_OK", 0},
    {"STR_PLAYER_PROFILE", 0},
    {"STR_PLEASE_ENABLE_INTERNET", 0},
    {"STR_POPUP_CONFLICT_TITLE", 0},
    {"STR_QUICK_FIND", 0},
    {"STR_SCORE", 0},
    {"STR_SEND_BUTTON", 0},
    {"STR_SETTINGS", 0},
    {"STR_SETTINGS_CHECBOX_OFF", 0},
    {"STR_SETTINGS_CHECBOX_ON", 0},
    {"STR_SHOPSCENE_SUPPORT_ITEM", 0},
    {"STR_SHUFFLE_ITEM", 0},
    {"STR_SOLO_LOSE", 0},
    {"STR_SOLO_REGAIN_BET", 0},
    {"STR_SOLO_WIN", 0},
    {"STR_SOLO_X2_REWARD", 0},
    {"STR_SUBTRACT_MONEY_WHEN_EXIT_GAME", 1},  // the fee
    {"STR_SWITCH_TO_ACCOUNT_B", 0},
    {"STR_TOAST_FOR_RENAMING01", 0},
    {"STR_TOAST_FOR_RENAMING02", 0},
    {"STR_TOAST_FOR_RENAMING03", 0},
    {"STR_WILL_LOSE", 0},
    {"STR_WILL_LOSE_BUTTON", 0},
};

bool validUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80           ? 1
                            : (c >> 5) == 0x6  ? 2
                            : (c >> 4) == 0xE  ? 3
                            : (c >> 3) == 0x1E ? 4
                                               : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// The file's members in order; a second member of the same name is a fault of the file.
std::vector<std::pair<std::string, std::string>> readTexts(const std::string& code) {
  const std::string path = std::string(VOQ_SOURCE_DIR) + "/Resources/localization/" + code + ".json";
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  rapidjson::Document doc;
  doc.Parse(buffer.str().c_str());
  std::vector<std::pair<std::string, std::string>> texts;
  if (doc.HasParseError() || !doc.IsObject()) {
    ADD_FAILURE() << path << " is no JSON object";
    return texts;
  }
  for (const auto& m : doc.GetObject()) {
    if (!m.value.IsString()) {
      ADD_FAILURE() << code << ": " << m.name.GetString() << " is not a text";
      continue;
    }
    texts.emplace_back(m.name.GetString(), std::string(m.value.GetString(), m.value.GetStringLength()));
  }
  return texts;
}

TEST(LanguageFiles, BothHoldTheSameKeysAndEveryLookedUpOne) {
  std::map<std::string, std::map<std::string, std::string>> byCode;
  for (const char* code : {"vi", "en"}) {
    SCOPED_TRACE(code);
    for (const auto& [key, text] : readTexts(code)) {
      EXPECT_TRUE(byCode[code].emplace(key, text).second) << "duplicate key " << key;
      EXPECT_EQ(key.rfind("STR_", 0), 0u) << key;
      EXPECT_FALSE(text.empty()) << key;
      EXPECT_TRUE(validUtf8(text)) << key;
      EXPECT_EQ(text.find_first_of("<>"), std::string::npos) << key << ": texts go into rich-text markup";
    }
    for (const auto& entry : kKeys) EXPECT_EQ(byCode[code].count(entry.first), 1u) << entry.first;
  }
  for (const auto& [key, text] : byCode["vi"]) EXPECT_EQ(byCode["en"].count(key), 1u) << key << " only in vi";
  for (const auto& [key, text] : byCode["en"]) EXPECT_EQ(byCode["vi"].count(key), 1u) << key << " only in en";
}

// The achievement list shows the texts of the keys its definitions name.
TEST(LanguageFiles, EveryAchievementTitleAndDescriptionHasItsText) {
  std::ifstream in(std::string(VOQ_SOURCE_DIR) + "/Resources/config/achievement.json", std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  rapidjson::Document doc;
  doc.Parse(buffer.str().c_str());
  ASSERT_TRUE(doc.IsObject() && doc.HasMember("achievement") && doc["achievement"].IsArray());
  ASSERT_FALSE(doc["achievement"].Empty());
  for (const char* code : {"vi", "en"}) {
    std::map<std::string, std::string> texts;
    for (const auto& [key, text] : readTexts(code)) texts[key] = text;
    for (const auto& definition : doc["achievement"].GetArray()) {
      for (const char* member : {"title", "description"}) {
        ASSERT_TRUE(definition.HasMember(member) && definition[member].IsString());
        const std::string key = definition[member].GetString();
        SCOPED_TRACE(std::string(code) + " " + key);
        ASSERT_EQ(texts.count(key), 1u);
        EXPECT_EQ(TextFormat::countPlaceholders(texts[key]), 0) << texts[key];
      }
    }
  }
}

TEST(LanguageFiles, PlaceholdersMatchWhatTheGameFillsIn) {
  std::map<std::string, int> viCounts;
  for (const auto& [key, text] : readTexts("vi")) viCounts[key] = TextFormat::countPlaceholders(text);
  for (const char* code : {"vi", "en"}) {
    for (const auto& [key, text] : readTexts(code)) {
      SCOPED_TRACE(std::string(code) + " " + key);
      const int count = TextFormat::countPlaceholders(text);
      const auto expected = kKeys.find(key);
      if (expected != kKeys.end()) {
        EXPECT_EQ(count, expected->second) << text;
        // A text shown as it is must not carry printf escapes either.
        if (expected->second == 0) {
          EXPECT_EQ(text.find('%'), std::string::npos) << text;
        }
      }
      EXPECT_EQ(count, viCounts[key]) << "the two languages fill in different numbers of arguments";
    }
  }
}

TEST(LanguageFiles, FormattedTextsShowTheirArguments) {
  std::map<std::string, std::string> en;
  for (const auto& [key, text] : readTexts("en")) en[key] = text;
  EXPECT_EQ(TextFormat::format(en["STR_BUYING_ITEM_CONFIRM_POPUP"], "x5", int64_t{2000}),
            "Buy x5 of every support item for 2000 diamonds?");
  EXPECT_EQ(TextFormat::format(en["STR_CLASSIC_SCORE"], 1234), "Score: 1234");
  EXPECT_EQ(TextFormat::format(en["STR_BUY_IAP_SUCCESS"], "1000"), "Purchase successful!");
}

}  // namespace

std::string readFile(const std::string& relative) {
  std::ifstream in(std::string(VOQ_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Whether `word` stands in `text` as a word of its own (no letter of any script right before or after).
bool hasWord(const std::string& text, const std::string& word) {
  auto letterByte = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && letterByte(static_cast<unsigned char>(text[at - 1]));
    const std::size_t end = at + word.size();
    const bool after = end < text.size() && letterByte(static_cast<unsigned char>(text[end]));
    if (!before && !after) return true;
  }
  return false;
}

// The money is a diamond in every picture: each language calls it by one word, the about text too,
// and the game is called by its own name only.
TEST(LanguageFiles, TheMoneyHasOneWordPerLanguageAndTheGameItsOwnName) {
  struct Case {
    const char* code;
    const char* word;
    std::vector<const char*> otherWords;
  };
  const Case kCases[] = {{"en", "diamond", {"coin", "coins", "gold", "gem", "gems"}},
                         {"vi", "kim cương", {"xu", "vàng", "ngọc"}}};
  const std::string about = readFile("Resources/config/about.txt");
  ASSERT_FALSE(about.empty());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    std::map<std::string, std::string> texts;
    for (const auto& [key, text] : readTexts(c.code)) texts[key] = text;
    for (const char* key : {"STR_CANNOT_START_GAME", "STR_BUYING_ITEM_CONFIRM_POPUP",
                            "STR_SUBTRACT_MONEY_WHEN_EXIT_GAME", "STR_MONEY_TOP_TITLE"}) {
      std::string lower = texts[key];
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(lower.find(c.word), std::string::npos) << key << ": " << texts[key];
    }
    for (const auto& [key, text] : texts)
      for (const char* other : c.otherWords) {
        std::string lower = text;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_FALSE(hasWord(lower, other)) << key << ": " << text;
      }
    EXPECT_NE(about.find(c.word), std::string::npos) << "the about text";
    for (const char* other : c.otherWords) EXPECT_FALSE(hasWord(about, other)) << other << " in the about text";
  }
  // A name ending in "Connect" (a word before it) is the game's own; the verb starts a sentence.
  std::vector<std::string> all = {about};
  for (const char* code : {"vi", "en"})
    for (const auto& [key, text] : readTexts(code)) all.push_back(text);
  for (const std::string& text : all)
    for (std::size_t at = text.find("Connect"); at != std::string::npos; at = text.find("Connect", at + 1)) {
      if (at == 0 || text[at - 1] != ' ') continue;
      EXPECT_TRUE(at >= 4 && text.compare(at - 4, 4, "VOQ ") == 0) << text.substr(at < 20 ? 0 : at - 20, 40);
    }
  EXPECT_NE(about.find("<b>VOQ Connect</b>"), std::string::npos) << "the about text's heading";
}
