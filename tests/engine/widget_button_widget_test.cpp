// The image button in a headless window: real pointer and key input moving its picture through
// its frames and firing its click event, its sounds, the hand cursor, and its captions.
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/input_module.h"
#include "engine/objects/button.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "tests/engine/widget_button_fixture.h"

namespace {

using namespace widgettest;

// Keeps the names it is asked to play instead of playing them.
class SoundButton : public Button {
 public:
  uint32_t PlaySound(const char* name, int plays, const EngineEvent*) override {
    played.push_back(std::string(name) + (plays == 1 ? "" : "?"));
    return 0;
  }
  std::vector<std::string> played;
};

// Any object named "object_cursor" takes over the hand cursor.
class CursorObject : public Entity {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    // The input module's own cursor updates (kEventSetCursor) are not the button's.
    if (ev->code != kEventSetCursor) codes.push_back(ev->code);
    return Entity::HandleEvent(ev);
  }
  std::vector<uint32_t> codes;
};

class ButtonWidgetTest : public WidgetScene {
 protected:
  // A 40 x 20 button of four frames centred on (100, 100).
  template <typename T = Button>
  T* MakeButton(uint32_t flags, uint32_t code) {
    T* b = Make<T>();
    ImageRef ref = PrivateRef(&picture_);
    EngineEvent click{panel_->GetId(), code, 0, 0};
    b->Create(&ref, &click, flags, 0);
    b->MoveTo(100, 100);
    b->Show();
    b->Refresh();
    Pump(20);
    return b;
  }
  ImageData picture_ = FramePicture(40, 20, 4);
};

// The pointer and enable steps of PointerStep (e onto the button, o away, d press, u release,
// - disable, + enable), and k Enter, x the key 'A', L lock, N unlock.
struct Steps {
  const char* name;
  uint32_t flags;
  uint32_t code;
  const char* steps;
  const char* frames;  // the picture's frame after each step
  const char* fired;   // click events received so far, after each step
};

// Cases print as their names.
void PrintTo(const Steps& s, std::ostream* os) {
  *os << s.name;
}

class ButtonInputTest : public ButtonWidgetTest, public ::testing::WithParamInterface<Steps> {};

TEST_P(ButtonInputTest, FramesAndClicks) {
  const Steps& s = GetParam();
  Button* b = MakeButton(s.flags, s.code);
  std::string frames, fired;
  size_t clicks = 0;
  for (const char* p = s.steps; *p; ++p) {
    if (!PointerStep(*p, b)) {
      switch (*p) {
        case 'k':
          Key(13);
          break;
        case 'x':
          Key('A');
          break;
        case 'L':
          b->SetLocked(true);
          break;
        case 'N':
          b->SetLocked(false);
          break;
      }
    }
    Pump(20);
    frames += static_cast<char>('0' + b->GetFrame());
    clicks += panel_->TakeCommands().size();
    fired += static_cast<char>('0' + clicks);
  }
  EXPECT_EQ(frames, s.frames) << s.steps;
  EXPECT_EQ(fired, s.fired) << s.steps;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonInputTest,
    ::testing::Values(
        Steps{"click", 0, 80000001, "edueo", "12110", "00111"},
        Steps{"press_move_off_release", 0, 80000001, "edou", "1220", "0000"},
        Steps{"fire_on_press", kButtonFireOnPress, 80000001, "edu", "121", "011"},
        Steps{"code_zero_never_fires", 0, 0, "edu", "121", "000"},
        Steps{"code_zero_on_press", kButtonFireOnPress, 0, "edu", "121", "000"},
        Steps{"disabled_ignores_the_pointer", 0, 80000001, "-edu", "3333", "0000"},
        Steps{"enabled_again_over_and_away", 0, 80000001, "e-+o-+", "131030", "000000"},
        Steps{"locked_keeps_frame_two", 0, 80000001, "Leo", "222", "000"},
        Steps{"locked_click_fires_and_shows_one", 0, 80000001, "Leduo", "22211", "00011"},
        Steps{"unlock_over_and_away", 0, 80000001, "LeNoLN", "221020", "000000"},
        Steps{"enter_clicks_a_keyboard_button", kButtonKeyboard, 80000001, "edukx", "12111",
              "00122"},
        Steps{"keys_without_the_flag", 0, 80000001, "eduk", "1211", "0011"},
        Steps{"enter_on_a_disabled_button", kButtonKeyboard, 80000001, "edu-k", "12133", "00111"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonWidgetTest, TheClickIsSentAtOnce) {
  Button* b = MakeButton(0, 80000002);
  b->FireClick();
  EXPECT_EQ(panel_->TakeCommands(), (std::vector<uint32_t>{80000002}));  // before any tick
  b->Enable(false);
  b->FireClick();  // whatever the state
  EXPECT_EQ(panel_->TakeCommands(), (std::vector<uint32_t>{80000002}));
  EXPECT_EQ(b->GetKind(), 8);
  EXPECT_TRUE(b->HasBody());
  EXPECT_EQ(b->GetBody(), b->GetPicture());
}

TEST_F(ButtonWidgetTest, SoundsOfEnterPressAndLeave) {
  auto* b = MakeButton<SoundButton>(0, 80000001);
  const char* names[] = {"leave", "enter", "press", "spare"};
  for (int i = 0; i < 4; ++i) b->SetSound(i, names[i]);
  b->SetSound(4, "nothing");  // no such entry
  b->SetSound(-1, "nothing");
  MoveTo(100, 100);
  Press(100, 100);
  Release(100, 100);  // no sound on the click itself
  MoveTo(200, 200);
  EXPECT_EQ(b->played, (std::vector<std::string>{"enter", "press", "leave"}));

  // Locked: no enter or leave sound, but the press still sounds. An empty name plays nothing.
  b->played.clear();
  b->SetLocked(true);
  MoveTo(100, 100);
  Press(100, 100);
  Release(100, 100);
  MoveTo(200, 200);
  EXPECT_EQ(b->played, (std::vector<std::string>{"press"}));
  b->SetLocked(false);
  b->played.clear();
  b->SetSound(1, "");
  MoveTo(100, 100);
  EXPECT_TRUE(b->played.empty());
}

TEST_F(ButtonWidgetTest, HandCursorWhileHovered) {
  Button* b = MakeButton(0, 80000001);
  MoveTo(100, 100);
  MoveTo(200, 200);
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Arrow);  // not asked for

  b->SetHandCursor(1);
  EXPECT_EQ(b->GetHandCursor(), 1u);
  MoveTo(100, 100);
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Hand);
  MoveTo(200, 200);
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Arrow);

  // Locked or disabled: the cursor is left alone.
  b->SetLocked(true);
  MoveTo(100, 100);
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Arrow);
  b->SetLocked(false);
  MoveTo(200, 200);

  // With a cursor object the button only tells it.
  auto* cursor = Objects()->Add(std::make_unique<CursorObject>());
  cursor->SetName("object_cursor");
  MoveTo(100, 100);
  MoveTo(200, 200);
  EXPECT_EQ(cursor->codes, (std::vector<uint32_t>{kEventCursorHand, kEventCursorArrow}));
  EXPECT_EQ(Win().CurrentCursorShape(), plat::CursorShape::Arrow);
}

