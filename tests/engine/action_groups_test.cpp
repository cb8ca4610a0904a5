// Groups of timed actions: sequences, nesting, empty groups, misuse and cancellation.
#include <algorithm>
#include <string>

#include "action_fixture.h"

namespace actiontest {
namespace {

// Listens under kErrorListenerId and keeps the text of each kMsgModuleFault message, in order of
// arrival. Other codes are ignored but still answered with kEngineOk.
class ErrorProbe : public EngineModule {
 public:
  bool Load() override { return true; }
  bool Unload() override { return true; }
  bool OnTick() override {
    DrainQueue();
    return true;
  }
  uint32_t GetID() const override { return kErrorListenerId; }
  const char* GetName() const override { return "ErrorProbe"; }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t) override {
    // w carries a pointer to a C string. The text is copied into a std::string, so texts does not
    // depend on that buffer later.
    if (code == kMsgModuleFault) texts.emplace_back(reinterpret_cast<const char*>(w));
    return kEngineOk;
  }
  std::vector<std::string> texts;
};

using ActionGroups = ActionScene;

TEST_F(ActionGroups, FollowingGroupStartsTheTickAfterTheFirstFinished) {
  rec_->BeginGroup();
  rec_->Wait(100, Ev(1));
  rec_->NextGroup();
  // Ev refills the single ev_ member, so events 1 and 2 stay distinct only if each Wait takes its
  // own copy when called.
  rec_->Wait(0, Ev(2));
  rec_->EndGroup();
  Run(400);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1, 2}));
  // A tick is 11 ms and the second wait is 0, so the whole gap is the one tick between the groups.
  EXPECT_EQ(rec_->HandledAt(2), rec_->HandledAt(1) + 11);
}

TEST_F(ActionGroups, ParentReleasesItsFollowerOnlyAfterChildSequences) {
  rec_->BeginGroup();  // P
  rec_->Wait(0, Ev(10));
  rec_->BeginGroup();  // child sequence C1 -> C2
  rec_->Wait(50, Ev(11));
  rec_->NextGroup();
  rec_->Wait(50, Ev(12));
  rec_->EndGroup();
  // The inner EndGroup has closed the child sequence, so this call acts on P and not on C2.
  rec_->NextGroup();  // Q follows P
  rec_->Wait(0, Ev(13));
  rec_->EndGroup();
  Run(600);
  ASSERT_EQ(rec_->Handled(), (std::vector<uint32_t>{10, 11, 12, 13}));
  EXPECT_GE(rec_->HandledAt(12), rec_->HandledAt(11) + 50);
  // Event 13 has no wait of its own: it comes one tick after event 12, the last of P's children,
  // not after P's own event 10.
  EXPECT_EQ(rec_->HandledAt(13), rec_->HandledAt(12) + 11);
  EXPECT_EQ(objects_->GetActionCount(), 0u);
}

TEST_F(ActionGroups, NextGroupRightAfterBeginGroupReplacesIt) {
  rec_->BeginGroup();
  rec_->NextGroup();
  rec_->Wait(0, Ev(1));
  rec_->EndGroup();
  Step();
  // Not chained behind an empty group: it ran in the first tick.
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1}));
  // A later group works as usual: nothing was left open.
  rec_->BeginGroup();
  rec_->Wait(0, Ev(2));
  rec_->EndGroup();
  Step();
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(ActionGroups, MisuseIsReportedAndIgnored) {
  auto probe = std::make_unique<ErrorProbe>();
  // The raw pointer is taken first because LoadModule receives ownership and leaves probe empty.
  ErrorProbe* p = probe.get();
  ASSERT_EQ(core_.LoadModule(std::move(probe), true, false), kEngineOk);
  rec_->NextGroup();
  rec_->EndGroup();
  rec_->Wait(0, Ev(3));
  Run(50);
  EXPECT_EQ(p->texts, (std::vector<std::string>{"can't NextGroup without BeginGroup!",
                                                "can't EndGroup without BeginGroup!"}));
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{3}));
}

