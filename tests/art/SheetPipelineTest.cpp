// SheetPipelineTest.cpp - artgen's sheets as the game reads them: encrypted on disk, loaded through the
// decrypting file layer by the sprite-frame cache, every frame at its size with the painted pixels.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "Sheet.h"
#include "TempDir.h"
#include "board/TileImageTable.h"
#include "engine/platform/Image.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "manager/EncryptManager.h"
#include "utils/HexToBinary.h"

namespace fs = std::filesystem;

namespace {

// The status stays -1 when the command could not be started, so a check for 0 fails instead of
// passing on a tool that never ran.
struct ToolRun {
  int status = -1;
  std::string output;
};

// The command goes through the shell, which splits args at spaces. Error output is merged into
// standard output, so the tests can search the tool's messages in one string.
ToolRun runArtgen(const std::string& args) {
  ToolRun run;
  const std::string command = std::string(VOQ_ARTGEN_EXE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose gives the wait status, not the bare exit code, so callers only compare it with 0. The
  // loop above reads to the end first, so the tool can finish writing.
  run.status = pclose(pipe);
  return run;
}

// The settings hold the key and IV as hex text, while the manager is given the raw bytes. Call it
// before loading anything artgen stored encrypted; the fixture's destructor switches it off again.
void useDecryptingLayer() {
  EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                                                   hexToBinary(engine::settings().dataFileIV), 0);
}

// Fresh caches and files per test, the plain layer back afterwards.
struct SheetFixture : ::testing::Test {
  // These members exist before the constructor body runs and go away after the destructor body, so
  // the caches are emptied and decryption is switched off while they are still alive. Descriptions
  // and SVG sources go in art, and artgen's results in out.
  FreshFiles files;
  TempDir art;
  TempDir out;

  // Both caches are singletons that outlive a test. Without this, a frame left by an earlier test
  // could answer a lookup here although the sheet under test lacks it.
  SheetFixture() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
  }
  ~SheetFixture() override {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  }
  // The path is the same on each call, so a later description replaces the earlier one. The
  // returned path goes straight onto artgen's command line.
  std::string writeSheet(const std::string& json) {
    const std::string path = art.sub("sheets/test.json");
    writeRawFile(path, json);
    return path;
  }
};

