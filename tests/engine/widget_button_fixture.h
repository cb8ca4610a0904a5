// A headless engine window for widget tests: the host window with all five modules on a manual
// clock, a root panel that records the events it receives (the widgets' click target), pointer
// and key input injected into the window (also as the steps of a step table), and multi-frame
// pictures whose frames are told apart by colour.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/host/host_window.h"
#include "engine/host/input_module.h"
#include "engine/objects/control_base.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "tests/engine/gfx_fixtures.h"

namespace widgettest {

using namespace engine;
namespace headless = plat::headless;

// The root object: keeps every event it handles.
class Panel : public LayoutObject {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    seen.push_back(*ev);
    return LayoutObject::HandleEvent(ev);
  }
  // Codes at or above the first command code, in order; the list is emptied.
  std::vector<uint32_t> TakeCommands() {
    std::vector<uint32_t> out;
    for (const EngineEvent& e : seen) {
      if (e.code >= kFirstCommandCode) out.push_back(e.code);
    }
    seen.clear();
    return out;
  }
  std::vector<EngineEvent> seen;
};

// A picture of `frames` frames of w x h pixels, frame f filled with 0xFF000000 | (f + 1); with
// holeColumn >= 0 that column of every frame is transparent.
inline ImageData FramePicture(int w, int h, int frames, int holeColumn = -1) {
  ImageData img = gfxtest::TrueColor(w, h, {}, kImageAlpha, frames);
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t argb = x == holeColumn ? 0 : 0xFF000000u | static_cast<uint32_t>(f + 1);
        gfxtest::PutArgb(img.pixels.get() + ((f * h + y) * w + x) * 4, argb);
      }
    }
  }
  return img;
}

using gfxtest::PrivateRef;

class WidgetScene : public ::testing::Test {
 protected:
  static constexpr int kW = 320;
  static constexpr int kH = 240;

  void SetUp() override {
    headless::Enable();
    ASSERT_TRUE(host_.Create("widgets", {0, 0, kW, kH}));
    auto panel = std::make_unique<Panel>();
    panel_ = panel.get();
    host_.InitEngine(std::move(panel), nullptr);
    ASSERT_EQ(host_.GetRootObject(), panel_);
    Pump(20);
  }
  void TearDown() override { host_.Destroy(); }

  // Runs the window's loop on the manual clock in 5 ms steps.
  void Pump(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      clock_.Advance(5);
      plat::DispatchReady();
    }
  }
  plat::Window& Win() { return *host_.GetWindow(); }
  ObjectModule* Objects() {
    return static_cast<ObjectModule*>(host_.GetCore()->FindModule(kObjectModuleId));
  }
  InputModule* Input() {
    return static_cast<InputModule*>(host_.GetCore()->FindModule(kInputModuleId));
  }
  // A widget registered with the panel as its creator.
  template <typename T>
  T* Make() {
    return static_cast<T*>(panel_->Register(std::make_unique<T>()));
  }

  // Input, each followed by enough time for the events to be delivered.
  void MoveTo(int x, int y) {
    headless::InjectMouseMove(Win(), x, y);
    Pump(20);
  }
  void Press(int x, int y) {
    headless::InjectButton(Win(), headless::Button::Left, true, x, y);
    Pump(20);
  }
  void Release(int x, int y) {
    headless::InjectButton(Win(), headless::Button::Left, false, x, y);
    Pump(20);
  }
  void Key(uint32_t vk) {
    headless::InjectKey(Win(), vk, true);
    headless::InjectKey(Win(), vk, false);
    Pump(20);
  }

  // One step of a widget's step table, played on w: e pointer onto (100, 100), o pointer away
  // to (200, 200), d left press and u left release where the pointer is, - disable, + enable.
  // The pointer starts away. Returns false, doing nothing, for any other step.
  bool PointerStep(char step, ControlBase* w) {
    switch (step) {
      case 'e':
        MoveTo(stepX_ = 100, stepY_ = 100);
        return true;
      case 'o':
        MoveTo(stepX_ = 200, stepY_ = 200);
        return true;
      case 'd':
        Press(stepX_, stepY_);
        return true;
      case 'u':
        Release(stepX_, stepY_);
        return true;
      case '-':
        w->Enable(false);
        return true;
      case '+':
        w->Enable(true);
        return true;
      default:
        return false;
    }
  }

  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  CVexlumenWnd host_;
  Panel* panel_ = nullptr;

 private:
  int stepX_ = 200, stepY_ = 200;  // where PointerStep left the pointer
};

}  // namespace widgettest
