// Engine events: the one record by which engine objects talk to each other and by which input
// reaches them, and the input snapshot handed out with input events. The codes are in
// event_codes.h.
#pragma once

#include <cstdint>

#include "engine/core/event_codes.h"

namespace engine {

// {receiver id, code, wparam, lparam}. The receiver is looked up by id when the event is
// delivered; wparam and lparam are wide enough to carry a pointer.
struct EngineEvent {
  uint32_t target = 0;
  uint32_t code = 0;
  uintptr_t wparam = 0;
  uintptr_t lparam = 0;
};

inline EngineEvent* MakeEvent(EngineEvent* out, uint32_t target, uint32_t code, uintptr_t wparam,
                              uintptr_t lparam) {
  out->target = target;
  out->code = code;
  out->wparam = wparam;
  out->lparam = lparam;
  return out;
}

// The input snapshot a receiver of an input event gets in lparam (unless its subscription gave
// an lparam of its own).
struct InputState {
  int32_t pointerX = 0;
  int32_t pointerY = 0;
  int32_t dx = 0;  // movement since the previous pointer message
  int32_t dy = 0;
  uint32_t flags = 0;  // 0x10 left, 0x20 right, 0x80000 middle held; 0x10000 hover; 0x100000 key
  uint32_t hoveredId = 0;
  uint32_t focusId = 0;
  uint32_t keyFlags = 0;
  uint32_t keyDown = 0;
  uint32_t keyUp = 0;
  uint32_t repeat = 0;
  uint32_t character = 0;  // first byte, second byte (0 for a one-byte character), two zeros
  uint32_t reserved = 0;
};

// Bits of InputState::flags.
inline constexpr uint32_t kInputLeftHeld = 0x10;
inline constexpr uint32_t kInputRightHeld = 0x20;
inline constexpr uint32_t kInputMiddleHeld = 0x80000;
inline constexpr uint32_t kInputHoverRaised = 0x10000;
inline constexpr uint32_t kInputKeyHeld = 0x100000;

}  // namespace engine
