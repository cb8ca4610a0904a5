// The progress-bar widget in a scene: the thumb follows the fill, animations step on the clock
// and report their end, presses and drags report to the owner.
#include <vector>

#include "engine/objects/picture_entity.h"
#include "engine/objects/progress_bar.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"
#include "progress_fixture.h"

namespace {

using namespace objtest;

using Owner = progresstest::ProgressOwner<Sprite>;
using progresstest::kProgressDoneCode;

class ProgressBarWidgetTest : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    owner_ = Place<Owner>(10, 10);
    bar_ = objects_->Add(std::make_unique<ProgressBar>());
    bar_->Create(Ref(&empty_, 100), Ref(&full_, 100), 0.0);
    bar_->MoveTo(200, 100);  // the fill runs from x 150 to 250
    bar_->Show();
    bar_->SetThumb(Ref(&thumb_, 4), owner_->GetId());
  }
  static ImageRef Ref(ImageData* img, int w) {
    ImageRef r;
    r.image = img;
    r.width = w;
    r.height = img->height;
    return r;
  }
  // Runs ticks for ms milliseconds of the manual clock.
  void RunFor(int ms) {
    for (int t = 0; t < ms; t += 11) Step();
  }
  double ThumbX() { return bar_->GetThumb()->GetX(); }
  void Input(uint32_t code, int32_t x, int32_t dx) {
    InputState s;
    s.pointerX = x;
    s.dx = dx;
    EngineEvent ev{bar_->GetId(), code, 0, reinterpret_cast<uintptr_t>(&s)};
    bar_->SendEvent(&ev);
  }

  ImageData empty_ = gfxtest::TrueColor(100, 10, {});
  ImageData full_ = gfxtest::TrueColor(100, 10, {});
  ImageData thumb_ = gfxtest::TrueColor(4, 10, {});
  Owner* owner_ = nullptr;
  ProgressBar* bar_ = nullptr;
};

TEST_F(ProgressBarWidgetTest, ThumbSitsAtTheEndOfTheClampedFill) {
  struct Case {
    double set, value, thumbX;
  } cases[] = {{0.5, 0.5, 200}, {1.5, 1.0, 250}, {-0.2, 0.0, 150}, {0.255, 0.255, 175}};
  for (const Case& c : cases) {
    bar_->SetValue(c.set);
    EXPECT_DOUBLE_EQ(bar_->GetValue(), c.value) << c.set;
    EXPECT_DOUBLE_EQ(ThumbX(), c.thumbX) << c.set;
  }
}

TEST_F(ProgressBarWidgetTest, AnimationStepsOnTheClockAndTheNewerOneWins) {
  EngineEvent done{owner_->GetId(), kProgressDoneCode, 0, 0};
  bar_->AnimateTo(1.0, 0.1, 100, &done);
  bar_->AnimateTo(0.3, 0.1, 100, &done);
  RunFor(1500);
  EXPECT_DOUBLE_EQ(bar_->GetValue(), 0.3);
  EXPECT_EQ(owner_->done, 1);  // only the second animation ran and reported
  RunFor(500);
  EXPECT_EQ(owner_->done, 1);
}

TEST_F(ProgressBarWidgetTest, PressesAndDragsReportToTheOwner) {
  bar_->EnableDrag(true);
  Input(kProgressBarPressed, 100, 0);  // left of the bar
  Input(kProgressBarPressed, 225, 0);
  EXPECT_EQ(owner_->changed, (std::vector<double>{0.0, 0.75}));

  Input(kProgressThumbDragged, 0, -25);  // thumb from 225 to 200
  Input(kProgressThumbDragged, 0, 500);  // past the end
  bar_->SetValue(0.1);                   // the owner's update loses to the drag
  EXPECT_DOUBLE_EQ(bar_->GetValue(), 1.0);
  Input(kProgressThumbReleased, 0, 0);
  EXPECT_EQ(owner_->dragged, (std::vector<double>{50, 100}));
  EXPECT_EQ(owner_->changed.back(), 1.0);
  bar_->SetValue(0.1);
  EXPECT_DOUBLE_EQ(bar_->GetValue(), 0.1);
}

}  // namespace
