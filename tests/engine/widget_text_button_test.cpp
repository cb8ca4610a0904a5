// The text button in a headless window: which look real pointer input draws and when the click
// is sent, the frame and shading of each look, and captions fitted to the canvas or fixed.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/objects/text_button.h"
#include "engine/objects/text_entity.h"
#include "tests/engine/widget_button_fixture.h"

namespace {

using namespace widgettest;

// Notes every look it is asked to draw.
class LoggedButton : public TextButton {
 public:
  void Draw(int state) override {
    looks += static_cast<char>('0' + state);
    TextButton::Draw(state);
  }
  std::string looks;
};

class TextButtonTest : public WidgetScene {
 protected:
  // A 60 x 20 button centred on (100, 100).
  template <typename T = TextButton>
  T* MakeButton(const char* caption, uint32_t code, uint32_t back = 0xC0C0C0,
                uint32_t frame = 0x000080, int fontSize = 0, int w = 60, int h = 20) {
    T* b = Make<T>();
    EngineEvent click{panel_->GetId(), code, 0, 0};
    TextEntity* canvas = b->Create(caption, w, h, fontSize, back, frame, &click);
    EXPECT_EQ(canvas, b->GetCanvas());
    b->MoveTo(100, 100);
    b->Show();
    b->Refresh();
    Pump(20);
    return b;
  }
};

// The steps of PointerStep: e pointer onto the button, o pointer away, d left press, u left
// release, - disable, + enable.
struct Steps {
  const char* name;
  uint32_t code;
  const char* steps;
  const char* looks;  // looks drawn by the steps, in order
  size_t fired;
};

// Cases print as their names.
void PrintTo(const Steps& s, std::ostream* os) {
  *os << s.name;
}

class TextButtonInputTest : public TextButtonTest, public ::testing::WithParamInterface<Steps> {};

TEST_P(TextButtonInputTest, LooksAndClicks) {
  const Steps& s = GetParam();
  auto* b = MakeButton<LoggedButton>("OK", s.code);
  b->looks.clear();
  for (const char* p = s.steps; *p; ++p) PointerStep(*p, b);
  Pump(20);
  EXPECT_EQ(b->looks, s.looks) << s.steps;
  EXPECT_EQ(panel_->TakeCommands().size(), s.fired) << s.steps;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextButtonInputTest,
    ::testing::Values(Steps{"click", 80000001, "eduo", "1210", 1},
                      Steps{"press_move_off_release", 80000001, "edou", "120", 0},
                      Steps{"code_zero_never_fires", 0, "edu", "121", 0},
                      Steps{"release_elsewhere_after_pressing_elsewhere", 80000001, "du", "", 0},
                      Steps{"disabled_ignores_the_pointer", 80000001, "-edu", "3", 0},
                      Steps{"enabled_again_over", 80000001, "e-+", "131", 0},
                      Steps{"enabled_again_away", 80000001, "-+", "30", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextButtonTest, FramesAndShadingOfEachLook) {
  // No caption: only the background and the frame are drawn. The frame is 0x000080 (inverse
  // 0xFFFF7F), the background 0xC0C0C0.
  TextButton* b = MakeButton("", 80000001);
  TextEntity* c = b->GetCanvas();
  struct Look {
    int state;
    uint32_t frame;
    uint32_t inside;
  } looks[] = {
      {0, 0x000080, 0xC0C0C0},
      {1, 0xFFFF7F, 0xC0C0C0},
      {2, 0xFFFF7F, 0x606060},  // shaded by half, the frame drawn after the shading
      {3, 0x000066, 0x999999},  // shaded by a fifth, the frame too
  };
  for (const Look& l : looks) {
    b->Draw(l.state);
    EXPECT_EQ(c->GetPixelColor(0, 0), l.frame) << l.state;
    EXPECT_EQ(c->GetPixelColor(59, 19), l.frame) << l.state;
    EXPECT_EQ(c->GetPixelColor(30, 10), l.inside) << l.state;
  }
  b->Draw(7);  // no such look: the canvas stays as it is
  EXPECT_EQ(c->GetPixelColor(30, 10), 0x999999u);

  // A black frame turns white when hovered.
  TextButton* black = MakeButton("", 80000001, 0xC0C0C0, 0);
  black->Draw(1);
  EXPECT_EQ(black->GetCanvas()->GetPixelColor(0, 0), 0xFFFFFFu);
}

TEST_F(TextButtonTest, PressedCaptionIsDarkenedAndClearPixelsStayClear) {
  TextButton* b = MakeButton("WW", 80000001, kNoColor, 0x000080, 14);
  b->SetTextColor(0xFFFFFF);
  TextEntity* c = b->GetCanvas();
  auto brightest = [&](int* clear) {
    uint32_t top = 0;
    *clear = 0;
    for (int y = 1; y < 19; ++y) {
      for (int x = 1; x < 59; ++x) {
        if (c->GetPixelAlpha(x, y) == 0) {
          ++*clear;
          continue;
        }
        top = std::max(top, c->GetPixelColor(x, y) & 0xFF);
      }
    }
    return top;
  };
  int clearNormal = 0, clearPressed = 0;
  EXPECT_GT(brightest(&clearNormal), 0xC0u);
  b->Draw(2);
  EXPECT_LE(brightest(&clearPressed), 0x80u);
  EXPECT_GT(clearPressed, 0);
  EXPECT_EQ(clearPressed, clearNormal);  // shading never fills a clear pixel
}

// Height of the rows that hold a drawn caption pixel inside the frame.
int CaptionHeight(TextEntity* c) {
  int top = -1, bottom = -1;
  for (int y = 1; y < c->GetCanvasHeight() - 1; ++y) {
    for (int x = 1; x < c->GetCanvasWidth() - 1; ++x) {
      if (c->GetPixelAlpha(x, y) != 0) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(TextButtonTest, FittedCaptionsGrowWithTheCanvasFixedOnesDoNot) {
  struct Case {
    int fontSize;
    bool grows;
  } cases[] = {{0, true}, {12, false}};
  for (const Case& k : cases) {
    TextButton* small = MakeButton("Hi", 80000001, kNoColor, kNoColor, k.fontSize, 60, 16);
    TextButton* large = MakeButton("Hi", 80000001, kNoColor, kNoColor, k.fontSize, 120, 48);
    const int hs = CaptionHeight(small->GetCanvas());
    const int hl = CaptionHeight(large->GetCanvas());
    EXPECT_GT(hs, 0) << k.fontSize;
    if (k.grows) {
      EXPECT_GT(hl, hs + 4) << k.fontSize;
    } else {
      EXPECT_EQ(hl, hs) << k.fontSize;
    }
  }
}

TEST_F(TextButtonTest, CaptionAndColourRedrawTheNormalLook) {
  auto* b = MakeButton<LoggedButton>("OK", 80000001);
  MoveTo(100, 100);
  b->looks.clear();
  b->SetCaption("Cancel");
  b->SetTextColor(0x00FF00);
  EXPECT_EQ(b->looks, "00");
  EXPECT_EQ(b->GetCaption(), "Cancel");
  EXPECT_EQ(b->GetCanvas()->GetPixelColor(0, 0), 0x000080u);  // the normal frame, while hovered
  EXPECT_EQ(b->GetKind(), 4);
}

TEST_F(TextButtonTest, HandCursorWhileHovered) {
  TextButton* b = MakeButton("OK", 80000001);
  b->SetHandCursor(1);
  MoveTo(100, 100);
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Hand);
  MoveTo(200, 200);
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Arrow);
  b->Enable(false);
  b->SetHandCursor(0);
  b->Enable(true);
  MoveTo(100, 100);
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Arrow);
}

}  // namespace
