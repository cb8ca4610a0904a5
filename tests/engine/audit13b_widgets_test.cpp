// Widgets in a headless window, for the requests that come from other objects rather than from
// the pointer: show and hide requests sent to a tip by code.
#include <string>
#include <vector>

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
      {kToolTipShow, false, true},
      {kToolTipHide, false, false},
      {kToolTipShow, true, true},
      {kToolTipHide, true, false},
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

}  // namespace
