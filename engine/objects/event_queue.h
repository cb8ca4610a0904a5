// EventQueue: an invisible object that hands engine events to their receivers one at a time.
// A producer pushes an event with a payload of any length; the queue copies the payload and
// posts the event when no earlier one is still being handled, otherwise it keeps it in
// first-in, first-out order. The receiver calls PostNext when it takes an event, then handles
// the payload and frees it with FreePayload: once delivered, the payload is the receiver's.
//
// Delivery goes through the queue itself on the next tick: the queue posts itself a relay
// event and hands the record to the receiver from there. A receiver that is gone by then
// cannot call PostNext, so the queue frees that payload and moves on to the next record
// instead of waiting for ever.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/objects/control_base.h"

namespace engine {

class EventQueue : public ControlBase {
 public:
  // The code of the relay event the queue posts to itself.
  static constexpr uint32_t kCodeRelay = 80000001;

  EventQueue() = default;
  ~EventQueue() override;

  // Queues {targetId, code, wparam = payload copy or null, lparam = length}; the copy is made
  // only when length > 0 (and data is not null). Returns the busy flag, 1 in every case.
  virtual int32_t Push(uint32_t targetId, uint32_t code, const void* data, uint32_t length);
  // Clears the busy flag and posts the next waiting record: 1 when there was one, else 0.
  virtual int32_t PostNext();
  // Holds the following pushes in the queue until the next PostNext.
  virtual void SetBusy() { busy_ = 1; }

  int HandleEvent(const EngineEvent* ev) override;

  // Frees a payload that a receiver got from the queue (null does nothing).
  static void FreePayload(uintptr_t wparam);

  bool IsBusy() const { return busy_ != 0; }
  size_t WaitingCount() const { return queue_.size(); }

 private:
  // Makes rec the record in flight and posts the relay event for it.
  void Dispatch(const EngineEvent& rec);

  std::deque<EngineEvent> queue_;
  int32_t busy_ = 0;
  // The record posted but not yet handed to its receiver; the queue still owns its payload.
  EngineEvent inFlight_{};
  bool hasInFlight_ = false;
};

}  // namespace engine
