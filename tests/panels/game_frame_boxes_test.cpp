// The root frame's message and notice boxes, the notices it hands its two children, the
// autoplay picture and the quit flow, on the headless back end with a connection whose
// requests are kept instead of sent.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/objects/button.h"
#include "engine/objects/edit_box.h"
#include "engine/objects/picture_entity.h"
#include "frame_fixture.h"
#include "framework/frame_commands.h"
#include "framework/game_connect.h"
#include "panels/sys_info_box.h"
#include "platform/clock.h"
#include "platform/loop.h"

namespace {

using engine::EngineEvent;

// The requests of the quit flow, kept in order.
class FakeConnect : public CGameConnect {
 public:
  // The overrides log their request number before answering, so a test can compare the whole
  // exchange with the server, order included.
  int CheckHandRunning() override {
    log.push_back("201130");
    return handRunning;
  }
  // An empty refusal grants the leave with 0. Any other text goes back through errorText with a 1,
  // which the frame has to treat as a refusal and show to the user. The two integers are left out
  // of the log.
  int LeaveGame(std::string& errorText, int32_t, int32_t) override {
    log.push_back("201125");
    if (refusal.empty()) return 0;
    errorText = refusal;
    return 1;
  }
  int RequestQuit(const uint8_t reason[64]) override {
    // strnlen stops at 64 because a reason that fills the whole array leaves no room for a
    // terminating zero.
    log.push_back("201212 " + std::string(reinterpret_cast<const char*>(reason),
                                          strnlen(reinterpret_cast<const char*>(reason), 64)));
    return 1;
  }
  // For the quit-request box the arguments are the asker's id and the answer, so agreeing to user
  // 777 is logged as "201213 777 1" and rejecting as "201213 777 0".
  int AnswerQuit(int32_t a, int32_t b) override {
    log.push_back("201213 " + std::to_string(a) + " " + std::to_string(b));
    return 1;
  }
  std::vector<std::string> log;
  // With 0 AskQuit goes straight on to leaving; with 1 it weighs the busy state, the wait and the
  // earlier requests first.
  int handRunning = 0;
  std::string refusal;
};

// Gives the frame the fake connection. The scene declares its app before its host, so the host is
// destroyed first and the connection outlives it.
class QuitApp : public fwtest::TestApp {
 public:
  CGameConnect* GetConnect() override { return &connect; }
  FakeConnect connect;
};

// A child that writes what it is told into a log shared with the other child.
class LogChild : public engine::LayoutObject {
 public:
  // The log is borrowed, not owned: the fixture holds it and stops the scene before it goes away.
  // Sharing one log is what makes the order between the two children visible.
  LogChild(const char* who, std::vector<std::string>* log) : who_(who), log_(log) {}
  int HandleEvent(const EngineEvent* ev) override {
    // Chat text is copied into a list of its own, which keeps it out of the shared sequence and
    // independent of the sender's buffer.
    if (ev->code == kCmdAppendChatText && ev->wparam != 0) {
      chat.push_back(reinterpret_cast<const char*>(ev->wparam));
    } else if (ev->code >= 80000000) {
      // An entry is the child's name, the code and " w" when wparam is not zero, as in "view
      // 80000014 w". Codes below 80000000 are passed on without a trace.
      log_->push_back(who_ + " " + std::to_string(ev->code) + (ev->wparam ? " w" : ""));
    }
    return LayoutObject::HandleEvent(ev);
  }
  std::vector<std::string> chat;

