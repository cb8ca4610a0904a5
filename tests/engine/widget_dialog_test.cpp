// Nine-slice geometry of the framed dialog: slices found from the frame's transparent hole and
// the destination rectangles for a client size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/dialog_base.h"
#include "gfx_fixtures.h"

namespace {

using namespace engine;

// A picture from rows of 'O' (opaque) and '.' (transparent).
ImageData Frame(const std::vector<std::string>& rows) {
  const int w = static_cast<int>(rows[0].size());
  const int h = static_cast<int>(rows.size());
  ImageData img = gfxtest::TrueColor(w, h, {}, kImageAlpha);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      gfxtest::PutArgb(img.pixels.get() + (y * w + x) * 4, rows[y][x] == 'O' ? 0xFF202020 : 0);
  return img;
}

ImageRef RefOf(ImageData* img, int x, int y, int w, int h) {
  ImageRef r;
  r.image = img;
  r.srcX = x;
  r.srcY = y;
  r.width = w;
  r.height = h;
  return r;
}

TEST(NineSliceTest, HoleOfAFrameGivesTheSlices) {
  ImageData img = Frame({"OOOOOO",  //
                         "OO..OO",  //
                         "OO..OO",  //
                         "OOOOOO",  //
                         "OOOOOO"});
  const NineSlices s = FindNineSlices(RefOf(&img, 0, 0, 6, 5));
  EXPECT_EQ(s[kSliceWhole], (Rect{0, 0, 6, 5}));
  EXPECT_EQ(s[kSliceTopLeft], (Rect{0, 0, 2, 1}));
  EXPECT_EQ(s[kSliceTop], (Rect{2, 0, 4, 1}));
  EXPECT_EQ(s[kSliceTopRight], (Rect{4, 0, 6, 1}));
  EXPECT_EQ(s[kSliceLeft], (Rect{0, 1, 2, 3}));
  EXPECT_EQ(s[kSliceCentre], (Rect{2, 1, 4, 3}));
  EXPECT_EQ(s[kSliceRight], (Rect{4, 1, 6, 3}));
  EXPECT_EQ(s[kSliceBottomLeft], (Rect{0, 3, 2, 5}));
  EXPECT_EQ(s[kSliceBottom], (Rect{2, 3, 4, 5}));
  EXPECT_EQ(s[kSliceBottomRight], (Rect{4, 3, 6, 5}));

  // The client rectangle starts at the left border's width and the top border's height.
  const NineSlices d = LayoutNineSlices(s, 10, 7);
  EXPECT_EQ(d[kSliceWhole], (Rect{0, 0, 14, 10}));
  EXPECT_EQ(d[kSliceCentre], (Rect{2, 1, 12, 8}));
  EXPECT_EQ(d[kSliceTop], (Rect{2, 0, 12, 1}));
  EXPECT_EQ(d[kSliceRight], (Rect{12, 1, 14, 8}));
  EXPECT_EQ(d[kSliceBottomLeft], (Rect{0, 8, 2, 10}));
  EXPECT_EQ(d[kSliceBottomRight], (Rect{12, 8, 14, 10}));
  // No client area: the corners alone.
  EXPECT_EQ(LayoutNineSlices(s, 0, 0)[kSliceWhole], (Rect{0, 0, 4, 3}));
}

TEST(NineSliceTest, SourceRectangleInsideALargerPicture) {
  // The frame is the right 6 columns; the left ones are transparent and must not count.
  ImageData img = Frame({"..OOOOOO",  //
                         "..OO..OO",  //
                         "..OO..OO",  //
                         "..OOOOOO"});
  const NineSlices s = FindNineSlices(RefOf(&img, 2, 0, 6, 4));
  EXPECT_EQ(s[kSliceWhole], (Rect{2, 0, 8, 4}));
  EXPECT_EQ(s[kSliceCentre], (Rect{4, 1, 6, 3}));
  EXPECT_EQ(s[kSliceTopLeft], (Rect{2, 0, 4, 1}));
}

TEST(NineSliceTest, FramesWithoutAnInterior) {
  // Opaque throughout: a hole of no size where the centre column meets the middle row.
  ImageData solid = Frame({"OOOO", "OOOO", "OOOO", "OOOO"});
  const NineSlices s = FindNineSlices(RefOf(&solid, 0, 0, 4, 4));
  EXPECT_EQ(s[kSliceCentre], (Rect{2, 2, 2, 2}));
  EXPECT_EQ(s[kSliceTopLeft], (Rect{0, 0, 2, 2}));
  EXPECT_EQ(s[kSliceBottomRight], (Rect{2, 2, 4, 4}));
  EXPECT_EQ(LayoutNineSlices(s, 5, 3)[kSliceCentre], (Rect{2, 2, 7, 5}));

  // Transparent throughout: the whole picture is the hole, borders have no size.
  ImageData clear = Frame({"....", "....", "...."});
  const NineSlices c = FindNineSlices(RefOf(&clear, 0, 0, 4, 3));
  EXPECT_EQ(c[kSliceCentre], (Rect{0, 0, 4, 3}));
  EXPECT_EQ(LayoutNineSlices(c, 9, 9)[kSliceWhole], (Rect{0, 0, 9, 9}));

  // No picture at all: nothing is read.
  const NineSlices none = FindNineSlices(ImageRef{});
  EXPECT_EQ(none[kSliceWhole], (Rect{0, 0, 0, 0}));
}

TEST(NineSliceTest, ReplacingTheFrameKeepsTheOuterSize) {
  ImageData thin = Frame({"OOOO", "O..O", "O..O", "OOOO"});
  ImageData thick = Frame({"OOOOOO", "OOOOOO", "OO..OO", "OOOOOO", "OOOOOO"});
  const NineSlices a = FindNineSlices(RefOf(&thin, 0, 0, 4, 4));
  const NineSlices d = LayoutNineSlices(a, 20, 10);
  const NineSlices b = FindNineSlices(RefOf(&thick, 0, 0, 6, 5));
  int32_t cw = 0, ch = 0;
  ClientSizeForOuter(b, d[kSliceWhole].Width(), d[kSliceWhole].Height(), &cw, &ch);
  EXPECT_EQ(cw, 18);  // 22 x 12 outside, borders 2 + 2 across and 2 + 2 down
  EXPECT_EQ(ch, 8);
  EXPECT_EQ(LayoutNineSlices(b, cw, ch)[kSliceWhole], d[kSliceWhole]);
}

}  // namespace
