// The hall link: the hall's copy-data to the main window (start-up data of both layouts,
// lookers-on, players who left, player details), malformed payloads, the sign request with its
// answers, and the room list with the room switch.
#include <gtest/gtest.h>

#include <thread>

#include "tests/framework/hall_fixture.h"

namespace fwtest {
namespace {

// Users built here differ in id, chair and looker-on mark alone. Table 7 is the table the client
// announces to the hall, so the records belong to the own table.
UserRecord Person(int32_t id, int32_t chair, int32_t lookOn = 0) {
  UserRecord u;
  u.SetUserId(id);
  u.SetChair(chair);
  u.SetLookOn(lookOn);
  u.SetTable(7);
  u.SetName("玩家");
  return u;
}

// Ranges of 0 to 0 admit no amount, because the low end is exclusive. Lists with such entries work
// just for switch kinds that check neither silver nor score.
RoomEntry Entry(int32_t key, int32_t silverLow, int32_t silverHigh, int32_t scoreLow,
                int32_t scoreHigh) {
  RoomEntry e;
  e.SetKey(key);
  e.SetRanges(silverLow, silverHigh, scoreLow, scoreHigh);
  return e;
}

// Two players (the own user on chair 1), one looker-on, four level names of which the third is
// empty, and a room list of three rooms.
HallStartupData TwoPlayersOneLooker() {
  HallStartupData d;
  d.room.SetRoomId(300);
  d.room.SetLevelNamesFlag(1);
  d.table.SetTableNumber(7);
  d.players = {Person(42, 1), Person(43, 2)};
  d.lookers = {Person(50, 0, 1)};
  d.levelNames = "新手|高手||大师";
  d.switchKind = 1;
  d.roomList = {Entry(10, 0, 1000, 0, 0), Entry(20, 1000, 5000, 0, 0), Entry(30, 5000, 9000, 0, 0)};
  return d;
}

// Runs the tests with an open main window. A fatal failure in SetUp keeps the test body from
// running, so the tests use the window and the root frame without null checks.
class HallRecords : public HallTest {
 protected:
  void SetUp() override {
    HallTest::SetUp();
    ASSERT_NE(MakeWindow(), nullptr);
    ASSERT_NE(app.GetMainLinkWindow(), 0u);
    ASSERT_NE(frame, nullptr);
  }
  // Looks the window up on each call instead of keeping a pointer, so it stays right when a test
  // drops the window and makes a new one.
  CGameFrameWnd* wnd() { return app.GetFrameWnd(); }
};

// The ready message carries the link window in wParam, which gives the hall the address for its
// copy-data, and the table in lParam. The start-up wait timer runs from here until start-up data
// arrives.
TEST_F(HallRecords, TheMainWindowAnnouncesItselfWithItsTable) {
  auto ready = hall->WaitFor(kMsgTableClientReady, 3000);
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(ready->wParam, app.GetMainLinkWindow());
  EXPECT_EQ(ready->lParam, 7u);
  EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kHallAliveTimer));
  EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kStartupWaitTimer));
}

// The stored records are read straight after the send, so the data must be taken over before the
// send returns. The counts at the root frame are read later, after the loop has run.
TEST_F(HallRecords, GameStartupStoresPlayersLookersLevelsAndRooms) {
  HallStartupData d = TwoPlayersOneLooker();
  auto sent = HallSends(kStartupData, d.Encode());
  ASSERT_TRUE(sent.sent);
  EXPECT_EQ(sent.result, 1u);
  EXPECT_EQ(app.ChairRecord(1).UserId(), 42);
  EXPECT_EQ(app.ChairRecord(2).UserId(), 43);
  EXPECT_EQ(app.LookerRecord(0).UserId(), 50);
  // The looker-on is not counted: three users were sent, two of them seated.
  EXPECT_EQ(app.GetPlayerCount(), 2);
  EXPECT_EQ(app.GetRoomId(), 300);
  // The level text lies 960 bytes behind the first player record; the empty third name ends it.
  ASSERT_EQ(app.LevelNames().size(), 2u);
  EXPECT_EQ(app.LookupNameById(0), "新手");
  EXPECT_EQ(app.LookupNameById(1), "高手");
  ASSERT_EQ(app.RoomList().size(), 3u);
  EXPECT_EQ(app.GetRoomSwitchKind(), 1);
  // Whatever the start-up queued for the root frame is delivered here. Read before this, the
  // counts below could still be zero.
  plat::DispatchReady();
  EXPECT_EQ(frame->startupsDone, 1);  // WM_GAME_STARTUPDONE reached the root frame
  EXPECT_EQ(frame->copyData, 1);      // and the copy-data went on to the engine window
  // Accepted data ends the wait. Left running, this timer would send a started game down the
  // failure path after a minute.
  EXPECT_FALSE(wnd()->IsTimerRunning(CGameFrameWnd::kStartupWaitTimer));
}

