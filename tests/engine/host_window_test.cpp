// The host window on the headless back end: module loading, the engine timer, size messages,
// a drawn scene reaching the window, and input injected into the window reaching objects.
#include "engine/host/host_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/paint_back_buffer.h"
#include "engine/host/input_module.h"
#include "engine/objects/control_base.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "tests/engine/gfx_fixtures.h"

namespace {

using namespace engine;
namespace headless = plat::headless;

// A square of one colour that records the input codes it receives.
class Square : public Entity {
 public:
  Square(double x, double y, double side, uint32_t argb) {
    image_ = gfxtest::TrueColor(static_cast<int>(side), static_cast<int>(side), {});
    for (uint32_t i = 0; i < image_.byteSize / 4; ++i) {
      gfxtest::PutArgb(&image_.pixels[i * 4], argb);
    }
    ImageRef ref;
    ref.serial = kSerialPrivate;
    ref.image = &image_;
    ref.width = ref.height = static_cast<int32_t>(side);
    holder_.SetRef(ref);
    SetSize(side, side);
    MoveTo(x, y);
    SetEnabled(true);
    Show();
  }
  ImageHolder* GetImageHolder() const override { return const_cast<ImageHolder*>(&holder_); }
  int HandleEvent(const EngineEvent* ev) override {
    codes.push_back(ev->code);
    if (ev->code == kInputChar && ev->lparam) {
      chars.push_back(reinterpret_cast<const InputState*>(ev->lparam)->character);
    }
    return 1;
  }
  void SubscribeAll() {
    for (uint32_t c = kFirstInputCode; c <= kLastInputCode; ++c) SubscribeSelf(c);
  }
  size_t Seen(uint32_t code) const {
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
  }
  std::vector<uint32_t> codes;
  std::vector<uint32_t> chars;

 private:
  ImageData image_;
  ImageHolder holder_;
};

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Enable();
    ASSERT_TRUE(host_.Create("host", {0, 0, kW, kH}));
  }
  void Start() {
    auto root = std::make_unique<Square>(kW / 2, kH / 2, 8, kBlue);
    root_ = root.get();
    host_.InitEngine(std::move(root), nullptr);
  }
  // Runs the thread's loop on the manual clock in 5 ms steps.
  void Pump(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      clock_.Advance(5);
      plat::DispatchReady();
    }
  }
  ObjectModule* Objects() {
    return static_cast<ObjectModule*>(host_.GetCore()->FindModule(kObjectModuleId));
  }
  GdiPaintModule* Paint() {
    return static_cast<GdiPaintModule*>(host_.GetCore()->FindModule(kPaintModuleId));
  }
  uint32_t Shown(int x, int y) {
    uint32_t argb = 0;
    host_.GetWindow()->ReadPresentedPixel(x, y, argb);
    return argb;
  }

  static constexpr int kW = 64;
  static constexpr int kH = 48;
  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  CVexlumenWnd host_;
  Square* root_ = nullptr;
};

TEST_F(HostWindowTest, LoadsTheModulesInOrderWithTheirGuards) {
  EXPECT_EQ(host_.GetClientWidth(), kW);  // the window's first size message came before
  Start();
  GameCore* core = host_.GetCore();
  ASSERT_EQ(core->ModuleCount(), 5u);
  const struct {
    uint32_t id;
    bool guarded;
  } modules[] = {{kResourceModuleId, true},
                 {kObjectModuleId, false},
                 {kPaintModuleId, true},
                 {kMusicModuleId, false},
                 {kInputModuleId, true}};
  for (const auto& m : modules) {
    EngineModule* module = core->FindModule(m.id);
    ASSERT_NE(module, nullptr) << m.id;
    EXPECT_TRUE(module->IsEnabled()) << m.id;
    EXPECT_EQ(module->IsGuarded(), m.guarded) << m.id;
  }
  ASSERT_EQ(host_.GetRootObject(), root_);
  EXPECT_EQ(root_->GetId(), 1u);
  EXPECT_EQ(Paint()->GetWidth(), kW);
  EXPECT_EQ(Objects()->GetViewRect(), (Rect{0, 0, kW, kH}));
}

TEST_F(HostWindowTest, EngineWindowsTakeConsecutiveTimerIds) {
  Start();
  CVexlumenWnd second;
  ASSERT_TRUE(second.Create("second", {0, 0, 32, 32}));
  second.InitEngine(nullptr, nullptr);
  EXPECT_EQ(second.GetTimerId(), host_.GetTimerId() + 1);
  EXPECT_GE(host_.GetTimerId(), CVexlumenWnd::kFirstTimerId);
}

