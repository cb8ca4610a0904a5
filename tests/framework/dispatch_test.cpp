// The notification handler on a recording root frame: every id of the table with the calls and
// events it makes in their order, unknown ids, the last-dispatch record, the player leave and
// enter algorithms with their edge cases, the quit boxes and chat lines, and hostile bodies for
// every id (short, empty, counts and chairs out of range, texts without NUL) under ASan.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_notify.h"
#include "net/game_ids.h"
#include "tests/framework/body_builder.h"
#include "tests/framework/recording_frame.h"
#include "tests/framework/test_app.h"

namespace {

using namespace nbx::ids;
using fwtest::BodyBuilder;
using fwtest::CallLog;
using nbx::hall::ServerUserRecord;

// Gives the form in which an event appears in the frame's log: object name, colon, decimal code.
// The logs are compared as whole strings, so this must match what the recording objects write.
std::string Ev(const char* object, uint32_t code) {
  return std::string(object) + ":" + std::to_string(code);
}
std::string View(uint32_t code) { return Ev(kMainGameName, code); }
std::string Bars(uint32_t code) { return Ev(kSubSystemName, code); }
// This and kDetail belong together: the result, silver and score rows below expect the list
// refresh first and the player detail after it.
const std::string kRows = Ev(kUserListBarName, kCmdRefreshUserListRows);
const std::string kDetail = "frame:RefreshShownPlayerDetail";
const std::string kChat = Bars(kCmdAppendChatText);
const std::string kQuitBox = "frame:ShowMessageAndQuit";

// Keeps what the handler passes to OnTablePlayersTail, the part of the body after the players. A
// null pointer is stored as "(null)" so that a missing tail can be told from an empty one.
class RecordingNotify : public CGameNotify {
 public:
  void OnTablePlayersTail(const uint8_t* data, uint32_t length) override {
    tails.push_back(data ? std::string(reinterpret_cast<const char*>(data), length) : "(null)");
  }
  std::vector<std::string> tails;
};

// Hands out its own handler and connection through the two getters, so a test can read in connect
// what the handler recorded there.
class NotifyApp : public fwtest::TestApp {
 public:
  CGameNotify* GetNotify() override { return &notify; }
  CGameConnect* GetConnect() override { return &connect; }
  RecordingNotify notify;
  CGameConnect connect;
};

ServerUserRecord Server(int32_t id, int32_t table, int32_t chair, const char* name) {
  ServerUserRecord s;
  s.SetUserId(id), s.SetTable(table), s.SetChair(chair), s.SetName(name);
  return s;
}

// Sets up a table for the handler to work on: number 5, the own player 100 on chair 0 and player
// 101 on chair 1. What the handler does shows in three places: the frame's log, its boxes and the
// app's records.
class Dispatch : public ::testing::Test {
 protected:
  // Two tests call this again before each body, so it assigns every value outright rather than
  // count on a fresh object. It doesn't touch the frame's log or boxes; tests empty those with
  // Take() and clear().
  void SetUp() override {
    app.CommandLine().userId = 100;
    app.CommandLine().gameId = 7;
    app.SetGameFrame(&frame);
    app.ClearBusy();
    app.CommandLine().lookOn = 0;
    // The word at 292 holds the room's config bits. The leave test sets
    // kRoomConfigShowArrivalsWhenBusy here to let messages through while the app is busy.
    app.Room().SetU32(292, 0);
    app.SetChairNo(0);
    app.SetTableNo(5);
    app.Table().SetPlayerCount(2);
    app.Seat(100, 0, "我").SetTable(5);
    app.Seat(101, 1, "乙").SetTable(5);
    // Looker-on 102 shares chair 1 with player 101 and is not part of the player count of 2.
    // ChairRecord(1) must still give 101.
    app.Seat(102, 1, "看客", "", 0).SetTable(5);
  }
  // An empty body is passed as a null pointer, so the ids without a minimum length also meet null
  // data.
  CGameNotify::DispatchResult Run(uint32_t id, const BodyBuilder& body) {
    return app.notify.Dispatch(id, body.size() ? body.data() : nullptr, static_cast<uint32_t>(body.size()));
  }
  const std::vector<fwtest::RecordingFrame::Box>& Boxes() const { return frame.boxes; }