TEST_F(ActionGroups, CancelledActionReachesOnlyOnActionEvent) {
  const uint64_t key = rec_->Wait(1000, Ev(7));
  ASSERT_NE(key, 0u);
  Step();
  EXPECT_EQ(objects_->GetActionCount(), 1u);
  rec_->CancelAction(key + 100);  // no such action
  Step();
  EXPECT_EQ(objects_->GetActionCount(), 1u);
  rec_->CancelAction(key);
  Step();
  // Runs well past the 1000 ms wait, so an action that had survived the cancel would show up in
  // Handled.
  Run(2000);
  EXPECT_TRUE(rec_->Handled().empty());
  ASSERT_EQ(rec_->seen.size(), 1u);
  EXPECT_TRUE(rec_->seen[0].action);
  EXPECT_EQ(rec_->seen[0].code, 7u);
  EXPECT_EQ(objects_->GetActionCount(), 0u);
}

TEST_F(ActionGroups, CancelGroupReachesChildrenAndFollowersOnly) {
  ActionGroup* g = rec_->BeginGroup();
  rec_->Wait(1000, Ev(1));
  rec_->BeginGroup();
  rec_->Wait(1000, Ev(2));
  rec_->EndGroup();
  rec_->NextGroup();
  // With a wait of 0, event 3 would be handled within the 200 ms below if cancelling g released
  // its follower instead of cancelling it too.
  rec_->Wait(0, Ev(3));
  rec_->EndGroup();
  rec_->Wait(1000, Ev(4));  // outside every group
  Step();
  rec_->CancelGroup(g);
  Run(200);
  EXPECT_TRUE(rec_->Handled().empty());
  std::vector<uint32_t> cancelled;
  for (const Seen& s : rec_->seen) cancelled.push_back(s.code);
  // Sorted because the order in which the cancelled actions report is not part of the check.
  std::sort(cancelled.begin(), cancelled.end());
  EXPECT_EQ(cancelled, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(objects_->GetActionCount(), 1u);
  // The group was freed when it finished; its handle is ignored now.
  rec_->CancelGroup(g);
  Run(1000);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{4}));
}

TEST_F(ActionGroups, RemovingTheObjectCancelsItsActions) {
  auto* sprite = Place(10, 10);
  rec_->SlideTo(sprite, 300, 10, 1, 0, 0, Ev(5));
  Step();
  // The moved sprite is removed, not rec_, so rec_ can still receive the cancellation through
  // OnActionEvent.
  objects_->RemoveObject(sprite->GetId());
  Run(100);
  EXPECT_TRUE(rec_->Handled().empty());
  ASSERT_EQ(rec_->seen.size(), 1u);
  EXPECT_TRUE(rec_->seen[0].action);
}

TEST_F(ActionGroups, ObjectRemovedBeforeTheRequestArrivesIsNeverStepped) {
  auto* sprite = Place(10, 10);
  rec_->SlideTo(sprite, 300, 10, 1, 0, 0, Ev(5));
  objects_->RemoveObject(sprite->GetId());  // before the posted request is taken
  Run(100);
  EXPECT_TRUE(rec_->Handled().empty());
  EXPECT_EQ(objects_->GetActionCount(), 0u);
}

TEST_F(ActionGroups, UnloadDropsPendingActionsWithoutEvents) {
  rec_->BeginGroup();
  rec_->Wait(1000, Ev(1));
  rec_->EndGroup();
  Step();
  rec_->Wait(0, Ev(3));  // posted, not yet taken
  // Clear has to drop both the wait already taken by the Step and the one still posted. Unlike a
  // cancel, it sends nothing to OnActionEvent either, so seen stays empty.
  objects_->GetActionRunner()->Clear();
  Run(100);
  EXPECT_TRUE(rec_->seen.empty());
}

}  // namespace
}  // namespace actiontest