 private:
  std::string who_;
  std::vector<std::string>* log_;
};

// The boxes find their pictures by name, so they are added to the usual skin. Start asserts that
// the pack yields as many entries as this list has.
std::vector<frametest::SkinPicture> BoxSkin() {
  std::vector<frametest::SkinPicture> skin = frametest::FullSkin();
  const std::vector<frametest::SkinPicture> boxes = {
      {kBoxTemplate, 24, 24, 0xFF204060, 2},       {kNoticeTemplate, 24, 24, 0xFF206040, 2},
      {kBoxOkImage, 40, 20, 0xFF00C000, 4},        {kBoxCancelImage, 40, 20, 0xFFC00000, 4},
      {kBoxCloseImage, 12, 12, 0xFF0000C0, 4},     {kNoticeAgreeImage, 30, 18, 0xFF00C0C0, 4},
      {kNoticeRejectImage, 30, 18, 0xFFC0C000, 4}, {"qjf疑问", 40, 40, 0xFF505050, 3},
      {"qjf打牌", 40, 40, 0xFF606060, 3},          {"animation_autoplaying", 50, 20, 0xFF707070, 3},
      {"bit_systemboard", 300, 200, 0xFF101010},   {"bit_SureQuit", 100, 30, 0xFF202020},
      {"btn_gameset_ok", 40, 20, 0xFF303030, 4},   {"btn_gameset_cancel", 40, 20, 0xFF404040, 4},
  };
  skin.insert(skin.end(), boxes.begin(), boxes.end());
  return skin;
}

class FrameBoxesTest : public ::testing::Test,
                       public frametest::FrameScene<frametest::RecordingFrame, QuitApp> {
 protected:
  void SetUp() override {
    Start(800, 600, BoxSkin());
    // These take the place of the recording children AddChildren would make, so the scene's own
    // view and bars stay null here; tests must use view_ and bars_.
    view_ = new LogChild("view", &told_);
    frame->SetMainGame(view_);
    bars_ = new LogChild("bars", &told_);
    frame->SetSubSystem(bars_);
    // Lays out the children after both are in place; later tests compare box positions with the
    // view's rectangle.
    Relayout();
    // The id is kept while the window exists, so WindowOpen can still ask about it after a close.
    window_ = host.GetLoopWindow();
  }
  void TearDown() override {
    // The handlers are static and outlast a test. One test installs a lambda that refers to its
    // local vector, so they must be dropped before the next test runs.
    CSysInfoBox::SetUrlHandlers(nullptr, nullptr);
    Stop();
  }
  // Every live box under the frame, oldest first (ids only grow).
  template <typename T = CSysInfoBox>
  std::vector<T*> Boxes() {
    std::vector<T*> out;
    // Probes the ids one by one instead of walking the object tree; a box with an id of 5000 or
    // more would be missed.
    for (uint32_t id = 1; id < 5000; ++id) {
      // The cast also matches classes derived from T. Boxes that have answered but are still
      // registered do not count as live.
      if (auto* b = dynamic_cast<T*>(Objects()->FindObjectById(id)); b && !b->HasAnswered()) {
        out.push_back(b);
      }
    }
    return out;
  }
  // Delivers the button's click event straight to the object module, so no pointer input or hit
  // testing is involved. The event is copied first, as the click may remove the button. The clock
  // moves on 20 ms afterwards, which also runs a posted close. A failed assertion leaves only this
  // helper, not the calling test.
  void Press(engine::Button* b) {
    ASSERT_NE(b, nullptr);
    EngineEvent ev = b->GetClickEvent();
    ASSERT_NE(ev.code, 0u);
    Objects()->DeliverEvent(&ev);
    Pump(20);
  }
  bool WindowOpen() { return plat::WindowExists(window_); }
  std::vector<std::string>& Requests() { return app.connect.log; }

  std::vector<std::string> told_;
  LogChild* view_ = nullptr;
  LogChild* bars_ = nullptr;
  plat::WindowId window_ = 0;
};

// ---- Depths and placement ----

TEST_F(FrameBoxesTest, MessageBoxesStackAboveEachOtherAndANoticeBoxAboveThemAll) {
  // The expected depths assume that no box has been stacked yet; from this start three boxes land
  // 2 apart, at 90004, 90006 and 90008.
  ASSERT_EQ(frame->GetInt(kSettingBoxStackCounter), 1);
  for (int i = 0; i < 3; ++i) frame->ShowMessageBox("消息", nullptr, nullptr, 0, 0, nullptr);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_DOUBLE_EQ(boxes[0]->GetZ(), 90004.0);
  EXPECT_DOUBLE_EQ(boxes[1]->GetZ(), 90006.0);
  EXPECT_DOUBLE_EQ(boxes[2]->GetZ(), 90008.0);
  // Half of the 800 x 600 work area.
  EXPECT_DOUBLE_EQ(boxes[0]->GetX(), 400.0);
  EXPECT_DOUBLE_EQ(boxes[0]->GetY(), 300.0);
  // Every part stacks above its box.
  EXPECT_GT(boxes[2]->GetOkButton()->GetZ(), boxes[2]->GetZ());

  app.Seat(501, 1, "对手");
  // The asker's id takes the first 4 bytes and the reason starts at byte 20, which leaves 64 bytes
  // for it: 20 + 64 = 84. The zero fill terminates the text.
  uint8_t record[84] = {};
  const int32_t id = 501;
  std::memcpy(record, &id, 4);
  std::strcpy(reinterpret_cast<char*>(record + 20), "有事");
  frame->OnQuitRequest(record, sizeof(record));
  auto notices = Boxes<CQuitRequestBox>();
  ASSERT_EQ(notices.size(), 1u);
  CQuitRequestBox* notice = notices[0];
  // Well above the topmost message box at 90008.
  EXPECT_DOUBLE_EQ(notice->GetZ(), 90050.0);
  EXPECT_GE(notice->GetTop(), 600.0);  // starts below the bottom edge
  EXPECT_EQ(notice->GetSeconds(), 30);
  EXPECT_EQ(notice->GetReason(), "有事");
  Pump(3000);  // the slide
  // The slide ends on whole pixels 4 from the right and the bottom.
  EXPECT_NEAR(notice->GetRight(), 800.0 - 4, 0.5);
  EXPECT_NEAR(notice->GetBottom(), 600.0 - 4, 0.5);
}

TEST_F(FrameBoxesTest, AQuitRequestIsAnsweredWithTheAskersIdAndANullBoxIsIgnored) {
  // A null box must not use up a stacking step either, so the counter keeps its starting value.
  frame->PlaceNoticeBox(nullptr);
  EXPECT_EQ(frame->GetInt(kSettingBoxStackCounter), 1);

  struct Row {
    int looker;  // -1: on chair 2
    bool agree;
    std::string request;
  };
  const Row rows[] = {{-1, true, "201213 777 1"}, {0, false, "201213 777 0"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.looker);
    Requests().clear();
    // The asker is found by id, either on chair 2 or among the onlookers, and the answer carries
    // the same id in both cases.
    app.Seat(777, 2, "<c=255>x", "", r.looker);
    // Only 24 bytes here: an id and no reason text, which still has to bring up a box.
    uint8_t record[24] = {};
    const int32_t id = 777;
    std::memcpy(record, &id, 4);
    frame->OnQuitRequest(record, sizeof(record));
    auto notices = Boxes<CQuitRequestBox>();
    ASSERT_EQ(notices.size(), 1u);
    Press(r.agree ? notices[0]->GetOkButton() : notices[0]->GetCancelButton());
    EXPECT_EQ(Requests(), std::vector<std::string>{r.request});
    // Clears the place this row filled, so the next row can find user 777 only where it seats him.
    if (r.looker >= 0)
      app.LookerRecord(r.looker) = nbx::hall::UserRecord();
    else
      app.ChairRecord(2) = nbx::hall::UserRecord();
  }
  // Somebody neither seated nor looking on: nothing shows.
  uint8_t record[24] = {};
  const int32_t stranger = 999;
  std::memcpy(record, &stranger, 4);
  frame->OnQuitRequest(record, sizeof(record));
  frame->OnQuitRequest(record, 2);  // too short for an id
  EXPECT_TRUE(Boxes<CQuitRequestBox>().empty());
}

// ---- Forwarding ----

TEST_F(FrameBoxesTest, NoticesReachTheViewFirstAndTheSideBarsThenRefreshTheUserList) {
  nbx::hall::UserRecord user;
  uint8_t body[16] = {};
  // Expected entries are in delivery order. Most notices go to the view and then the side bars,
  // and the five that can change who is at the table end with 80000019 to the side bars. "62" goes
  // to the side bars first, "charge" to them alone and "03" to the view alone. "random" and
  // "table" arrive without " w": the body is not passed on.
  const struct {
    const char* what;
    std::function<void()> call;
    std::vector<std::string> told;
  } table[] = {
      {"enter",
       [&] { frame->OnPlayerEnter(user); },
       {"view 80000014 w", "bars 80000014 w", "bars 80000019"}},
      {"leave",
       [&] { frame->OnPlayerLeave(user); },
       {"view 80000016 w", "bars 80000016 w", "bars 80000019"}},
      {"looker",
       [&] { frame->OnLookerEnter(user); },
       {"view 80000015 w", "bars 80000015 w", "bars 80000019"}},
      {"random",
       [&] { frame->OnRandomTableAssigned(body, sizeof(body)); },
       {"view 80000018", "bars 80000018", "bars 80000019"}},
      {"table",
       [&] { frame->OnTableChanged(body, sizeof(body)); },
       {"view 80000020", "bars 80000020", "bars 80000019"}},
      {"deposit",
       [&] { frame->OnDepositNotice(body, sizeof(body)); },
       {"view 80000021 w", "bars 80000021 w"}},
      {"charge", [&] { frame->OnChargeNotice(body, sizeof(body)); }, {"bars 80000104 w"}},
      {"62",
       [&] { frame->ForwardEvent80000062(body, sizeof(body)); },
       {"bars 80000062 w", "view 80000062 w"}},
      {"03", [&] { frame->ForwardEvent80000003(); }, {"view 80000003"}},
  };
  for (const auto& row : table) {
    told_.clear();
    row.call();
    EXPECT_EQ(told_, row.told) << row.what;
  }
}

TEST_F(FrameBoxesTest, TheAutoplayPictureIsMadeOnceAndOnlyShownOrHidden) {
  // Even a request to hide creates the picture, hidden; the later calls must reuse the same
  // object.
  frame->ShowAutoplayAnimation(0);
  engine::PictureEntity* picture = frame->GetAutoplayPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->IsVisible());
  // Below the message boxes, which start at 90004, so a box covers it.
  EXPECT_DOUBLE_EQ(picture->GetZ(), 52000.0);
  frame->ShowAutoplayAnimation(1);
  EXPECT_EQ(frame->GetAutoplayPicture(), picture);
  EXPECT_TRUE(picture->IsVisible());
  frame->ShowAutoplayAnimation(0);
  EXPECT_FALSE(picture->IsVisible());
}

