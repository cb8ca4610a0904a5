/*
 * Turns the host window's pointer, wheel, key and character reports into input codes for objects.
 * The handlers update one shared state_, then raise each code for the listener first and for the
 * hovered or focused object second. Dispatch posts a code to the object module as pooled events,
 * which come back through OnMessage to be released. OnTick adds what no window message reports:
 * resting hovers, objects moving under a still pointer, lost focus targets and the pointer
 * crossing the window's edge. Objects are remembered by id and looked up at each use, so one that
 * has gone is simply not found.
 */
#include "engine/host/input_module.h"

#include <type_traits>

#include "engine/core/game_core.h"
#include "engine/objects/entity.h"
#include "engine/objects/object_module.h"
#include "platform/window.h"

namespace engine {

// An event handed to the object module, with a note of whether its lparam is a state copy of
// ours (a subscription's own lparam is never given back to the pool).
struct InputModule::PooledEvent {
  // Must stay the first member: the block travels as an EngineEvent pointer, and ReleaseEvent
  // casts it back to PooledEvent.
  EngineEvent event;
  bool ownsState = false;
};

namespace {
constexpr uint32_t kPoolBlocks = 64;
}  // namespace

InputModule::InputModule() = default;

InputModule::~InputModule() = default;

bool InputModule::Load() {
  statePool_ = std::make_unique<BlockPool>(sizeof(InputState), kPoolBlocks);
  eventPool_ = std::make_unique<BlockPool>(sizeof(PooledEvent), kPoolBlocks);
  SetInterval(kTickInterval);
  return true;
}

// Once the pools are gone, Dispatch returns false and ReleaseEvent does nothing, as both test them
// for null.
bool InputModule::Unload() {
  if (statePool_) statePool_->Reset();
  if (eventPool_) eventPool_->Reset();
  statePool_.reset();
  eventPool_.reset();
  return true;
}

// An event that has been dealt with comes back in w. The on and off messages set just the flag the
// handlers test; OnTick and OnKillFocus do not look at it. Unknown codes also return 1.
int32_t InputModule::OnMessage(uint32_t code, uintptr_t w, uintptr_t) {
  switch (code) {
    case kMsgInputEventDone:
      ReleaseEvent(reinterpret_cast<EngineEvent*>(w));
      break;
    case kMsgInputOn:
      inputOn_ = true;
      break;
    case kMsgInputOff:
      inputOn_ = false;
      break;
    default:
      break;
  }
  return 1;
}

ObjectModule* InputModule::Objects() const {
  return static_cast<ObjectModule*>(FindModule(kObjectModuleId));
}

// Id 0 stands for no object, so callers may pass an unset listener, hover or focus id without a
// test.
Entity* InputModule::Find(uint32_t id) const {
  ObjectModule* objects = Objects();
  return (id != 0 && objects) ? objects->FindObjectById(id) : nullptr;
}

uint32_t InputModule::Now() const {
  return GetCore() ? static_cast<uint32_t>(GetCore()->Now()) : 0;
}

// Null gives false, so OnTick can pass a hit test's result directly and empty space counts as
// nothing to hover.
bool InputModule::Drawable(const Entity* e) {
  return e && e->IsVisible() && e->IsPickable() && e->IsEnabled();
}

// Posts code to one object. True means that the object exists and, for an input code, that it has
// a subscription; it does not promise that memory was found for the event. OnLButtonDown relies on
// false to fall back from a double click to a plain press.
bool InputModule::Dispatch(uint32_t code, uint32_t objectId) {
  Entity* target = Find(objectId);
  if (!target || !eventPool_ || !statePool_) return false;
  auto post = [&](const EngineEvent& ev, bool withState) {
    void* block = eventPool_->Alloc(sizeof(PooledEvent));
    if (!block) return;  // without memory the event is dropped
    auto* pooled = new (block) PooledEvent;
    pooled->event = ev;
    if (withState) {
      void* stateBlock = statePool_->Alloc(sizeof(InputState));
      // Without room for the state the event is given back too, so a subscriber that expects a
      // state copy never receives a null one.
      if (!stateBlock) {
        pooled->~PooledEvent();
        eventPool_->Free(pooled);
        return;
      }
      // Delivery comes later, when state_ may have changed, so the event carries the state as it
      // was when the code was raised.
      auto* copy = new (stateBlock) InputState(state_);
      pooled->event.lparam = reinterpret_cast<uintptr_t>(copy);
      pooled->ownsState = true;
    }
    PostEvent(kObjectModuleId, kMsgDeliverInputEvent, reinterpret_cast<uintptr_t>(pooled), 0);
  };
  // Other codes need no subscription: they go out once, with zero parameters.
  if (!IsInputCode(code)) {
    post({objectId, code, 0, 0}, false);
    return true;
  }
  bool any = false;
  int cursor = 0;
  while (const EngineEvent* sub = target->FindSubscriptionAt(code, &cursor)) {
    // A subscription with its own lparam gets that value back unchanged; one with 0 gets the state
    // copy in its place.
    post(*sub, sub->lparam == 0);
    any = true;
  }
  return any;
}

void InputModule::ReleaseEvent(EngineEvent* event) {
  if (!event || !eventPool_) return;
  auto* pooled = reinterpret_cast<PooledEvent*>(event);
  // The state copy is freed first because its address is held in the event block.
  if (pooled->ownsState && statePool_) {
    statePool_->Free(reinterpret_cast<void*>(pooled->event.lparam));
  }
  eventPool_->Free(pooled);
}

// Each report restarts the hover clock, even without movement. Going from (100, 50) to (103, 48)
// gives dx 3 and dy -2. The new position is stored before the hover-end codes are raised, so they
// carry it.
void InputModule::UpdatePointer(int32_t x, int32_t y) {
  hoverTime_ = 0;
  state_.dx = x - state_.pointerX;
  state_.dy = y - state_.pointerY;
  state_.pointerX = x;
  state_.pointerY = y;
  if ((state_.dx != 0 || state_.dy != 0) && (state_.flags & kInputHoverRaised)) {
    Raise(kInputHoverEnd, listenerId_);
    Raise(kInputHoverEnd, state_.hoveredId);
    state_.flags &= ~kInputHoverRaised;
  }
}

void InputModule::OnMouseMove(int32_t x, int32_t y, uint32_t) {
  if (!inputOn_) return;
  UpdatePointer(x, y);
  const bool moved = state_.dx != 0 || state_.dy != 0;
  // While the left or right button is held, hover is not tracked, so drag codes keep going to the
  // object that was hovered at the press, even when the pointer has left it. Left wins when both
  // are held.
  if (state_.flags & kInputLeftHeld) {
    if (moved) {
      Raise(kInputLDrag, listenerId_);
      Raise(kInputLDrag, state_.hoveredId);
    }
  } else if (state_.flags & kInputRightHeld) {
    if (moved) {
      Raise(kInputRDrag, listenerId_);
      Raise(kInputRDrag, state_.hoveredId);
    }
  } else {
    Raise(kInputMove, listenerId_);
    TrackHover(x, y);
  }
}

void InputModule::TrackHover(int32_t x, int32_t y) {
  ObjectModule* objects = Objects();
  if (!objects) return;
  Entity* hit = objects->HitTest(x, y);
  const uint32_t hitId = hit ? hit->GetId() : 0;
  if (hit && hitId == state_.hoveredId) {
    Raise(kInputMove, hitId);
  } else if (hit) {
    // Reached from OnLButtonUp when the right button is still down: the hovered object must not
    // change in the middle of that drag.
    if (state_.flags & (kInputLeftHeld | kInputRightHeld)) return;
    Raise(kInputLeave, state_.hoveredId);
    // A press on the old object must not pair with one on the new object as a double click.
    pressPending_ = false;
    if (IsAllowedByModal(hitId)) {
      state_.hoveredId = hitId;
      Raise(kInputEnter, hitId);
      Raise(kInputMove, hitId);
    }
  } else if (state_.hoveredId != 0) {
    Raise(kInputLeave, state_.hoveredId);
    state_.hoveredId = 0;
  }
}

// With a modal object set, just that object and what it contains may be hovered. A modal that is
// gone, hidden or not pickable lifts the restriction by itself, so it need not be cleared first.
bool InputModule::IsAllowedByModal(uint32_t id) {
  if (modalId_ == 0) return true;
  Entity* modal = Find(modalId_);
  if (!modal || !modal->IsVisible() || !modal->IsPickable()) {
    modalId_ = 0;
    return true;
  }
  return id == modalId_ || modal->ContainsDeep(id);
}

bool InputModule::IsOverObject(int32_t x, int32_t y, uint32_t id) {
  ObjectModule* objects = Objects();
  Entity* e = Find(id);
  if (!objects || !e) return false;
  const Rect view = objects->GetViewRect();
  // The entity is tested in view-shifted coordinates: with view.left at 300, window x 100 is
  // tested as 400.
  return e->HitTest(x + view.left, y + view.top) != 0;
}

void InputModule::OnLButtonDown(int32_t x, int32_t y, uint32_t) {
  // Comes before the inputOn_ test, so the first press after the start or a loss of focus is
  // reported even while input is off.
  if (!activated_) {
    Raise(kInputFirstPress, listenerId_);
    Raise(kInputFirstPress, state_.hoveredId);
    activated_ = true;
  }
  if (!inputOn_) return;
  UpdatePointer(x, y);
  state_.flags &= ~kInputHoverRaised;
  state_.flags |= kInputLeftHeld;
  const uint32_t now = Now();
  // A double click needs the same pixel and less than doubleClickTime_ between presses. With 500,
  // presses at 1000 and 1499 pair, but 1000 and 1500 do not. A pair clears pressPending_, so a
  // third quick press starts a new pair.
  if (pressPending_ && now - lastPressTime_ < doubleClickTime_ && x == lastPressX_ &&
      y == lastPressY_) {
    pressPending_ = false;
    lastPressTime_ = 0;
    // An object without a subscription for the double click gets a plain press instead.
    if (!Dispatch(kInputDoubleClick, listenerId_)) Raise(kInputLDown, listenerId_);
    if (!Dispatch(kInputDoubleClick, state_.hoveredId)) Raise(kInputLDown, state_.hoveredId);
  } else {
    pressPending_ = true;
    lastPressTime_ = now;
    lastPressX_ = x;
    lastPressY_ = y;
    Raise(kInputLDown, listenerId_);
    Raise(kInputLDown, state_.hoveredId);
  }
  // A press over no object passes 0 and so takes the focus away.
  SetFocusObject(state_.hoveredId);
}

void InputModule::OnLButtonUp(int32_t x, int32_t y, uint32_t) {
  if (!inputOn_) return;
  UpdatePointer(x, y);
  state_.flags &= ~(kInputLeftHeld | kInputHoverRaised);
  Raise(kInputLUp, listenerId_);
  Raise(kInputButtonUp, listenerId_);
  Raise(kInputLUp, state_.hoveredId);
  // A button dragged off the object and released elsewhere gives it the up code but no click.
  if (IsOverObject(state_.pointerX, state_.pointerY, state_.hoveredId)) {
    Raise(kInputLClick, state_.hoveredId);
    Raise(kInputButtonUp, state_.hoveredId);
  }
  // Hover stood still during the hold; now it catches up with whatever lies under the pointer.
  TrackHover(x, y);
}

void InputModule::OnLButtonDblClk(int32_t x, int32_t y, uint32_t) {
  if (!inputOn_) return;
  UpdatePointer(x, y);
  state_.flags &= ~(kInputLeftHeld | kInputHoverRaised);
  Raise(kInputDoubleClick, listenerId_);
  Raise(kInputLDown, listenerId_);
  Raise(kInputDoubleClick, state_.hoveredId);
  Raise(kInputLDown, state_.hoveredId);
}

void InputModule::OnRButtonDown(int32_t, int32_t, uint32_t) {
  if (!inputOn_) return;
  state_.flags |= kInputRightHeld;
  state_.flags &= ~kInputHoverRaised;
  Raise(kInputRDown, listenerId_);
  Raise(kInputRDown, state_.hoveredId);
}

// The coordinates are ignored: the click test uses the last stored pointer position. Hover is not
// tracked here; the next OnTick notices if another object is under the pointer.
void InputModule::OnRButtonUp(int32_t, int32_t, uint32_t) {
  if (!inputOn_) return;
  state_.flags &= ~(kInputRightHeld | kInputHoverRaised);
  Raise(kInputRUp, listenerId_);
  Raise(kInputButtonUp, listenerId_);
  Raise(kInputRUp, state_.hoveredId);
  if (IsOverObject(state_.pointerX, state_.pointerY, state_.hoveredId)) {
    Raise(kInputRClick, state_.hoveredId);
    Raise(kInputButtonUp, state_.hoveredId);
  }
}

// Press and release raise the same code; kInputMiddleHeld in the state tells them apart.
void InputModule::OnMButtonDown(int32_t, int32_t, uint32_t) {
  if (!inputOn_) return;
  state_.flags |= kInputMiddleHeld;
  state_.flags &= ~kInputHoverRaised;
  Raise(kInputMButton, listenerId_);
  Raise(kInputMButton, state_.hoveredId);
}

void InputModule::OnMButtonUp(int32_t, int32_t, uint32_t) {
  if (!inputOn_) return;
  state_.flags &= ~(kInputMiddleHeld | kInputHoverRaised);
  Raise(kInputMButton, listenerId_);
  Raise(kInputMButton, state_.hoveredId);
}

void InputModule::OnMouseWheel(int32_t x, int32_t y, int32_t delta, uint32_t) {
  if (!inputOn_) return;
  UpdatePointer(x, y);
  // The low 16 bits are read as signed, so 0xFF88 becomes -120, a backward turn. The code goes to
  // the focused object, not the hovered one.
  const int16_t d = static_cast<int16_t>(delta & 0xFFFF);
  if (d == 0) return;
  const uint32_t code = d < 0 ? kInputWheelBackward : kInputWheelForward;
  Raise(code, listenerId_);
  Raise(code, state_.focusId);
}

void InputModule::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!inputOn_) return;
  state_.keyFlags = flags;
  state_.flags |= kInputKeyHeld;
  state_.keyDown = key;
  // Keeps one key from standing as both down and up in the state; OnKeyUp does the reverse.
  if (state_.keyUp == key) state_.keyUp = 0;
  state_.repeat = repeat;
  Raise(kInputKeyDown, listenerId_);
  Raise(kInputKeyDown, state_.focusId);
}

