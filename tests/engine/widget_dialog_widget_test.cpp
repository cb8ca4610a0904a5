// The framed dialog in a scene: sizes from the frame's slices, a new frame that keeps the outer
// size, and the client canvas and client objects.
#include <string>
#include <vector>

#include "engine/objects/dialog_base.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;
using gfxtest::WholeRef;

// A frame of opaque borders `border` wide around a transparent hole.
ImageData FrameImage(int w, int h, int border) {
  ImageData img = gfxtest::TrueColor(w, h, {}, kImageAlpha);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < border || y < border || x >= w - border || y >= h - border;
      gfxtest::PutArgb(img.pixels.get() + (y * w + x) * 4, edge ? 0xFF336699 : 0);
    }
  return img;
}

class DialogTest : public Scene {
 protected:
  ImageData thin_ = FrameImage(8, 8, 2);
  ImageData thick_ = FrameImage(12, 12, 4);
};

TEST_F(DialogTest, ClientAreaInsideTheFrame) {
  auto* d = objects_->Add(std::make_unique<DialogBase>());
  ImageRef frame = WholeRef(&thin_);
  d->Create(&frame, 0xFF00FF, 100, 60);
  Rect client;
  d->GetClientRect(&client);
  EXPECT_EQ(client, (Rect{2, 2, 102, 62}));
  EXPECT_EQ(d->GetBackgroundCanvas()->GetCanvasWidth(), 104);
  EXPECT_EQ(d->GetBackgroundCanvas()->GetCanvasHeight(), 64);
  EXPECT_DOUBLE_EQ(d->GetTitleCanvas()->GetWidth(), 100);  // the top edge's slice
  EXPECT_DOUBLE_EQ(d->GetTitleCanvas()->GetHeight(), 2);

  // A thicker frame keeps the outer size and shrinks the client area.
  ImageRef thick = WholeRef(&thick_);
  d->SetBackground(&thick);
  d->GetClientRect(&client);
  EXPECT_EQ(client, (Rect{4, 4, 100, 60}));
  EXPECT_EQ(d->GetBackgroundCanvas()->GetCanvasWidth(), 104);

  d->SetClientSize(0, 0);  // just the corners
  EXPECT_EQ(d->GetBackgroundCanvas()->GetCanvasWidth(), 8);
}

TEST_F(DialogTest, ClientCanvasAndClientObjects) {
  auto* d = objects_->Add(std::make_unique<DialogBase>());
  ImageRef frame = WholeRef(&thin_);
  d->Create(&frame, 0xFF00FF, 40, 20);
  d->MoveTo(200, 100);
  d->Show();
  TextEntity* canvas = d->GetClientCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(d->GetClientCanvas(), canvas);
  EXPECT_EQ(canvas->GetCanvasWidth(), 40);
  EXPECT_DOUBLE_EQ(canvas->GetX(), 200);  // centred on the client rectangle
  EXPECT_TRUE(canvas->IsVisible());

  // A replacement: the old canvas is hidden at once and removed a tick or two later.
  const uint32_t oldId = canvas->GetId();
  TextEntity* mine = d->CreateText(5, 5, 0xFF00FF);
  d->SetClientObject(mine);
  EXPECT_FALSE(canvas->IsVisible());
  for (int i = 0; i < 3 && objects_->FindObjectById(oldId); ++i) Step();
  EXPECT_EQ(objects_->FindObjectById(oldId), nullptr);
  EXPECT_EQ(d->GetClientCanvas(), mine);
  d->SetClientSize(30, 10);
  EXPECT_EQ(mine->GetCanvasWidth(), 30);  // sized to the client area by the redraw
}

}  // namespace
