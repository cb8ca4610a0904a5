// The rich text box's scroll-bar arrows, its margins and scaling beside a shown bar, embedded
// objects that take a new size when the text area changes, a box whose height follows its content,
// the background colour and picture, hiding on focus loss, ready-made objects told, hidden and
// taken out, and a derived box's extra part.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/inline_object.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/rich_text_box.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "tests/engine/rich_box_fixture.h"
#include "tests/engine/rich_text_fake_host.h"

namespace {

using namespace richtest;

// Half as wide as the text area it is told about, 8 pixels high.
class HalfWidthObject : public InlineObject {
 public:
  void OnContainerResize(uint32_t width, uint32_t) override {
    if (PictureEntity* p = GetPicture()) p->Resize(width / 2, 8);
  }
};

class RichBoxPartsTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    AddImage("face01", 8, 8, {0xFF00FF00});
    AddImage("ScrollBar_VertBack", 10, 30, {0xFF404040});
    AddImage("ScrollBar_VertBtn", 10, 12, {0xFF808080});
    AddImage("ScrollBar_VertPattern", 6, 4, {0xFF202020});
    AddImage("ScrollBar_VertUpBtn", 10, 8, {0xFF0000A0});
    AddImage("ScrollBar_VertDownBtn", 10, 8, {0xFF0000B0});
    AddImage("ScrollBar_HorzBack", 30, 10, {0xFF404040});
    AddImage("ScrollBar_HorzBtn", 12, 10, {0xFF808080});
    AddImage("ScrollBar_HorzPattern", 4, 6, {0xFF202020});
    AddImage("ScrollBar_HorzLeftBtn", 8, 10, {0xFF0000C0});
    AddImage("ScrollBar_HorzRightBtn", 8, 10, {0xFF0000D0});
  }
  // A shown box whose top-left corner is the window's (0, 0).
  RichTextBox* Box(uint32_t style, int w, int h) {
    auto* box = objects_->Add(std::make_unique<RichTextBox>());
    box->Create(w, h, style, 0);
    box->MoveTo(w / 2.0, h / 2.0);
    box->Show();
    box->Refresh();
    return box;
  }
  void Click(double x, double y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    input_->OnMouseMove(ix, iy, 0);
    input_->OnLButtonDown(ix, iy, 0);
    input_->OnLButtonUp(ix, iy, 0);
    Deliver();
  }
};

TEST_F(RichBoxPartsTest, TheVerticalBarsArrowsScrollTheBoxALineStepAtATime) {
  RichTextBox* box = Box(RTB_BACK_COLOUR | RTB_SCROLLBARS | RTB_AUTOSCROLL, 80, 40);
  ScrollBar* bar = box->GetVerticalBar();
  ASSERT_NE(bar, nullptr);
  Button* up = bar->GetArrowA();
  Button* down = bar->GetArrowB();
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);

  box->AppendText("one\ntwo\nthree\nfour\nfive\nsix\n");
  Deliver();
  ASSERT_TRUE(box->IsVerticalBarShown());
  const int32_t end = box->Model().ScrollY();
  ASSERT_GT(end, 0);  // the view follows the end
  Click(up->GetX(), up->GetY());
  const int32_t afterUp = box->Model().ScrollY();
  EXPECT_LT(afterUp, end);
  EXPECT_DOUBLE_EQ(bar->GetPosition(), afterUp);
  Click(down->GetX(), down->GetY());
  EXPECT_GT(box->Model().ScrollY(), afterUp);
}

TEST_F(RichBoxPartsTest, TheHorizontalBarsArrowsScrollASingleLineBoxSideways) {
  RichTextBox* box =
      Box(RTB_BACK_COLOUR | RTB_SCROLLBARS | RTB_SINGLE_LINE | RTB_AUTOSCROLL, 60, 30);
  ScrollBar* bar = box->GetHorizontalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->GetArrowA(), nullptr);
  EXPECT_NE(bar->GetArrowB(), nullptr);
  box->AppendText("abcdefghijklmnopqrstuvwxyz");
  Deliver();
  ASSERT_TRUE(box->IsHorizontalBarShown());
  // 26 characters of 7 pixels; the view follows the end.
  const int32_t area = box->GetAreaWidth();
  const int32_t end = 26 * 7 - area;
  ASSERT_GE(box->Model().ScrollX(), end);
  // Each arrow moves one view, within the content.
  EngineEvent left{box->GetId(), kEventScrollLeftArrow, 0, 0};
  box->SendEvent(&left);
  const int32_t afterLeft = box->Model().ScrollX();
  EXPECT_LT(afterLeft, end);
  box->SendEvent(&left);
  box->SendEvent(&left);
  EXPECT_EQ(box->Model().ScrollX(), 0);
  EngineEvent right{box->GetId(), kEventScrollRightArrow, 0, 0};
  box->SendEvent(&right);
  EXPECT_EQ(box->Model().ScrollX(), area);
  for (int i = 0; i < 3; ++i) box->SendEvent(&right);
  EXPECT_EQ(box->Model().ScrollX(), end);
}