void InputModule::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!inputOn_) return;
  state_.keyFlags = flags;
  state_.flags &= ~kInputKeyHeld;
  state_.keyUp = key;
  if (state_.keyDown == key) state_.keyDown = 0;
  state_.repeat = repeat;
  Raise(kInputKeyUp, listenerId_);
  Raise(kInputKeyUp, state_.focusId);
}

void InputModule::OnChar(uint32_t ch, uint32_t, uint32_t) {
  if (!inputOn_) return;
  const uint32_t byte = ch & 0xFF;
  // Tested first, because a trail byte can have a value that would otherwise count as a lead byte
  // or a plain character. The lead goes in the low byte: 0xD6 then 0xD0 gives 0xD0D6.
  if (pendingLead_ != 0) {
    state_.character = pendingLead_ | (byte << 8);
    pendingLead_ = 0;
  } else if (byte >= 0x81) {
    // GBK lead bytes start at 0x81: DEL (0x7F) and 0x80 are characters of their own.
    pendingLead_ = static_cast<uint8_t>(byte);
    return;
  } else if (byte <= 31) {
    return;
  } else {
    state_.character = byte;
  }
  Raise(kInputChar, listenerId_);
  Raise(kInputChar, state_.focusId);
}

void InputModule::ClearHover() {
  Raise(kInputLeave, state_.hoveredId);
  state_.hoveredId = 0;
}

