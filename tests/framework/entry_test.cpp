// Entering the game server against a scripted peer on 127.0.0.1: the enter and log-in bodies
// byte for byte, the three enter answers with their buffers and wait phases, the refusal and
// the missing answer, the failure path, the keep-alive start, the match log-in answers and a
// standalone client that sends nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_utils.h"
#include "net/game_ids.h"
#include "tests/framework/body_builder.h"
#include "tests/framework/peer_fixture.h"
#include "tests/framework/recording_frame.h"

namespace {

using namespace nbx::ids;

using fwtest::BodyText;
using fwtest::BodyWord;
using fwtest::Bytes;
using fwtest::CallLog;
using nbx::hall::ServerUserRecord;

// Copies the builder's bytes into the Bytes type in which the tests hand a scripted answer's body
// to Script.
Bytes Of(const fwtest::BodyBuilder& b) { return Bytes(b.bytes().begin(), b.bytes().end()); }

// Each test scripts the peer's answer to a request id, runs EnterServer or calls the connect
// object directly, and then reads what was sent with LastBody and what was done from the app's
// buffers, its counters, the frame's call log and the recorded waits.
class Entry : public fwtest::PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    ASSERT_TRUE(Connect());
    app.recordWindow = true;
    app.SetGameFrame(&frame);
    // The callback only notes the length asked for and returns at once, so a test can compare the
    // waits exactly without spending the time.
    app.SetUiWait([this](uint32_t ms) { waits.push_back(ms); });
    // This status comes back as the word at byte 4 of both request bodies.
    app.ChairRecord(1).SetStatus(0x1001);
    // The two room words tell the bodies apart: 828 is expected in both, at byte 88 of the enter
    // body and 68 of the log-in body, while 820 is expected only in the log-in body, at byte 64.
    app.Room().SetI32(296, 820);
    app.Room().SetI32(304, 828);
    app.Head().SetRoomId(300);
    app.Head().SetWord1(61);
    app.Head().SetTableNumber(7);
    // Runs after the head's fields are set, so that it finds room 300, word 61 and table 7 in
    // place.
    app.ApplyTableHead();
  }
  void TearDown() override {
    // The frame is a member of this class and is destroyed before the base class's members, so the
    // app must drop its pointer first.
    app.SetGameFrame(nullptr);
    PeerTest::TearDown();
  }
  size_t RequestsOf(uint32_t id) {
    size_t n = 0;
    for (const auto& r : peer.Requests()) n += r.message.Id() == id;
    return n;
  }

  fwtest::RecordingFrame frame;
  std::vector<uint32_t> waits;
  const std::string machineId = GetUniqueID();
};

// The body is a fixed 108-byte record; with kRoomConfig40 set in room word 292 the player's own
// 136-byte server record follows it, which makes 244.
TEST_F(Entry, EnterBodyIs108BytesOr244WithTheOwnServerRecord) {
  for (bool withRecord : {false, true}) {
    SCOPED_TRACE(withRecord);
    app.Room().SetU32(292, withRecord ? uint32_t{kRoomConfig40} : 0u);
    // A one-byte table-info answer is enough for EnterGame to return 1; this test looks only at
    // the request.
    Script(kReqEnterGame, kReplyTableInfo, Bytes{1});
    std::string text;
    ASSERT_EQ(app.connect.EnterGame(text), 1);
    auto body = LastBody(kReqEnterGame);
    ASSERT_TRUE(body.has_value());
    // The size has to hold before going on, because the checks below index the body up to its
    // expected end.
    ASSERT_EQ(body->size(), withRecord ? 244u : 108u);
    const std::vector<std::pair<size_t, int32_t>> words = {
        {0, 42}, {4, 0x1001}, {8, 5}, {12, 300}, {16, 7}, {20, 1}, {56, 0}, {72, 0}, {88, 828}};
    for (auto [offset, value] : words) EXPECT_EQ(BodyWord(*body, offset), value) << offset;
    EXPECT_EQ(BodyText(*body, 24, 32), machineId);
    // Every other byte of the record is zero.
    for (size_t i = 60; i < 108; ++i)
      if (i < 72 || (i >= 76 && i < 88) || i >= 92) {
        // Bytes 72 to 75 and 88 to 91 are left out of this loop because they belong to the words
        // at 72 and 88 compared above.
        EXPECT_EQ((*body)[i], 0) << i;
      }
    if (withRecord) {
      ServerUserRecord own;
      app.UserRecordToServerUser(own, app.ChairRecord(1));
      // The expected tail is made with the app's own conversion, so this compares place and
      // completeness; the name below is compared with a literal and does not depend on that
      // conversion.
      EXPECT_EQ(Bytes(body->begin() + 108, body->end()), Bytes(own.data(), own.data() + 136));
      EXPECT_EQ(BodyText(*body, 108 + 36, 32), "自己");
    }
  }
}

