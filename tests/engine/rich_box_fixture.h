// A whole small engine for the rich text widgets: resource, object, paint and input modules on
// a manual clock, the paint module drawing into a headless window so that tests read the
// pixels, named pictures made by the test, and an owner entity that keeps what it is sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/host/input_module.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/gfx_fixtures.h"
#include "tests/engine/objects_fixture.h"

namespace richtest {

using namespace engine;

// Keeps every event it handles (and the text a link click points at).
class Owner : public objtest::Sprite {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    seen.push_back(*ev);
    if (ev->code == 80000007 && ev->wparam)
      texts.emplace_back(reinterpret_cast<const char*>(ev->wparam));
    return Entity::HandleEvent(ev);
  }
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> out;
    for (const EngineEvent& e : seen) out.push_back(e.code);
    return out;
  }
  std::vector<EngineEvent> seen;
  std::vector<std::string> texts;
};

class Engine : public enginetest::HeadlessEngine {
 protected:
  static constexpr int kW = 200;
  static constexpr int kH = 120;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartEngine(kW, kH, kWithObjects | kWithInput));
    input_->SetWindow(window_.get());
    owner_ = objects_->Add(std::make_unique<Owner>());
  }

  // A cached picture of w x h per frame, frame f filled with colours[f].
  void AddImage(const char* name, int w, int h, std::vector<uint32_t> colours) {
    const int frames = static_cast<int>(colours.size());
    ImageData img = gfxtest::TrueColor(w, h, {}, kImageAlpha, frames);
    for (int f = 0; f < frames; ++f) {
      for (int i = 0; i < w * h; ++i)
        gfxtest::PutArgb(&img.pixels[(f * w * h + i) * 4], colours[f]);
    }
    if (frames > 1) {
      img.flags |= kImageDelays;
      img.delays = std::make_unique<uint32_t[]>(frames);
      for (int f = 0; f < frames; ++f) img.delays[f] = 100;
    }
    ImageRef ref;
    ref.image = &img;
    ref.width = w;
    ref.height = h;
    ASSERT_TRUE(paint_->AddImageCopy(ref, name));
  }
  // Lets the clock run and the modules tick, in steps of 10 ms (bounded by ms).
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      core_.Tick();
    }
  }
  void Deliver() { Run(60); }
  // Holds the Ctrl key down (or lets it go) in the window; the window's messages are read and
  // dropped, so only the key's held state changes.
  void HoldControl(bool down) {
    plat::headless::InjectKey(*window_, plat::kKeyControl, down);
    window_->PumpEvents();
    plat::InputMessage m;
    while (window_->NextMessage(m)) {
    }
  }
  // The composed window pixel as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const { return Composed(x, y) & 0xFFFFFF; }

  Owner* owner_ = nullptr;
};

}  // namespace richtest
