// Module ids, module message codes and the engine's result codes. Ids and codes share one number
// space.
//
// engine/core/ (modules, messages, event codes, draw-list records, utilities) is the
// bottom of the engine's folders, core -> resources -> text -> graphics -> objects -> sound -> host: it includes no other engine folder.
#pragma once

#include <cstdint>

namespace engine {

// Engine results.
inline constexpr int32_t kEngineOk = 10000;           // success, or message handled
inline constexpr int32_t kModuleLoadFailed = -99997;  // the module's Load refused
inline constexpr int32_t kNoSuchModule = -99998;
inline constexpr int32_t kModuleAlreadyLoaded = -99999;

// Module ids. 0 addresses the core itself; 1010 is the error listener that failures are
// reported to (nothing of that id is loaded unless the application installs one).
enum ModuleId : uint32_t {
  kCoreId = 0,
  kResourceModuleId = 1001,
  kObjectModuleId = 1002,
  kPaintModuleId = 1003,
  kMusicModuleId = 1004,
  kInputModuleId = 1005,
  kErrorListenerId = 1010,
};

// Module message codes.
enum ModuleMessageCode : uint32_t {
  // Reports to the error listener.
  kMsgModuleFault = 1002,       // w = module id (or a text from other reporters)
  kMsgModuleDuplicate = 1003,   // w = module id
  kMsgModuleLoadFailed = 1004,  // w = module id
  kMsgQueueOverflow = 1005,     // w = module id
  kMsgUnsupportedDepth = 1006,
  // Core commands (target 0).
  kMsgEnableModule = 1008,   // w = module id
  kMsgDisableModule = 1009,  // w = module id
  kMsgLoadModule = 1010,     // w = EngineModule* handed over to the core
  kMsgUnloadModule = 1011,   // w = module id
  // Object module commands.
  kMsgRemoveObject = 1015,       // w = entity id (an id, so a second request finds nothing)
  kMsgDeliverEvent = 1016,       // w = pooled EngineEvent copy
  kMsgSendEvent = 1017,          // w = EngineEvent*: deliver now; the receiver's result
  kMsgPostEvent = 1018,          // w = EngineEvent*: copy it and deliver on the next tick
  kMsgDeliverHeapEvent = 1019,   // w = heap EngineEvent*; l = 0 or an EventDisposer
  kMsgDeliverInputEvent = 1020,  // w = pooled input event, handed back to the input module
  kMsgRefreshObject = 1021,      // w = Entity*
  kMsgNothing = 1022,
  // Timed actions, passed on to the object module's action runner.
  kMsgAddAction = 1023,        // w = TimedAction* made by the runner
  kMsgBeginGroup = 1024,       // w = ActionGroup*: opens a group inside the current one
  kMsgNextGroup = 1025,        // w = ActionGroup*: a group that runs after the current one
  kMsgEndGroup = 1026,         // closes the current group
  kMsgCancelAction = 1027,     // w = the action's 64-bit key
  kMsgCancelGroup = 1028,      // w = ActionGroup*
  kMsgCancelActionsOf = 1029,  // w = entity id
  kMsgFirstActionCode = kMsgAddAction,
  kMsgLastActionCode = kMsgCancelActionsOf,
  kMsgRedrawAll = 1030,
  // Paint module commands.
  kMsgDrawList = 1033,  // w = DrawList*, owned by the paint module from then on
  kMsgPaintWindow = 1034,
  kMsgReleaseCanvas = 1035,
  // Resource module commands.
  kMsgAddResourceFile = 1038,
  kMsgScanResourceDir = 1039,
  kMsgAddPackFile = 1040,
  kMsgAddPackMemory = 1041,
  // Input module commands.
  kMsgInputEventDone = 1044,
  kMsgInputOn = 1045,
  kMsgInputOff = 1046,
};

struct EngineEvent;
// Takes over a heap event after delivery (message 1019).
using EventDisposer = void (*)(uintptr_t, EngineEvent*, uintptr_t);

// A message between modules. w and l are wide enough to carry a pointer.
struct ModuleMessage {
  uint32_t target = 0;
  uint32_t code = 0;
  uintptr_t w = 0;
  uintptr_t l = 0;
};

}  // namespace engine