TEST_F(FrameBoxesTest, AMessageAndQuitBoxLeavesOnOkAndClosesTheWindowOnCancel) {
  // No hand or busy state is set up, since the box's buttons act without the checks AskQuit makes.
  frame->ShowMessageAndQuit("断线了", 0, kBoxTwoButtons, nullptr);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  Press(boxes[0]->GetCancelButton());
  EXPECT_TRUE(Requests().empty());  // Cancel asks nothing of the server
  EXPECT_FALSE(WindowOpen());
}

TEST_F(FrameBoxesTest, AMessageAndQuitBoxOkAsksToLeaveAndCloses) {
  frame->ShowMessageAndQuit("断线了", 0, kBoxTwoButtons, nullptr);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Delivered by hand instead of through Press, because Press would pump the loop and run the
  // posted close before the request and the granted flag could be read.
  const EngineEvent ok = boxes[0]->GetOkButton()->GetClickEvent();
  Objects()->DeliverEvent(&ok);
  EXPECT_EQ(Requests(), std::vector<std::string>{"201125"});
  EXPECT_EQ(frame->IsLeaveGranted(), 1);
  Pump(20);  // the posted close
  EXPECT_FALSE(WindowOpen());
}

TEST_F(FrameBoxesTest, AChoiceBoxOpensItsLinkWithTheSignFlagThenLeaves) {
  std::vector<std::string> opened;
  CSysInfoBox::SetUrlHandlers(
      [](const std::string& link, int sign) { return link + (sign ? "&signed" : ""); },
      [&](const std::string& url) {
        // Noting how many requests were made so far proves the order: "after 0" means the link
        // opened before the leave was asked for.
        opened.push_back(url + " after " + std::to_string(Requests().size()));
        return true;
      });
  frame->ShowChoiceBox("本桌结束", "http://results.test/?t=1", 1, 30, kBoxTwoButtons, nullptr,
                       kBoxOkImage, kBoxCancelImage);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  Press(boxes[0]->GetOkButton());
  EXPECT_EQ(opened, std::vector<std::string>{"http://results.test/?t=1&signed after 0"});
  EXPECT_EQ(Requests(), std::vector<std::string>{"201125"});
}