  fwtest::ScratchFolders folders;
  NotifyApp app;
  fwtest::RecordingFrame frame;
};

struct Case {
  uint32_t id;
  BodyBuilder body;
  CallLog log;
};

TEST_F(Dispatch, EveryIdMakesItsCallsAndEventsInOrder) {
  // A head of 24 bytes and one entry of 64: the word at 4 is the entry count, and the entry begins
  // at 24 with user id 100.
  const BodyBuilder ranking = BodyBuilder(24 + 64).Word(4, 1).Word(24, 100);
  std::vector<Case> cases;
  auto add = [&](uint32_t id, BodyBuilder b, CallLog log) { cases.push_back({id, std::move(b), std::move(log)}); };
  add(kPushSystemNotice, BodyBuilder(20).Text(16, "通知"), {View(kCmdSystemNotice), Bars(kCmdSystemNotice)});
  // Word 0 is the caller and word 16 the player called. That is the own player 100 here, so a
  // sound follows the chat line.
  add(kPushCall, BodyBuilder(20).Word(0, 101).Word(16, 100), {kChat, "root:PlaySound SndAhoo 1"});
  add(kPushTableChat, BodyBuilder(8), {Bars(kCmdTableChatMessage)});
  add(kPushQuitRequest, BodyBuilder(12), {"frame:OnQuitRequest(12)"});
  add(kPushQuitVote, BodyBuilder(24).Word(0, 101).Word(16, 100).Word(20, 1), {kChat});
  // The body is the text alone with no NUL behind it, so the handler has to find the end of the
  // text from the body's length.
  add(kPushServerMessageBox, BodyBuilder(0).Text(0, "维护"), {"frame:ShowMessageBox"});
  // An empty log is an expectation as well: the id is handled but makes no call or event on the
  // frame.
  add(kPushForcedLeave, BodyBuilder(16), {});
  add(kPushPlayerLeft, BodyBuilder(36).Word(0, 101).Word(4, 1).Word(28, 5), {"frame:OnPlayerLeave 101"});
  add(kPushPlayerEnter, BodyBuilder(0).Put(0, Server(103, 5, 2, "丙")), {"frame:OnPlayerEnter 103"});
  add(kPushLookerLeft, BodyBuilder(4).Word(0, 102), {"frame:OnLookerLeave 102"});
  add(kPushHallForward, BodyBuilder(4).Word(0, 9), {});
  add(kPushTablePlayers, BodyBuilder(64).Word(8, 0), {"frame:OnRandomTableAssigned(64)"});
  add(kPushPlayerValues, BodyBuilder(4), {});
  add(kPushSilverShort, BodyBuilder(4).Word(0, 101), {kQuitBox});
  add(kPushSeatEmpty, BodyBuilder(0), {kQuitBox});
  add(kPushScoreShort, BodyBuilder(4).Word(0, 101), {kQuitBox});
  add(kPushScoreOver, BodyBuilder(4).Word(0, 101), {kQuitBox});
  add(kPushUserHandsLimit, BodyBuilder(16).Word(0, 101).Word(12, 99), {kQuitBox});
  add(kPushTableHandsLimit, BodyBuilder(12).Word(8, 500), {kQuitBox});
  add(kPushTimeLimit, BodyBuilder(12), {kQuitBox});
  add(kPushServerQuitText, BodyBuilder(8).Text(8, "再见"), {kQuitBox});
  add(kPushMatchTable, BodyBuilder(244), {"frame:ShowEliminationRound(244)"});
  add(kPushMatchRanking, ranking, {Bars(kCmdMatchRankingSorted), View(kCmdMatchRankingSorted)});
  add(kPushMatchOver, BodyBuilder(4), {Bars(kCmdMatchListStopClock), "frame:OnMatchOver(4)"});
  add(kPushMatchResult, BodyBuilder(8), {"frame:OnMatchResult(8)"});
  add(kPushMatchBegin, BodyBuilder(4), {"frame:OnMatchBegin(4)"});
  add(kPushChat, BodyBuilder(30), {Bars(kCmdChatMessage)});
  add(kPushMatchCancelled, BodyBuilder(0), {"frame:bit_SystemCancel"});
  add(kPushMatch211202, BodyBuilder(4), {});
  add(kPushSignUpOk, BodyBuilder(0), {"frame:OnSignUpOk"});
  add(kPushWithdrawn, BodyBuilder(0), {"frame:OnWithdrawn"});
  add(kPushSignUpFailed, BodyBuilder(16).Text(16, "已满"), {"frame:ShowSystemBoard 已满"});
  // The text would start at offset 16, where this body ends, so the default appears. The row above
  // brings its own text and shows that instead.
  add(kPushWithdrawFailed, BodyBuilder(16), {"frame:ShowSystemBoard 退赛失败,请重试!"});
  add(kPushOutCountFull, BodyBuilder(12).Word(8, 6), {kChat});
  add(kPushPromotionInfo, BodyBuilder(40), {"frame:ShowPromotionInfo(40)"});
  add(kPushMatchTimeout, BodyBuilder(0), {kChat});
  add(kPushMatchPlayerDetail, BodyBuilder(50), {"frame:OnMatchPlayerDetail(50)"});
  add(kPushSignUpCount, BodyBuilder(12).Word(8, 33), {View(kCmdSignUpCount), Bars(kCmdSignUpCount)});
  add(kPushSystemBoardText, BodyBuilder(24).Text(24, "第二轮"), {"frame:ShowSystemBoard 第二轮"});
  add(kPushNoticeText, BodyBuilder(32).Text(32, "公告"), {Bars(kCmdAdvertText)});
  add(kPushClosedWithResult, BodyBuilder(32).Text(32, "结束|恭喜"),
      {"frame:ShowChoiceBox 结束/恭喜/1/60/1/(null)/查看成绩/退出"});
  add(kPushAvatarChanged, BodyBuilder(12).Word(0, 101).Word(4, 1).Word(8, 6),
      {kRows, View(kCmdAvatarChanged), Bars(kCmdAvatarChanged)});
  add(kPushMemberChanged, BodyBuilder(12).Word(0, 101).Word(4, 1).Word(8, 1),
      {View(kCmdMemberChanged), Bars(kCmdMemberChanged)});
  add(kPushPlayerResult, BodyBuilder(64).Word(4, 1), {kRows, kDetail});
  add(kPushSilver, BodyBuilder(20).Word(4, 1).Word(8, 1), {kRows, kDetail, "frame:OnDepositNotice(20)"});
  add(kPushScore, BodyBuilder(20).Word(4, 1), {kRows, kDetail});
  add(kPushTableChanged, BodyBuilder(68).Word(8, 5), {"frame:OnTableChanged(68)"});
  add(kPushIdleTooLong, BodyBuilder(12).Word(0, 100).Word(4, 0).Word(8, 3), {kQuitBox});
  add(kPushCharm, BodyBuilder(16), {Bars(kCmdCharmNotice), View(kCmdCharmNotice)});
  add(kPushPlayerNames, BodyBuilder(416), {"frame:ForwardEvent80000062(416)"});
  add(kPush211920, BodyBuilder(16), {View(kCmdNotice211920)});
  add(kPushPlayerValue, BodyBuilder(116).Word(0, 101).Word(112, 1), {"frame:OnChargeNotice(116)"});
  // Unlike the shorter value message above, this one makes no OnChargeNotice call, though its last
  // word is 1 too.
  add(kPushPlayerValueEx, BodyBuilder(156).Word(0, 101).Word(152, 1), {});
  add(kPushLotteryStatus, BodyBuilder(8), {View(kCmdLotteryStatus), Bars(kCmdLotteryStatus)});
  add(kPushLotteryChances, BodyBuilder(8), {View(kCmdLotteryChances), Bars(kCmdLotteryChances)});
  add(kPushLotteryResult, BodyBuilder(8), {View(kCmdLotteryResult), Bars(kCmdLotteryResult)});
  add(kPushLotteryBroadcast, BodyBuilder(8), {View(kCmdLotteryBroadcast), Bars(kCmdLotteryBroadcast)});
  add(kPushTaskRewardFailed, BodyBuilder(8), {View(kCmdTaskRewardFailed), Bars(kCmdTaskRewardFailed)});

  std::set<uint32_t> covered;
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Handlers change the table, for instance by emptying a chair, so it is rebuilt before each
    // row. Take() comes after it and drops anything already logged, which leaves just this row's
    // entries to compare.
    SetUp();  // the same table for each id
    frame.Take();
    EXPECT_EQ(Run(c.id, c.body), CGameNotify::kHandled);
    EXPECT_EQ(frame.Take(), c.log);
    covered.insert(c.id);
  }
  // The comparison works both ways: an id added to the handler's table without a row above fails
  // here, just as a row with an id the table lacks would.
  std::set<uint32_t> table;
  for (const CGameNotify::Entry& e : CGameNotify::Table()) table.insert(e.id);
  EXPECT_EQ(covered, table);
}

