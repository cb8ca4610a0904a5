/*
 * Exercises how events reach entities: sent directly, posted through the queue, routed by
 * subscription, answered by the default handler or passed on to children. Listener copies each
 * event it handles into seen before the base handler runs, so delivery is judged by that vector. A
 * direct send is finished when the call returns, while a posted event needs a Step(). The tests of
 * the subscription list alone use a bare Entity without a scene.
 */
#include <cstring>

#include "tests/engine/objects_fixture.h"

namespace objtest {
namespace {

TEST_F(Scene, SendDeliversAtOnceOnlyWithATargetACodeAndAnAttachedSender) {
  Listener* sender = Place<Listener>(10, 10);
  Listener* receiver = Place<Listener>(50, 50);
  EngineEvent ev;
  // The 7 is Listener's answer, so SendEvent hands back whatever the receiver's handler returns.
  EXPECT_EQ(sender->SendEvent(MakeEvent(&ev, receiver->GetId(), 80000001, 1, 2)), 7);
  ASSERT_EQ(receiver->seen.size(), 1u);
  EXPECT_EQ(receiver->seen[0].wparam, 1u);
  EXPECT_EQ(sender->SendEvent(MakeEvent(&ev, 0, 80000001, 0, 0)), 0);
  EXPECT_EQ(sender->SendEvent(MakeEvent(&ev, receiver->GetId(), 0, 0, 0)), 0);
  EXPECT_EQ(sender->SendEvent(MakeEvent(&ev, 9999, 80000001, 0, 0)), 0);  // nobody has the id
  // Never registered with an object module, so it has no route to the receiver even with a valid
  // target and code.
  Entity loose;
  EXPECT_EQ(loose.SendEvent(MakeEvent(&ev, receiver->GetId(), 80000001, 0, 0)), 0);
  EXPECT_EQ(loose.PostEvent(&ev), 0);
  EXPECT_EQ(receiver->seen.size(), 1u);
}

TEST_F(Scene, PostedEventsArriveOnTheNextTickAndVanishWithTheirReceiver) {
  Listener* sender = Place<Listener>(10, 10);
  Listener* receiver = Place<Listener>(50, 50);
  Listener* doomed = Place<Listener>(90, 90);
  EngineEvent ev;
  EXPECT_NE(sender->PostEvent(MakeEvent(&ev, receiver->GetId(), 80000002, 5, 0)), 0);
  EXPECT_NE(sender->PostEvent(MakeEvent(&ev, doomed->GetId(), 80000002, 6, 0)), 0);
  // A zero target is refused at once, which leaves two copies outstanding for the pool check
  // below.
  EXPECT_EQ(sender->PostEvent(MakeEvent(&ev, 0, 80000002, 6, 0)), 0);
  ev.wparam = 99;  // only the words were copied
  EXPECT_TRUE(receiver->seen.empty());
  const uint32_t poolFree = objects_->EventPool()->FreeBytes();
  // Removed while its event is still queued: the tick must drop that event and still return its
  // copy to the pool.
  objects_->RemoveObject(doomed->GetId());
  Step();
  ASSERT_EQ(receiver->seen.size(), 1u);
  EXPECT_EQ(receiver->seen[0].wparam, 5u);
  EXPECT_EQ(objects_->EventPool()->FreeBytes(), poolFree + 2 * sizeof(EngineEvent));  // copies back
}

TEST(Subscriptions, DuplicatesByTargetAndCodeAreKeptOnce) {
  Entity e;
  e.Subscribe(80000050, {5, 80000001, 0, 0});
  e.Subscribe(80000050, {5, 80000001, 9, 9});  // wparam and lparam are not compared
  e.Subscribe(80000050, {5, 80000002, 0, 0});
  e.Subscribe(80000050, {6, 80000001, 0, 0});
  // Left are (5, 80000001), (5, 80000002) and (6, 80000001); a change in either half of the key
  // makes a new entry.
  EXPECT_EQ(e.Subscriptions().size(), 3u);
  EXPECT_FALSE(e.IsEnabled());  // not an input code
  EXPECT_EQ(e.FindSubscription(80000050)->code, 80000001u);
  EXPECT_EQ(e.FindSubscription(80000051), nullptr);
}

TEST(Subscriptions, CursorWalksEverySubscriptionOfACode) {
  Entity e;
  e.SubscribeEvent(kInputLDown, 1, 100, 0, 0);
  e.SubscribeEvent(kInputLUp, 1, 200, 0, 0);
  e.SubscribeEvent(kInputLDown, 2, 300, 0, 0);
  int cursor = 0;
  // The cursor is the index where the next search starts. The first match is entry 0, leaving 1;
  // the second call passes the kInputLUp entry at 1, matches entry 2 and leaves 3, the end of the
  // list, so the third finds nothing.
  const EngineEvent* p = e.FindSubscriptionAt(kInputLDown, &cursor);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->code, 100u);
  EXPECT_EQ(cursor, 1);
  p = e.FindSubscriptionAt(kInputLDown, &cursor);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->code, 300u);
  EXPECT_EQ(cursor, 3);
  EXPECT_EQ(e.FindSubscriptionAt(kInputLDown, &cursor), nullptr);
}