// ---- Quit flow ----

TEST_F(FrameBoxesTest, TheQuitDecisionFollowsLookOnHandBusyWaitRequestsAndRoom) {
  enum Outcome { kLeave, kWait, kForced, kKeepPlaying, kQuestion };
  struct Row {
    const char* what;
    bool lookOn;
    // Nonzero while a hand is being played.
    int handRunning;
    bool busy;
    int elapsedMs;  // since the last forced-quit request; -1: none
    int requests;
    bool option4000;
    Outcome outcome;
    const char* waitSeconds;  // for kLeave: the requests made
  };
  // The wait is 30 seconds and a started second still counts: after 4.5 s the text says 26, after
  // 29.9 s it says 1, and at exactly 30 s the forced-quit box opens. That wait applies only while
  // busy. Two earlier requests lead to a question instead, and option 0x4000 turns it into a plain
  // notice. The look-on row logs 201125 without a hand check; the row after it logs only 201130
  // because the leave is already granted.
  const Row rows[] = {
      {"4.5 s", false, 1, true, 4500, 1, false, kWait, "(26秒)"},
      {"29.9 s", false, 1, true, 29900, 1, false, kWait, "(1秒)"},
      {"30 s", false, 1, true, 30000, 1, false, kForced, ""},
      {"not busy", false, 1, false, 1000, 1, false, kForced, ""},
      {"never asked", false, 1, true, -1, 0, false, kForced, ""},
      {"two asked", false, 1, false, -1, 2, false, kQuestion, ""},
      {"two asked, 0x4000", false, 1, false, -1, 2, true, kKeepPlaying, ""},
      // Last, as the leave is granted from here on: the server is asked only once.
      {"look-on", true, 1, true, 1000, 0, false, kLeave, "201125"},
      {"no hand", false, 0, true, 1000, 0, false, kLeave, "201130"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Requests().clear();
    bars_->chat.clear();
    app.CommandLine().lookOn = r.lookOn ? 1 : 0;
    app.connect.handRunning = r.handRunning;
    r.busy ? app.SetBusy() : app.ClearBusy();
    // Word 1 counts the forced-quit requests and word 2 holds the tick of the last one, with 0 for
    // none.
    app.info.words[1] = r.requests;
    app.info.words[2] =
        r.elapsedMs < 0
            ? 0
            : static_cast<int32_t>(plat::TickCount() - static_cast<uint32_t>(r.elapsedMs));
    app.Room().SetOptions(r.option4000 ? 0x4000 : 0);
    // Question boxes from earlier rows can still be open, as only the forced-quit box is dismissed
    // below. New boxes are therefore counted against this number.
    const size_t before = Boxes().size();
    frame->AskQuit();
    const auto boxes = Boxes();
    switch (r.outcome) {
      case kLeave:
        // For this outcome waitSeconds holds the expected request. Nothing pumps the loop after a
        // leave row, so the posted close does not run before the last row.
        EXPECT_EQ(Requests(), std::vector<std::string>{r.waitSeconds});
        EXPECT_EQ(frame->IsLeaveGranted(), 1);
        EXPECT_EQ(boxes.size(), before);
        break;
      case kWait:
        ASSERT_EQ(bars_->chat.size(), 1u);
        EXPECT_NE(bars_->chat[0].find(r.waitSeconds), std::string::npos) << bars_->chat[0];
        EXPECT_NE(bars_->chat[0].find("<c=2906200>"), std::string::npos);
        EXPECT_EQ(boxes.size(), before);
        break;
      case kForced:
        ASSERT_NE(frame->GetForcedQuitBox(), nullptr);
        EXPECT_TRUE(frame->GetForcedQuitBox()->IsVisible());
        break;
      case kKeepPlaying:
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back()->GetFlags(), 0x31);
        // Code 0 means OK only dismisses the box; in the question case below OK carries the quit
        // command.
        EXPECT_EQ(boxes.back()->GetOkEvent().code, 0u);
        break;
      case kQuestion:
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back()->GetFlags(), 0x35);
        EXPECT_EQ(boxes.back()->GetOkEvent().code, kCmdFrameDoQuit);
        break;
    }
    // Close whatever opened, so the next row starts clean.
    if (auto* forced = dynamic_cast<CRichNoticeBox*>(frame->GetForcedQuitBox())) {
      Press(forced->GetCancelButton());
    }
  }
}

