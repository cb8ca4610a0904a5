/*
 * Pins down how an entity keeps its geometry, visibility, layer and depth, and how changes to a
 * parent travel to its children. Each child entry carries link flags that decide which parent
 * operations reach it. Most tests use unregistered entities on the stack, whose ids are 0. The
 * Scene tests register entities with the object module, which owns them, because destruction,
 * owner lookup and stacking within a layer depend on it.
 */
#include <cmath>
#include <functional>

#include "tests/engine/objects_fixture.h"

namespace objtest {
namespace {

TEST(Entity, StartsHiddenFarAwayAndOpaque) {
  Entity e;
  EXPECT_FALSE(e.IsVisible());
  EXPECT_EQ(e.GetX(), -100000.0);
  EXPECT_EQ(e.GetY(), -100000.0);
  EXPECT_EQ(e.GetOpacity(), 1.0);
  EXPECT_EQ(e.GetLayer(), 0u);
  EXPECT_EQ(e.GetId(), 0u);
  EXPECT_FALSE(e.IsAttached());
  EXPECT_EQ(e.GetName(), nullptr);
  e.SetName("first");
  e.SetName("");
  e.SetName(nullptr);
  EXPECT_STREQ(e.GetName(), "first");
}

TEST(Entity, LayersAreCappedAndTheTopLayerReachesEveryDescendant) {
  Entity parent, child, grandchild, late;
  // A layer above the limit is stored as kMaxLayer; the top layer is reached through MakeTopLayer.
  parent.SetLayer(5000000);
  EXPECT_EQ(parent.GetLayer(), kMaxLayer);
  parent.AddChild(&child, 0);  // no link flags: the top layer goes down all the same
  child.AddChild(&grandchild, LINK_MOVE);
  parent.MakeTopLayer();
  for (Entity* e : {&parent, &child, &grandchild}) {
    EXPECT_EQ(e->GetLayer(), kTopLayer);
    EXPECT_TRUE(e->GetStyle() & STYLE_TOP_LAYER);
  }
  parent.AddChild(&late, 0);  // children added later join the top layer
  EXPECT_EQ(late.GetLayer(), kTopLayer);
}

TEST(Entity, AddChildCountsAndOnlyRelinksAnExistingChild) {
  Entity parent, other, a, b, c;
  // AddChild returns the new number of children, or 0 when nothing was added, as for null or the
  // parent itself.
  EXPECT_EQ(parent.AddChild(nullptr, 0), 0);
  EXPECT_EQ(parent.AddChild(&parent, 0), 0);
  EXPECT_EQ(parent.AddChild(&a, LINK_MOVE), 1);
  EXPECT_EQ(parent.AddChild(&b, 0), 2);
  // The new flags replace the old ones rather than adding to them: LINK_MOVE is gone afterwards.
  EXPECT_EQ(parent.AddChild(&a, LINK_Z), 0);
  EXPECT_EQ(parent.Children()[0].flags, LINK_Z);
  EXPECT_EQ(parent.AddChild(&c, 0), 3);
  // Adding to another parent moves the child out of the first one's list.
  EXPECT_EQ(other.AddChild(&b, 0), 1);
  EXPECT_EQ(b.GetParent(), &other);
  EXPECT_EQ(parent.Children().size(), 2u);
  parent.RemoveAllChildren();
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_TRUE(parent.Children().empty());
}

// Each parent operation reaches a child only through its own link bit.
TEST(Entity, ChildrenFollowOnlyTheOperationsTheirLinkNames) {
  // The operation runs on the parent, and followed then looks at the child to see whether it
  // arrived.
  struct Case {
    const char* what;
    uint32_t flag;
    std::function<void(Entity&)> op;
    std::function<bool(const Entity&)> followed;
  };
  const Case cases[] = {
      {"move", LINK_MOVE, [](Entity& p) { p.MoveBy(5, 7); },
       [](const Entity& c) { return c.GetX() == 5 && c.GetY() == 7; }},
      {"size", LINK_SIZE, [](Entity& p) { p.SetSize(30, 40); },
       [](const Entity& c) { return c.GetWidth() == 30 && c.GetHeight() == 40; }},
      {"scale", LINK_RESIZE, [](Entity& p) { p.ScaleSize(2, 3); },
       [](const Entity& c) { return c.GetWidth() == 20 && c.GetHeight() == 30; }},
      {"z", LINK_Z, [](Entity& p) { p.MoveZ(4); }, [](const Entity& c) { return c.GetZ() == 4; }},
      {"opacity", LINK_OPACITY, [](Entity& p) { p.SetOpacity(0.25); },
       [](const Entity& c) { return c.GetOpacity() == 0.25; }},
      {"enable", LINK_ENABLE, [](Entity& p) { p.SetEnabled(true); },
       [](const Entity& c) { return c.IsEnabled(); }},
      {"rect", LINK_RECT, [](Entity& p) { p.SetRect(1, 2, 3, 4); },
       [](const Entity& c) {
         // The style is tested first, so an entity without a clip rectangle counts as not having
         // followed.
         Rect r;
         return (c.GetStyle() & STYLE_RECT) && *c.GetRect(&r) == Rect{1, 2, 3, 4};
       }},
      {"rotate", LINK_ROTATE, [](Entity& p) { p.Rotate(30); },
       [](const Entity& c) { return c.GetAngle() == 30; }},
      {"show", LINK_ALWAYS_SHOW, [](Entity& p) { p.Show(); },
       [](const Entity& c) { return c.IsVisible(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With its own bit the child must follow; with the other bits it must not, which catches an
    // operation that looks at the wrong flag.
    for (bool linked : {true, false}) {
      Entity parent, child;
      // Entities start at -100000, so both are moved to the origin to let the move case compare
      // against 5 and 7.
      parent.MoveTo(0, 0);
      child.MoveTo(0, 0);
      child.SetSize(10, 10);
      parent.SetSize(10, 10);
      // Unlinked: every other bit (the show memory bits aside, which bring a child back too).
      const uint32_t others = ~c.flag & 0x1FFFFFu & ~(LINK_DESTROY | LINK_SHOW_HIDE | LINK_HIDDEN);
      parent.AddChild(&child, linked ? c.flag : others);
      c.op(parent);
      EXPECT_EQ(c.followed(child), linked);
    }
  }
}

TEST(Entity, DepthIsCappedButChildrenMoveByTheFullStep) {
  Entity parent, child;
  parent.AddChild(&child, LINK_Z);
  // A step of 10 takes the parent only 4 up to the cap, but the child still moves by 10.
  parent.SetZ(kMaxZ - 4);
  child.SetZ(0);
  parent.MoveZ(10);
  EXPECT_EQ(parent.GetZ(), kMaxZ);
  EXPECT_EQ(child.GetZ(), 10.0);
  // The value just above an entity is not capped, so something can still be placed over one at
  // kMaxZ.
  EXPECT_NEAR(parent.GetZAbove(), kMaxZ + 0.0000001, 1e-9);
}

TEST(Entity, ShowBringsBackOnlyWhatTheParentHid) {
  Entity parent, a, b, c, d;
  parent.AddChild(&a, LINK_SHOW_HIDE);
  parent.AddChild(&b, LINK_SHOW_HIDE);
  parent.AddChild(&c, LINK_ALWAYS_HIDE);
  parent.AddChild(&d, LINK_ALWAYS_SHOW);
  parent.Show();
  a.Show();
  c.Show();
  // This child is hidden on its own, yet the parent's Show brings it back, because
  // LINK_ALWAYS_SHOW does not depend on who hid it.
  d.Hide();
  parent.Hide();
  EXPECT_FALSE(a.IsVisible());
  EXPECT_FALSE(c.IsVisible());
  EXPECT_TRUE(parent.GetLinkFlags(0) & LINK_HIDDEN);  // all unregistered: the first is a
  parent.Show();
  EXPECT_TRUE(a.IsVisible());
  EXPECT_FALSE(b.IsVisible());  // hidden on its own before: stays hidden
  EXPECT_FALSE(c.IsVisible());  // only ever hidden by the parent
  EXPECT_TRUE(d.IsVisible());
  // Show also clears the memory bit, so it does not carry over to a later hide and show.
  EXPECT_FALSE(parent.Children()[0].flags & LINK_HIDDEN);
}

TEST(Entity, ResizeScalesLinkedChildrenOrPassesTheSizeOn) {
  Entity sized, empty, c1, c2, unlinked;
  sized.SetSize(100, 50);
  c1.SetSize(10, 10);
  sized.AddChild(&c1, LINK_RESIZE);
  sized.AddChild(&unlinked, LINK_SIZE);
  // The factors come from the old size: 200 / 100 and 100 / 50 are both 2, so the 10 x 10 child
  // becomes 20 x 20. LINK_SIZE does not react to Resize.
  sized.Resize(200, 100);
  EXPECT_EQ(c1.GetWidth(), 20);
  EXPECT_EQ(c1.GetHeight(), 20);
  EXPECT_EQ(unlinked.GetWidth(), 0);
  EXPECT_EQ(sized.GetWidth(), 200);

  c2.SetSize(10, 10);
  empty.AddChild(&c2, LINK_RESIZE);
  empty.Resize(200, 100);  // no old size to scale from
  EXPECT_EQ(c2.GetWidth(), 200);
  EXPECT_EQ(c2.GetHeight(), 100);
  // A negative width is stored as 0.
  empty.Resize(-5, 30);
  EXPECT_EQ(empty.GetWidth(), 0);
  EXPECT_EQ(c2.GetWidth(), 0);  // 200 x 100 scaled by 0 and 0.3
  EXPECT_EQ(c2.GetHeight(), 30);
}

TEST(Entity, RotationTurnsLinkedChildrenAboutTheParentCentre) {
  Entity parent, child;
  parent.MoveTo(100, 100);
  child.MoveTo(150, 100);
  parent.AddChild(&child, LINK_ROTATE);
  // The child sits 50 to the right of the parent and ends 50 above it, at (100, 50), turned by the
  // same angle.
  parent.Rotate(90);
  EXPECT_EQ(parent.GetAngle(), 90);
  EXPECT_NEAR(child.GetX(), 100, 0.01);
  EXPECT_NEAR(child.GetY(), 50, 0.01);  // counter-clockwise on the screen: upwards
  EXPECT_EQ(child.GetAngle(), 90);
  // Setting the angle it already has must not turn the child a second time.
  parent.SetAngle(90);  // no change
  EXPECT_NEAR(child.GetY(), 50, 0.01);
}

TEST(Entity, MovingKeepsAMovingClipRectInStep) {
  Entity e;
  e.MoveTo(0, 0);
  e.SetRect(10, 10, 20, 20);
  // Without STYLE_RECT_MOVES the clip rectangle stays where it was set.
  e.MoveBy(2.9, -1.5);
  Rect r;
  EXPECT_EQ(*e.GetRect(&r), (Rect{10, 10, 20, 20}));
  e.AddStyle(STYLE_RECT_MOVES);
  e.MoveBy(2.9, -1.5);
  // The left edge goes from 10 to 12.9 and is stored as 12; the top goes from 10 to 8.5 and is
  // stored as 8.
  EXPECT_EQ(*e.GetRect(&r), (Rect{12, 8, 22, 18}));  // each edge truncated toward zero
}

TEST(Entity, HitTestOfPlainTurnedAndClippedBoxes) {
  Entity e;
  e.SetSize(10, 10);
  e.MoveTo(50, 50);  // box 45..55
  struct Case {
    int x, y;
    bool hit;
  };
  // The left and top edges belong to the box and the right and bottom ones do not: 45 and 54 hit,
  // 55 misses.
  for (Case c :
       {Case{45, 45, true}, Case{54, 54, true}, Case{55, 50, false}, Case{44, 50, false}}) {
    EXPECT_EQ(e.HitTest(c.x, c.y) != 0, c.hit) << c.x << "," << c.y;
  }
  // Half the diagonal is about 7.07, so the upper tip reaches y 42.93: 44 hits and 42 misses. The
  // point (46, 46) is 4 + 4 = 8 away along the axes, beyond the turned edge.
  e.Rotate(45);
  // The corner of the unturned box now lies outside; the turned tips reach farther out.
  EXPECT_EQ(e.HitTest(46, 46), 0u);
  EXPECT_NE(e.HitTest(50, 44), 0u);
  EXPECT_EQ(e.HitTest(50, 42), 0u);
  EXPECT_NE(e.HitTest(50, 50), 0u);
  e.SetAngle(0);
  // Now a hit needs both the box and the clip rectangle: (46, 46) is in the box alone, (52, 52) is
  // in both.
  e.SetRect(50, 50, 60, 60);
  EXPECT_EQ(e.HitTest(46, 46), 0u);
  EXPECT_NE(e.HitTest(52, 52), 0u);
}

TEST(Entity, PixelHitTestsTheImageUnderThePoint) {
  Sprite s;
  // The box covers 0 to 20, so a point is divided by 10 to find its pixel: x 3 falls in column 0
  // and x 15 in column 1.
  s.SetSize(20, 20);  // the 2 x 2 picture drawn ten times as large
  s.MoveTo(10, 10);
  s.AddStyle(STYLE_PIXEL_HIT);
  EXPECT_EQ(s.HitTest(3, 3), 0u);   // the transparent pixel (0, 0)
  EXPECT_NE(s.HitTest(15, 3), 0u);  // pixel (1, 0)
  EXPECT_NE(s.HitTest(15, 15), 0u);
  EXPECT_EQ(s.HitTest(25, 5), 0u);  // outside the box
  Entity plain;                     // no picture: never a pixel hit
  plain.SetSize(20, 20);
  plain.MoveTo(10, 10);
  plain.AddStyle(STYLE_PIXEL_HIT);
  EXPECT_EQ(plain.HitTest(15, 15), 0u);
}

TEST(Entity, FocusAndDeepContainment) {
  Entity root, mid, leaf;
  root.AddChild(&mid, 0);
  mid.AddChild(&leaf, 0);
  EXPECT_FALSE(root.HasFocusWithin());
  // The focus sits two levels down, so the search has to go past the direct children.
  leaf.AddStyle(STYLE_FOCUSED);
  EXPECT_TRUE(root.HasFocusWithin());
  // None of these entities is registered, so they carry id 0 and asking for 0 succeeds, while 42
  // belongs to none of them.
  EXPECT_TRUE(root.ContainsDeep(0));
  EXPECT_FALSE(root.ContainsDeep(42));
}

TEST_F(Scene, DestroyingAParentTakesOnlyItsDestroyLinkedChildren) {
  Entity* parent = objects_->CreateEntity(nullptr);
  Entity* owned = objects_->CreateEntity(nullptr);
  Entity* kept = objects_->CreateEntity(nullptr);
  Entity* gone = objects_->CreateEntity(nullptr);
  // The ids are saved while the entities exist, since a pointer to a destroyed one can no longer
  // be used to ask for it.
  const uint32_t ownedId = owned->GetId(), keptId = kept->GetId(), goneId = gone->GetId();
  parent->AddChild(owned, LINK_DESTROY | LINK_MOVE);
  parent->AddChild(kept, LINK_MOVE);
  parent->AddChild(gone, 0);
  objects_->RemoveObject(goneId);  // a child that goes first leaves its parent's list
  EXPECT_EQ(parent->Children().size(), 2u);
  objects_->RemoveObject(parent->GetId());
  EXPECT_EQ(objects_->FindObjectById(ownedId), nullptr);
  ASSERT_EQ(objects_->FindObjectById(keptId), kept);
  // The survivor is detached, so it does not keep a pointer to the destroyed parent.
  EXPECT_EQ(kept->GetParent(), nullptr);
}

TEST_F(Scene, BringToTopGoesAboveTheHighestOfTheLayer) {
  Entity* a = Place(10, 10);
  Entity* b = Place(20, 20);
  Entity* other = Place(30, 30);
  other->SetLayer(3);
  other->SetZ(500);
  a->SetZ(40);
  b->BringToTop();
  // One above the 40 of a; the 500 of other does not count because it is in layer 3.
  EXPECT_EQ(b->GetZ(), 41.0);
  Entity loose;  // not registered: nothing happens
  loose.SetZ(3);
  loose.BringToTop();
  EXPECT_EQ(loose.GetZ(), 3.0);
}

TEST_F(Scene, OwnersAreLookedUpAndADestroyedOwnerIsNotFound) {
  Entity* owner = objects_->CreateEntity(nullptr);
  Entity* panel = objects_->CreateEntity(nullptr);
  panel->SetOwner(owner);
  // Objects created by the panel get the panel's owner.
  Entity* made = panel->Register(std::make_unique<Entity>());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetOwner(), owner);
  // Removing the owner does not remove what it owns: made stays usable, and its owner now reads as
  // null.
  objects_->RemoveObject(owner->GetId());
  EXPECT_EQ(made->GetOwner(), nullptr);
  Entity loose;
  EXPECT_EQ(loose.Register(std::make_unique<Entity>()), nullptr);
}

}  // namespace
}  // namespace objtest
