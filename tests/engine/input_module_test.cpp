// Input sequences on a manual clock: events injected straight into the input module's handlers,
// delivered by the object module's next tick, and recorded by the objects they reach.
#include "engine/host/input_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/engine/objects_fixture.h"

namespace {

using namespace engine;

// Records the codes it receives and the state copy of each (when the lparam is one of ours).
class Probe : public objtest::Sprite {
 public:
  // The lparam is read as an InputState pointer unless it is 0 or the marker a test subscribed
  // with, which must not be dereferenced. The state is copied by value so that a test can inspect
  // it after delivery has finished.
  int HandleEvent(const EngineEvent* ev) override {
    codes.push_back(ev->code);
    lparams.push_back(ev->lparam);
    if (ev->lparam != 0 && ev->lparam != kOwnLparam) {
      states.push_back(*reinterpret_cast<const InputState*>(ev->lparam));
    }
    return 1;
  }
  // Hands over the codes gathered so far and leaves the list empty, so the next call shows just
  // the later events. The lparams and states keep growing; a test that indexes them has to clear
  // them itself.
  std::vector<uint32_t> Take() {
    std::vector<uint32_t> out;
    out.swap(codes);
    return out;
  }
  static constexpr uintptr_t kOwnLparam = 77;
  std::vector<uint32_t> codes;
  std::vector<uintptr_t> lparams;
  std::vector<InputState> states;
};

class InputTest : public ::testing::Test {
 protected:
  // The raw pointers are taken before the move, because LoadModule receives ownership of the
  // modules. The view is 400 x 300 around (200, 150), so it starts at (0, 0) and the pointer
  // positions in the tests match object positions directly.
  void SetUp() override {
    auto objects = std::make_unique<ObjectModule>();
    objects_ = objects.get();
    ASSERT_EQ(core_.LoadModule(std::move(objects), true, false), kEngineOk);
    auto input = std::make_unique<InputModule>();
    input_ = input.get();
    ASSERT_EQ(core_.LoadModule(std::move(input), true, true), kEngineOk);
    objects_->SetViewCentre(200, 150);
    objects_->SetViewSize(400, 300);
    a_ = Place(50, 50);
    b_ = Place(150, 50);
  }
  // An enabled, visible 40 × 40 probe at (x, y) subscribed to every input code.
  Probe* Place(double x, double y, bool doubleClicks = true) {
    // The position is the centre of the box: a probe placed at (50, 50) covers 30 to 70 on both
    // axes. Without doubleClicks that one code is left unsubscribed, which changes how a second
    // press is reported.
    Probe* p = objects_->Add(std::make_unique<Probe>());
    p->SetSize(40, 40);
    p->MoveTo(x, y);
    p->SetEnabled(true);
    p->Show();
    p->Refresh();
    for (uint32_t code = kFirstInputCode; code <= kLastInputCode; ++code) {
      if (code != kInputDoubleClick || doubleClicks) p->SubscribeSelf(code);
    }
    return p;
  }
  // Lets the clock run and the modules tick, in steps of 10 ms.
  void Run(uint32_t ms) {
    // Time is rounded up to whole steps, so Run(15) advances 20 ms and ticks twice.
    for (uint32_t t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      core_.Tick();
    }
  }
  // Delivery costs 20 ms on the clock, which counts towards double click and hover timing.
  void Deliver() { Run(20); }
  // Press and release happen at the same clock time and nothing is delivered until the modules
  // tick, so several clicks in a row have no gap between them.
  void Click(int x, int y) {
    input_->OnLButtonDown(x, y, 0);
    input_->OnLButtonUp(x, y, 0);
  }

