// A core with the resource and paint modules on a manual clock, the paint module showing into a
// headless window, and draw lists built by hand from pictures the tests own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "tests/engine/gfx_fixtures.h"

namespace painttest {

using namespace engine;

// A holder of a picture owned by the test, not by the cache.
inline ImageHolder PrivateHolder(ImageData* image) {
  ImageHolder h;
  ImageRef ref;
  ref.serial = kSerialPrivate;
  ref.image = image;
  ref.width = image->width;
  ref.height = image->height;
  h.SetRef(ref);
  return h;
}

class PaintScene : public ::testing::Test {
 protected:
  static constexpr int kW = 16;
  static constexpr int kH = 12;

  void SetUp() override {
    plat::headless::Enable();
    std::string error;
    plat::WindowOptions options;
    options.bounds = {0, 0, kW, kH};
    window_ = plat::Window::Create(options, &error);
    ASSERT_TRUE(window_) << error;
    auto resources = std::make_unique<ResourceModule>();
    resources_ = resources.get();
    ASSERT_EQ(core_.LoadModule(std::move(resources), true, true), kEngineOk);
    auto paint = std::make_unique<GdiPaintModule>();
    paint_ = paint.get();
    ASSERT_EQ(core_.LoadModule(std::move(paint), true, true), kEngineOk);
    paint_->SetOutputWindow(window_.get());
    paint_->Resize(kW, kH);
    window_->TakePresentedRects();
  }
  void TearDown() override {
    core_.UnloadAll();
    window_.reset();
  }

  // A draw list over the given rectangles drawing (state, holder) pairs in order.
  std::unique_ptr<DrawList> List(std::vector<Rect> rects,
                                 std::vector<std::pair<DrawState, ImageHolder*>> records) {
    auto list = std::make_unique<DrawList>();
    list->centreX = kW / 2;
    list->centreY = kH / 2;
    list->pool = &pool_;
    list->rects = std::move(rects);
    DrawRecord** tail = &list->first;
    for (auto& [state, holder] : records) {
      auto* r = new (pool_.Alloc(sizeof(DrawRecord))) DrawRecord;
      r->state = state;
      r->image = holder;
      *tail = r;
      tail = &r->next;
    }
    return list;
  }
  // A visible unturned state of a w × h box centred on (x, y).
  static DrawState At(double x, double y, double w, double h, double opacity = 1.0) {
    DrawState s;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.opacity = opacity;
    s.visible = 1;
    return s;
  }
  uint32_t Out(int x, int y) const { return gfxtest::GetArgb(paint_->Output() + (y * kW + x) * 4); }
  uint32_t Shown(int x, int y) const {
    uint32_t argb = 0;
    window_->ReadPresentedPixel(x, y, argb);
    return argb;
  }

  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  BlockPool pool_{sizeof(DrawRecord), 64};
  std::unique_ptr<plat::Window> window_;
  GameCore core_;
  ResourceModule* resources_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
};

}  // namespace painttest
