// InputService: what the engine's objects ask of the input module (module kInputModuleId). The
// input module itself sits above the objects (it hit-tests them), so objects reach it through
// this interface: EngineObject looks the module up in the core and casts it to InputService.
#pragma once

#include <cstdint>

#include "engine/core/engine_module.h"
#include "engine/core/event.h"

namespace plat {
class Cursor;
}  // namespace plat

namespace engine {

class InputService : public EngineModule {
 public:
  // Subscribes the listener object (SetListener) to an input code, or drops that subscription.
  virtual void ListenerSubscribe(uint32_t code, const EngineEvent* params) = 0;
  virtual void ListenerUnsubscribe(uint32_t code) = 0;
  // Returns the previous listener.
  virtual uint32_t SetListener(uint32_t id) = 0;
  // While a modal object is set, objects outside it get no pointer input.
  virtual void SetModal(uint32_t id) = 0;
  // Hit-tests the pointer again (after objects moved under it).
  virtual void ReTrack() = 0;
  // Gives the keyboard focus to the object or its nearest focusable ancestor; returns the
  // previous focus id, or 0 when the focus does not change.
  virtual uint32_t SetFocusObject(uint32_t id) = 0;
  // The cursor used when there is no cursor object (null: the arrow).
  virtual void SetCursorHandle(const plat::Cursor* cursor) = 0;
  virtual void ShowSystemCursor(bool on) = 0;
  virtual void GetInputState(InputState* out) const = 0;
};

}  // namespace engine
