// The window on the headless back end: presenting by rectangles, window state, cursors, and
// injected SDL input coming out as desktop-style messages.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/loop.h"

namespace plat {
namespace {

// Pumps once, then takes messages until the queue is empty. Comparing the result with a full list
// therefore also proves that nothing extra arrived.
std::vector<InputMessage> Drain(Window& w) {
  w.PumpEvents();
  std::vector<InputMessage> out;
  InputMessage m;
  while (w.NextMessage(m)) out.push_back(m);
  return out;
}

// The messages without the cursor updates that precede pointer messages.
std::vector<InputMessage> DrainInput(Window& w) {
  // Filtering after a full drain also removes the cursor updates from the queue, so none is left
  // for a later check.
  std::vector<InputMessage> out;
  for (const InputMessage& m : Drain(w))
    if (m.code != kMsgSetCursor) out.push_back(m);
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  // The headless back end is enabled before the window is created. The final drain discards what
  // creation queued, such as the first size message, so each test begins with an empty queue.
  void SetUp() override {
    headless::Enable();
    WindowOptions o;
    o.title = "斗地主";
    o.bounds = {10, 20, 18, 26};  // 8 × 6 client pixels
    o.doubleClicks = true;
    std::string error;
    window = Window::Create(o, &error);
    ASSERT_TRUE(window) << error;
    Drain(*window);
  }
  // A test may have replaced the window, and a failed SetUp leaves it null. The drain carries the
  // injected focus loss through before the window is destroyed.
  void TearDown() override {
    if (window) {
      headless::InjectFocus(*window, false);  // leaves no key held for the next test
      Drain(*window);
    }
  }
  std::unique_ptr<Window> window;
};

// Builds a tightly packed picture of one colour, w * 4 bytes a row, in the byte order blue, green,
// red, alpha. The top byte of argb is ignored and alpha is always 0xFF, so 0xFF0000 gives the
// bytes 0, 0, 255, 255.
std::vector<uint8_t> Fill(int w, int h, uint32_t argb) {
  // Widening w first makes the whole product size_t and keeps it from overflowing int.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = argb & 0xFF;
    px[i + 1] = (argb >> 8) & 0xFF;
    px[i + 2] = (argb >> 16) & 0xFF;
    px[i + 3] = 0xFF;
  }
  return px;
}

TEST_F(WindowTest, PresentsOnlyTheDirtyRectangles) {
  EXPECT_TRUE(window->Headless());
  std::vector<uint8_t> red = Fill(8, 6, 0xFF0000);
  Rect all{0, 0, 8, 6};
  window->Present(red.data(), 8, 6, 8 * 4, &all, 1);
  // Throws away the record of the red frame, so the next call reports only the blue one.
  window->TakePresentedRects();

  std::vector<uint8_t> blue = Fill(8, 6, 0x0000FF);
  // One rectangle inside, one crossing the right and bottom edges, one outside, one empty.
  const Rect dirty[] = {{2, 1, 4, 3}, {6, 4, 20, 20}, {9, 0, 12, 2}, {3, 3, 3, 5}};
  window->Present(blue.data(), 8, 6, 8 * 4, dirty, 4);
  // Right and bottom are exclusive. {6, 4, 20, 20} is cut to {6, 4, 8, 6}, while the rectangle
  // starting at x = 9 and the one of zero width leave no record.
  EXPECT_EQ(window->TakePresentedRects(), (std::vector<Rect>{{2, 1, 4, 3}, {6, 4, 8, 6}}));

  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The two visible rectangles in pixel terms; everywhere else the red of the first frame must
      // remain, although the blue picture covered the whole window.
      const bool inside = (x >= 2 && x < 4 && y >= 1 && y < 3) || (x >= 6 && y >= 4);
      uint32_t px = 0;
      ASSERT_TRUE(window->ReadPresentedPixel(x, y, px));
      EXPECT_EQ(px, inside ? 0xFF0000FFu : 0xFFFF0000u) << x << "," << y;
    }
  }
  uint32_t px;
  // Column 8 is one past the last, since valid columns run from 0 to 7.
  EXPECT_FALSE(window->ReadPresentedPixel(8, 0, px));
}