TEST_F(HostWindowTest, TheTimerDrivesTheEngineAndTheSceneIsShown) {
  Start();
  Pump(30);
  EXPECT_EQ(Shown(kW / 2, kH / 2), kBlue);
  EXPECT_EQ(Shown(0, 0), 0xFF000000u);
  root_->MoveTo(10, 10);
  root_->Refresh();
  host_.GetWindow()->TakePresentedRects();
  Pump(30);
  EXPECT_EQ(Shown(10, 10), kBlue);
  EXPECT_EQ(Shown(kW / 2, kH / 2), 0xFF000000u);  // the old place was restored
  EXPECT_FALSE(host_.GetWindow()->TakePresentedRects().empty());
}

TEST_F(HostWindowTest, AStillScenePresentsNothingAndAChangePresentsOnlyItsRectangles) {
  Start();
  Pump(50);
  const plat::PresentCounts settled = host_.GetWindow()->Counts();
  EXPECT_GE(settled.presents, 1u);  // the first scene was shown

  Pump(500);  // nothing changes
  EXPECT_EQ(host_.GetWindow()->Counts().presents, settled.presents);

  // An object that moves repaints its old and its new place, not the window.
  root_->MoveTo(10, 10);
  root_->Refresh();
  Pump(50);
  const plat::PresentCounts moved = host_.GetWindow()->Counts();
  EXPECT_EQ(moved.fullFrames, settled.fullFrames);
  EXPECT_EQ(moved.pixels - settled.pixels, 2u * 8 * 8);

  // Hiding it repaints the place it left.
  root_->Hide();
  root_->Refresh();
  Pump(50);
  EXPECT_EQ(host_.GetWindow()->Counts().pixels - moved.pixels, 8u * 8);
  EXPECT_EQ(Shown(10, 10), 0xFF000000u);
}

TEST_F(HostWindowTest, AStillEngineWakesOnlyWhenAModuleIsDue) {
  Start();
  Pump(50);
  // On the manual clock, a millisecond at a time: each message the loop handles is a timer tick.
  int ticks = 0;
  for (int ms = 0; ms < 110; ++ms) {
    clock_.Advance(1);
    ticks += plat::DispatchReady();
  }
  // The object, paint and resource modules run once their 10 ms have passed: ten engine ticks,
  // which also take the window's events, where a 5 ms engine timer and a 5 ms pump made 44.
  EXPECT_GE(ticks, 10);
  EXPECT_LE(ticks, 11);

  // Changes and input still reach the screen and the objects at the next object-module tick.
  auto* square = Objects()->Add(std::make_unique<Square>(40, 30, 6, kGreen));
  square->SubscribeAll();
  root_->MoveTo(10, 10);
  root_->Refresh();
  headless::InjectMouseMove(*host_.GetWindow(), 40, 30);
  headless::InjectButton(*host_.GetWindow(), headless::Button::Left, true, 40, 30);
  for (int ms = 0; ms < 11; ++ms) {
    clock_.Advance(1);
    plat::DispatchReady();
  }
  EXPECT_EQ(Shown(10, 10), kBlue);
  EXPECT_EQ(square->Seen(kInputLDown), 1u);
}

TEST_F(HostWindowTest, SizeMessagesResizeTheEngine) {
  Start();
  host_.OnSize(plat::kSizeRestored, kW, 0);  // a zero side is ignored
  EXPECT_EQ(host_.GetClientHeight(), kH);
  host_.OnSize(plat::kSizeMinimised, 0, 0);
  root_->MoveTo(12, 12);
  root_->Refresh();
  Pump(30);
  EXPECT_FALSE(Objects()->DirtyRects().empty());  // kept while minimised
  host_.GetWindow()->Resize(80, 60);
  Pump(20);  // the window's events are taken at the engine's next step
  EXPECT_EQ(host_.GetClientWidth(), 80);
  EXPECT_EQ(Paint()->GetWidth(), 80);
  EXPECT_EQ(Objects()->GetViewRect(), (Rect{0, 0, 80, 60}));
  Pump(30);
  EXPECT_EQ(Shown(12, 12), kBlue);
}

// A root that lays itself out, recording every layout rectangle it is given.
class LaidOutRoot : public LayoutObject {
 public:
  void Layout() override {
    Rect r{};
    rects.push_back(*GetLayoutRect(&r));
  }
  std::vector<Rect> rects;
};

