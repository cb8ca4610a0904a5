// EngineModule: the base of every engine service that GameCore loads, updates on its own
// interval and talks to by messages; and ModuleQueue, the ring that holds a module's messages
// between ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/module_ids.h"

namespace engine {

class GameCore;

// A growable ring of module messages. It starts with 16 entries and doubles before it is full.
class ModuleQueue {
 public:
  ModuleQueue();
  void Push(const ModuleMessage& message);
  // The oldest message; an empty queue gives a zero message.
  ModuleMessage Pop();
  uint32_t Size() const { return count_; }
  uint32_t Capacity() const { return static_cast<uint32_t>(entries_.size()); }
  void Clear();

 private:
  std::vector<ModuleMessage> entries_;
  uint32_t read_ = 0;
  uint32_t write_ = 0;
  uint32_t count_ = 0;
};

class EngineModule {
 public:
  static constexpr uint32_t kEnabled = 0x1;
  static constexpr uint32_t kSkipLoad = 0x2;
  static constexpr uint32_t kGuarded = 0x40;
  static constexpr uint32_t kDefaultQueueLimit = 8192;

  EngineModule() = default;
  virtual ~EngineModule() = default;
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  // Called once when the core loads the module; false refuses the load.
  virtual bool Load() = 0;
  // Called when the module is unloaded, before it is destroyed.
  virtual bool Unload() = 0;
  // The module's periodic work, run by Update when its interval has passed.
  virtual bool OnTick() = 0;
  virtual uint32_t GetID() const = 0;
  virtual const char* GetName() const = 0;
  // One message; kEngineOk means handled.
  virtual int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) = 0;
  virtual uint32_t GetQueueLimit() const { return kDefaultQueueLimit; }

  // The update gate: nothing while disabled; OnTick once more than the interval has passed
  // since the last OnTick. Returns false only when disabled.
  bool Update(uint64_t now);

  void SetInterval(uint32_t ms) { interval_ = ms; }
  uint32_t GetInterval() const { return interval_; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint64_t GetLastTick() const { return lastTick_; }
  void Enable() { flags_ |= kEnabled; }
  void Disable() { flags_ &= ~kEnabled; }
  bool IsEnabled() const { return (flags_ & kEnabled) != 0; }
  void SetGuarded(bool guarded) { flags_ = guarded ? (flags_ | kGuarded) : (flags_ & ~kGuarded); }
  bool IsGuarded() const { return (flags_ & kGuarded) != 0; }

  void AttachCore(GameCore* core);
  uint32_t Release();
  uint32_t GetLoadCount() const { return loadCount_; }
  GameCore* GetCore() const { return core_; }

  // The core's operations of the same names.
  EngineModule* FindModule(uint32_t id) const;
  bool SendModuleMessage(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l);
  uint32_t PostEvent(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l);

  // Run by the core before Update: empties an overfull queue (reporting it), then moves the
  // messages posted to this module from the core's list into the queue.
  void CheckQueue(std::vector<ModuleMessage>& posted);
  // Handles every queued message in order, then empties the queue. Messages posted meanwhile
  // wait in the core's list for the next tick. Modules call it from their OnTick.
  void DrainQueue();
  ModuleQueue& Queue() { return queue_; }

 private:
  uint32_t loadCount_ = 0;
  uint32_t interval_ = 10;
  uint64_t lastTick_ = 0;
  uint32_t flags_ = 0;
  ModuleQueue queue_;
  GameCore* core_ = nullptr;
};

}  // namespace engine
