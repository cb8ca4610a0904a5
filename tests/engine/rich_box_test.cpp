// The rich text box in a running engine: what it draws into the window for text, a face and a
// link; links and inline buttons clicked through pointer input (web addresses opened, other
// schemes refused); mouse selection and copying through the clipboard; the deferred render and
// the pixel cache; the caret's blink and the input method's rectangle; clearing.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/window_helpers.h"
#include "engine/objects/inline_object.h"
#include "engine/objects/link_object.h"
#include "engine/objects/rich_text_box.h"
#include "engine/objects/scroll_bar.h"
#include "engine/objects/text_entity.h"
#include "platform/clipboard.h"
#include "platform/input.h"
#include "tests/engine/rich_box_fixture.h"

namespace {

using namespace richtest;

// A box whose browser is a list, and which counts its renders.
class TestBox : public RichTextBox {
 public:
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  void Render(bool useCache) override {
    ++renders;
    RichTextBox::Render(useCache);
  }
  std::vector<std::string> opened;
  int renders = 0;
};

struct Rgb {
  uint32_t r, g, b;
};
Rgb Split(uint32_t rgb) {
  return {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
}

class RichBoxTest : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    SetMainWindow(window_.get());
    AddImage("face01", 8, 8, {0xFF00FF00});
    AddImage("btn", 12, 10, {0xFF0000FF, 0xFF0000FE, 0xFF0000FD, 0xFF0000FC});
  }
  void TearDown() override {
    SetMainWindow(nullptr);
    Engine::TearDown();
  }
  // A shown box whose top-left corner is the window's (0, 0).
  TestBox* Box(uint32_t style, int w = 120, int h = 40) {
    auto* box = objects_->Add(std::make_unique<TestBox>());
    box->Create(w, h, style, 0);
    box->MoveTo(w / 2.0, h / 2.0);
    box->Show();
    box->Refresh();
    return box;
  }
  // Whether some pixel of the rectangle is mostly the given colour (0xRRGGBB, each channel
  // either high or low): glyphs are smoothed, so their cores are looked for.
  bool HasColour(int l, int t, int r, int b, uint32_t rgb) {
    const Rgb want = Split(rgb);
    for (int y = t; y < b; ++y) {
      for (int x = l; x < r; ++x) {
        const Rgb got = Split(Pixel(x, y));
        auto near = [](uint32_t a, uint32_t w) { return w ? a >= 0xA0 : a <= 0x60; };
        if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b)) return true;
      }
    }
    return false;
  }
  void Click(int x, int y) {
    input_->OnMouseMove(x, y, 0);
    input_->OnLButtonDown(x, y, 0);
    input_->OnLButtonUp(x, y, 0);
    Deliver();
  }
};

TEST_F(RichBoxTest, DrawsALineWithAFaceAndALink) {
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_LINKS);
  box->SetFontSize(14);
  box->AppendText("<c=255>A<>B<z=face01><url_text=http://a.example/,go>");
  Deliver();
  // Size 14: "A" at x 0..7 in red, "B" at 7..14 in the box's colour, the face at 14..22,
  // bottom-aligned (y 6..14), "go" from 22 to 36 in blue and underlined.
  EXPECT_TRUE(HasColour(0, 0, 7, 14, 0xFF0000));
  EXPECT_FALSE(HasColour(7, 0, 14, 14, 0xFF0000));
  EXPECT_TRUE(HasColour(7, 0, 14, 14, 0x000000));
  EXPECT_TRUE(HasColour(18, 10, 19, 11, 0x00FF00));
  EXPECT_EQ(Pixel(18, 4), 0xFFFFFFu);  // above the face: background
  EXPECT_TRUE(HasColour(22, 0, 36, 16, 0x0000FF));
  EXPECT_FALSE(HasColour(36, 0, 120, 40, 0x0000FF));  // nothing after the link
  EXPECT_EQ(box->GetItemCount(), 5);
}

TEST_F(RichBoxTest, LinksOpenOnlyWebAddresses) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"http://a.example/x", true},          {"HTTPS://b.example/", true},
      {"file:///etc/passwd", false},         {"javascript:alert(1)", false},
      {"C:\\Windows\\notepad.exe", false},   {"ftp://c.example/", false},
      {"http://a.example/\" --flag", false},
  };
  for (const Case& c : cases) {
    TestBox* box = Box(RTB_BACK_COLOUR | RTB_LINKS);
    box->AppendText(("<url_text=" + std::string(c.url) + ",go>").c_str());
    Deliver();
    Click(5, 7);
    const std::vector<std::string> want =
        c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{};
    EXPECT_EQ(box->opened, want) << c.url;
    objects_->OnMessage(kMsgRemoveObject, box->GetId(), 0);
  }
}

