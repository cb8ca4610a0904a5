// The game view base on the headless root frame: the idle kick on the engine's timed actions,
// the notification events and their hooks, the replay player of replay mode, and the welfare
// and reward requests on a fake transport.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/frame_commands.h"
#include "framework/game_connect.h"
#include "game/family/game_view_base.h"
#include "net/game_ids.h"
#include "panels/replay_panel.h"
#include "tests/game/fake_transport.h"
#include "tests/panels/frame_fixture.h"

namespace {

using engine::EngineEvent;
using gametest::Outcome;

// Runs the view base with three recorders around it: a fake connection that keeps requests, a
// frame that keeps message boxes, and a derived view that notes which hooks were called. ViewScene
// joins them, installing the probe as the frame's main game so that engine time and events reach
// it as in the client. Tests set the room's config bits and the table block first, since the view
// reads them when its methods are called, then act and inspect the recorders. Where a table of
// cases needs clean state, each row builds its own scene.
class ViewApp : public fwtest::TestApp {
 public:
  CGameConnect* GetConnect() override { return &connect; }
  // Built without a clock, so a scripted time-out would report itself without moving time. With an
  // empty script, a request that wants a reply gets kReplyOk and no body.
  gametest::FakeTransport<CGameConnect> connect;
};

// A frame that keeps the boxes asked of it.
class BoxFrame : public frametest::RecordingFrame {
 public:
  struct Box {
    std::string text;
    int seconds;
    int flags;
    std::string face;
    // Tells a box that also leaves the game from a plain one; the two overrides below differ only
    // in this value.
    bool quits;
  };
  void ShowMessageBox(const char* text, const EngineEvent*, const EngineEvent*, int seconds,
                      int flags, const char* face) override {
    // Null texts are stored as empty strings, because building a std::string from a null pointer
    // is undefined.
    boxes.push_back({text ? text : "", seconds, flags, face ? face : "", false});
  }
  void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) override {
    boxes.push_back({text ? text : "", seconds, flags, face ? face : "", true});
  }
  std::vector<Box> boxes;
};

// A view that names every hook it reached, with the length it was given.
class ProbeView : public CGameViewBase {
 public:
  void OnQrCodeText(const uint8_t*, size_t n) override { Note("qr", n); }
  void OnUserRecordUpdated(const uint8_t*, size_t n) override { Note("user", n); }
  void OnNotify214100(const uint8_t*, size_t n) override { Note("214100", n); }
  void OnNotify214101(const uint8_t*, size_t n) override { Note("214101", n); }
  void OnNotify214102(const uint8_t*, size_t n) override { Note("214102", n); }
  void OnNotify214103(const uint8_t*, size_t n) override { Note("214103", n); }
  void OnNotify60031(const uint8_t*, size_t n) override { Note("60031", n); }
  void OnNotify214110(const uint8_t*, size_t n) override { Note("214110", n); }
  // Joins hook name and length into one string such as "user:64", so a single comparison checks
  // both the routing and the length passed on.
  void Note(const char* hook, size_t n) { hooks.push_back(std::string(hook) + ":" + std::to_string(n)); }
  std::vector<std::string> hooks;
};

class ViewScene : public frametest::FrameScene<BoxFrame, ViewApp> {
 public:
  void StartWithView() {
    Start(1000, 700, frametest::FullSkin());
    // The scene keeps a plain pointer beside the frame's, to reach the hook list and the timer
    // methods directly.
    probe = new ProbeView();
    frame->SetMainGame(probe);
    Pump(20);
  }
  // A table block whose idle-seconds word holds `seconds`.
  void SetIdleSeconds(int32_t seconds) {
    // The index counts 4-byte words, so it is multiplied by 4 to address the byte block; memcpy
    // avoids any alignment demand on that block.
    std::memcpy(app.block.data() + CGameViewBase::kIdleKickWord * 4, &seconds, 4);
  }
  int Kicks() const {
    int n = 0;
    // Both the quitting flag and the text must match, so other boxes raised during a test are not
    // counted as kicks.
    for (const BoxFrame::Box& b : frame->boxes) n += b.quits && b.text == CGameViewBase::kIdleKickText;
    return n;
  }
  ProbeView* probe = nullptr;
};

class GameViewBaseTest : public ::testing::Test, public ViewScene {
 protected:
  void SetUp() override { StartWithView(); }
  void TearDown() override { Stop(); }
};