// Held buttons get their up codes here, since the real release may go to another window. All codes
// are raised and the focus is dropped before state_ is reset, as both need the old ids and flags.
void InputModule::OnKillFocus() {
  Raise(kInputWindowLostFocus, listenerId_);
  Raise(kInputWindowLostFocus, state_.hoveredId);
  if (state_.flags & kInputLeftHeld) Raise(kInputLUp, state_.hoveredId);
  if (state_.flags & kInputRightHeld) Raise(kInputRUp, state_.hoveredId);
  Raise(kInputLeave, state_.hoveredId);
  ClearHover();
  SetFocusObject(0);
  if (window_) window_->ShowCursor(true);
  state_ = InputState{};
  pendingLead_ = 0;
  activated_ = false;
}

// Returns the previous focus id, or 0 when the focus does not change. FindFocusable may choose a
// different object from the one asked for, so the comparison uses its answer.
uint32_t InputModule::SetFocusObject(uint32_t id) {
  ObjectModule* objects = Objects();
  const uint32_t target = (objects && id != 0) ? objects->FindFocusable(id) : 0;
  if (target == state_.focusId) return 0;
  const uint32_t old = state_.focusId;
  if (Entity* e = Find(old)) {
    e->RemoveStyle(STYLE_FOCUSED);
    Raise(kInputLostFocus, old);
  }
  if (Entity* e = Find(target)) {
    e->AddStyle(STYLE_FOCUSED);
    Raise(kInputGotFocus, target);
  }
  // Changed last, so both focus codes are raised while the state still names the old object.
  state_.focusId = target;
  return old;
}

