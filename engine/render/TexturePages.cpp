// TexturePages.cpp - shelf packing of pictures into pages, and the pixel conversions of their upload.
#include "engine/render/TexturePages.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace engine {

namespace {

// Shelves no wider than `shelfWidth`, pages at most `maxSide` high, in the order given.
std::vector<TexturePagePlan> shelves(const std::vector<PictureSize>& sizes, const std::vector<size_t>& order,
                                     int shelfWidth, int maxSide, int border) {
  std::vector<TexturePagePlan> pages;
  TexturePagePlan open;
  // x is the next free column of the current shelf, shelfY that shelf's top row and shelfHeight
  // its tallest picture so far, borders included.
  int x = 0, shelfY = 0, shelfHeight = 0;
  auto close = [&] {
    if (open.spots.empty()) return;
    open.height = shelfY + shelfHeight;
    pages.push_back(std::move(open));
    open = TexturePagePlan();
    x = shelfY = shelfHeight = 0;
  };
  for (size_t index : order) {
    const int w = sizes[index].width + 2 * border, h = sizes[index].height + 2 * border;
    // Too large for a shared page once its border is counted: with maxSide 2048 and border 1, a
    // picture 2047 wide needs 2049. It gets a page of exactly its own size without a border, which
    // may exceed maxSide. The open page is left as it is and goes on filling.
    if (w > maxSide || h > maxSide) {
      TexturePagePlan alone;
      alone.width = sizes[index].width;
      alone.height = sizes[index].height;
      alone.spots.push_back({index, 0, 0, 0});
      pages.push_back(std::move(alone));
      continue;
    }
    if (x + w > shelfWidth) {
      shelfY += shelfHeight;
      x = shelfHeight = 0;
    }
    // The order is tallest first, so a picture added to a started shelf is never higher than that
    // shelf; this closes a page only where a new shelf would begin. After closing, the picture
    // goes to the top left of a new page.
    if (shelfY + h > maxSide) close();
    open.spots.push_back({index, x + border, shelfY + border, border});
    x += w;
    // The page is as wide as its fullest shelf, which may be less than shelfWidth.
    open.width = std::max(open.width, x);
    shelfHeight = std::max(shelfHeight, h);
  }
  close();
  return pages;
}

// c * a / 255 rounded down for two channels at once (red and blue, in 16-bit lanes), exact for
// every product of two bytes and without a division: (x + 1 + (x >> 8)) >> 8 == x / 255 for x <= 65025.
inline uint32_t lanesTimesAlpha(uint32_t lanes, uint32_t a) {
  // Each lane's product is at most 255 * 255 = 65025, and the rounding terms raise it to at most
  // 65280, so nothing carries into the other lane. For 200 at alpha 128: 25600 + 1 + 100 = 25701,
  // and 25701 >> 8 is 100.
  const uint32_t x = lanes * a;
  return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

static_assert(std::endian::native == std::endian::little, "a pixel word is read as R, G, B, A from its low byte");

// Premultiplies `pixels` RGBA pixels in a row, a pixel as one little-endian word; no branches,
// clamps or divisions.
void premultiplyRun(const unsigned char* __restrict from, unsigned char* __restrict to, int pixels) {
  for (int i = 0; i < pixels; ++i) {
    uint32_t p;
    // Copied through memcpy because the bytes need not be aligned for a 32-bit read.
    std::memcpy(&p, from + static_cast<size_t>(i) * 4, 4);
    const uint32_t a = p >> 24;
    const uint32_t rb = lanesTimesAlpha(p & 0x00FF00FFu, a), g = lanesTimesAlpha((p >> 8) & 0xFFu, a);
    const uint32_t q = rb | (g << 8) | (a << 24);
    std::memcpy(to + static_cast<size_t>(i) * 4, &q, 4);
  }
}

// One page `width` wide holding every picture, each put as near the top as it goes (largest
// first), and no higher than what they take; false when they need more than `maxSide` rows.
bool packed(const std::vector<PictureSize>& sizes, const std::vector<size_t>& order, int width, int maxSide,
            int border, TexturePagePlan& out) {
  // The room is maxSide high, but the plan's size grows only to the edges of what was placed. On
  // failure the plan is left partly filled, so the caller must discard it.
  PageRoom room(width, maxSide);
  out = TexturePagePlan();
  for (size_t index : order) {
    PageRect taken;
    if (!room.take(sizes[index].width + 2 * border, sizes[index].height + 2 * border, taken, PageRoom::Fit::LOWEST))
      return false;
    out.spots.push_back({index, taken.x + border, taken.y + border, border});
    out.width = std::max(out.width, taken.x + taken.width);
    out.height = std::max(out.height, taken.y + taken.height);
  }
  return true;
}

size_t areaOf(const std::vector<TexturePagePlan>& pages) {
  size_t area = 0;
  for (const TexturePagePlan& page : pages) area += static_cast<size_t>(page.width) * page.height;
  return area;
}

}  // namespace

std::vector<TexturePagePlan> planTexturePages(const std::vector<PictureSize>& sizes, int maxSide, int border) {
  // The pictures are reordered through their indices, so a spot's index still refers to the
  // caller's list. The stable sort keeps equal heights in the order given, which makes the plan
  // repeatable.
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sizes[a].height > sizes[b].height; });
  // A page's texture is allocated whole: of the shelf widths from the widest picture up, the one
  // giving the fewest pages, then the least area.
  int widest = 1;
  for (const PictureSize& s : sizes) widest = std::max(widest, s.width + 2 * border);
  widest = std::min(widest, maxSide);
  // The full width is the starting plan, which is why the loop below stops short of maxSide.
  std::vector<TexturePagePlan> best = shelves(sizes, order, maxSide, maxSide, border);
  // Keeps the number of widths tried bounded for large pages: with maxSide 2048 and widest 100 the
  // step is 1948 / 256 = 7.
  const int step = std::max(1, (maxSide - widest) / 256);
  for (int width = widest; width < maxSide; width += step) {
    std::vector<TexturePagePlan> plan = shelves(sizes, order, width, maxSide, border);
    const size_t area = areaOf(plan), bestArea = areaOf(best);
    if (plan.size() < best.size() || (plan.size() == best.size() && area < bestArea)) best = std::move(plan);
  }
  // Tight packing fills one page only, so a plan of several pages, a lone picture or an empty list
  // is final here.
  if (best.size() != 1 || best[0].spots.size() < 2) return best;
  // All in one page: packed more tightly than by shelves where it can be, largest first.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return static_cast<long>(sizes[a].width) * sizes[a].height > static_cast<long>(sizes[b].width) * sizes[b].height;
  });
  // Tries up to 49 evenly spaced widths, from the widest picture to twice the shelf plan's width,
  // within maxSide. A range narrower than 48 gives repeats, skipped below: from 100 to 124, i = 0
  // and i = 1 both give 100.
  const int tries = 48, from = widest, to = std::max(from, std::min(maxSide, best[0].width * 2));
  for (int i = 0, last = 0; i <= tries; ++i) {
    const int width = from + (to - from) * i / tries;
    if (width == last) continue;
    last = width;
    TexturePagePlan plan;
    if (!packed(sizes, order, width, maxSide, border, plan)) continue;
    // Only a strictly smaller area replaces the plan, so the shelf plan stands if no packing beats
    // it.
    if (static_cast<size_t>(plan.width) * plan.height < areaOf(best)) best = {std::move(plan)};
  }
  return best;
}

