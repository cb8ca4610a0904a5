// What the root frame puts on the screen: the table background with its halo and corners, the
// four frame canvases with and without the frame pictures, the buttons along the top bar, the
// splitter's arrow, and the engine settings the frame writes.
#include <gtest/gtest.h>

#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "frame_fixture.h"
#include "qdzv_test_paths.h"

namespace {

using frametest::FrameTest;
using frametest::Rect;
using engine::EngineEvent;
namespace headless = plat::headless;

constexpr uint32_t kPattern = 0xFF0000C0;
constexpr uint32_t kHalo = 0xFF00C000;
constexpr uint32_t kCorner = 0xFFC00000;
// 0x4CB122 as a COLORREF, shown opaque.
constexpr uint32_t kFallbackShown = 0xFF22B14C;

// A view of 600 x 400: the surface is 614 x 429, the bars are collapsed (work area below 800)
// and the splitter is 6 wide, so the view runs from (4, 25) to (604, 425).
TEST_F(FrameTest, TheHaloIsASquareOnTheViewsShorterSideAndTheCornersSitInside) {
  Start(614, 429, frametest::FullSkin());
  AddChildren();
  Relayout();
  ASSERT_EQ(RectOf(view), (Rect{4, 25, 604, 425}));
  RedrawAndPump();
  // 400 x 400 from x = 4 + 100, on the view's full height.
  const struct {
    int x, y;
    uint32_t shown;
  } pixels[] = {
      {103, 200, kPattern}, {104, 200, kHalo},    {503, 200, kHalo},     {504, 200, kPattern},
      {300, 35, kHalo},     {300, 420, kHalo},    {20, 200, kPattern},   {590, 100, kPattern},
      // TableCornerRB, 10 x 12, flush in the view's bottom-right corner.
      {603, 423, kCorner},  {594, 413, kCorner},  {593, 413, kPattern},  {594, 412, kPattern},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(Shown(p.x, p.y), p.shown) << p.x << "," << p.y;
  }
}

TEST_F(FrameTest, WithoutFramePicturesTheCanvasesTakeTheDefaultSizesAndColour) {
  Start(640, 480, {});
  AddChildren();
  Relayout();
  RedrawAndPump();
  const struct {
    const char* part;
    engine::TextEntity* canvas;
    int w, h;
  } parts[] = {
      {"top", frame->GetTopBar(), 640, 25},
      {"left", frame->GetLeftBorder(), 3, 480},
      {"right", frame->GetRightBorder(), 3, 480},
      {"bottom", frame->GetBottomBorder(), 640, 3},
  };
  for (const auto& p : parts) {
    SCOPED_TRACE(p.part);
    ASSERT_NE(p.canvas, nullptr);
    EXPECT_EQ(p.canvas->GetCanvasWidth(), p.w);
    EXPECT_EQ(p.canvas->GetCanvasHeight(), p.h);
    EXPECT_EQ(p.canvas->GetBackColor(), kFrameCanvasFallbackKey);
  }
  // The default canvases are filled with their colour; the table has no picture at all.
  const struct {
    int x, y;
    bool fallback;
  } pixels[] = {
      {320, 12, true}, {320, 24, true},  {0, 240, true},   {2, 240, true},   {3, 240, false},
      {639, 240, true}, {637, 240, true}, {636, 240, false}, {320, 479, true}, {320, 477, true},
      {320, 476, false}, {320, 240, false}, {320, 25, false},
  };
  for (const auto& p : pixels) {
    EXPECT_EQ(frametest::NearColour(Shown(p.x, p.y), kFallbackShown), p.fallback)
        << std::hex << Shown(p.x, p.y) << " at " << std::dec << p.x << "," << p.y;
  }
  // The splitter's arrow without its picture.
  engine::TextEntity* arrow = frame->GetSplitter()->GetArrow();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetCanvasWidth(), CSplitterBar::kDefaultArrowWidth);
  EXPECT_EQ(arrow->GetCanvasHeight(), CSplitterBar::kDefaultArrowHeight);
}