TEST_F(RichBoxPartsTest, MarginsBesideAShownBarKeepTheAreaWidth) {
  RichTextBox* box = Box(RTB_BACK_COLOUR | RTB_SCROLLBARS | RTB_AUTOSCROLL, 80, 40);
  box->AppendText("one\ntwo\nthree\nfour\nfive\n");
  Deliver();
  ASSERT_TRUE(box->IsVerticalBarShown());
  ASSERT_EQ(box->GetAreaWidth(), 70);
  for (int i = 0; i < 2; ++i) {
    box->SetMargins(0, 3);
    EXPECT_EQ(box->GetAreaWidth(), 70);
    EXPECT_EQ(box->GetAreaHeight(), 40);
    EXPECT_DOUBLE_EQ(box->GetTextCanvas()->GetY(), box->GetY() + 3);
  }
}

TEST_F(RichBoxPartsTest, ScalingBesideAShownBarKeepsTheAreaItsShare) {
  RichTextBox* box = Box(RTB_BACK_COLOUR | RTB_SCROLLBARS | RTB_AUTOSCROLL, 80, 40);
  box->AppendText("one\ntwo\nthree\nfour\nfive\n");
  Deliver();
  ASSERT_TRUE(box->IsVerticalBarShown());
  ASSERT_EQ(box->GetAreaWidth(), 70);
  box->ScaleSize(1.0, 1.0);
  EXPECT_EQ(box->GetAreaWidth(), 70);
  box->ScaleSize(2.0, 1.0);
  ASSERT_TRUE(box->IsVerticalBarShown());
  EXPECT_EQ(box->GetAreaWidth() + static_cast<int32_t>(box->GetVerticalBar()->GetWidth()), 160);
  EXPECT_EQ(box->GetAreaHeight(), 40);
}

TEST_F(RichBoxPartsTest, EmbeddedObjectsTakeTheirNewSizeBeforeTheTextIsLaidOut) {
  RichTextBox* box = Box(RTB_BACK_COLOUR, 100, 40);
  box->SetFontSize(14);
  auto* obj = objects_->Add(std::make_unique<HalfWidthObject>(), box);
  ImageRef ref;
  obj->GetImageRef(&ref, "face01", 0);
  obj->MakePicture(ref, 0, 0);
  box->AppendText("a");
  box->AppendObject(obj);
  box->AppendText("b");
  ASSERT_EQ(engine::ItemText(box->Model()), "a@b");
  ASSERT_EQ(engine::NthItem(box->Model(), 1)->width, 8);

  box->ResizeContent(60, 40);
  EXPECT_EQ(obj->GetWidthInt(), 30);
  EXPECT_EQ(engine::NthItem(box->Model(), 1)->width, 30);
  EXPECT_EQ(engine::NthItem(box->Model(), 2)->x, 7 + 30);  // 'b' after the wider object
}

TEST_F(RichBoxPartsTest, AnAutoHeightBoxGrowsDownToItsContentWhileTheScreenHasRoom) {
  RichTextBox* box = Box(RTB_BACK_COLOUR | RTB_AUTOSCROLL | RTB_AUTO_HEIGHT, 120, 20);
  box->SetFontSize(14);
  // Three 14-pixel lines 16 pixels apart: 46 pixels of content, within 120 - 20.
  box->AppendText("one\ntwo\nthree");
  Deliver();
  EXPECT_EQ(box->GetAreaHeight(), 46);
  EXPECT_DOUBLE_EQ(box->GetHeight(), 46);
  EXPECT_DOUBLE_EQ(box->GetTop(), 0);  // the top edge stays
  EXPECT_EQ(box->GetBackgroundCanvas()->GetCanvasHeight(), 46);
  EXPECT_DOUBLE_EQ(box->GetTextCanvas()->GetTop(), 0);
  EXPECT_EQ(box->Model().ScrollY(), 0);

  // 78 pixels would leave the box lower than 120 - 46: it keeps its height and scrolls.
  box->AppendText("\nfour\nfive");
  Deliver();
  EXPECT_EQ(box->GetAreaHeight(), 46);
  EXPECT_DOUBLE_EQ(box->GetHeight(), 46);
  EXPECT_EQ(box->Model().ScrollY(), 78 - 46);
}

TEST_F(RichBoxPartsTest, BackgroundColourAndPictureSwapTheirStyleBits) {
  RichTextBox* box = Box(RTB_BACK_COLOUR, 40, 20);
  Deliver();
  EXPECT_EQ(Pixel(30, 15), 0xFFFFFFu);  // the white fill made by Create
  box->SetBackgroundColor(0x0000FF);    // red, in 0x00BBGGRR
  Deliver();
  EXPECT_EQ(Pixel(30, 15), 0xFF0000u);

  box->SetBackgroundImage("face01");
  Deliver();
  EXPECT_EQ(box->GetBoxStyle() & (RTB_BACK_IMAGE | RTB_BACK_COLOUR), RTB_BACK_IMAGE);
  EXPECT_EQ(box->GetBackgroundCanvas()->GetBackColor(), 0xFF00FFu);
  EXPECT_EQ(Pixel(3, 3), 0x00FF00u);    // the picture at (0, 0) in its own 8 x 8
  EXPECT_NE(Pixel(30, 15), 0xFF0000u);  // the rest is see-through
  ImageRef ref;
  box->GetImageRef(&ref, "face01", 0);
  box->DrawBackgroundImage(ref, 20, 10, 4, 4);
  Deliver();
  EXPECT_EQ(Pixel(21, 11), 0x00FF00u);
  EXPECT_NE(Pixel(25, 15), 0x00FF00u);  // drawn at 4 x 4

  box->SetBackgroundColor(0xFF0000);  // blue
  Deliver();
  EXPECT_EQ(box->GetBoxStyle() & (RTB_BACK_IMAGE | RTB_BACK_COLOUR), RTB_BACK_COLOUR);
  EXPECT_EQ(Pixel(3, 3), 0x0000FFu);
}