TEST_F(HallRecords, PlayersOfConfig40RoomsWithWord12AreSkippedButTheOwn) {
  // The bit is set in the app's room and in the sent room alike, so the case holds whichever of
  // the two is consulted.
  app.Room().SetConfigs(0x40);
  HallStartupData d = TwoPlayersOneLooker();
  d.room.SetConfigs(0x40);
  d.players[0].SetWord2(12);  // the own record is kept whatever its word
  d.players[1].SetWord2(12);
  ASSERT_TRUE(HallSends(kStartupData, d.Encode()).sent);
  EXPECT_EQ(app.ChairRecord(1).UserId(), 42);
  EXPECT_EQ(app.ChairRecord(2).UserId(), 0);
  // Both players carry word 12, yet one remains: user 43 on chair 2 is skipped and 42 is kept as
  // the own user.
  EXPECT_EQ(app.GetPlayerCount(), 1);
}

// Start-up data that does not hold together, or that lacks the own user as the command line
// has it, takes the failure path: the failure text, and after two seconds the window asks to
// close.
TEST_F(HallRecords, StartupThatDoesNotHoldTogetherTakesTheFailurePath) {
  // The failure text appears in the comm thread's dialog, so the thread must run before the first
  // case.
  ASSERT_EQ(app.StartCommThread(), 1);
  const HallStartupData own = TwoPlayersOneLooker();
  const std::vector<uint8_t> good = own.Encode();
  // Overwrites four bytes of a copy in little-endian order and leaves the good data as they are.
  // For example, 1001 is 0x3E9 and becomes E9 03 00 00.
  auto patched = [&](size_t offset, int32_t value) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(uint32_t(value) >> (8 * i));
    return b;
  };
  // The next three variants each break one thing about the own user, who has to be present, seated
  // and on the expected chair. The rest of the data stays valid.
  HallStartupData lookerOnly = own;
  lookerOnly.players[0].SetLookOn(1);
  HallStartupData otherChair = own;
  otherChair.players[0].SetChair(0);
  HallStartupData missing = own;
  missing.players.erase(missing.players.begin());
  // The patched offsets count from the start of the encoded data: 452 holds the number of players,
  // 456 the number of lookers-on, 764 the first player's chair and 328 the number of rooms. Chairs
  // are numbered from 0, so chair 8 is already outside eight places, and 65 lookers-on exceed the
  // 64 entries.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool encipher;
  } cases[] = {
      {"own user missing", missing.Encode(), true},
      {"own user only looks on", lookerOnly.Encode(), true},
      {"own user on another chair", otherChair.Encode(), true},
      {"nine players", patched(444 + 8, 9), true},
      {"sixty-five lookers-on", patched(444 + 12, 65), true},
      {"chair eight", patched(620 + 144, 8), true},
      {"a thousand and one rooms", patched(328, 1001), true},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 600), true},
      {"not whole cipher blocks", std::vector<uint8_t>(1000, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sent = HallSends(kStartupData, c.bytes, c.encipher);
    // Sent means delivered, not accepted: rejected start-up data still passes this check. The
    // outcome shows in the timer and the text.
    ASSERT_TRUE(sent.sent);
    plat::DispatchReady();
    EXPECT_EQ(frame->startupsDone, 0);
    EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kStartupFailedTimer));
    // Another thread puts up the text, so it is polled for up to 100 times 10 ms, about one
    // second, and the loop ends as soon as a text is there.
    for (int i = 0; i < 100 && GetCommThread()->Dialog().Snapshot().text.empty(); ++i)
      plat::SleepMs(10);
    // The text is read again after the poll, so a text that never came shows up as a mismatch with
    // an empty string.
    EXPECT_EQ(GetCommThread()->Dialog().Snapshot().text, "游戏程序初始化失败!");
    // A fresh window for the next case.
    app.SetFrameWnd(nullptr);
    // Runs what the old window left in the queue before its successor is made, so that nothing of
    // it reaches the next case.
    plat::DispatchReady();
    ASSERT_NE(MakeWindow(), nullptr);
    // The poll above stops at the first text it sees, so the dialog is put away before the next
    // case waits for its own.
    GetCommThread()->Dialog().Hide();
  }
  app.StopCommThread();
}