// free_ holds the largest free rectangles, which may overlap one another. With no area there are
// none, and take then fails for every request.
PageRoom::PageRoom(int width, int height) {
  if (width > 0 && height > 0) free_.push_back({0, 0, width, height});
}

// Rebuilds the free room of a finished plan by marking each spot with its border, since a spot's x
// and y point inside the border. The sizes must be the list the plan was made from.
PageRoom PageRoom::leftBy(const TexturePagePlan& plan, const std::vector<PictureSize>& sizes) {
  PageRoom room(plan.width, plan.height);
  for (const TexturePagePlan::Spot& spot : plan.spots) {
    const PictureSize& s = sizes[spot.index];
    room.occupy({spot.x - spot.border, spot.y - spot.border, s.width + 2 * spot.border, s.height + 2 * spot.border});
  }
  return room;
}

bool PageRoom::take(int width, int height, PageRect& out, Fit fit) {
  const PageRect* best = nullptr;
  int bestShort = 0, bestLong = 0;
  for (const PageRect& f : free_) {
    if (f.width < width || f.height < height) continue;
    // SNUG compares the smaller leftover, then the larger: for 30x20, a free 32x60 (2, then 40)
    // beats 40x25 (5, then 10). LOWEST compares the bottom edge the picture would get, then its
    // left edge. On a full tie the earlier rectangle stays.
    const bool snug = fit == Fit::SNUG;
    const int shortSide = snug ? std::min(f.width - width, f.height - height) : f.y + height;
    const int longSide = snug ? std::max(f.width - width, f.height - height) : f.x;
    if (best && (shortSide > bestShort || (shortSide == bestShort && longSide >= bestLong))) continue;
    best = &f;
    bestShort = shortSide;
    bestLong = longSide;
  }
  if (!best) return false;
  // Copied out before occupy, which rebuilds free_ and leaves best dangling.
  out = {best->x, best->y, width, height};
  occupy(out);
  return true;
}