// Pixels are rows of RGBA bytes from the top. In a texture 100 wide, pixel (5, 2) starts at byte
// (2 * 100 + 5) * 4 = 820. There is no range check, so callers must stay inside the texture.
std::array<unsigned char, 4> pixelAt(const engine::Texture2D& texture, int x, int y) {
  const auto& px = texture.getPixels();
  const size_t i = (static_cast<size_t>(y) * texture.getPixelsWide() + x) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST_F(SheetFixture, FramesLoadThroughTheDecryptingLayerWithTheirPixels) {
  // currentColor lets the frame's "color" reach the drawing, and preserveAspectRatio "none"
  // stretches the square view box over the whole 30 x 20 frame. With the ratio kept, the sides
  // would stay clear and the check of every pixel would fail.
  writeRawFile(art.sub("svg/solid.svg"),
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" preserveAspectRatio="none">)"
               R"(<rect width="10" height="10" fill="currentColor"/></svg>)");
  // The marks in double braces are filled in by artgen. For the 40 x 10 frame {{w/2}} becomes 20,
  // so the rectangle covers columns 0 to 19.
  writeRawFile(
      art.sub("svg/half.svg"),
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {{w}} {{h}}" preserveAspectRatio="none">)"
      R"(<rect width="{{w/2}}" height="{{h}}" fill="{{fill}}"/></svg>)");
  // Each frame is painted a different way: an SVG with parameters, an SVG with a colour, no
  // painter at all (which gives the placeholder panel) and an emoji by code point.
  const std::string json = writeSheet(R"({
    "sheet": "res/test_sheet",
    "frames": {
      "ui/half.png": { "size": [40, 10], "svg": "half.svg", "params": { "fill": "#00ff00" } },
      "ui/solid.png": { "size": [30, 20], "svg": "solid.svg", "color": "#ff0000" },
      "ui/blank_panel.png": { "size": [90, 40] },
      "animals/bee.png": { "size": [64, 64], "emoji": "1F41D" }
    }
  })");
  const ToolRun run = runArtgen("sheet " + json + " --art " + art.str() + " --out " + out.str());
  ASSERT_EQ(run.status, 0) << run.output;

  // Stored encrypted: neither file is readable as it stands.
  const std::string storedPicture = readRawFile(out.sub("res/test_sheet.png"));
  // A plain PNG has the letters PNG in bytes 1 to 3. The encrypted file must not show them, and
  // its length must be a whole number of 16-byte blocks. Checking the size first also keeps substr
  // from throwing on an empty file.
  ASSERT_GE(storedPicture.size(), 16u);
  EXPECT_NE(storedPicture.substr(1, 3), "PNG");
  EXPECT_EQ(storedPicture.size() % 16, 0u);
  EXPECT_EQ(readRawFile(out.sub("res/test_sheet.plist")).find("<plist"), std::string::npos);

  // The search path and the decryption must both be in place before the sheet is loaded, as the
  // plist and its picture are both stored encrypted.
  engine::FileUtils::getInstance()->setSearchPaths({out.str()});
  useDecryptingLayer();
  auto* cache = engine::SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("res/test_sheet.plist"));
  ASSERT_EQ(cache->frameCount(), 4u);

  struct Expected {
    const char* name;
    float width, height;
  };
  // The half-filled frame is not in this list; only its pixels are checked, further down.
  for (const Expected& e : {Expected{"ui/solid.png", 30, 20}, Expected{"ui/blank_panel.png", 90, 40},
                            Expected{"animals/bee.png", 64, 64}}) {
    SCOPED_TRACE(e.name);
    engine::SpriteFrame* frame = cache->getSpriteFrameByName(e.name);
    ASSERT_NE(frame, nullptr);
    // The pixel checks below add x and y straight to the rect's origin, which is only right for a
    // frame that was not turned in the sheet.
    EXPECT_FALSE(frame->isRotated());
    EXPECT_EQ(frame->getRect().size.width, e.width);
    EXPECT_EQ(frame->getRect().size.height, e.height);
    // The original size equals the rect, so clear margins were not trimmed away. The look at the
    // emoji's clear corner depends on that.
    EXPECT_EQ(frame->getOriginalSize().width, e.width);
    EXPECT_EQ(frame->getOriginalSize().height, e.height);
    // The real picture, not the stand-in the cache makes when the picture cannot be read.
    ASSERT_FALSE(frame->getTexture()->getPixels().empty());
  }

  // Every pixel of the solid frame is the frame's colour; the picture's edges are not bled in.
  engine::SpriteFrame* solid = cache->getSpriteFrameByName("ui/solid.png");
  const engine::Rect r = solid->getRect();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const auto p =
          pixelAt(*solid->getTexture(), static_cast<int>(r.origin.x) + x, static_cast<int>(r.origin.y) + y);
      ASSERT_EQ(p, (std::array<unsigned char, 4>{255, 0, 0, 255})) << x << "," << y;
    }
  }

  // Size marks and parameters are filled in: the left half is green, the right half clear.
  engine::SpriteFrame* half = cache->getSpriteFrameByName("ui/half.png");
  const int hx = static_cast<int>(half->getRect().origin.x), hy = static_cast<int>(half->getRect().origin.y);
  // Columns 5 and 35 lie well to either side of the edge at column 20, so smoothing along that
  // edge cannot affect the result. For the clear half only alpha matters.
  EXPECT_EQ(pixelAt(*half->getTexture(), hx + 5, hy + 5), (std::array<unsigned char, 4>{0, 255, 0, 255}));
  EXPECT_EQ(pixelAt(*half->getTexture(), hx + 35, hy + 5)[3], 0);

  // The placeholder is an opaque panel; the emoji has clear corners and more than one colour inside.
  engine::SpriteFrame* blank = cache->getSpriteFrameByName("ui/blank_panel.png");
  // Only the alpha is checked, at a point inside the 90 x 40 panel, so the placeholder's colours
  // can change without breaking this test.
  EXPECT_EQ(pixelAt(*blank->getTexture(), static_cast<int>(blank->getRect().origin.x) + 10,
                    static_cast<int>(blank->getRect().origin.y) + 20)[3],
            255);
  engine::SpriteFrame* bee = cache->getSpriteFrameByName("animals/bee.png");
  const int bx = static_cast<int>(bee->getRect().origin.x), by = static_cast<int>(bee->getRect().origin.y);
  EXPECT_EQ(pixelAt(*bee->getTexture(), bx, by)[3], 0);
  std::set<std::array<unsigned char, 4>> colours;
  // Takes every second pixel of the middle half of the 64 x 64 frame, 16 x 16 samples in all. A
  // flat fill would give a single colour, so more than 8 shows that a real picture was drawn.
  for (int y = 16; y < 48; y += 2) {
    for (int x = 16; x < 48; x += 2) colours.insert(pixelAt(*bee->getTexture(), bx + x, by + y));
  }
  EXPECT_GT(colours.size(), 8u);
}