TEST_F(Dispatch, UnknownIdsAndShortBodiesReachNoHandlerAndTheLastDispatchIsRecorded) {
  // kPushDeal has a name but no entry in the handler's table, so it is ignored just like id 0.
  EXPECT_EQ(app.notify.Dispatch(kPushDeal, nullptr, 0), CGameNotify::kIgnored);
  EXPECT_EQ(app.notify.Dispatch(0, nullptr, 0), CGameNotify::kIgnored);
  // One byte too short: the last word of this message starts at 32, so the body needs 36 bytes.
  const BodyBuilder shortBody(35);
  EXPECT_EQ(Run(kPushPlayerLeft, shortBody), CGameNotify::kMalformedBody);
  // A length with no data is an empty body.
  EXPECT_EQ(app.notify.Dispatch(kPushPlayerLeft, nullptr, 36), CGameNotify::kMalformedBody);
  EXPECT_TRUE(frame.Take().empty());

  // The inner id of a game message is the word at offset 8, so 12 bytes are just enough to hold
  // it.
  BodyBuilder message(12);
  message.Word(8, 229510);
  app.notify.AfterDispatch(kPushGameMessage, message.data(), 12);
  EXPECT_EQ(app.notify.GetLastId(), kPushGameMessage);
  EXPECT_EQ(app.notify.GetLastLength(), 12u);
  EXPECT_EQ(app.connect.GetLastDispatch().id, kPushGameMessage);
  EXPECT_EQ(app.connect.GetLastDispatch().length, 12u);
  EXPECT_EQ(app.connect.GetLastDispatch().innerId, 229510u);
  EXPECT_EQ(app.connect.GetLastDispatch().tick, app.notify.GetLastTick());
  // A message of another kind sets the inner id back to 0; otherwise 229510 would look as if it
  // belonged to kPushSilver.
  app.notify.AfterDispatch(kPushSilver, nullptr, 0);
  EXPECT_EQ(app.connect.GetLastDispatch().innerId, 0u);
}

