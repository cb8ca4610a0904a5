// ControlBase's body forwarding by link flags, SetBody, Enable; LayoutObject's layout calls.
#include "engine/objects/control_base.h"

#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace {

using namespace engine;

class Control : public ControlBase {
 public:
  // Records the code before passing the event on, so the list shows what reached the control
  // whatever the base class does with it.
  int HandleEvent(const EngineEvent* ev) override {
    codes.push_back(ev->code);
    return ControlBase::HandleEvent(ev);
  }
  std::vector<uint32_t> codes;
};

class ControlTest : public objtest::Scene {
 protected:
  // The body's position and size differ from the control's, so a getter's result tells which of
  // the two answered.
  void SetUp() override {
    Scene::SetUp();
    control_ = Place<Control>(100, 100, 40, 20);
    body_ = Place(10, 20, 6, 8);
    body_->SetZ(5);
    body_->SetOpacity(0.5);
    body_->SetAngle(30);
  }
  Control* control_ = nullptr;
  Entity* body_ = nullptr;
};

// With no body the control stands in for it: GetBodyOrSelf returns the control, and a style lands
// in its own state.
TEST_F(ControlTest, WithoutABodyTheControlAnswersItself) {
  EXPECT_EQ(control_->GetBodyOrSelf(), control_);
  EXPECT_EQ(control_->GetX(), 100);
  EXPECT_EQ(control_->GetWidth(), 40);
  control_->AddStyle(STYLE_PIXEL_HIT);
  EXPECT_TRUE(control_->State().style & STYLE_PIXEL_HIT);
  EXPECT_EQ(control_->GetKind(), 4);
}