TEST_F(SheetFixture, AFaultyDescriptionFailsNamingTheFrame) {
  struct Case {
    const char* what;
    const char* frame;
    const char* message;
  };
  // Each frame text is the body of one faulty frame, and each message is just a fragment the
  // output must contain, so the wording around it is free. U+E000 is a private-use code point,
  // which has no standard character to draw.
  const Case cases[] = {
      {"no size", R"({ "svg": "x.svg" })", "size"},
      {"two painters", R"({ "size": [4, 4], "svg": "x.svg", "emoji": "1F41D" })", "at most one"},
      {"a bad colour", R"({ "size": [4, 4], "svg": "x.svg", "color": "red" })", "colours"},
      {"a missing source", R"({ "size": [4, 4], "svg": "missing.svg" })", "missing.svg"},
      {"no such glyph", R"({ "size": [8, 8], "emoji": "E000" })", "U+E000"},
      {"a zero size", R"({ "size": [0, 4] })", "size"},
      {"a mark without a value", R"({ "size": [4, 4], "svg": "half.svg" })", "{{fill}}"},
  };
  // x.svg is a sound source, so the cases that use it fail for their own fault and not for a
  // missing file. half.svg asks for a fill that its case never supplies.
  writeRawFile(art.sub("svg/x.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"/>)");
  writeRawFile(art.sub("svg/half.svg"),
               R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill="{{fill}}"/></svg>)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string json =
        writeSheet(std::string(R"({ "sheet": "res/bad", "frames": { "ui/faulty.png": )") + c.frame + "} }");
    const ToolRun run = runArtgen("sheet " + json + " --art " + art.str() + " --out " + out.str());
    // The status alone proves little, since -1 from a tool that did not start would pass too. The
    // output checks that follow rule that out, because the output would then be empty.
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("ui/faulty.png"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // A failed run must leave no sheet behind. The cases share one output path, so a plist written
    // by one case would make the later ones fail as well.
    EXPECT_FALSE(fs::exists(out.sub("res/bad.plist")));
  }
}

// Single pictures are stored plain unless asked otherwise, each at its size.
TEST_F(SheetFixture, SinglePicturesArePlainUnlessEncrypted) {
  // Written directly and not through writeSheet, because the "images" command takes another form
  // of description: the keys are the output paths themselves.
  const std::string json = art.sub("images/test.json");
  writeRawFile(json, R"({ "images": {
    "res/bg_plain.png": { "size": [64, 48] },
    "res/bg_secret.png": { "size": [30, 20], "encrypted": true }
  } })");
  const ToolRun run = runArtgen("images " + json + " --art " + art.str() + " --out " + out.str());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(readRawFile(out.sub("res/bg_plain.png")).substr(1, 3), "PNG");
  EXPECT_NE(readRawFile(out.sub("res/bg_secret.png")).substr(1, 3), "PNG");

  engine::FileUtils::getInstance()->setSearchPaths({out.str()});
  engine::Image plain;
  ASSERT_TRUE(plain.initWithImageFile("res/bg_plain.png"));
  EXPECT_EQ(plain.getWidth(), 64);
  EXPECT_EQ(plain.getHeight(), 48);
  // Decryption is switched on only now, so the plain picture above was read without it and the
  // encrypted one is read with it.
  useDecryptingLayer();
  engine::Image secret;
  ASSERT_TRUE(secret.initWithImageFile("res/bg_secret.png"));
  EXPECT_EQ(secret.getWidth(), 30);
  EXPECT_EQ(secret.getHeight(), 20);
}