TEST_F(WindowTest, PresentsAreCountedWithTheFullFramesAmongThem) {
  const std::vector<uint8_t> px = Fill(8, 6, 0x00FF00);
  // The added values are differences caused by one Present. The window has 8 * 6 = 48 pixels; two
  // squares of 2 * 2 give 8, and two halves of 24 make a full frame although neither covers the
  // window alone. A call with nothing visible does not even count as a present.
  const struct {
    const char* what;
    std::vector<Rect> rects;
    PresentCounts added;  // presents, full frames, rectangles, pixels
  } cases[] = {
      {"the whole window", {{0, 0, 8, 6}}, {1, 1, 1, 48}},
      {"more than the window, clipped to it", {{-5, -5, 30, 30}}, {1, 1, 1, 48}},
      {"two rectangles", {{0, 0, 2, 2}, {4, 4, 6, 6}}, {1, 0, 2, 8}},
      {"two halves that make the whole", {{0, 0, 8, 3}, {0, 3, 8, 6}}, {1, 1, 2, 48}},
      {"only outside the window", {{9, 0, 12, 2}}, {0, 0, 0, 0}},
      {"an empty rectangle", {{3, 3, 3, 5}}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Has to be a copy: bound as a reference, it could change along with the counters and make the
    // differences zero.
    const PresentCounts before = window->Counts();
    window->Present(px.data(), 8, 6, 8 * 4, c.rects.data(), c.rects.size());
    const PresentCounts& after = window->Counts();
    EXPECT_EQ(after.presents - before.presents, c.added.presents) << c.what;
    EXPECT_EQ(after.fullFrames - before.fullFrames, c.added.fullFrames) << c.what;
    EXPECT_EQ(after.rects - before.rects, c.added.rects) << c.what;
    EXPECT_EQ(after.pixels - before.pixels, c.added.pixels) << c.what;
  }
}

TEST_F(WindowTest, TheMainWindowKeepsItsCountsInTheFileTheEnvironmentNames) {
  const std::string path = ::testing::TempDir() + "window_test_present_counts";
  // A file left by an earlier run must not satisfy the checks below.
  std::remove(path.c_str());
  // Set before both windows are created and removed again before anything is presented, so the
  // name has to be picked up at creation.
  ASSERT_EQ(setenv(kPresentCountsFileVar, path.c_str(), 1), 0);
  WindowOptions o;
  o.bounds = {0, 0, 4, 4};
  o.overlay = true;  // an overlay window leaves the file to the main window
  // Created first on purpose: it has the first chance to take the file and must not use it.
  auto overlay = Window::Create(o);
  o.overlay = false;
  auto main = Window::Create(o);
  unsetenv(kPresentCountsFileVar);
  ASSERT_TRUE(overlay && main);
  const std::vector<uint8_t> px = Fill(4, 4, 0xFF);
  const Rect all{0, 0, 4, 4}, corner{0, 0, 1, 1};
  overlay->Present(px.data(), 4, 4, 16, &all, 1);
  main->Present(px.data(), 4, 4, 16, &all, 1);
  // The full frame adds 16 pixels and this corner 1, hence 17 pixels in two rectangles, of which
  // one was a full frame. The overlay's own present must not appear in the totals.
  main->Present(px.data(), 4, 4, 16, &corner, 1);

  // The main window is still open here, so the counts must be in the file after each present and
  // not only once the window closes.
  std::ifstream in(path, std::ios::binary);
  PresentCounts read;
  // The file holds the plain bytes of PresentCounts, so the layout of that struct is also the file
  // format.
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(&read), sizeof read));
  EXPECT_EQ(read.presents, 2u);
  EXPECT_EQ(read.fullFrames, 1u);
  EXPECT_EQ(read.rects, 2u);
  EXPECT_EQ(read.pixels, 17u);
  std::remove(path.c_str());
}

