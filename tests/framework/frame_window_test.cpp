// The frame window: network messages and their tokens, a lost connection, the close request
// with its checks, the hall-alive poll and the delayed close after a player left.
#include <gtest/gtest.h>

#include "framework/frame_commands.h"
#include "framework/web_address.h"
#include "net/nbx_socket.h"
#include "tests/framework/hall_fixture.h"

namespace fwtest {
namespace {

// The tests drive a real main window by sending it messages or moving the manual clock, and read
// the outcome from three recorders: the root frame, the notification handler and the side bars.
// What reached the server or the hall is read from the scripted peer and the fake hall.
class FrameWindow : public HallTest {
 protected:
  void SetUp() override {
    HallTest::SetUp();
    // Both recorders are in place before the window exists, so nothing it reports while being made
    // can miss them.
    app.notifyHandler = &notify;
    app.sideBars = &bars;
    ASSERT_NE(MakeWindow(), nullptr);
  }
  void TearDown() override {
    // The recorders are members of this class and go before the base class's members, so the app
    // lets go of them first.
    app.notifyHandler = nullptr;
    app.sideBars = nullptr;
    HallTest::TearDown();
  }
  CGameFrameWnd* wnd() { return app.GetFrameWnd(); }
  // A closed window leaves its CGameFrameWnd object behind with a loop window of 0. The object has
  // to be still set in the app, so ask before SetFrameWnd(nullptr).
  bool WindowGone() { return wnd()->GetLoopWindow() == 0; }

  // A network message as the comm thread forwards it.
  plat::Message NetMessage(uint32_t id, uint32_t token, std::vector<uint8_t> body = {}) {
    NbxNetMessage net;
    net.route = std::make_unique<NbxRouteBlock>();
    // The token goes into the route block and into the message's own parameter, just as the id
    // goes into header word 1 and the parameter before it.
    net.route->token = token;
    net.message = std::make_unique<NbxMessage>();
    net.message->header[1] = id;
    net.message->length = static_cast<uint32_t>(body.size());
    // An empty body keeps a null data pointer with length 0.
    if (!body.empty()) {
      net.message->data = std::make_unique<uint8_t[]>(body.size());
      std::copy(body.begin(), body.end(), net.message->data.get());
    }
    // The payload takes over the net message with its route block and body, so this function keeps
    // nothing to free.
    return plat::Message(WM_NET_MESSAGE, id, token, plat::MakePayload<NbxNetMessage>(std::move(net)));
  }
  // Send is used instead of Post because the tests check the outcome straight after the call.
  void Deliver(plat::Message m) { plat::Send(wnd()->GetLoopWindow(), m); }

  // Runs the close request with the server answering on another thread.
  void Close() {
    // The other thread only posts the close. This thread handles it inside Pumped, at the latest
    // in its final DispatchReady, so the request has been dealt with when Close returns.
    Pumped([&] {
      plat::Post(wnd()->GetLoopWindow(), plat::kMsgClose);
      return 0;
    });
  }

