#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/color_bar.h"
#include "framework/comm_thread.h"
#include "framework/game_app.h"
#include "net/game_ids.h"
#include "net/nbx_socket.h"
#include "platform/clock.h"
#include "tests/framework/test_app.h"

namespace {

using fwtest::ScratchFolders;
using fwtest::TestApp;

// Polls a condition for at most two seconds of real time.
template <typename F>
bool Eventually(F f) {
  for (int i = 0; i < 200; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return f();
}

TEST(ColorBar, DefaultsAndBands) {
  CColorBar bar;
  EXPECT_EQ(bar.Background(), 0xFFFFFFu);  // white until set
  EXPECT_TRUE(bar.Vertical());
  bar.SetColors(CColorBar::kDefaultPeak, CColorBar::kDefaultBackground);
  // Peak 46,70,26 against background 115,148,66: steps -23,-26,-13 per channel.
  EXPECT_EQ(bar.Band(3), 0x1A462Eu);
  EXPECT_EQ(bar.Band(2), 0x276045u);
  EXPECT_EQ(bar.Band(4), 0x276045u);
  EXPECT_EQ(bar.Band(1), 0x347A5Cu);
  EXPECT_EQ(bar.Band(5), 0x347A5Cu);
  EXPECT_EQ(bar.Band(0), 0x419473u);  // as far as the division allows toward the background
}

TEST(ColorBar, EqualColoursGiveSixEqualBandsThatDoNotMove) {
  CColorBar bar;
  bar.SetColors(0x123456, 0x123456);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bar.Band(i), 0x123456u);
  bar.Rotate();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bar.Band(i), 0x123456u);
}

TEST(ColorBar, ChannelsStopAtTheBackground) {
  CColorBar bar;
  // Red falls 200 -> 100 in steps of 33: 167, 134, then 101 (not below 100). Green rises
  // 10 -> 20 with step -3: 13, 16, 19. Blue stays.
  bar.SetColors(0x0000'0AC8, 0x0000'1464);
  EXPECT_EQ(bar.Band(2) & 0xFF, 167u);
  EXPECT_EQ(bar.Band(0) & 0xFF, 101u);
  EXPECT_EQ((bar.Band(0) >> 8) & 0xFF, 19u);
}

TEST(ColorBar, RotationAndDrawing) {
  CColorBar bar;
  bar.SetColors(0xFF0000, 0x000000);
  auto before = bar.Bands();
  bar.Rotate();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bar.Band((i + 1) % 6), before[i]);
  bar.SetUpward(false);
  bar.Rotate();
  EXPECT_EQ(bar.Bands(), before);

  // 13 pixels wide: bands of 2, the last one 3 wide.
  std::vector<uint8_t> px(13 * 2 * 4, 0);
  bar.Draw(px.data(), 13 * 4, 13, 2);
  auto at = [&](int x, int y) {
    const uint8_t* p = &px[(y * 13 + x) * 4];
    return static_cast<uint32_t>(p[2]) | p[1] << 8 | p[0] << 16;
  };
  EXPECT_EQ(at(0, 0), bar.Band(0));
  EXPECT_EQ(at(6, 1), bar.Band(3));
  EXPECT_EQ(at(12, 0), bar.Band(5));
  EXPECT_EQ(at(10, 0), bar.Band(5));
  EXPECT_EQ(at(9, 0), bar.Band(4));
}

class CommThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::EnsureThreadQueue(); }
  void TearDown() override { app.StopCommThread(); }
  ScratchFolders folders;
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  TestApp app;
};

TEST_F(CommThreadTest, WithoutTheThreadNothingIsPosted) {
  EXPECT_EQ(app.ShowWaitText("x", 1), 0);
  EXPECT_EQ(app.ShowWaitTextTimed("x", 3), 0);
  app.StopCommThread();  // nothing to stop
}