TEST_F(Scene, InputSubscriptionsEnableTheEntityAndReachItsBodies) {
  Entity* control = Place<Entity>(50, 50);
  Entity* body = Place<Entity>(50, 50);
  Entity* bodyOfBody = Place<Entity>(50, 50);
  Entity* plain = Place<Entity>(50, 50);
  control->AddChild(body, LINK_BODY);
  body->AddChild(bodyOfBody, LINK_BODY);
  control->AddChild(plain, LINK_MOVE);
  // Subscribing copies the entry down the LINK_BODY chain, through body to bodyOfBody, and keeps
  // target 77 in each copy. The LINK_MOVE child gets none.
  control->SubscribeEvent(kInputLDown, 77, 80000001, 0, 0);
  for (Entity* e : {control, body, bodyOfBody}) {
    EXPECT_TRUE(e->IsEnabled());
    const EngineEvent* p = e->FindSubscription(kInputLDown);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->target, 77u);  // input on a body goes to the subscriber's target
  }
  EXPECT_FALSE(plain->IsEnabled());
  EXPECT_EQ(plain->FindSubscription(kInputLDown), nullptr);
  control->Unsubscribe(kInputLDown);
  EXPECT_EQ(control->FindSubscription(kInputLDown), nullptr);
  EXPECT_NE(body->FindSubscription(kInputLDown), nullptr);  // copies stay
}

TEST_F(Scene, DefaultHandlerMovesShowsHidesAndFreesNotices) {
  Entity* e = Place<Entity>(50, 50);
  EngineEvent ev;
  InputState input;
  input.dx = 3;
  input.dy = -2;
  EXPECT_EQ(e->HandleEvent(
                MakeEvent(&ev, e->GetId(), kEventDragStep, 0, reinterpret_cast<uintptr_t>(&input))),
            1);
  EXPECT_EQ(e->GetX(), 53);
  EXPECT_EQ(e->GetY(), 48);
  // The raw drag code is accepted but moves nothing; the shift by dx and dy above came from
  // kEventDragStep with an InputState in lparam.
  EXPECT_EQ(e->HandleEvent(MakeEvent(&ev, e->GetId(), kInputLDrag, 0, 0)), 1);
  EXPECT_EQ(e->GetX(), 53);
  EXPECT_EQ(e->HandleEvent(MakeEvent(&ev, e->GetId(), kEventHide, 0, 0)), 1);
  EXPECT_FALSE(e->IsVisible());
  EXPECT_EQ(objects_->RenderIndexOf(e->GetId()), -1);  // refreshed: out of the render list
  EXPECT_EQ(e->HandleEvent(MakeEvent(&ev, e->GetId(), kEventShow, 0, 0)), 1);
  EXPECT_TRUE(e->IsVisible());
  EXPECT_NE(objects_->RenderIndexOf(e->GetId()), -1);
  for (uint32_t code : {kEventNotice, kEventNoticeFree}) {
    // The handler takes ownership of the text passed in wparam, so it has to come from new[] and
    // must not be used after the call.
    char* text = new char[8];
    std::strcpy(text, "notice");
    // The sanitizer build reports a leak if the handler does not free it.
    EXPECT_EQ(
        e->HandleEvent(MakeEvent(&ev, e->GetId(), code, reinterpret_cast<uintptr_t>(text), 0)), 1);
  }
  EXPECT_EQ(e->HandleEvent(MakeEvent(&ev, e->GetId(), 80009999, 0, 0)), 1);
}

