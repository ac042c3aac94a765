// TexturePages.h - how the renderer packs pictures (whole sheets or the frames drawn from them) side
// by side into a few large GL textures, its pages, so that sprites of different sheets share a
// texture and merge into one draw. Each picture keeps a border of the pixels around it (its own edge
// repeated, or the sheet's neighbours of a frame), so filtering at its edges reads what its own
// texture would. Pictures shown later go into a page's free room.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

struct TexturePagePlan {
  struct Spot {
    size_t index = 0;  // into the sizes planned
    int x = 0, y = 0;  // the picture's top-left corner in the page, inside its border
    int border = 0;
  };
  int width = 0, height = 0;
  std::vector<Spot> spots;
};

struct PictureSize {
  int width = 0, height = 0;
};

// Shelves, tallest pictures first, in pages at most `maxSide` on a side and no larger than what they
// hold (the shelf width leaving the least area); a picture too large for a page with its borders
// gets a page of its own, of its own size and without borders.
std::vector<TexturePagePlan> planTexturePages(const std::vector<PictureSize>& sizes, int maxSide, int border);

struct PageRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The free room of a page as the largest free rectangles (they overlap): a picture takes the one it
// fits most snugly, and every free rectangle it covers part of is cut back around it.
class PageRoom {
 public:
  PageRoom() = default;
  PageRoom(int width, int height);
  // The room a plan's page leaves around its pictures (borders included).
  static PageRoom leftBy(const TexturePagePlan& plan, const std::vector<PictureSize>& sizes);
  enum class Fit {
    SNUG,    // the free rectangle it leaves the least of on its shorter side
    LOWEST,  // the place nearest the top (packing a page whose height is still open)
  };
  // A place for a `width` x `height` rectangle, false when no free rectangle holds it.
  bool take(int width, int height, PageRect& out, Fit fit = Fit::SNUG);
  void occupy(const PageRect& used);
  bool empty() const { return free_.empty(); }

 private:
  std::vector<PageRect> free_;
};

// The picture's pixels premultiplied by their alpha (as the blend functions expect), framed by
// `border` rows and columns that repeat its edge pixels.
std::vector<unsigned char> premultipliedWithBorder(const unsigned char* rgba, int width, int height, int border);
// Rows [firstRow, firstRow + rows) of the same framed picture: a large picture goes up in strips
// without a second full copy of it.
std::vector<unsigned char> premultipliedRowsWithBorder(const unsigned char* rgba, int width, int height, int border,
                                                       int firstRow, int rows);

// The same from the picture's rows as `rowAt` gives them (straight alpha, `width` x 4 bytes each).
std::vector<unsigned char> premultipliedRowsFrom(const std::function<const unsigned char*(int)>& rowAt, int width,
                                                 int height, int border, int firstRow, int rows);
// Framed, premultiplied strips of a picture read a row at a time, top first (a decoder feeding the
// GPU): each row is read once and only the rows of the strip in hand are held. Strips are asked for
// in order, top first; false once a row could not be read.
class FramedStrips {
 public:
  FramedStrips(int width, int height, int border, std::function<bool(unsigned char*)> nextRow);
  bool strip(int firstRow, int rows, std::vector<unsigned char>& out);

 private:
  int width_, height_, border_;
  std::function<bool(unsigned char*)> nextRow_;
  std::vector<unsigned char> held_;  // source rows [heldFirst_, heldFirst_ + heldCount_)
  int heldFirst_ = 0, heldCount_ = 0;
  int read_ = 0;  // rows read so far
};

// Pixels [from, from + count) of a picture's row (straight alpha, `width` pixels), premultiplied, the
// row's edge pixel repeated for columns outside it: a frame's part of a sheet row with its border.
void premultipliedSpan(const unsigned char* row, int width, int from, int count, unsigned char* out);

// The straight-alpha picture back from premultiplied pixels, such that premultiplying it again gives
// exactly the same pixels (a picture read back from the GPU uploads unchanged).
std::vector<unsigned char> unpremultiplied(const unsigned char* rgba, size_t bytes);

}  // namespace engine