// Returns the old id so that a caller can put it back. Subscriptions made through
// ListenerSubscribe stay with the object that was listener then.
uint32_t InputModule::SetListener(uint32_t id) {
  const uint32_t old = listenerId_;
  listenerId_ = id;
  return old;
}

void InputModule::ListenerSubscribe(uint32_t code, const EngineEvent* params) {
  Entity* e = Find(listenerId_);
  if (e && params) e->Subscribe(code, *params);
}

void InputModule::ListenerUnsubscribe(uint32_t code) {
  if (Entity* e = Find(listenerId_)) e->Unsubscribe(code);
}

void InputModule::UpdateCursor() {
  if (!cursorOn_) return;
  ObjectModule* objects = Objects();
  // An object with this name takes over the cursor. It is called directly, not through the queue,
  // so the event can live on the stack.
  if (Entity* e = objects ? objects->FindObjectByName("object_cursor") : nullptr) {
    EngineEvent ev{e->GetId(), kEventSetCursor, 0, 0};
    e->HandleEvent(&ev);
    return;
  }
  if (window_) window_->SetCursor(cursor_);
}

// The pointer is kept, not the cursor, so the cursor must outlive its use here. A new one also
// makes a hidden cursor visible.
void InputModule::SetCursorHandle(const plat::Cursor* cursor) {
  if (cursor != cursor_) {
    cursor_ = cursor;
    ShowSystemCursor(true);
  }
  UpdateCursor();
}

