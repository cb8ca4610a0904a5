/*
 * Exercises the object registry, the render list, the dirty rectangles, hit testing and the
 * messages the object module takes. Changes to a sprite reach the render list and the dirty area
 * through Refresh(), and Step() then turns the dirty area into a draw list, which the fake paint
 * module keeps for inspection. Tests that look at a single change first empty what came before,
 * with RedrawAll() for the dirty rectangles or by clearing the kept lists.
 */
#include <string>

#include "tests/engine/objects_fixture.h"

namespace objtest {
namespace {

class Created : public Entity {
 public:
  // Runs during registration; recording the id here shows that it is already assigned when
  // OnCreate is called.
  void OnCreate() override { createdWithId = GetId(); }
  uint32_t createdWithId = 0;
};

TEST_F(Scene, RegistrationGivesIdsDepthsAndOnCreate) {
  Created* a = objects_->Add(std::make_unique<Created>());
  Created* b = objects_->Add(std::make_unique<Created>());
  EXPECT_EQ(a->GetId(), 1u);
  EXPECT_EQ(b->GetId(), 2u);
  EXPECT_EQ(a->createdWithId, 1u);
  // The starting depth is the id minus 10000: -9999 for id 1 and -9998 for id 2, so within a layer
  // a later object starts above an earlier one.
  EXPECT_EQ(a->GetZ(), 1.0 - 10000.0);
  EXPECT_EQ(b->GetZ(), 2.0 - 10000.0);
  EXPECT_EQ(a->GetCore(), &core_);
  EXPECT_EQ(a->GetObjectModule(), objects_);
  EXPECT_EQ(objects_->GetObjectCount(), 2u);
  objects_->RemoveObject(1);
  objects_->RemoveObject(1);                                          // unknown now: nothing
  EXPECT_EQ(objects_->Add(std::make_unique<Entity>())->GetId(), 3u);  // ids are never reused
}

TEST_F(Scene, LookupsByNameIdAndFocus) {
  Entity* root = Place<Entity>(10, 10);
  Entity* mid = Place<Entity>(10, 10);
  Entity* leaf = Place<Entity>(10, 10);
  Entity* twin = Place<Entity>(10, 10);
  root->AddChild(mid, 0);
  mid->AddChild(leaf, 0);
  leaf->SetName("按钮");
  twin->SetName("按钮");
  EXPECT_EQ(objects_->FindObjectByName("按钮"), leaf);  // the first registered
  EXPECT_EQ(objects_->FindObjectByName("按"), nullptr);
  EXPECT_EQ(objects_->FindObjectByName(nullptr), nullptr);
  // The search climbs from the given object through its parents and stops at the nearest focusable
  // one; 0 means that none was found or that the id is unknown.
  EXPECT_EQ(objects_->FindFocusable(leaf->GetId()), 0u);
  root->SetFocusable(true);
  EXPECT_EQ(objects_->FindFocusable(leaf->GetId()), root->GetId());
  mid->SetFocusable(true);
  EXPECT_EQ(objects_->FindFocusable(leaf->GetId()), mid->GetId());
  EXPECT_EQ(objects_->FindFocusable(999), 0u);
}

TEST_F(Scene, DrawListsFollowLayerThenDepthThenId) {
  Sprite* top = Place(100, 100);
  Sprite* low = Place(110, 100);
  Sprite* mid1 = Place(120, 100);
  Sprite* mid2 = Place(130, 100);
  Entity* plain = Place<Entity>(140, 100);  // no picture: listed but never drawn
  top->SetLayer(2);
  low->SetZ(-50000);
  mid1->SetZ(5);
  mid2->SetZ(5);  // same z: the later id draws above
  for (Entity* e : {static_cast<Entity*>(top), static_cast<Entity*>(low),
                    static_cast<Entity*>(mid1), static_cast<Entity*>(mid2), plain}) {
    e->Refresh();
  }
  EXPECT_TRUE(objects_->IsRenderOrderValid());
  // Five objects are listed: low at -50000, plain at its starting depth of 5 - 10000 = -9995,
  // mid1, mid2, then top, whose layer 2 outranks the depths of the others. The draw list below
  // keeps this order without plain.
  EXPECT_EQ(objects_->RenderIndexOf(low->GetId()), 0);
  EXPECT_EQ(objects_->RenderIndexOf(top->GetId()), 4);
  EXPECT_EQ(objects_->RenderIndexOf(4242), -1);
  Step();
  ASSERT_EQ(paint_->lists.size(), 1u);
  EXPECT_EQ(DrawnX(), (std::vector<double>{110, 120, 130, 100}));
  const DrawList& list = *paint_->lists.back();
  EXPECT_EQ(list.centreX, 200);
  EXPECT_EQ(list.centreY, 150);
  EXPECT_FALSE(list.rects.empty());
  Step();  // nothing dirty: no list
  EXPECT_EQ(paint_->lists.size(), 1u);
}

TEST_F(Scene, EqualDepthsFallBackToTheIdWhateverTheirSign) {
  Sprite* first = Place(100, 100);
  Sprite* second = Place(100, 100);
  DrawState st = second->State();
  st.z = -0.0;  // arithmetic never gives -0 here, a state copy can
  second->SetState(&st);
  first->SetZ(0.0);
  // The second sprite is refreshed before the first, so a tie settled by order of filing instead
  // of by id would come out reversed.
  second->Refresh();
  first->Refresh();
  EXPECT_LT(objects_->RenderIndexOf(first->GetId()), objects_->RenderIndexOf(second->GetId()));
}

TEST_F(Scene, RecordsAreViewRelativeAndOnlyWhereDirty) {
  Sprite* left = Place(20, 20);
  Sprite* right = Place(300, 200);
  Step();
  paint_->lists.clear();
  left->MoveBy(2, 0);
  left->Refresh();
  Step();
  ASSERT_EQ(paint_->lists.size(), 1u);
  EXPECT_EQ(DrawnX(), std::vector<double>{22});  // the right sprite is untouched
  objects_->SetViewCentre(210, 160);             // the view moves 10 right and down
  Step();
  const DrawList& list = *paint_->lists.back();
  // A moved view redraws both sprites without a Refresh(). Its corner is now (10, 10), so left at
  // (22, 20) becomes (12, 10) and right's x becomes 290; the 10 x 10 box round (12, 10) runs from
  // (7, 5) to (17, 15).
  ASSERT_EQ(list.RecordCount(), 2u);
  EXPECT_EQ(list.first->state.x, 12);
  EXPECT_EQ(list.first->state.y, 10);
  EXPECT_EQ(list.first->next->state.x, 290);
  // Relisting marked each listed object's place, moved into view coordinates.
  EXPECT_EQ(list.rects.front(), (Rect{7, 5, 17, 15}));
  (void)right;
}

TEST_F(Scene, HiddenUnpickableAndOutsideObjectsAreNotListed) {
  Sprite* s = Place(50, 50);
  EXPECT_EQ(objects_->RenderCount(), 1u);
  s->Hide();
  s->Refresh();
  EXPECT_EQ(objects_->RenderCount(), 0u);
  s->Show();
  s->SetPickable(false);  // refreshes by itself
  EXPECT_EQ(objects_->RenderCount(), 0u);
  s->SetPickable(true);
  EXPECT_EQ(objects_->RenderCount(), 1u);
  s->MoveTo(1000, 1000);
  s->Refresh();
  EXPECT_EQ(objects_->RenderCount(), 0u);
}

TEST_F(Scene, NothingRendersWhileMinimisedAndTheDirtyAreaWaits) {
  Place(50, 50);
  objects_->SetMinimised(true);
  Step();
  EXPECT_TRUE(paint_->lists.empty());
  EXPECT_FALSE(objects_->DirtyRects().empty());
  objects_->SetMinimised(false);
  Step();
  ASSERT_EQ(paint_->lists.size(), 1u);
  EXPECT_EQ(paint_->lists[0]->RecordCount(), 1u);
  EXPECT_TRUE(objects_->DirtyRects().empty());
}

TEST_F(Scene, FullRedrawDrawsEverythingInOneViewRectangle) {
  Place(20, 20);
  Place(300, 200);
  Step();
  objects_->SetFullRedraw(true);
  // This pixel touches neither sprite, whose boxes start at (15, 15) and (295, 195), so both
  // records come from the full redraw.
  objects_->AddDirty({0, 0, 1, 1});
  Step();
  const DrawList& list = *paint_->lists.back();
  EXPECT_EQ(list.RecordCount(), 2u);
  ASSERT_EQ(list.rects.size(), 1u);
  EXPECT_EQ(list.rects[0], (Rect{0, 0, 400, 300}));
}

TEST_F(Scene, DirtyRectanglesMerge) {
  struct Case {
    const char* what;
    Rect first;
    Rect added;
    std::vector<Rect> after;
  };
  // Rectangles sharing a column or row span merge even across a gap: rows 10..20 and 40..50 become
  // 10..50. Partly overlapping ones with different spans stay separate, so the list can cover a
  // pixel twice.
  const Case cases[] = {
      {"inside an existing one", {10, 10, 50, 50}, {20, 20, 30, 30}, {{10, 10, 50, 50}}},
      {"covering an existing one", {20, 20, 30, 30}, {10, 10, 50, 50}, {{10, 10, 50, 50}}},
      {"same column span", {10, 10, 20, 20}, {10, 40, 20, 50}, {{10, 10, 20, 50}}},
      {"same row span", {10, 10, 20, 20}, {40, 10, 50, 20}, {{10, 10, 50, 20}}},
      {"anything else", {10, 10, 20, 20}, {15, 15, 25, 25}, {{10, 10, 20, 20}, {15, 15, 25, 25}}},
      // A later rectangle is not clipped to the view; the first one is.
      {"appended unclipped",
       {-10, -10, 5, 5},
       {390, 290, 420, 320},
       {{0, 0, 5, 5}, {390, 290, 420, 320}}},
      {"outside the view", {10, 10, 20, 20}, {500, 500, 510, 510}, {{10, 10, 20, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects_->RedrawAll();  // empties the list
    ASSERT_TRUE(objects_->DirtyRects().empty());
    objects_->AddDirty(c.first);
    objects_->AddDirty(c.added);
    EXPECT_EQ(objects_->DirtyRects(), c.after);
  }
}

TEST_F(Scene, MovingMarksTheOldAndTheNewPlace) {
  Sprite* s = Place(50, 50);  // box 45..55
  objects_->RedrawAll();
  s->MoveTo(150, 50);
  s->Refresh();
  EXPECT_EQ(objects_->DirtyRects(), (std::vector<Rect>{{45, 45, 155, 55}}));  // same rows: merged
  objects_->RedrawAll();
  s->SetOpacity(0.5);  // no geometry change: only the current place
  s->Refresh();
  EXPECT_EQ(objects_->DirtyRects(), (std::vector<Rect>{{145, 45, 155, 55}}));
}

TEST_F(Scene, TurnedBoxesAreDrawnOnlyWhereTheyReallyReach) {
  Sprite* s = Place(100, 100, 40, 40);
  s->Rotate(45);  // a diamond reaching 28 pixels from the centre
  s->Refresh();
  Step();
  paint_->lists.clear();
  struct Case {
    const char* what;
    Rect dirty;
    bool drawn;
  };
  // A point lies in the diamond when its x and y distances from (100, 100) add up to at most about
  // 28.3, half the diagonal of a 40-pixel square. The nearest corner of the second rectangle,
  // (124, 78), gives 24 + 22 = 46, although it is inside the upright square around the diamond.
  const Case cases[] = {
      {"the tip", {126, 98, 130, 102}, true},
      {"inside the square but off the diamond", {124, 74, 128, 78}, false},
      {"around the whole box", {0, 0, 300, 300}, true},
      {"wholly inside the diamond", {98, 98, 102, 102}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects_->AddDirty(c.dirty);
    Step();
    ASSERT_FALSE(paint_->lists.empty());
    // The kept lists pile up across the cases, so the second case's 0 also shows that a dirty area
    // meeting no picture still sends a new list, one without records.
    EXPECT_EQ(paint_->lists.back()->RecordCount(), c.drawn ? 1u : 0u);
  }
}

TEST_F(Scene, HitTestTakesTheHighestLayerThenTheFirstOfTheHighestDepth) {
  Sprite* a = Place(50, 50);
  Sprite* b = Place(50, 50);
  Sprite* other = Place(200, 200);
  for (Sprite* s : {a, b}) {
    s->SetZ(10);
    s->SetEnabled(true);
    s->Refresh();
  }
  EXPECT_EQ(objects_->HitTest(50, 50), a);          // a tie keeps the one met first
  EXPECT_EQ(objects_->HitTest(200, 200), nullptr);  // not enabled
  other->SetEnabled(true);
  EXPECT_EQ(objects_->HitTest(200, 200), other);
  b->SetLayer(1);
  b->SetZ(-999999999);  // a higher layer wins whatever its depth
  b->Refresh();
  EXPECT_EQ(objects_->HitTest(50, 50), b);
  b->AddStyle(STYLE_HAS_BODY);  // its body takes the input, never the control itself
  EXPECT_EQ(objects_->HitTest(50, 50), a);
  // Object a has depth 10, which is not above a floor of 10, and b is still ruled out by its
  // style.
  objects_->SetHitTestFloor(10);  // layer 0 must lie above the floor
  EXPECT_EQ(objects_->HitTest(50, 50), nullptr);
  a->Hide();
  a->Refresh();
  // The floor goes back to its default so that hiding is the only change since a was last hit.
  objects_->SetHitTestFloor(ObjectModule::kDefaultHitTestFloor);
  EXPECT_EQ(objects_->HitTest(50, 50), nullptr);  // hidden objects are never hit
}

TEST_F(Scene, DeferredRemovalByIdFindsNothingTheSecondTime) {
  Entity* e = Place<Entity>(50, 50);
  // Kept by value because e dangles once the tick has removed the object. The messages carry the
  // id too, so the second one can look it up and find nothing.
  const uint32_t id = e->GetId();
  e->Hide();
  core_.PostEvent(kObjectModuleId, kMsgRemoveObject, id, 0);
  core_.PostEvent(kObjectModuleId, kMsgRemoveObject, id, 0);
  Step();
  EXPECT_EQ(objects_->FindObjectById(id), nullptr);
  EXPECT_EQ(objects_->GetObjectCount(), 0u);
}

int g_disposed = 0;
// Takes over the event and frees it, so the module must call this once and not delete the event as
// well.
void Dispose(uintptr_t, EngineEvent* ev, uintptr_t) {
  ++g_disposed;
  delete ev;
}

class FakeInputModule : public EngineModule {
 public:
  bool Load() override { return true; }
  bool Unload() override { return true; }
  bool OnTick() override {
    // Without this the posted kMsgInputEventDone would stay in the queue and returned would remain
    // empty.
    DrainQueue();
    return true;
  }
  uint32_t GetID() const override { return kInputModuleId; }
  const char* GetName() const override { return "InputModule"; }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t) override {
    if (code == kMsgInputEventDone) returned.push_back(reinterpret_cast<EngineEvent*>(w));
    return kEngineOk;
  }
  std::vector<EngineEvent*> returned;
};

TEST_F(Scene, HeapAndInputEventsAreHandedBack) {
  Listener* target = Place<Listener>(50, 50);
  auto* heap = new EngineEvent{target->GetId(), 80000010, 0, 0};
  // No disposer is passed, so the module owns the event from here and the test must not touch it
  // again.
  EXPECT_EQ(objects_->OnMessage(kMsgDeliverHeapEvent, reinterpret_cast<uintptr_t>(heap), 0), 0);
  g_disposed = 0;
  auto* kept = new EngineEvent{target->GetId(), 80000011, 0, 0};
  objects_->OnMessage(kMsgDeliverHeapEvent, reinterpret_cast<uintptr_t>(kept),
                      reinterpret_cast<uintptr_t>(&Dispose));
  EXPECT_EQ(g_disposed, 1);
  ASSERT_EQ(target->seen.size(), 2u);

  auto input = std::make_unique<FakeInputModule>();
  FakeInputModule* in = input.get();
  core_.LoadModule(std::move(input), true, true);
  // On the stack, so the module must hand it back by pointer and never delete it.
  EngineEvent pooled{target->GetId(), kInputLDown, 0, 0};
  core_.PostEvent(kObjectModuleId, kMsgDeliverInputEvent, reinterpret_cast<uintptr_t>(&pooled), 0);
  Step();
  EXPECT_EQ(target->seen.size(), 3u);
  // The hand-back goes through the input module's queue, so it is given a second tick to arrive.
  Step();
  ASSERT_EQ(in->returned.size(), 1u);
  EXPECT_EQ(in->returned[0], &pooled);
}

TEST_F(Scene, SendToTheObjectModuleIsCarriedOutButNotAnsweredAsHandled) {
  Entity* e = Place<Entity>(50, 50);
  // The removal happens inside the call, without a tick, yet the result is false: callers can't
  // read that as failure.
  EXPECT_FALSE(core_.SendModuleMessage(kObjectModuleId, kMsgRemoveObject, e->GetId(), 0));
  EXPECT_EQ(objects_->GetObjectCount(), 0u);
}

TEST_F(Scene, UnloadDestroysEveryObjectOnce) {
  Entity* parent = Place<Entity>(50, 50);
  Entity* child = Place<Entity>(50, 50);
  parent->AddChild(child, LINK_DESTROY);
  child->AddChild(parent, LINK_DESTROY);  // a cycle of destroy links must not matter
  Place<Entity>(60, 60);
  EXPECT_EQ(core_.UnloadModule(kObjectModuleId), kEngineOk);
  // The sanitizer build catches any double deletion here.
}

}  // namespace
}  // namespace objtest
