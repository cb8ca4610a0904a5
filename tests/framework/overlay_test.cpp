/*
 * Checks the wait dialog and the overlay that paints it across three threads: the comm thread
 * behind the dialog, the test's own thread, which dispatches the overlay's messages, and the
 * peer's thread, which can hold back a reply. StartAll has to run before any text is shown,
 * because the overlay is built on the comm thread's dialog. The dialog's time is a manual clock
 * that the tests advance, while real sleeps only let the other threads catch up. Results are read
 * back as presented pixels.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/comm_thread.h"
#include "framework/wait_overlay.h"
#include "net/game_ids.h"
#include "tests/framework/peer_fixture.h"

namespace {

using namespace nbx::ids;

using fwtest::Answer;
using fwtest::PeerTest;
using fwtest::Words;

// Polls for about two seconds, then tries once more. The condition may run up to 201 times, so
// callers can dispatch messages inside it.
template <typename F>
bool Eventually(F f) {
  for (int i = 0; i < 200; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return f();
}

// A 2 x 2 24-bit picture of one colour (blue, green, red), bottom-up rows padded to 4 bytes.
std::string Bmp(uint8_t b, uint8_t g, uint8_t r) {
  std::string s = "BM";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
  };
  // The file size is 54 header bytes plus 16 of pixels: a row is 2 * 3 = 6 bytes padded to 8, and
  // there are two. The later 54 is the offset of the pixels and 40 the size of the info header.
  u32(70);
  u32(0);
  u32(54);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int row = 0; row < 2; ++row) {
    for (int px = 0; px < 2; ++px) {
      s.push_back(static_cast<char>(b));
      s.push_back(static_cast<char>(g));
      s.push_back(static_cast<char>(r));
    }
    s.append(2, '\0');
  }
  return s;
}

// Swaps the red and blue bytes and makes the colour opaque, as a colorref keeps red lowest while
// presented pixels keep blue there. For example 0x00302010 becomes 0xFF102030.
uint32_t Argb(uint32_t colorref) {
  return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

class OverlayTest : public PeerTest {
 protected:
  void StartAll() {
    ASSERT_TRUE(Connect());
    // The reply is scripted before the comm thread starts, so a version check made from then on
    // finds an answer.
    Script(kReqVersionCheck, kReplyOk, Words({14, 0}));
    ASSERT_EQ(app.StartCommThread(), 1);
    overlay = std::make_unique<CWaitOverlay>(GetCommThread()->Dialog());
    std::string error;
    ASSERT_TRUE(overlay->Create(&error)) << error;
    overlay->InstallHook();
  }
  void TearDown() override {
    overlay.reset();  // before the dialog it paints goes with the comm thread
    app.StopCommThread();
    PeerTest::TearDown();
  }
  uint32_t Pixel(int x, int y) {
    uint32_t argb = 0;
    EXPECT_TRUE(overlay->OverlayWindow()->ReadPresentedPixel(x, y, argb));
    return argb;
  }
  // A pixel inside band i of the bar.
  uint32_t BandPixel(int i) {
    // The bar has six bands of equal whole-pixel width. The small offsets of 1 and 2 keep the
    // sample off the band's edges.
    const int left = CWaitOverlay::PxX(CCommWaitDlg::kBarX);
    const int width = CWaitOverlay::PxX(CCommWaitDlg::kBarW);
    return Pixel(left + i * (width / 6) + 1, CWaitOverlay::PxY(CCommWaitDlg::kBarY) + 2);
  }
  std::unique_ptr<CWaitOverlay> overlay;
};

TEST_F(OverlayTest, HeldRequestShowsTheTextAndTurnsTheBarWithoutDispatching) {
  StartAll();
  bool dispatched = false;
  plat::WindowId ui = plat::MakeWindow([&](plat::Message& m) -> intptr_t {
    if (m.code == plat::kMsgUser + 7) dispatched = true;
    return 0;
  });
  // Posted before the wait begins, so any dispatching during the blocked call would run it and set
  // the flag.
  ASSERT_TRUE(plat::Post(ui, plat::kMsgUser + 7));
  // The colours are taken before the bar has turned, as the start position for the comparison
  // below.
  const auto bands = GetCommThread()->Dialog().Snapshot().bar.Bands();
  ASSERT_EQ(app.ShowWaitText("正在连接游戏服务器......", 1), 1);

  // The server holds the answer about 500 ms; meanwhile the bar's clock moves 400 ms.
  Answer held{kReplyOk, Words({14, 0})};
  // Runs on the peer's thread while the test's thread is blocked in CheckVersion. Each 200 ms step
  // of the clock turns the bar by one band, and the real sleeps leave time to paint each step
  // before the reply ends the wait.
  held.beforeReply = [this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    clock.Advance(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    clock.Advance(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  Script(kReqVersionCheck, held);
  std::string text;
  int32_t major = 0, minor = 0;
  EXPECT_EQ(app.connect.CheckVersion(text, major, minor), 1);

  EXPECT_FALSE(dispatched);  // nothing of the UI queue ran during the wait
  EXPECT_TRUE(overlay->Shown());
  EXPECT_GE(overlay->Repaints(), 3);
  // Two turns: band 2 shows what band 0 had, band 5 what band 3 had.
  EXPECT_EQ(BandPixel(2), Argb(bands[0]));
  EXPECT_EQ(BandPixel(5), Argb(bands[3]));
  // The text is drawn on the button face.
  EXPECT_EQ(Pixel(1, 1), Argb(CCommWaitDlg::kButtonFaceColor));
  // Counts pixels with a low blue value in a 12-pixel strip of the text line; a loose minimum is
  // enough, since the exact glyph shapes depend on the font.
  int dark = 0;
  for (int y = CWaitOverlay::PxY(CCommWaitDlg::kTextY); y < CWaitOverlay::PxY(CCommWaitDlg::kTextY) + 12; ++y)
    for (int x = CWaitOverlay::PxX(CCommWaitDlg::kTextX); x < 200; ++x)
      dark += (Pixel(x, y) & 0xFF) < 0x80;
  EXPECT_GT(dark, 20);

  // The message was only held up, not lost: it runs as soon as this thread dispatches again.
  plat::DispatchReady();
  EXPECT_TRUE(dispatched);
  plat::RemoveWindow(ui);
}

TEST_F(OverlayTest, TheMainWindowShowsTheWaitCursorWhileTheDialogIsShown) {
  StartAll();
  plat::WindowOptions o;
  o.bounds = {0, 0, 64, 48};
  std::string error;
  std::unique_ptr<plat::Window> main = plat::Window::Create(o, &error);
  ASSERT_TRUE(main) << error;
  overlay->SetCursorWindow(main.get());
  ASSERT_EQ(app.ShowWaitText("正在连接游戏服务器......", 1), 1);
  Script(kReqVersionCheck, kReplyOk, Words({14, 0}));
  std::string text;
  int32_t major = 0, minor = 0;
  EXPECT_EQ(app.connect.CheckVersion(text, major, minor), 1);
  // The overlay is updated by messages to this thread, so the condition has to dispatch before it
  // looks.
  ASSERT_TRUE(Eventually([&] {
    plat::DispatchReady();
    return overlay->Shown();
  }));
  EXPECT_EQ(main->CurrentCursorShape(), plat::CursorShape::Wait);

  ASSERT_EQ(app.ShowWaitText("", 0), 1);
  ASSERT_TRUE(Eventually([&] {
    plat::DispatchReady();
    return !overlay->Shown();
  }));
  EXPECT_EQ(main->CurrentCursorShape(), plat::CursorShape::Arrow);
  // The window is destroyed when the test body ends, before TearDown frees the overlay, so the
  // overlay must let go of it here.
  overlay->SetCursorWindow(nullptr);
}

TEST_F(OverlayTest, TimedTextHidesAfterThreeSeconds) {
  StartAll();
  ASSERT_EQ(app.ShowWaitTextTimed("正在打开", 3), 1);
  CCommWaitDlg& dlg = GetCommThread()->Dialog();
  ASSERT_TRUE(Eventually([&] { return dlg.IsVisible(); }));
  // The UI thread is not blocked: one coalesced repaint message shows the window.
  ASSERT_TRUE(Eventually([&] {
    plat::DispatchReady();
    return overlay->Shown();
  }));
  // The clock stops at 2900 ms, just short of the 3000 ms limit, and the real pause gives the comm
  // thread a chance to hide the text too early. The next 200 ms bring it to 3100 ms, past the
  // limit.
  clock.Advance(2900);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(dlg.IsVisible());
  clock.Advance(200);
  ASSERT_TRUE(Eventually([&] { return !dlg.IsVisible(); }));
  ASSERT_TRUE(Eventually([&] {
    plat::DispatchReady();
    return !overlay->Shown();
  }));
}

TEST_F(OverlayTest, SkinPictureAndBarColours) {
  // The skin is written before StartAll so that it is in place when the dialog and overlay are set
  // up. The arguments are blue, green, red, hence the expected pixel 0xFF302010.
  folders.exe.Put("skins/bk.bmp", Bmp(0x10, 0x20, 0x30));
  folders.exe.Put("skins/skin.ini",
                  "[BitmapResource]\nCommDlgBK=bk.bmp\n[CommColors]\nWaitBarfg=255 0 0\nWaitBarbg=255 0 0\n");
  StartAll();
  ASSERT_EQ(app.ShowWaitText("x", 1), 1);
  CCommWaitDlg& dlg = GetCommThread()->Dialog();
  ASSERT_TRUE(Eventually([&] { return dlg.IsVisible(); }));
  ASSERT_TRUE(Eventually([&] {
    plat::DispatchReady();
    return overlay->Repaints() > 0;
  }));
  EXPECT_EQ(Pixel(1, 1), 0xFF302010u);
  // Both ends of the bar's colour range are red, so every band is red however far the bar has
  // turned.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BandPixel(i), 0xFFFF0000u) << i;
}

}  // namespace