TEST(GameViewBaseIdleKick, StartsOnlyInRoomsWithBothBitsAndSecondsAboveZero) {
  struct Row {
    uint32_t configs;
    int32_t seconds;
    bool pending;
  };
  // Bits 0x40 and 0x80 are both required, hence 0xC0; the 0xC2 row shows that a further bit does
  // no harm. With both bits set, seconds of 0 or below still start nothing.
  const Row rows[] = {
      {0x40, 10, false},  // no 0x80: whatever the table block says
      {0x80, 10, false},
      {0x00, 10, false},
      {0xC0, 0, false},
      {0xC0, -5, false},
      {0xC0, 10, true},
      {0xC2, 10, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.configs << std::dec << " " << r.seconds);
    // A new scene for each row keeps seconds or a pending action of one row from leaking into the
    // next.
    ViewScene s;
    s.StartWithView();
    s.app.Room().SetConfigs(r.configs);
    s.SetIdleSeconds(r.seconds);
    // Loading must come before starting, since the timer uses the seconds that were loaded.
    s.probe->LoadIdleKickSeconds();
    s.probe->StartIdleKickTimer();
    EXPECT_EQ(s.probe->GetIdleKickAction() != 0, r.pending);
    if (!(r.configs & 0x80) || !(r.configs & 0x40)) {
      // Without both bits the seconds stay at -1 even though the block holds 10, so the value in
      // the block is not taken over.
      EXPECT_EQ(s.probe->GetIdleKickSeconds(), -1);
    }
  }
}

TEST_F(GameViewBaseTest, TheKickComesOnceAfterItsSecondsWithTheLeaveBox) {
  app.Room().SetConfigs(0xC0);
  SetIdleSeconds(10);
  probe->LoadIdleKickSeconds();
  EXPECT_EQ(probe->GetIdleKickSeconds(), 10);
  probe->StartIdleKickTimer();
  const uint64_t first = probe->GetIdleKickAction();
  probe->StartIdleKickTimer();  // the first is cancelled: one pending action
  EXPECT_NE(probe->GetIdleKickAction(), 0u);
  // A changed, non-zero action id shows that the second start replaced the timer instead of
  // leaving the first one running.
  EXPECT_NE(probe->GetIdleKickAction(), first);
  // The check brackets the 10-second deadline: nothing at 9900 ms, one kick by 10200 ms. The
  // margins allow for the steps in which the frame is pumped.
  Pump(9900);
  EXPECT_EQ(Kicks(), 0);
  Pump(300);
  ASSERT_EQ(Kicks(), 1);
  const BoxFrame::Box& box = frame->boxes.back();
  EXPECT_EQ(box.seconds, 10);
  EXPECT_EQ(box.flags, 0x30);
  EXPECT_EQ(box.face, "qjf抱歉");
  // The id is cleared once the action has fired, so a later stop or start does not refer to a
  // finished action.
  EXPECT_EQ(probe->GetIdleKickAction(), 0u);
  // Waiting longer than another full period shows that the action does not repeat.
  Pump(11000);
  EXPECT_EQ(Kicks(), 1);
}

TEST_F(GameViewBaseTest, AStopOrAnAcceptedStartCancelsThePendingKick) {
  app.Room().SetConfigs(0xC0);
  SetIdleSeconds(2);
  probe->LoadIdleKickSeconds();
  probe->StartIdleKickTimer();
  // Stopping clears the id at once, and the timer can then be started again with the seconds
  // already loaded.
  probe->StopIdleKickTimer();
  EXPECT_EQ(probe->GetIdleKickAction(), 0u);
  probe->StartIdleKickTimer();
  // What the connection does when 201165 or 201302 answers 10.
  static_cast<IMainGameView*>(probe)->OnSilverRangeAccepted();
  EXPECT_EQ(probe->GetIdleKickAction(), 0u);
  // Three seconds run past the 2-second deadline, so a timer that was merely forgotten and not
  // cancelled would show its kick here.
  Pump(3000);
  EXPECT_EQ(Kicks(), 0);
}

