// The step of every timed-action kind, on the manual clock.
#include <cstring>
#include <string>

#include "action_fixture.h"

namespace actiontest {
namespace {

using ActionSteps = ActionScene;

// Both waits are 500 ms, but Wait starts counting at the step taken here, not at its request. The
// bounds leave each event one 11 ms tick to arrive in.
TEST_F(ActionSteps, WaitCountsFromItsFirstStepAndWaitClockFromTheRequest) {
  rec_->Wait(500, Ev(1));
  Step();
  const uint64_t firstStep = core_.Now();
  rec_->WaitClock(500, Ev(2));
  const uint64_t requested = core_.Now();
  Run(1200);
  ASSERT_EQ(rec_->Handled(), (std::vector<uint32_t>{1, 2}));
  EXPECT_GE(rec_->HandledAt(1), firstStep + 500);
  EXPECT_LT(rec_->HandledAt(1), firstStep + 500 + 11);
  EXPECT_GT(rec_->HandledAt(2), requested + 500);
  EXPECT_LE(rec_->HandledAt(2), requested + 500 + 11);
}

// WaitClock sits in the second part of the group and cannot step until the 300 ms wait is over.
// Its own 100 ms run from the request, so nothing is left to wait for when its turn comes.
TEST_F(ActionSteps, WaitClockCountsWhileItsGroupWaits) {
  rec_->BeginGroup();
  rec_->Wait(300, Ev(1));
  rec_->NextGroup();
  rec_->WaitClock(100, Ev(2));
  rec_->EndGroup();
  Run(600);
  ASSERT_EQ(rec_->Handled(), (std::vector<uint32_t>{1, 2}));
  // Long past its 100 ms, it fires at its first step.
  EXPECT_EQ(rec_->HandledAt(2), rec_->HandledAt(1) + 11);
}

// The jump of 1000 ms covers ten intervals of 100 ms, yet just the three requested events come,
// all in one step. The action then removes itself, and more time brings nothing.
TEST_F(ActionSteps, RepeatEventCatchesUpButNeverPassesItsCount) {
  ASSERT_NE(rec_->RepeatEvent(100, 3, Ev(9)), 0u);
  Step();  // first step: elapsed 0
  clock_.Advance(1000);
  Step();
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{9, 9, 9}));
  EXPECT_EQ(objects_->GetActionCount(), 0u);
  Run(500);
  EXPECT_EQ(rec_->Handled().size(), 3u);
}

// A count of 0 means no end. About ten events fit into 1000 ms, and the bound of 9 allows for the
// late first step. Without the cancel, the next 500 ms would bring about five more; one is
// tolerated.
TEST_F(ActionSteps, EndlessRepeatRunsUntilCancelled) {
  const uint64_t key = rec_->RepeatEvent(100, 0, Ev(9));
  Run(1000);
  const size_t fired = rec_->Handled().size();
  EXPECT_GE(fired, 9u);
  rec_->CancelAction(key);
  Run(500);
  EXPECT_LE(rec_->Handled().size(), fired + 1);
}

// A key of 0 means refused: for an interval of 0, for no event, and for an event whose receiver
// id, 9999, belongs to no object.
TEST_F(ActionSteps, RepeatEventRefusals) {
  EngineEvent nobody;
  MakeEvent(&nobody, 9999, 9, 0, 0);
  EXPECT_EQ(rec_->RepeatEvent(0, 3, Ev(9)), 0u);
  EXPECT_EQ(rec_->RepeatEvent(100, 3, nullptr), 0u);
  EXPECT_EQ(rec_->RepeatEvent(100, 3, &nobody), 0u);
}