// Sixty-four zero bytes are too short for start-up data and serve as the quickest way into the
// failure path.
TEST_F(HallRecords, AfterTheFailureTextTheWindowLeavesAndTellsTheHall) {
  ASSERT_TRUE(HallSends(kStartupData, std::vector<uint8_t>(64, 0)).sent);
  // At 1900 ms the two seconds are not over: the timer still runs and the hall has not been told
  // of a leave.
  Advance(1900);
  EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kStartupFailedTimer));
  EXPECT_TRUE(HallCopyData(kLeave).empty());
  // Not connected: the leave request cannot be refused, so the client leaves.
  clock.Advance(200);
  // The clock now stands at 2100 ms, past the limit. Pumping lets the timer fire and the queued
  // close run, and a loop window of 0 shows that the window is gone.
  EXPECT_TRUE(PumpUntil([&] { return wnd()->GetLoopWindow() == 0; }));  // destroyed
  ASSERT_TRUE(hall->WaitFor(plat::link::kCopyData, 3000, kLeave).has_value());
}

// The wait runs on the test clock. At 59 seconds the failure timer is still off, and the next
// second completes the minute and starts it.
TEST_F(HallRecords, NoStartupDataWithinAMinuteTakesTheFailurePath) {
  Advance(59000, 1000);
  EXPECT_FALSE(wnd()->IsTimerRunning(CGameFrameWnd::kStartupFailedTimer));
  Advance(1000, 1000);
  EXPECT_TRUE(wnd()->IsTimerRunning(CGameFrameWnd::kStartupFailedTimer));
}

TEST_F(HallRecords, LookersOnTakeTheFirstFreeEntryUntilAllSixtyFourAreTaken) {
  // The first entry and the count are filled by hand, because the count is kept apart from the
  // entries. User 61 then has to land in entry 1 and raise the count to 2.
  app.LookerRecord(0) = Person(60, 0, 1);
  app.Table().SetLookerCount(1);
  ASSERT_TRUE(HallSends(kLookerEnter, Bytes(Person(61, 0, 1))).sent);
  EXPECT_EQ(app.LookerRecord(1).UserId(), 61);
  EXPECT_EQ(app.Table().LookerCount(), 2);
  EXPECT_EQ(frame->lookersEntered, std::vector<int32_t>{61});

  // Overwrites users 60 and 61 too, giving ids 100 to 163, so no entry is free for user 62.
  for (int i = 0; i < GameApp::kMaxLookers; ++i) app.LookerRecord(i) = Person(100 + i, 0, 1);
  app.Table().SetLookerCount(64);
  ASSERT_TRUE(HallSends(kLookerEnter, Bytes(Person(62, 0, 1))).sent);
  EXPECT_EQ(app.FindUser(62), nullptr);
  EXPECT_EQ(app.Table().LookerCount(), 64);
  // The root frame hears of lookers-on who got an entry. The list still holds user 61 alone, so
  // the refused user 62 was not reported.
  EXPECT_EQ(frame->lookersEntered.size(), 1u);

  // A record shorter than 320 bytes is dropped.
  ASSERT_TRUE(HallSends(kLookerEnter, std::vector<uint8_t>(304, 0)).sent);
  EXPECT_EQ(frame->lookersEntered.size(), 1u);
}