TEST(SheetPacking, FramesLieInsideThePictureApartByTheGap) {
  struct Case {
    const char* what;
    std::vector<artgen::Placement> sizes;
  };
  std::vector<artgen::Placement> many, mixed;
  for (int i = 0; i < 43; ++i) many.push_back({0, 0, 120, 120});
  // The sizes look random but are the same on every run: i = 0 gives 10 x 8, i = 1 gives 47 x 61,
  // i = 3 gives 121 x 17. Widths stay within 10 to 209 and heights within 8 to 157.
  for (int i = 0; i < 30; ++i) mixed.push_back({0, 0, 10 + (i * 37) % 200, 8 + (i * 53) % 150});
  const Case cases[] = {
      {"one frame", {{0, 0, 50, 30}}},
      {"a tile set", many},
      {"mixed sizes", mixed},
      {"one very wide frame among small ones", {{0, 0, 900, 20}, {0, 0, 20, 20}, {0, 0, 30, 40}}},
  };
  constexpr int kGap = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<artgen::Placement> placed;
    int w = 0, h = 0;
    // The arguments are the sizes, the gap and the largest side allowed; the positions and the
    // picture's size come back through the last three. The x and y of the input are left at 0.
    ASSERT_TRUE(artgen::packFrames(c.sizes, kGap, 4096, placed, w, h));
    ASSERT_EQ(placed.size(), c.sizes.size());
    for (size_t i = 0; i < placed.size(); ++i) {
      // Results come back in the order of the input, so placed[i] belongs to sizes[i]. A packer
      // that sorts frames has to restore the order before returning.
      const auto& a = placed[i];
      EXPECT_EQ(a.width, c.sizes[i].width);
      EXPECT_EQ(a.height, c.sizes[i].height);
      // The gap is also kept along the picture's border: a single 50 x 30 frame needs a picture of
      // at least 54 x 34.
      EXPECT_GE(a.x, kGap);
      EXPECT_GE(a.y, kGap);
      EXPECT_LE(a.x + a.width + kGap, w);
      EXPECT_LE(a.y + a.height + kGap, h);
      for (size_t j = i + 1; j < placed.size(); ++j) {
        const auto& b = placed[j];
        // Two frames are apart when the gap fits between them on at least one axis. A frame 120
        // wide at x = 2 ends at 122, so a neighbour on the same row may start at 124 but not at
        // 123.
        const bool apart = a.x + a.width + kGap <= b.x || b.x + b.width + kGap <= a.x ||
                           a.y + a.height + kGap <= b.y || b.y + b.height + kGap <= a.y;
        EXPECT_TRUE(apart) << i << " and " << j;
      }
    }
    // The same frames always pack the same way, so an unchanged sheet repaints byte for byte.
    std::vector<artgen::Placement> again;
    int w2 = 0, h2 = 0;
    artgen::packFrames(c.sizes, kGap, 4096, again, w2, h2);
    EXPECT_EQ(w, w2);
    EXPECT_EQ(h, h2);
    // Folds a position into one number for a single comparison. Two positions cannot collide as
    // long as x stays below 10000, and the side limit of 4096 sees to that.
    for (size_t i = 0; i < placed.size(); ++i)
      EXPECT_EQ(placed[i].x + placed[i].y * 10000, again[i].x + again[i].y * 10000);
  }
  std::vector<artgen::Placement> placed;
  int w = 0, h = 0;
  // 400 frames of 300 x 300 cover 36,000,000 pixels, while a 4096 x 4096 picture has 16,777,216,
  // so no arrangement can fit and the packer must report failure.
  EXPECT_FALSE(
      artgen::packFrames(std::vector<artgen::Placement>(400, {0, 0, 300, 300}), kGap, 4096, placed, w, h));
}

// The sheets the build painted from Resources/art/sheets: each loads with every frame it describes, and
// no frame name appears in two sheets.
TEST_F(SheetFixture, TheBuildsSheetsHoldEveryDescribedFrame) {
  // The sheets come from the build directory and their descriptions from the source tree, so a
  // description edited without a rebuild shows up here as a missing frame or a wrong size.
  engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  useDecryptingLayer();
  auto* cache = engine::SpriteFrameCache::getInstance();
  std::set<std::string> seen;
  int sheets = 0;
  for (const auto& entry : fs::directory_iterator(std::string(VOQ_SOURCE_DIR) + "/Resources/art/sheets")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    rapidjson::Document doc;
    const std::string text = readRawFile(entry.path().string());
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    // "sheet" holds the output path without an extension; the plist and the picture share it.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(std::string(doc["sheet"].GetString()) + ".plist"));
    ++sheets;
    for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
      const std::string name = it->name.GetString();
      // All sheets load into one cache that is asked by frame name alone, so a name used twice
      // could not say which picture is meant. insert reports false in second for a name already
      // seen.
      EXPECT_TRUE(seen.insert(name).second) << name << " is in two sheets";
      engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
      ASSERT_NE(frame, nullptr) << name;
      EXPECT_EQ(frame->getRect().size.width, it->value["size"][0].GetInt()) << name;
      EXPECT_EQ(frame->getRect().size.height, it->value["size"][1].GetInt()) << name;
      EXPECT_FALSE(frame->getTexture()->getPixels().empty()) << name;
    }
  }
  // Without this, a folder with no descriptions would pass with nothing checked.
  EXPECT_GT(sheets, 0);
}