  LinkedNotify notify;
  LinkedSideBars bars;
};

TEST_F(FrameWindow, NotificationsOfTheCurrentConnectionAreDispatchedOthersDropped) {
  ASSERT_TRUE(Connect());
  const uint32_t token = app.connect.GetToken();
  Deliver(NetMessage(211011, token + 1, {1, 2, 3}));  // an older connection's
  // Token 0 is no wildcard: it is dropped like that of another connection.
  Deliver(NetMessage(211011, 0, {1, 2, 3}));
  EXPECT_TRUE(notify.dispatched.empty());
  EXPECT_TRUE(notify.after.empty());

  // Moves the tick on, so that the last-message tick compared below can only come from the message
  // delivered next.
  clock.Advance(500);
  Deliver(NetMessage(211011, token, {1, 2, 3}));
  ASSERT_EQ(notify.dispatched.size(), 1u);
  EXPECT_EQ(notify.dispatched[0].id, 211011u);
  EXPECT_EQ(notify.dispatched[0].length, 3u);
  EXPECT_EQ(notify.after, std::vector<uint32_t>{211011});
  EXPECT_EQ(wnd()->GetLastMessageTick(), plat::TickCount());

  // A body the handler cannot read is reported to the server.
  notify.answer = CGameNotify::kMalformedBody;
  // The handler now answers kMalformedBody. The report must name the message's id at byte 20, and
  // AfterDispatch still runs, which makes two calls in all.
  Deliver(NetMessage(211040, token, {9}));
  auto report = LastBody(kReqNotifyFailure);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(BodyWord(*report, 20), 211040);
  EXPECT_EQ(BodyWord(*report, 28), 1);
  EXPECT_EQ(notify.after.size(), 2u);
}

TEST_F(FrameWindow, ALostConnectionShowsItsTextAndTheLeaveAfterABreakIsKindFive) {
  // The busy flag picks the leave kind and, for a player who is not looking on, the text that
  // names the room and asks him to come back. A looker-on gets the plain text even while busy.
  const struct {
    uint32_t id;
    int busy, lookOn;
    const char* text;
    uint32_t leaveKind;
  } cases[] = {
      {kLocalPeerClosed, 0, 0, "与服务器连接断开。", kLeave},
      {kLocalConnectionError, 1, 1, "与服务器连接断开。", kLeaveAfterBreak},
      {kLocalConnectionError, 1, 0, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【一号房_新手区】。",
       kLeaveAfterBreak},
  };
  app.Room().SetName("一号房");
  app.Room().SetAreaName("新手区");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // This test opens no connection; the fresh token alone makes the message below count as one of
    // the current connection.
    app.connect.SetToken(NextConnectionToken());  // the current connection's token
    if (c.busy) app.SetBusy(); else app.ClearBusy();
    app.CommandLine().lookOn = c.lookOn;
    frame->quitBoxes.clear();
    Deliver(NetMessage(c.id, app.connect.GetToken()));
    ASSERT_EQ(frame->quitBoxes.size(), 1u);
    EXPECT_EQ(frame->quitBoxes[0].text, c.text);
    EXPECT_EQ(frame->quitBoxes[0].seconds, 30);
    EXPECT_EQ(frame->quitBoxes[0].flags, 0x31);
    EXPECT_EQ(frame->quitBoxes[0].face, "qjf大哭");
    EXPECT_FALSE(app.connect.IsConnected());
    EXPECT_TRUE(notify.dispatched.empty());
    EXPECT_EQ(app.GetDisconnectedInHand(), c.busy);
    // The hall's list grows over the cases, so the leave is measured as one more than before.
    size_t before = HallCopyData(c.leaveKind).size();
    EXPECT_EQ(app.NotifyHallLeave(app.GetMainLinkWindow()), 1);
    EXPECT_EQ(HallCopyData(c.leaveKind).size(), before + 1);
  }
}

// The close request's checks, in their order.
TEST_F(FrameWindow, CloseChecks) {
  // Only kLeaves ends with the window gone and a leave sent to the hall; the other outcomes keep
  // the window open.
  enum Outcome { kLeaves, kConfirmQuit, kWaitingLine, kForcedQuit, kStayBox, kPenaltyQuestion };
  // The rows follow the order of the checks, so a row must pass the earlier ones to reach its own.
  // Match states 499 and 600 leave at once and 550 asks for confirmation; the exact ends of that
  // range are not covered here.
  const struct {
    const char* what;
    int match;
    int32_t matchState;
    int lookOn;
    bool handRunning;
    int busy;
    int32_t forcedQuitAgoMs;  // 0: none
    uint32_t configs, options;
    Outcome outcome;
  } cases[] = {
      {"match at 499", 1, 499, 0, false, 0, 0, 0, 0, kLeaves},
      {"match at 550", 1, 550, 0, true, 0, 0, 0, 0, kConfirmQuit},
      {"match at 600", 1, 600, 0, true, 0, 0, 0, 0, kLeaves},
      {"looking on in a running hand", 0, 0, 1, true, 1, 0, 0, 0, kLeaves},
      {"no hand running", 0, 0, 0, false, 1, 0, 0, 0, kLeaves},
      {"12 s after a forced-quit request", 0, 0, 0, true, 1, 12000, 0, 0, kWaitingLine},
      {"31 s after a forced-quit request", 0, 0, 0, true, 1, 31000, 0, 0, kForcedQuit},
      {"forced quit may be asked", 0, 0, 0, true, 1, 0, 0, 0, kForcedQuit},
      {"room option 0x4000", 0, 0, 0, true, 1, 0, kRoomConfigNoForcedQuit, 0x4000, kStayBox},
      {"otherwise the penalty question", 0, 0, 0, true, 1, 0, kRoomConfigNoForcedQuit, 0,
       kPenaltyQuestion},
  };
  ASSERT_TRUE(Connect());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.SetMatchClient(c.match);
    app.MatchStatus()[2] = c.matchState;
    app.CommandLine().lookOn = c.lookOn;
    if (c.busy) app.SetBusy(); else app.ClearBusy();
    app.info.Reset();
    if (c.forcedQuitAgoMs) {
      // Word 1 marks a forced-quit request as made and word 2 holds its tick. Moving the clock on
      // 12000 ms leaves 30 - 12 = 18 seconds to wait, the number in the expected chat line; after
      // 31000 ms the wait is over and a new request may be made.
      app.info.SetWord(1, 1);
      app.info.SetWord(2, static_cast<int32_t>(plat::TickCount()));
      clock.Advance(static_cast<uint64_t>(c.forcedQuitAgoMs));
    }
    app.Room().SetConfigs(static_cast<int32_t>(c.configs));
    app.Room().SetOptions(static_cast<int32_t>(c.options));
    // The answer's body carries the same options word as the room, so both sources agree in every
    // row.
    Script(kReqCheckHandRunning, c.handRunning ? kReplyHandRunning : kReplyOk,
           Words({static_cast<int32_t>(c.options)}));
    Script(kReqLeaveGame, kReplyOk);
    frame->boxes.clear();
    frame->confirmQuits = frame->forcedQuitRequests = 0;
    bars.commands.clear();
    const size_t leaves = HallCopyData(kLeave).size();

    Close();

    EXPECT_EQ(WindowGone(), c.outcome == kLeaves);
    EXPECT_EQ(HallCopyData(kLeave).size(), leaves + (c.outcome == kLeaves ? 1 : 0));
    if (c.outcome == kLeaves) {
      // The root frame went with the window; a new window for the next case.
      EXPECT_EQ(app.GetGameFrame(), nullptr);
      // The old window object has to go before a new one is made; MakeWindow also points the frame
      // member at the new recorder, as the old one no longer exists.
      app.SetFrameWnd(nullptr);
      plat::DispatchReady();
      ASSERT_NE(MakeWindow(), nullptr);
      // The checks below belong to a window that stayed open, and they would read the new, empty
      // recorder.
      continue;
    }
    EXPECT_EQ(frame->confirmQuits, c.outcome == kConfirmQuit ? 1 : 0);
    EXPECT_EQ(frame->forcedQuitRequests, c.outcome == kForcedQuit ? 1 : 0);
    if (c.outcome == kWaitingLine) {
      ASSERT_EQ(bars.commands.size(), 1u);
      EXPECT_EQ(bars.commands[0].code, kCmdAppendChatText);
      EXPECT_EQ(bars.commands[0].text,
                " <c=2906200>已经请求退出，请耐心等候其他玩家回应(18秒)。\r\n");
    } else {
      EXPECT_TRUE(bars.commands.empty());
    }
    if (c.outcome == kStayBox) {
      ASSERT_EQ(frame->boxes.size(), 1u);
      EXPECT_EQ(frame->boxes[0].text,
                "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)");
      EXPECT_EQ(frame->boxes[0].flags, 0x31);
      // The recorder notes 0 when no OK event was passed: this box only informs and its button
      // starts nothing.
      EXPECT_EQ(frame->boxes[0].okCode, 0u);
    } else if (c.outcome == kPenaltyQuestion) {
      ASSERT_EQ(frame->boxes.size(), 1u);
      EXPECT_EQ(frame->boxes[0].text, "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？");
      EXPECT_EQ(frame->boxes[0].flags, 0x35);
      EXPECT_EQ(frame->boxes[0].face, "qjf疑问");
      // Pressing OK here sends the quit command, so the close goes on only after the player
      // agrees.
      EXPECT_EQ(frame->boxes[0].okCode, kCmdQuitConfirmed);
    } else {
      EXPECT_TRUE(frame->boxes.empty());
    }
  }
}