// The log-in body has the extra word 61 at byte 12, so the fields after it lie four bytes later
// than in the enter body: room 300 at 16 instead of 12, the machine id at 28 instead of 24.
TEST_F(Entry, MatchLogOnBodyHoldsItsFields) {
  app.SetMatchClient(1);
  Script(kReqMatchLogon, kReplyMatch210534);
  std::string text;
  ASSERT_EQ(app.connect.LogonServer(text), 1);
  auto body = LastBody(kReqMatchLogon);
  ASSERT_TRUE(body.has_value());
  ASSERT_EQ(body->size(), 176u);
  const std::vector<std::pair<size_t, int32_t>> words = {{0, 42}, {4, 0x1001}, {8, 5},  {12, 61},
                                                         {16, 300}, {20, 7}, {24, 1}, {60, 0},
                                                         {64, 820}, {68, 828}};
  for (auto [offset, value] : words) EXPECT_EQ(BodyWord(*body, offset), value) << offset;
  EXPECT_EQ(BodyText(*body, 28, 32), machineId);
  for (size_t i = 72; i < 176; ++i) EXPECT_EQ((*body)[i], 0) << i;
}

TEST_F(Entry, TableInfoFillsTheFirstBufferWithinItsCapacityAndStartsKeepAlive) {
  // The answer is 500 bytes longer than the first buffer, so copying it whole would run past the
  // end.
  fwtest::BodyBuilder data(fwtest::TestApp::kBlockSize + 500);
  data.Fill(0, data.size(), 0x5A);
  Script(kReqEnterGame, kReplyTableInfo, Of(data));
  // The chair goes in as -1 and must come out as 0, so the entry itself has to replace the
  // negative number.
  app.SetChairNo(-1);
  EXPECT_EQ(app.EnterServer(), 1);
  EXPECT_EQ(app.block.front(), 0x5A);
  EXPECT_EQ(app.block.back(), 0x5A);  // filled to its end, not beyond (ASan watches)
  EXPECT_EQ(app.block2.front(), 0);
  EXPECT_EQ(app.GetChairNo(), 0);
  EXPECT_EQ(app.GetBusyFlag(), 0);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:ShowMatchWaitPhase1"}));
  EXPECT_EQ(app.keepAlives, 1);
  EXPECT_EQ(app.closes, 0);
  EXPECT_TRUE(waits.empty());
}

TEST_F(Entry, ChairViewInARandomTableRoomUpdatesTheOthersAndKeepsTheDataAfterThem) {
  app.Room().SetU32(292, kRoomConfigRandomTable);
  ServerUserRecord other;
  // Chair 2 differs from the entry's place in the list, which shows below that the place and not
  // this field picks the chair record.
  other.SetUserId(77), other.SetChair(2), other.SetName("对手");
  fwtest::BodyBuilder data(60);
  // The word at byte 8 counts the player records, which start at byte 60 and take 136 bytes each.
  // With one record the game data begins at 60 + 136 = 196, and only that part may reach the
  // second buffer.
  data.Word(8, 1).Put(60, other).Text(60 + 136, "GAMEDATA");
  Script(kReqEnterGame, kReplyChairView, Of(data));
  EXPECT_EQ(app.EnterServer(), 1);
  EXPECT_EQ(app.ChairRecord(0).Name(), "对手");  // the list's first entry fills chair 0
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(app.block2.data()), 8), "GAMEDATA");
  EXPECT_EQ(app.GetBusyFlag(), 1);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:ShowMatchWaitPhase2"}));
  EXPECT_EQ(app.keepAlives, 1);
}

