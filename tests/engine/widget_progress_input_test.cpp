// The progress bar under real pointer input: a press on the bar jumps to the pointer, a drag of
// the thumb follows it and reports on release, and without EnableDrag (or before a thumb
// exists) the bar does not answer. The filled part is the full-bar picture's leftmost columns.
#include <vector>

#include "engine/objects/picture_entity.h"
#include "engine/objects/progress_bar.h"
#include "engine/objects/text_entity.h"
#include "tests/engine/progress_fixture.h"
#include "tests/engine/widget_button_fixture.h"

namespace {

using namespace widgettest;

using Owner = progresstest::ProgressOwner<Entity>;

class ProgressInputTest : public WidgetScene {
 protected:
  void SetUp() override {
    WidgetScene::SetUp();
    owner_ = Make<Owner>();
  }
  // A bar whose fill runs from x 110 to 210 at y 120.
  ProgressBar* MakeBar(bool thumb) {
    auto* bar = Make<ProgressBar>();
    bar->Create(PrivateRef(&empty_), PrivateRef(&full_), 0.0);
    bar->MoveTo(160, 120);
    bar->Show();
    if (thumb) bar->SetThumb(PrivateRef(&thumb_), owner_->GetId());
    bar->EnableDrag(true);
    Pump(20);
    return bar;
  }
  // Columns of the fill canvas's middle row that show the full bar.
  static int FilledColumns(const TextEntity* fill) {
    int n = 0;
    for (int x = 0; x < fill->GetCanvasWidth(); ++x) n += fill->GetPixelAlpha(x, 5) != 0;
    return n;
  }

  ImageData empty_ = FramePicture(100, 10, 1);
  ImageData full_ = FramePicture(100, 10, 1);
  ImageData thumb_ = FramePicture(4, 10, 1);
  Owner* owner_ = nullptr;
};

TEST_F(ProgressInputTest, PressJumpsAndDragFollowsThePointer) {
  ProgressBar* bar = MakeBar(true);
  MoveTo(135, 120);
  Press(135, 120);
  Release(135, 120);
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.25);
  EXPECT_EQ(owner_->changed, (std::vector<double>{0.25}));
  EXPECT_EQ(FilledColumns(bar->GetFillCanvas()), 25);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetX(), 135);

  // The thumb is dragged 20 pixels right and let go over itself: one report.
  owner_->changed.clear();
  MoveTo(135, 120);
  Press(135, 120);
  MoveTo(155, 120);
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.45);
  bar->SetValue(0.9);  // the owner's update loses to the drag
  Release(155, 120);
  EXPECT_EQ(owner_->changed, (std::vector<double>{0.45}));

  // Dragged past the bar's end and let go below it, off the thumb: the drag still ends with
  // one report, and the owner's updates count again.
  owner_->changed.clear();
  MoveTo(155, 120);
  Press(155, 120);
  MoveTo(300, 160);
  Release(300, 160);
  EXPECT_EQ(owner_->dragged, (std::vector<double>{45, 100}));
  EXPECT_EQ(owner_->changed, (std::vector<double>{1.0}));
  EXPECT_EQ(FilledColumns(bar->GetFillCanvas()), 100);
  bar->SetValue(0.5);
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.5);

  // Switched off, the bar no longer answers the pointer.
  bar->EnableDrag(false);
  owner_->changed.clear();
  MoveTo(120, 120);
  Press(120, 120);
  Release(120, 120);
  EXPECT_TRUE(owner_->changed.empty());
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.5);
}

TEST_F(ProgressInputTest, WithoutAThumbDragCannotBeEnabled) {
  ProgressBar* bar = MakeBar(false);
  MoveTo(185, 120);
  Press(185, 120);
  Release(185, 120);
  EXPECT_DOUBLE_EQ(bar->GetValue(), 0.0);
  EXPECT_TRUE(owner_->changed.empty());
}

}  // namespace