// The root frame's quit flags: a granted leave closes at once; a confirmed match quit leaves.
TEST_F(FrameWindow, TheFramesQuitFlagsShortenTheClose) {
  // A granted leave sends the server nothing, neither the hand check nor the leave request. A
  // confirmed match quit skips the check but still sends the leave.
  const struct {
    const char* what;
    int granted, confirmed;
    int checks, leaves;  // requests the close sends
  } cases[] = {
      {"leave already granted", 1, 0, 0, 0},
      {"match quit confirmed", 0, 1, 0, 1},
  };
  ASSERT_TRUE(Connect());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.SetMatchClient(1);
    // With a hand running, this state made the close ask for confirmation in CloseChecks, so only
    // the frame's flags can account for the window closing here.
    app.MatchStatus()[2] = 550;  // the match quit board's state
    Script(kReqCheckHandRunning, kReplyHandRunning);
    Script(kReqLeaveGame, kReplyOk);
    frame->leaveGranted = c.granted;
    frame->quitConfirmed = c.confirmed;
    const size_t before = peer.Requests().size();
    const size_t hallLeaves = HallCopyData(kLeave).size();

    Close();

    EXPECT_TRUE(WindowGone());
    EXPECT_EQ(HallCopyData(kLeave).size(), hallLeaves + 1);
    int checks = 0, leaves = 0;
    const auto requests = peer.Requests();
    // Starts at the number of requests seen before the close, so those of the earlier case are not
    // counted again.
    for (size_t i = before; i < requests.size(); ++i) {
      checks += requests[i].message.Id() == kReqCheckHandRunning;
      leaves += requests[i].message.Id() == kReqLeaveGame;
    }
    EXPECT_EQ(checks, c.checks);
    EXPECT_EQ(leaves, c.leaves);
    // The root frame went with the window (no board, no question kept it); a new window next.
    EXPECT_EQ(app.GetGameFrame(), nullptr);
    app.SetFrameWnd(nullptr);
    plat::DispatchReady();
    ASSERT_NE(MakeWindow(), nullptr);
  }
}

