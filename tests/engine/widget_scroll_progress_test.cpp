// Scroll-bar thumb length and placement, drag and track-press mapping with their clamps;
// progress-bar value clamping, fill widths, pointer mapping, animation generations and drags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/objects/progress_bar.h"
#include "engine/objects/scroll_bar.h"

namespace {

using namespace engine;

// A vertical track from 100 to 200 (100 pixels long).
constexpr double kTop = 100;
constexpr double kBottom = 200;

struct ThumbCase {
  double position, page, total, minLength;
  double length;    // expected thumb length
  double thumbTop;  // expected top edge
};

class ScrollThumbTest : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(ScrollThumbTest, LengthAndPlacement) {
  const ThumbCase& c = GetParam();
  const double len = ScrollThumbLength(kBottom - kTop, c.page, c.total, c.minLength);
  EXPECT_DOUBLE_EQ(len, c.length);
  const double centre = ScrollThumbCentre(kTop, kBottom, len, c.position, c.page, c.total);
  EXPECT_DOUBLE_EQ(centre - len / 2, c.thumbTop);
  EXPECT_LE(centre + len / 2, kBottom);  // never past the far end
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollThumbTest,
    ::testing::Values(
        ThumbCase{0, 50, 200, 15, 25, kTop + 1},        // one pixel off the start
        ThumbCase{150, 50, 200, 15, 25, kBottom - 25},  // bottom on the track's bottom
        ThumbCase{75, 50, 200, 15, 25, kTop + 37.5},    // half way
        ThumbCase{0, 5, 1000, 15, 15, kTop + 1},        // the minimum length
        ThumbCase{0, 5, 1000, 30, 30, kTop + 1},        // a larger minimum
        ThumbCase{0, 200, 200, 15, 100, kTop},          // page == total: the whole track
        ThumbCase{500, 50, 200, 15, 25, kBottom - 25},  // beyond the end: stops at the end
        ThumbCase{-50, 50, 200, 15, 25, kTop + 1}));    // before the start

struct DragCase {
  double thumbTop, pointer, delta;
  bool moves;
  double position;
};

class ScrollDragTest : public ::testing::TestWithParam<DragCase> {};

// Thumb 25 long on the 100-pixel track, page 50 of 200: 75 pixels of travel for 150 units.
TEST_P(ScrollDragTest, MapsAndClamps) {
  const DragCase& c = GetParam();
  auto p = ScrollDragPosition(kTop, kBottom, c.thumbTop, 25, c.pointer, c.delta, 50, 200);
  ASSERT_EQ(p.has_value(), c.moves);
  if (c.moves) {
    EXPECT_DOUBLE_EQ(*p, c.position);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollDragTest,
    ::testing::Values(DragCase{kTop, 150, 10, true, 20},  // 10 px = 20 units
                      DragCase{kTop + 50, 150, -10, true, 80},
                      DragCase{kTop + 5, 120, -40, true, 0},    // past the start
                      DragCase{kTop + 70, 190, 40, true, 150},  // past the end: total - page
                      DragCase{kTop, kTop, 2, true, 4},         // the span's ends count
                      DragCase{kTop, kBottom, 2, true, 4},
                      DragCase{kTop, kTop - 1, 10, false, 0},  // pointer outside: nothing
                      DragCase{kTop, kBottom + 1, 10, false, 0}));

TEST(ScrollDragEdgeTest, ThumbAsLongAsTheTrack) {
  // No travel: any movement forward asks for the end, back or none for the start.
  EXPECT_EQ(*ScrollDragPosition(kTop, kBottom, kTop, 100, 150, 3, 50, 200), 150);
  EXPECT_EQ(*ScrollDragPosition(kTop, kBottom, kTop, 100, 150, 0, 50, 200), 0);
  EXPECT_EQ(*ScrollDragPosition(kTop, kBottom, kTop, 100, 150, -3, 50, 200), 0);
}

struct PressCase {
  double pointer;
  double position;
};

class ScrollPressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(ScrollPressTest, JumpsToThePressedFraction) {
  const PressCase& c = GetParam();
  EXPECT_DOUBLE_EQ(ScrollPressPosition(kTop, kBottom - kTop, c.pointer, 50, 200), c.position);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollPressTest,
                         ::testing::Values(PressCase{kTop + 75, 150},  // 3/4 of 200
                                           PressCase{kBottom, 150},    // not 200
                                           PressCase{kTop + 10, 20},
                                           PressCase{kTop + 10.3, 20},  // whole units
                                           PressCase{kTop - 5, 0}, PressCase{kTop, 0}));

TEST(ScrollPressEdgeTest, DegenerateTracksGiveZero) {
  EXPECT_EQ(ScrollPressPosition(kTop, 0, 150, 50, 200), 0);
  EXPECT_EQ(ScrollPressPosition(kTop, -5, 150, 50, 200), 0);
  EXPECT_EQ(ScrollPressPosition(kTop, 100, std::numeric_limits<double>::infinity(), 50, 200), 0);
  // A fractional limit is truncated.
  EXPECT_EQ(ScrollPressPosition(kTop, 100, kBottom, 49.5, 200), 150);
}

TEST(ScrollLengthTest, ArrowsAddToTheBarAndComeOffTheTrack) {
  // Every partial sum is truncated: 100, 115, 130 (not 131 from 131.7).
  EXPECT_EQ(ScrollTotalLength(100.7, 15.5, 15.5), 130);
  EXPECT_EQ(ScrollTotalLength(100, 0, 0), 100);  // no arrows
  EXPECT_EQ(ScrollTrackLength(130.9, 15, 15), 100);
  EXPECT_EQ(ScrollTrackLength(131, 15.5, 15.5), 99);  // 115.5 -> 115, then 99.5 -> 99
  // Too short for the arrows: nothing to lay out.
  EXPECT_LE(ScrollTrackLength(30, 15, 15), 0);
  EXPECT_LE(ScrollTrackLength(20, 15, 15), 0);
}

TEST(ProgressBarTest, ValuesAreClampedWhenShown) {
  struct Case {
    double set, shown;
    int32_t fill;  // of a 200-column bar
  } cases[] = {
      {1.5, 1.0, 200}, {-0.2, 0.0, 0}, {0.5, 0.5, 100}, {0.333, 0.333, 66}, {std::nan(""), 0.0, 0}};
  for (const Case& c : cases) {
    ProgressBarState s;
    s.SetValue(c.set);
    EXPECT_DOUBLE_EQ(s.Value(), c.shown) << c.set;
    EXPECT_EQ(ProgressFillWidth(200, s.Value()), c.fill) << c.set;
  }
  EXPECT_EQ(ProgressFillWidth(200, 7.0), 200);
  EXPECT_EQ(ProgressFillWidth(200, -1.0), 0);
}

TEST(ProgressBarTest, PointerPositionsBecomeValues) {
  EXPECT_DOUBLE_EQ(ProgressValueAt(50, 100, 300), 0);  // left of the bar
  EXPECT_DOUBLE_EQ(ProgressValueAt(350, 100, 300), 1);
  EXPECT_DOUBLE_EQ(ProgressValueAt(150, 100, 300), 0.25);
  EXPECT_DOUBLE_EQ(ProgressValueAt(150, 100, 100), 0);  // no width
}

TEST(ProgressBarTest, NewerAnimationSupersedesTheOlder) {
  ProgressBarState s;
  const uint32_t first = s.AnimateTo(1.0, 0.1, 50, true);
  const uint32_t second = s.AnimateTo(0.5, 0.25, 20, false);
  EXPECT_NE(first, second);
  EXPECT_EQ(s.OnStep(first), ProgressBarState::StepResult::Ignored);
  EXPECT_DOUBLE_EQ(s.Value(), 0);
  EXPECT_EQ(s.OnStep(second), ProgressBarState::StepResult::Moved);
  EXPECT_DOUBLE_EQ(s.Value(), 0.25);
  EXPECT_EQ(s.StepDelayMs(), 20);
  EXPECT_EQ(s.OnStep(second), ProgressBarState::StepResult::Ignored);  // that step was taken
  EXPECT_EQ(s.OnStep(s.NextStepWord()), ProgressBarState::StepResult::Moved);
  EXPECT_EQ(s.OnStep(s.NextStepWord()), ProgressBarState::StepResult::Reached);
  EXPECT_DOUBLE_EQ(s.Value(), 0.5);
  EXPECT_FALSE(s.TakeReportEnd());
}

TEST(ProgressBarTest, AnimationWithinOneStepEndsOnItsFirstStep) {
  ProgressBarState s;
  s.SetValue(0.5);
  const uint32_t w = s.AnimateTo(0.505, 0, 100, true);  // step 0 becomes 0.01
  EXPECT_DOUBLE_EQ(s.Step(), 0.01);
  EXPECT_EQ(s.OnStep(w), ProgressBarState::StepResult::Reached);
  EXPECT_DOUBLE_EQ(s.Value(), 0.505);
  EXPECT_TRUE(s.TakeReportEnd());
  EXPECT_FALSE(s.TakeReportEnd());  // reported once
}

TEST(ProgressBarTest, TargetOutsideTheBarStillEnds) {
  ProgressBarState s;
  uint32_t w = s.AnimateTo(1.7, -0.4, 10, true);  // a negative step counts by its size
  int steps = 0;
  ProgressBarState::StepResult r = ProgressBarState::StepResult::Moved;
  while (r == ProgressBarState::StepResult::Moved && steps < 100) {
    r = s.OnStep(w);
    w = s.NextStepWord();
    ++steps;
  }
  EXPECT_EQ(r, ProgressBarState::StepResult::Reached);
  EXPECT_DOUBLE_EQ(s.Value(), 1.0);
  EXPECT_LE(steps, 4);
}

TEST(ProgressBarTest, SetValueDuringADragOrAnimation) {
  ProgressBarState s;
  s.AnimateTo(1.0, 0.1, 100, true);
  EXPECT_TRUE(s.SetValue(0.3));
  EXPECT_FALSE(s.ReportsEnd());  // the animation goes on silently
  s.DragTo(0.6);
  EXPECT_FALSE(s.SetValue(0.9));  // the owner's playback update loses to the user
  EXPECT_DOUBLE_EQ(s.Value(), 0.6);
  s.EndDrag();
  EXPECT_TRUE(s.SetValue(0.9));
  EXPECT_DOUBLE_EQ(s.Value(), 0.9);
}

}  // namespace
