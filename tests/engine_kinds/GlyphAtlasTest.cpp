// GlyphAtlasTest.cpp - the glyph atlas keeps no copy of its pages: what it hands the renderer, sent
// frame after frame into a texture, must rebuild every letter and picture with its empty ring intact.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/GlyphAtlas.h"
#include "engine/text/FontMetrics.h"

using namespace engine;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSide = GlyphAtlas::kPageSize;

// A page's texture as the GL would hold it: bytes nobody sent are not zero.
struct FakeTexture {
  std::vector<unsigned char> rgba = std::vector<unsigned char>(static_cast<size_t>(kSide) * kSide * 4, 0xab);
  size_t sends = 0;
  void send(GlyphAtlas::Page& page) {
    for (const GlyphAtlas::Block& b : GlyphAtlas::takeWaiting(page)) {
      ASSERT_GE(b.x, 0);
      ASSERT_GE(b.y, 0);
      ASSERT_LE(b.x + b.width, kSide);
      ASSERT_LE(b.y + b.height, page.usedRows);
      ASSERT_EQ(b.rgba.size(), static_cast<size_t>(b.width) * b.height * 4);
      for (int row = 0; row < b.height; ++row)
        std::copy_n(&b.rgba[static_cast<size_t>(row) * b.width * 4], b.width * 4, at(b.x, b.y + row));
      ++sends;
    }
  }
  unsigned char* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * kSide + x) * 4]; }
};

struct Kept {
  AtlasGlyph place;
  std::vector<unsigned char> rgba;  // what its pixels must be; empty for a letter until first seen
};

// Its pixels as expected (a letter: as first sent), and the ring around it empty.
void expectIntact(FakeTexture& texture, Kept& kept, const char* what) {
  const AtlasGlyph& g = kept.place;
  std::vector<unsigned char> inside;
  for (int y = 0; y < g.height; ++y) inside.insert(inside.end(), texture.at(g.x, g.y + y), texture.at(g.x + g.width, g.y + y));
  if (kept.rgba.empty()) kept.rgba = inside;
  EXPECT_EQ(inside, kept.rgba) << what << " at " << g.x << "," << g.y;
  for (int x = g.x - 1; x <= g.x + g.width; ++x)
    for (int y : {g.y - 1, g.y + g.height}) EXPECT_EQ(texture.at(x, y)[3], 0) << what << " ring " << x << "," << y;
  for (int y = g.y; y < g.y + g.height; ++y)
    for (int x : {g.x - 1, g.x + g.width}) EXPECT_EQ(texture.at(x, y)[3], 0) << what << " ring " << x << "," << y;
}

// Frames of pictures of odd sizes and letters of several sizes (outlined too), each frame's waiting
// blocks sent after it: everything placed so far reads back exactly, with its empty ring, however
// later shelves and taller neighbours were sent; a frame's letters on one shelf go up as few blocks.
TEST(GlyphAtlasTest, WaitingBlocksRebuildThePageFrameAfterFrame) {
  GlyphAtlas atlas;
  FakeTexture texture;
  std::vector<Kept> kept;
  std::mt19937 random(7);
  const std::u32string letters = U"Ắp9gQĐổiWj";
  for (int frame = 0; frame < 12; ++frame) {
    for (int i = 0; i < 6; ++i) {
      const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 40);
      std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
      for (unsigned char& p : pixels) p = static_cast<unsigned char>(1 + random() % 255);
      const AtlasGlyph g = atlas.addPicture(w, h, pixels.data());
      ASSERT_TRUE(g.present);
      kept.push_back({g, pixels});
    }
    for (char32_t letter : letters) {
      const AtlasGlyph& g = atlas.glyph(kDejaVu, 12.0f + frame * 3.0f, letter, frame % 3);
      ASSERT_TRUE(g.present);
      if (g.width > 0) kept.push_back({g, {}});
    }
    ASSERT_EQ(atlas.pages().size(), 1u);
    const size_t before = texture.sends;
    texture.send(atlas.pages().front());
    EXPECT_FALSE(atlas.pages().front().changed());
    EXPECT_LT(texture.sends - before, 6u + letters.size()) << "frame " << frame;
    for (Kept& k : kept) expectIntact(texture, k, "after a frame");
  }
  size_t inked = 0;
  for (const Kept& k : kept)
    for (size_t i = 3; i < k.rgba.size(); i += 4) inked += k.rgba[i] != 0;
  EXPECT_GT(inked, 1000u);
  // A letter met again is not placed (nor sent) again.
  atlas.glyph(kDejaVu, 12.0f, U'Ắ', 0);
  EXPECT_FALSE(atlas.pages().front().changed());
}

// A font is in memory once: the atlas's face draws from the same bytes the metrics measure with.
TEST(GlyphAtlasTest, FacesShareTheFontsBytesWithTheMetrics) {
  FontMetricsCache::clear();
  const std::weak_ptr<const std::vector<char>> first = FontMetricsCache::fontBytes(kDejaVu);
  EXPECT_TRUE(first.expired()) << "nobody holds them yet";
  {
    GlyphAtlas atlas;
    ASSERT_TRUE(atlas.glyph(kDejaVu, 14.0f, U'Ắ').present);
    const auto metrics = FontMetricsCache::trueType(kDejaVu, 14.0f);
    ASSERT_NE(metrics, nullptr);
    const auto bytes = FontMetricsCache::fontBytes(kDejaVu);
    ASSERT_GT(bytes->size(), 1000u);
    EXPECT_GE(bytes.use_count(), 3) << "held by the atlas's face and the metrics as well";
    EXPECT_EQ(FontMetricsCache::fontBytes(kDejaVu), bytes);
  }
  FontMetricsCache::clear();
}

}  // namespace