TEST_F(FrameWindow, ARefusedLeaveShowsTheServersTextAndStays) {
  ASSERT_TRUE(Connect());
  // No hand is running, so the close passes its own checks and gets as far as the leave request,
  // which the server then refuses. The hall must not hear of a leave that did not happen.
  Script(kReqCheckHandRunning, kReplyOk);
  Script(kReqLeaveGame, kReplyLeaveRefused);
  Close();
  EXPECT_FALSE(WindowGone());
  ASSERT_EQ(frame->boxes.size(), 1u);
  EXPECT_EQ(frame->boxes[0].flags, 0);
  EXPECT_TRUE(HallCopyData(kLeave).empty());
}

TEST_F(FrameWindow, TheProgramEndsWithinASecondOfTheHallWindowGoingAndSendsNoLeave) {
  // A full second with the hall still there shows that the poll alone does not end the program.
  Advance(1000, 500);
  EXPECT_FALSE(WindowGone());
  hall->Destroy();
  EXPECT_EQ(app.HallWindowExists(), 0);
  EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kHallAliveTimer));
  // The poll runs every second; the quit it posts is taken by the next dispatch.
  std::optional<int> quit;
  uint64_t waited = 0;
  // Twelve steps of 100 ms go a little past the one-second limit, so a late quit is still caught
  // and fails the limit check instead of leaving no value.
  for (int i = 0; i < 12 && !quit; ++i) {
    plat::DispatchReady(&quit);
    if (!quit) plat::DispatchReady(&quit);  // what the timer's handler posted
    if (quit) break;
    clock.Advance(100);
    waited += 100;
  }
  ASSERT_TRUE(quit.has_value());
  EXPECT_LE(waited, 1000u);
  EXPECT_EQ(*quit, 0);
  for (const auto& m : hall->Received()) EXPECT_FALSE(m.copyData);
}

