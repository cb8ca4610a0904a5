// An owner for progress-bar tests: it keeps the values the bar reports, read while the
// pointers in the events are still valid, and counts the events sent with kProgressDoneCode.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/entity.h"
#include "engine/objects/progress_bar.h"

namespace progresstest {

// The code the tests give a finished animation's event.
inline constexpr uint32_t kProgressDoneCode = 80000050;

// Base is the kind of scene object the owner is (any entity type of the test's scene).
template <typename Base>
class ProgressOwner : public Base {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override {
    if (ev->code == engine::kEventProgressChanged)
      changed.push_back(*reinterpret_cast<const double*>(ev->wparam));
    if (ev->code == engine::kEventScrollMoved)
      dragged.push_back(reinterpret_cast<const double*>(ev->wparam)[0]);
    if (ev->code == kProgressDoneCode) ++done;
    return engine::Entity::HandleEvent(ev);
  }
  std::vector<double> changed, dragged;
  int done = 0;
};

}  // namespace progresstest