TEST_F(HallRecords, PlayerLeftActsOnlyForTheOwnTableFromTheHallWhileTheCloseFlagIsSet) {
  // The connection is needed for the quit notice to the server, the comm thread for the text on
  // screen.
  ASSERT_TRUE(Connect());
  ASSERT_EQ(app.StartCommThread(), 1);
  // The closing text uses the name stored for this chair, so the player must be seated before
  // leaving.
  app.Seat(43, 2, "对手");
  // The player and chair are the same in each record. The cases vary the sending hall window and
  // the table, and the close flag is set apart from the record.
  auto left = [&](uint32_t hallWindow, int32_t table) {
    PlayerLeftRecord r;
    r.Set(hallWindow, 43, table, 2);
    return Bytes(r);
  };
  // The first three cases break one condition each, and the last meets all of them. It has to stay
  // last, because the timer it starts would spoil the cases that expect none.
  const struct {
    const char* what;
    int closeFlag;
    uint32_t hallWindow;
    int32_t table;
    bool acts;
  } cases[] = {
      {"close flag cleared", 0, hall->Window(), 7, false},
      {"another table", 1, hall->Window(), 8, false},
      {"another hall window", 1, hall->Window() + 1, 7, false},
      {"the own table", 1, hall->Window(), 7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wnd()->SetCloseFlag(c.closeFlag);
    ASSERT_TRUE(HallSends(kPlayerLeft, left(c.hallWindow, c.table)).sent);
    EXPECT_EQ(wnd()->IsTimerRunning(CGameFrameWnd::kDelayedCloseTimer), c.acts);
  }
  // The quit notice names the one who left, and the text names that chair.
  auto body = LastBody(kReqQuitNotice);
  ASSERT_TRUE(body.has_value());
  // The first word of the body is the id of the player who left, 43, not the own id 42.
  EXPECT_EQ(BodyWord(*body, 0), 43);
  for (int i = 0; i < 100 && GetCommThread()->Dialog().Snapshot().text.empty(); ++i)
    plat::SleepMs(10);
  EXPECT_EQ(GetCommThread()->Dialog().Snapshot().text, "对手已经退出,游戏结束。");
  app.StopCommThread();
}

// The cursor is given in screen coordinates and the detail is placed relative to the window. With
// the cursor at x = 500 and the window's left edge at 100, the detail goes to 400.
TEST_F(HallRecords, PlayerDetailIsShownAndPlacedAtTheCursorUnlessAlreadyShown) {
  ASSERT_TRUE(HallSends(kPlayerDetail, Bytes(Person(43, 2))).sent);
  EXPECT_EQ(frame->detailsShown, std::vector<int32_t>{43});
  ASSERT_EQ(frame->placed.size(), 1u);
  int x = 0, y = 0;
  plat::GetCursorScreenPos(x, y);
  plat::Rect r = wnd()->GetWindow()->ScreenRect();
  EXPECT_EQ(frame->placed[0].user, 43);
  EXPECT_EQ(frame->placed[0].x, x - r.left);
  EXPECT_EQ(frame->placed[0].y, y - r.top);

  // With user 43 marked as showing, a second record hands over the details again but does not move
  // them, so the display does not jump to the cursor.
  frame->showing = 43;
  ASSERT_TRUE(HallSends(kPlayerDetail, Bytes(Person(43, 2))).sent);
  EXPECT_EQ(frame->detailsShown.size(), 2u);
  EXPECT_EQ(frame->placed.size(), 1u);
}

TEST_F(HallRecords, KindThirteenAndUnknownKindsChangeNothing) {
  ASSERT_TRUE(HallSends(kHallUnknown13, std::vector<uint8_t>(48, 7)).sent);
  // The last argument sends the bytes without enciphering them. A kind that is not known must be
  // ignored in that form too.
  ASSERT_TRUE(HallSends(99, std::vector<uint8_t>(16, 7), false).sent);
  EXPECT_EQ(frame->copyData, 2);  // both still reach the engine window's handling
  EXPECT_EQ(app.ChairRecord(1).UserId(), 0);
}

class MatchRecords : public HallTest {
 protected:
  void SetUp() override {
    HallTest::SetUp();
    // Set before the window is made, since the flag decides which ready message the window sends:
    // the match one with the user id, not the table one.
    app.SetMatchClient(1);
    ASSERT_NE(MakeWindow(), nullptr);
  }
};

// The own record names chair 3, but a match client keeps its user on chair 0. Table, match name
// and window title are taken from the data as well.
TEST_F(MatchRecords, TheMatchLayoutFillsChairZeroTheMatchAndTheNoticeTimer) {
  auto ready = hall->WaitFor(kMsgMatchClientReady, 3000);
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(ready->lParam, 42u);
  const struct {
    // Zero and negative periods start no timer. They come first, before a case has started it. The
    // largest 32-bit value must still give a running timer, so working out the interval must not
    // overflow into an unusable one.
    int32_t period;
    bool timer;
  } periods[] = {{0, false}, {-5, false}, {30, true}, {0x7FFFFFFF, true}};
  for (const auto& p : periods) {
    MatchStartupData d;
    d.room.SetNoticePeriod(p.period);
    d.table.SetTableNumber(9);
    d.own = Person(42, 3);
    d.match.SetName("周末杯");
    ASSERT_TRUE(HallSends(kStartupData, d.Encode()).sent);
    EXPECT_EQ(app.GetFrameWnd()->IsTimerRunning(CGameFrameWnd::kNoticeTimer), p.timer) << p.period;
    EXPECT_EQ(app.ChairRecord(0).UserId(), 42);
    EXPECT_EQ(app.GetChairNo(), 0);
    EXPECT_EQ(app.GetTableNo(), 9);
    EXPECT_EQ(app.GetMatchName(), "周末杯");
    EXPECT_EQ(app.GetFrameWnd()->GetWindow()->Title(), "周末杯");
    plat::DispatchReady();
  }
  // Start-up data is accepted again on the same window, and each of the four rounds reports once.
  EXPECT_EQ(frame->startupsDone, 4);
}

// The length is rejected before any content counts, so the root frame gets no start-up notice and
// the failure timer starts.
TEST_F(MatchRecords, AShortMatchLayoutFails) {
  ASSERT_TRUE(HallSends(kStartupData, std::vector<uint8_t>(2544, 0)).sent);
  plat::DispatchReady();
  EXPECT_EQ(frame->startupsDone, 0);
  EXPECT_TRUE(app.GetFrameWnd()->IsTimerRunning(CGameFrameWnd::kStartupFailedTimer));
}

// ---- Sign requests ----

class SignRequests : public HallTest {
 protected:
  void SetUp() override {
    HallTest::SetUp();
    ASSERT_EQ(app.StartCommThread(), 1);
    // The sign window comes with opening the link while the comm thread runs. The link is
    // therefore closed and opened again after the thread has started.
    app.CloseHallLink();
    ASSERT_EQ(app.OpenHallLink(linkDir), 1);  // now with the wait dialog's window
    ASSERT_NE(app.GetHallLink()->SignWindow(), 0u);
  }
  void TearDown() override {
    // The thread goes first, while the link and the app it works with still exist, and the base
    // clears up after it.
    app.StopCommThread();
    HallTest::TearDown();
  }
  // Builds an answer record for any user and token, so tests can make matching and foreign answers
  // alike. The token has to be the one the request carried in lParam.
  std::vector<uint8_t> Answer(int32_t user, uint32_t token, const std::string& text) {
    SignAnswer a;
    a.SetUserId(user);
    a.SetToken(token);
    a.SetSign(text);
    return Bytes(a);
  }
};

TEST_F(SignRequests, TheAnswerArrivesWhileTheUiThreadWaits) {
  hall->AnswerSignRequests("sign-123", 200);
  // The call blocks this thread until the sign is there, and the test dispatches nothing
  // meanwhile. The answer has to come in through the sign window, whose handle the request carries
  // in wParam.
  EXPECT_EQ(app.RequestHallSign(), "sign-123");
  auto request = hall->WaitFor(kMsgSignRequest, 1000);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->wParam, app.GetHallLink()->SignWindow());
  // An answered request stays counted. Its block is not removed when the sign is handed out.
  EXPECT_EQ(app.GetHallLink()->SignRequestCount(), 1u);
}

