// The root frame's rectangles, widths and window states: the view and side-bar rectangles on
// work areas either side of 800 and 1280 pixels, fitted, restored and fitted again; the
// collapsed bars; the splitter's place; the side-bar width rule; a drag that starts on a fitted
// window.
#include <gtest/gtest.h>

#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "frame_fixture.h"

namespace {

using frametest::FrameTest;
using frametest::Rect;
using engine::EngineEvent;
namespace headless = plat::headless;

struct StateRects {
  Rect window;
  Rect bars;
  Rect game;
};

struct WorkAreaCase {
  int width;
  StateRects fitted;
  StateRects restored;
  StateRects refitted;
};

// Height 700: fitted views run from 25 to 696; restored windows are 600 high (25 to 596).
// The splitter picture is 6 pixels wide.
const WorkAreaCase kWorkAreas[] = {
    // 800: the bars are collapsed from the start and stay so.
    {800,
     {{0, 0, 800, 700}, {800, 25, 1050, 696}, {4, 25, 790, 696}},
     {{100, 100, 900, 700}, {800, 25, 1050, 596}, {4, 25, 790, 596}},
     {{0, 0, 800, 700}, {800, 25, 1050, 696}, {4, 25, 790, 696}}},
    // 801: shown at 250 while fitted; the 800-wide restored window collapses them.
    {801,
     {{0, 0, 801, 700}, {547, 25, 797, 696}, {4, 25, 541, 696}},
     {{100, 100, 900, 700}, {800, 25, 1050, 596}, {4, 25, 790, 596}},
     {{0, 0, 801, 700}, {801, 25, 1051, 696}, {4, 25, 791, 696}}},
    // 1279: 2 * 1279 / 9 = 284 while fitted; restored 800 wide.
    {1279,
     {{0, 0, 1279, 700}, {991, 25, 1275, 696}, {4, 25, 985, 696}},
     {{100, 100, 900, 700}, {800, 25, 1050, 596}, {4, 25, 790, 596}},
     {{0, 0, 1279, 700}, {1279, 25, 1563, 696}, {4, 25, 1269, 696}}},
    // 1280: 282 while fitted; restored 1050 wide with the bars shown at 250.
    {1280,
     {{0, 0, 1280, 700}, {994, 25, 1276, 696}, {4, 25, 988, 696}},
     {{100, 100, 1150, 700}, {796, 25, 1046, 596}, {4, 25, 790, 596}},
     {{0, 0, 1280, 700}, {994, 25, 1276, 696}, {4, 25, 988, 696}}},
};

plat::Rect ToPlat(const Rect& r) {
  return {r.left, r.top, r.right, r.bottom};
}

TEST(FrameRects, FollowTheWorkAreaFittedRestoredAndFittedAgain) {
  for (const WorkAreaCase& c : kWorkAreas) {
    SCOPED_TRACE(c.width);
    frametest::Scene scene;
    scene.Start(c.width, 700, frametest::FullSkin());
    scene.AddChildren();
    scene.Relayout();
    CGameFrame* frame = scene.frame;
    const auto RectOf = frametest::Scene::RectOf;
    const auto expect = [&](const StateRects& s, const char* state) {
      SCOPED_TRACE(state);
      EXPECT_EQ(scene.Win().ScreenRect(), ToPlat(s.window));
      EXPECT_EQ(RectOf(scene.bars), s.bars);
      EXPECT_EQ(RectOf(scene.view), s.game);
      EXPECT_EQ(::GetRootRect(), s.game);
      EXPECT_EQ(::GetSubSystemRect(), s.bars);
      // The splitter stands just right of the view over its whole height.
      CSplitterBar* bar = frame->GetSplitter();
      const int h = s.game.bottom - s.game.top;
      EXPECT_EQ(bar->GetWidth(), 6.0);
      EXPECT_EQ(bar->GetHeight(), h);
      EXPECT_EQ(bar->GetX(), s.game.right + 3);
      EXPECT_EQ(bar->GetY(), s.game.top + (h + 1) / 2);
    };
    EXPECT_EQ(frame->IsFitted(), 1);
    expect(c.fitted, "fitted");

    frame->ToggleFit();
    scene.Relayout();
    EXPECT_EQ(frame->IsFitted(), 0);
    EXPECT_EQ(frame->GetFullSideBarWidth(), 250);
    expect(c.restored, "restored");
    engine::ImageRef shown;
    engine::ImageRef max;
    frame->GetFitButton()->GetPicture()->GetImageRef(&shown);
    frame->GetImageRef(&max, "btnFrameMax", 0);
    EXPECT_EQ(shown.image, max.image) << "the fit button offers to maximise again";

    frame->ToggleFit();
    scene.Relayout();
    EXPECT_EQ(frame->IsFitted(), 1);
    expect(c.refitted, "fitted again");
  }
}

// The view and the splitter take the bars' place when the bars are collapsed by the arrow, and
// give it back at the width the window has now.
TEST_F(FrameTest, TheSplitterArrowCollapsesAndRestoresTheBars) {
  Start(1280, 700, frametest::FullSkin());
  AddChildren();
  Relayout();
  CSplitterBar* bar = frame->GetSplitter();
  EngineEvent click{bar->GetId(), kCmdSplitterArrowClick, 0, 0};

  bar->HandleEvent(&click);
  Pump(20);
  EXPECT_EQ(bar->IsCollapsed(), 1);
  EXPECT_EQ(frame->GetCurrentSideBarWidth(), 0);
  EXPECT_EQ(RectOf(bars), (Rect{1280, 25, 1562, 696}));
  EXPECT_EQ(RectOf(view), (Rect{4, 25, 1270, 696}));
  EXPECT_EQ(bar->GetX(), 1273.0);

  bar->HandleEvent(&click);
  Pump(20);
  EXPECT_EQ(bar->IsExpanded(), 1);
  EXPECT_EQ(frame->GetCurrentSideBarWidth(), 282);
  EXPECT_EQ(RectOf(bars), (Rect{994, 25, 1276, 696}));
  EXPECT_EQ(RectOf(view), (Rect{4, 25, 988, 696}));
}

TEST(SideBarWidth, FittedFollowsTheWorkAreaAndRestoredIs250) {
  const struct {
    int workWidth;
    int fitted;
    int restoredWidth;
  } cases[] = {
      {1280, 282, 1050}, {1279, 284, 800}, {1152, 256, 800},
      {1024, 250, 800},  {800, 250, 800},  {1920, 282, 1050},
  };
  plat::headless::Enable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workWidth);
    plat::headless::SetWorkArea({0, 0, c.workWidth, 700});
    CGameFrame frame;  // a frame starts fitted
    EXPECT_EQ(frame.GetSideBarWidth(), c.fitted);
    EXPECT_EQ(frame.GetFullSideBarWidth(), c.fitted);
    EXPECT_EQ(frame.GetCurrentSideBarWidth(), c.fitted);
    EXPECT_EQ(frame.GetRestoredWidth(), c.restoredWidth);
    EXPECT_EQ(frame.GetRestoredHeight(), 600);
    // Without a main window nothing fits the work area: the restored rule applies.
    EXPECT_EQ(frame.IsFitToWorkArea(), 0);
    EXPECT_EQ(frame.GetSideBarWidth(), 250);
  }
  plat::headless::SetWorkArea({0, 0, 1024, 768});
}