// No step runs inside the loop, so every request is judged against an opacity of 0.5. From there
// -0.1 can never arrive at 0.8, nor 0.1 at 0.2, and a step of 0 arrives nowhere.
TEST_F(ActionSteps, FadeToRefusesAStepAwayFromTheTarget) {
  auto* s = Place(10, 10);
  s->SetOpacity(0.5);
  struct Case {
    double step, target;
    bool accepted;
  } cases[] = {{0.0, 1.0, false},
               {-0.1, 0.8, false},
               {0.1, 0.2, false},
               {0.1, 0.8, true},
               {-0.1, 0.2, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(rec_->FadeTo(s, c.step, c.target, 0, nullptr) != 0, c.accepted)
        << c.step << " to " << c.target;
  }
}

TEST_F(ActionSteps, FadeToReachesItsTargetOrStopsAtOne) {
  auto* a = Place(10, 10);
  auto* b = Place(30, 10);
  a->SetOpacity(1.0);
  b->SetOpacity(0.5);
  // Goes 1.0, 0.7, 0.4; the next step would give 0.1, past the target, so it is cut to 0.2.
  rec_->FadeTo(a, -0.3, 0.2, 0, Ev(1));
  // Goes 0.5, 0.75, 1.0 and is held there. The target of 2.0 is never met, so event 2 is never
  // sent.
  rec_->FadeTo(b, 0.25, 2.0, 0, Ev(2));
  Run(1000);
  EXPECT_DOUBLE_EQ(a->GetOpacity(), 0.2);
  EXPECT_DOUBLE_EQ(b->GetOpacity(), 1.0);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(objects_->GetActionCount(), 1u);  // the one aiming above 1.0 never ends
}

// The distance need not be a whole number of 10.7 steps: 50 to 3 is 47, four full steps and a
// shorter one. The last case starts on its target and must still end, or the action count below
// would not be 0.
TEST_F(ActionSteps, SlideToLandsExactlyOnItsTarget) {
  struct Case {
    double x, y;
    int tx, ty;
  } cases[] = {{50, 50, 157, 50}, {50, 50, 50, 3}, {10, 20, 97, 133}, {40, 40, 40, 40}};
  for (const Case& c : cases) {
    auto* s = Place(c.x, c.y);
    rec_->SlideTo(s, c.tx, c.ty, 10.7, 0, 0, nullptr);
    Run(1500);
    EXPECT_EQ(s->GetX(), c.tx);
    EXPECT_EQ(s->GetY(), c.ty);
  }
  EXPECT_EQ(objects_->GetActionCount(), 0u);
}

// Speed starts at 0 and grows by 5 before each move, up to 12. The moves are therefore 5, 10, 12
// and 12, which add up to 5, 15, 27 and 39.
TEST_F(ActionSteps, SlideToAcceleratesUpToItsLimit) {
  auto* s = Place(0, 50);
  rec_->SlideTo(s, 1000, 50, 0, 5, 12, nullptr);
  std::vector<double> xs;
  for (int i = 0; i < 4; ++i) {
    Run(30);
    xs.push_back(s->GetX());
  }
  EXPECT_EQ(xs, (std::vector<double>{5, 15, 27, 39}));
}

// The count is of legs, not of round trips: 2 means once down from 1.0 to 0.0 and once back up.
// The first step shows the starting bound, and the last 1.0 is read in the round in which the
// event arrives.
TEST_F(ActionSteps, PulseOpacityBouncesBetweenItsBoundsCountTimes) {
  auto* s = Place(10, 10);
  s->SetOpacity(1.0);
  rec_->PulseOpacity(s, 0.5, 2, 0, 1.0, 0.0, Ev(1));
  std::vector<double> seen;
  // The limit of 12 rounds keeps a pulse that never ends from hanging the test.
  for (int i = 0; i < 12 && rec_->Handled().empty(); ++i) {
    Run(30);
    seen.push_back(s->GetOpacity());
  }
  EXPECT_EQ(seen, (std::vector<double>{1.0, 0.5, 0.0, 0.5, 1.0, 1.0}));
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1}));
}

// A step of 10 goes 10, 20, 30, 40 and is then cut to 45. With a step of 0.5 the action does not
// end even at a target as near as 3: its event never comes and it stays in the action count.
TEST_F(ActionSteps, RotateToSettlesOnTheTargetUnlessTheStepIsBelowOne) {
  auto* a = Place(10, 10);
  auto* b = Place(30, 10);
  rec_->RotateTo(a, 10, 45, 0, Ev(1));
  rec_->RotateTo(b, 0.5, 3, 0, Ev(2));
  Run(1000);
  EXPECT_DOUBLE_EQ(a->GetAngle(), 45.0);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(objects_->GetActionCount(), 1u);
}