TEST_F(SignRequests, NoAnswerWithinSixSecondsGivesAnEmptySignAndLateAnswersStayInTheirBlocks) {
  hall->NeverAnswerSignRequests();
  // The wait runs in real time, so it is measured with the steady clock and this test takes at
  // least six seconds.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(app.RequestHallSign(), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6000));
  auto request = hall->WaitFor(kMsgSignRequest, 1000);
  ASSERT_TRUE(request.has_value());
  const uint32_t token = request->lParam;
  const uint32_t window = app.GetHallLink()->SignWindow();
  auto send = [&](std::vector<uint8_t> bytes, bool encipher = true) {
    return hall->SendCopyData(window, kSignAnswer, std::move(bytes), encipher);
  };
  // Foreign tokens, another user, a text without its end and short answers are dropped.
  EXPECT_EQ(send(Answer(kOwnUser, token + 1, "x")).result, 0u);
  EXPECT_EQ(send(Answer(kOwnUser + 1, token, "x")).result, 0u);
  std::vector<uint8_t> unterminated = Answer(kOwnUser, token, "");
  // User id and token take the first 8 bytes and the text the next 256. Filling bytes 8 to 263
  // leaves no ending zero, so reading the text as a string would run past its field.
  std::fill(unterminated.begin() + 8, unterminated.begin() + 264, 'a');
  EXPECT_EQ(send(unterminated).result, 0u);
  std::vector<uint8_t> full = Answer(kOwnUser, token, "x");
  EXPECT_EQ(send(std::vector<uint8_t>(full.begin(), full.begin() + 256)).result, 0u);  // short
  EXPECT_EQ(send(std::vector<uint8_t>(full.begin(), full.begin() + 100), false).result, 0u);
  // The late answer lands in its block, which stays listed.
  EXPECT_EQ(send(Answer(kOwnUser, token, "late")).result, 1u);
  // Neither the dropped answers nor the late one adds or removes a request.
  EXPECT_EQ(app.GetHallLink()->SignRequestCount(), 1u);
}

