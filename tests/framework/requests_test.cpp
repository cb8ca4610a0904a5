/*
 * Checks the requests the game connection sends and how it reads the answers. Each test scripts
 * the peer's reply for a request id, calls a method of app.connect, and then compares the return
 * value, the text and the out values, and often the body the peer received. Bodies are checked by
 * byte offset, so a moved field shows up at once. Requests without an answer may still be on their
 * way when the call returns, so the tests use a version check as a round trip before they count
 * what arrived. Several tests change the application's room settings first, because these decide
 * whether a request is sent at all.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/game_connect.h"
#include "net/game_ids.h"
#include "tests/framework/peer_fixture.h"

namespace {

using namespace nbx::ids;

using fwtest::Answer;
using fwtest::BodyText;
using fwtest::BodyWord;
using fwtest::Bytes;
using fwtest::PeerTest;
using fwtest::Words;

// Starts each test with an open connection and a version check that succeeds, which Sync relies
// on.
class Requests : public PeerTest {
 protected:
  // The base fixture has to be set up before Connect. A failed assertion here keeps the test body
  // from running, so the tests may assume a live connection.
  void SetUp() override {
    PeerTest::SetUp();
    ASSERT_TRUE(Connect());
    Script(kReqVersionCheck, kReplyOk, Words({14, 0}));
  }
  // A request with an answer: once it is answered every earlier request has reached the peer.
  void Sync() {
    // The result and the out values are dropped on purpose; only the round trip matters.
    std::string t;
    int32_t a = 0, b = 0;
    app.connect.CheckVersion(t, a, b);
  }
  // Counts since the start of the test, not since the last call. To show that nothing was sent,
  // take the count before the call and compare it with the count after.
  size_t CountOf(uint32_t id) {
    Sync();
    size_t n = 0;
    for (const auto& r : peer.Requests()) n += r.message.Id() == id;
    return n;
  }
  const std::string machineId = GetUniqueID();
};

// One expected body. The pairs in words and texts are a byte offset and the value expected there;
// offsets that are not listed are not checked.
struct BodyCase {
  const char* name;
  uint32_t id;
  size_t size;
  bool seat;  // starts with {42, 300, 7, 1}
  std::vector<std::pair<size_t, int32_t>> words;
  std::vector<std::pair<size_t, std::string>> texts;
};

TEST_F(Requests, BodiesHoldTheirFieldsAtTheirOffsets) {
  uint8_t reason[64];
  // Bytes 1 to 64, so that position and order both show. Copied to offset 20, the first word reads
  // 0x04030201 (bytes 1, 2, 3, 4, low byte first), and the last one at offset 80 holds bytes 61 to
  // 64, 0x403F3E3D. The field ends at 84, the size of the body.
  for (int i = 0; i < 64; ++i) reason[i] = static_cast<uint8_t>(i + 1);
  const std::string mid = machineId;
  // The calls are stored as lambdas and run only in the loop below, after the application's state
  // has been set.
  std::vector<std::pair<std::function<void()>, BodyCase>> cases = {
      {[&] { std::string t; app.connect.SendStart(t); },
       {"start", kReqStart, 32, true, {}, {}}},
      {[&] { std::string t; app.connect.QueryMatchState(t); },
       {"match state", kReqMatchState, 32, true, {}, {}}},
      {[&] { app.connect.SendValue201180(-5); },
       {"201180", kReqValue201180, 36, true, {{16, -5}}, {}}},
      {[&] { app.connect.CallPlayer(42); },
       {"call", kReqCallPlayer, 40, true, {{16, 42}, {20, 1}}, {}}},
      {[&] { app.connect.SendChatText("你好"); },
       {"chat", kReqChat, 128, true, {}, {{16, mid}, {48, "你好"}}}},
      {[&] { app.connect.SendChatText2("hi"); },
       {"chat2", kReqChat2, 128, true, {}, {{16, mid}, {48, "hi"}}}},
      {[&] { app.connect.RequestMatchPlayer(77); },
       {"match player", kReqMatchPlayer, 32, false, {{0, 300}, {4, 42}, {8, 77}}, {}}},
      {[&] { app.connect.MatchSignUp(); },
       {"sign up", kReqMatchSignUp, 56, false, {{0, 42}, {4, 5}, {8, 300}}, {}}},
      {[&] { app.connect.MatchGiveUp(); },
       {"give up", kReqMatchGiveUp, 56, false, {{0, 42}, {4, 5}, {8, 300}}, {}}},
      {[&] { app.connect.RequestQuit(reason); },
       {"quit", kReqQuitRequest, 84, true, {{20, 0x04030201}, {80, 0x403F3E3D}}, {}}},
      {[&] { app.connect.AnswerQuit(3, 1); },
       {"answer quit", kReqQuitAnswer, 40, true, {{16, 3}, {20, 1}}, {}}},
      {[&] { app.connect.AnswerCardView(88, 1); },
       {"card view", kReqCardViewAnswer, 40, true, {{16, 88}, {20, 1}}, {}}},
      {[&] { app.connect.SendLottery214102(); },
       {"lottery", kReqLottery214102, 428, true, {}, {{28, "自己"}, {60, mid}}}},
      {[&] { app.connect.SendLottery214104(); },
       {"lottery 2", kReqLottery214104, 428, true, {}, {{28, "自己"}, {60, mid}}}},
      {[&] { app.connect.SendTaskReward(9); },
       {"task", kReqTaskReward, 380, true, {{52, 9}}, {{16, "自己"}}}},
      {[&] { app.connect.SendQuitNotice(55, 2); },
       {"quit notice", kReqQuitNotice, 96, false,
        {{0, 55}, {4, 300}, {8, 7}, {12, 2}, {16, 1}, {20, 7}, {24, 1}, {28, 42}}, {{32, mid}}}},
      {[&] { app.connect.SendMatchReady(); },
       {"match ready", kReqMatchReady, 32, false, {{0, 42}, {4, 17}, {8, 300}, {12, 828}}, {}}},
      {[&] { app.connect.ReportNotifyFailure(kPushDeal, nullptr, 12); },
       {"notify failure", kReqNotifyFailure, 128, false,
        {{0, 42}, {4, 300}, {8, 7}, {12, 7}, {16, 0}, {20, static_cast<int32_t>(kPushDeal)}, {28, 12}, {36, static_cast<int32_t>(kPushThrow)},
         {44, 8}, {48, 5000}},
        {}}},
  };
  // The 17 is expected at offset 4 of the "match ready" body, and the 828 set below at offset 12.
  app.Head().SetWord1(17);
  app.ApplyTableHead();  // room id and table come from the head: set them back
  app.Room().SetRoomId(300);
  app.SetTableNo(7);
  app.Room().SetField828(828);
  // The "notify failure" body carries both the failed notification, given as arguments (kPushDeal
  // at 20, length 12 at 28), and this last dispatch (kPushThrow at 36, 8 at 44, 5000 at 48).
  // Different values keep the two apart.
  app.connect.SetLastDispatch({kPushThrow, 8, 5000});
  for (auto& [call, c] : cases) {
    SCOPED_TRACE(c.name);
    call();
    auto body = LastBody(c.id);
    ASSERT_TRUE(body.has_value());
    // The size is asserted before any field is read, so a short body ends the test here.
    ASSERT_EQ(body->size(), c.size);
    if (c.seat) {
      EXPECT_EQ(BodyWord(*body, 0), 42);
      EXPECT_EQ(BodyWord(*body, 4), 300);
      EXPECT_EQ(BodyWord(*body, 8), 7);
      EXPECT_EQ(BodyWord(*body, 12), 1);
    }
    for (auto& [off, v] : c.words) EXPECT_EQ(BodyWord(*body, off), v) << "offset " << off;
    // Texts are read from a field of 32 bytes.
    for (auto& [off, t] : c.texts) EXPECT_EQ(BodyText(*body, off, 32), t) << "offset " << off;
  }
}

TEST_F(Requests, ChatTextIsCutAt61BytesOnACharacterBoundary) {
  app.connect.SendChatText(std::string(80, 'x').c_str());
  auto body = LastBody(kReqChat);
  ASSERT_TRUE(body.has_value());
  // Reading 80 bytes from offset 48 reaches the end of the 128-byte body, so a text that was cut
  // too late would be seen whole.
  EXPECT_EQ(BodyText(*body, 48, 80), std::string(61, 'x'));
  // 60 one-byte characters and a two-byte one: the two-byte one does not fit.
  app.connect.SendChatText2((std::string(60, 'y') + "两").c_str());
  // 60 and 2 make 62 bytes, one more than the 61 allowed. The cut goes back to 60 instead of
  // leaving half a character.
  body = LastBody(kReqChat2);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyText(*body, 48, 80), std::string(60, 'y'));
}

TEST_F(Requests, VersionCheckBranches) {
  // The answer's words are the major and the minor version, compared with the program's own 14.0.
  // A higher major or minor asks for an update, a lower one means the server is behind. The out
  // values are set only where an update is needed: {15, 0} gives major 15, {14, 3} gives minor 3,
  // while {13, 9} leaves both at 0.
  struct Case {
    std::vector<int32_t> words;  // empty: no data
    int result;
    const char* text;
    int32_t major, minor;
  } cases[] = {
      {{14, 0}, 1, "", 0, 0},
      {{15, 0}, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 15, 0},
      {{13, 9}, 0, "服务正在更新中，请稍候再试。", 0, 0},
      {{14, 3}, 0, "您的游戏程序需要更新。", 0, 3},
      {{14, -1}, 0, "服务正在更新中，请稍候再试。", 0, 0},
      {{}, 0, "服务器繁忙，请稍候再试。", 0, 0},
      {{14}, 1, "", 0, 0},  // a short answer reads a zero minor
  };
  for (const auto& c : cases) {
    Bytes data;
    for (int32_t w : c.words) nbxpeer::Put32(data, static_cast<uint32_t>(w));
    Script(kReqVersionCheck, kReplyOk, data);
    // New variables for each case, so a value left by the case before cannot pass for a result.
    std::string text;
    int32_t major = 0, minor = 0;
    EXPECT_EQ(app.connect.CheckVersion(text, major, minor), c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
  }
}

TEST_F(Requests, SafeBoxSaveAnswers) {
  // Both the silver option and the safe-box configuration are set, so that the request is sent;
  // the end of this test clears the option again.
  app.Room().SetOptions(kRoomOptionSilver);
  app.Room().SetConfigs(static_cast<int32_t>(kRoomConfigSafeBox));
  // The words are the silver held and the amount that must stay: 5000 - 1000 = 4000 may be moved.
  // The amount is an in and out value, so the 6000 asked for comes back as 4000.
  Script(kReqSafeBoxSave, kReplyGiftKeep, Words({5000, 1000}));
  std::string text;
  int32_t amount = 6000;
  uint32_t answer = 0;
  EXPECT_EQ(app.connect.SafeBoxSave(text, amount, answer), 0);
  EXPECT_EQ(text, "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出4000两。(至少保留1000两)");
  EXPECT_EQ(amount, 4000);
  EXPECT_EQ(answer, kReplyGiftKeep);
  auto body = LastBody(kReqSafeBoxSave);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 112u);
  // The body still holds the 6000 asked for, because the amount is lowered only once the answer is
  // in.
  EXPECT_EQ(BodyWord(*body, 20), 6000);
  EXPECT_EQ(BodyWord(*body, 80), 9000);
  EXPECT_EQ(BodyWord(*body, 84), 1);
  EXPECT_EQ(BodyText(*body, 48, 32), machineId);

  Script(kReqSafeBoxSave, kReplyBelowRoomMin, {});  // no words: zeros, never a read past the data
  EXPECT_EQ(app.connect.SafeBoxSave(text, amount, answer), 0);
  EXPECT_EQ(text, "低于房间最低银子限制【0两】。");
  Script(kReqSafeBoxSave, kReplyOk, {});
  EXPECT_EQ(app.connect.SafeBoxSave(text, amount, answer), 1);
  // A reply code the method does not know ends in the general failure text.
  Script(kReqSafeBoxSave, 4242, {});
  EXPECT_EQ(app.connect.SafeBoxSave(text, amount, answer), 0);
  EXPECT_EQ(text, "操作失败！");

  app.Room().SetOptions(0);  // not a safe-box room: nothing is sent
  size_t before = CountOf(kReqSafeBoxSave);
  EXPECT_EQ(app.connect.SafeBoxSave(text, amount, answer), 0);
  EXPECT_EQ(CountOf(kReqSafeBoxSave), before);
}

TEST_F(Requests, SafeBoxTakeLimits) {
  app.Room().SetOptions(kRoomOptionSilver);
  app.Room().SetConfigs(static_cast<int32_t>(kRoomConfigSafeBox));
  std::string text;
  // The words are the amount already taken today and the daily maximum. With 3000 of 3000 nothing
  // is left; the next case, 1000 of 3000, leaves 2000 and gets a different text.
  Script(kReqSafeBoxTake, kReplyDailyTakeLimit, Words({3000, 3000}));
  EXPECT_EQ(app.connect.SafeBoxTake(text, 100, 12345), 0);
  EXPECT_EQ(text, "系统限定每日划入【三人牌局】不能超过3000两，\r\n今天您已经超限，到明天才能划银。");
  Script(kReqSafeBoxTake, kReplyDailyTakeLimit, Words({1000, 3000}));
  EXPECT_EQ(app.connect.SafeBoxTake(text, 100, 12345), 0);
  EXPECT_EQ(text, "系统限定每日划入【三人牌局】不能超过3000两，\r\n今天您最多还可以划入2000两。");
  // Monthly: used and maximum as 64-bit words.
  Script(kReqSafeBoxTake, kReplyMonthlyTakeLimit, Words({0x00000000, 1, 0x00000010, 1}));
  // Each number is sent low word first: {0, 1} is 4294967296 used and {16, 1} is 4294967312
  // allowed, which leaves 16.
  EXPECT_EQ(app.connect.SafeBoxTake(text, 100, 12345), 0);
  EXPECT_EQ(text, "系统限定每月划入游戏总额不能超过4294967312两，\r\n本月您最多还可以划入16两。");
  // Hostile words: the largest maximum beside the smallest use saturates instead of overflowing.
  Script(kReqSafeBoxTake, kReplyMonthlyTakeLimit,
         Words({0x00000000, static_cast<int32_t>(0x80000000u), -1, 0x7FFFFFFF}));
  // The use reads as -9223372036854775808 and the maximum as 9223372036854775807. Their difference
  // does not fit in 64 bits, so the amount left is held at the largest value.
  EXPECT_EQ(app.connect.SafeBoxTake(text, 100, 12345), 0);
  EXPECT_EQ(text, "系统限定每月划入游戏总额不能超过9223372036854775807两，\r\n本月您最多还可以划入"
                  "9223372036854775807两。");
  // Use equal to the maximum counts as used up, and the text has no remaining amount.
  Script(kReqSafeBoxTake, kReplyMonthlyTakeLimit, Words({5, 0, 5, 0}));
  EXPECT_EQ(app.connect.SafeBoxTake(text, 100, 12345), 0);
  EXPECT_EQ(text, "系统限定每月划入游戏不能超过5两，\r\n本月您已经超限，到下个月才能划银。");
  // Success also writes a text, unlike the version check, which leaves it empty.
  Script(kReqSafeBoxTake, kReplyOk, {});
  EXPECT_EQ(app.connect.SafeBoxTake(text, 100, 12345), 1);
  EXPECT_EQ(text, "银子已经成功划入您指定的游戏。");
  auto body = LastBody(kReqSafeBoxTake);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(BodyWord(*body, 24), 12345);
  // The same offset holds 1 in the save request.
  EXPECT_EQ(BodyWord(*body, 84), 2);
}

TEST_F(Requests, SafeBoxOpenAndPassword) {
  std::string text;
  // Left uninitialised, so the zero expected at offset 28 has to be written by the call.
  uint8_t record[32];
  Script(kReqSafeBoxOpen, kReplyOk, Words({1, 777}));  // short: the rest reads zero
  EXPECT_EQ(app.connect.SafeBoxOpen(text, record), 1);
  EXPECT_EQ(BodyWord(Bytes(record, record + 32), 4), 777);
  EXPECT_EQ(BodyWord(Bytes(record, record + 32), 28), 0);
  Script(kReqSafeBoxOpen, kReplyMaintenance, {});
  EXPECT_EQ(app.connect.SafeBoxOpen(text, record), 0);
  EXPECT_EQ(text, "非常抱歉，系统正在维护中，请稍候再操作。");
  auto body = LastBody(kReqSafeBoxOpen);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 76u);
  EXPECT_EQ(BodyWord(*body, 4), 5);
  EXPECT_EQ(BodyText(*body, 12, 32), machineId);

  uint8_t pad[24];
  uint32_t answer = 0;
  // 200 bytes arrive for a record of 24. Only the first 24 may be copied, and the last byte of the
  // pad shows that it was filled to its end.
  Script(kReqSafeBoxChallenge, kReplyOk, Bytes(200, 0x11));  // longer than the record
  EXPECT_EQ(app.connect.SafeBoxQueryPassword(text, pad, answer), 1);
  EXPECT_EQ(pad[23], 0x11);
  EXPECT_EQ(answer, kReplyOk);
}

TEST_F(Requests, SilverRewardAndWelfare) {
  std::string text;
  size_t before = CountOf(kReqSilverReward);
  // A negative number is turned down before anything is sent.
  EXPECT_EQ(app.connect.RequestSilverReward(text, -1), 0);
  EXPECT_EQ(CountOf(kReqSilverReward), before);
  // The answer's first word becomes the limit named in the text.
  Script(kReqSilverReward, kReplyAboveRoomMax, Words({8000}));
  EXPECT_EQ(app.connect.RequestSilverReward(text, 10), 0);
  EXPECT_EQ(text, "高于房间最高银子限制【8000两】。");
  Script(kReqSilverReward, kReplyNoSilverInGame, {});
  EXPECT_EQ(app.connect.RequestSilverReward(text, 10), 0);
  EXPECT_EQ(text, "系统禁止在【三人牌局】里存放银子。");
  Script(kReqSilverReward, kReplyRequestFailed, {});
  EXPECT_EQ(app.connect.RequestSilverReward(text, 10), 0);
  EXPECT_EQ(text, "请求处理失败。");
  Script(kReqSilverReward, kReplyOk, {});
  EXPECT_EQ(app.connect.RequestSilverReward(text, 10), 1);

  int32_t result = 99;
  before = CountOf(kReqWelfareClaim);
  EXPECT_EQ(app.connect.ClaimWelfare(text, 1, 2, result), 0);  // kind 2: nothing sent
  EXPECT_EQ(CountOf(kReqWelfareClaim), before);
  Script(kReqWelfareClaim, kReplyOk, Words({500}));
  EXPECT_EQ(app.connect.ClaimWelfare(text, 3, 1, result), 1);
  EXPECT_EQ(result, 500);
  auto body = LastBody(kReqWelfareClaim);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 104u);
  EXPECT_EQ(BodyWord(*body, 52), 3);
  EXPECT_EQ(BodyWord(*body, 56), 1);
  // The result still holds 500 from the claim before, so the 0 expected below shows that it is
  // written even when the answer has no data.
  Script(kReqWelfareClaim2, kReplyOk, {});
  EXPECT_EQ(app.connect.ClaimWelfare2(text, 3, 0, result), 1);
  EXPECT_EQ(result, 0);  // no data: word 0 reads zero
  body = LastBody(kReqWelfareClaim2);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 136u);
  EXPECT_EQ(BodyText(*body, 72, 32), machineId);

  uint8_t config[124];
  // One word of the 124 bytes is sent. The word at offset 120 is the last of the record and must
  // read zero.
  Script(kReqWelfareConfig, kReplyOk, Words({7}));
  EXPECT_EQ(app.connect.RequestWelfareConfig(text, 4, config), 1);
  EXPECT_EQ(BodyWord(Bytes(config, config + 124), 0), 7);
  EXPECT_EQ(BodyWord(Bytes(config, config + 124), 120), 0);
  body = LastBody(kReqWelfareConfig);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 320u);
  EXPECT_EQ(BodyWord(*body, 20), 4);
}

TEST_F(Requests, SilverRangeGatingAndAnswers) {
  // The text starts as "x" to show that a successful check clears it.
  std::string text = "x";
  size_t before = CountOf(kReqCheckSilverRange);
  EXPECT_EQ(app.connect.CheckSilverRangeAlt(text), 0);  // configs 0x2 and 0x80 not both set
  // One of the two configurations alone is not enough, so still no request goes out.
  app.Room().SetConfigs(kRoomConfigNoForcedQuit);
  EXPECT_EQ(app.connect.CheckSilverRangeAlt(text), 0);
  EXPECT_EQ(CountOf(kReqCheckSilverRange), before);
  app.Room().SetConfigs(kRoomConfigNoForcedQuit | kRoomConfig80);
  // Both configurations are now set, but somebody who only looks on is not checked either.
  app.CommandLine().lookOn = 1;
  EXPECT_EQ(app.connect.CheckSilverRangeAlt(text), 0);
  EXPECT_EQ(CountOf(kReqCheckSilverRange), before);
  app.CommandLine().lookOn = 0;
  Script(kReqCheckSilverRange, kReplyOk, {});
  EXPECT_EQ(app.connect.CheckSilverRangeAlt(text), 1);
  EXPECT_EQ(text, "");
  // CheckSilverRange is answered under its own request id, kReqStartChecked, so scripting
  // kReqCheckSilverRange has no effect on it.
  Script(kReqStartChecked, kReplySilverBelowMin, Words({0, 0, 100, 500}));
  EXPECT_EQ(app.connect.CheckSilverRange(text), 0);
}

TEST_F(Requests, ChangeTableAndGameData) {
  std::string text;
  Script(kReqChangeTable, kReplyChangeTooSoon, {});
  EXPECT_EQ(app.connect.ChangeTable(text), 0);
  EXPECT_EQ(text, " <z=vq系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
  Script(kReqChangeTable, kReplyOk, {});
  EXPECT_EQ(app.connect.ChangeTable(text), 1);

  // 201140 copies no more than the game buffer holds.
  Bytes big(100, 0x5A);
  Script(kReqTableState, kReplyOk, big);
  // Cleared first, so that a 0x5A in the last byte can only come from the answer.
  app.block2.fill(0);
  EXPECT_EQ(app.connect.RequestGameData(), 1);
  EXPECT_EQ(app.block2[fwtest::TestApp::kBlock2Size - 1], 0x5A);
  // A successful reply without data still counts as a failure, because there is nothing to copy.
  Script(kReqTableState, kReplyOk, {});
  EXPECT_EQ(app.connect.RequestGameData(), 0);
}

TEST_F(Requests, HandCheckSetsRoomOptions) {
  // The reply code decides the return value, 1 for a running hand, and the first data word
  // replaces the room options.
  Script(kReqCheckHandRunning, kReplyHandRunning, Words({0x4004}));
  EXPECT_EQ(app.connect.CheckHandRunning(), 1);
  EXPECT_EQ(app.GetRoomOptions(), 0x4004u);
  Script(kReqCheckHandRunning, kReplyOk, {});
  EXPECT_EQ(app.connect.CheckHandRunning(), 0);
  EXPECT_EQ(app.GetRoomOptions(), 0x4004u);  // no data: unchanged
  auto body = LastBody(kReqCheckHandRunning);
  ASSERT_TRUE(body.has_value());
  ASSERT_EQ(body->size(), 32u);
  EXPECT_EQ(Bytes(body->begin(), body->begin() + 16), Words({42, 300, 7, 1}));
}

TEST_F(Requests, LeaveAnswers) {
  // The result reads the other way round from most requests here: 1 means the player has to stay
  // and the text says why, 0 means leaving is allowed. A wait without data is shown as 0 seconds.
  struct Case {
    uint32_t answer;
    Bytes data;
    int result;
    const char* text;
  } cases[] = {
      {kReplyRandomSeatWait, Words({15}), 1,
       "系统已经为您分配了随机桌位，\r\n\r\n必须再等 15 秒钟才能离开。"},
      {kReplyRandomSeatWait, {}, 1, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 0 秒钟才能离开。"},
      {kReplyLeaveRefused, {}, 1,
       "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)"},
      {kReplyEnterWait, {}, 1, "离开游戏失败，请等待本局结果提交。"},
      {kReplyOk, {}, 0, ""},
  };
  for (const auto& c : cases) {
    Script(kReqLeaveGame, c.answer, c.data);
    // The old text must be replaced in each case, also by the empty one when leaving is allowed.
    std::string text = "old";
    EXPECT_EQ(app.connect.LeaveGame(text, 42, 1), c.result);
    EXPECT_EQ(text, c.text);
  }
  auto body = LastBody(kReqLeaveGame);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 96u);
  EXPECT_EQ(BodyWord(*body, 16), 0);  // the own user
  // Closing comes last, since no request of this test can reach the peer afterwards.
  app.connect.Close();
  std::string text;
  EXPECT_EQ(app.connect.LeaveGame(text, 42, 1), 0);  // disconnected: may leave
  EXPECT_EQ(app.connect.SendLottery214102(), 0);     // the send result, not 1
  EXPECT_EQ(app.connect.SendLottery214104(), 0);
}

TEST_F(Requests, KeepAliveReportsTheMeasuredRequests) {
  // The body holds the average and the longest time. (100 + 200 + 70000) / 3 is 23433, so the
  // average uses the full 70000, while the longest time is limited to 60000.
  const uint64_t delays[] = {100, 200, 70000};
  for (uint64_t d : delays) {
    Script(kReqVersionCheck, Answer{kReplyOk, Words({14, 0}), d});
    Sync();
  }
  EXPECT_EQ(app.connect.StatCount(), 3u);
  EXPECT_EQ(app.connect.KeepAlive(), 1);
  auto body = LastBody(kReqKeepAlive);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, Words({42, 23433, 60000, 0}));
  // Sending the report starts the count again, so the next one covers only later requests.
  EXPECT_EQ(app.connect.StatCount(), 0u);
  // Let the peer see the first keep-alive before the second.
  Script(kReqVersionCheck, Answer{kReplyOk, Words({14, 0}), 0});
  Sync();
  app.connect.KeepAlive();  // the Sync above counted one request of 0 ms
  // The keep-alive has no answer to wait for; this round trip makes sure the peer has it before
  // the list is read.
  Sync();
  std::vector<Bytes> alive;
  for (const auto& r : peer.Requests())
    if (r.message.Id() == kReqKeepAlive) alive.push_back(r.message.data);
  ASSERT_EQ(alive.size(), 2u);
  EXPECT_EQ(alive[1], Words({42, 0, 0, 0}));
}

TEST_F(Requests, ActiveConfiguration) {
  app.InitFrameButtonNames();
  // Builds the 1104-byte answer: a zero word, the count at 4, ten index words from 8 to 47, and
  // 1056 bytes of text from 48 to the end.
  auto record = [](int32_t count, std::vector<int32_t> indexes, const std::string& text) {
    Bytes b(1104, 0);
    fwtest::Bytes head = Words({0, count});
    std::copy(head.begin(), head.end(), b.begin());
    // At most ten indexes are written, so they cannot run into the text at offset 48. The count is
    // passed on as given, so a test can send one that does not match.
    for (size_t i = 0; i < indexes.size() && i < 10; ++i) {
      Bytes w = Words({indexes[i]});
      std::copy(w.begin(), w.end(), b.begin() + 8 + 4 * i);
    }
    std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), 1056), b.begin() + 48);
    return b;
  };
  Script(kReqActiveConfig, kReplyOk, record(2, {2, 9}, "600x400!http://pay.example/|1x2!x"));
  EXPECT_EQ(app.connect.GetActiveConfig(), 1);
  ASSERT_EQ(app.ActiveButtons(), std::vector<int>({2}));
  EXPECT_EQ(app.ActiveConfig()[2].a, 600);
  EXPECT_EQ(app.ActiveConfig()[2].b, 400);
  EXPECT_EQ(app.ActiveConfig()[2].text, "http://pay.example/");

  // No '!': zeros and no text; a '!' at the end: no text; "x" first: no numbers.
  Script(kReqActiveConfig, kReplyOk, record(3, {0, 1, 3}, "600x400|5x6!|x7!page"));
  EXPECT_EQ(app.connect.GetActiveConfig(), 1);
  EXPECT_EQ(app.ActiveButtons(), std::vector<int>({0, 1, 3}));
  EXPECT_EQ(app.ActiveConfig()[0].a, 0);
  EXPECT_EQ(app.ActiveConfig()[0].text, "");
  EXPECT_EQ(app.ActiveConfig()[1].a, 5);
  EXPECT_EQ(app.ActiveConfig()[1].b, 6);
  EXPECT_EQ(app.ActiveConfig()[1].text, "");
  EXPECT_EQ(app.ActiveConfig()[3].a, 0);
  EXPECT_EQ(app.ActiveConfig()[3].text, "page");

  // A count above 10 is 10; parts missing are empty; the text never runs past its field.
  Script(kReqActiveConfig, kReplyOk, record(11, {0, 1, 2, 3, 4, 5, 6, 0, 1, 2}, std::string(1056, 'z')));
  EXPECT_EQ(app.connect.GetActiveConfig(), 1);
  EXPECT_EQ(app.ActiveButtons().size(), 10u);
  EXPECT_EQ(app.ActiveConfig()[1].text, "");
  // A negative count is taken as an empty list and still succeeds, whereas the answer without data
  // below fails.
  Script(kReqActiveConfig, kReplyOk, record(-3, {}, ""));
  EXPECT_EQ(app.connect.GetActiveConfig(), 1);
  EXPECT_TRUE(app.ActiveButtons().empty());
  Script(kReqActiveConfig, kReplyOk, {});
  EXPECT_EQ(app.connect.GetActiveConfig(), 0);
}

TEST_F(Requests, QuitAndDisconnectSendsTheNoticeThenCloses) {
  app.QuitAndDisconnect();
  EXPECT_FALSE(app.connect.IsConnected());
  // The notice has no answer and the connection is closed, so Sync cannot be used here. Waiting
  // until the peer sees the end of the connection makes its list complete.
  ASSERT_TRUE(peer.WaitPeerGone(2000));
  bool seen = false;
  for (const auto& r : peer.Requests()) seen |= r.message.Id() == kReqQuitNotice;
  EXPECT_TRUE(seen);
}

}  // namespace