  // The order of these members matters: the clock is put in place before the core is built, and
  // the core is destroyed before the clock is taken away again.
  plat::ManualClock clock_{1000};
  plat::ScopedClock scope_{clock_};
  GameCore core_;
  // Borrowed pointers: the modules were moved into the core, and the probes into the object
  // module.
  ObjectModule* objects_ = nullptr;
  InputModule* input_ = nullptr;
  Probe* a_ = nullptr;
  Probe* b_ = nullptr;
};

// Returns the matching codes rather than a number, so callers use size() or empty().
std::vector<uint32_t> Count(const std::vector<uint32_t>& codes, uint32_t code) {
  std::vector<uint32_t> out;
  for (uint32_t c : codes) {
    if (c == code) out.push_back(c);
  }
  return out;
}

TEST_F(InputTest, EnteringMovingAndLeavingObjects) {
  input_->OnMouseMove(50, 50, 0);
  Deliver();
  EXPECT_EQ(a_->Take(), (std::vector<uint32_t>{kInputEnter, kInputMove}));
  // Both moves are queued before one delivery. The first stays inside A, and the second lands in
  // B, so A sees a move and then a leave while B sees an enter and a move.
  input_->OnMouseMove(52, 50, 0);
  input_->OnMouseMove(150, 50, 0);
  Deliver();
  EXPECT_EQ(a_->Take(), (std::vector<uint32_t>{kInputMove, kInputLeave}));
  EXPECT_EQ(b_->Take(), (std::vector<uint32_t>{kInputEnter, kInputMove}));
  // No object covers this point, so B is left and the hovered id falls back to 0.
  input_->OnMouseMove(300, 250, 0);
  Deliver();
  EXPECT_EQ(b_->Take(), (std::vector<uint32_t>{kInputLeave}));
  EXPECT_EQ(input_->State().hoveredId, 0u);
}

TEST_F(InputTest, DoubleClickNeedsTheSamePointWithinHalfASecond) {
  struct Case {
    uint32_t gap;
    int dx;
    bool twice;
  };
  // The limit is exclusive: 499 ms still pairs and 500 ms does not. A shift of one pixel breaks
  // the pair even after 100 ms.
  const Case cases[] = {{499, 0, true}, {500, 0, false}, {100, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap << " dx " << c.dx);
    Run(1000);  // any earlier press is long past
    input_->OnMouseMove(50, 50, 0);
    Deliver();
    a_->Take();
    input_->OnLButtonDown(50, 50, 0);
    input_->OnLButtonUp(50, 50, 0);
    // The clock is moved directly, since Run works in steps of 10 ms and could not produce a gap
    // of 499.
    clock_.Advance(c.gap);
    input_->OnLButtonDown(50 + c.dx, 50, 0);
    Deliver();
    const std::vector<uint32_t> codes = a_->Take();
    EXPECT_EQ(Count(codes, kInputDoubleClick).size(), c.twice ? 1u : 0u);
    // The double click replaces the second press code instead of following it, hence one
    // kInputLDown for a pair and two otherwise.
    EXPECT_EQ(Count(codes, kInputLDown).size(), c.twice ? 1u : 2u);
    input_->OnLButtonUp(50 + c.dx, 50, 0);
    input_->OnMouseMove(300, 250, 0);
  }
}

// All three presses share one clock time. The second completes a pair and uses it up, so the third
// counts as a first press; otherwise two double clicks would arrive.
TEST_F(InputTest, AfterADoubleClickTheNextPressStartsANewPair) {
  input_->OnMouseMove(50, 50, 0);
  Click(50, 50);
  Click(50, 50);
  Click(50, 50);
  Deliver();
  EXPECT_EQ(Count(a_->Take(), kInputDoubleClick).size(), 1u);
}

TEST_F(InputTest, APressInTheFirstHalfSecondIsNotASecondPress) {
  // The engine clock starts at 0 and the pointer at (0, 0): nothing to pair the press with.
  Probe* corner = Place(5, 5);
  // Guards the premise: a press this early at (0, 0) would look like a second press if the initial
  // time and position were taken for an earlier one.
  ASSERT_LT(core_.Now(), 500u);
  input_->OnLButtonDown(0, 0, 0);
  Deliver();
  EXPECT_EQ(Count(corner->Take(), kInputDoubleClick).size(), 0u);
}

// The probe is not subscribed to kInputDoubleClick, so the second press falls back to kInputLDown
// instead of being lost.
TEST_F(InputTest, AnObjectWithoutDoubleClickGetsAPressInstead) {
  Probe* plain = Place(250, 50, false);
  input_->OnMouseMove(250, 50, 0);
  Click(250, 50);
  Click(250, 50);
  Deliver();
  EXPECT_EQ(Count(plain->Take(), kInputLDown).size(), 2u);
}

TEST_F(InputTest, HoveringAnotherObjectBetweenPressesResetsTheTiming) {
  input_->OnMouseMove(50, 50, 0);
  Click(50, 50);
  // No time passes between the clicks and the point is the same, so the visit to B is what
  // prevents the pair.
  input_->OnMouseMove(150, 50, 0);
  input_->OnMouseMove(50, 50, 0);
  Click(50, 50);
  Deliver();
  EXPECT_EQ(Count(a_->Take(), kInputDoubleClick).size(), 0u);
}

TEST_F(InputTest, ClickOnlyWhenReleasedOverThePressedObject) {
  input_->OnMouseMove(50, 50, 0);
  Deliver();
  a_->Take();
  Click(50, 50);
  Deliver();
  EXPECT_EQ(a_->Take(), (std::vector<uint32_t>{kInputFirstPress, kInputLDown, kInputLUp,
                                               kInputLClick, kInputButtonUp, kInputMove}));
  // Outlasts the double click limit, so the next press at the same point is an ordinary one.
  Run(600);
  a_->Take();
  // Pressed on A, dragged over B and released there: A gets its release but no click, and B
  // is not entered while the button is held.
  input_->OnLButtonDown(50, 50, 0);
  // This point lies in the gap between A, which ends at 70, and B, which starts at 130. A holds
  // the press, so it receives a drag for this move and for the next.
  input_->OnMouseMove(100, 50, 0);
  input_->OnMouseMove(150, 50, 0);
  Deliver();
  EXPECT_TRUE(b_->Take().empty());
  input_->OnLButtonUp(150, 50, 0);
  Deliver();
  const std::vector<uint32_t> codes = a_->Take();
  EXPECT_EQ(Count(codes, kInputLDrag).size(), 2u);
  EXPECT_EQ(Count(codes, kInputLUp).size(), 1u);
  EXPECT_EQ(Count(codes, kInputLClick).size(), 0u);
  EXPECT_EQ(Count(codes, kInputLeave).size(), 1u);  // after the release the pointer moves on
  EXPECT_EQ(b_->Take(), (std::vector<uint32_t>{kInputEnter, kInputMove}));
}

TEST_F(InputTest, HoverAfterTheDelayAndItsEnd) {
  input_->OnMouseMove(50, 50, 0);
  Run(400);
  EXPECT_EQ(Count(a_->Take(), kInputHover).size(), 0u);
  // The hover comes somewhere between 400 and 700 ms of stillness.
  Run(300);
  EXPECT_EQ(Count(a_->Take(), kInputHover).size(), 1u);
  Run(1000);
  EXPECT_EQ(Count(a_->Take(), kInputHover).size(), 0u);  // once per stillness
  // The flag stays set while the pointer rests, and a move of a single pixel is enough to end the
  // hover.
  EXPECT_TRUE(input_->State().flags & kInputHoverRaised);
  input_->OnMouseMove(51, 50, 0);
  Deliver();
  EXPECT_EQ(Count(a_->Take(), kInputHoverEnd).size(), 1u);
}

TEST_F(InputTest, AModalObjectKeepsOthersFromBeingEntered) {
  input_->OnMouseMove(50, 50, 0);
  // A is hovered when it becomes modal. It stays the hovered object even though the pointer moves
  // over B.
  input_->SetModal(a_->GetId());
  input_->OnMouseMove(150, 50, 0);
  input_->OnMouseMove(151, 50, 0);
  Deliver();
  EXPECT_TRUE(Count(b_->Take(), kInputEnter).empty());
  EXPECT_EQ(Count(a_->Take(), kInputLeave).size(), 2u);  // again on each move over B
  EXPECT_EQ(input_->State().hoveredId, a_->GetId());
  a_->Hide();  // a hidden modal object lifts the rule
  a_->Refresh();
  input_->OnMouseMove(152, 50, 0);
  Deliver();
  // The modal id is cleared by then, and the same move lets B be entered.
  EXPECT_EQ(input_->GetModal(), 0u);
  EXPECT_EQ(Count(b_->Take(), kInputEnter).size(), 1u);
}

TEST_F(InputTest, GbkCharactersArriveAsOnePair) {
  a_->SetFocusable(true);
  input_->OnMouseMove(50, 50, 0);
  Click(50, 50);
  Deliver();
  a_->Take();
  // Take leaves the states alone, so they are cleared here to make states[i] line up with the
  // characters below.
  a_->states.clear();
  const uint32_t bytes[] = {0xB0, 0xA1, 0x0D, 'a', 0x7F, 0x80, 0x81, 0x40};
  for (uint32_t b : bytes) input_->OnChar(b, 1, 0);
  Deliver();
  ASSERT_EQ(a_->Take(), (std::vector<uint32_t>(5, kInputChar)));
  // The first byte of a pair goes into the low half: 0xB0 then 0xA1 gives 0xA1B0. The 0x0D yields
  // no event, and 0x7F and 0x80 stand alone while 0x81 waits for its second byte, so eight bytes
  // make five events.
  const uint32_t want[] = {0xA1B0, 'a', 0x7F, 0x80, 0x4081};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(a_->states[i].character, want[i]) << i;
}

TEST_F(InputTest, WheelAndKeysGoToTheFocus) {
  b_->SetFocusable(true);
  // The return value is the id that had the focus before, 0 when there was none.
  EXPECT_EQ(input_->SetFocusObject(b_->GetId()), 0u);
  EXPECT_TRUE(b_->GetStyle() & STYLE_FOCUSED);
  input_->OnMouseWheel(0, 0, 120, 0);
  // The negative step is passed as an unsigned 16-bit value, 0xFF88, and has to be read as signed
  // to mean backward. A step of 0 raises nothing.
  input_->OnMouseWheel(0, 0, -120 & 0xFFFF, 0);
  input_->OnMouseWheel(0, 0, 0, 0);
  input_->OnKeyDown('A', 1, 0);
  input_->OnKeyUp('A', 1, 0);
  Deliver();
  EXPECT_EQ(b_->Take(), (std::vector<uint32_t>{kInputGotFocus, kInputWheelForward,
                                               kInputWheelBackward, kInputKeyDown, kInputKeyUp}));
  ASSERT_EQ(b_->states.size(), 5u);
  // Index 3 is the key press, after the focus event and the two wheel events. The release then
  // clears keyDown and fills keyUp.
  EXPECT_EQ(b_->states[3].keyDown, static_cast<uint32_t>('A'));
  EXPECT_TRUE(b_->states[3].flags & kInputKeyHeld);
  EXPECT_EQ(b_->states[4].keyDown, 0u);
  EXPECT_EQ(b_->states[4].keyUp, static_cast<uint32_t>('A'));
  a_->SetFocusable(true);
  EXPECT_EQ(input_->SetFocusObject(a_->GetId()), b_->GetId());
  Deliver();
  EXPECT_EQ(b_->Take(), (std::vector<uint32_t>{kInputLostFocus}));
  EXPECT_FALSE(b_->GetStyle() & STYLE_FOCUSED);
}

TEST_F(InputTest, MiddleButtonRaisesOneCodeForPressAndRelease) {
  input_->OnMouseMove(50, 50, 0);
  Deliver();
  a_->Take();
  input_->OnMButtonDown(50, 50, 0);
  // Read before any tick: the handlers update the state at once, and only the events wait for
  // delivery.
  EXPECT_TRUE(input_->State().flags & kInputMiddleHeld);
  input_->OnMButtonUp(50, 50, 0);
  Deliver();
  EXPECT_EQ(a_->Take(), (std::vector<uint32_t>{kInputMButton, kInputMButton}));
}

TEST_F(InputTest, RightClickAndRightDrag) {
  input_->OnMouseMove(50, 50, 0);
  Deliver();
  a_->Take();
  input_->OnRButtonDown(50, 50, 0);
  // Five pixels stay inside A, so the release still counts as a click although a drag came
  // between.
  input_->OnMouseMove(55, 50, 0);
  input_->OnRButtonUp(55, 50, 0);
  Deliver();
  EXPECT_EQ(a_->Take(), (std::vector<uint32_t>{kInputRDown, kInputRDrag, kInputRUp, kInputRClick,
                                               kInputButtonUp}));
}

TEST_F(InputTest, LosingTheWindowFocusResetsTheState) {
  input_->OnMouseMove(50, 50, 0);
  input_->OnLButtonDown(50, 50, 0);
  Deliver();
  a_->Take();
  // The left button is still down, so A is given a release as well as the leave codes, and no
  // click follows.
  input_->OnKillFocus();
  Deliver();
  EXPECT_EQ(a_->Take(),
            (std::vector<uint32_t>{kInputWindowLostFocus, kInputLUp, kInputLeave, kInputLeave}));
  EXPECT_EQ(input_->State().flags, 0u);
  EXPECT_EQ(input_->State().hoveredId, 0u);
  // Nothing lies at (300, 250), so the press reaches B through its role as listener.
  input_->SetListener(b_->GetId());
  input_->OnLButtonDown(300, 250, 0);
  Deliver();
  EXPECT_EQ(b_->Take(), (std::vector<uint32_t>{kInputFirstPress, kInputLDown}));
}

TEST_F(InputTest, InputOffStopsEverythingButTheFirstPress) {
  input_->SetListener(a_->GetId());
  // The pointer goes over B while input is off, yet the first press arrives at the listener A.
  core_.SendModuleMessage(kInputModuleId, kMsgInputOff, 0, 0);
  input_->OnMouseMove(150, 50, 0);
  input_->OnLButtonDown(150, 50, 0);
  input_->OnChar('x', 1, 0);
  Deliver();
  EXPECT_EQ(a_->Take(), (std::vector<uint32_t>{kInputFirstPress}));
  EXPECT_TRUE(b_->Take().empty());
  core_.SendModuleMessage(kInputModuleId, kMsgInputOn, 0, 0);
  input_->OnMouseMove(150, 50, 0);
  Deliver();
  EXPECT_EQ(Count(b_->Take(), kInputEnter).size(), 1u);
}

TEST_F(InputTest, StateCopiesGoBackToTheirPoolAndOwnLparamsAreKept) {
  // The enter subscription is swapped for one with its own lparam, which must arrive unchanged
  // instead of a pointer to a state copy.
  b_->Unsubscribe(kInputEnter);
  b_->SubscribeEvent(kInputEnter, b_->GetId(), kInputEnter, 0, Probe::kOwnLparam);
  // The pools grow on the first moves; later ones take nothing new.
  for (int i = 0; i < 3; ++i) {
    input_->OnMouseMove(150 + i, 50, 0);
    Run(200);
  }
  ASSERT_EQ(b_->lparams.front(), Probe::kOwnLparam);
  EXPECT_EQ(b_->states.back().pointerX, 152);
  EXPECT_EQ(b_->states.back().dx, 1);
  b_->lparams.clear();
  const uint64_t before = BlockPool::BytesInUse();
  for (int i = 0; i < 50; ++i) {
    // The x values cycle through 160, 161 and 162, all inside B, so the same kind of event
    // repeats. An unchanged byte count afterwards shows that the blocks taken for it were given
    // back.
    input_->OnMouseMove(160 + i % 3, 50, 0);
    Run(200);
  }
  EXPECT_EQ(BlockPool::BytesInUse(), before);
}

TEST_F(InputTest, ObjectsMovingUnderAStillPointerAreEnteredAndLeft) {
  input_->OnMouseMove(250, 150, 0);
  Deliver();
  a_->MoveTo(250, 150);
  a_->Refresh();
  // No mouse event follows the move of A; the ticks alone must notice what now lies under the
  // pointer.
  Run(200);
  EXPECT_EQ(Count(a_->Take(), kInputEnter).size(), 1u);
  a_->MoveTo(50, 50);
  a_->Refresh();
  Run(200);
  EXPECT_EQ(Count(a_->Take(), kInputLeave).size(), 1u);
}

}  // namespace