TEST_F(SignRequests, WithoutAHallWindowTheSignIsEmptyAtOnce) {
  // This handle belongs to no window, so the request ends before it is listed and without the
  // six-second wait.
  app.CommandLine().hallWindow = 12345;
  EXPECT_EQ(app.RequestHallSign(), "");
  EXPECT_EQ(app.GetHallLink()->SignRequestCount(), 0u);
}

// ---- Room list and switch ----

TEST(RoomList, FindAdjacentRoom) {
  // Declared before the app, so the folders are destroyed after it and last as long as the app may
  // use them.
  ScratchFolders folders;
  TestApp app;
  app.CommandLine().roomListKey = 20;
  // The range checks read silver and score from the own chair's record, which is why the loop
  // below fills chair 0.
  app.SetChairNo(0);
  // Direction 1 takes the entry before the current room and 0 the one after it. Kind 1 checks
  // silver and kind 0 score, both above the low end and up to the high end: score 200 fits 100 to
  // 200, 201 does not. Other kinds check nothing. A result of -1 means no room.
  const struct {
    const char* what;
    int32_t kind;
    std::vector<RoomEntry> rooms;
    int32_t silver, score;
    int direction;
    int busy;
    int32_t expected;
  } cases[] = {
      {"first room, direction 1", 1, {Entry(20, 0, 0, 0, 0), Entry(30, 0, 9999, 0, 0)}, 10, 0, 1, 0, -1},
      {"last room, direction 0", 1, {Entry(10, 0, 9999, 0, 0), Entry(20, 0, 0, 0, 0)}, 10, 0, 0, 0, -1},
      {"silver 5000 in (1000, 5000]", 1, {Entry(10, 1000, 5000, 0, 0), Entry(20, 0, 0, 0, 0)}, 5000, 0,
       1, 0, 10},
      {"silver 1000 not above the low end", 1, {Entry(10, 1000, 5000, 0, 0), Entry(20, 0, 0, 0, 0)},
       1000, 0, 1, 0, -1},
      {"score in range", 0, {Entry(20, 0, 0, 0, 0), Entry(30, 0, 0, 100, 200)}, 0, 200, 0, 0, 30},
      {"score above range", 0, {Entry(20, 0, 0, 0, 0), Entry(30, 0, 0, 100, 200)}, 0, 201, 0, 0, -1},
      {"other kind checks nothing", 7, {Entry(20, 0, 0, 0, 0), Entry(30, 0, 0, 0, 0)}, 0, 0, 0, 0, 30},
      {"current room not listed", 7, {Entry(10, 0, 0, 0, 0), Entry(30, 0, 0, 0, 0)}, 0, 0, 0, 0, -1},
      {"busy", 7, {Entry(20, 0, 0, 0, 0), Entry(30, 0, 0, 0, 0)}, 0, 0, 0, 1, -1},
  };
  for (const auto& c : cases) {
    app.ResetRoomList(c.kind);
    for (const auto& e : c.rooms) app.AddRoomListEntry(e);
    app.ChairRecord(0).SetSilver(c.silver);
    app.ChairRecord(0).SetScore(c.score);
    // The app is shared by the cases, so the busy mark is cleared explicitly and cannot carry
    // over.
    if (c.busy) app.SetBusy(); else app.ClearBusy();
    EXPECT_EQ(app.FindAdjacentRoom(c.direction), c.expected) << c.what;
  }
}