TEST_F(FrameBoxesTest, TheQuestionNobodyAnswersCancelsAndTheUserStays) {
  app.connect.handRunning = 1;
  // Two earlier requests with a hand running and no wait pending is the combination that opens the
  // question.
  app.info.words[1] = 2;
  frame->AskQuit();
  ASSERT_EQ(Boxes().size(), 1u);
  // Long enough for the question to time out. The single 201130 shows that the timeout never went
  // on to ask for a leave.
  Pump(8000);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Requests(), std::vector<std::string>{"201130"});
  EXPECT_TRUE(WindowOpen());
}

TEST_F(FrameBoxesTest, ARefusedLeaveShowsTheServersTextAndStays) {
  app.connect.refusal = "正在游戏中，不能离开";
  frame->DoQuit();
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->GetFlags(), 0);
  // With no event behind OK, dismissing the refusal cannot start another quit.
  EXPECT_EQ(boxes[0]->GetOkEvent().code, 0u);
  EXPECT_EQ(frame->IsLeaveGranted(), 0);
  // Gives a wrongly posted close the chance to run before the window is checked.
  Pump(20);
  EXPECT_TRUE(WindowOpen());
}

TEST_F(FrameBoxesTest, AGrantedLeaveIsAskedForOnce) {
  frame->DoQuit();
  // The second call comes before the loop runs, so the window is still there and only the granted
  // flag holds back another request.
  frame->DoQuit();
  EXPECT_EQ(Requests(), std::vector<std::string>{"201125"});
  EXPECT_EQ(frame->IsLeaveGranted(), 1);
  Pump(20);
  EXPECT_FALSE(WindowOpen());
}