TEST_F(CommThreadTest, WaitTextShowsHidesAndTimesOut) {
  ASSERT_EQ(app.StartCommThread(), 1);
  CGameCommThread* t = GetCommThread();
  ASSERT_NE(t, nullptr);
  CCommWaitDlg& dlg = t->Dialog();
  EXPECT_FALSE(dlg.IsVisible());

  EXPECT_EQ(app.ShowWaitText("正在连接游戏服务器......", 1), 1);
  ASSERT_TRUE(Eventually([&] { return dlg.IsVisible(); }));
  EXPECT_EQ(dlg.Snapshot().text, "正在连接游戏服务器......");
  // Show 0 hides whatever text comes with it.
  EXPECT_EQ(app.ShowWaitText("ignored", 0), 1);
  ASSERT_TRUE(Eventually([&] { return !dlg.IsVisible(); }));

  // A text for 15 seconds stays until the clock passes 15 s, then hides itself.
  EXPECT_EQ(app.ShowWaitTextTimed("稍候", 15), 1);
  ASSERT_TRUE(Eventually([&] { return dlg.IsVisible(); }));
  clock.Advance(14900);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(dlg.IsVisible());
  clock.Advance(200);
  EXPECT_TRUE(Eventually([&] { return !dlg.IsVisible(); }));

  // A text with 0 seconds stays.
  app.ShowWaitText("留着", 1);
  ASSERT_TRUE(Eventually([&] { return dlg.IsVisible(); }));
  clock.Advance(60000);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(dlg.IsVisible());
}

TEST_F(CommThreadTest, BarRotatesEvery200MsOnlyWhileShown) {
  ASSERT_EQ(app.StartCommThread(), 1);
  CCommWaitDlg& dlg = GetCommThread()->Dialog();
  auto first = dlg.Snapshot().bar.Bands();
  clock.Advance(1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(dlg.Snapshot().bar.Bands(), first);  // hidden: no ticks
  app.ShowWaitText("x", 1);
  ASSERT_TRUE(Eventually([&] { return dlg.IsVisible(); }));
  clock.Advance(200);
  ASSERT_TRUE(Eventually([&] { return dlg.Snapshot().bar.Band(1) == first[0]; }));
  clock.Advance(200);
  ASSERT_TRUE(Eventually([&] { return dlg.Snapshot().bar.Band(2) == first[0]; }));
}

TEST_F(CommThreadTest, NetMessagesAreForwardedOnlyOnceTheFrameIsNamed) {
  ASSERT_EQ(app.StartCommThread(), 1);
  CGameCommThread* t = GetCommThread();
  int received = 0;
  uint32_t lastId = 0;
  plat::WindowId frame = plat::MakeWindow([&](plat::Message& m) -> intptr_t {
    if (m.code == WM_NET_MESSAGE) {
      ++received;
      if (auto* net = m.PayloadValue<NbxNetMessage>()) lastId = net->message->Id();
    }
    return 0;
  });
  auto post = [&](uint32_t id) {
    NbxNetMessage net;
    net.route = std::make_unique<NbxRouteBlock>();
    net.message = std::make_unique<NbxMessage>();
    net.message->header[1] = id;
    SetMessageData(net.message.get(), "abc", 3);
    plat::Message m(WM_NET_MESSAGE, id, 0, std::make_unique<NbxNetPayload>(std::move(net)));
    return t->Post(m);
  };
  // Before the frame is named the blocks are freed by the comm thread (ASan checks the once).
  ASSERT_TRUE(post(nbx::ids::kPushForcedLeave));
  ASSERT_TRUE(t->Post(WM_COMM_SETFRAME, frame));
  ASSERT_TRUE(post(nbx::ids::kPushThrow));
  ASSERT_TRUE(Eventually([&] {
    plat::DispatchReady();
    return received > 0;
  }));
  EXPECT_EQ(received, 1);
  EXPECT_EQ(lastId, nbx::ids::kPushThrow);
  plat::RemoveWindow(frame);
  // The frame is gone: the post fails and the comm thread frees the blocks.
  ASSERT_TRUE(post(nbx::ids::kPushPass));
}

TEST_F(CommThreadTest, StopJoinsAndClearsTheReference) {
  ASSERT_EQ(app.StartCommThread(), 1);
  EXPECT_EQ(app.StartCommThread(), 1);  // a second start keeps the running thread
  app.ShowWaitText("x", 1);
  app.StopCommThread();
  EXPECT_EQ(GetCommThread(), nullptr);
  EXPECT_EQ(app.ShowWaitText("x", 1), 0);
}

}  // namespace