TEST_F(HallRecords, RoomSwitchIsSentEncipheredAndTheWindowCloses) {
  // Kind 2 checks no range, so the empty ranges of these entries do not rule out a room.
  app.ResetRoomList(2);
  for (int32_t k : {10, 20, 30}) app.AddRoomListEntry(Entry(k, 0, 0, 0, 0));
  // The server's consent to leaving is prepared beforehand, because the close that follows the
  // switch asks for it.
  Script(kReqLeaveGame, kReplyOk);
  EXPECT_EQ(Pumped([&] { return 0; }), 0);
  app.SwitchToNextRoom();  // the entry before the current one
  auto got = HallCopyData(kRoomSwitch);
  ASSERT_EQ(got.size(), 1u);
  // The hall received the enciphered bytes, so they must be deciphered with the shared key before
  // the record can be decoded.
  auto plain = HallDecipher(key, got[0].bytes.data(), got[0].bytes.size());
  ASSERT_TRUE(plain.has_value());
  auto r = DecodeRecord<RoomSwitchRecord>(plain->data(), plain->size());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->TargetKey(), 10);
  EXPECT_EQ(r->CurrentKey(), 20);
  EXPECT_EQ(r->SwitchKind(), 2);
  EXPECT_EQ(r->UserId(), kOwnUser);
  EXPECT_EQ(r->Table(), kOwnTable);
  EXPECT_EQ(r->Chair(), kOwnChair);
  EXPECT_EQ(got[0].wParam, 0u);
  // The close request is queued for the window.
  bool closed = false;
  // Closing takes several turns of the loop, so the test dispatches up to 50 times with 10 ms
  // between, about half a second.
  for (int i = 0; i < 50 && !closed; ++i) {
    plat::DispatchReady();
    closed = app.GetFrameWnd()->GetLoopWindow() == 0;
    if (!closed) plat::SleepMs(10);
  }
  EXPECT_TRUE(closed);
}