TEST_F(FrameTest, FramePicturesSizeTheCanvasesAndTheButtonsLineUpFromTheRight) {
  Start(640, 480, frametest::FullSkin());
  AddChildren();
  Relayout();
  RedrawAndPump();
  EXPECT_EQ(frame->GetTopBar()->GetCanvasHeight(), 30);
  EXPECT_EQ(frame->GetLeftBorder()->GetCanvasWidth(), 4);
  EXPECT_EQ(frame->GetRightBorder()->GetCanvasWidth(), 5);
  EXPECT_EQ(frame->GetBottomBorder()->GetCanvasHeight(), 5);
  EXPECT_EQ(frame->GetTopBar()->GetBackColor(), kFrameCanvasKey);
  const struct {
    int x, y;
    uint32_t shown;
  } pixels[] = {
      {320, 5, 0xFF102030},  {320, 29, 0xFF102030},  // Frame_Top, tiled across
      {2, 240, 0xFF304050},                          // Frame_Left
      {637, 240, 0xFF405060},                        // Frame_Right
      {320, 477, 0xFF203040},                        // Frame_Bottom
      // The side pictures run into the bottom border's corners, one row short of its height.
      {1, 478, 0xFF304050},  {1, 479, 0xFF203040},  {637, 478, 0xFF405060}, {637, 479, 0xFF203040},
  };
  // The canvases have an alpha channel, and an opaque pixel of such a picture blends to 254.
  for (const auto& p : pixels) {
    EXPECT_TRUE(frametest::NearColour(Shown(p.x, p.y), p.shown))
        << std::hex << Shown(p.x, p.y) << " at " << std::dec << p.x << "," << p.y;
  }

  // Close, fit, minimise, help, settings, shop: right to left, without gaps, on the bar's middle.
  const struct {
    engine::Button* button;
    double right;
  } buttons[] = {
      {frame->GetCloseButton(), 636},    {frame->GetFitButton(), 616},
      {frame->GetMinimizeButton(), 598}, {frame->GetHelpButton(), 582},
      {frame->GetSettingsButton(), 568}, {frame->GetShopButton(), 556},
  };
  for (const auto& b : buttons) {
    ASSERT_NE(b.button, nullptr);
    EXPECT_EQ(b.button->GetRight(), b.right);
    EXPECT_EQ(b.button->GetY(), 15.0);
    EXPECT_EQ(b.button->GetSound(engine::kButtonSoundEnter), kSoundTouchButton);
    EXPECT_EQ(b.button->GetSound(engine::kButtonSoundPress), kSoundHitButton);
  }
  // The title rides on the top bar, 200 wide from its left edge.
  ASSERT_NE(frame->GetTitle(), nullptr);
  EXPECT_EQ(frame->GetTitle()->GetLeft(), 0.0);
  EXPECT_EQ(frame->GetTitle()->GetCanvasWidth(), 200);
  EXPECT_EQ(frame->GetTitle()->GetCanvasHeight(), 30);
}