TEST_F(FrameBoxesTest, TheForcedQuitBoxSendsTheReasonCountsAndNotesTheTime) {
  app.Room().SetOptions(0x4);  // a silver room: the text names silver
  frame->RequestForcedQuit();
  auto* box = dynamic_cast<CRichNoticeBox*>(frame->GetForcedQuitBox());
  ASSERT_NE(box, nullptr);
  frame->RequestForcedQuit();  // a second one while it shows: nothing new
  EXPECT_EQ(Boxes<CRichNoticeBox>().size(), 1u);
  EXPECT_EQ(box->GetTitleText(), "请求强退");
  EXPECT_EQ(box->GetFlags(), 0x05);
  // Just below the first message box at 90004, so messages appear over it.
  EXPECT_DOUBLE_EQ(box->GetZ(), 90000.0);
  const engine::Rect view = frametest::FrameScene<>::RectOf(view_);
  // Centred on the view, not on the window; the tolerance allows for rounding to whole pixels.
  EXPECT_NEAR(box->GetX(), (view.left + view.right) / 2, 1.0);

  ASSERT_NE(box->GetInput(), nullptr);
  box->GetInput()->AppendText("家里有事");
  Press(box->GetOkButton());
  EXPECT_EQ(Requests(), std::vector<std::string>{"201212 家里有事"});
  EXPECT_EQ(app.info.words[1], 1);
  // The time is noted while the click is delivered, and Press then advances the clock by 20 ms,
  // hence the subtraction.
  EXPECT_EQ(static_cast<uint32_t>(app.info.words[2]), plat::TickCount() - 20);
  EXPECT_EQ(frame->GetForcedQuitBox(), nullptr);

  // Cancel sends nothing and forgets the box as well.
  frame->RequestForcedQuit();
  // Fetched again because the frame has forgotten the first box; the old pointer must not be used.
  box = dynamic_cast<CRichNoticeBox*>(frame->GetForcedQuitBox());
  ASSERT_NE(box, nullptr);
  Press(box->GetCancelButton());
  // Still the one request from the first box.
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(frame->GetForcedQuitBox(), nullptr);
}

TEST_F(FrameBoxesTest, TheMatchQuitBoardConfirmsTheQuitOrHidesItself) {
  frame->ConfirmQuit();
  engine::Entity* board = frame->GetQuitBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->IsVisible());
  const engine::Rect view = frametest::FrameScene<>::RectOf(view_);
  // The middle of the view, which the side bars can shift away from the middle of the window.
  EXPECT_DOUBLE_EQ(board->GetX(), view.left + view.Width() / 2.0);
  // Cancel: hidden, nothing confirmed; shown again by the next close.
  EngineEvent hide{board->GetId(), 19840376, 0, 0};
  Objects()->DeliverEvent(&hide);
  EXPECT_FALSE(board->IsVisible());
  frame->ConfirmQuit();
  // The board is kept while hidden and shown again, not built a second time.
  EXPECT_EQ(frame->GetQuitBoard(), board);
  EXPECT_TRUE(board->IsVisible());
  // OK: the quit is confirmed and the window asked to close.
  EngineEvent ok{frame->GetId(), kCmdFrameCloseWindow, 0, kQuitConfirmedByBoard};
  frame->HandleEvent(&ok);
  // Read before the loop runs, as the close itself is posted.
  EXPECT_EQ(frame->IsQuitConfirmed(), 1);
  Pump(20);
  EXPECT_FALSE(WindowOpen());
}

TEST_F(FrameBoxesTest, ACancelOfAMessageAndQuitBoxConfirmsNothing) {
  // The same command with 0 in the last field, which closes without marking the quit as confirmed.
  EngineEvent cancel{frame->GetId(), kCmdFrameCloseWindow, 0, 0};
  frame->HandleEvent(&cancel);
  EXPECT_EQ(frame->IsQuitConfirmed(), 0);
}

}  // namespace