// A press on the top bar anchors the drag; the first move of a fitted window restores it under
// the cursor, the next ones move it by the cursor's travel, and the release ends the drag.
TEST_F(FrameTest, DraggingAFittedWindowRestoresItUnderTheCursor) {
  Start(1280, 1024, frametest::FullSkin());
  AddChildren();
  Relayout();
  headless::InjectMouseMove(Win(), 640, 10);
  Pump(20);
  headless::InjectButton(Win(), headless::Button::Left, true, 640, 10);
  Pump(20);
  EXPECT_EQ(frame->GetDragAnchorX(), 640);
  EXPECT_EQ(frame->GetDragAnchorY(), 10);

  EngineEvent move{frame->GetId(), kCmdFrameDragMove, 0, 0};
  headless::SetCursorScreenPos(640, 10);
  frame->HandleEvent(&move);
  Pump(20);
  // 640 * (1280 - 1050) / 1280 = 115; the top takes the share of the window's height that the
  // surface does not cover, which is none.
  EXPECT_EQ(frame->IsFitted(), 0);
  EXPECT_EQ(Win().ScreenRect(), (plat::Rect{115, 0, 1165, 600}));

  headless::SetCursorScreenPos(700, 40);
  frame->HandleEvent(&move);
  Pump(20);
  EXPECT_EQ(Win().ScreenRect(), (plat::Rect{175, 30, 1225, 630}));
  EXPECT_EQ(frame->GetRestoredLeft(), 175);
  EXPECT_EQ(frame->GetRestoredTop(), 30);
  EXPECT_EQ(frame->GetDragAnchorX(), 700);

  EngineEvent end{frame->GetId(), kCmdFrameDragEnd, 0, 0};
  frame->HandleEvent(&end);
  EXPECT_EQ(frame->GetDragAnchorX(), -1);
  headless::SetCursorScreenPos(900, 90);
  frame->HandleEvent(&move);
  Pump(20);
  EXPECT_EQ(Win().ScreenRect(), (plat::Rect{175, 30, 1225, 630})) << "no drag under way";
}

TEST_F(FrameTest, TheRootRectIsTheFramesOwnBeforeTheViewIsSet) {
  Start(1024, 700, frametest::FullSkin());
  const Rect whole{0, 0, 1024, 700};
  frame->SetLayoutRect(&whole);
  EXPECT_EQ(::GetRootRect(), whole);
  EXPECT_EQ(::GetSubSystemRect(), whole);
  AddChildren();
  EXPECT_EQ(view->GetName(), std::string("MainGame"));
  EXPECT_EQ(bars->GetName(), std::string("SubSystem"));
  EXPECT_EQ(app.GetMainGame(), view);
  EXPECT_EQ(app.GetSubSystem(), bars);
}

}  // namespace

namespace {

TEST_F(FrameTest, TheMinimiseButtonMinimisesTheMainWindow) {
  Start(1024, 700, frametest::FullSkin());
  ASSERT_FALSE(Win().IsMinimised());
  EngineEvent minimise{frame->GetId(), kCmdFrameMinimize, 0, 0};
  frame->HandleEvent(&minimise);
  Pump(20);
  EXPECT_TRUE(Win().IsMinimised());
}

}  // namespace

namespace {

// A desktop panel above the work area keeps its place: fitting puts the window on the work
// area's own corner.
TEST_F(FrameTest, FittingCoversTheWorkAreaWhereverItStarts) {
  Start(1280, 700, frametest::FullSkin());
  headless::SetWorkArea({0, 30, 1280, 730});
  frame->ToggleFit();  // same size as the work area: fitted, so this restores
  Pump(20);
  EXPECT_EQ(Win().ScreenRect(), (plat::Rect{100, 100, 1150, 700}));
  frame->ToggleFit();
  Pump(20);
  EXPECT_EQ(Win().ScreenRect(), (plat::Rect{0, 30, 1280, 730}));
  EXPECT_EQ(frame->IsFitToWorkArea(), 1);
}

}  // namespace