TEST_F(ButtonWidgetTest, PixelHitPicturesTakeOnlyTheirOpaquePixels) {
  ImageData holed = FramePicture(40, 20, 4, 30);  // column 30: client x 110
  Button* b = Make<Button>();
  ImageRef ref = PrivateRef(&holed);
  EngineEvent click{panel_->GetId(), 80000003, 0, 0};
  b->Create(&ref, &click, 0, STYLE_PIXEL_HIT);
  b->MoveTo(100, 100);
  b->Show();
  b->Refresh();
  EXPECT_EQ(b->HitTestPicture(110, 100), 0u);
  EXPECT_NE(b->HitTestPicture(109, 100), 0u);
  MoveTo(110, 100);
  Press(110, 100);
  Release(110, 100);
  EXPECT_EQ(b->GetFrame(), 0);
  EXPECT_TRUE(panel_->TakeCommands().empty());
  MoveTo(109, 100);
  Press(109, 100);
  Release(109, 100);
  EXPECT_EQ(panel_->TakeCommands(), (std::vector<uint32_t>{80000003}));
}

TEST_F(ButtonWidgetTest, FlagsAccumulateOverASecondCreate) {
  Button* b = MakeButton(kButtonFireOnPress, 80000001);
  ImageRef ref = PrivateRef(&picture_);
  b->Create(&ref, nullptr, kButtonKeyboard, 0);
  EXPECT_EQ(b->GetFlags(), kButtonFireOnPress | kButtonKeyboard);
  EXPECT_EQ(b->GetClickEvent().code, 80000001u);  // a null event keeps the stored one
  b->ClearFireOnPress();
  EXPECT_EQ(b->GetFlags(), kButtonKeyboard);
  b->SetFireOnPress();
  EXPECT_EQ(b->GetFlags(), kButtonFireOnPress | kButtonKeyboard);
  EXPECT_TRUE(b->IsFocusable());
}

TEST_F(ButtonWidgetTest, CaptionsDrawOverEachOther) {
  Button* b = MakeButton(0, 80000001);
  EXPECT_EQ(b->FindCaptionCanvas(), nullptr);
  b->SetCaption("WWW", 0x0000FF, 14);  // red
  b->SetCaption("WWW", 0xFF0000, 10);  // blue, smaller: inside the first
  TextEntity* canvas = b->FindCaptionCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(b->GetCaptionCanvas(), canvas);
  EXPECT_EQ(canvas->GetCanvasWidth(), 40);
  EXPECT_EQ(canvas->GetCanvasHeight(), 20);
  EXPECT_GT(canvas->GetZ(), b->GetPicture()->GetZ());
  EXPECT_TRUE(canvas->IsVisible());  // made while the button was shown
  int red = 0, blue = 0, clear = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (canvas->GetPixelAlpha(x, y) == 0) {
        ++clear;
        continue;
      }
      const uint32_t c = canvas->GetPixelColor(x, y);
      if ((c & 0xFF) > 0x80 && (c >> 16) < 0x40) ++red;
      if ((c >> 16) > 0x80 && (c & 0xFF) < 0x40) ++blue;
    }
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
  EXPECT_GT(clear, 0);  // the canvas is transparent where no text is

  // The canvas moves and goes with the button.
  b->MoveBy(10, 5);
  EXPECT_DOUBLE_EQ(canvas->GetX(), 110);
  const uint32_t canvasId = canvas->GetId();
  const uint32_t pictureId = b->GetPicture()->GetId();
  b->DestroyObject(b, false);
  EXPECT_EQ(Objects()->FindObjectById(canvasId), nullptr);
  EXPECT_EQ(Objects()->FindObjectById(pictureId), nullptr);
}

}  // namespace
