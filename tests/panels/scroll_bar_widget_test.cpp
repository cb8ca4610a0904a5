// The side bars' scroll bar in a scene with injected pointer input: what it reports (with the
// orientation), where its thumb sits when there is nothing to scroll, and the drag and press
// mappings at their limits.
#include "panels/scroll_bar_widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/objects/text_entity.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/engine/objects_fixture.h"

namespace {

using namespace objtest;

struct Report {
  ScrollNumbers numbers;
  uintptr_t lparam;
};

class Owner : public Sprite {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code == kEventScrollMoved)
      reports.push_back({*reinterpret_cast<const ScrollNumbers*>(ev->wparam), ev->lparam});
    return Entity::HandleEvent(ev);
  }
  std::vector<double> Positions() const {
    std::vector<double> out;
    for (const Report& r : reports) out.push_back(r.numbers.position);
    return out;
  }
  std::vector<Report> reports;
};

class ScrollBarWidgetTest : public InputScene {
 protected:
  void SetUp() override {
    InputScene::SetUp();
    owner_ = Place<Owner>(390, 290, 4, 4);
  }
  // A vertical track from y 100 to 200 at x 100, or a horizontal one from x 150 to 250 at y 50;
  // `thickness` across it.
  CScrollBarWidget* MakeBar(int32_t orientation, int32_t thickness = 20) {
    auto* bar = objects_->Add(std::make_unique<CScrollBarWidget>());
    if (orientation == kScrollVertical) {
      bar->Create(owner_->GetId(), thickness, 100, kScrollVertical, 0);
      bar->MoveTo(100, 150);
    } else {
      bar->Create(owner_->GetId(), 100, thickness, kScrollHorizontal, 0);
      bar->MoveTo(200, 50);
    }
    bar->Show();
    bar->Refresh();
    return bar;
  }
  void Drop(CScrollBarWidget* bar) {
    objects_->RemoveObject(bar->GetId());
    Move(380, 10);
    Pause();
    owner_->reports.clear();
  }
  // A press on the track itself, where the thumb may cover it.
  void PressTrack(CScrollBarWidget* bar, int x, int y) {
    InputState at;
    at.pointerX = x;
    at.pointerY = y;
    EngineEvent press;
    MakeEvent(&press, bar->GetId(), kScrollTrackDown, 0, reinterpret_cast<uintptr_t>(&at));
    bar->HandleEvent(&press);
  }
  Owner* owner_ = nullptr;
};

TEST_F(ScrollBarWidgetTest, ThumbLengthAndPlaceOnAOnePixelTrack) {
  struct Case {
    double position, visible, total;
    double top, length;  // the thumb's rows on the track that runs from 100 to 200
  } cases[] = {
      {0, 50, 100, 101, 50},     // one pixel off the start
      {25, 50, 100, 125, 50},    //
      {50, 50, 100, 150, 50},    // its end on the track's end
      {80, 50, 100, 150, 50},    // beyond the range: kept on the track
      {0, 1, 1000, 101, 15},     // a tiny ratio: the minimum of 15
      {999, 1, 1000, 185, 15},   //
      {0, 100, 100, 100, 100},   // nothing to scroll: the whole track from its start
      {40, 300, 100, 100, 300},  // more visible than there is: from the start, past the end
  };
  CScrollBarWidget* bar = MakeBar(kScrollVertical, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.visible << " / " << c.total);
    bar->SetScrollState(c.position, c.visible, c.total, -1.0);
    TextEntity* thumb = bar->GetThumb();
    EXPECT_DOUBLE_EQ(thumb->GetTop(), c.top);
    EXPECT_DOUBLE_EQ(thumb->GetHeight(), c.length);
    EXPECT_EQ(thumb->GetCanvasHeight(), static_cast<int>(c.length));
    EXPECT_EQ(thumb->GetCanvasWidth(), 1);
    EXPECT_EQ(bar->GetThumbLength(), static_cast<int32_t>(c.length));
  }
  EXPECT_TRUE(owner_->reports.empty());  // setting the numbers tells nobody
}

TEST_F(ScrollBarWidgetTest, NothingToScrollKeepsTheThumbAtTheStartAndAsksForZero) {
  for (int32_t orientation : {kScrollVertical, kScrollHorizontal}) {
    SCOPED_TRACE(orientation);
    CScrollBarWidget* bar = MakeBar(orientation);
    bar->SetScrollState(0, 300, 100, -1.0);
    TextEntity* thumb = bar->GetThumb();
    const bool vertical = orientation == kScrollVertical;
    EXPECT_DOUBLE_EQ(vertical ? thumb->GetTop() : thumb->GetLeft(), vertical ? 100 : 150);
    EXPECT_EQ(bar->GetMax(), 0);

    PressTrack(bar, vertical ? 100 : 240, vertical ? 190 : 50);
    const int fromX = vertical ? 100 : 200, fromY = vertical ? 150 : 50;
    const int toX = vertical ? 100 : 249, toY = vertical ? 199 : 50;
    Press(fromX, fromY);
    Move(toX, toY);
    Release(toX, toY);
    ASSERT_EQ(owner_->reports.size(), 2u);
    for (const Report& r : owner_->reports) EXPECT_DOUBLE_EQ(r.numbers.position, 0);
    EXPECT_DOUBLE_EQ(vertical ? thumb->GetTop() : thumb->GetLeft(), vertical ? 100 : 150);
    Drop(bar);
  }
}