TEST_F(WindowTest, PresentClipsToASmallerPictureAndKeepsItsStride) {
  // A 3 × 2 picture with a padded stride; the rectangle asks for more than it has.
  std::vector<uint8_t> pic(5 * 4 * 2, 0);
  // Each row takes 20 bytes, 12 for three pixels and 8 of padding. The green bytes are 10, 20, 30
  // in the first row and 40, 50, 60 in the second.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      pic[y * 20 + x * 4 + 1] = static_cast<uint8_t>(10 * (y * 3 + x + 1));
  Rect r{0, 0, 8, 6};
  window->Present(pic.data(), 3, 2, 20, &r, 1);
  EXPECT_EQ(window->TakePresentedRects(), (std::vector<Rect>{{0, 0, 3, 2}}));
  uint32_t px = 0;
  ASSERT_TRUE(window->ReadPresentedPixel(2, 1, px));
  // Pixel (2, 1) has green 10 * (3 + 2 + 1) = 60. A row step of 12 instead of 20 would read
  // another value. Alpha comes back as 0xFF although the picture's alpha bytes are 0.
  EXPECT_EQ(px, 0xFF000000u | (60u << 8));
}

TEST_F(WindowTest, GeometryStateAndSizeMessages) {
  EXPECT_EQ(window->ScreenRect(), (Rect{10, 20, 18, 26}));
  EXPECT_EQ(GetWorkArea(), (Rect{0, 0, 1024, 768}));

  // The rectangle gives edges, not a size: 130 - 30 = 100 wide and 90 - 40 = 50 high, which the
  // size message must carry.
  window->SetBounds({30, 40, 130, 90});
  EXPECT_EQ(window->ScreenRect(), (Rect{30, 40, 130, 90}));
  auto msgs = Drain(*window);
  ASSERT_FALSE(msgs.empty());
  // Only the last message is fixed; others may come before it.
  EXPECT_EQ(msgs.back(), (InputMessage{kMsgSize, kSizeRestored, MakePointParam(100, 50)}));

  // The screen follows the new size: a corner of it can be presented and read back.
  std::vector<uint8_t> green = Fill(100, 50, 0x00FF00);
  Rect corner{90, 40, 100, 50};
  window->Present(green.data(), 100, 50, 100 * 4, &corner, 1);
  std::vector<uint32_t> screen;
  int sw = 0, sh = 0;
  ASSERT_TRUE(window->ReadPresented(screen, sw, sh));
  ASSERT_EQ(sw, 100);
  ASSERT_EQ(sh, 50);
  // Index row * width + column: this is the bottom right pixel, inside the presented corner. The
  // next check reads (89, 39), diagonally just outside it, which must not have turned green.
  EXPECT_EQ(screen[49 * 100 + 99], 0xFF00FF00u);
  EXPECT_NE(screen[39 * 100 + 89], 0xFF00FF00u);

  window->Minimise();
  EXPECT_TRUE(window->IsMinimised());
  EXPECT_EQ(Drain(*window), (std::vector<InputMessage>{{kMsgSize, kSizeMinimised, 0}}));
  window->Minimise();  // already minimised: nothing new
  EXPECT_TRUE(Drain(*window).empty());
  // Restoring reports the size again even though it is the same as before minimising.
  window->Restore();
  EXPECT_FALSE(window->IsMinimised());
  EXPECT_EQ(Drain(*window),
            (std::vector<InputMessage>{{kMsgSize, kSizeRestored, MakePointParam(100, 50)}}));

  window->SetTitle("三人斗地主");
  EXPECT_EQ(window->Title(), "三人斗地主");
}

// Having the focus counts as being in front. The first request is therefore ignored and only the
// one made after the focus loss is counted.
TEST_F(WindowTest, FlashesOnlyWhenNotInFront) {
  EXPECT_TRUE(window->IsForeground());
  window->FlashUnlessForeground();
  EXPECT_EQ(window->FlashCount(), 0);
  headless::InjectFocus(*window, false);
  EXPECT_EQ(Drain(*window), (std::vector<InputMessage>{{kMsgKillFocus, 0, 0}}));
  EXPECT_FALSE(window->IsForeground());
  window->FlashUnlessForeground();
  EXPECT_EQ(window->FlashCount(), 1);
  headless::InjectFocus(*window, true);
  EXPECT_EQ(Drain(*window), (std::vector<InputMessage>{{kMsgSetFocus, 0, 0}}));
}