TEST_F(FrameWindow, TheDelayedCloseAfterAPlayerLeftNeedsTheCloseFlag) {
  PlayerLeftRecord left;
  left.Set(hall->Window(), 43, 7, 2);
  // Flag 0 has to come first, because the round with flag 1 closes the window that both rounds
  // use.
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    wnd()->OnPlayerLeft(left);
    ASSERT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kDelayedCloseTimer));
    wnd()->SetCloseFlag(flag);
    // At 2900 ms the timer must still be running and at 3100 ms it must have fired, which brackets
    // a delay of three seconds without relying on the exact step.
    Advance(2900);
    EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kDelayedCloseTimer));
    clock.Advance(200);
    plat::DispatchReady();
    // The timer fires once and stops whether or not the flag lets the window close.
    EXPECT_FALSE(wnd()->IsTimerRunning(CGameFrameWnd::kDelayedCloseTimer));
    if (flag == 1) {
      EXPECT_TRUE(PumpUntil([&] { return WindowGone(); }));
    } else {
      // One more dispatch takes anything the timer's handler may have posted, so a close merely on
      // its way would show up here.
      plat::DispatchReady();
      EXPECT_FALSE(WindowGone());
    }
  }
}

TEST_F(FrameWindow, KeepAliveTimerRestartsWithItsPeriod) {
  ASSERT_TRUE(Connect());
  wnd()->StartKeepAlive();
  EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kKeepAliveTimer));
  // One minute in steps of a second is enough for at least one keep-alive to be sent, with the
  // user's id in its first word.
  Advance(60000, 1000);
  auto body = LastBody(kReqKeepAlive);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 0), kOwnUser);
  // A period of 0 stops the timer instead of restarting it.
  wnd()->SetKeepAliveTimer(0);
  EXPECT_FALSE(wnd()->IsTimerRunning(CGameFrameWnd::kKeepAliveTimer));
}

TEST_F(FrameWindow, MaximisedSizeFollowsTheRootFramesFit) {
  const plat::Rect work = plat::GetWorkArea();
  // The maximised size is counted from 0,0, while the screen rectangle keeps the work area's own
  // position; the two differ when that area does not start at the screen's origin.
  EXPECT_EQ(wnd()->MaximisedSize(), (plat::Rect{0, 0, work.Width(), work.Height()}));
  EXPECT_EQ(wnd()->GetWindow()->ScreenRect(), work);
}

TEST_F(FrameWindow, UrlOpenedHidesTheWaitTextAndFreesItsNotice) {
  ASSERT_EQ(app.StartCommThread(), 1);
  app.ShowWaitText("正在打开网页......", 1);
  // The dialog belongs to the comm thread, so its state changes some time after the call. Both
  // loops poll in real time for up to about a second, since the manual clock does not drive that
  // thread.
  for (int i = 0; i < 100 && !GetCommThread()->Dialog().IsVisible(); ++i) plat::SleepMs(10);
  // The text must really be showing first, or its absence at the end would prove nothing.
  ASSERT_TRUE(GetCommThread()->Dialog().IsVisible());
  UrlOpenedNotice notice;
  notice.url = "http://a/";
  plat::Message m(WM_URL_OPENED, 0, 0, plat::MakePayload<UrlOpenedNotice>(notice));
  ASSERT_TRUE(plat::Post(wnd()->GetLoopWindow(), m));
  plat::DispatchReady();
  for (int i = 0; i < 100 && GetCommThread()->Dialog().IsVisible(); ++i) plat::SleepMs(10);
  EXPECT_FALSE(GetCommThread()->Dialog().IsVisible());
  app.StopCommThread();
}

// A new splitter starts unlocked, and unlocking it again brings the press back, so the lock leaves
// no lasting effect.
TEST(LockSplitter, APressGoesOnOnlyWhileUnlocked) {
  CLockSplitterWnd s;
  EXPECT_TRUE(s.TakesLeftButtonPress());
  s.SetLocked(1);
  EXPECT_FALSE(s.TakesLeftButtonPress());
  s.SetLocked(0);
  EXPECT_TRUE(s.TakesLeftButtonPress());
}

}  // namespace
}  // namespace fwtest