TEST_F(Dispatch, QuitBoxesAndChatLinesSayWhatHappened) {
  // User 101 appears in the texts as 乙. User 999 in the score-over row isn't at the table, so the
  // name is empty and the sentence starts with 的.
  struct Text {
    uint32_t id;
    BodyBuilder body;
    std::string text;
    int seconds;
  } boxes[] = {
      {kPushSilverShort, BodyBuilder(4).Word(0, 101), "乙的银子不够了，这一桌游戏结束。", 5},
      {kPushSeatEmpty, BodyBuilder(0), "有玩家未入座，游戏结束。", 5},
      {kPushScoreShort, BodyBuilder(4).Word(0, 101), "乙的积分不够了，这一桌游戏结束。", 5},
      {kPushScoreOver, BodyBuilder(4).Word(0, 999), "的积分超出限制，这一桌游戏结束。", 5},
      {kPushUserHandsLimit, BodyBuilder(16).Word(0, 101).Word(12, 99),
       "乙的总局数超出限制(99局)，这一桌游戏结束。", 30},
      {kPushTableHandsLimit, BodyBuilder(12).Word(8, 500), "这一桌的局数超出限制(500局)，游戏结束。", 30},
      {kPushServerQuitText, BodyBuilder(8).Text(8, "服务器维护"), "服务器维护", 60},
      {kPushIdleTooLong, BodyBuilder(12).Word(0, 100).Word(8, 3),
       "您已经连续3局未参与本桌游戏了，请您换张桌子！", 5},
  };
  for (const Text& t : boxes) {
    SCOPED_TRACE(t.id);
    // Boxes pile up in the frame, and the checks below read index 0, so the previous row's box has
    // to go first.
    frame.boxes.clear();
    Run(t.id, t.body);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, t.text);
    EXPECT_EQ(Boxes()[0].seconds, t.seconds);
    EXPECT_EQ(Boxes()[0].flags, 1);
    EXPECT_TRUE(Boxes()[0].quits);
  }
  // The idle box is for the own player only, and not for a looker-on.
  frame.boxes.clear();
  Run(kPushIdleTooLong, BodyBuilder(12).Word(0, 101).Word(4, 1));
  app.CommandLine().lookOn = 1;
  Run(kPushIdleTooLong, BodyBuilder(12).Word(0, 100));
  EXPECT_TRUE(Boxes().empty());

  // Drops the log entries of the boxes above. The count of 4 at the end then covers the four chat
  // lines alone, and a sound would make it 5.
  frame.Take();
  fwtest::RecordingObject* bars = frame.Object(kSubSystemName);
  // Player 101 is seated again, now with a note. The call line shows it in brackets after the
  // name, while the vote line uses the bare name.
  app.Seat(101, 1, "乙", "备注");
  Run(kPushCall, BodyBuilder(20).Word(0, 100).Word(16, 101));
  Run(kPushQuitVote, BodyBuilder(24).Word(0, 101).Word(16, 100).Word(20, 1));
  Run(kPushOutCountFull, BodyBuilder(12).Word(8, 6));
  Run(kPushMatchTimeout, BodyBuilder(0));
  EXPECT_EQ(bars->chat, (std::vector<std::string>{
                            " 我呼叫 <c=32768>乙[备注]\n",
                            " <c=2906200>乙答应我的退出请求 \r\n",
                            " <z=vq系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前6名晋级者。\r\n",
                            " <z=vq系统通知>#r 游戏超时，本局结束!\r\n",
                        }));
  // Calling someone else plays no sound.
  EXPECT_EQ(frame.Take().size(), 4u);
}