void PageRoom::occupy(const PageRect& used) {
  std::vector<PageRect> next;
  next.reserve(free_.size() + 4);
  const int ux1 = used.x + used.width, uy1 = used.y + used.height;
  for (const PageRect& f : free_) {
    const int fx1 = f.x + f.width, fy1 = f.y + f.height;
    // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
    if (used.x >= fx1 || ux1 <= f.x || used.y >= fy1 || uy1 <= f.y) {
      next.push_back(f);
      continue;
    }
    // Leaves up to four overlapping strips, each spanning the free rectangle's full height or
    // width. Using 30x20 at the corner of a free 100x100 leaves 70x100 on the right and 100x80
    // below, sharing their 70x80 corner.
    if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.height});
    if (ux1 < fx1) next.push_back({ux1, f.y, fx1 - ux1, f.height});
    if (used.y > f.y) next.push_back({f.x, f.y, f.width, used.y - f.y});
    if (uy1 < fy1) next.push_back({f.x, uy1, f.width, fy1 - uy1});
  }
  // A rectangle inside another adds no room.
  auto inside = [](const PageRect& a, const PageRect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
  };
  free_.clear();
  for (size_t i = 0; i < next.size(); ++i) {
    bool covered = false;
    // Of identical rectangles just the first is kept; without the index test they would cover each
    // other and all vanish.
    for (size_t j = 0; j < next.size() && !covered; ++j)
      covered = j != i && inside(next[i], next[j]) && (!inside(next[j], next[i]) || j < i);
    if (!covered) free_.push_back(next[i]);
  }
}

std::vector<unsigned char> premultipliedWithBorder(const unsigned char* rgba, int width, int height, int border) {
  return premultipliedRowsWithBorder(rgba, width, height, border, 0, height + 2 * border);
}

std::vector<unsigned char> premultipliedRowsWithBorder(const unsigned char* rgba, int width, int height, int border,
                                                       int firstRow, int rows) {
  // firstRow counts rows of the bordered picture, so row 0 is the topmost border row, not the
  // first source row.
  return premultipliedRowsFrom([rgba, width](int row) { return rgba + static_cast<size_t>(row) * width * 4; }, width,
                               height, border, firstRow, rows);
}

std::vector<unsigned char> premultipliedRowsFrom(const std::function<const unsigned char*(int)>& rowAt, int width,
                                                 int height, int border, int firstRow, int rows) {
  const int outW = width + 2 * border;
  std::vector<unsigned char> out(static_cast<size_t>(outW) * rows * 4);
  for (int y = 0; y < rows; ++y) {
    // Border rows repeat the nearest picture row: with height 10 and border 2, output rows 0 to 2
    // read row 0 and row 13 reads row 9. The picture must have at least one row. The pointer is
    // used only until the next rowAt call.
    const unsigned char* row = rowAt(std::clamp(firstRow + y - border, 0, height - 1));
    unsigned char* to = &out[static_cast<size_t>(y) * outW * 4];
    premultiplyRun(row, to + static_cast<size_t>(border) * 4, width);
    // The side borders copy edge pixels already premultiplied, so this must follow the run above.
    for (int x = 0; x < border; ++x) {
      std::memcpy(to + static_cast<size_t>(x) * 4, to + static_cast<size_t>(border) * 4, 4);
      std::memcpy(to + static_cast<size_t>(border + width + x) * 4, to + static_cast<size_t>(border + width - 1) * 4, 4);
    }
  }
  return out;
}

