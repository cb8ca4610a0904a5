// What the framed dialog draws: each border slice of the frame copied into its place (corners
// as they are, edges stretched), and the client area cleared to transparent or covered by the
// client image.
#include <vector>

#include "engine/objects/dialog_base.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;
using gfxtest::WholeRef;

// A 6 x 6 frame with borders 2 wide: the eight border regions are told apart by their blue
// value (1 top-left, 2 top, 3 top-right, 4 left, 6 right, 7 bottom-left, 8 bottom, 9
// bottom-right) and the 2 x 2 centre is transparent.
ImageData RegionFrame() {
  ImageData img = gfxtest::TrueColor(6, 6, {}, kImageAlpha);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const int col = x < 2 ? 0 : (x < 4 ? 1 : 2);
      const int row = y < 2 ? 0 : (y < 4 ? 1 : 2);
      const int region = row * 3 + col + 1;
      gfxtest::PutArgb(img.pixels.get() + (y * 6 + x) * 4,
                       region == 5 ? 0 : 0xFF000000u | static_cast<uint32_t>(region));
    }
  return img;
}

// The region seen at each pixel of the canvas (0 where transparent), row by row.
std::vector<std::vector<int>> Regions(const TextEntity* c) {
  std::vector<std::vector<int>> out(c->GetCanvasHeight());
  for (int y = 0; y < c->GetCanvasHeight(); ++y)
    for (int x = 0; x < c->GetCanvasWidth(); ++x)
      out[y].push_back(
          c->GetPixelAlpha(x, y) == 0 ? 0 : static_cast<int>(c->GetPixelColor(x, y) >> 16));
  return out;
}

class DialogPixelsTest : public Scene {
 protected:
  ImageData frame_ = RegionFrame();
  ImageData client_ = gfxtest::TrueColor(1, 1, {0xFF00000Eu});
};

TEST_F(DialogPixelsTest, BordersStretchAroundATransparentClientArea) {
  auto* d = objects_->Add(std::make_unique<DialogBase>());
  ImageRef frame = WholeRef(&frame_);
  d->Create(&frame, 0xFF00FF, 4, 3);
  const std::vector<std::vector<int>> want = {
      {1, 1, 2, 2, 2, 2, 3, 3},  //
      {1, 1, 2, 2, 2, 2, 3, 3},  //
      {4, 4, 0, 0, 0, 0, 6, 6},  //
      {4, 4, 0, 0, 0, 0, 6, 6},  //
      {4, 4, 0, 0, 0, 0, 6, 6},  //
      {7, 7, 8, 8, 8, 8, 9, 9},  //
      {7, 7, 8, 8, 8, 8, 9, 9},
  };
  EXPECT_EQ(Regions(d->GetBackgroundCanvas()), want);

  // Only the corners when the client area has no size.
  d->SetClientSize(0, 0);
  EXPECT_EQ(
      Regions(d->GetBackgroundCanvas()),
      (std::vector<std::vector<int>>{{1, 1, 3, 3}, {1, 1, 3, 3}, {7, 7, 9, 9}, {7, 7, 9, 9}}));
}

TEST_F(DialogPixelsTest, ClientImageCoversTheClientArea) {
  auto* d = objects_->Add(std::make_unique<DialogBase>());
  ImageRef frame = WholeRef(&frame_);
  ImageRef client = WholeRef(&client_);
  d->CreateWithClientImage(&frame, &client, 3, 2);
  const std::vector<std::vector<int>> want = {
      {1, 1, 2, 2, 2, 3, 3},     //
      {1, 1, 2, 2, 2, 3, 3},     //
      {4, 4, 14, 14, 14, 6, 6},  //
      {4, 4, 14, 14, 14, 6, 6},  //
      {7, 7, 8, 8, 8, 9, 9},     //
      {7, 7, 8, 8, 8, 9, 9},
  };
  EXPECT_EQ(Regions(d->GetBackgroundCanvas()), want);
}

// The title canvas: every SetTitle redraws it in full from the pen at (7, 5), and an empty
// title leaves it clear so that only the frame shows.
TEST_F(DialogPixelsTest, TitleIsRedrawnInFull) {
  // A frame with a 24-pixel top edge, room for a line of 14-pixel text.
  ImageData tall = gfxtest::TrueColor(12, 30, {}, kImageAlpha);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool hole = x >= 2 && x < 10 && y >= 24 && y < 28;
      gfxtest::PutArgb(tall.pixels.get() + (y * 12 + x) * 4, hole ? 0 : 0xFF808080u);
    }
  auto* d = objects_->Add(std::make_unique<DialogBase>());
  ImageRef frame = WholeRef(&tall);
  d->Create(&frame, 0xFF00FF, 200, 40);
  TextEntity* title = d->GetTitleCanvas();
  ASSERT_EQ(title->GetCanvasWidth(), 200);
  ASSERT_EQ(title->GetCanvasHeight(), 24);
  auto inked = [&](int fromX, int toX, int fromY, int toY) {
    int n = 0;
    for (int y = fromY; y < toY; ++y)
      for (int x = fromX; x < toX; ++x) n += title->GetPixelAlpha(x, y) != 0;
    return n;
  };
  EXPECT_EQ(inked(0, 200, 0, 24), 0);  // no title yet

  d->SetTitle("Wide title WWWWWWWW");
  EXPECT_GT(inked(7, 200, 5, 24), 0);
  EXPECT_EQ(inked(0, 7, 0, 24) + inked(0, 200, 0, 5), 0);  // nothing left of or above the pen
  const int wide = inked(100, 200, 0, 24);
  EXPECT_GT(wide, 0);

  d->SetTitle("W");  // the longer title's tail does not stay behind
  EXPECT_EQ(inked(100, 200, 0, 24), 0);
  d->SetTitle("");
  EXPECT_EQ(inked(0, 200, 0, 24), 0);
}

}  // namespace
