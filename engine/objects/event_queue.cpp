#include "engine/objects/event_queue.h"

#include <cstring>

#include "engine/objects/object_module.h"

namespace engine {

EventQueue::~EventQueue() {
  if (hasInFlight_) FreePayload(inFlight_.wparam);
  for (const EngineEvent& rec : queue_) FreePayload(rec.wparam);
}

void EventQueue::FreePayload(uintptr_t wparam) {
  delete[] reinterpret_cast<uint8_t*>(wparam);
}

int32_t EventQueue::Push(uint32_t targetId, uint32_t code, const void* data, uint32_t length) {
  uint8_t* copy = nullptr;
  if (length > 0 && data) {
    copy = new uint8_t[length];
    std::memcpy(copy, data, length);
  } else {
    length = 0;
  }
  EngineEvent rec;
  MakeEvent(&rec, targetId, code, reinterpret_cast<uintptr_t>(copy), length);
  if (busy_ == 1) {
    queue_.push_back(rec);
  } else {
    busy_ = 1;
    Dispatch(rec);
  }
  return busy_;
}

int32_t EventQueue::PostNext() {
  busy_ = 0;
  if (queue_.empty()) return 0;
  busy_ = 1;
  const EngineEvent rec = queue_.front();
  queue_.pop_front();
  Dispatch(rec);
  return 1;
}

void EventQueue::Dispatch(const EngineEvent& rec) {
  if (hasInFlight_) {
    // A record posted earlier that has not been handed over yet (PostNext was called before
    // its delivery): it keeps its place at the front.
    queue_.push_front(rec);
    return;
  }
  inFlight_ = rec;
  hasInFlight_ = true;
  EngineEvent relay;
  MakeEvent(&relay, GetId(), kCodeRelay, 0, 0);
  PostEvent(&relay);
}

int EventQueue::HandleEvent(const EngineEvent* ev) {
  if (!ev || ev->code != kCodeRelay) return ControlBase::HandleEvent(ev);
  if (!hasInFlight_) return 1;
  const EngineEvent rec = inFlight_;
  hasInFlight_ = false;
  ObjectModule* objects = GetObjectModule();
  if (rec.code != 0 && objects && objects->FindObjectById(rec.target)) {
    // From here on the payload is the receiver's.
    SendEvent(&rec);
  } else {
    FreePayload(rec.wparam);
    PostNext();
  }
  return 1;
}

}  // namespace engine