TEST_F(ActionSteps, ResizeToStepsWithoutPassingAndPutsBackForeignChanges) {
  auto* s = Place(50, 50, 10, 10);
  rec_->ResizeTo(s, 10, 10, 30, 4, 8, 4, Ev(1));
  Run(30);
  EXPECT_EQ(s->GetWidth(), 18);
  EXPECT_EQ(s->GetHeight(), 6);
  // Resizing from outside costs the action one step: it first restores the 18 x 6 it had set. The
  // step after that goes on to 26 wide, while the height stops at 4 instead of falling to 2.
  s->Resize(99, 99);
  Run(30);
  EXPECT_EQ(s->GetWidth(), 18);  // put back, not stepped
  EXPECT_EQ(s->GetHeight(), 6);
  Run(30);
  EXPECT_EQ(s->GetWidth(), 26);
  EXPECT_EQ(s->GetHeight(), 4);
  Run(100);
  EXPECT_EQ(s->GetWidth(), 30);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1}));
}

// The group keeps the order: hiding is done in the first step, while the object can still be
// found, and destruction follows later. The id is saved up front because the pointer is dead by
// then.
TEST_F(ActionSteps, SetVisibleLaterAndDestroyLater) {
  auto* s = Place(10, 10);
  const uint32_t id = s->GetId();
  rec_->BeginGroup();
  rec_->SetVisibleLater(s, false, nullptr);
  rec_->NextGroup();
  rec_->DestroyLater(s, Ev(4));
  rec_->EndGroup();
  Step();
  EXPECT_FALSE(s->IsVisible());
  EXPECT_NE(objects_->FindObjectById(id), nullptr);
  Run(100);
  EXPECT_EQ(objects_->FindObjectById(id), nullptr);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{4}));
}

TEST_F(ActionSteps, DestroyObjectNowOrOnTheNextTick) {
  auto* a = Place(10, 10);
  auto* b = Place(30, 10);
  const uint32_t ida = a->GetId();
  const uint32_t idb = b->GetId();
  rec_->DestroyObject(a, false);
  EXPECT_EQ(objects_->FindObjectById(ida), nullptr);
  // A deferred destroy hides the object at once but leaves it findable until the tick, so pointers
  // to it stay good until then.
  rec_->DestroyObject(b, true);
  ASSERT_EQ(objects_->FindObjectById(idb), b);
  EXPECT_FALSE(b->IsVisible());
  Run(50);
  EXPECT_EQ(objects_->FindObjectById(idb), nullptr);
  rec_->DestroyObject(nullptr, true);
}

// The block begins with the address of the string to fill, followed by zero-terminated text. The
// copy made by CallLater holds the same address, so that string must outlive the action.
void Collect(void* data) {
  auto* out = *static_cast<std::string**>(data);
  out->append(static_cast<char*>(data) + sizeof(void*));
}

TEST_F(ActionSteps, CallLaterCopiesItsDataAndRefusesBlocksOverTheLimit) {
  std::string got;
  uint8_t block[EngineObject::kCallLaterLimit + 1] = {};
  std::string* target = &got;
  std::memcpy(block, &target, sizeof target);
  std::memcpy(block + sizeof target, "abc", 4);
  // One byte over the limit is refused and must not run later either, or the result would be
  // "abcabc".
  EXPECT_EQ(rec_->CallLater(Collect, block, sizeof block), 0u);
  EXPECT_NE(rec_->CallLater(Collect, block, EngineObject::kCallLaterLimit), 0u);
  std::memcpy(block + sizeof target, "xyz", 4);  // the action keeps its own copy
  Run(50);
  EXPECT_EQ(got, "abc");
}

// The longest name accepted has 31 characters; 32 are refused, and so is a null name.
TEST_F(ActionSteps, PlaySoundLaterRefusesLongNames) {
  EXPECT_EQ(rec_->PlaySoundLater(std::string(32, 'a').c_str(), 1, nullptr), 0u);
  EXPECT_NE(rec_->PlaySoundLater(std::string(31, 'a').c_str(), 1, nullptr), 0u);
  EXPECT_EQ(rec_->PlaySoundLater(nullptr, 1, nullptr), 0u);
  Run(50);  // no music module: the step does nothing and ends
  EXPECT_EQ(objects_->GetActionCount(), 0u);
}

