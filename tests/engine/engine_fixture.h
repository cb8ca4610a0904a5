// A whole small engine for tests that read what is drawn: a core on a manual clock with the
// resource and paint modules, and the object and input modules when asked, beside a headless
// window of the same size. What ties the paint or input module to the window, and the scene's
// own objects, are left to the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/host/input_module.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "tests/engine/gfx_fixtures.h"

namespace enginetest {

using namespace engine;

class HeadlessEngine : public ::testing::Test {
 protected:
  // Modules loaded beside the resource and paint modules.
  static constexpr unsigned kWithObjects = 1;
  static constexpr unsigned kWithInput = 2;

  // Opens a w x h headless window and loads, in this order, the resource module, the object
  // module (its view the whole window), the paint module (composing w x h) and the input
  // module. Call it under ASSERT_NO_FATAL_FAILURE.
  void StartEngine(int w, int h, unsigned with) {
    width_ = w;
    plat::headless::Enable();
    std::string error;
    plat::WindowOptions options;
    options.bounds = {0, 0, w, h};
    window_ = plat::Window::Create(options, &error);
    ASSERT_TRUE(window_) << error;
    auto resources = std::make_unique<ResourceModule>();
    resources_ = resources.get();
    ASSERT_EQ(core_.LoadModule(std::move(resources), true, true), kEngineOk);
    if (with & kWithObjects) {
      auto objects = std::make_unique<ObjectModule>();
      objects_ = objects.get();
      ASSERT_EQ(core_.LoadModule(std::move(objects), true, false), kEngineOk);
    }
    auto paint = std::make_unique<GdiPaintModule>();
    paint_ = paint.get();
    ASSERT_EQ(core_.LoadModule(std::move(paint), true, true), kEngineOk);
    if (with & kWithInput) {
      auto input = std::make_unique<InputModule>();
      input_ = input.get();
      ASSERT_EQ(core_.LoadModule(std::move(input), true, true), kEngineOk);
    }
    paint_->Resize(w, h);
    if (objects_) {
      objects_->SetViewCentre(w / 2, h / 2);
      objects_->SetViewSize(w, h);
    }
  }
  void TearDown() override {
    core_.UnloadAll();
    window_.reset();
  }

  // The paint module's composed pixel as 0xAARRGGBB.
  uint32_t Composed(int x, int y) const {
    return gfxtest::GetArgb(paint_->Output() + (y * width_ + x) * 4);
  }

  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  std::unique_ptr<plat::Window> window_;
  GameCore core_;
  ResourceModule* resources_ = nullptr;
  ObjectModule* objects_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
  InputModule* input_ = nullptr;

 private:
  int width_ = 0;
};

}  // namespace enginetest