TEST_F(Entry, ChairViewPlayersPartOutOfBoundsIsSkipped) {
  app.Room().SetU32(292, kRoomConfigRandomTable);
  // The body holds 196 bytes, room for one record. Two would need 60 + 2 * 136 = 332 bytes and
  // nine 1284, and -1 is no count at all; in each case the entry still succeeds but takes over
  // neither players nor data.
  for (int32_t count : {9, 2, -1}) {
    SCOPED_TRACE(count);
    app.block2.fill(0);
    fwtest::BodyBuilder data(60 + 136);
    data.Word(8, count).Fill(12, 4, 0x33);
    std::string text;
    Script(kReqEnterGame, kReplyChairView, Of(data));
    EXPECT_EQ(app.connect.EnterGame(text), 1);
    EXPECT_EQ(app.ChairRecord(0).UserId(), 0);
    EXPECT_EQ(app.block2[0], 0);
  }
}

TEST_F(Entry, ChairViewOfALookerOnOrAnOrdinaryRoomAndMatchTableFillTheSecondBuffer) {
  struct Case {
    uint32_t reply;
    uint32_t configs;
    int lookOn;
    const char* phase;
  } cases[] = {{kReplyChairView, 0, 0, "frame:ShowMatchWaitPhase2"},
               {kReplyChairView, kRoomConfigRandomTable, 1, "frame:ShowMatchWaitPhase2"},
               {kReplyMatchTable, kRoomConfigRandomTable, 0, "frame:ShowMatchWaitPhase3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    app.Room().SetU32(292, c.configs);
    app.CommandLine().lookOn = c.lookOn;
    // The cases share one app, so the buffer and the busy flag are reset; otherwise the values of
    // the case before could satisfy the checks.
    app.block2.fill(0);
    app.ClearBusy();
    fwtest::BodyBuilder data(fwtest::TestApp::kBlock2Size + 40);
    // The count of 1 would pass for a player list if the answer were split. The 0x66 bytes lie in
    // the 40 bytes beyond the buffer's size, so its last byte must stay 0.
    data.Word(8, 1).Fill(0, 4, 0x77).Fill(data.size() - 4, 4, 0x66);
    Script(kReqEnterGame, c.reply, Of(data));
    std::string text;
    EXPECT_EQ(app.connect.EnterGame(text), 1);
    EXPECT_EQ(app.block2.front(), 0x77);  // the whole answer from its start, cut to the buffer
    EXPECT_EQ(app.block2.back(), 0);
    EXPECT_EQ(app.GetBusyFlag(), 1);
    EXPECT_EQ(frame.Take(), (CallLog{c.phase}));
  }
}

TEST_F(Entry, RefusalNoAnswerAndMissingRecordFailWithTheirTexts) {
  std::string text;
  Script(kReqEnterGame, kReplyEnterWait);
  EXPECT_EQ(app.connect.EnterGame(text), 0);
  EXPECT_EQ(text, "进入游戏失败，请等待本局结果提交。");
  Script(kReqEnterGame, kReplyOk);
  text = "before";
  EXPECT_EQ(app.connect.EnterGame(text), 0);  // an answer of no use: the text stays as it was

  // A user id of 0 makes the chair's record count as missing, and both calls must then fail before
  // they send anything.
  app.ChairRecord(1).SetUserId(0);
  const size_t before = peer.Requests().size();
  EXPECT_EQ(app.connect.EnterGame(text), 0);
  EXPECT_EQ(text, "对象不存在。");
  EXPECT_EQ(app.connect.LogonServer(text), 0);
  EXPECT_EQ(text, "对象不存在。");
  // Gives a request sent by mistake time to reach the peer before the count is compared.
  plat::SleepMs(50);
  EXPECT_EQ(peer.Requests().size(), before);  // nothing sent
  // The record is made valid again so that the failures below come from the closed connection and
  // not from the missing player.
  app.ChairRecord(1).SetUserId(42);

  app.connect.Close();
  EXPECT_EQ(app.connect.EnterGame(text), 0);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(app.connect.LogonServer(text), 0);
  EXPECT_EQ(text, "服务器未回应登入请求!");
}

TEST_F(Entry, FailedEntryWaitsTwoSecondsThenClosesWithoutKeepAlive) {
  for (bool match : {false, true}) {
    SCOPED_TRACE(match);
    app.SetMatchClient(match);
    // Both answers are scripted in each round; the match flag decides which of the two requests
    // EnterServer sends.
    Script(kReqEnterGame, kReplyEnterWait);
    Script(kReqMatchLogon, kReplyOk);  // not a log-in answer
    waits.clear();
    app.closes = 0;
    EXPECT_EQ(app.EnterServer(), 0);
    EXPECT_EQ(waits, (std::vector<uint32_t>{GameApp::kEntryFailedWaitMs}));
    EXPECT_EQ(app.closes, 1);
    EXPECT_EQ(app.keepAlives, 0);
  }
}

TEST_F(Entry, MatchLogInAnswersShowTheirScreensWithoutKeepAlive) {
  app.SetMatchClient(1);
  struct Case {
    uint32_t reply;
    const char* shown;
  } cases[] = {
      {kReplyMatch210521, "frame:animation_NoSignUp"}, {kReplyMatch210531, "frame:bit_Washout"},
      {kReplyMatch210534, "frame:bit_MatchEnd"},       {kReplyMatch210540, "frame:bit_MatchLate"},
      {kReplyMatch210533, "frame:bit_MatchStarted"},   {kReplyMatch210536, "frame:bit_SystemCancel"},
      {kReplyMatch210537, "frame:bit_SelfCancel"},     {kReplyMatch210538, "frame:bit_WaitSignUpCheck"},
      {kReplyMatch210539, "frame:bit_SystemRejected"},
  };
  // EnterServer returns 1 for these answers too, although most of their screens turn the player
  // away: only an answer it does not know counts as a failed entry.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Script(kReqMatchLogon, c.reply);
    EXPECT_EQ(app.EnterServer(), 1);
    EXPECT_EQ(frame.Take(), (CallLog{c.shown}));
  }
  fwtest::BodyBuilder countdown(GameApp::kCountdownAnswerSize);
  // The match status words start at byte 260 of the answer, so the word at 260 + 8 is the one read
  // back as MatchStatus()[2].
  countdown.Word(0, 42).Word(260 + 8, 450);
  Script(kReqMatchLogon, kReplyMatchCountdown, Of(countdown));
  EXPECT_EQ(app.EnterServer(), 1);
  EXPECT_EQ(app.MatchStatus()[2], 450);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:StartMatchCountdown"}));
  // Checked once at the end, since the counters add up over all ten answers.
  EXPECT_EQ(app.keepAlives, 0);
  EXPECT_EQ(app.closes, 0);
}