// A picture of four frames of 100 ms each.
class Frames : public ActionScene {
 protected:
  void SetUp() override {
    ActionScene::SetUp();
    MakeImage(&image_, 4);
    MakeImage(&other_, 1);
    pic_ = Place<PictureEntity>(100, 100, 40, 20);
    pic_->SetImage(&Ref(&image_), false);
  }
  static void MakeImage(ImageData* img, int frames) {
    img->serial = 5;
    // Must match the serial in the reference, which Ref copies. A later change here makes the
    // reference stale.
    img->width = 4;
    img->height = 2;
    img->frameCount = static_cast<uint16_t>(frames);
    img->byteSize = 4 * 2 * 4 * frames;
    img->pixels = std::make_unique<uint8_t[]>(img->byteSize);
    img->delays = std::make_unique<uint32_t[]>(frames);
    for (int i = 0; i < frames; ++i) img->delays[i] = 100;
  }
  // Refills the one shared ref_, so a returned reference describes its image only until the next
  // call.
  const ImageRef& Ref(ImageData* img) {
    ref_ = ImageRef();
    ref_.serial = img->serial;
    ref_.image = img;
    ref_.width = 40;
    ref_.height = 20;
    return ref_;
  }
  ImageData image_;
  ImageData other_;
  ImageRef ref_;
  PictureEntity* pic_ = nullptr;
};

TEST_F(Frames, EveryModeEndsOnItsFrame) {
  struct Case {
    uint32_t mode;
    int32_t value;
    uint32_t startFrame;
    int endFrame;
    uint64_t minMs;  // not done before this
  } cases[] = {
      {0, 1, 1, 0, 400},                      // one cycle from frame 1 ends on the frame before it
      {1, 2, 0, 2, 200},                      // two frames' worth of time, the frame left as it is
      {2, 250, 0, 2, 250},                    // shows frame value (mod the count) at the end
      {3, 3, 0, 3, 0},     {4, 2, 0, 2, 30},  // two NextFrame steps
  };
  for (const Case& c : cases) {
    pic_->SetFrame(0);
    // Clears the events of the case before, so that HandledAt(1) gives the time of this one.
    rec_->seen.clear();
    const uint64_t t0 = core_.Now();
    // In mode 0 the cycle from frame 1 shows 1, 2, 3 and 0, 4 x 100 ms, and stops on 0. In mode 2
    // the value 250 serves both as the time in ms and as the frame, 250 mod 4 = 2.
    rec_->PlayFrames(pic_, c.mode, c.value, c.startFrame, 30, Ev(1));
    Run(1000);
    ASSERT_EQ(rec_->Handled().size(), 1u) << "mode " << c.mode;
    EXPECT_EQ(pic_->GetFrame(), c.endFrame) << "mode " << c.mode;
    EXPECT_GE(rec_->HandledAt(1), t0 + c.minMs) << "mode " << c.mode;
  }
}

TEST_F(Frames, EndlessCyclesStopWhenThePictureIsReplaced) {
  rec_->PlayFrames(pic_, 0, -1, 0, 30, Ev(1));
  Run(1000);
  EXPECT_TRUE(rec_->Handled().empty());
  // The reference still carries serial 5, so it no longer matches. Even an endless action then
  // ends, and it still sends its event.
  image_.serial = 6;  // the cache dropped the picture the holder refers to
  Run(50);
  EXPECT_EQ(rec_->Handled(), (std::vector<uint32_t>{1}));
}

// The width is 40 times the size of the cosine of the angle, which grows by 30 a step: 40, 34.6,
// 20, 0, 20, 34.6, rounded below. The face changes at 90 degrees, where the width is 0 and the
// swap cannot be seen.
TEST_F(Frames, FlipSqueezesAndShowsTheOtherFaceFromNinetyDegrees) {
  rec_->Flip(pic_, 30, 180, &Ref(&other_), 30, Ev(1));
  std::vector<int> widths;
  std::vector<bool> other;
  for (int i = 0; i < 10 && rec_->Handled().empty(); ++i) {
    Run(30);
    widths.push_back(static_cast<int>(pic_->GetWidth() + 0.5));
    ImageRef shown;
    other.push_back(pic_->GetImageRef(&shown)->image == &other_);
  }
  // The last step draws 150 degrees; the angle then reaches the total and the turn ends.
  EXPECT_EQ(widths, (std::vector<int>{40, 35, 20, 0, 20, 35}));
  EXPECT_EQ(other, (std::vector<bool>{false, false, false, true, true, true}));
}

}  // namespace
}  // namespace actiontest
