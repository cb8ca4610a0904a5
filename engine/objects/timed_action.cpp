/*
 * Keeps timed actions in one linked list and walks it on each Run, stepping the ones that are due
 * and removing those that finish or were cancelled. Requests arrive as messages, and an added
 * action joins current_, the innermost open group. Whether an action has to wait is settled when
 * it is added, by looking for an unfinished predecessor among the groups around it, and Release
 * lifts the wait when that predecessor ends. An action leaving the list goes through Finish, which
 * delivers its completion event and counts down its group; that can end outer groups or start a
 * follower.
 */
#include "engine/objects/timed_action.h"

#include <vector>

#include "engine/core/game_core.h"
#include "engine/core/module_ids.h"
#include "engine/objects/entity.h"

namespace engine {

TimedActionRunner::TimedActionRunner(ObjectModule* objects) : objects_(objects) {}

TimedActionRunner::~TimedActionRunner() {
  Clear();
}

// Ownership passes to the module on installation, so the pointer is fetched back from it. The
// dynamic_cast turns a runner of another type into null.
TimedActionRunner* TimedActionRunner::For(ObjectModule* objects) {
  if (objects == nullptr) return nullptr;
  ActionRunner* r = objects->GetActionRunner();
  if (r == nullptr) {
    objects->SetActionRunner(std::make_unique<TimedActionRunner>(objects));
    r = objects->GetActionRunner();
  }
  return dynamic_cast<TimedActionRunner*>(r);
}

TimedAction* TimedActionRunner::NewAction() {
  auto* a = new TimedAction();
  a->key = objects_->NewActionKey();
  actionRecords_.insert(a);
  return a;
}

ActionGroup* TimedActionRunner::NewGroup() {
  auto* g = new ActionGroup();
  g->key = objects_->NewActionKey();
  groupRecords_.insert(g);
  return g;
}

bool TimedActionRunner::IsLiveGroup(const ActionGroup* g) const {
  return liveGroups_.count(const_cast<ActionGroup*>(g)) != 0;
}

// Handles in w are looked up in the record sets before they are dereferenced, so an address with
// no current record is ignored. Begin and next also require a group that is not live yet, which
// keeps one handle from being opened twice.
int32_t TimedActionRunner::OnMessage(uint32_t code, uintptr_t w, uintptr_t) {
  switch (code) {
    case kMsgAddAction: {
      auto* a = reinterpret_cast<TimedAction*>(w);
      if (a && actionRecords_.count(a)) Add(a);
      return 0;
    }
    case kMsgBeginGroup: {
      auto* g = reinterpret_cast<ActionGroup*>(w);
      if (g && groupRecords_.count(g) && !liveGroups_.count(g)) Begin(g);
      return 0;
    }
    case kMsgNextGroup: {
      auto* g = reinterpret_cast<ActionGroup*>(w);
      if (g && groupRecords_.count(g) && !liveGroups_.count(g)) Next(g);
      return 0;
    }
    case kMsgEndGroup:
      End();
      return 0;
    case kMsgCancelAction:
      CancelKey(static_cast<uint64_t>(w));
      return 0;
    case kMsgCancelGroup: {
      auto* g = reinterpret_cast<ActionGroup*>(w);
      // A handle whose group has finished (and was freed) is ignored.
      if (g && liveGroups_.count(g)) CancelGroup(g);
      return 0;
    }
    case kMsgCancelActionsOf:
      CancelObject(static_cast<uint32_t>(w));
      return 0;
    default:
      return 0;
  }
}

void TimedActionRunner::Add(TimedAction* a) {
  // An object removed between the request and this message must not be stepped.
  if (a->object != nullptr &&
      (objects_->FindObjectById(a->objectId) != a->object || a->objectId == 0)) {
    // The action is still queued and counted below, so that Finish can deliver its action event
    // and count its group down as usual.
    a->cancelled = 1;
  }
  a->next = nullptr;
  a->group = current_;
  if (current_ != nullptr) {
    ++current_->members;
    // An action waits if its own group or one around it has an unfinished predecessor. If B
    // follows A and C is nested in B, an action added to C waits for A although C itself has no
    // predecessor.
    for (ActionGroup* g = current_; g; g = g->parent) {
      if (g->previous != nullptr) {
        a->waiting = 1;
        break;
      }
    }
  }
  if (last_) {
    last_->next = a;
  } else {
    first_ = a;
  }
  last_ = a;
}

void TimedActionRunner::Begin(ActionGroup* g) {
  liveGroups_.insert(g);
  g->parent = current_;
  g->previous = nullptr;
  g->following = nullptr;
  g->firstChild = nullptr;
  g->nextSibling = nullptr;
  g->members = 0;
  g->open = true;
  if (current_ != nullptr) {
    // A nested group is one member of its parent, and groups chained behind it by Next add nothing
    // to that count. The parent loses the member when the last group of the chain ends.
    ++current_->members;
    ActionGroup** link = &current_->firstChild;
    while (*link) link = &(*link)->nextSibling;
    *link = g;
  }
  current_ = g;
}

void TimedActionRunner::Next(ActionGroup* g) {
  if (current_ == nullptr) {
    ReportMisuse("can't NextGroup without BeginGroup!");
    FreeGroup(g);
    return;
  }
  liveGroups_.insert(g);
  g->firstChild = nullptr;
  g->following = nullptr;
  g->members = 0;
  g->open = true;
  ActionGroup* cur = current_;
  if (cur->members == 0) {
    // An empty group is replaced rather than chained.
    g->parent = cur->parent;
    g->previous = cur->previous;
    g->nextSibling = cur->nextSibling;
    if (cur->previous) cur->previous->following = g;
    if (cur->parent) {
      for (ActionGroup** link = &cur->parent->firstChild; *link; link = &(*link)->nextSibling) {
        if (*link == cur) {
          *link = g;
          break;
        }
      }
    }
    // current_ has to move on before the free, because FreeGroup would set it back to the parent.
    // The parent's count stays as it is, since g takes over the membership of cur.
    current_ = g;
    FreeGroup(cur);
    return;
  }
  cur->following = g;
  cur->open = false;
  g->previous = cur;
  g->parent = cur->parent;
  g->nextSibling = nullptr;
  current_ = g;
}

void TimedActionRunner::End() {
  if (current_ == nullptr) {
    ReportMisuse("can't EndGroup without BeginGroup!");
    return;
  }
  ActionGroup* cur = current_;
  ActionGroup* parent = cur->parent;
  current_ = parent;
  cur->open = false;
  if (cur->members > 0) return;
  // Empty (or already done while it was open): it goes away.
  if (cur->previous != nullptr) {
    // The predecessor still stands for the chain in the parent's count, so only the link is cut;
    // the chain now ends when the predecessor finishes.
    cur->previous->following = nullptr;
  } else if (parent != nullptr) {
    RemoveChild(parent, cur);
    // A plain decrement is enough: the parent is the current group again and still open, so it
    // cannot finish here.
    if (parent->members > 0) --parent->members;
  }
  FreeGroup(cur);
}

void TimedActionRunner::RemoveChild(ActionGroup* parent, ActionGroup* child) {
  for (ActionGroup** link = &parent->firstChild; *link; link = &(*link)->nextSibling) {
    if (*link == child) {
      *link = child->nextSibling;
      return;
    }
  }
}

// Cancelling only sets a flag. Run does the unlinking and freeing, so a step or an event handler
// can cancel actions while the walk still holds pointers into the list.
void TimedActionRunner::CancelKey(uint64_t key) {
  for (TimedAction* a = first_; a; a = a->next) {
    if (a->key == key) {
      a->cancelled = 1;
      return;
    }
  }
}

// Gathers g, the groups nested in it and the groups chained behind any of these, then flags their
// actions. The groups themselves go away later, as Finish counts their members down.
void TimedActionRunner::CancelGroup(ActionGroup* g) {
  std::unordered_set<ActionGroup*> set;
  std::vector<ActionGroup*> todo{g};
  while (!todo.empty()) {
    ActionGroup* h = todo.back();
    todo.pop_back();
    if (!set.insert(h).second) continue;
    for (ActionGroup* c = h->firstChild; c; c = c->nextSibling) todo.push_back(c);
    if (h->following) todo.push_back(h->following);
  }
  for (TimedAction* a = first_; a; a = a->next) {
    if (a->group && set.count(a->group)) a->cancelled = 1;
  }
}

void TimedActionRunner::CancelObject(uint32_t id) {
  if (id == 0) return;
  for (TimedAction* a = first_; a; a = a->next) {
    if (!a->cancelled && a->object != nullptr && a->objectId == id) a->cancelled = 1;
  }
}

uint32_t TimedActionRunner::Count() const {
  uint32_t n = 0;
  for (const TimedAction* a = first_; a; a = a->next) {
    if (!a->cancelled) ++n;
  }
  return n;
}

void TimedActionRunner::Run(uint64_t nowWide) {
  const auto now = static_cast<uint32_t>(nowWide);
  GameCore* core = objects_->GetCore();
  ++walk_;
  TimedAction* prev = nullptr;
  TimedAction* a = first_;
  while (a) {
    TimedAction* next = a->next;
    bool done = false;
    bool completed = false;
    // Waiting is tested before cancelled, so a cancelled action in a waiting group stays linked
    // until its group is released. walk_ is at least 1 here, so the initial releasedIn of 0 does
    // not match.
    if (a->waiting || a->releasedIn == walk_) {
      // waits, or was released by a group that finished in this walk
    } else if (a->cancelled) {
      done = true;
    } else {
      // The first visit is due at once, with an elapsed time of 0. Later visits compare by
      // unsigned subtraction, which survives a wrap of the 32-bit time: from 0xFFFFFFF0 to 0x10 is
      // 32, so an interval of 40 is not yet due.
      bool due = true;
      if (!a->started) {
        a->started = 1;
        a->start = now;
      } else if (now - a->lastStep < a->interval) {
        due = false;
      }
      if (due) {
        a->lastStep = now;
        if (a->step == nullptr || a->step(a->object, a->parameters, core, now - a->start) != 0) {
          done = true;
          completed = true;
        }
      }
    }
    if (done) {
      // Unlink first: finishing may append new actions behind the last one.
      if (prev) {
        prev->next = a->next;
      } else {
        first_ = a->next;
      }
      if (last_ == a) last_ = prev;
      // Read again because the step has run since next was taken and may have appended an action
      // behind this one.
      next = a->next;
      Finish(a, completed);
    } else {
      prev = a;
    }
    a = next;
  }
}

// The event and the group are copied out first because the record is freed before any handler
// runs. A cancelled action skips DeliverEvent but still reaches DeliverActionEvent.
void TimedActionRunner::Finish(TimedAction* a, bool completed) {
  const EngineEvent ev = a->completion;
  ActionGroup* g = a->group;
  FreeAction(a);
  if (ev.code != 0) {
    if (completed) objects_->DeliverEvent(&ev);
    objects_->DeliverActionEvent(&ev);
  }
  // Handlers have run since g was read, so it is looked up again before use.
  if (g != nullptr && liveGroups_.count(g)) MemberDone(g);
}

void TimedActionRunner::MemberDone(ActionGroup* g) {
  if (g->members > 0) --g->members;
  // A group still open may get more members; it finishes when it is closed.
  if (g->members == 0 && !g->open) GroupFinished(g);
}

// Passes the turn to the follower or, at the end of a chain, reports to the parent. With A
// followed by B inside P, P counts one member: A's end puts B in A's place, and B's end takes P to
// 0.
void TimedActionRunner::GroupFinished(ActionGroup* g) {
  ActionGroup* parent = g->parent;
  ActionGroup* following = g->following;
  if (following != nullptr) {
    following->previous = nullptr;
    // The sequence keeps its place among the parent's children.
    if (parent) {
      for (ActionGroup** link = &parent->firstChild; *link; link = &(*link)->nextSibling) {
        if (*link == g) {
          following->nextSibling = g->nextSibling;
          *link = following;
          break;
        }
      }
    }
    Release(following);
    FreeGroup(g);
    // A follower that was closed with all its actions already gone finishes now.
    if (following->members == 0 && !following->open) GroupFinished(following);
    return;
  }
  if (parent) RemoveChild(parent, g);
  FreeGroup(g);
  if (parent && liveGroups_.count(parent)) MemberDone(parent);
}

// Followers are left out of the search, so a group chained behind g or behind a nested group keeps
// waiting for its own predecessor. Stamping walk_ holds the released actions back until the next
// walk, wherever they stand in the list.
void TimedActionRunner::Release(ActionGroup* g) {
  std::unordered_set<ActionGroup*> set;
  std::vector<ActionGroup*> todo{g};
  while (!todo.empty()) {
    ActionGroup* h = todo.back();
    todo.pop_back();
    if (!set.insert(h).second) continue;
    for (ActionGroup* c = h->firstChild; c; c = c->nextSibling) todo.push_back(c);
  }
  for (TimedAction* a = first_; a; a = a->next) {
    if (a->group && set.count(a->group) && a->waiting) {
      a->waiting = 0;
      a->releasedIn = walk_;
    }
  }
}

// Freeing the current group makes its parent current, so current_ does not dangle.
void TimedActionRunner::FreeGroup(ActionGroup* g) {
  if (current_ == g) current_ = g->parent;
  liveGroups_.erase(g);
  if (groupRecords_.erase(g)) delete g;
}

void TimedActionRunner::FreeAction(TimedAction* a) {
  if (actionRecords_.erase(a)) delete a;
}

// Frees records that were never posted as well as queued ones, and delivers no completion events.
void TimedActionRunner::Clear() {
  for (TimedAction* a : actionRecords_) delete a;
  for (ActionGroup* g : groupRecords_) delete g;
  actionRecords_.clear();
  groupRecords_.clear();
  liveGroups_.clear();
  first_ = last_ = nullptr;
  current_ = nullptr;
}

// The event carries just the address of text, so the string must outlive delivery; the callers
// pass literals.
void TimedActionRunner::ReportMisuse(const char* text) {
  objects_->PostEvent(kErrorListenerId, kMsgModuleFault, reinterpret_cast<uintptr_t>(text), 0);
}

}  // namespace engine