TEST_F(Dispatch, TimeLimitListsItsPeriodsWithTwoDigitMinutes) {
  BodyBuilder body(92);
  // Word 8 is the number of periods; eight start times follow from 28 and eight end times from 60.
  // A time is hours * 100 + minutes, so 930 reads 9点30分, and 1200 gives 12点00分 with its minutes
  // padded to two digits.
  body.Word(8, 2).Word(28, 930).Word(32, 1400).Word(60, 1200).Word(64, 2230);
  Run(kPushTimeLimit, body);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text,
            "已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n9点30分 ~ 12点00分\r\n14点00分 ~ 22点30分\r\n");
  EXPECT_EQ(Boxes()[0].seconds, 60);
  // No period, and a count of 50 cut to the 8 periods the layout has (and the body holds).
  Run(kPushTimeLimit, BodyBuilder(12));
  EXPECT_EQ(Boxes()[1].text, "已超出限定时间，不能继续游戏。");
  // With all 16 times the layout takes 60 + 8 * 4 = 92 bytes, so here the limit of eight comes
  // from the layout and not from the body's size.
  BodyBuilder many(92);
  many.Word(8, 50);
  Run(kPushTimeLimit, many);
  size_t lines = 0;
  // Each listed period has one "~" between its times, so counting them counts the periods.
  for (size_t at = Boxes()[2].text.find("~"); at != std::string::npos; at = Boxes()[2].text.find("~", at + 1)) ++lines;
  EXPECT_EQ(lines, 8u);
  // (68 - 60) / 4 = 2 end times are left. All eight start times are still there, so a period is
  // listed only if the body holds both of its times.
  many.Resize(68);  // end times of two periods
  Run(kPushTimeLimit, many);
  lines = 0;
  for (size_t at = Boxes()[3].text.find("~"); at != std::string::npos; at = Boxes()[3].text.find("~", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u);
}

TEST_F(Dispatch, SignUpFailureWithAnEmptyTextShowsItsDefault) {
  // The text belongs at offset 16, which is just past the end of this body, so there is nothing to
  // read and the default is used.
  Run(kPushSignUpFailed, BodyBuilder(16));
  Run(kPushSignUpFailed, BodyBuilder(40));  // zeros after the offset: still empty
  EXPECT_EQ(frame.Take(), (CallLog{"frame:ShowSystemBoard 报名失败,请重试!",
                                   "frame:ShowSystemBoard 报名失败,请重试!"}));
}