TEST_F(RichBoxTest, InlineButtonAndLinkHoverThroughInput) {
  AddImage("tip", 4, 4, {0xFFFFFF00});
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_LINKS);
  box->SetFontSize(14);
  box->AppendText("<url_btn=https://b.example/,btn>ab<url_text=http://a.example/,go,tip>");
  Deliver();
  // The button stands at x 0..12, y 4..14; the link "go" at x 26..40.
  input_->OnMouseMove(30, 8, 0);
  Deliver();
  EXPECT_EQ(window_->CurrentCursorShape(), plat::CursorShape::Hand);
  Run(400);
  EXPECT_TRUE(HasColour(58, 18, 62, 22, 0xFFFF00));  // the tip over the text area's centre
  input_->OnMouseMove(100, 30, 0);
  Deliver();
  EXPECT_EQ(window_->CurrentCursorShape(), plat::CursorShape::Arrow);
  EXPECT_FALSE(HasColour(58, 18, 62, 22, 0xFFFF00));

  Click(6, 9);
  EXPECT_EQ(box->opened, (std::vector<std::string>{"https://b.example/"}));
  box->Model().SelectAll();
  EXPECT_EQ(box->Model().SelectionText(), "https://b.example/abgo");
}

TEST_F(RichBoxTest, DragSelectsAndControlCCopiesToTheClipboard) {
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_SELECTABLE);
  box->SetFontSize(14);
  box->AppendText("hello world");
  Deliver();
  plat::SetClipboardText("before");
  // From the left half of 'h' to the right half of 'o' (x 28..35).
  input_->OnMouseMove(1, 7, 0);
  input_->OnLButtonDown(1, 7, 0);
  input_->OnMouseMove(20, 7, 0);
  input_->OnMouseMove(33, 8, 0);
  input_->OnLButtonUp(33, 8, 0);
  Deliver();
  EXPECT_EQ(box->Model().SelectionText(), "hello");
  EXPECT_TRUE(box->GetSelectionCanvas()->IsVisible());
  // The highlight tints what it covers, and nothing beyond the selection.
  EXPECT_NE(Pixel(30, 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(36, 2), 0xFFFFFFu);

  input_->OnKeyDown('C', 1, 0);  // without Ctrl: nothing
  Deliver();
  EXPECT_EQ(plat::GetClipboardText(), "before");
  HoldControl(true);
  input_->OnKeyDown('C', 1, 0);
  Deliver();
  HoldControl(false);
  EXPECT_EQ(plat::GetClipboardText(), "hello");

  // A double click (two presses at one point) selects the word under it.
  clock_.Advance(1000);
  input_->OnMouseMove(50, 7, 0);
  input_->OnLButtonDown(50, 7, 0);
  input_->OnLButtonUp(50, 7, 0);
  input_->OnLButtonDown(50, 7, 0);
  input_->OnLButtonUp(50, 7, 0);
  Deliver();
  EXPECT_EQ(box->Model().SelectionText(), "world");
}

TEST_F(RichBoxTest, RendersAreDeferredAndCollapse) {
  TestBox* box = Box(RTB_BACK_COLOUR);
  const int before = box->renders;
  box->AppendText("a");
  box->AppendText("b");
  box->ScrollToEnd();
  EXPECT_EQ(box->renders, before);
  EXPECT_TRUE(box->RedrawPending());
  Deliver();
  EXPECT_EQ(box->renders, before + 1);
  EXPECT_FALSE(box->RedrawPending());

  TestBox* now = Box(RTB_BACK_COLOUR | RTB_RENDER_NOW);
  const int n = now->renders;
  now->AppendText("a");
  EXPECT_EQ(now->renders, n + 1);
}

TEST_F(RichBoxTest, ScrollingWithThePixelCacheDrawsWhatAFullRenderDraws) {
  TestBox* box = Box(RTB_BACK_COLOUR, 80, 60);
  box->SetFontSize(12);
  for (int i = 0; i < 12; ++i) {
    box->AppendText(("<c=" + std::to_string(i * 20) + ">line " + std::to_string(i) + "\n").c_str());
  }
  Deliver();
  TextEntity* canvas = box->GetTextCanvas();
  const size_t bytes =
      static_cast<size_t>(canvas->GetCanvasWidth()) * canvas->GetCanvasHeight() * 4;
  // Scroll by less than a view, so that the render reuses glyphs, then compare with a render
  // from scratch at the same place.
  for (int pos : {0, 14, 30, 5, 40}) {
    box->ScrollTo(pos);
    box->Render(true);
    const std::vector<uint8_t> cached(canvas->GetPixels(), canvas->GetPixels() + bytes);
    box->Render(false);
    const std::vector<uint8_t> fresh(canvas->GetPixels(), canvas->GetPixels() + bytes);
    EXPECT_TRUE(cached == fresh) << pos;
  }
}