// Each query has its own flag, and no other flag redirects it. The edges need pairs: the left edge
// comes from the body with LINK_RESIZE and LINK_MOVE, the right edge with LINK_SIZE and LINK_MOVE.
// LINK_MOVE alone redirects the position but neither edge.
TEST_F(ControlTest, QueriesFollowTheBodyLinkFlags) {
  struct Case {
    uint32_t flags;
    bool x, z, size, opacity, angle, left, right;
  } cases[] = {
      {0, false, false, false, false, false, false, false},
      {LINK_MOVE, true, false, false, false, false, false, false},
      {LINK_Z, false, true, false, false, false, false, false},
      {LINK_SIZE, false, false, true, false, false, false, false},
      {LINK_OPACITY, false, false, false, true, false, false, false},
      {LINK_ROTATE, false, false, false, false, true, false, false},
      {LINK_RESIZE | LINK_MOVE, true, false, false, false, false, true, false},
      {LINK_SIZE | LINK_MOVE, true, false, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    // Setting the same body again replaces its flags, so nothing carries over from the case
    // before.
    control_->SetBody(body_, c.flags);
    // Positions and sizes as they are now: setting the body may have moved nothing.
    const DrawState& b = body_->State();
    const DrawState& o = control_->State();
    EXPECT_EQ(control_->GetX(), c.x ? b.x : o.x) << c.flags;
    EXPECT_EQ(control_->GetY(), c.x ? b.y : o.y) << c.flags;
    EXPECT_EQ(control_->GetZ(), c.z ? b.z : o.z) << c.flags;
    EXPECT_EQ(control_->GetWidth(), c.size ? b.width : o.width) << c.flags;
    EXPECT_EQ(control_->GetHeight(), c.size ? b.height : o.height) << c.flags;
    EXPECT_EQ(control_->GetOpacity(), c.opacity ? b.opacity : o.opacity) << c.flags;
    EXPECT_EQ(control_->GetAngle(), c.angle ? b.angle : o.angle) << c.flags;
    // Naming Entity's version avoids the control's own override, which is what the comparison
    // tests.
    EXPECT_EQ(control_->GetLeft(), c.left ? body_->Entity::GetLeft() : control_->Entity::GetLeft())
        << c.flags;
    EXPECT_EQ(control_->GetRight(),
              c.right ? body_->Entity::GetRight() : control_->Entity::GetRight())
        << c.flags;
  }
}

// These calls reach the body although LINK_MOVE is its only flag. The width, which does need a
// flag, stays the control's 40. The control's own state keeps just the mark that it has a body, so
// code reading State() directly will not find the styles added through it.
TEST_F(ControlTest, StylesChildrenAndLayersAlwaysGoToTheBody) {
  control_->SetBody(body_, LINK_MOVE);
  EXPECT_EQ(control_->GetX(), body_->GetX());
  EXPECT_EQ(control_->GetWidth(), 40);
  control_->AddStyle(STYLE_PIXEL_HIT);
  EXPECT_TRUE(body_->State().style & STYLE_PIXEL_HIT);
  EXPECT_FALSE(control_->State().style & STYLE_PIXEL_HIT);
  EXPECT_TRUE(control_->State().style & STYLE_HAS_BODY);
  EXPECT_EQ(control_->GetStyle(), body_->GetStyle());
  auto* part = Place(0, 0);
  // The part becomes a child of the body, not of the control, yet the control can still report its
  // link flags.
  control_->AddChild(part, LINK_MOVE);
  EXPECT_TRUE(body_->HasChild(part->GetId()));
  EXPECT_EQ(control_->GetLinkFlags(part->GetId()), static_cast<uint32_t>(LINK_MOVE));
  control_->SetLayer(7);
  EXPECT_EQ(body_->GetLayer(), 7u);
  EXPECT_EQ(control_->GetLayer(), 7u);
}

// Replacing a body only unlinks the old one: it loses its parent but stays among the objects. A
// caller that no longer wants it has to destroy it.
TEST_F(ControlTest, ASecondBodyReplacesTheFirst) {
  auto* other = Place(50, 50);
  control_->SetBody(body_, LINK_MOVE);
  control_->SetBody(other, LINK_MOVE);
  EXPECT_EQ(control_->GetBody(), other);
  EXPECT_FALSE(control_->Entity::HasChild(body_->GetId()));
  EXPECT_EQ(body_->GetParent(), nullptr);
  EXPECT_NE(objects_->FindObjectById(body_->GetId()), nullptr);  // not destroyed
  EXPECT_EQ(control_->Children().size(), 1u);
}

TEST_F(ControlTest, EnableReachesTheBodyAndTellsTheControlAtOnce) {
  control_->SetBody(body_, LINK_MOVE);
  // Enabled first, so that the false read below comes from the control's call.
  body_->SetEnabled(true);
  control_->Enable(false);
  EXPECT_FALSE(body_->IsEnabled());
  EXPECT_FALSE(control_->IsEnabled());
  // No step has run since Enable, so the event was delivered inside the call and not queued for
  // the next tick.
  ASSERT_FALSE(control_->codes.empty());
  EXPECT_EQ(control_->codes.back(), static_cast<uint32_t>(kEventDisabled));
  control_->Enable(true);
  EXPECT_EQ(control_->codes.back(), static_cast<uint32_t>(kEventEnabled));
  EXPECT_TRUE(body_->IsEnabled());
}

class CountingLayout : public LayoutObject {
 public:
  void Layout() override { ++layouts; }
  int layouts = 0;
};

// The same rectangle is set twice and both calls lay out; there is no shortcut for an unchanged
// one. A caller can therefore use SetLayoutRect to force a new layout.
TEST(LayoutObjectTest, SetRectLaysOutEveryTime) {
  CountingLayout l;
  const Rect r{1, 2, 30, 40};
  l.SetLayoutRect(&r);
  l.SetLayoutRect(&r);
  EXPECT_EQ(l.layouts, 2);
  Rect out;
  EXPECT_EQ(l.GetLayoutRect(&out)->right, 30);
  EXPECT_EQ(l.GetKind(), 1);
}

}  // namespace

namespace {

using namespace engine;

class ControlVisibility : public objtest::Scene {};

// LINK_ALWAYS_SHOW alone leaves visibility to the control; only together with LINK_ALWAYS_HIDE
// does the body decide. LINK_RECT does the same for the clip rectangle and does not touch
// visibility.
TEST_F(ControlVisibility, VisibilityAndClipFollowTheBodyOnlyWithTheirFlags) {
  struct Case {
    uint32_t flags;
    bool visibleFromBody;
    bool rectFromBody;
  } cases[] = {{LINK_ALWAYS_SHOW, false, false},
               {LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE, true, false},
               {LINK_RECT, false, true}};
  for (const Case& c : cases) {
    auto* control = Place<ControlBase>(10, 10);
    auto* body = Place(10, 10);
    control->SetBody(body, c.flags);
    control->Entity::Show();
    // The control is shown and the body hidden, in this order, so that the body ends up hidden
    // whatever the control's Show passes on to it.
    body->Entity::Hide();
    control->Entity::SetRect(5, 6, 7, 8);  // a rect-linked body takes this one too
    // Must follow the control's call, or a linked body would be left with 5 instead of 1 and the
    // two sources could not be told apart.
    body->SetRect(1, 2, 3, 4);
    EXPECT_EQ(control->IsVisible(), !c.visibleFromBody) << c.flags;
    Rect r;
    EXPECT_EQ(control->GetRect(&r)->left, c.rectFromBody ? 1 : 5) << c.flags;
  }
}

}  // namespace