TEST_F(Dispatch, PlayerLeaveFollowsTheRecordAndTheOwnChair) {
  // Builds the message from its four fields: user at 0, chair at 4, table at 28, and at 32 whether
  // the others agreed to the leave.
  auto leave = [&](int32_t user, int32_t chair, int32_t table, int32_t agreed) {
    return Run(kPushPlayerLeft, BodyBuilder(36).Word(0, user).Word(4, chair).Word(28, table).Word(32, agreed));
  };
  // A looker-on's record changes nothing.
  leave(102, 1, 5, 0);
  EXPECT_EQ(app.FindUser(102)->UserId(), 102);
  // Wrong table, wrong chair, chairs out of range: nothing.
  for (auto [chair, table] : {std::pair{1, 6}, {2, 5}, {-1, 5}, {8, 5}}) leave(101, chair, table, 0);
  EXPECT_TRUE(frame.Take().empty());
  // Still 2 after five messages without effect. The first named chair 1 for looker-on 102, and
  // player 101, who sits there, was not removed in his place.
  EXPECT_EQ(app.GetPlayerCount(), 2);
  // While busy, without configs bit 0x1000: ignored; with it: taken.
  app.SetBusy();
  leave(101, 1, 5, 0);
  EXPECT_EQ(app.ChairRecord(1).UserId(), 101);
  // The refused message left 101 seated, so the same one can be sent again. With the bit set it
  // takes effect: the chair's record is emptied and the count goes from 2 to 1.
  app.Room().SetU32(292, kRoomConfigShowArrivalsWhenBusy);
  leave(101, 1, 5, 0);
  EXPECT_EQ(frame.Take(), (CallLog{"frame:OnPlayerLeave 101"}));
  EXPECT_EQ(app.ChairRecord(1).UserId(), 0);
  EXPECT_EQ(app.GetPlayerCount(), 1);

  // The own chair: a player whom the others let go sees the leave box.
  leave(100, 0, 5, 1);
  // Chair 0 is the own chair and the last argument was 1, so this leave brings up a box with the
  // text for an agreed exit.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "其他玩家同意您退出游戏！");
  EXPECT_EQ(Boxes()[0].face, "qjf胜利");
  EXPECT_EQ(Boxes()[0].flags, 0x30);
  EXPECT_EQ(app.GetPlayerCount(), 0);
  leave(100, 0, 5, 1);  // gone already: nothing, and the count stays at 0
  // The first message emptied the chair, so user 100 no longer matches its record. Without that
  // comparison the count would be lowered a second time, from 0.
  EXPECT_EQ(app.GetPlayerCount(), 0);
}

TEST_F(Dispatch, ALookerOnSeesTheWatchedPlayerLeave) {
  app.CommandLine().lookOn = 1;
  // A looker-on takes the chair number of the player watched. The leave of 101 therefore counts as
  // one from the own chair, although the own user id is 100.
  app.SetChairNo(1);
  Run(kPushPlayerLeft, BodyBuilder(36).Word(0, 101).Word(4, 1).Word(28, 5));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "乙 已经离开，旁观结束。");
  EXPECT_EQ(Boxes()[0].face, "qjf抱歉");
}

TEST_F(Dispatch, PlayerEnterFillsItsChairAndCountsUpToTheChairs) {
  // Busy without configs bit 0x1000: nothing.
  app.SetBusy();
  // Put grows the empty builder to exactly one record, so the body has no bytes before or after
  // it.
  Run(kPushPlayerEnter, BodyBuilder(0).Put(0, Server(103, 5, 2, "丙")));
  EXPECT_EQ(app.ChairRecord(2).UserId(), 0);
  EXPECT_TRUE(frame.Take().empty());
  app.ClearBusy();
  Run(kPushPlayerEnter, BodyBuilder(0).Put(0, Server(103, 5, 2, "丙")));
  EXPECT_EQ(app.ChairRecord(2).Name(), "丙");
  // Chair 2 was free, so the arrival raises the count from 2 to 3. The next one takes over the
  // same chair and adds nothing.
  EXPECT_EQ(app.GetPlayerCount(), 3);
  // A new player on a taken chair replaces it; the count stays within the three chairs.
  Run(kPushPlayerEnter, BodyBuilder(0).Put(0, Server(104, 5, 2, "丁")));
  EXPECT_EQ(app.ChairRecord(2).Name(), "丁");
  EXPECT_EQ(app.GetPlayerCount(), 3);
  // Chair 1 is freed while the count is set to 3, so the two disagree on purpose. An arrival on a
  // free chair would now make 4, and the limit has to hold it at 3.
  app.ChairRecord(1) = nbx::hall::UserRecord();
  app.Table().SetPlayerCount(3);
  Run(kPushPlayerEnter, BodyBuilder(0).Put(0, Server(105, 5, 1, "戊")));
  EXPECT_EQ(app.GetPlayerCount(), 3);
  // Id 0 and chairs outside 0 to 7 are ignored.
  frame.Take();
  // The first pair has a valid chair but id 0; the other two have a valid id and a chair just
  // below or just above the range.
  for (auto [id, chair] : {std::pair{0, 2}, {106, -1}, {106, 8}})
    Run(kPushPlayerEnter, BodyBuilder(0).Put(0, Server(id, 5, chair, "x")));
  EXPECT_TRUE(frame.Take().empty());
}