TEST_F(WindowTest, CursorsAndPointerPosition) {
  const uint8_t pic[2 * 2 * 4] = {};
  // In a picture two pixels wide the hot spot may be at x = 0 or 1. The next call fails because
  // the width is zero.
  EXPECT_FALSE(Cursor::FromImage(pic, 2, 2, 8, 2, 0));  // hot spot outside the picture
  EXPECT_FALSE(Cursor::FromImage(pic, 0, 2, 8, 0, 0));
  auto image = Cursor::FromImage(pic, 2, 2, 8, 1, 1);
  ASSERT_TRUE(image);
  auto hand = Cursor::System(CursorShape::Hand);
  window->SetCursor(hand.get());
  EXPECT_EQ(window->CurrentCursorShape(), CursorShape::Hand);
  window->SetCursor(image.get());
  EXPECT_EQ(window->CurrentCursorShape(), CursorShape::Image);
  // Null brings back the arrow. It also ends the use of image, which matters because the window
  // belongs to the fixture and outlives the cursors of this test.
  window->SetCursor(nullptr);
  EXPECT_EQ(window->CurrentCursorShape(), CursorShape::Arrow);
  window->ShowCursor(false);
  EXPECT_FALSE(window->CursorShown());
  window->ShowCursor(true);

  headless::InjectMouseMove(*window, 3, 4);
  Drain(*window);
  int x = 0, y = 0;
  GetCursorScreenPos(x, y);
  // Screen position is the window's origin plus the client point: 10 + 3 and 20 + 4.
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 24);

  window->SetTextInputRect({4, 1, 5, 5});
  EXPECT_EQ(window->TextInputRect(), (Rect{4, 1, 5, 5}));
}

// One row of the table below: inject feeds the window, and expected is the complete list of
// resulting messages without cursor updates.
struct InputCase {
  const char* name;
  std::function<void(const Window&)> inject;
  std::vector<InputMessage> expected;
};

// The default l of 1 stands for a first press: a count of one and no flag bits.
InputMessage Key(uint32_t code, uint32_t vk, uint32_t l = 1) {
  return {code, vk, l};
}
// A release keeps the count of one and adds both flags: the key was down before, and it is now
// going up.
constexpr uint32_t kUpBits = 1u | kKeyPreviousDown | kKeyReleased;