TEST_F(GameViewBaseTest, NotificationEventsReachTheirHooksAndEveryEventIsHandled) {
  struct Row {
    uint32_t code;
    size_t length;
    const char* hook;  // null: no hook is reached
  };
  // All bytes are zero, so the text that kCmdNotice211920 looks for at byte 32 is empty and its
  // hook stays silent.
  std::vector<uint8_t> body(64, 0);
  const Row rows[] = {
      {kCmdAvatarChanged, 64, "user:64"},      {kCmdLotteryStatus, 64, "214100:64"},
      {kCmdLotteryChances, 8, "214101:8"},     {kCmdLotteryResult, 64, "214102:64"},
      {kCmdLotteryBroadcast, 64, "214103:64"}, {kCmdSystemNotice, 64, "60031:64"},
      {kCmdTaskRewardFailed, 64, "214110:64"}, {kCmdNotice211920, 64, nullptr},  // empty text
      {80000999, 64, nullptr},                 {19840399, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    // The probe is shared by all rows, so the list is emptied first; otherwise the size check
    // below would count earlier hooks.
    probe->hooks.clear();
    EngineEvent ev;
    engine::MakeEvent(&ev, probe->GetId(), r.code, reinterpret_cast<uintptr_t>(body.data()),
                      r.length);
    // The result is 1 for unknown codes too, as the 80000999 row shows, so it says nothing about
    // whether a hook ran.
    EXPECT_EQ(probe->HandleEvent(&ev), 1);
    if (r.hook) {
      ASSERT_EQ(probe->hooks.size(), 1u);
      EXPECT_EQ(probe->hooks[0], r.hook);
    } else {
      EXPECT_TRUE(probe->hooks.empty());
    }
  }
}

TEST_F(GameViewBaseTest, TheQrTextNeedsATextAtByte32InsideTheRecord) {
  std::vector<uint8_t> record(40, 0);
  // The text starts at byte 32 and the zero after it ends the string, making the shortest text
  // that is not empty.
  record[32] = 'x';
  const auto send = [&](size_t length) {
    EngineEvent ev;
    engine::MakeEvent(&ev, probe->GetId(), kCmdNotice211920,
                      reinterpret_cast<uintptr_t>(record.data()), length);
    return probe->HandleEvent(&ev);
  };
  // With a length of 32 the valid bytes are 0 to 31, so byte 32 is outside even though the buffer
  // itself is longer. The stated length decides, not the memory behind it.
  EXPECT_EQ(send(32), 1);  // the text would lie past the record's end
  EXPECT_TRUE(probe->hooks.empty());
  EXPECT_EQ(send(40), 1);
  ASSERT_EQ(probe->hooks.size(), 1u);
  EXPECT_EQ(probe->hooks[0], "qr:40");
  EngineEvent none;
  // A null record with a length of 40 must be turned away before byte 32 is read; the hook count
  // therefore stays at the 1 left by the previous send.
  engine::MakeEvent(&none, probe->GetId(), kCmdNotice211920, 0, 40);
  EXPECT_EQ(probe->HandleEvent(&none), 1);
  EXPECT_EQ(probe->hooks.size(), 1u);
}

TEST(GameViewBaseReplay, TheReplayPlayerExistsOnlyInReplayModeAndMatchesTheClient) {
  struct Row {
    bool replay;
    bool match;
    bool exists;
    bool v2;
  };
  // The match flag only selects the player's version and cannot create one by itself: false/true
  // gives none, true/false gives V1 and true/true gives V2.
  const Row rows[] = {{false, false, false, false}, {false, true, false, false},
                      {true, false, true, false}, {true, true, true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.replay << r.match);
    ViewScene s;
    s.StartWithView();
    s.app.SetReplayMode(r.replay ? 1 : 0);
    s.app.SetMatchClient(r.match ? 1 : 0);
    s.probe->InitReplay();
    s.probe->InitReplay();  // at most once
    CReplayPanel* panel = s.probe->GetReplayObject();
    ASSERT_EQ(panel != nullptr, r.exists);
    // Rows outside replay mode end here, since the checks below need a panel.
    if (!panel) continue;
    EXPECT_EQ(dynamic_cast<CReplayV2*>(panel) != nullptr, r.v2);
    EXPECT_EQ(dynamic_cast<CReplayV1*>(panel) != nullptr, !r.v2);
    EXPECT_DOUBLE_EQ(panel->GetZ(), 10000.0);
    EXPECT_EQ(panel->GetLayer(), engine::kTopLayer);
    EXPECT_TRUE(panel->IsVisible());
  }
}

TEST_F(GameViewBaseTest, RequestsWaitForTheServerAndReportFailures) {
  // A refused silver reward shows the server's text in the sorry box.
  app.connect.script.push_back(Outcome::Text("高于房间最高银子限制【100两】。"));
  // The answer has to be in the script before this call, because the fake takes it at the moment
  // of sending and the request returns with its reply.
  probe->RequestSilverReward(50);
  ASSERT_EQ(app.connect.sent.size(), 1u);
  EXPECT_EQ(app.connect.sent[0].id, nbx::ids::kReqSilverReward);
  ASSERT_EQ(frame->boxes.size(), 1u);
  EXPECT_EQ(frame->boxes[0].text, "高于房间最高银子限制【100两】。");
  EXPECT_EQ(frame->boxes[0].flags, 0x30);
  EXPECT_FALSE(frame->boxes[0].quits);

  // The room action goes out only with config bit 0x2 (and, in the framework, 0x80).
  app.connect.sent.clear();
  app.Room().SetConfigs(0x80);
  probe->RequestRoomAction();
  // 0x80 alone lacks bit 0x2, so nothing is sent; 0x82 holds both bits and lets exactly one
  // request through.
  EXPECT_TRUE(app.connect.sent.empty());
  app.Room().SetConfigs(0x82);
  probe->RequestRoomAction();
  ASSERT_EQ(app.connect.sent.size(), 1u);
  EXPECT_EQ(app.connect.sent[0].id, nbx::ids::kReqCheckSilverRange);

  // The two claims use their own requests.
  app.connect.sent.clear();
  probe->RequestWelfare(3, 1);
  // Both claims take the same arguments, so only the request id tells them apart on the transport.
  probe->RequestWelfareWithMachineId(3, 1);
  ASSERT_EQ(app.connect.sent.size(), 2u);
  EXPECT_EQ(app.connect.sent[0].id, nbx::ids::kReqWelfareClaim);
  EXPECT_EQ(app.connect.sent[1].id, nbx::ids::kReqWelfareClaim2);
}

}  // namespace
