// Widgets in a headless window, for what comes from other objects rather than from the pointer:
// show and hide requests sent to a tip by code, and widgets destroyed by their creator, which
// must take every part they made with them.
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/message_board.h"
#include "engine/objects/object_module.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_button.h"
#include "engine/objects/text_entity.h"
#include "engine/objects/tool_tip.h"
#include "tests/engine/widget_button_fixture.h"

namespace {

using namespace widgettest;

class ToolTipRequestTest : public WidgetScene {};

// A plain show request carries no target: the tip fades in where it stands, and a hide request
// hides it again. Neither moves it.
TEST_F(ToolTipRequestTest, PlainShowAndHideRequests) {
  ToolTip* tip = Make<ToolTip>();
  tip->SetText("tip", 120);
  tip->MoveTo(60, 40);
  struct Step {
    uint32_t code;
    bool post;  // posted (next tick) rather than sent at once
    bool visible;
  } steps[] = {
      {kEventShow, false, true},
      {kEventHide, false, false},
      {kEventShow, true, true},
      {kEventHide, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.code << (s.post ? " posted" : " sent"));
    EngineEvent ev{tip->GetId(), s.code, 0, 0};
    if (s.post) {
      tip->PostEvent(&ev);
    } else {
      tip->SendEvent(&ev);
    }
    Pump(300);
    EXPECT_EQ(tip->IsVisible(), s.visible);
    if (s.visible) {
      EXPECT_DOUBLE_EQ(tip->GetOpacity(), 1.0);
    }
    EXPECT_DOUBLE_EQ(tip->GetX(), 60);
    EXPECT_DOUBLE_EQ(tip->GetY(), 40);
  }
}

// A tip on a button: the pointer drives both. Once the tip is destroyed its subscriptions stay
// on the button and go nowhere; the button keeps working.
TEST_F(ToolTipRequestTest, ButtonKeepsWorkingAfterItsTipIsGone) {
  ImageData picture = FramePicture(40, 20, 4);
  ImageRef ref = PrivateRef(&picture);
  auto* b = Make<Button>();
  EngineEvent click{panel_->GetId(), 80000001, 0, 0};
  b->Create(&ref, &click, 0, 0);
  b->MoveTo(100, 100);
  b->Show();
  b->Refresh();
  ToolTip* tip = Make<ToolTip>();
  tip->AttachTo(b, "press me", 120);
  Pump(20);

  MoveTo(100, 100);
  Pump(200);
  EXPECT_EQ(b->GetFrame(), 1);
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_DOUBLE_EQ(tip->GetLeft(), 100);  // left edge on the button's centre
  MoveTo(200, 200);
  EXPECT_FALSE(tip->IsVisible());

  const size_t before = Objects()->GetObjectCount();
  panel_->DestroyObject(tip, false);
  Pump(20);
  EXPECT_EQ(Objects()->GetObjectCount(), before - 2);  // the tip and its canvas
  MoveTo(100, 100);
  EXPECT_EQ(b->GetFrame(), 1);
  Press(100, 100);
  Release(100, 100);
  EXPECT_EQ(panel_->TakeCommands(), (std::vector<uint32_t>{80000001}));
  MoveTo(200, 200);
  EXPECT_EQ(b->GetFrame(), 0);
}

class WidgetTeardownTest : public WidgetScene {
 protected:
  ImageData picture_ = FramePicture(40, 20, 4);
};

// Every part a widget makes (bodies, caption canvases, thumbs, grips, arrows, board buttons, the
// countdown) goes when the widget is destroyed, whether at once or on the next tick; a board's
// countdown tick still on its way afterwards finds nobody and is dropped.
TEST_F(WidgetTeardownTest, WidgetsTakeAllTheirPartsWithThem) {
  struct Case {
    const char* name;
    std::function<Entity*()> build;
  } cases[] = {
      {"button with a caption",
       [&] {
         auto* b = Make<Button>();
         ImageRef ref = PrivateRef(&picture_);
         EngineEvent click{panel_->GetId(), 80000001, 0, 0};
         b->Create(&ref, &click, kButtonKeyboard, 0);
         b->SetCaption("ok", 0xffffff, 12);
         return static_cast<Entity*>(b);
       }},
      {"text button",
       [&] {
         auto* b = Make<TextButton>();
         b->Create("ok", 60, 20, 0, 0xffffff, 0, nullptr);
         return static_cast<Entity*>(b);
       }},
      {"tool tip",
       [&] {
         auto* t = Make<ToolTip>();
         t->SetText("tip", 120);
         return static_cast<Entity*>(t);
       }},
      {"scroll bar with grip and arrows",
       [&] {
         auto* bar = Make<ScrollBar>();
         bar->Create(panel_->GetId(), 20, 100, kScrollVertical, 0);
         ImageRef ref = PrivateRef(&picture_);
         bar->SetThumbImage(ref);
         bar->SetGripImage(ref);
         bar->CreateUpArrow(ref);
         bar->CreateDownArrow(ref);
         bar->SetScrollState(0, 50, 200, -1.0);
         return static_cast<Entity*>(bar);
       }},
      {"message board with buttons and countdown",
       [&] {
         auto* board = Make<MessageBoard>();
         EngineEvent ok{panel_->GetId(), 80000001, 0, 0};
         EngineEvent cancel{panel_->GetId(), 80000002, 0, 0};
         board->Create(200, 100, &ok, &cancel, 5);
         return static_cast<Entity*>(board);
       }},
  };
  for (const Case& c : cases) {
    for (bool deferred : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (deferred ? ", deferred" : ", at once"));
      const size_t before = Objects()->GetObjectCount();
      Entity* w = c.build();
      w->MoveTo(100, 100);
      w->Show();
      w->Refresh();
      Pump(20);
      ASSERT_GT(Objects()->GetObjectCount(), before + 1);  // the widget and its parts
      const uint32_t id = w->GetId();
      panel_->DestroyObject(w, deferred);
      Pump(deferred ? 40 : 5);
      EXPECT_EQ(Objects()->FindObjectById(id), nullptr);
      EXPECT_EQ(Objects()->GetObjectCount(), before);
      Pump(1100);  // a countdown tick sent before the board went
      EXPECT_EQ(Objects()->GetObjectCount(), before);
      EXPECT_TRUE(panel_->TakeCommands().empty());
    }
  }
}

}  // namespace