TEST_F(WindowTest, InjectedEventsBecomeDesktopMessages) {
  using headless::Button;
  const uint32_t p34 = MakePointParam(3, 4);
  // The cases run in order on one window, so a button or modifier left down would appear in the w
  // of later cases. The editing keys are never released, and so the cases after them use other
  // keys.
  const std::vector<InputCase> cases = {
      {"move",
       [](const Window& w) { headless::InjectMouseMove(w, 3, 4); },
       {{kMsgMouseMove, 0, p34}}},
      {"negative point (captured drag past the edge)",
       [](const Window& w) { headless::InjectMouseMove(w, -5, 30); },
       {{kMsgMouseMove, 0, MakePointParam(-5, 30)}}},
      {"left press and release",
       [](const Window& w) {
         // The w of a pointer message lists the buttons held after the event: a press includes its
         // own button, a release no longer does.
         headless::InjectButton(w, Button::Left, true, 3, 4);
         headless::InjectMouseMove(w, 3, 4);
         headless::InjectButton(w, Button::Left, false, 3, 4);
       },
       {{kMsgLButtonDown, kMouseLeft, p34},
        {kMsgMouseMove, kMouseLeft, p34},
        {kMsgLButtonUp, 0, p34}}},
      {"double click",
       [](const Window& w) {
         // The last argument is the click count. Count 2 turns the press into a double click and
         // count 3 into a plain press again; releases look alike throughout.
         headless::InjectButton(w, Button::Left, true, 3, 4, 1);
         headless::InjectButton(w, Button::Left, false, 3, 4, 1);
         headless::InjectButton(w, Button::Left, true, 3, 4, 2);
         headless::InjectButton(w, Button::Left, false, 3, 4, 2);
         headless::InjectButton(w, Button::Left, true, 3, 4, 3);  // a third press starts anew
         headless::InjectButton(w, Button::Left, false, 3, 4, 3);
       },
       {{kMsgLButtonDown, kMouseLeft, p34},
        {kMsgLButtonUp, 0, p34},
        {kMsgLButtonDblClk, kMouseLeft, p34},
        {kMsgLButtonUp, 0, p34},
        {kMsgLButtonDown, kMouseLeft, p34},
        {kMsgLButtonUp, 0, p34}}},
      {"right and middle buttons",
       [](const Window& w) {
         // Both buttons overlap, so the second press reports right and middle together and the
         // first release still reports middle.
         headless::InjectButton(w, Button::Right, true, 3, 4);
         headless::InjectButton(w, Button::Middle, true, 3, 4);
         headless::InjectButton(w, Button::Right, false, 3, 4);
         headless::InjectButton(w, Button::Middle, false, 3, 4);
       },
       {{kMsgRButtonDown, kMouseRight, p34},
        {kMsgMButtonDown, kMouseRight | kMouseMiddle, p34},
        {kMsgRButtonUp, kMouseMiddle, p34},
        {kMsgMButtonUp, 0, p34}}},
      {"wheel at the pointer",
       [](const Window& w) {
         // The wheel calls give no position, so this move supplies the point they report. Each
         // step is worth 120 in the upper half of w; two steps back are -240, stored in 16 bits as
         // 0xFF10. A wheel step of 0 gives no message.
         headless::InjectMouseMove(w, 3, 4);
         headless::InjectWheel(w, 1);
         headless::InjectWheel(w, -2);
         headless::InjectWheel(w, 0);
       },
       {{kMsgMouseMove, 0, p34},
        {kMsgMouseWheel, 120u << 16, p34},
        {kMsgMouseWheel, static_cast<uint32_t>(static_cast<uint16_t>(-240)) << 16, p34}}},
      {"editing keys",
       [](const Window& w) {
         for (uint32_t vk : {kKeyBack, kKeyTab, kKeyReturn, kKeyEscape, kKeyLeft, kKeyUp, kKeyRight,
                             kKeyDown, kKeyDelete})
           headless::InjectKey(w, vk, true);
       },
       {Key(kMsgKeyDown, 8), Key(kMsgKeyDown, 9), Key(kMsgKeyDown, 13), Key(kMsgKeyDown, 27),
        Key(kMsgKeyDown, 37), Key(kMsgKeyDown, 38), Key(kMsgKeyDown, 39), Key(kMsgKeyDown, 40),
        Key(kMsgKeyDown, 46)}},
      {"repeat and release",
       [](const Window& w) {
         headless::InjectKey(w, 'A', true);
         // The extra true marks an automatic repeat, which comes out as another key-down with the
         // previous-down flag.
         headless::InjectKey(w, 'A', true, true);
         headless::InjectKey(w, 'A', false);
       },
       {Key(kMsgKeyDown, 'A'), Key(kMsgKeyDown, 'A', 1u | kKeyPreviousDown),
        Key(kMsgKeyUp, 'A', kUpBits)}},
      {"ctrl+v and the ctrl bit of a click",
       [](const Window& w) {
         // While the key is held, mouse messages carry its bit in w, even in the release of the
         // button. The letter gives key messages only and no character.
         headless::InjectKey(w, kKeyControl, true);
         headless::InjectKey(w, 'V', true);
         headless::InjectButton(w, Button::Left, true, 3, 4);
         headless::InjectButton(w, Button::Left, false, 3, 4);
         headless::InjectKey(w, 'V', false);
         headless::InjectKey(w, kKeyControl, false);
       },
       {Key(kMsgKeyDown, kKeyControl),
        Key(kMsgKeyDown, 'V'),
        {kMsgLButtonDown, kMouseLeft | kMouseCtrl, p34},
        {kMsgLButtonUp, kMouseCtrl, p34},
        Key(kMsgKeyUp, 'V', kUpBits),
        Key(kMsgKeyUp, kKeyControl, kUpBits)}},
      {"typed text as GBK bytes, two messages for a two-byte character",
       [](const Window& w) { headless::InjectText(w, "a游b"); },
       {{kMsgChar, 'a', 1}, {kMsgChar, 0xD3, 1}, {kMsgChar, 0xCE, 1}, {kMsgChar, 'b', 1}}},
  };
  for (const InputCase& c : cases) {
    // Adds the case name to a failure, since the comparison alone would not tell which row it
    // belongs to.
    SCOPED_TRACE(c.name);
    c.inject(*window);
    EXPECT_EQ(DrainInput(*window), c.expected);
  }
}