TEST_F(RichBoxPartsTest, FocusLossHidesOnlyABoxThatAsksForIt) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    RichTextBox* box =
        Box(RTB_BACK_COLOUR | RTB_SELECTABLE | RTB_CARET | (hide ? RTB_HIDE_ON_BLUR : 0u), 40, 20);
    box->AppendText("ab");
    box->PlaceCaret(nullptr);
    ASSERT_TRUE(box->GetCaretCanvas()->IsVisible());
    EngineEvent lost{box->GetId(), kInputLostFocus, 0, 0};
    box->SendEvent(&lost);
    EXPECT_FALSE(box->GetCaretCanvas()->IsVisible());
    EXPECT_EQ(box->IsVisible(), !hide);
    box->Hide();
  }
}

// Remembers the container sizes it is told.
class SizeRecorder : public InlineObject {
 public:
  void OnContainerResize(uint32_t width, uint32_t height) override {
    told.push_back({width, height});
  }
  std::vector<std::pair<uint32_t, uint32_t>> told;
};

TEST_F(RichBoxPartsTest, ReadyMadeObjectsAreToldAboutATooSmallAreaAndCanBeTakenOutOrHidden) {
  AddImage("wide", 150, 8, {0xFF0000FF});
  RichTextBox* box = Box(RTB_BACK_COLOUR, 100, 40);
  auto make = [&](const char* image) {
    auto* obj = objects_->Add(std::make_unique<SizeRecorder>(), box);
    ImageRef ref;
    obj->GetImageRef(&ref, image, 0);
    obj->MakePicture(ref, 0, 0);
    return obj;
  };
  SizeRecorder* small = make("face01");
  SizeRecorder* wide = make("wide");
  SizeRecorder* kept = make("face01");
  box->AppendObject(small);
  box->AppendObject(kept);
  box->AppendObject(wide);
  EXPECT_TRUE(small->told.empty());  // it fits: nothing to tell
  EXPECT_EQ(wide->told, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 40}}));
  Deliver();
  EXPECT_TRUE(small->IsVisible());
  ASSERT_EQ(box->GetItemCount(), 3);
  ASSERT_EQ(engine::NthItem(box->Model(), 1)->x, 8);

  // Hidden: the object goes out of sight and stays so through renders.
  box->HideItemAt(0);
  box->RelayoutAll();
  Deliver();
  EXPECT_FALSE(small->IsVisible());
  EXPECT_EQ(engine::NthItem(box->Model(), 1)->x, 0);  // the gap is closed

  // Taken out: with destroyObject false the object survives for its owner.
  const uint32_t keptId = kept->GetId();
  const uint32_t wideId = wide->GetId();
  box->RemoveObjectItem(keptId, false);
  box->RemoveObjectItem(wideId, true);
  Deliver();
  EXPECT_EQ(box->GetItemCount(), 1);
  EXPECT_NE(objects_->FindObjectById(keptId), nullptr);
  EXPECT_EQ(objects_->FindObjectById(wideId), nullptr);
}

// A box with a part of its own: one picture, made once by the hook.
class PartBox : public RichTextBox {
 public:
  void CreateExtraPart() override {
    ++calls;
    if (GetExtraPart()) return;
    ImageRef ref;
    GetImageRef(&ref, "face01", 0);
    SetExtraPart(CreatePicture(&ref));
  }
  int calls = 0;
};

TEST_F(RichBoxPartsTest, TheExtraPartIsMadeByTheHookAndGoesWithoutItsStyleBit) {
  auto* box = objects_->Add(std::make_unique<PartBox>());
  box->Create(60, 20, RTB_BACK_COLOUR, 0);
  EXPECT_EQ(box->calls, 0);
  box->SetBoxStyle(RTB_BACK_COLOUR | RTB_EXTRA_PART);
  box->SetBoxStyle(RTB_BACK_COLOUR | RTB_EXTRA_PART);
  EXPECT_EQ(box->calls, 2);
  Entity* part = box->GetExtraPart();
  ASSERT_NE(part, nullptr);
  const uint32_t id = part->GetId();
  box->SetBoxStyle(RTB_BACK_COLOUR);
  Deliver();
  EXPECT_EQ(objects_->FindObjectById(id), nullptr);
  EXPECT_EQ(box->GetExtraPart(), nullptr);
  EXPECT_EQ(box->calls, 2);
}

}  // namespace