TEST_F(Entry, QuitTextAnswerShowsItsTextFiveSecondsThenCloses) {
  app.SetMatchClient(1);
  // A text without its terminating NUL, ending in half a character: read within the answer.
  fwtest::BodyBuilder text(0);
  // Cutting the body to 11 bytes leaves no room for a NUL, so a reader that searched for one would
  // run past the answer.
  text.Text(0, "比赛已取消").Resize(11);
  text.Fill(10, 1, 0xB1);
  Script(kReqMatchLogon, kReplyMatchQuitText, Of(text));
  // Unlike a refused entry this one returns 1, yet it still waits and closes the app.
  EXPECT_EQ(app.EnterServer(), 1);
  EXPECT_EQ(waits, (std::vector<uint32_t>{GameApp::kTextAndQuitWaitMs}));
  EXPECT_EQ(app.closes, 1);
}

TEST_F(Entry, StandaloneEntersWithoutSendingAnything) {
  app.SetStandalone(1);
  const size_t before = peer.Requests().size();
  // Both ways in are tried, as the match flag would otherwise choose between the enter and the
  // log-in request.
  for (int match : {0, 1}) {
    app.SetMatchClient(match);
    EXPECT_EQ(app.EnterServer(), 1);
  }
  plat::SleepMs(50);
  EXPECT_EQ(peer.Requests().size(), before);
  EXPECT_EQ(app.keepAlives, 0);
}

}  // namespace