TEST_F(WindowTest, LongTypedTextArrivesWholeAndInOrder) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "地主";  // 80 bytes of GBK, more than one SDL event holds
  headless::InjectText(*window, text);
  std::string got;
  for (const InputMessage& m : Drain(*window)) {
    // Uses the unfiltered drain, so this also shows that typing brings no cursor updates with it.
    ASSERT_EQ(m.code, kMsgChar);
    // Each message carries one byte, and the cast back to char restores bytes above 0x7F. The
    // joined bytes must equal the input even where a split between events falls inside the text.
    got.push_back(static_cast<char>(m.w));
  }
  EXPECT_EQ(got, text);
}

TEST_F(WindowTest, CursorUpdatesPrecedePointerMessagesUnlessCaptured) {
  headless::InjectMouseMove(*window, 1, 2);
  auto msgs = Drain(*window);
  ASSERT_EQ(msgs.size(), 2u);
  // The upper half of l names the pointer message that follows, here the move.
  EXPECT_EQ(msgs[0], (InputMessage{kMsgSetCursor, 0, 1u | (kMsgMouseMove << 16)}));
  window->SetCapture();
  EXPECT_TRUE(window->HasCapture());
  // The same point as before still yields a move message, and with capture on it comes without the
  // cursor update.
  headless::InjectMouseMove(*window, 1, 2);
  EXPECT_EQ(Drain(*window).size(), 1u);
  window->ReleaseCapture();
  EXPECT_FALSE(window->HasCapture());
}

TEST_F(WindowTest, FocusLossReleasesKeysButtonsAndCapture) {
  headless::InjectKey(*window, kKeyControl, true);
  headless::InjectButton(*window, headless::Button::Left, true, 1, 1);
  // Lets the key and button presses take effect and removes their messages, so that the next drain
  // shows what the focus loss alone produces.
  Drain(*window);
  window->SetCapture();
  EXPECT_TRUE(IsKeyHeld(kKeyControl));
  headless::InjectFocus(*window, false);
  // The key and the button are let go silently: no key-up or button-up message is sent, only the
  // focus message.
  EXPECT_EQ(Drain(*window), (std::vector<InputMessage>{{kMsgKillFocus, 0, 0}}));
  EXPECT_FALSE(IsKeyHeld(kKeyControl));
  EXPECT_FALSE(window->HasCapture());
  headless::InjectFocus(*window, true);
  headless::InjectMouseMove(*window, 2, 2);
  auto msgs = DrainInput(*window);
  // The first message is the regained focus. The zero w of the second shows that neither the left
  // button nor Ctrl is still remembered.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[1], (InputMessage{kMsgMouseMove, 0, MakePointParam(2, 2)}));  // no button held
}

