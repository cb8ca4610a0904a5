// Timed actions: the engine's animation and scheduling records. Each action has a step that the
// object module calls at the action's interval until it reports that it has finished; then its
// completion event is delivered. Actions may be grouped: the actions of one group run side by
// side, groups nest, and a group may be followed by another that waits until the first has
// finished completely.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "engine/core/event.h"
#include "engine/objects/object_module.h"

namespace engine {

class GameCore;
class Entity;
struct ActionGroup;

// Runs one step; non-zero when the action has finished. elapsed counts from the first step.
using ActionStep = int (*)(Entity* object, uint8_t* params, GameCore* core, uint32_t elapsed);

// Room for the largest kind (a card turn keeps a whole image reference).
inline constexpr size_t kActionParamBytes = 128;

struct TimedAction {
  uint64_t key = 0;
  ActionGroup* group = nullptr;
  Entity* object = nullptr;
  uint32_t objectId = 0;  // the object's id, by which a removal cancels the action
  uint32_t waiting = 0;
  uint64_t releasedIn = 0;  // the walk that released it; it first runs in the walk after
  uint32_t cancelled = 0;
  uint32_t started = 0;
  uint32_t start = 0;
  uint32_t lastStep = 0;
  uint32_t interval = 0;
  alignas(8) uint8_t parameters[kActionParamBytes] = {};
  ActionStep step = nullptr;
  EngineEvent completion;
  TimedAction* next = nullptr;
};

struct ActionGroup {
  uint64_t key = 0;
  ActionGroup* parent = nullptr;
  ActionGroup* previous = nullptr;
  ActionGroup* following = nullptr;
  ActionGroup* firstChild = nullptr;
  ActionGroup* nextSibling = nullptr;
  uint32_t members = 0;
  bool open = false;  // begun and not yet closed by EndGroup or chained by NextGroup
};

// The object module's timed-action runner: messages kMsgAddAction to kMsgCancelActionsOf
// (module_ids.h) and the per-tick walk.
class TimedActionRunner : public ActionRunner {
 public:
  explicit TimedActionRunner(ObjectModule* objects);
  ~TimedActionRunner() override;

  // The runner installed in the module; one is installed when it has none. Null when the module
  // runs a runner of another kind.
  static TimedActionRunner* For(ObjectModule* objects);

  // Zero-filled records with fresh keys. The runner owns them until they are freed, so a record
  // whose message never arrives is released at Clear.
  TimedAction* NewAction();
  ActionGroup* NewGroup();

  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override;
  void Run(uint64_t now) override;
  void CancelObject(uint32_t id) override;
  uint32_t Count() const override;
  void Clear() override;

  ActionGroup* CurrentGroup() const { return current_; }
  bool IsLiveGroup(const ActionGroup* g) const;

 private:
  void Add(TimedAction* a);
  void Begin(ActionGroup* g);
  void Next(ActionGroup* g);
  void End();
  void CancelKey(uint64_t key);
  void CancelGroup(ActionGroup* g);
  void MarkCancelled(ActionGroup* g, bool followers);
  void Finish(TimedAction* a, bool completed);
  void MemberDone(ActionGroup* g);
  void GroupFinished(ActionGroup* g);
  void Release(ActionGroup* g);
  void RemoveChild(ActionGroup* parent, ActionGroup* child);
  void FreeGroup(ActionGroup* g);
  void FreeAction(TimedAction* a);
  void ReportMisuse(const char* text);

  ObjectModule* objects_;
  uint64_t walk_ = 0;  // counts the per-tick walks
  TimedAction* first_ = nullptr;
  TimedAction* last_ = nullptr;
  ActionGroup* current_ = nullptr;
  std::unordered_set<TimedAction*> actionRecords_;
  std::unordered_set<ActionGroup*> groupRecords_;  // handed out, not yet freed
  std::unordered_set<ActionGroup*> liveGroups_;    // posted and not yet finished
};

}  // namespace engine