// Both tile sets are painted: every picture the board names is a frame, and any two animals of a set
// differ clearly pixel by pixel (mean difference per channel), so a player can tell every pair apart.
TEST_F(SheetFixture, EveryTilePictureExistsAndAnimalsDiffer) {
  engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  useDecryptingLayer();
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (const char* sheet : {"res/tiles_3d.plist", "res/tiles_2d.plist", "res/board.plist"})
    ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet)) << sheet;
  // A few names picked from the numbered effect series, not every picture in them.
  for (const char* frame : {"gs/tile.png", "effects/selected_effect_01.png", "effects/selected_effect_09.png",
                            "effects/lightning02/lightning_22.png", "effects/clicked_eff/sk_22.png"})
    EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;

  // Flattens a frame into four numbers per pixel, row by row, so two frames of equal size can be
  // compared index by index. An unknown name gives an empty list.
  auto pixelsOf = [&](const std::string& name) {
    std::vector<int> out;
    engine::SpriteFrame* f = cache->getSpriteFrameByName(name);
    if (!f) return out;
    const engine::Rect r = f->getRect();
    for (int y = 0; y < static_cast<int>(r.size.height); ++y) {
      for (int x = 0; x < static_cast<int>(r.size.width); ++x) {
        const auto p =
            pixelAt(*f->getTexture(), static_cast<int>(r.origin.x) + x, static_cast<int>(r.origin.y) + y);
        out.insert(out.end(), p.begin(), p.end());
      }
    }
    return out;
  };
  for (int set : {TILE_SET_3D_ANIMALS, TILE_SET_2D_ANIMALS}) {
    SCOPED_TRACE(set);
    const std::vector<std::string>& table = tileImageTable(set);
    std::vector<std::vector<int>> animals;
    for (const std::string& name : table) {
      ASSERT_NE(cache->getSpriteFrameByName(name), nullptr) << name;
      // rfind with position 0 can only match at the start, so this tests for the "gs/" prefix.
      // Those entries must exist as frames too but are not compared as animals.
      if (name.rfind("gs/", 0) != 0) animals.push_back(pixelsOf(name));
    }
    ASSERT_EQ(animals.size(), 41u);
    for (size_t i = 0; i < animals.size(); ++i) {
      for (size_t j = i + 1; j < animals.size(); ++j) {
        // The sum below walks both lists with one index, so unequal sizes have to stop the test
        // first.
        ASSERT_EQ(animals[i].size(), animals[j].size());
        double sum = 0;
        // The mean runs over all four channels and the whole frame, so clear margins that both
        // pictures share pull it down. Pictures that differ by 60 in a tenth of their values
        // average exactly 6 and fail, as the mean must be above that.
        for (size_t k = 0; k < animals[i].size(); ++k) sum += std::abs(animals[i][k] - animals[j][k]);
        EXPECT_GT(sum / animals[i].size(), 6.0) << table[i] << " and " << table[j] << " look alike";
      }
    }
  }
}

}  // namespace

// Every sheet the build painted decodes a row at a time (as it goes to the GPU) to exactly the pixels
// of the whole decoding.
TEST_F(SheetFixture, TheBuildsSheetsDecodeRowByRowAsWhole) {
  engine::FileUtils::getInstance()->setSearchPaths({std::string(VOQ_BINARY_DIR) + "/Resources"});
  useDecryptingLayer();
  int sheets = 0;
  for (const auto& entry : fs::directory_iterator(std::string(VOQ_SOURCE_DIR) + "/Resources/art/sheets")) {
    if (entry.path().extension() != ".json") continue;
    rapidjson::Document doc;
    const std::string text = readRawFile(entry.path().string());
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    const std::string picture = std::string(doc["sheet"].GetString()) + ".png";
    SCOPED_TRACE(picture);
    // The bytes arrive already decrypted, and both decoders get the same buffer, so a difference
    // can only come from the decoding.
    const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(picture);
    ASSERT_FALSE(data.isNull());
    engine::Image whole;
    ASSERT_TRUE(whole.initWithImageData(data.getBytes(), data.getSize()));
    engine::ImageRows rows;
    ASSERT_TRUE(rows.open(data.getBytes(), data.getSize()));
    ASSERT_EQ(rows.getWidth(), whole.getWidth());
    ASSERT_EQ(rows.getHeight(), whole.getHeight());
    // Four bytes per pixel with no padding between rows, which is why row y of the whole picture
    // starts at y * rowBytes.
    const size_t rowBytes = static_cast<size_t>(whole.getWidth()) * 4;
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; y < whole.getHeight(); ++y) {
      // next takes no row number: each call hands over the following row from the top, so the
      // calls must match the order of the whole picture's rows. One buffer is reused for them all.
      ASSERT_TRUE(rows.next(row.data())) << y;
      ASSERT_EQ(std::memcmp(row.data(), whole.getData() + y * rowBytes, rowBytes), 0) << y;
    }
    ++sheets;
  }
  EXPECT_GT(sheets, 0);
}