FramedStrips::FramedStrips(int width, int height, int border, std::function<bool(unsigned char*)> nextRow)
    : width_(width), height_(height), border_(border), nextRow_(std::move(nextRow)) {}

bool FramedStrips::strip(int firstRow, int rows, std::vector<unsigned char>& out) {
  const size_t rowBytes = static_cast<size_t>(width_) * 4;
  // The source rows this strip needs, border rows clamped to the edge. With height 14 and border
  // 2, strip 0 to 15 reads rows 0 to 13, and strip 16 to 17 needs row 13 again, which comes from
  // held_.
  const int lo = std::clamp(firstRow - border_, 0, height_ - 1);
  const int hi = std::clamp(firstRow + rows - 1 - border_, 0, height_ - 1);
  std::vector<unsigned char> source(static_cast<size_t>(hi - lo + 1) * rowBytes);
  for (int r = lo; r <= hi; ++r) {
    unsigned char* to = &source[static_cast<size_t>(r - lo) * rowBytes];
    if (r >= heldFirst_ && r < heldFirst_ + heldCount_) {
      std::memcpy(to, &held_[static_cast<size_t>(r - heldFirst_) * rowBytes], rowBytes);
      continue;
    }
    // nextRow_ gives each row once, from the top down, so strips must be asked for in order; a row
    // skipped, or gone by and no longer held, fails. On failure out is untouched, but rows already
    // read in this call are lost.
    if (r != read_ || !nextRow_(to)) return false;
    ++read_;
  }
  // Replaced only now, because the loop above still copies from the old rows.
  held_ = std::move(source);
  heldFirst_ = lo;
  heldCount_ = hi - lo + 1;
  out = premultipliedRowsFrom(
      [this](int row) { return &held_[static_cast<size_t>(row - heldFirst_) * width_ * 4]; }, width_, height_,
      border_, firstRow, rows);
  return true;
}

void premultipliedSpan(const unsigned char* row, int width, int from, int count, unsigned char* out) {
  if (count <= 0) return;
  if (from >= width || from + count <= 0) {  // wholly past an edge: that edge's pixel throughout
    for (int x = 0; x < count; ++x)
      premultiplyRun(row + static_cast<size_t>(std::clamp(from + x, 0, width - 1)) * 4, out + static_cast<size_t>(x) * 4, 1);
    return;
  }
  // The test above guarantees at least one column here, so both edge pixels below exist. For width
  // 10, from 8 and count 4, columns 8 and 9 are converted and the last two outputs repeat column
  // 9.
  const int lo = std::max(from, 0), hi = std::min(from + count, width);  // the columns inside the row
  unsigned char* first = out + static_cast<size_t>(lo - from) * 4;
  premultiplyRun(row + static_cast<size_t>(lo) * 4, first, hi - lo);
  for (int x = 0; x < lo - from; ++x) std::memcpy(out + static_cast<size_t>(x) * 4, first, 4);
  const unsigned char* last = first + static_cast<size_t>(hi - lo - 1) * 4;
  for (int x = hi - from; x < count; ++x) std::memcpy(out + static_cast<size_t>(x) * 4, last, 4);
}

std::vector<unsigned char> unpremultiplied(const unsigned char* rgba, size_t bytes) {
  std::vector<unsigned char> out(rgba, rgba + bytes);
  // Bytes after the last whole pixel stay as they were copied.
  for (size_t i = 0; i + 3 < bytes; i += 4) {
    // With alpha 10 and stored value 3, rounding up gives 77, and 77 * 10 / 255 is 3 again; 76
    // would give 2. Zero alpha has no colour to recover and gives 0, and a value above its alpha
    // is capped at 255.
    const unsigned a = out[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      // Rounded up: c * a / 255 (rounded down) of the result is the premultiplied value again.
      out[i + c] = a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (out[i + c] * 255u + a - 1) / a));
    }
  }
  return out;
}

}  // namespace engine