TEST_F(WindowTest, WithoutDoubleClicksASecondPressIsAPlainPress) {
  WindowOptions o;
  o.bounds = {0, 0, 4, 4};
  auto plain = Window::Create(o);
  ASSERT_TRUE(plain);
  // A new window first reports its size. Taking that message here keeps it out of the count of two
  // below.
  EXPECT_EQ(Drain(*plain),
            (std::vector<InputMessage>{{kMsgSize, kSizeRestored, MakePointParam(4, 4)}}));
  // A click count of 2 would give a double click in the fixture's window, but this one leaves
  // doubleClicks at its default. Only the codes are checked.
  headless::InjectButton(*plain, headless::Button::Left, true, 1, 1, 2);
  headless::InjectButton(*plain, headless::Button::Right, true, 1, 1, 2);
  auto msgs = DrainInput(*plain);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].code, kMsgLButtonDown);
  EXPECT_EQ(msgs[1].code, kMsgRButtonDown);
  // Events of the other window stay out of this one's messages.
  EXPECT_TRUE(Drain(*window).empty());
}

TEST_F(WindowTest, AttachedToTheLoopItsMessagesArePostedToTheTarget) {
  // A fresh window's size message waits in its queue and goes to the loop first.
  window.reset();
  WindowOptions o;
  o.bounds = {0, 0, 30, 20};
  window = Window::Create(o);
  ASSERT_TRUE(window);
  std::vector<InputMessage> got;
  // The handler stores into got by reference, so the target is removed before the test returns.
  // Cursor updates are skipped and the wider loop values are cut to 32 bits to fit InputMessage.
  const WindowId target = MakeWindow([&](Message& m) -> intptr_t {
    if (m.code != kMsgSetCursor)
      got.push_back({m.code, static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.l)});
    return 0;
  });
  ASSERT_TRUE(window->AttachToLoop(target, 1));
  headless::InjectButton(*window, headless::Button::Left, true, 5, 2);
  headless::InjectText(*window, "牌");
  // Waits at most about two seconds for four messages: the size, the button and one for each byte
  // of the character.
  for (int i = 0; i < 200 && got.size() < 4; ++i) WaitAndDispatch(10);
  // The bytes go through unsigned char in the expected list, because a negative char would be
  // sign-extended and not match.
  const std::string gbk = "牌";
  EXPECT_EQ(got, (std::vector<InputMessage>{{kMsgSize, kSizeRestored, MakePointParam(30, 20)},
                                            {kMsgLButtonDown, kMouseLeft, MakePointParam(5, 2)},
                                            {kMsgChar, static_cast<unsigned char>(gbk[0]), 1},
                                            {kMsgChar, static_cast<unsigned char>(gbk[1]), 1}}));
  // Detached before the target goes away. From here on events must be pumped by hand, and the
  // release has to turn up in the window's own queue.
  window->DetachFromLoop();
  headless::InjectButton(*window, headless::Button::Left, false, 5, 2);
  InputMessage m;
  window->PumpEvents();
  EXPECT_TRUE(window->NextMessage(m));  // back in the window's own queue
  RemoveWindow(target);
}

TEST(DesktopText, CharactersOutsideGbkAreDroppedOrReplaced) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, UTF-8 bytes
  const std::string utf8 = std::string("a") + emoji + "b\xE4\xB8\xAD" + "\xFF";
  // A replacement of 0 drops what cannot be converted. With '?' the four-byte emoji gives a single
  // mark, and so does the stray 0xFF.
  EXPECT_EQ(DesktopTextToGbk(utf8, 0), "ab中");
  EXPECT_EQ(DesktopTextToGbk(utf8, '?'), "a?b中?");
  // Two bytes of an unfinished three-byte character give one mark, not two.
  EXPECT_EQ(DesktopTextToGbk("\xE4\xB8", '?'), "?");  // cut short
}

TEST(Clipboard, KeepsGbkTextAndStopsAtAZero) {
  // Needed here because this test does not use the fixture that enables the back end.
  headless::Enable();
  ASSERT_TRUE(SetClipboardText("复制的文字 abc"));
  EXPECT_TRUE(ClipboardHasText());
  EXPECT_EQ(GetClipboardText(), "复制的文字 abc");
  // The length is given because a plain literal would end at the zero: 2 bytes, the zero and 2
  // more make 5. Only the part before the zero comes back.
  ASSERT_TRUE(SetClipboardText(std::string_view("前\0后", 5)));
  EXPECT_EQ(GetClipboardText(), "前");
}

}  // namespace
}  // namespace plat
