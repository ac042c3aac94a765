// FontsTest.cpp - the fonts the build put in place: every TrueType name the game uses opens with the
// Vietnamese letters, and every bitmap font reads, with its page, and holds the letters its texts need.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "TempDir.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/text/BMFontConfiguration.h"

namespace {

// Fonts are read from the build directory, so the build must have put them there before these
// tests run. The description in bitmap.json is read from the source tree instead.
const std::string kResources = std::string(VOQ_BINARY_DIR) + "/Resources";
// Letters of both languages' texts: ASCII and the Vietnamese vowels with every mark, both cases.
const char32_t kTextLetters[] = {U'A', U'z', U'0', U'9', U'%', U'Đ', U'đ', U'Ư', U'ư', U'Ơ', U'ơ',
                                 U'Ă', U'â', U'ệ', U'Ệ', U'ỹ', U'Ỹ', U'ầ', U'Ẫ', U'ử', U'ọ', U'Ý'};
// The shorter set for fonts described as "digits". The space is looked up like the rest but has no
// drawn pixels, so the pixel count below leaves it out.
const char32_t kDigitLetters[] = {U'0', U'1', U'5', U'9', U'+', U'-', U'x', U':', U' '};

TEST(Fonts, EveryTrueTypeNameOpensWithTheVietnameseLetters) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const char* name :
       {"fonts/UVNNhanNang.ttf", "fonts/tahomabd.ttf", "fonts/tahoma.ttf", "fonts/UVNBaiSau_N.ttf"}) {
    SCOPED_TRACE(name);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, (kResources + "/" + name).c_str(), 0, &face), 0);
    // FreeType returns glyph index 0 for a character the face does not map, so any other index
    // means the font really holds the letter.
    for (char32_t c : kTextLetters) EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << static_cast<unsigned>(c);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

TEST(Fonts, EveryBitmapFontReadsWithItsPageAndLetters) {
  FreshFiles files;
  engine::FileUtils::getInstance()->setSearchPaths({kResources});
  // Drops configurations kept from earlier tests so that load reads the built files; the purge at
  // the end does the same for the tests that follow.
  engine::BMFontConfiguration::purgeCache();
  rapidjson::Document doc;
  const std::string text = readRawFile(std::string(VOQ_SOURCE_DIR) + "/Resources/art/fonts/bitmap.json");
  doc.Parse(text.c_str());
  ASSERT_TRUE(doc.IsObject());
  int fonts = 0;
  for (auto it = doc["fonts"].MemberBegin(); it != doc["fonts"].MemberEnd(); ++it, ++fonts) {
    const std::string name = it->name.GetString();
    SCOPED_TRACE(name);
    auto config = engine::BMFontConfiguration::load(name);
    ASSERT_NE(config, nullptr);
    EXPECT_GT(config->lineHeight(), 10);
    engine::Image page;
    // Keeps the slash: "fonts/a.fnt" gives "fonts/". For a name without a folder, find_last_of
    // returns npos, npos + 1 wraps to 0, and the folder is empty.
    const std::string folder = name.substr(0, name.find_last_of('/') + 1);
    ASSERT_TRUE(page.initWithImageFile(folder + config->pictureFile()));
    // Only the exact value "digits" picks the short set; any other value is held to the full
    // Vietnamese letters.
    const bool digits = std::string(it->value["chars"].GetString()) == "digits";
    for (char32_t c : digits ? std::vector<char32_t>(std::begin(kDigitLetters), std::end(kDigitLetters))
                             : std::vector<char32_t>(std::begin(kTextLetters), std::end(kTextLetters))) {
      const engine::BMFontChar* g = config->find(c);
      ASSERT_NE(g, nullptr) << static_cast<unsigned>(c);
      EXPECT_GT(g->xAdvance, 0);
      EXPECT_LE(g->x + g->width, page.getWidth());
      EXPECT_LE(g->y + g->height, page.getHeight());
      if (c == U' ') continue;
      // The glyph's box holds drawn pixels.
      int opaque = 0;
      // Four bytes per pixel with alpha last, hence the + 3. Only pixels with alpha above 200
      // count, so a faint smear does not pass for a letter.
      for (int y = static_cast<int>(g->y); y < g->y + g->height; ++y) {
        for (int x = static_cast<int>(g->x); x < g->x + g->width; ++x)
          opaque += page.getData()[(static_cast<size_t>(y) * page.getWidth() + x) * 4 + 3] > 200;
      }
      EXPECT_GT(opaque, 10) << static_cast<unsigned>(c);
    }
  }
  // Change this number along with bitmap.json. It also fails on an empty "fonts" object, which
  // would otherwise pass without checking a single font.
  EXPECT_EQ(fonts, 11);
  engine::BMFontConfiguration::purgeCache();
}

}  // namespace