TEST_F(HallTest, ARoomSwitchTheHallNeverTakesLeavesTheClientOpen) {
  // A hall window that takes the record but never answers.
  auto deaf = plat::link::Endpoint::Open(linkDir);
  ASSERT_NE(deaf, nullptr);
  plat::link::WindowHandlers h;
  h.allowedCodes = {plat::link::kCopyData};
  h.onCopyData = [](const plat::link::CopyData&) { return 1u; };
  // Claims to have accepted the task and drops it. The handler above would answer 1, but it is
  // never run, so the sender waits in vain.
  h.dispatcher = [](std::function<void()>) { return true; };  // the task never runs
  uint32_t window = deaf->CreateWindow(h);
  ASSERT_NE(window, 0u);
  // Points the client at the deaf window before its own window is made, so that it never deals
  // with the fixture's hall.
  app.CommandLine().hallWindow = window;
  ASSERT_NE(MakeWindow(), nullptr);
  app.ResetRoomList(2);
  for (int32_t k : {10, 20, 30}) app.AddRoomListEntry(Entry(k, 0, 0, 0, 0));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(app.RequestRoomSwitch(30), 0);
  // The send gives up after five seconds of real time, which is what this test waits for.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
  plat::DispatchReady();
  // A failed switch must not close the window, or the player would lose the current room without
  // reaching another.
  EXPECT_NE(app.GetFrameWnd()->GetLoopWindow(), 0u);
  // Not in the list, or busy: nothing is sent.
  app.CommandLine().roomListKey = 99;
  // Room 30 is in the list, but the current key 99 is not, so the request fails before anything is
  // sent.
  EXPECT_EQ(app.RequestRoomSwitch(30), 0);
  // Takes the window down while the deaf endpoint, a local of this test, still exists.
  app.SetFrameWnd(nullptr);
  plat::DispatchReady();
}

TEST_F(HallTest, UrlRecordsAreEncipheredAndCutTo255Bytes) {
  ASSERT_NE(MakeWindow(), nullptr);
  // The address has 9 + 300 = 309 bytes. It is cut to 255 and still sent, so a long address is no
  // error and the call returns 1.
  EXPECT_EQ(app.SendUrlToHall(("http://a/" + std::string(300, 'x')).c_str(), 1), 1);
  auto got = HallCopyData(kUrl);
  ASSERT_EQ(got.size(), 1u);
  auto plain = HallDecipher(key, got[0].bytes.data(), got[0].bytes.size());
  ASSERT_TRUE(plain.has_value());
  auto r = DecodeRecord<UrlRecord>(plain->data(), plain->size());
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Url()->size(), 255u);
  EXPECT_EQ(r->ClientWindow(), app.GetMainLinkWindow());
  EXPECT_EQ(r->RoomKey(), 20);
  EXPECT_EQ(r->RequestKind(), 1);
  // Posts find the hall by its class.
  EXPECT_EQ(app.PostToHall(kMsgChangeClothing, 42, 0), 1);
  EXPECT_TRUE(hall->WaitFor(kMsgChangeClothing, 2000).has_value());
  // Without a hall window: nothing is sent.
  app.CommandLine().hallWindow = 12345;
  EXPECT_EQ(app.SendUrlToHall("http://a/", 1), 0);
}

TEST_F(HallTest, PageCommandsAndForwardedValuesReachTheHallAndALeftPlayerClearsTheCloseFlag) {
  ASSERT_NE(MakeWindow(), nullptr);
  // The platform's pages post through the hall link once it is open.
  EXPECT_EQ(app.PostHallCommand(kMsgBecomeMember, 42, 0), 1);
  EXPECT_TRUE(hall->WaitFor(kMsgBecomeMember, 2000).has_value());
  // The server's value for the hall goes to it with the main link window.
  app.ForwardToHall(-5);
  auto forwarded = hall->WaitFor(kMsgHallForward, 2000);
  ASSERT_TRUE(forwarded.has_value());
  EXPECT_EQ(forwarded->wParam, app.GetMainLinkWindow());
  // lParam is unsigned, so -5 travels as 0xFFFFFFFB and has to be cast back before comparing.
  EXPECT_EQ(static_cast<int32_t>(forwarded->lParam), -5);
  // Set first, so that the zero read afterwards proves the clearing and not a flag that was never
  // set.
  app.GetFrameWnd()->SetCloseFlag(1);
  app.ClearFrameCloseFlag();
  EXPECT_EQ(app.GetFrameWnd()->GetCloseFlag(), 0);
  // Once the link is closed the pages post nothing.
  app.CloseHallLink();
  EXPECT_EQ(app.PostHallCommand(kMsgBecomeMember, 42, 0), 0);
}

}  // namespace
}  // namespace fwtest
