// GameCore: owns the loaded engine modules, drives them from the host's timer (Tick), carries
// messages between them, keeps the engine-wide settings and the engine clock, and holds the
// re-entrant tick lock under which all engine work runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/module_ids.h"
#include "platform/sync.h"

namespace engine {

// Milliseconds since the clock was started, on the platform's 64-bit monotonic clock (so tests
// that install a manual clock drive it too).
class HiResClock {
 public:
  HiResClock() { Start(0); }
  // The clock reads startMs now.
  void Start(uint64_t startMs);
  uint64_t Now();

 private:
  uint64_t base_ = 0;
  uint64_t last_ = 0;
};

class GameCore {
 public:
  GameCore();
  virtual ~GameCore();
  GameCore(const GameCore&) = delete;
  GameCore& operator=(const GameCore&) = delete;

  // Sets the defaults, keeps the host window's id, restarts the run log and writes the engine's
  // version and build lines to it.
  void Init(uint32_t windowId);
  // The engine-wide integer and string settings the widgets read.
  virtual void InitDefaults();

  // Takes ownership of the module in every case: a refused module is destroyed.
  // kEngineOk, kModuleAlreadyLoaded or kModuleLoadFailed.
  int32_t LoadModule(std::unique_ptr<EngineModule> module, bool enable, bool guarded);
  // kEngineOk or kNoSuchModule.
  int32_t UnloadModule(uint32_t id);
  void UnloadAll();
  EngineModule* FindModule(uint32_t id) const;
  size_t ModuleCount() const { return modules_.size(); }

  // One engine step: every module in load order takes its posted messages and gets its Update
  // (guarded modules inside a guard that switches a failing module off), then the core runs its
  // own posted commands and drops messages for targets that are not loaded.
  void Tick();

  // Target 0 runs a core command and answers true; otherwise true when the target module handled
  // the message (kEngineOk), false when it did not or is not loaded.
  bool SendModuleMessage(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l);
  // Queues a message for the target's next update (target 0: the end of the next tick). Returns
  // the number of messages waiting.
  uint32_t PostEvent(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l);
  size_t PostedCount() const { return posted_.size(); }

  // The engine clock in milliseconds.
  uint64_t Now() { return clock_ ? clock_->Now() : 0; }
  HiResClock* Clock() { return clock_.get(); }

  void SetInt(int32_t key, int32_t value) { ints_[key] = value; }
  int32_t GetInt(int32_t key) const;  // -1 when absent
  void SetString(int32_t key, const std::string& text) { strings_[key] = text; }
  const char* GetString(int32_t key) const;  // null when absent

  // The tick lock; re-entrant on the same thread.
  void Lock();
  void Unlock();
  uint32_t GetWindowId() const { return windowId_; }

 private:
  void RunModule(EngineModule* module, uint64_t now);
  void ReportFault(EngineModule* module);
  void RunCoreCommand(uint32_t code, uintptr_t w, uintptr_t l);
  void DropUnknownTargets();

  std::unique_ptr<HiResClock> clock_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  // Modules unloaded while a tick runs are destroyed when it ends: one of them may be the caller.
  std::vector<std::unique_ptr<EngineModule>> retired_;
  std::vector<ModuleMessage> posted_;
  plat::RecursiveMutex tickLock_;
  uint32_t lockDepth_ = 0;
  bool inTick_ = false;
  size_t tickNext_ = 0;  // index of the module the running tick updates next
  std::map<int32_t, int32_t> ints_;
  std::map<int32_t, std::string> strings_;
  uint32_t windowId_ = 0;
};

}  // namespace engine
