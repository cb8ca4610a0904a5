// Composition of draw lists into the back buffers, pixel by pixel, and what reaches the window.
#include <random>

#include "tests/engine/paint_fixtures.h"

namespace {

using namespace painttest;
using gfxtest::TrueColor;

// Pixels are compared as 0xAARRGGBB. Clear() takes a COLORREF, with red in the low byte, so 0xFF
// there reads back as kRed and 0x00FF00 as 0xFF00FF00.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

class PaintComposeTest : public PaintScene {};

TEST_F(PaintComposeTest, ClearFillsTheBackgroundWithAnOpaqueColour) {
  paint_->Clear(0xFF);  // COLORREF red
  const uint8_t* p = paint_->Background();
  for (int i = 0; i < kW * kH; ++i) {
    ASSERT_EQ(gfxtest::GetArgb(p + i * 4), kRed) << i;
  }
  BlitSurface s;
  paint_->GetSurface(&s);
  // The surface exposes the background buffer itself, not a copy.
  EXPECT_EQ(s.pixels, paint_->Background());
  EXPECT_EQ(s.width, kW);
  EXPECT_EQ(s.bytesPerPixel, 32);
}

TEST_F(PaintComposeTest, RecordsAreDrawnOnlyInsideTheDirtyRectangles) {
  paint_->Clear(0xFF);
  paint_->RenderDrawList(List({{0, 0, kW, kH}}, {}));  // everything red on screen
  ImageData blue = TrueColor(6, 6, {}, 0);
  for (int i = 0; i < 36; ++i) gfxtest::PutArgb(&blue.pixels[i * 4], kBlue);
  ImageHolder holder = PrivateHolder(&blue);
  paint_->Clear(0x00FF00);  // the background changes, but only dirty areas are restored
  // Discards the full-window present above, so that the last check sees only the second list's
  // rectangle.
  window_->TakePresentedRects();
  // The picture covers (2, 2)-(8, 8); the dirty rectangle is (4, 4)-(10, 6).
  paint_->RenderDrawList(List({{4, 4, 10, 6}}, {{At(5, 5, 6, 6), &holder}}));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool dirty = x >= 4 && x < 10 && y >= 4 && y < 6;
      const bool picture = x >= 2 && x < 8 && y >= 2 && y < 8;
      // Inside the dirty strip, columns 4 to 7 are picture and 8 to 9 are restored green
      // background. Outside it the old red stays, even where the picture would reach.
      const uint32_t want = !dirty ? kRed : (picture ? kBlue : 0xFF00FF00);
      ASSERT_EQ(Out(x, y), want) << x << "," << y;
      ASSERT_EQ(Shown(x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(window_->TakePresentedRects(), (std::vector<plat::Rect>{{4, 4, 10, 6}}));
}

TEST_F(PaintComposeTest, OverlappingDirtyRectanglesBlendAPixelOnce) {
  paint_->Clear(0);  // black
  ImageData white = TrueColor(4, 4, {}, kImageAlpha);
  for (int i = 0; i < 16; ++i) gfxtest::PutArgb(&white.pixels[i * 4], 0x80FFFFFF);
  ImageHolder holder = PrivateHolder(&white);
  paint_->RenderDrawList(List({{0, 0, kW, kH}}, {{At(4, 4, 4, 4), &holder}}));
  // Half-transparent white over black gives about 128 per channel; a second blend would raise it
  // to about 192. In the next list (3, 3) lies in all three rectangles and (4, 4) in the first
  // two.
  const uint32_t once = Out(3, 3);
  paint_->RenderDrawList(
      List({{0, 0, 5, 5}, {2, 2, 8, 8}, {3, 3, 4, 4}}, {{At(4, 4, 4, 4), &holder}}));
  EXPECT_EQ(Out(3, 3), once);
  EXPECT_EQ(Out(4, 4), once);
  // Guards against passing merely because nothing was drawn.
  EXPECT_NE(once, 0xFF000000u);
}

TEST_F(PaintComposeTest, DirtyRectanglesAreClampedToTheBuffer) {
  paint_->Clear(0xFF);
  // The first rectangle shrinks to the buffer; the second lies wholly outside and must yield no
  // piece, not an empty one.
  paint_->RenderDrawList(List({{-10, -10, 20, 20}, {30, 30, 40, 40}}, {}));
  EXPECT_EQ(window_->TakePresentedRects(), (std::vector<plat::Rect>{{0, 0, kW, kH}}));
  EXPECT_EQ(paint_->LastPieces(), (std::vector<Rect>{{0, 0, kW, kH}}));
  EXPECT_EQ(Shown(kW - 1, kH - 1), kRed);
}

TEST_F(PaintComposeTest, WithoutDirtyRectanglesNothingReachesTheOutput) {
  paint_->Clear(0xFF);
  ImageData blue = TrueColor(2, 2, {kBlue, kBlue, kBlue, kBlue});
  ImageHolder holder = PrivateHolder(&blue);
  paint_->RenderDrawList(List({}, {{At(4, 4, 2, 2), &holder}}));
  // Still the initial 0: neither the cleared background nor the picture is copied without a dirty
  // rectangle.
  EXPECT_EQ(Out(4, 4), 0u);
  EXPECT_TRUE(window_->TakePresentedRects().empty());
}

TEST_F(PaintComposeTest, RecordsWithoutPictureOrHiddenAreSkipped) {
  paint_->Clear(0xFF);
  ImageHolder empty;  // no picture
  ImageData blue = TrueColor(2, 2, {kBlue, kBlue, kBlue, kBlue});
  ImageHolder holder = PrivateHolder(&blue);
  // The drawable record comes last, so a skipped record that ended the walk would leave (10, 4)
  // red.
  paint_->RenderDrawList(
      List({{0, 0, kW, kH}},
           {{At(4, 4, 2, 2), &empty}, {At(8, 8, 2, 2), nullptr}, {At(10, 4, 2, 2), &holder}}));
  EXPECT_EQ(Out(4, 4), kRed);
  EXPECT_EQ(Out(10, 4), kBlue);
}

TEST_F(PaintComposeTest, ResizeToTheSameSizeKeepsTheBuffers) {
  paint_->Clear(0xFF);
  const uint8_t* before = paint_->Background();
  paint_->Resize(kW, kH);
  EXPECT_EQ(paint_->Background(), before);
  EXPECT_EQ(gfxtest::GetArgb(before), kRed);
  // A real size change replaces the buffers, so before is stale from here and the background is
  // fetched again.
  paint_->Resize(kW + 2, kH);
  EXPECT_EQ(paint_->GetWidth(), kW + 2);
  EXPECT_EQ(gfxtest::GetArgb(paint_->Background()), 0u);  // new buffers start black, alpha 0
}

TEST_F(PaintComposeTest, PaintMessagePresentsTheWholeOutput) {
  paint_->Clear(0xFF);
  paint_->RenderDrawList(List({{0, 0, 2, 2}}, {}));
  window_->TakePresentedRects();
  // The last list presented only a 2 x 2 corner, so the full rectangle can only come from this
  // message.
  core_.SendModuleMessage(kPaintModuleId, kMsgPaintWindow, 0, 0);
  EXPECT_EQ(window_->TakePresentedRects(), (std::vector<plat::Rect>{{0, 0, kW, kH}}));
}

TEST_F(PaintComposeTest, DrawImageRectPaintsTheBackground) {
  ImageData blue = TrueColor(2, 2, {kBlue, kBlue, kBlue, kBlue});
  ImageRef ref;
  ref.image = &blue;
  ref.width = 2;
  ref.height = 2;
  paint_->DrawImageRect(ref, 3, 3, 4, 2, 0);  // scaled to 4 × 2 at (3, 3)
  const uint8_t* bg = paint_->Background();
  // Byte offsets are (y * width + x) * 4. (3, 3) and (6, 4) are opposite corners of the painted
  // area; (6, 5) and (7, 3) lie just below and just right of it.
  EXPECT_EQ(gfxtest::GetArgb(bg + (3 * kW + 3) * 4), kBlue);
  EXPECT_EQ(gfxtest::GetArgb(bg + (4 * kW + 6) * 4), kBlue);
  EXPECT_EQ(gfxtest::GetArgb(bg + (5 * kW + 6) * 4), 0u);
  EXPECT_EQ(gfxtest::GetArgb(bg + (3 * kW + 7) * 4), 0u);
}

TEST(PaintPiecesTest, PiecesCoverTheUnionWithoutOverlap) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> at(0, 20);
  for (int round = 0; round < 200; ++round) {
    std::vector<Rect> rects;
    const int n = 1 + round % 6;
    for (int i = 0; i < n; ++i) {
      const int l = at(rng), t = at(rng);
      // Sides run from 0 to 10, so empty rectangles occur too, and no edge passes 30, which keeps
      // the 32 x 32 count grid in bounds.
      rects.push_back({l, t, l + at(rng) / 2, t + at(rng) / 2});
    }
    const std::vector<Rect> pieces = DisjointPieces(rects);
    int covered[32][32] = {};
    for (const Rect& p : pieces) {
      ASSERT_FALSE(p.IsEmpty());
      for (int y = p.top; y < p.bottom; ++y) {
        for (int x = p.left; x < p.right; ++x) ++covered[y][x];
      }
    }
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        bool inside = false;
        for (const Rect& r : rects) inside |= r.Contains(x, y);
        // A count of 0 inside the union is a hole and 2 an overlap; outside it the count must stay
        // 0.
        ASSERT_EQ(covered[y][x], inside ? 1 : 0) << "round " << round << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
