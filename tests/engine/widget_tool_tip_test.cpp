// The hover tip in a headless window: its canvas width from the text, where it goes above its
// target (kept inside the drawing area), fading in on pointer enter and hiding on leave, and
// targets that go away before their show request arrives.
#include <string>
#include <vector>

#include "engine/objects/text_entity.h"
#include "engine/objects/tool_tip.h"
#include "tests/engine/widget_button_fixture.h"

namespace {

using namespace widgettest;

// A visible 20 x 20 target that takes the pointer.
class Target : public Entity {
 public:
  Target() {
    image_ = FramePicture(20, 20, 1);
    holder_.SetRef(PrivateRef(&image_));
    SetSize(20, 20);
  }
  ImageHolder* GetImageHolder() const override { return const_cast<ImageHolder*>(&holder_); }

 private:
  ImageData image_;
  ImageHolder holder_;
};

class ToolTipWidgetTest : public WidgetScene {
 protected:
  void SetUp() override {
    WidgetScene::SetUp();
    tip_ = Make<ToolTip>();
    ASSERT_NE(tip_->GetCanvas(), nullptr);
  }
  Target* PlaceTarget(double x, double y) {
    Target* t = Objects()->Add(std::make_unique<Target>());
    t->MoveTo(x, y);
    t->Show();
    t->Refresh();
    return t;
  }
  ToolTip* tip_ = nullptr;
};

TEST_F(ToolTipWidgetTest, CanvasWidthFollowsTheTextUpToTheLimit) {
  struct Case {
    size_t bytes;
    int32_t maxWidth;
    int width;  // of the canvas, margins included
  } cases[] = {
      {30, 120, 126},                  // 180 is above the limit
      {6, 120, 42},   {20, 120, 126},  // exactly the limit
      {19, 120, 120}, {0, 120, 6},    {5, 0, 6},
  };
  for (const Case& c : cases) {
    const std::string text(c.bytes, 'a');
    tip_->SetText(text.c_str(), c.maxWidth);
    TextEntity* canvas = tip_->GetCanvas();
    EXPECT_EQ(canvas->GetCanvasWidth(), c.width) << c.bytes;
    EXPECT_DOUBLE_EQ(tip_->GetWidth(), c.width) << c.bytes;  // the tip reports its canvas
    EXPECT_EQ(canvas->GetCanvasHeight(), canvas->MeasureText(text.c_str(), c.width - 6) + 6)
        << c.bytes;
  }
  // A long text wraps: taller than one line.
  const std::string one(6, 'a'), many(60, 'a');
  ToolTip* shortTip = Make<ToolTip>();
  ToolTip* longTip = Make<ToolTip>();
  shortTip->SetText(one.c_str(), 120);
  longTip->SetText(many.c_str(), 120);
  EXPECT_GT(longTip->GetCanvas()->GetCanvasHeight(), shortTip->GetCanvas()->GetCanvasHeight());
  // A two-byte character counts two bytes.
  tip_->SetText("提示", 120);
  EXPECT_EQ(tip_->GetCanvas()->GetCanvasWidth(), 30);
}

TEST_F(ToolTipWidgetTest, LookOfTheCanvas) {
  tip_->SetText("tip", 120);
  TextEntity* c = tip_->GetCanvas();
  EXPECT_EQ(c->GetPixelColor(0, 0), kToolTipFrameColour);
  EXPECT_EQ(c->GetPixelColor(c->GetCanvasWidth() - 1, c->GetCanvasHeight() - 1),
            kToolTipFrameColour);
  EXPECT_EQ(c->GetPixelColor(1, 1), kToolTipBackColour);
  EXPECT_EQ(c->Font().size, kToolTipFontSize);
  bool dark = false;
  for (int y = 3; y < c->GetCanvasHeight() - 3; ++y) {
    for (int x = 3; x < c->GetCanvasWidth() - 3; ++x) dark |= c->GetPixelColor(x, y) < 0x404040;
  }
  EXPECT_TRUE(dark);  // black text inside the margins
}

TEST_F(ToolTipWidgetTest, PlacedAboveTheTargetInsideTheDrawingArea) {
  tip_->SetText("a tip text", 120);  // 60 + 6 wide
  const int w = static_cast<int>(tip_->GetWidth());
  const int h = static_cast<int>(tip_->GetHeight());
  struct Case {
    const char* name;
    double x, y;  // target centre (20 x 20)
    int tipX, tipY;
  } cases[] = {
      {"open space", 100, 100, 100 + w / 2, 90 - h / 2},
      {"top-left corner", 5, 5, 5 + w / 2, h / 2},
      {"past the left edge", -10, 100, w / 2, 90 - h / 2},
      {"right edge", 310, 100, kW - w / 2, 90 - h / 2},
      {"top edge", 100, 10, 100 + w / 2, h / 2},
  };
  for (const Case& c : cases) {
    Target* t = PlaceTarget(c.x, c.y);
    tip_->PlaceNear(t);
    EXPECT_DOUBLE_EQ(tip_->GetX(), c.tipX) << c.name;
    EXPECT_DOUBLE_EQ(tip_->GetY(), c.tipY) << c.name;
    EXPECT_GE(tip_->GetLeft(), 0) << c.name;
    EXPECT_GE(tip_->GetTop(), 0) << c.name;
    Objects()->RemoveObject(t->GetId());
  }
}

TEST_F(ToolTipWidgetTest, PointerEnterFadesInAndLeaveHides) {
  Target* a = PlaceTarget(100, 100);
  Target* b = PlaceTarget(200, 100);
  tip_->AttachTo(a, "first", 120);
  tip_->AttachTo(b, "second", 120);
  EXPECT_FALSE(tip_->IsVisible());

  MoveTo(100, 100);
  EXPECT_TRUE(tip_->IsVisible());
  EXPECT_LT(tip_->GetOpacity(), 1.0);  // still fading in: 0.2 a step, a step every 30 ms
  Pump(200);
  EXPECT_DOUBLE_EQ(tip_->GetOpacity(), 1.0);
  EXPECT_DOUBLE_EQ(tip_->GetY(), 90 - static_cast<int>(tip_->GetHeight()) / 2);
  EXPECT_DOUBLE_EQ(tip_->GetLeft(), 100);

  MoveTo(150, 150);
  EXPECT_FALSE(tip_->IsVisible());

  // Leaving one target for another: hidden, then faded in again from nothing at the new place.
  MoveTo(100, 100);
  Pump(200);
  MoveTo(200, 100);
  EXPECT_TRUE(tip_->IsVisible());
  EXPECT_LT(tip_->GetOpacity(), 1.0);
  EXPECT_DOUBLE_EQ(tip_->GetLeft(), 200);
  Pump(200);
  EXPECT_DOUBLE_EQ(tip_->GetOpacity(), 1.0);
}

TEST_F(ToolTipWidgetTest, ShowRequestsWhileVisibleKeepTheOpacity) {
  tip_->SetText("tip", 120);
  tip_->ShowTip(0.2, 0);
  Pump(65);  // two steps
  const double part = tip_->GetOpacity();
  EXPECT_GT(part, 0.0);
  EXPECT_LT(part, 1.0);
  tip_->ShowTip(0.2, 0);
  EXPECT_DOUBLE_EQ(tip_->GetOpacity(), part);  // no restart from 0
  Pump(200);
  EXPECT_DOUBLE_EQ(tip_->GetOpacity(), 1.0);

  // With hideAfter the tip goes once it is opaque.
  tip_->HideTip();
  tip_->ShowTip(0.5, 1);
  Pump(300);
  EXPECT_FALSE(tip_->IsVisible());
}

TEST_F(ToolTipWidgetTest, NullAndDestroyedTargets) {
  tip_->SetText("abcd", 120);
  const int width = tip_->GetCanvas()->GetCanvasWidth();
  tip_->AttachTo(nullptr, "a much longer text than before", 120);
  EXPECT_EQ(tip_->GetCanvas()->GetCanvasWidth(), width);  // not even the text changed

  // A show request for a target that was destroyed before it arrived shows nothing.
  Target* t = PlaceTarget(100, 100);
  tip_->AttachTo(t, "tip", 120);
  EngineEvent show{tip_->GetId(), kEventShow, reinterpret_cast<uintptr_t>(t), 0};
  tip_->PostEvent(&show);
  Objects()->RemoveObject(t->GetId());
  Pump(40);
  EXPECT_FALSE(tip_->IsVisible());
  // A request sent at once for any live entity places the tip near it.
  Target* other = PlaceTarget(200, 100);
  show.wparam = reinterpret_cast<uintptr_t>(other);
  tip_->SendEvent(&show);
  EXPECT_TRUE(tip_->IsVisible());
  EXPECT_DOUBLE_EQ(tip_->GetLeft(), 200);
}

}  // namespace