TEST_F(Dispatch, ClosedWithResultSplitsAtTheFirstBar) {
  // Only the first bar separates title and text; the second stays in the text as a plain
  // character. With no bar the whole string is the title and the text is empty, which shows as
  // "//" in the log.
  Run(kPushClosedWithResult, BodyBuilder(32).Text(32, "标题|第一|第二"));
  Run(kPushClosedWithResult, BodyBuilder(32).Text(32, "只有标题"));
  EXPECT_EQ(frame.Take(), (CallLog{"frame:ShowChoiceBox 标题/第一|第二/1/60/1/(null)/查看成绩/退出",
                                   "frame:ShowChoiceBox 只有标题//1/60/1/(null)/查看成绩/退出"}));
}

TEST_F(Dispatch, RefusedQuitVoteClearsThePendingForcedQuitTime) {
  // Word 2 of info holds the pending time. The vote is the word at 20 of the body: 1 leaves the
  // stored 123456 alone, 0 sets it to zero.
  app.info.SetWord(2, 123456);
  Run(kPushQuitVote, BodyBuilder(24).Word(0, 101).Word(16, 100).Word(20, 1));
  EXPECT_EQ(app.info.GetWord(2), 123456);
  Run(kPushQuitVote, BodyBuilder(24).Word(0, 101).Word(16, 100).Word(20, 0));
  EXPECT_EQ(app.info.GetWord(2), 0);
  EXPECT_EQ(frame.Object(kSubSystemName)->chat.back(), " <c=2906200>乙拒绝我的退出请求 \r\n");
}

TEST_F(Dispatch, TablePlayersHandTheGamePartToTheTail) {
  BodyBuilder body(64);
  // Word 4 is the new table number and word 8 the player count. The records start at 64 and take
  // 136 bytes each, so with one player the game's part begins at 200.
  body.Word(4, 9).Word(8, 1).Word(12, 100).Put(64, Server(100, 9, 0, "我")).Text(64 + 136, "TAIL");
  Run(kPushTablePlayers, body);
  EXPECT_EQ(app.GetTableNo(), 9);
  EXPECT_EQ(app.GetChairNo(), 0);
  // These 200 bytes end with the single player, so the hook is called with null. A count of 3
  // would need 64 + 3 * 136 = 472 bytes, and then the hook isn't called at all: three messages,
  // two tails.
  BodyBuilder none(64 + 136);
  none.Word(8, 1);
  Run(kPushTablePlayers, none);       // nothing after the players
  none.Word(8, 3);
  Run(kPushTablePlayers, none);       // the players pass the end: no tail
  EXPECT_EQ(app.notify.tails, (std::vector<std::string>{"TAIL", "(null)"}));
}

TEST_F(Dispatch, PlayerValuesAndNoticeTextStayWithinTheirFields) {
  BodyBuilder values(20);
  // Entries start at 20 and take 52 bytes each: user id first, score at +8, silver at +12 and the
  // level name in the 32 bytes from +20. The name is filled to its last byte, so it has no NUL of
  // its own.
  values.Word(0, 5);  // five entries named, one and a half held
  values.Word(20, 101).Word(28, 77).Word(32, 880).Word(36, 4).Fill(40, 32, 0xC4);
  values.Resize(20 + 52 + 30);
  Run(kPushPlayerValues, values);
  EXPECT_EQ(app.ChairRecord(1).Score(), 77);
  EXPECT_EQ(app.ChairRecord(1).Silver(), 880);
  EXPECT_EQ(app.ChairRecord(1).LevelName(), std::string(14, '\xC4'));  // whole characters, 15 at most

  // A limit of 255 bytes would cut the last two-byte character in half, so the text ends at 254,
  // which is 127 characters.
  const std::string longText(600, '\xB5');
  Run(kPushNoticeText, BodyBuilder(32).Text(32, longText));  // no NUL anywhere
  EXPECT_LE(app.NoticeText().size(), 255u);
  EXPECT_EQ(app.NoticeText(), std::string(254, '\xB5'));
  ASSERT_EQ(frame.Object(kSubSystemName)->advertTexts.size(), 1u);
  EXPECT_EQ(frame.Object(kSubSystemName)->advertTexts[0], app.NoticeText());
  // Without side bars the text is still kept, and no copy is made.
  frame.Remove(kSubSystemName);
  Run(kPushNoticeText, BodyBuilder(32).Text(32, "新公告"));
  EXPECT_EQ(app.NoticeText(), "新公告");
}

