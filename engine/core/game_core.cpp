/*
 * Runs the engine's modules in turn and routes messages between them. Tick holds the lock while
 * the modules take their posted messages and update, then runs the commands addressed to the core,
 * and last drops messages whose target is not loaded. SendModuleMessage delivers at once on the
 * caller's stack, while PostEvent only appends to the list that a tick sorts out. Modules can be
 * loaded or unloaded in the middle of a tick, so the walk keeps its position in a member.
 */
#include "engine/core/game_core.h"

#include <cstdio>

#include "engine/core/event_codes.h"
#include "engine/core/log.h"
#include "platform/clock.h"

namespace engine {

void HiResClock::Start(uint64_t startMs) {
  // Readings continue from startMs: with the platform clock at 5000 and startMs 200, base_ is
  // 4800, and 5010 later reads as 210.
  base_ = plat::NowMs() - startMs;
  last_ = startMs;
}

uint64_t HiResClock::Now() {
  const uint64_t ms = plat::NowMs() - base_;
  // The platform clock never goes backwards; keep the reading monotonic all the same.
  if (ms > last_) last_ = ms;
  return last_;
}

GameCore::GameCore() : clock_(std::make_unique<HiResClock>()) {}

GameCore::~GameCore() {
  // Unloading comes first because a module's Unload can still post; a load message posted there is
  // then caught by the loop below.
  UnloadAll();
  retired_.clear();
  // Posted messages are dropped unrun; a module handed over for loading is destroyed with them.
  for (const ModuleMessage& m : posted_) {
    if (m.target == kCoreId && m.code == kMsgLoadModule) {
      delete reinterpret_cast<EngineModule*>(m.w);
    }
  }
}

void GameCore::Init(uint32_t windowId) {
  InitDefaults();
  windowId_ = windowId;
  StartRunLog();
  RunLog("VexlumenVesion:%f", 1.0);
  RunLog("VexlumenLastBulid:<%s>,<%s>", __DATE__, __TIME__);
}

void GameCore::InitDefaults() {
  const std::pair<int32_t, int32_t> ints[] = {
      {3, 22},       {4, 16}, {5, 14},        {6, 12}, {7, 40},        {8, 0xFFFFFF},
      {9, 0x008000}, {10, 0}, {11, 0xFF0080}, {16, 0}, {17, kEventNotice},
  };
  for (const auto& [key, value] : ints) ints_[key] = value;
  const std::pair<int32_t, const char*> strings[] = {
      {22, "ScrollBar_VertBack"},     {23, "ScrollBar_VertBtn"},     {24, "ScrollBar_VertPattern"},
      {25, "ScrollBar_VertUpBtn"},    {26, "ScrollBar_VertDownBtn"}, {27, "ScrollBar_HorzBack"},
      {28, "ScrollBar_HorzBtn"},      {29, "ScrollBar_HorzPattern"}, {30, "ScrollBar_HorzLeftBtn"},
      {31, "ScrollBar_HorzRightBtn"},
  };
  for (const auto& [key, text] : strings) strings_[key] = text;
}

// Takes ownership whatever the result: a refused module is destroyed on return, without a call to
// its Unload.
int32_t GameCore::LoadModule(std::unique_ptr<EngineModule> module, bool enable, bool guarded) {
  if (!module) return kModuleLoadFailed;
  const uint32_t id = module->GetID();
  if (FindModule(id)) {
    if (!SendModuleMessage(kErrorListenerId, kMsgModuleDuplicate, id, 0)) {
      EngineLog("GameCore::LoadModule---->VEXLUMEN_RETURN_MODULE_CRASH");
    }
    return kModuleAlreadyLoaded;
  }
  // Attached before Load so that Load can use the core. The module is not in the list yet, so a
  // message sent to its own id from Load fails.
  module->AttachCore(this);
  if (!(module->GetFlags() & EngineModule::kSkipLoad) && !module->Load()) {
    if (!SendModuleMessage(kErrorListenerId, kMsgModuleLoadFailed, id, 0)) {
      EngineLog("GameCore::LoadModule---->VEXLUMEN_RETURN_MODULE_INITIAL_FAILD");
      EngineLog("ErrorModule%s", module->GetName());
    }
    return kModuleLoadFailed;
  }
  if (enable) module->Enable();
  module->SetGuarded(guarded);
  modules_.push_back(std::move(module));
  return kEngineOk;
}

int32_t GameCore::UnloadModule(uint32_t id) {
  for (size_t i = 0; i < modules_.size(); ++i) {
    if (modules_[i]->GetID() != id) continue;
    std::unique_ptr<EngineModule> module = std::move(modules_[i]);
    modules_.erase(modules_.begin() + static_cast<std::ptrdiff_t>(i));
    // With module 2 running, tickNext_ is 3. Unloading index 0 shifts the old index 3 to 2, so
    // tickNext_ must drop to 2 or that module would miss its turn.
    if (inTick_ && i < tickNext_) --tickNext_;  // the tick's walk goes on with the next module
    if (module->Release() == 0) module->Unload();
    // The unloaded module may be the one now running, so its destruction waits until the outermost
    // tick ends.
    if (inTick_) {
      retired_.push_back(std::move(module));
    }
    return kEngineOk;
  }
  return kNoSuchModule;
}

void GameCore::UnloadAll() {
  while (!modules_.empty()) UnloadModule(modules_.front()->GetID());
}

EngineModule* GameCore::FindModule(uint32_t id) const {
  for (const auto& m : modules_) {
    if (m->GetID() == id) return m.get();
  }
  return nullptr;
}

void GameCore::ReportFault(EngineModule* module) {
  // Disabling stops further OnTick calls, but CheckQueue still collects the module's messages on
  // later ticks.
  module->Disable();
  if (SendModuleMessage(kErrorListenerId, kMsgModuleFault, module->GetID(), 0)) return;
  char text[256];
  std::snprintf(text, sizeof text, "模块:<%s>因故障关闭!", module->GetName());
  ShowEngineMessageBox(text, "");
  EngineLog("%s", text);
}

void GameCore::RunModule(EngineModule* module, uint64_t now) {
  if (!module->IsGuarded()) {
    module->CheckQueue(posted_);
    module->Update(now);
    return;
  }
  // The guard catches what a module throws. Machine faults are not caught: modules check
  // divisors and bounds instead.
  try {
    module->CheckQueue(posted_);
    module->Update(now);
  } catch (...) {
    ReportFault(module);
  }
}

void GameCore::Tick() {
  Lock();
  // Restores the tick state and the lock even when an unguarded module throws.
  struct TickScope {
    GameCore& core;
    bool outer;
    size_t savedNext;
    ~TickScope() {
      core.tickNext_ = savedNext;
      // A nested tick leaves both alone, since the tick around it may still be running a retired
      // module.
      if (outer) {
        core.inTick_ = false;
        core.retired_.clear();
      }
      core.Unlock();
    }
  } scope{*this, !inTick_, tickNext_};
  inTick_ = true;

  const uint64_t now = Now();
  // The index moves on before the module runs, and the size is read anew each time, so a module
  // loaded during the walk is visited in the same tick.
  for (tickNext_ = 0; tickNext_ < modules_.size();) {
    EngineModule* module = modules_[tickNext_++].get();
    RunModule(module, now);
  }
  // Core commands, in posting order; commands posted by these commands wait for the next tick.
  std::vector<ModuleMessage> commands;
  size_t keep = 0;
  // Commands are copied out before any of them runs, because a command may append to posted_ while
  // it executes.
  for (size_t i = 0; i < posted_.size(); ++i) {
    if (posted_[i].target == kCoreId) {
      commands.push_back(posted_[i]);
    } else {
      if (keep != i) posted_[keep] = posted_[i];
      ++keep;
    }
  }
  posted_.resize(keep);
  for (const ModuleMessage& m : commands) RunCoreCommand(m.code, m.w, m.l);
  // Done after the commands, so messages for a module they have just loaded are kept.
  DropUnknownTargets();
}

void GameCore::DropUnknownTargets() {
  // Nothing would ever take a message whose target is not loaded (the error listener included),
  // so it is dropped instead of piling up.
  size_t keep = 0;
  for (size_t i = 0; i < posted_.size(); ++i) {
    const uint32_t target = posted_[i].target;
    if (target != kCoreId && !FindModule(target)) continue;
    if (keep != i) posted_[keep] = posted_[i];
    ++keep;
  }
  posted_.resize(keep);
}

void GameCore::RunCoreCommand(uint32_t code, uintptr_t w, uintptr_t) {
  const uint32_t id = static_cast<uint32_t>(w);
  switch (code) {
    case kMsgEnableModule:
      if (EngineModule* m = FindModule(id)) m->Enable();
      break;
    case kMsgDisableModule:
      if (EngineModule* m = FindModule(id)) m->Disable();
      break;
    case kMsgLoadModule:
      // Here w is an owning pointer, not an id. The core does not enable the module itself, but an
      // enable command posted after this one can do so in the same tick.
      LoadModule(std::unique_ptr<EngineModule>(reinterpret_cast<EngineModule*>(w)), false, true);
      break;
    case kMsgUnloadModule:
      UnloadModule(id);
      break;
    default:
      break;
  }
}

// Skips the target's queue and its enabled flag. False means no such module or a message it did
// not handle; a core command gives true even when its id is unknown.
bool GameCore::SendModuleMessage(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l) {
  if (target == kCoreId) {
    RunCoreCommand(code, w, l);
    return true;
  }
  EngineModule* module = FindModule(target);
  return module && module->OnMessage(code, w, l) == kEngineOk;
}

uint32_t GameCore::PostEvent(uint32_t target, uint32_t code, uintptr_t w, uintptr_t l) {
  posted_.push_back({target, code, w, l});
  return static_cast<uint32_t>(posted_.size());
}

int32_t GameCore::GetInt(int32_t key) const {
  auto it = ints_.find(key);
  return it == ints_.end() ? -1 : it->second;
}

const char* GameCore::GetString(int32_t key) const {
  auto it = strings_.find(key);
  return it == strings_.end() ? nullptr : it->second.c_str();
}

void GameCore::Lock() {
  tickLock_.lock();
  // The depth changes only while the lock is held: raised after locking, lowered before unlocking.
  ++lockDepth_;
}

void GameCore::Unlock() {
  if (lockDepth_ == 0) return;  // not held: nothing to leave
  --lockDepth_;
  tickLock_.unlock();
}

}  // namespace engine
