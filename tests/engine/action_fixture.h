// Timed-action tests: the object scene with an engine object that asks for the actions and a
// recorder that notes, with the engine time, every event and action event it receives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/engine_object.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/timed_action.h"
#include "objects_fixture.h"

namespace actiontest {

using namespace engine;

struct Seen {
  uint32_t code;
  uint64_t at;
  bool action;  // through OnActionEvent
};

class Recorder : public EngineObject {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    seen.push_back({ev->code, GetCore()->Now(), false});
    return EngineObject::HandleEvent(ev);
  }
  int OnActionEvent(const EngineEvent* ev) override {
    seen.push_back({ev->code, GetCore()->Now(), true});
    return 1;
  }
  // Codes delivered to HandleEvent, in order.
  std::vector<uint32_t> Handled() const {
    std::vector<uint32_t> out;
    for (const Seen& s : seen) {
      if (!s.action) out.push_back(s.code);
    }
    return out;
  }
  uint64_t HandledAt(uint32_t code) const {
    for (const Seen& s : seen) {
      if (!s.action && s.code == code) return s.at;
    }
    return UINT64_MAX;
  }
  std::vector<Seen> seen;
};

class ActionScene : public objtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    rec_ = Place<Recorder>(50, 50);
  }
  const EngineEvent* Ev(uint32_t code) {
    MakeEvent(&ev_, rec_->GetId(), code, 0, 0);
    return &ev_;
  }
  // Ticks until the clock has moved by ms (ticks of 11 ms).
  void Run(uint64_t ms) {
    const uint64_t end = core_.Now() + ms;
    for (int i = 0; i < 100000 && core_.Now() < end; ++i) Step();
  }
  Recorder* rec_ = nullptr;
  EngineEvent ev_;
};

}  // namespace actiontest