TEST_F(HostWindowTest, ARootLayoutObjectGetsTheClientAreaAtTheStartAndOnEachResize) {
  auto root = std::make_unique<LaidOutRoot>();
  LaidOutRoot* laidOut = root.get();
  host_.InitEngine(std::move(root), nullptr);
  ASSERT_EQ(laidOut->rects, (std::vector<Rect>{{0, 0, kW, kH}}));
  host_.OnSize(plat::kSizeMinimised, 0, 0);  // no size: no layout
  host_.OnSize(plat::kSizeRestored, kW, kH);  // the same size: no layout
  EXPECT_EQ(laidOut->rects.size(), 1u);
  host_.GetWindow()->Resize(80, 60);
  Pump(10);
  EXPECT_EQ(laidOut->rects.back(), (Rect{0, 0, 80, 60}));
}

TEST_F(HostWindowTest, PointerCaptureHoldsAcrossTheWindowEdge) {
  Start();
  auto* square = Objects()->Add(std::make_unique<Square>(20, 20, 10, kGreen));
  square->SubscribeAll();
  plat::Window& w = *host_.GetWindow();
  headless::InjectMouseMove(w, 20, 20);
  Pump(20);
  headless::InjectButton(w, headless::Button::Left, true, 20, 20);
  Pump(20);
  EXPECT_TRUE(w.HasCapture());
  headless::InjectMouseMove(w, -5, 20);  // out of the window while the button is held
  Pump(20);
  headless::InjectButton(w, headless::Button::Left, false, -5, 20);
  Pump(20);
  EXPECT_FALSE(w.HasCapture());
  EXPECT_EQ(square->Seen(kInputEnter), 1u);
  EXPECT_EQ(square->Seen(kInputLDown), 1u);
  EXPECT_GE(square->Seen(kInputLDrag), 1u);
  EXPECT_EQ(square->Seen(kInputLUp), 1u);
  EXPECT_EQ(square->Seen(kInputLClick), 0u);
  EXPECT_EQ(square->Seen(kInputLeave), 1u);
}

TEST_F(HostWindowTest, WheelAndTypedGbkReachTheFocus) {
  Start();
  auto* square = Objects()->Add(std::make_unique<Square>(20, 20, 10, kGreen));
  square->SubscribeAll();
  square->SetFocusable(true);
  plat::Window& w = *host_.GetWindow();
  headless::InjectMouseMove(w, 20, 20);
  headless::InjectButton(w, headless::Button::Left, true, 20, 20);
  headless::InjectButton(w, headless::Button::Left, false, 20, 20);
  Pump(20);
  EXPECT_EQ(square->Seen(kInputGotFocus), 1u);
  headless::InjectWheel(w, 1);
  headless::InjectWheel(w, -2);
  headless::InjectText(w, "中a");
  Pump(20);
  EXPECT_EQ(square->Seen(kInputWheelForward), 1u);
  EXPECT_EQ(square->Seen(kInputWheelBackward), 1u);
  const char* gbk = "中";
  const uint32_t zhong = static_cast<uint8_t>(gbk[0]) | static_cast<uint8_t>(gbk[1]) << 8;
  EXPECT_EQ(square->chars, (std::vector<uint32_t>{zhong, 'a'}));
}

TEST_F(HostWindowTest, PointerLeavingTheWindowAndTheCursorObject) {
  Start();
  auto* listener = Objects()->Add(std::make_unique<Square>(100, 100, 4, kGreen));
  listener->SubscribeAll();
  auto* input = static_cast<InputModule*>(host_.GetCore()->FindModule(kInputModuleId));
  input->SetListener(listener->GetId());
  plat::Window& w = *host_.GetWindow();
  headless::InjectMouseMove(w, 30, 30);
  Pump(300);
  EXPECT_EQ(listener->Seen(kInputWindowEnter), 1u);
  headless::SetCursorScreenPos(500, 500);
  Pump(300);
  EXPECT_EQ(listener->Seen(kInputWindowLeave), 1u);
  // With an object named "object_cursor" the cursor updates go to it, at once.
  auto* cursor = Objects()->Add(std::make_unique<Square>(200, 200, 2, kGreen));
  cursor->SetName("object_cursor");
  headless::InjectMouseMove(w, 31, 30);
  Pump(20);
  EXPECT_GE(cursor->Seen(kEventSetCursor), 1u);
}

TEST_F(HostWindowTest, DestroyUnloadsTheEngineAndStopsTheTimer) {
  Start();
  Pump(20);
  host_.Destroy();
  EXPECT_EQ(host_.GetCore()->ModuleCount(), 0u);
  EXPECT_EQ(host_.GetRootObject(), nullptr);
  EXPECT_EQ(host_.GetWindow(), nullptr);
  Pump(20);  // nothing left to tick
}

}  // namespace
