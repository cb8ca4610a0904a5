// Engine events: the one record by which engine objects talk to each other and by which input
// reaches them, and the input snapshot handed out with input events.
#pragma once

#include <cstdint>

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

// Engine event codes used by the objects themselves.
enum EngineEventCode : uint32_t {
  kEventFirstInput = 19840325,
  kEventLButtonDown = 19840328,
  kEventLButtonUp = 19840329,
  kEventDragMove = 19840331,  // pointer moved while the left button holds the entity
  kEventLastInput = 19840353,
  kEventEnabled = 19840355,
  kEventDisabled = 19840356,
  kEventDragStep = 19840372,  // what EnableDrag maps kEventDragMove to
  kEventShow = 19840375,
  kEventHide = 19840376,
  // Notices whose wparam is a heap text (allocated with new char[]) that the default handler
  // frees.
  kEventNotice = 19840388,
  kEventNoticeFree = 19840389,
};

inline bool IsInputCode(uint32_t code) {
  return code >= kEventFirstInput && code <= kEventLastInput;
}

// Command codes that widgets, panels and views define start here.
inline constexpr uint32_t kFirstCommandCode = 80000001;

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

}  // namespace engine