void InputModule::ShowSystemCursor(bool on) {
  if (on == cursorOn_) return;
  cursorOn_ = on;
  if (window_) window_->ShowCursor(on);
}

// Replays the stored position as a move of zero distance: hover is worked out again, but no drag
// code is raised.
void InputModule::ReTrack() {
  OnMouseMove(state_.pointerX, state_.pointerY, 0);
}

bool InputModule::OnTick() {
  DrainQueue();
  const uint32_t now = static_cast<uint32_t>(GetLastTick());
  // The first tick has no earlier time to measure from and just sets it.
  if (ticked_) {
    hoverTime_ += now - lastTickTime_;
    if (hoverTime_ >= hoverDelay_ && !(state_.flags & kInputHoverRaised)) {
      Raise(kInputHover, listenerId_);
      Raise(kInputHover, state_.hoveredId);
      // Limits a resting pointer to one hover code until a move or a button clears the flag.
      state_.flags |= kInputHoverRaised;
    }
  }
  ticked_ = true;
  lastTickTime_ = now;

  // Objects that moved under a still pointer get their enter and leave codes.
  ObjectModule* objects = Objects();
  if (objects && !(state_.flags & kInputLeftHeld)) {
    Entity* hit = objects->HitTest(state_.pointerX, state_.pointerY);
    const uint32_t hitId = hit ? hit->GetId() : 0;
    // With nothing hovered, an object that can take the hover is enough; otherwise a different
    // hit, no hit, or a hovered object that was hidden or disabled calls for a new look.
    if (state_.hoveredId == 0 ? Drawable(hit) : (hitId != state_.hoveredId || !Drawable(hit))) {
      ReTrack();
    }
  }
  if (state_.focusId != 0) {
    Entity* focus = Find(state_.focusId);
    if (!focus || !focus->IsVisible() || !focus->IsPickable()) SetFocusObject(0);
  }
  if (window_) {
    int sx = 0, sy = 0;
    plat::GetCursorScreenPos(sx, sy);
    const plat::Rect r = window_->ScreenRect();
    // Right and bottom lie outside: with left 100 and right 900, x 899 is inside and 900 is not.
    // pointerInside_ turns this test into one code per crossing.
    const bool inside = sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom;
    if (!inside && pointerInside_) {
      Raise(kInputWindowLeave, listenerId_);
      Raise(kInputWindowLeave, state_.hoveredId);
      pointerInside_ = false;
    } else if (inside && !pointerInside_) {
      if (cursorOn_) UpdateCursor();
      Raise(kInputWindowEnter, listenerId_);
      pointerInside_ = true;
    }
  }
  return true;
}

}  // namespace engine
