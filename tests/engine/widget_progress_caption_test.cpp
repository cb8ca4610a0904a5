// The progress bar's caption: a canvas over the fill and under the thumb, its font size from
// the engine setting but fitted to the bar's height, centred text in the given colour with a
// size of its own for one caption, and its life with the bar.
#include <vector>

#include "engine/objects/picture_entity.h"
#include "engine/objects/progress_bar.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;

class ProgressCaptionTest : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    core_.InitDefaults();
  }
  ProgressBar* Make(int height) {
    images_.push_back(std::make_unique<ImageData>(gfxtest::TrueColor(100, height, {})));
    ImageRef r;
    r.image = images_.back().get();
    r.width = 100;
    r.height = height;
    auto* bar = objects_->Add(std::make_unique<ProgressBar>());
    bar->Create(r, r, 0.5);
    bar->MoveTo(200, 100);
    bar->Show();
    return bar;
  }
  // The columns of the caption that hold opaque pixels: how many, the first and the last, and
  // the colour of the first such pixel.
  struct Ink {
    int columns = 0, left = -1, right = -1;
    uint32_t colour = 0;
  };
  static Ink InkOf(TextEntity* t) {
    Ink ink;
    for (int x = 0; x < t->GetCanvasWidth(); ++x) {
      bool any = false;
      for (int y = 0; y < t->GetCanvasHeight(); ++y) {
        if (t->GetPixelAlpha(x, y) == 0) continue;
        if (ink.left < 0) ink.colour = t->GetPixelColor(x, y);
        any = true;
      }
      if (!any) continue;
      ++ink.columns;
      if (ink.left < 0) ink.left = x;
      ink.right = x;
    }
    return ink;
  }
  std::vector<std::unique_ptr<ImageData>> images_;
};

TEST_F(ProgressCaptionTest, CaptionCanvasLiesOverTheFill) {
  ProgressBar* bar = Make(30);
  ImageData thumbImage = gfxtest::TrueColor(4, 30, {});
  ImageRef thumb;
  thumb.image = &thumbImage;
  thumb.width = 4;
  thumb.height = 30;
  bar->SetThumb(thumb, 0);
  TextEntity* label = bar->GetLabelCanvas();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(bar->GetLabelCanvas(), label);  // made once
  TextEntity* fill = bar->GetFillCanvas();
  EXPECT_EQ(label->GetCanvasWidth(), 100);
  EXPECT_EQ(label->GetCanvasHeight(), 30);
  EXPECT_DOUBLE_EQ(label->GetX(), 200);
  EXPECT_DOUBLE_EQ(label->GetY(), 100);
  EXPECT_GT(label->GetZ(), fill->GetZ());
  EXPECT_LT(label->GetZ(), bar->GetThumb()->GetZ());
  EXPECT_TRUE(label->IsVisible());
  EXPECT_TRUE(fill->HasChild(label->GetId()));

  bar->MoveBy(10, 5);  // it follows the bar
  EXPECT_DOUBLE_EQ(label->GetX(), 210);
  EXPECT_DOUBLE_EQ(label->GetY(), 105);
  bar->Hide();
  EXPECT_FALSE(label->IsVisible());

  const uint32_t id = label->GetId();
  objects_->RemoveObject(bar->GetId());
  EXPECT_EQ(objects_->FindObjectById(id), nullptr);  // destroyed with the bar
}

TEST_F(ProgressCaptionTest, FontSizeFromTheSettingFittedToTheHeight) {
  struct Case {
    int setting;  // 0: the default
    int height;
    int size;
  } cases[] = {{0, 30, 14}, {0, 12, 8}, {20, 60, 20}, {20, 15, 10}};
  for (const Case& c : cases) {
    if (c.setting) core_.SetInt(5, c.setting);
    ProgressBar* bar = Make(c.height);
    EXPECT_EQ(bar->GetLabelCanvas()->Font().size, c.size) << c.setting << " " << c.height;
    objects_->RemoveObject(bar->GetId());
  }
}

TEST_F(ProgressCaptionTest, LabelIsCentredInItsColourAndKeepsTheUsualSize) {
  ProgressBar* bar = Make(30);
  TextEntity* label = bar->GetLabelCanvas();
  const int usual = label->Font().size;
  bar->SetLabel("50%", 0x0000FF, 0);
  const Ink small = InkOf(label);
  ASSERT_GT(small.columns, 0);
  EXPECT_EQ(small.colour, 0x0000FFu);
  EXPECT_NEAR((small.left + small.right) / 2.0, 50, 4);  // centred

  bar->SetLabel("50%", 0x00FF00, 24);  // larger for this caption only
  const Ink large = InkOf(label);
  EXPECT_GT(large.columns, small.columns);
  EXPECT_EQ(large.colour, 0x00FF00u);
  EXPECT_EQ(label->Font().size, usual);

  bar->SetLabel("", 0x00FF00, 0);  // an empty caption clears it
  EXPECT_EQ(InkOf(label).columns, 0);
}

}  // namespace
