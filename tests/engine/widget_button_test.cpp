// Image-button states: the frame shown after each input, when the click fires, which sound
// plays and when the hand cursor goes on and off, as sequences of inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/button.h"

namespace {

using namespace engine;

// e enter, l leave, d press, c click over the picture, o release elsewhere (no click is raised:
// the leave follows), k Enter key, x another key, - disable, + enable (pointer away), L lock,
// U unlock (pointer away), V unlock (pointer over).
struct Sequence {
  const char* name;
  uint32_t flags;
  uint32_t clickCode;
  const char* inputs;
  const char* frames;  // frame after each input
  int fired;
};

class ButtonSequenceTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(ButtonSequenceTest, FramesAndClicks) {
  const Sequence& s = GetParam();
  ButtonState b;
  b.AddFlags(s.flags);
  b.SetClickCode(s.clickCode);
  int frame = 0, fired = 0;
  bool enabled = true;
  std::string frames;
  for (const char* p = s.inputs; *p; ++p) {
    ButtonReaction r;
    switch (*p) {
      case 'e':
        r = b.OnEnter(enabled);
        break;
      case 'l':
      case 'o':
        r = b.OnLeave(enabled);
        break;
      case 'd':
        r = b.OnPress(enabled);
        break;
      case 'c':
        r = b.OnClick(enabled, true);
        break;
      case 'k':
        r = b.OnKey(enabled, kKeyEnter);
        break;
      case 'x':
        r = b.OnKey(enabled, 'A');
        break;
      case '-':
        enabled = false;
        r = b.OnDisabled();
        break;
      case '+':
        enabled = true;
        r = b.OnEnabled(false);
        break;
      case 'L':
        r = b.SetLocked(true, false);
        break;
      case 'U':
        r = b.SetLocked(false, false);
        break;
      case 'V':
        r = b.SetLocked(false, true);
        break;
    }
    if (r.frame >= 0) frame = r.frame;
    if (r.fire) ++fired;
    frames += static_cast<char>('0' + frame);
  }
  EXPECT_EQ(frames, s.frames) << s.name;
  EXPECT_EQ(fired, s.fired) << s.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonSequenceTest,
    ::testing::Values(
        Sequence{"click", 0, 80000001, "edcl", "1210", 1},
        Sequence{"press, move off, release", 0, 80000001, "edo", "120", 0},
        Sequence{"fire on press", kButtonFireOnPress, 80000001, "edc", "121", 1},
        Sequence{"code 0 never fires", 0, 0, "edc", "121", 0},
        Sequence{"code 0 on press", kButtonFireOnPress, 0, "edc", "121", 0},
        Sequence{"disabled ignores all", 0, 80000001, "-edcl", "33333", 0},
        Sequence{"enabled again", 0, 80000001, "-+ed", "3012", 0},
        Sequence{"locked keeps frame 2", 0, 80000001, "Lel", "222", 0},
        Sequence{"locked click fires", 0, 80000001, "Ledc", "2221", 1},
        Sequence{"unlock away and over", 0, 80000001, "LULV", "2021", 0},
        Sequence{"Enter clicks a keyboard button", kButtonKeyboard, 80000001, "kx", "11", 1},
        Sequence{"keys without the flag", 0, 80000001, "kx", "00", 0},
        Sequence{"Enter on a disabled button", kButtonKeyboard, 80000001, "-k", "33", 0}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(ButtonStateTest, SoundsAndCursor) {
  ButtonState b;
  b.SetHandCursor(true);
  EXPECT_EQ(b.OnEnter(true).sound, kButtonSoundEnter);
  EXPECT_EQ(b.OnEnter(true).cursor, CursorChange::Hand);
  EXPECT_EQ(b.OnLeave(true).sound, kButtonSoundLeave);
  EXPECT_EQ(b.OnLeave(true).cursor, CursorChange::Arrow);
  EXPECT_EQ(b.OnPress(true).sound, kButtonSoundPress);
  EXPECT_EQ(b.OnClick(true, true).sound, kButtonNoSound);  // no sound on the click itself
  EXPECT_EQ(b.OnPress(true).cursor, CursorChange::None);

  // A locked or disabled button plays no enter or leave sound and leaves the cursor alone.
  for (bool locked : {true, false}) {
    ButtonState c;
    c.SetHandCursor(true);
    c.SetLocked(locked, false);
    const bool enabled = locked;  // locked and enabled, or unlocked and disabled
    EXPECT_EQ(c.OnEnter(enabled).sound, kButtonNoSound);
    EXPECT_EQ(c.OnEnter(enabled).cursor, CursorChange::None);
    EXPECT_EQ(c.OnLeave(enabled).sound, kButtonNoSound);
  }
  // Without the hand cursor the cursor never changes.
  ButtonState plain;
  EXPECT_EQ(plain.OnEnter(true).cursor, CursorChange::None);
}

TEST(ButtonStateTest, FlagsAccumulate) {
  ButtonState b;
  b.AddFlags(kButtonKeyboard);
  b.AddFlags(0);
  EXPECT_EQ(b.Flags(), kButtonKeyboard);
  b.SetFireOnPress(true);
  EXPECT_EQ(b.Flags(), kButtonKeyboard | kButtonFireOnPress);
  b.SetFireOnPress(false);
  EXPECT_EQ(b.Flags(), kButtonKeyboard);
  // A click away from the picture's pixels does nothing.
  b.SetClickCode(5);
  EXPECT_FALSE(b.OnClick(true, false).fire);
  EXPECT_EQ(b.OnClick(true, false).frame, -1);
}

}  // namespace