TEST_F(ScrollBarWidgetTest, ReportCarriesTheOrientation) {
  for (int32_t orientation : {kScrollVertical, kScrollHorizontal}) {
    CScrollBarWidget* bar = MakeBar(orientation);
    bar->SetScrollState(7, 50, 200, -1.0);
    bar->NotifyOwner();
    ASSERT_EQ(owner_->reports.size(), 1u);
    EXPECT_EQ(owner_->reports[0].lparam, static_cast<uintptr_t>(orientation));
    EXPECT_DOUBLE_EQ(owner_->reports[0].numbers.position, 7);
    EXPECT_DOUBLE_EQ(owner_->reports[0].numbers.page, 50);
    EXPECT_DOUBLE_EQ(owner_->reports[0].numbers.total, 200);
    Drop(bar);
  }
}

TEST_F(ScrollBarWidgetTest, TrackClickInTheMiddleJumpsThereAndNotifiesOnce) {
  CScrollBarWidget* bar = MakeBar(kScrollVertical);
  bar->SetScrollState(0, 100, 300, -1.0);  // thumb from 101 to about 134
  Click(100, 150);
  ASSERT_EQ(owner_->reports.size(), 1u);
  EXPECT_DOUBLE_EQ(owner_->reports[0].numbers.position, 150);
  EXPECT_EQ(owner_->reports[0].lparam, static_cast<uintptr_t>(kScrollVertical));
  EXPECT_EQ(bar->GetPos(), 150);
  EXPECT_EQ(bar->GetMax(), 200);
}

TEST_F(ScrollBarWidgetTest, DragsPastEitherEndStopAtTheLimits) {
  for (int32_t orientation : {kScrollVertical, kScrollHorizontal}) {
    SCOPED_TRACE(orientation);
    CScrollBarWidget* bar = MakeBar(orientation);
    bar->SetScrollState(0, 50, 200, -1.0);  // thumb 25 long, one pixel off the start
    const bool vertical = orientation == kScrollVertical;
    auto at = [&](int along, int* x, int* y) {
      *x = vertical ? 100 : along + 50;
      *y = vertical ? along : 50;
    };
    int x, y;
    at(110, &x, &y);
    Press(x, y);
    at(199, &x, &y);  // far past the end, still over the track
    Move(x, y);
    at(100, &x, &y);  // far past the start
    Move(x, y);
    Release(x, y);
    EXPECT_EQ(owner_->Positions(), (std::vector<double>{150, 0}));
    Drop(bar);
  }
}

TEST_F(ScrollBarWidgetTest, ThumbAsLongAsTheTrackDragsToZero) {
  CScrollBarWidget* bar = MakeBar(kScrollVertical);
  bar->SetMinThumbLength(100);
  bar->SetScrollState(0, 50, 200, -1.0);
  ASSERT_DOUBLE_EQ(bar->GetThumb()->GetHeight(), 100);
  Press(100, 150);
  Move(100, 180);
  Release(100, 180);
  EXPECT_EQ(owner_->Positions(), (std::vector<double>{0}));
}

TEST_F(ScrollBarWidgetTest, TotalZeroStoresTheNumbersAndMovesNothing) {
  CScrollBarWidget* bar = MakeBar(kScrollVertical);
  bar->SetScrollState(0, 50, 200, -1.0);
  const double top = bar->GetThumb()->GetTop();
  bar->SetScrollState(30, 10, 0, 5.0);
  EXPECT_EQ(bar->GetPos(), 30);
  EXPECT_DOUBLE_EQ(bar->GetTotal(), 0);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetTop(), top);
  EXPECT_DOUBLE_EQ(bar->GetThumb()->GetHeight(), 25);
  EXPECT_EQ(bar->GetMax(), 0);
}

TEST_F(ScrollBarWidgetTest, ArrowSettersOfTheOtherOrientationDoNothing) {
  engine::ImageData arrow = gfxtest::TrueColor(20, 16, {}, kImageAlpha);
  const ImageRef ref = gfxtest::WholeRef(&arrow);
  CScrollBarWidget* vertical = MakeBar(kScrollVertical);
  vertical->CreateLeftArrow(ref);
  vertical->CreateRightArrow(ref);
  CScrollBarWidget* horizontal = MakeBar(kScrollHorizontal);
  horizontal->CreateUpArrow(ref);
  horizontal->CreateDownArrow(ref);
  for (CScrollBarWidget* bar : {vertical, horizontal}) {
    EXPECT_EQ(bar->GetArrowA(), nullptr);
    EXPECT_EQ(bar->GetArrowB(), nullptr);
    EXPECT_EQ(bar->GetTotalLength(), 100);
  }
}

}  // namespace
