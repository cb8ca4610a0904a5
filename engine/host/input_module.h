// InputModule (module 1005): turns the host window's mouse and keyboard messages into engine
// input events. It keeps the pointer and the buttons, finds the object under the pointer
// through ObjectModule, tracks the hovered object and the keyboard focus, recognises clicks,
// double clicks, drags and hovering, watches the pointer entering and leaving the window, and
// drives the cursor. Raising a code on an object turns each of its subscriptions for that code
// into an event that ObjectModule delivers on its next tick.
//
// The window handlers call the module directly, outside the tick; OnTick (every 100 ms) does the
// timed parts. Pointer positions are window client points; the hit tests add the view origin.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/block_pool.h"
#include "engine/core/event.h"
#include "engine/core/input_service.h"

namespace plat {
class Cursor;
class Window;
}  // namespace plat

namespace engine {

class Entity;
class ObjectModule;

class InputModule : public InputService {
 public:
  static constexpr uint32_t kQueueLimit = 1024;
  static constexpr uint32_t kTickInterval = 100;
  static constexpr uint32_t kDefaultHoverDelay = 500;
  static constexpr uint32_t kDoubleClickTime = 500;

  InputModule();
  ~InputModule() override;

  // Makes the two pools and sets the 100 ms interval.
  bool Load() override;
  bool Unload() override;
  bool OnTick() override;
  uint32_t GetID() const override { return kInputModuleId; }
  const char* GetName() const override { return "InputModule"; }
  // 1044: a delivered event comes back (w); 1045 input on; 1046 input off. Every code gives 1.
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override;
  uint32_t GetQueueLimit() const override { return kQueueLimit; }

  // Window handlers (client coordinates; flags are the message's button and modifier bits).
  virtual void OnMouseMove(int32_t x, int32_t y, uint32_t flags);
  virtual void OnMouseWheel(int32_t x, int32_t y, int32_t delta, uint32_t flags);
  virtual void OnLButtonDown(int32_t x, int32_t y, uint32_t flags);
  virtual void OnLButtonUp(int32_t x, int32_t y, uint32_t flags);
  virtual void OnLButtonDblClk(int32_t x, int32_t y, uint32_t flags);
  virtual void OnRButtonDown(int32_t x, int32_t y, uint32_t flags);
  virtual void OnRButtonUp(int32_t x, int32_t y, uint32_t flags);
  virtual void OnMButtonDown(int32_t x, int32_t y, uint32_t flags);
  virtual void OnMButtonUp(int32_t x, int32_t y, uint32_t flags);
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  // One byte of GBK text; a two-byte character comes as two calls, lead byte first.
  virtual void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags);
  virtual void OnKillFocus();

  virtual bool IsOverObject(int32_t x, int32_t y, uint32_t id);
  virtual bool IsAllowedByModal(uint32_t id);
  virtual void TrackHover(int32_t x, int32_t y);
  virtual void UpdatePointer(int32_t x, int32_t y);
  virtual void ReleaseEvent(EngineEvent* event);
  void ReTrack() override;
  virtual void ClearHover();
  virtual void UpdateCursor();
  virtual void SetHoverDelay(uint32_t ms) { hoverDelay_ = ms; }
  void SetModal(uint32_t id) override { modalId_ = id; }
  // Returns the previous listener.
  uint32_t SetListener(uint32_t id) override;
  // Gives the keyboard focus to the object or its nearest focusable ancestor; returns the
  // previous focus id, or 0 when the focus does not change.
  uint32_t SetFocusObject(uint32_t id) override;
  // The cursor used when there is no cursor object (null: the arrow).
  void SetCursorHandle(const plat::Cursor* cursor) override;
  void ShowSystemCursor(bool on) override;
  void ListenerSubscribe(uint32_t code, const EngineEvent* params) override;
  void ListenerUnsubscribe(uint32_t code) override;
  // Raises a code on an object; false when nothing was posted.
  virtual bool Dispatch(uint32_t code, uint32_t objectId);

  void GetInputState(InputState* out) const override { *out = state_; }
  const InputState& State() const { return state_; }
  uint32_t GetListener() const { return listenerId_; }
  uint32_t GetModal() const { return modalId_; }
  bool IsInputOn() const { return inputOn_; }
  // The window whose cursor and rectangle the module uses (set by the host window).
  void SetWindow(plat::Window* window) { window_ = window; }

 private:
  struct PooledEvent;
  ObjectModule* Objects() const;
  Entity* Find(uint32_t id) const;
  uint32_t Now() const;
  void Raise(uint32_t code, uint32_t id) { Dispatch(code, id); }
  static bool Drawable(const Entity* e);

  uint8_t pendingLead_ = 0;
  std::unique_ptr<BlockPool> statePool_;
  std::unique_ptr<BlockPool> eventPool_;
  InputState state_;
  uint32_t listenerId_ = 0;
  uint32_t hoverDelay_ = kDefaultHoverDelay;
  uint32_t hoverTime_ = 0;
  // A press waiting for its partner; "no press" is its own state, so a press in the engine's
  // first half second is not taken for the second of a pair.
  bool pressPending_ = false;
  uint32_t lastPressTime_ = 0;
  int32_t lastPressX_ = 0;
  int32_t lastPressY_ = 0;
  uint32_t doubleClickTime_ = kDoubleClickTime;
  bool ticked_ = false;
  uint32_t lastTickTime_ = 0;
  const plat::Cursor* cursor_ = nullptr;
  bool cursorOn_ = true;
  bool pointerInside_ = false;
  bool activated_ = false;
  bool inputOn_ = true;
  uint32_t modalId_ = 0;
  plat::Window* window_ = nullptr;
};

}  // namespace engine