// Hover and leave redraw only the arrow's frame; a click is what changes the state.
TEST_F(FrameTest, TheArrowShowsItsHoverFrameWithoutChangingTheState) {
  Start(1280, 700, frametest::FullSkin());
  AddChildren();
  Relayout();
  CSplitterBar* bar = frame->GetSplitter();
  engine::TextEntity* arrow = bar->GetArrow();
  ASSERT_EQ(arrow->GetCanvasWidth(), 6);
  ASSERT_EQ(arrow->GetCanvasHeight(), 40);
  const auto colour = [&] { return arrow->GetPixelColor(3, 20); };
  // 箭头右 frames are 0x008080 and 0x008081; 箭头左 0x800080 and 0x800081 (as COLORREFs).
  EXPECT_EQ(colour(), 0x808000u);
  const struct {
    uint32_t code;
    uint32_t colour;
    int collapsed;
  } steps[] = {
      {kCmdSplitterArrowEnter, 0x818000, 0},
      {kCmdSplitterArrowLeave, 0x808000, 0},
      {kCmdSplitterArrowClick, 0x800080, 1},
      {kCmdSplitterArrowEnter, 0x810080, 1},
      {kCmdSplitterArrowLeave, 0x800080, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    EngineEvent ev{bar->GetId(), s.code, 0, 0};
    EXPECT_EQ(bar->HandleEvent(&ev), 1);
    EXPECT_EQ(colour(), s.colour);
    EXPECT_EQ(bar->IsCollapsed(), s.collapsed);
  }
  // The arrow takes the pointer itself: a press on it collapses or shows the bars.
  headless::InjectMouseMove(Win(), static_cast<int>(bar->GetX()), static_cast<int>(bar->GetY()));
  Pump(20);
  headless::InjectButton(Win(), headless::Button::Left, true, static_cast<int>(bar->GetX()),
                         static_cast<int>(bar->GetY()));
  Pump(20);
  EXPECT_EQ(bar->IsCollapsed(), 0);
}

TEST_F(FrameTest, TheFrameWritesTheSideBarAndBoxSettings) {
  Start(1024, 700, frametest::FullSkin());
  // 50011 is the height of the picture string setting 27 names.
  frame->SetString(kStringSettingSideBarImage, "Frame_Top");
  frame->SetFrameMetrics();
  const struct {
    uint32_t key;
    int value;
  } settings[] = {
      {50007, 28}, {50008, 22}, {50009, 26}, {50010, 70},
      {50011, 30}, {50012, 1},  {50013, 0x147800}, {50014, 0xE6641E},
  };
  for (const auto& s : settings) EXPECT_EQ(frame->GetInt(s.key), s.value) << s.key;
}

}  // namespace

#ifdef QDZV_DEFAULT_SKINS
namespace {

// The pictures the frame asks for are the ones the default skin provides: every part is sized
// by its picture, nothing falls back to the default canvases.
TEST(DefaultSkin, TheFrameFindsEveryPartItAsksFor) {
  frametest::Scene scene;
  scene.Start(1280, 700, {}, true, {std::string(QDZV_DEFAULT_SKINS) + "/frame.qjr"});
  scene.AddChildren();
  scene.Relayout();
  CGameFrame* f = scene.frame;
  for (engine::TextEntity* part :
       {f->GetTopBar(), f->GetLeftBorder(), f->GetRightBorder(), f->GetBottomBorder()}) {
    EXPECT_EQ(part->GetBackColor(), kFrameCanvasKey);
  }
  EXPECT_EQ(f->GetTopBar()->GetCanvasHeight(), 25);
  EXPECT_EQ(f->GetLeftBorder()->GetCanvasWidth(), 4);
  EXPECT_EQ(f->GetBottomBorder()->GetCanvasHeight(), 4);
  double right = 1276;
  for (engine::Button* b : {f->GetCloseButton(), f->GetFitButton(), f->GetMinimizeButton(),
                            f->GetHelpButton(), f->GetSettingsButton(), f->GetShopButton()}) {
    EXPECT_EQ(b->GetRight(), right);
    right -= 28;
  }
  EXPECT_EQ(f->GetSplitter()->GetArrow()->GetCanvasWidth(), 8);
  EXPECT_EQ(f->GetSplitter()->GetArrow()->GetCanvasHeight(), 85);
  EXPECT_EQ(f->GetSplitter()->GetWidth(), 8.0);
  EXPECT_EQ(frametest::Scene::RectOf(scene.view), (engine::Rect{4, 25, 986, 696}));
  ASSERT_NE(f->GetWaitBoard(), nullptr);
  EXPECT_EQ(f->GetWaitBoard()->GetWidth(), 360.0);
  EXPECT_EQ(f->GetSignUpButton()->GetWidth(), 96.0);
}

}  // namespace
#endif