TEST_F(Scene, DragSubscribesItsOwnEventsAndStopsOnlyTheMoves) {
  Entity* e = Place<Entity>(50, 50);
  e->EnableDrag(true);
  ASSERT_NE(e->FindSubscription(kInputLDrag), nullptr);
  // The entity is its own target: a raw drag comes back to it as kEventDragStep, which the default
  // handler turns into a move.
  EXPECT_EQ(e->FindSubscription(kInputLDrag)->code, kEventDragStep);
  EXPECT_EQ(e->FindSubscription(kInputLDrag)->target, e->GetId());
  EXPECT_TRUE(e->IsEnabled());
  e->EnableDrag(false);
  EXPECT_EQ(e->FindSubscription(kInputLDrag), nullptr);
  EXPECT_NE(e->FindSubscription(kInputLDown), nullptr);
  EXPECT_NE(e->FindSubscription(kInputLUp), nullptr);
}

class FakeCursor : public CursorHost {
 public:
  Rect GetCursorClip() override { return clip; }
  void SetCursorClip(const Rect& r) override { clip = r; }
  // An origin away from (0, 0), so that a clip left in client coordinates would show.
  void GetClientOrigin(int32_t* x, int32_t* y) override {
    *x = 100;
    *y = 200;
  }
  Rect clip{0, 0, 1920, 1080};
};

TEST_F(Scene, ClippedDragHoldsTheCursorInsideTheRectUntilRelease) {
  FakeCursor cursor;
  SetCursorHost(&cursor);
  Entity* e = Place<Entity>(50, 50);
  EngineEvent ev;
  e->HandleEvent(MakeEvent(&ev, e->GetId(), kInputLDown, 0, 0));
  EXPECT_EQ(cursor.clip, (Rect{0, 0, 1920, 1080}));  // no clip styles: nothing
  e->SetRect(10, 20, 30, 40);
  e->AddStyle(STYLE_DRAG_CLIP);
  e->HandleEvent(MakeEvent(&ev, e->GetId(), kInputLDown, 0, 0));
  // Client to screen: 10 + 100, 20 + 200, 30 + 100, 40 + 200.
  EXPECT_EQ(cursor.clip, (Rect{110, 220, 130, 240}));
  e->HandleEvent(MakeEvent(&ev, e->GetId(), kInputLUp, 0, 0));
  EXPECT_EQ(cursor.clip, (Rect{0, 0, 1920, 1080}));
  // The host is a local, so the pointer is withdrawn before cursor goes out of scope.
  SetCursorHost(nullptr);
}

TEST_F(Scene, BroadcastReachesOnlyEventLinkedChildren) {
  Listener* parent = Place<Listener>(10, 10);
  Listener* a = Place<Listener>(10, 10);
  Listener* b = Place<Listener>(10, 10);
  parent->AddChild(a, LINK_EVENTS);
  parent->AddChild(b, LINK_MOVE);
  EngineEvent ev;
  parent->BroadcastEvent(MakeEvent(&ev, parent->GetId(), 80000003, 0, 0));
  EXPECT_EQ(a->seen.size(), 1u);
  EXPECT_TRUE(b->seen.empty());
}

}  // namespace
}  // namespace objtest
