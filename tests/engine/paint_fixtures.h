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
#include "tests/engine/engine_fixture.h"
#include "tests/engine/gfx_fixtures.h"

namespace painttest {

using namespace engine;

// A holder of a picture owned by the test, not by the cache.
inline ImageHolder PrivateHolder(ImageData* image) {
  ImageHolder h;
  h.SetRef(gfxtest::PrivateRef(image));
  return h;
}

class PaintScene : public enginetest::HeadlessEngine {
 protected:
  static constexpr int kW = 16;
  static constexpr int kH = 12;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartEngine(kW, kH, 0));
    paint_->SetOutputWindow(window_.get());
    window_->TakePresentedRects();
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
      void* block = pool_.Alloc(sizeof(DrawRecord));
      if (!block) break;  // a short list fails the test's pixel checks
      auto* r = new (block) DrawRecord;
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
  uint32_t Out(int x, int y) const { return Composed(x, y); }
  uint32_t Shown(int x, int y) const {
    uint32_t argb = 0;
    window_->ReadPresentedPixel(x, y, argb);
    return argb;
  }

  BlockPool pool_{sizeof(DrawRecord), 64};
};

}  // namespace painttest