TEST_F(RichBoxTest, CaretBlinksOnTheClockAndPlacesTheInputMethod) {
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_SELECTABLE | RTB_CARET | RTB_RENDER_NOW);
  box->SetFontSize(14);
  box->AppendText("abc");
  TextEntity* caret = box->GetCaretCanvas();
  ASSERT_NE(caret, nullptr);
  EXPECT_FALSE(caret->IsVisible());
  Click(10, 7);  // right half of 'b' (x 7..14): before 'c'
  ASSERT_TRUE(caret->IsVisible());
  EXPECT_EQ(box->Model().GetCaretItem(), box->Model().ItemAtIndex(2));
  EXPECT_DOUBLE_EQ(caret->GetHeight(), 14);
  const plat::Rect ime = window_->TextInputRect();
  EXPECT_EQ(ime.left, 14);
  EXPECT_EQ(ime.top, 0);
  EXPECT_EQ(ime.bottom - ime.top, 14);

  // Opacity sampled every 250 ms: it flips every 500 ms and keeps blinking.
  std::vector<double> seen;
  for (int i = 0; i < 12; ++i) {
    Run(250);
    seen.push_back(caret->GetOpacity());
  }
  int flips = 0;
  for (size_t i = 1; i < seen.size(); ++i) flips += seen[i] != seen[i - 1];
  EXPECT_GE(flips, 4);
  EXPECT_LE(flips, 6);
  EXPECT_NE(std::find(seen.begin(), seen.end(), 0.0), seen.end());

  // Losing the focus hides it and stops the blink.
  EngineEvent lost{box->GetId(), kInputLostFocus, 0, 0};
  box->SendEvent(&lost);
  EXPECT_FALSE(caret->IsVisible());
  EXPECT_EQ(box->Model().GetCaretItem(), nullptr);
}

TEST_F(RichBoxTest, ClearDestroysEmbeddedObjectsAndLinks) {
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_LINKS);
  box->AppendText("<z=face01><url=http://a.example/><url_btn=http://b.example/,btn>");
  Deliver();
  std::vector<uint32_t> made;
  for (const RichTextItem* it = box->Model().FirstItem(); it; it = it->next) {
    if (it->flags & ITEM_OBJECT) made.push_back(it->code);
    if (it->flags & ITEM_LINK_START) made.push_back(box->Model().LinkObjectOf(it));
  }
  ASSERT_EQ(made.size(), 3u);
  box->Clear();
  Deliver();
  for (uint32_t id : made) EXPECT_EQ(objects_->FindObjectById(id), nullptr) << id;
  EXPECT_EQ(box->GetItemCount(), 0);
  EXPECT_FALSE(HasColour(0, 0, 120, 40, 0x00FF00));
}

TEST_F(RichBoxTest, AnAutoHeightBoxFollowsItsContentKeepingItsTop) {
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_AUTO_HEIGHT, 100, 20);
  box->SetFontSize(12);
  box->AppendText("one\ntwo\nthree");
  const auto content = static_cast<int32_t>(box->GetContentHeight());
  EXPECT_GT(content, 20);
  EXPECT_EQ(box->GetAreaHeight(), content);
  EXPECT_DOUBLE_EQ(box->GetHeight(), content);
  EXPECT_DOUBLE_EQ(box->GetTop(), 0);
  EXPECT_DOUBLE_EQ(box->GetTextCanvas()->GetTop(), 0);
  EXPECT_EQ(box->GetBackgroundCanvas()->GetCanvasHeight(), content);
}

