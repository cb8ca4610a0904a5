/*
 * Runs the landlord connection against a fake transport that keeps each request it is given and
 * answers from a script of outcomes. A test queues an outcome, calls one operation, then reads the
 * last request's id, body, reply flag and wait, along with the return value. With nothing queued
 * the fake answers kReplyOk. The fixture fixes user 42, room 300, table 7 and chair 1, and these
 * numbers recur in the expected bodies. The clock is a manual one, so time-outs take no real time
 * and the name of the log file is known beforehand. Table state answers are followed further, into
 * the game store and the app's own state.
 */
#include "game/landlord/landlord_connect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/game_utils.h"
#include "game/landlord/landlord_game_info.h"
#include "net/game_ids.h"
#include "net/nbx_log.h"
#include "platform/clock.h"
#include "tests/framework/test_app.h"
#include "tests/game/fake_transport.h"

namespace {

using namespace nbx::ids;
using gametest::FakeTransport;
using gametest::Outcome;
using Bytes = std::vector<uint8_t>;

// Copies the word out with memcpy because the offset need not be aligned for an int32_t. A word
// that would run past the end gives INT32_MIN, so a body that is too short fails the comparison
// instead of being read out of bounds.
int32_t WordAt(const Bytes& b, size_t offset) {
  if (offset + 4 > b.size()) return INT32_MIN;
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// Stops at the first zero byte, at the end of the field or at the end of the body, whichever comes
// first, so zero padding does not take part in the comparison.
std::string TextAt(const Bytes& b, size_t offset, size_t size) {
  std::string s;
  for (size_t i = offset; i < offset + size && i < b.size() && b[i] != 0; ++i)
    s.push_back(static_cast<char>(b[i]));
  return s;
}

// A throw record of n cards: the 64-byte head with the count in word 15, then the cards.
Bytes ThrowRecord(int32_t n, int32_t claimed) {
  // The buffer is sized by n and not by claimed, so the two can disagree: ThrowRecord(3, 4) is 76
  // bytes long but claims cards that would need 80.
  Bytes b(64 + 4 * static_cast<size_t>(n), 0);
  PutWord(b, 4 * 12, 0x40);  // a type word the connection passes on untouched
  PutWord(b, 60, claimed);
  // The cards are 10, 11, 12 and so on, all different, so a shifted or reordered copy cannot
  // compare equal.
  for (int32_t i = 0; i < n; ++i) PutWord(b, 64 + 4 * static_cast<size_t>(i), 10 + i);
  return b;
}

// Joins the landlord connection and the landlord store in one app, so an answer received by the
// connection can be read back from the store.
class LandlordApp : public fwtest::TestApp {
 public:
  // The transport gets the same clock that the tests read, which is why a scripted time-out moves
  // plat::NowMs() by the length of the wait.
  explicit LandlordApp(plat::ManualClock* clock) : connect(clock) {}
  CGameConnect* GetConnect() override { return &connect; }
  IGameData* GetGameInfo() override { return &store; }
  // The two block getters hand out different memory: this one the store's table block, the next
  // one its game data.
  GameDataBlock GetGameDataBlock() override { return store.TableBlock(); }
  GameDataBlock GetGameDataBlock2() override { return store.GameDataBytes(); }
  CLandlordGameInfo store;
  FakeTransport<CLandlordConnect> connect;
};

class LandlordConnectTest : public ::testing::Test {
 protected:
  LandlordConnectTest() {
    // The date must be set before the log is opened, since FailureLines looks for a file named
    // after 2026-05-01.
    clock.SetLocal(2026, 5, 1, 12, 0, 0);
    app.CommandLine().userId = 42;
    app.Room().SetRoomId(300);
    app.SetTableNo(7);
    app.SetChairNo(1);
    app.Seat(42, 1, "自己");
    // A fixed hardware address keeps the machine id independent of the network adapters of the
    // computer that runs the tests.
    SetEthernetAddressSource([] {
      return std::vector<std::vector<uint8_t>>{{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}};
    });
    NbxLogInit("GameConnTest", 0);
  }
  ~LandlordConnectTest() override { NbxLogClose(); }

  // The failure lines of the day's log.
  int FailureLines(std::string* last = nullptr) {
    // The file is read afresh on each call, so the count covers everything logged since the
    // fixture was built. Binary mode keeps the "\r\n" that ends a line, which the cut below
    // searches for. A file that does not exist reads as empty text and counts as 0.
    std::ifstream in(folders.exe.File("GameConnTest20260501.log"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = text.find("ProcoessRequest Faild"); at != std::string::npos;
         at = text.find("ProcoessRequest Faild", at + 1)) {
      ++n;
      // Overwritten at each match, so the caller ends up with the newest failure line, cut before
      // its line break. With no match the caller's string stays as it was.
      if (last) *last = text.substr(at, text.find("\r\n", at) - at);
    }
    return n;
  }

  // Checks the 16 bytes that open a seat-head body: user, room, table and chair, a word each. Game
  // requests do not fit this check, as they put the room before the user.
  void ExpectSeatHead(const Bytes& b) {
    EXPECT_EQ(WordAt(b, 0), 42);
    EXPECT_EQ(WordAt(b, 4), 300);
    EXPECT_EQ(WordAt(b, 8), 7);
    EXPECT_EQ(WordAt(b, 12), 1);
  }

  // The order of these members matters. The clock must exist before ScopedClock installs it, and
  // it is installed before the app is built. Destruction runs backwards, so the folders go last,
  // after the fixture's destructor has closed the log file inside them.
  fwtest::ScratchFolders folders;
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  LandlordApp app{&clock};
  // A shorthand for the app's own connection, so it has to be declared after app.
  FakeTransport<CLandlordConnect>& connect = app.connect;
};

TEST_F(LandlordConnectTest, ThrowSendsTheHeadAndItsCountedCards) {
  std::string text = "old";
  // A throw with no cards is valid: the body is the 64-byte head alone.
  Bytes none = ThrowRecord(0, 0);
  EXPECT_EQ(connect.SendThrow(text, none.data(), none.size()), static_cast<int>(kReplyOk));
  // The text argument is cleared even when the answer brings no text, so a caller does not see an
  // older message.
  EXPECT_EQ(text, "");
  EXPECT_EQ(connect.Last().id, kReqThrow);
  EXPECT_EQ(connect.Last().body, none);
  EXPECT_EQ(connect.Last().replyWanted, 1);

  // The record may be longer than its count: only the counted cards go.
  Bytes full = ThrowRecord(22, 20);
  // The refusal comes back as the return value, but the request has still been sent and can be
  // examined.
  connect.script.push_back(Outcome::Reply(kReplyFailed));
  EXPECT_EQ(connect.SendThrow(text, full.data(), full.size()), static_cast<int>(kReplyFailed));
  ASSERT_EQ(connect.Last().body.size(), 144u);
  EXPECT_EQ(connect.Last().body, Bytes(full.begin(), full.begin() + 144));
}

TEST_F(LandlordConnectTest, ThrowRecordsThatClaimMoreThanTheyHoldAreNotSent) {
  struct Case {
    int32_t held;
    int32_t claimed;
  };
  // The three records fail for different reasons. {21, 21} holds all it claims, yet is one card
  // more than the 20 that were accepted above. {0, -1} has a negative count. {3, 4} claims a
  // fourth card that lies past its end.
  for (const Case& c : {Case{21, 21}, Case{0, -1}, Case{3, 4}}) {
    std::string text;
    Bytes record = ThrowRecord(c.held, c.claimed);
    EXPECT_EQ(connect.SendThrow(text, record.data(), record.size()),
              static_cast<int>(kReplyRequestFailed))
        << c.held << "/" << c.claimed;
  }
  std::string text;
  Bytes head = ThrowRecord(0, 0);
  // One byte less than the head, then a full length with no data behind it.
  EXPECT_EQ(connect.SendThrow(text, head.data(), 63), static_cast<int>(kReplyRequestFailed));
  EXPECT_EQ(connect.SendThrow(text, nullptr, 64), static_cast<int>(kReplyRequestFailed));
  // Checked once after all five calls: each record was turned down before it reached the
  // transport.
  EXPECT_TRUE(connect.sent.empty());
}

TEST_F(LandlordConnectTest, GameRequestsCarryTheGameHeadRoomBeforeUser) {
  EXPECT_EQ(connect.SendGameRequest(19840325, 0, nullptr, 0), static_cast<int>(kReplyOk));
  const gametest::SentRequest& empty = connect.Last();
  EXPECT_EQ(empty.id, kReqGameMessage);
  EXPECT_EQ(empty.replyWanted, 0);
  // Five words, low byte first: room 300 is 44 + 1 * 256, then user 42, then 19840325 as 69, 189,
  // 46, 1, then a zero word and the data length 0.
  EXPECT_EQ(empty.body, (Bytes{44, 1, 0, 0, 42, 0, 0, 0, 69, 189, 46, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

  const int32_t chair = 2;
  connect.script.push_back(Outcome::Reply(kReplyFailed));
  EXPECT_EQ(connect.SendGameRequest(19840329, 4, &chair, 1), static_cast<int>(kReplyFailed));
  const Bytes& b = connect.Last().body;
  // The 20-byte head and the 4 bytes of data that follow it directly.
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(WordAt(b, 8), 19840329);
  EXPECT_EQ(WordAt(b, 12), 0);
  EXPECT_EQ(WordAt(b, 16), 4);
  EXPECT_EQ(WordAt(b, 20), 2);
  EXPECT_EQ(connect.Last().replyWanted, 1);

  // A length without data is refused before anything is sent.
  const size_t before = connect.sent.size();
  EXPECT_EQ(connect.SendGameRequest(19840329, 4, nullptr, 1), static_cast<int>(kReplyRequestFailed));
  EXPECT_EQ(connect.sent.size(), before);
}

TEST_F(LandlordConnectTest, GameRequestWithReplyHandsTheAnswerBack) {
  const int32_t value = 9;
  connect.script.push_back(Outcome::Reply(kReplyOk, {1, 2, 3, 4, 5}));
  // The length works both ways: it goes in as the size of the data to send, here 4, and comes out
  // as the size of the answer, here 5.
  uint32_t code = 0, length = 4;
  std::unique_ptr<uint8_t[]> reply = connect.SendGameRequestWithReply(19840330, code, length, &value);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(code, kReplyOk);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(reply[4], 5);
  EXPECT_EQ(connect.Last().replyWanted, 1);
  EXPECT_EQ(connect.Last().body.size(), 24u);

  // An accepted request may have an empty answer. The pointer is then null although the code is
  // kReplyOk, so callers must judge success by the code and not by the pointer.
  connect.script.push_back(Outcome::Reply(kReplyOk));
  length = 0;
  EXPECT_EQ(connect.SendGameRequestWithReply(19840330, code, length, nullptr), nullptr);
  EXPECT_EQ(code, kReplyOk);
  EXPECT_EQ(length, 0u);

  connect.script.push_back(Outcome::TimeOut());
  length = 4;
  EXPECT_EQ(connect.SendGameRequestWithReply(19840330, code, length, &value), nullptr);
  // The caller gets the general failure code and not kReplyTimedOut, and the length is set back to
  // 0 so that it agrees with the null pointer.
  EXPECT_EQ(code, kReplyRequestFailed);
  EXPECT_EQ(length, 0u);
}

TEST_F(LandlordConnectTest, SeatHeadRequestsHaveTheirBodies) {
  struct Case {
    const char* name;
    std::function<void()> send;
    uint32_t id;
    size_t size;
    int replyWanted;
    // Offsets and values of the words after the seat head. Whatever is not listed must be zero:
    // the bid, for instance, has 1 at byte 16, 3 at byte 20 and zeros up to byte 40.
    std::vector<std::pair<size_t, int32_t>> words;
  };
  std::string text;
  Bytes pass(60, 0);
  // No byte of the pass record is zero, so both the cut at 56 bytes and the zero padding can be
  // told from the data.
  for (size_t i = 0; i < pass.size(); ++i) pass[i] = static_cast<uint8_t>(i + 1);
  const std::vector<Case> cases = {
      {"bid", [&] { connect.SendBid(1, 3); }, kReqBid, 40, 1, {{16, 1}, {20, 3}}},
      {"ask card view", [&] { connect.SendAskCardView(); }, kReqAskCardView, 32, 0, {}},
      {"card view answer", [&] { connect.AnswerCardView(51, 1); }, kReqCardViewAnswer, 40, 0,
       {{16, 51}, {20, 1}}},
      {"table state", [&] { connect.RequestTableState(); }, kReqTableState, 32, 1, {{16, 1}}},
      {"repeated clicks", [&] { connect.ReportRepeatedClicks(5); }, kReqRepeatedClicks, 20, 0,
       {{16, 5}}},
      {"select section", [&] { connect.SelectDepositSection(2); }, kReqSelectSection, 36, 1,
       {{16, 2}}},
      {"sections", [&] { connect.RequestDepositSections(); }, kReqSections, 32, 1, {}},
  };
  for (const Case& c : cases) {
    c.send();
    const gametest::SentRequest& r = connect.Last();
    EXPECT_EQ(r.id, c.id) << c.name;
    // Has to stop the test on a wrong size, because 16 bytes of the body are copied further down.
    ASSERT_EQ(r.body.size(), c.size) << c.name;
    EXPECT_EQ(r.replyWanted, c.replyWanted) << c.name;
    ExpectSeatHead(r.body);
    Bytes expected(c.size, 0);
    // The seat head has just been checked word by word, so it is copied over and the comparison
    // below tests what comes after it, stray non-zero bytes included.
    std::memcpy(expected.data(), r.body.data(), 16);
    for (auto [offset, value] : c.words) PutWord(expected, offset, value);
    EXPECT_EQ(r.body, expected) << c.name;
  }

  // A pass sends the record's first 56 bytes as they are; a short record is padded.
  connect.SendPass(text, pass.data(), pass.size());
  EXPECT_EQ(connect.Last().id, kReqPass);
  EXPECT_EQ(connect.Last().body, Bytes(pass.begin(), pass.begin() + 56));
  // Only 8 bytes are offered, so the other 48 of the 56 must be zeros and not the bytes that
  // follow in memory.
  connect.SendPass(text, pass.data(), 8);
  Bytes padded(56, 0);
  std::memcpy(padded.data(), pass.data(), 8);
  EXPECT_EQ(connect.Last().body, padded);
}

TEST_F(LandlordConnectTest, WelfareInfoCarriesNameAndMachineId) {
  // The answer is at least as long as the result buffer, so every byte of the result has to become
  // 0x7E.
  connect.script.push_back(Outcome::Reply(kReplyOk, Bytes(200, 0x7E)));
  std::string text = "old";
  uint8_t result[CLandlordConnect::kWelfareResultBytes];
  std::memset(result, 0, sizeof result);
  EXPECT_EQ(connect.RequestWelfareInfo(text, 88, 0, result), 1);
  EXPECT_EQ(text, "");
  const Bytes& b = connect.Last().body;
  EXPECT_EQ(connect.Last().id, kReqWelfareInfo);
  ASSERT_EQ(b.size(), 432u);
  EXPECT_EQ(WordAt(b, 0), 42);
  EXPECT_EQ(TextAt(b, 4, 32), "自己");
  EXPECT_EQ(WordAt(b, 36), 300);
  EXPECT_EQ(WordAt(b, 40), 7);
  EXPECT_EQ(WordAt(b, 44), 1);
  EXPECT_EQ(TextAt(b, 48, 64), GetUniqueID());
  // Without this check two empty strings would compare equal above and prove nothing about the
  // machine id.
  EXPECT_FALSE(GetUniqueID().empty());
  EXPECT_EQ(WordAt(b, 112), 0);
  EXPECT_EQ(WordAt(b, 120), 88);
  EXPECT_EQ(connect.Last().replyWanted, 1);
  for (uint8_t byte : result) ASSERT_EQ(byte, 0x7E);

  // A short answer fills what it holds; the rest of the result is zero.
  connect.script.push_back(Outcome::Reply(kReplyOk, Bytes(10, 0x11)));
  EXPECT_EQ(connect.RequestWelfareInfo(text, 88, 0, result), 1);
  // The buffer still held 0x7E from the first answer, so the zero at index 10 shows that the tail
  // is cleared and not merely left alone.
  EXPECT_EQ(result[9], 0x11);
  EXPECT_EQ(result[10], 0);

  // A refusal leaves the result alone.
  std::memset(result, 0x22, sizeof result);
  // The refusal carries a full body on purpose: the reply code has to be looked at before anything
  // is copied.
  connect.script.push_back(Outcome::Reply(kReplyFailed, Bytes(144, 0x33)));
  EXPECT_EQ(connect.RequestWelfareInfo(text, 88, 0, result), 0);
  EXPECT_EQ(result[0], 0x22);
}

TEST_F(LandlordConnectTest, NotifyFailureReportCarriesTheLastDispatch) {
  app.CommandLine().lookOn = 1;
  // These four values come back in the report at bytes 36, 40, 44 and 48, behind the description
  // of the message that failed.
  LastDispatchRecord last;
  last.id = kPushThrow;
  last.innerId = 0;
  last.length = 80;
  last.tick = 4321;
  connect.SetLastDispatch(last);
  Bytes table(24, 0);
  // Bytes 8 to 11 of a table message hold its inner id, which the report repeats at byte 24.
  PutWord(table, 8, 19840336);
  // The manual clock stands still between this reading and the report, so the two ticks can be
  // compared exactly.
  const uint32_t tick = plat::TickCount();
  EXPECT_EQ(connect.ReportNotifyFailure(kPushGameMessage, table.data(), 24), 1);
  const gametest::SentRequest& r = connect.Last();
  EXPECT_EQ(r.id, kReqNotifyFailure);
  EXPECT_EQ(r.replyWanted, 0);
  Bytes expected(128, 0);
  for (auto [offset, value] : std::vector<std::pair<size_t, int32_t>>{
           {0, 42}, {4, 300}, {8, 7}, {12, 7}, {16, 1}, {20, static_cast<int32_t>(kPushGameMessage)},
           {24, 19840336}, {28, 24}, {32, static_cast<int32_t>(tick)},
           {36, static_cast<int32_t>(kPushThrow)}, {40, 0}, {44, 80}, {48, 4321}})
    PutWord(expected, offset, value);
  EXPECT_EQ(r.body, expected);

  // The inner id is read only from a table message that holds it.
  connect.ReportNotifyFailure(kPushThrow, table.data(), 24);
  EXPECT_EQ(WordAt(connect.Last().body, 24), 0);
  // 11 bytes end one short of the inner id, so it is reported as 0, while the length is still
  // given as received.
  connect.ReportNotifyFailure(kPushGameMessage, table.data(), 11);
  EXPECT_EQ(WordAt(connect.Last().body, 24), 0);
  EXPECT_EQ(WordAt(connect.Last().body, 28), 11);
}

TEST_F(LandlordConnectTest, BidSucceedsOnlyOnAnswerTen) {
  // A bid turns the reply code into 1 or 0, unlike a throw, which returns the code itself. Any
  // answer other than kReplyOk, such as this 5, has to count as a failure.
  connect.script.push_back(Outcome::Reply(5));
  EXPECT_EQ(connect.SendBid(0, 2), 0);
  connect.script.push_back(Outcome::Reply(kReplyOk));
  EXPECT_EQ(connect.SendBid(0, 2), 1);
}

TEST_F(LandlordConnectTest, GameRequestsWaitFiveSecondsOthersTheFrameworkTime) {
  const uint64_t start = plat::NowMs();
  connect.script.push_back(Outcome::TimeOut());
  // The scripted time-out uses up the whole wait, so the clock shows the same 5000 ms that the
  // request recorded.
  EXPECT_EQ(connect.SendGameRequest(19840327, 0, nullptr, 1), static_cast<int>(kReplyRequestFailed));
  EXPECT_EQ(connect.Last().waitMs, 5000u);
  EXPECT_EQ(plat::NowMs() - start, 5000u);

  connect.script.push_back(Outcome::TimeOut());
  EXPECT_EQ(connect.RequestTableState(), 0);
  EXPECT_EQ(connect.Last().waitMs, 10000u);
  // The sum of both waits, 5000 + 10000, counted from the start of the test.
  EXPECT_EQ(plat::NowMs() - start, 15000u);

  connect.ReportNotifyFailure(kPushThrow, nullptr, 0);
  // A notice gets its wait recorded like any other request, although it expects no answer.
  EXPECT_EQ(connect.Last().waitMs, 10000u);

  struct Case {
    uint32_t id;
    int seconds;
  };
  // The five-second wait starts just above 220000: that id itself still gets 10 seconds and 220001
  // gets 5. The version check has 15 seconds of its own.
  for (const Case& c : {Case{220000, 10}, Case{220001, 5}, Case{kReqGameMessage, 5},
                        Case{kReqVersionCheck, 15}, Case{kReqCheckHandRunning, 5}})
    EXPECT_EQ(connect.GetRequestTimeout(c.id), c.seconds) << c.id;
}

// Every operation under every local failure and the error-text answer: the reply-code
// operations give 10100, the others 0. A request sent without a wanted reply waits for nothing,
// so only a refused connection or a failed send can fail it. Only requests above 220000 that
// wanted their answer leave a log line.
TEST_F(LandlordConnectTest, FailuresAreReportedByEveryOperationAndLoggedForGameRequests) {
  // What each operation should do when it fails: the value it returns, whether it waits for an
  // answer and so can be hit by a bad one, and whether its failure is logged.
  struct Op {
    const char* name;
    std::function<int()> call;
    int failed;
    bool waits;
    bool logged;
  };
  std::string text;
  Bytes throwRecord = ThrowRecord(2, 2);
  Bytes passRecord(56, 0);
  uint8_t welfare[CLandlordConnect::kWelfareResultBytes];
  const int32_t data = 3;
  const int failedCode = static_cast<int>(kReplyRequestFailed);
  const std::vector<Op> ops = {
      {"throw", [&] { return connect.SendThrow(text, throwRecord.data(), throwRecord.size()); },
       failedCode, true, true},
      {"pass", [&] { return connect.SendPass(text, passRecord.data(), passRecord.size()); },
       failedCode, true, true},
      {"bid", [&] { return connect.SendBid(0, 1); }, 0, true, true},
      {"game request, reply", [&] { return connect.SendGameRequest(19840329, 4, &data, 1); },
       failedCode, true, true},
      {"game request, notice", [&] { return connect.SendGameRequest(19840329, 4, &data, 0); },
       failedCode, false, false},
      {"game request with reply",
       [&] {
         uint32_t code = 0, length = 4;
         auto reply = connect.SendGameRequestWithReply(19840329, code, length, &data);
         // Folds three results into one number. If the pointer or the length does not fit a
         // failure, -1 is returned, which matches no expected code.
         return reply == nullptr && length == 0 ? static_cast<int>(code) : -1;
       },
       failedCode, true, true},
      {"welfare info", [&] { return connect.RequestWelfareInfo(text, 1, 0, welfare); }, 0, true, true},
      {"select section", [&] { return connect.SelectDepositSection(1); }, 0, true, true},
      {"sections", [&] { return connect.RequestDepositSections(); }, 0, true, true},
      {"ask card view", [&] { return connect.SendAskCardView(); }, 0, false, false},
      {"card view answer", [&] { return connect.AnswerCardView(5, 1); }, 0, false, false},
      {"repeated clicks", [&] { return connect.ReportRepeatedClicks(3); }, 0, false, false},
      {"table state", [&] { return connect.RequestTableState(); }, 0, true, false},
      {"notify failure", [&] { return connect.ReportNotifyFailure(kPushThrow, nullptr, 0); }, 0,
       false, false},
  };
  struct Failure {
    const char* name;
    std::function<void()> arrange;
    // True where the failure occurs before or during sending, so that it also reaches requests
    // that want no answer.
    bool failsNotices;
    // The code expected in the log line; 0 means that the line's code is not checked.
    uint32_t code;
  };
  const std::vector<Failure> failures = {
      {"not connected", [&] { connect.connected = false; }, true, kReplyNotConnected},
      {"time-out", [&] { connect.script.push_back(Outcome::TimeOut()); }, false, kReplyTimedOut},
      {"send failure", [&] { connect.script.push_back(Outcome::SendFailure()); }, true, 0},
      {"error text", [&] { connect.script.push_back(Outcome::Text("维护中")); }, false,
       kReplyErrorText},
  };
  int expectedLines = 0;
  for (const Failure& f : failures) {
    for (const Op& op : ops) {
      connect.connected = true;
      // An operation that waits for nothing can leave its outcome in the script. Clearing it keeps
      // the next operation from taking it.
      connect.script.clear();
      f.arrange();
      const bool fails = op.waits || f.failsNotices;
      const int result = op.call();
      if (fails) {
        EXPECT_EQ(result, op.failed) << f.name << ": " << op.name;
      } else {
        // Successful operations return different values, a reply code or 1, so the test only
        // requires that the failure value is absent.
        EXPECT_NE(result, op.failed) << f.name << ": " << op.name;
      }
      // The log is not emptied between rounds, so the expected count only grows: 8 logged
      // operations under 4 failures make 32 lines by the end.
      if (fails && op.logged) ++expectedLines;
      std::string line;
      // Checked after every call, so a line written by an operation that should stay silent is
      // caught at once.
      EXPECT_EQ(FailureLines(&line), expectedLines) << f.name << ": " << op.name;
      if (fails && op.logged && f.code != 0) {
        EXPECT_NE(line.find("nResponse:" + std::to_string(f.code)), std::string::npos) << line;
      }
    }
  }
  std::string line;
  FailureLines(&line);
  // The newest line comes from the deposit sections request under the error-text answer, since the
  // operations after it in the table log nothing.
  EXPECT_EQ(line, "ProcoessRequest Faild,ReQuestid:240014,nResponse:60031");
}

TEST_F(LandlordConnectTest, TableStateBecomesTheGameDataAndStartsTheSecondWait) {
  // Starts without a seat, so the chair 0 found below must have been set by the request.
  app.SetChairNo(-1);
  // 100 bytes longer than the game data block, to show that a long answer is accepted and its
  // surplus ignored.
  Bytes reply(kGameDataBytes + 100, 0);
  PutWord(reply, 4 * 8, 31);       // hand number
  PutWord(reply, 4 * 15, 0x101);   // playing, cards in play
  PutWord(reply, kGameDataBytes, 77);  // past the block: never written anywhere
  connect.script.push_back(Outcome::Reply(kReplyOk, reply));
  EXPECT_EQ(connect.RequestTableState(), 1);
  EXPECT_EQ(app.store.GetHandNumber(), 31);
  EXPECT_EQ(app.store.GetTableStatus(), 0x101);
  EXPECT_EQ(app.GetWord280(), 1);
  EXPECT_EQ(app.GetChairNo(), 0);
  EXPECT_EQ(app.GetBusyFlag(), 1);

  // A looker-on is not seated.
  app.CommandLine().lookOn = 1;
  // An answer far shorter than the one above still counts as a table state.
  connect.script.push_back(Outcome::Reply(kReplyOk, Bytes(64, 0)));
  EXPECT_EQ(connect.RequestTableState(), 1);
  EXPECT_EQ(app.GetWord280(), 0);
}

TEST_F(LandlordConnectTest, TableStateRefusedOrEmptyChangesNothing) {
  // One answer is refused but carries data, the other is accepted but empty. Had the 0xFF bytes
  // been copied, the hand number would read -1.
  for (const Outcome& o : {Outcome::Reply(kReplyFailed, Bytes(64, 0xFF)), Outcome::Reply(kReplyOk)}) {
    app.ClearBusy();
    // 5 is neither of the values that a table state gives this word, 0 or 1, so any write to it
    // would show.
    app.SetWord280(5);
    connect.script.push_back(o);
    EXPECT_EQ(connect.RequestTableState(), 0);
    EXPECT_EQ(app.store.GetHandNumber(), 0);
    EXPECT_EQ(app.GetWord280(), 5);
    EXPECT_EQ(app.GetBusyFlag(), 0);
  }
}

TEST_F(LandlordConnectTest, RandomTableStateTakesTheGameDataAfterThePlayers) {
  app.Room().SetU32(292, kRoomConfigRandomTable);
  // The rest of the test depends on this setting: without it the answer would be read from its
  // first byte.
  ASSERT_EQ(app.IsRandomTableRoom(), 1);
  // 60 bytes and then 136 for each player, so with two players the game data begins at byte 332.
  const size_t head = 60 + 2 * 136;
  Bytes reply(head + 64, 0);
  PutWord(reply, 8, 2);               // two player entries
  PutWord(reply, head + 4 * 8, 44);   // hand number of the game data after them
  connect.script.push_back(Outcome::Reply(kReplyOk, reply));
  EXPECT_EQ(connect.RequestTableState(), 1);
  EXPECT_EQ(app.store.GetHandNumber(), 44);

  // A player count that points past the answer leaves the whole-answer copy.
  PutWord(reply, 8, 1000);
  PutWord(reply, 4 * 8, 45);
  connect.script.push_back(Outcome::Reply(kReplyOk, reply));
  EXPECT_EQ(connect.RequestTableState(), 1);
  EXPECT_EQ(app.store.GetHandNumber(), 45);
}

}  // namespace