TEST_F(Dispatch, ViewAndBarEventsCarryTheBodyAndTheSignUpCountItsValue) {
  // Notes the two parameters of an event before the base class handles and logs it as usual. The
  // plain log has only the event code and couldn't show them.
  struct Seen : fwtest::RecordingObject {
    using RecordingObject::RecordingObject;
    int HandleEvent(const engine::EngineEvent* ev) override {
      w = ev->wparam, l = ev->lparam;
      return RecordingObject::HandleEvent(ev);
    }
    uintptr_t w = 0, l = 0;
  };
  // The map owns the new object, and view is a plain pointer into it for reading w and l, valid as
  // long as the slot isn't replaced.
  auto& slot = frame.root.objects[kMainGameName];
  slot = std::make_unique<Seen>(frame.log, kMainGameName);
  Seen* view = static_cast<Seen*>(slot.get());
  // The event carries the address of the body itself and not of a copy, so the body needs a name
  // here to compare the pointer with. A receiver can use that address only while the body lives.
  const BodyBuilder lottery(24);
  Run(kPushLotteryResult, lottery);
  EXPECT_EQ(view->w, reinterpret_cast<uintptr_t>(lottery.data()));
  EXPECT_EQ(view->l, 24u);
  // This event carries the number itself: wparam is the 33 from offset 8 and lparam is 0, where
  // the lottery event has an address and a length.
  Run(kPushSignUpCount, BodyBuilder(12).Word(8, 33));
  EXPECT_EQ(view->w, 33u);
  EXPECT_EQ(view->l, 0u);
}

// Bodies a hostile server (or a damaged replay) may send, for every id: ASan and UBSan watch
// every read and write.
TEST_F(Dispatch, HostileBodiesForEveryIdStayInBounds) {
  std::vector<std::vector<uint8_t>> patterns;
  // As signed words the fills give 0, -1, a large negative number and 0x7F7F7F7F = 2139062143.
  // None but the first contains a NUL, so texts run right up to the end of the body.
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0xB0}, uint8_t{0x7F}}) {
    patterns.push_back(std::vector<uint8_t>(3000, fill));
  }
  std::vector<uint8_t> eights(3000);  // every word 8: chairs and counts one past the records
  for (size_t i = 0; i < eights.size(); i += 4) eights[i] = 8;
  patterns.push_back(eights);
  std::vector<uint8_t> minus(3000, 0xFF);  // every word -1 but the user ids of the table
  patterns.push_back(minus);
  for (const CGameNotify::Entry& e : CGameNotify::Table()) {
    SCOPED_TRACE(e.id);
    // The lengths gather around each id's minimum, where a wrong bound would show first; 600 and
    // 3000 bring texts and lists longer than the fields that receive them.
    std::vector<size_t> lengths = {0, 1, e.minLength, e.minLength + 1, 600, 3000};
    // With a minimum of 0 the subtraction would end up as a huge size_t, far past the 3000 bytes
    // of a pattern.
    if (e.minLength > 0) lengths.push_back(e.minLength - 1);
    for (const auto& p : patterns)
      for (size_t n : lengths) {
        // A body may empty chairs or change the table number, so each one starts from the same
        // table and the outcome doesn't depend on the order of the loops.
        SetUp();
        // Exactly n bytes on the heap, so that ASan sees the first byte past the body.
        std::vector<uint8_t> body(p.begin(), p.begin() + static_cast<long>(n));
        const auto r = app.notify.Dispatch(e.id, body.empty() ? nullptr : body.data(),
                                           static_cast<uint32_t>(n));
        // The length alone decides the result. A body that is long enough but full of impossible
        // values still counts as handled, so the handlers themselves have to check chairs, counts
        // and ids.
        EXPECT_EQ(r, n < e.minLength ? CGameNotify::kMalformedBody : CGameNotify::kHandled) << n;
        EXPECT_LE(app.GetPlayerCount(), GameApp::kMaxChairs);
        EXPECT_LE(app.GetMatchRankingCount(), GameApp::kMaxRankingEntries);
        EXPECT_LE(app.NoticeText().size(), 255u);
        // The texts in these bodies can run to nearly 3000 bytes, yet no chat line built from them
        // may exceed 255.
        for (const std::string& line : frame.Object(kSubSystemName)->chat) EXPECT_LE(line.size(), 255u);
        // Emptied after each body; otherwise the loop above would go through all earlier lines
        // again, for six patterns and up to seven lengths per id.
        frame.Object(kSubSystemName)->chat.clear();
        frame.Take();
      }
  }
}

}  // namespace