TEST_F(RichBoxTest, MarginsMoveTheTextAreaAndObjectsFollowTheBox) {
  TestBox* box = Box(RTB_BACK_COLOUR, 120, 40);
  Rect r;
  box->GetTextRect(&r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.bottom, 40);
  box->SetMargins(0, 3);
  box->GetTextRect(&r);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.bottom, 43);
  EXPECT_EQ(box->GetAreaWidth(), 120);
  EXPECT_EQ(box->GetAreaHeight(), 40);

  box->AppendText("<z=face01>");
  Deliver();
  Entity* face = objects_->FindObjectById(box->Model().FirstItem()->code);
  ASSERT_NE(face, nullptr);
  const double x0 = face->GetX();
  box->MoveBy(30, 20);
  EXPECT_DOUBLE_EQ(face->GetX(), x0 + 30);  // shown objects hang under the text canvas
  Rect clip;
  face->GetRect(&clip);
  box->GetTextRect(&r);
  EXPECT_EQ(clip.left, r.left);
  EXPECT_EQ(clip.top, r.top);
  EXPECT_EQ(r.top, 23);
}

TEST_F(RichBoxTest, NoticeTextsAreAppendedAndFreed) {
  TestBox* box = Box(RTB_BACK_COLOUR);
  char* text = new char[3]{'h', 'i', 0};
  EngineEvent ev{box->GetId(), kEventNotice, reinterpret_cast<uintptr_t>(text), 0};
  EXPECT_EQ(box->SendEvent(&ev), 1);
  EXPECT_EQ(box->GetItemCount(), 2);  // and the sanitizer sees the text freed once
}

}  // namespace

namespace {

using namespace richtest;

class RichBoxBarTest : public RichBoxTest {
 protected:
  void SetUp() override {
    RichBoxTest::SetUp();
    AddImage("ScrollBar_VertBack", 10, 30, {0xFF404040});
    AddImage("ScrollBar_VertBtn", 10, 12, {0xFF808080, 0xFF909090, 0xFFA0A0A0});
    AddImage("ScrollBar_VertPattern", 6, 4, {0xFF202020});
  }
};

TEST_F(RichBoxBarTest, TheBarShowsWhenTheTextOverflowsAndFollowsTheScroll) {
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_SCROLLBARS | RTB_AUTOSCROLL, 80, 40);
  box->SetFontSize(12);
  ScrollBar* bar = box->GetVerticalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsVisible());
  box->AppendText("one\n");
  Deliver();
  EXPECT_FALSE(box->IsVerticalBarShown());
  EXPECT_EQ(box->GetAreaWidth(), 80);

  // Size 12 with the default gap: lines 14 pixels apart, so the fourth line overflows 40.
  box->AppendText("two\nthree\nfour\nfive\n");
  Deliver();
  ASSERT_TRUE(box->IsVerticalBarShown());
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(box->GetAreaWidth(), 70);  // narrowed by the bar's width
  EXPECT_DOUBLE_EQ(bar->GetX(), 75);   // standing right of the text area
  EXPECT_DOUBLE_EQ(bar->GetHeight(), 40);
  const uint32_t total = box->GetContentHeight();
  EXPECT_GT(total, 40u);
  EXPECT_DOUBLE_EQ(bar->GetPage(), 40);
  EXPECT_DOUBLE_EQ(bar->GetTotal(), total);
  EXPECT_DOUBLE_EQ(bar->GetPosition(), total - 40);  // autoscroll shows the end

  // The bar's own report scrolls the box; the wheel moves the bar.
  ScrollNumbers top{0, 40, static_cast<double>(total)};
  EngineEvent moved{box->GetId(), kEventScrollMoved, reinterpret_cast<uintptr_t>(&top), 0};
  box->SendEvent(&moved);
  Deliver();
  EXPECT_EQ(box->Model().ScrollY(), 0);
  EXPECT_DOUBLE_EQ(bar->GetPosition(), 0);
  EngineEvent wheel{box->GetId(), kInputWheelBackward, 0, 0};
  box->SendEvent(&wheel);
  Deliver();
  EXPECT_GT(bar->GetPosition(), 0);
  EXPECT_DOUBLE_EQ(bar->GetPosition(), box->Model().ScrollY());

  box->Clear();
  Deliver();
  EXPECT_FALSE(box->IsVerticalBarShown());
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_EQ(box->GetAreaWidth(), 80);  // the room is given back
}

TEST_F(RichBoxBarTest, WithoutTheStyleTheBarGoes) {
  TestBox* box = Box(RTB_BACK_COLOUR | RTB_SCROLLBARS);
  ScrollBar* bar = box->GetVerticalBar();
  ASSERT_NE(bar, nullptr);
  const uint32_t id = bar->GetId();
  box->SetBoxStyle(RTB_BACK_COLOUR);
  Deliver();
  EXPECT_EQ(box->GetVerticalBar(), nullptr);
  EXPECT_EQ(objects_->FindObjectById(id), nullptr);
}

}  // namespace
