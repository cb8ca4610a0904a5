/*
 * Carries messages from the core's posted list to a module's handler. CheckQueue moves the
 * module's own messages into its ring, then Update runs OnTick if the interval has passed, and a
 * module that calls DrainQueue there gets them through OnMessage, oldest first. Until a core is
 * attached, lookups find nothing and sends and posts fail.
 */
#include "engine/core/engine_module.h"

#include "engine/core/game_core.h"

namespace engine {

ModuleQueue::ModuleQueue() : entries_(16) {}

void ModuleQueue::Push(const ModuleMessage& message) {
  // With 16 entries, the 16th waiting message finds count_ at 15 and doubles the ring to 32 first.
  if (count_ + 1 >= entries_.size()) {
    // Grow before the ring is full, keeping the entries in order from index 0.
    std::vector<ModuleMessage> grown(entries_.size() * 2);
    for (uint32_t i = 0; i < count_; ++i) grown[i] = entries_[(read_ + i) % entries_.size()];
    entries_.swap(grown);
    read_ = 0;
    write_ = count_;
  }
  entries_[write_] = message;
  write_ = (write_ + 1) % entries_.size();
  ++count_;
}

ModuleMessage ModuleQueue::Pop() {
  if (count_ == 0) return {};
  const ModuleMessage message = entries_[read_];
  read_ = (read_ + 1) % entries_.size();
  --count_;
  return message;
}

void ModuleQueue::Clear() {
  read_ = write_ = count_ = 0;
}

bool EngineModule::Update(uint64_t now) {
  if (!IsEnabled()) return false;
  // Unsigned difference: a clock reading behind the last tick counts as a long wait.
  if (now - lastTick_ <= interval_) return true;
  // Stored before OnTick, so a tick that throws still waits a full interval before the next.
  lastTick_ = now;
  OnTick();
  return true;
}

void EngineModule::AttachCore(GameCore* core) {
  core_ = core;
  ++loadCount_;
}

uint32_t EngineModule::Release() {
  if (loadCount_ > 0) --loadCount_;
  return loadCount_;
}

EngineModule* EngineModule::FindModule(uint32_t id) const {
  return core_ ? core_->FindModule(id) : nullptr;
}

bool EngineModule::SendModuleMessage(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l) {
  return core_ && core_->SendModuleMessage(target, code, w, l);
}

uint32_t EngineModule::PostEvent(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l) {
  return core_ ? core_->PostEvent(target, code, w, l) : 0;
}

void EngineModule::CheckQueue(std::vector<ModuleMessage>& posted) {
  if (queue_.Size() > GetQueueLimit()) {
    SendModuleMessage(kErrorListenerId, kMsgQueueOverflow, GetID(), 0);
    queue_.Clear();
  }
  const uint32_t id = GetID();
  size_t keep = 0;
  // Other modules' messages slide down in posting order: for id A, targets A, B, A leave B at
  // index 0.
  for (size_t i = 0; i < posted.size(); ++i) {
    if (posted[i].target == id) {
      queue_.Push(posted[i]);
    } else {
      if (keep != i) posted[keep] = posted[i];
      ++keep;
    }
  }
  posted.resize(keep);
}

void EngineModule::DrainQueue() {
  while (queue_.Size() != 0) {
    const ModuleMessage m = queue_.Pop();
    OnMessage(m.code, m.w, m.l);
  }
  queue_.Clear();
}

}  // namespace engine
