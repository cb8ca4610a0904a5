// A whole engine on the headless back end for the boards: resource, object, paint and input
// modules on a manual clock, a 400 x 300 screen, and a receiver that records the events it gets
// with the engine time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/host/input_module.h"
#include "engine/objects/control_base.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "tests/engine/engine_fixture.h"

namespace boardtest {

using namespace engine;

struct Got {
  uint32_t code;
  uint64_t at;
};

// An engine object that asks for boards and receives their events.
class Receiver : public ControlBase {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev && ev->code >= kFirstCommandCode) got.push_back({ev->code, GetCore()->Now()});
    return ControlBase::HandleEvent(ev);
  }
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> out;
    for (const Got& g : got) out.push_back(g.code);
    return out;
  }
  std::vector<Got> got;
};

class BoardScene : public enginetest::HeadlessEngine {
 protected:
  static constexpr int kW = 400;
  static constexpr int kH = 300;
  static constexpr uint32_t kOk = 80000101;
  static constexpr uint32_t kCancel = 80000102;

  void SetUp() override {
    core_.InitDefaults();
    ASSERT_NO_FATAL_FAILURE(StartEngine(kW, kH, kWithObjects | kWithInput));
    paint_->SetOutputWindow(window_.get());
    rx_ = objects_->Add(std::make_unique<Receiver>());
  }

  // One engine tick 11 ms after the last (the object module ticks when more than 10 ms passed).
  void Step() {
    clock_.Advance(11);
    core_.Tick();
  }
  // Ticks until the engine clock has moved on by ms (bounded).
  void RunFor(uint64_t ms) {
    const uint64_t end = core_.Now() + ms;
    for (int i = 0; i < 100000 && core_.Now() < end; ++i) Step();
  }
  bool Alive(uint32_t id) { return objects_->FindObjectById(id) != nullptr; }
  const EngineEvent* Ev(EngineEvent* out, uint32_t code) {
    return MakeEvent(out, rx_->GetId(), code, 0, 0);
  }
  // A left-button drag from (x, y) by (dx, dy) in two moves, released at the end.
  void Drag(int x, int y, int dx, int dy) {
    input_->OnMouseMove(x, y, 0);
    input_->OnLButtonDown(x, y, kInputLeftHeld);
    input_->OnMouseMove(x + dx / 2, y + dy / 2, kInputLeftHeld);
    input_->OnMouseMove(x + dx, y + dy, kInputLeftHeld);
    input_->OnLButtonUp(x + dx, y + dy, 0);
    Step();
    Step();
  }
  void Click(int x, int y) {
    input_->OnMouseMove(x, y, 0);
    Step();
    input_->OnLButtonDown(x, y, kInputLeftHeld);
    input_->OnLButtonUp(x, y, 0);
    Step();
    Step();
  }

  Receiver* rx_ = nullptr;
};

}  // namespace boardtest
