// Timed actions whose steps call back into the scene: a repeated event whose handler removes its
// own receiver in the middle of a catch-up.
#include "action_fixture.h"

namespace actiontest {
namespace {

using RepeatCallbacks = ActionScene;

// Counts the events it gets; at the given one it has the object module remove it at once, as a
// board does when its countdown closes it together with its parts.
class SelfRemover : public EngineObject {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code == 9 && ++*count == removeAt) {
      GetObjectModule()->OnMessage(kMsgRemoveObject, GetId(), 0);
      return 1;  // this object is gone: nothing of it may be touched any more
    }
    return EngineObject::HandleEvent(ev);
  }
  int* count = nullptr;
  int removeAt = 0;
};

TEST_F(RepeatCallbacks, AReceiverRemovedDuringCatchUpGetsNoFurtherEvents) {
  struct Case {
    const char* name;
    int32_t repeats;  // 0: endless
    int removeAt;
  } cases[] = {
      {"endless", 0, 2},
      {"counted, removed before its last", 10, 3},
      {"counted, removed at its last", 4, 4},
  };
  for (const Case& c : cases) {
    int count = 0;
    auto* target = Place<SelfRemover>(10, 10);
    target->count = &count;
    target->removeAt = c.removeAt;
    EngineEvent ev;
    MakeEvent(&ev, target->GetId(), 9, 0, 0);
    ASSERT_NE(rec_->RepeatEvent(100, c.repeats, &ev), 0u) << c.name;
    Step();  // the first step, at elapsed 0
    clock_.Advance(2000);
    Step();  // twenty periods late: the catch-up runs into the removal
    EXPECT_EQ(count, c.removeAt) << c.name;
    Run(500);
    EXPECT_EQ(count, c.removeAt) << c.name;
    EXPECT_EQ(objects_->GetActionCount(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace actiontest
