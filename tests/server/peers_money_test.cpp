// Money between hands: the silver range, the safe box with its password challenge, the welfare
// grant, and moving to another table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "net/game_ids.h"
#include "net/key_pad.h"
#include "net/nbx_message.h"
#include "platform/clock.h"
#include "server/basic_requests.h"
#include "server/room.h"
#include "server/room_requests.h"
#include "server/server.h"
#include "server_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using servertest::Answer;
using servertest::TestClient;

using servertest::Body;
using servertest::EnterBody;
using servertest::W;

// These amounts repeat the user sections that Start writes. The sums expected in the tests are
// worked out from them, so change both together.
constexpr int32_t kAlice = 5001;  // silver 500, safe box 1000 with a password
constexpr int32_t kBob = 5002;    // silver 100, nothing in the safe box
constexpr int32_t kCarol = 5003;  // silver 800
const char kPassword[] = "123456789";

// The safe-box move of the client: 20 the amount, 24 the key pad's answer.
std::vector<uint8_t> Move(int32_t amount, int32_t answer = 0) {
  // Body takes pairs of 32-bit word index and value: word 5 is byte 20, word 6 is byte 24. A save
  // passes no answer and goes through with the 0, since only a take is checked against the
  // password.
  return Body(112, {{5, amount}, {6, answer}});
}

class MoneyFixture : public servertest::LoopServerFixture {
 protected:
  // Each test calls this itself, because the number of tables differs: a change of table needs
  // two, the rest make do with one.
  void Start(int tables = 1) {
    // The process id keeps test processes that run side by side from writing over each other's
    // file.
    path_ = (std::filesystem::temp_directory_path() /
             ("qdzv-money-" + std::to_string(getpid()) + ".ini"))
                .string();
    {
      // The stream lives in its own block so that the file is flushed and closed before the server
      // is started on it.
      std::ofstream f(path_);
      // The limits are set around the users. Bob's 100 is under the room's minimum of 200 and
      // Alice's 500 is over it; 500 also reaches the first section's 300 but not the second's
      // 3000. Two grants of 300 bring Bob to 700, still under the threshold of 1000, so it is the
      // daily limit that stops the third.
      f << "[Room]\nMinSilver=200\nMaxSilver=5000\n"
        << "[Welfare]\nAmount=300\nDailyLimit=2\nThreshold=1000\n"
        << "[Sections]\nCount=2\nMin1=300\nValue1=7\nMin2=3000\nValue2=9\n"
        << "[User.5001]\nName=Alice\nSilver=500\nSafeBox=1000\nSafePassword=" << kPassword
        << "\n[User.5002]\nName=Bob\nSilver=100\n"
        << "[User.5003]\nName=Carol\nSilver=800\n";
    }
    server::ServerConfig config;
    config.tables = tables;
    config.usersPath = path_;
    config.robotDelayMs = 5000;
    StartServer(config, [this](server::Server& s) { room_ = std::make_unique<server::Room>(s); });
  }
  void TearDown() override {
    // The server stops first, so the file stays in place for as long as it runs.
    StopServer();
    std::filesystem::remove(path_);
  }
  // Connects and enters; the pushes of the entry are read away.
  void Seat(TestClient& c, int32_t user, int32_t chair, int32_t table = 0) {
    // A failed ASSERT here returns from Seat only; the calling test still runs on.
    ASSERT_TRUE(c.Connect(server_->Port()));
    ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(user, chair, table))->id, server::kReplyTableInfo);
    // Reads until one wait brings nothing. Without this, pushes left from the entry would break
    // the later checks that a client hears nothing.
    while (c.WaitPush(100)) {
    }
  }
  // Skips up to 12 pushes while looking for the id, and gives nullopt when a wait runs out first.
  // Skipped pushes are lost, so a test has to ask for pushes in the order they arrive.
  static std::optional<Answer> Next(TestClient& c, uint32_t id) {
    for (int i = 0; i < 12; ++i) {
      auto p = c.WaitPush(1000);
      if (!p) return std::nullopt;
      if (p->id == id) return p;
    }
    return std::nullopt;
  }

  plat::ManualClock clock_;
  // Declared after clock_ because it refers to it: members are built in this order and destroyed
  // in reverse.
  plat::ScopedClock scoped_{clock_};
  std::string path_;
  std::unique_ptr<server::Room> room_;
};

TEST_F(MoneyFixture, TheSilverRangeGatesTheStart) {
  Start();
  TestClient bob, alice;
  Seat(bob, kBob, 0);
  Seat(alice, kAlice, 1);
  auto low = bob.Request(kReqStartChecked, Body(32, {}));
  // Bob's refusal carries both numbers of the comparison, the 100 he has and the 200 he would
  // need.
  ASSERT_TRUE(low.has_value());
  EXPECT_EQ(low->id, server::kReplySilverBelowMin);
  EXPECT_EQ(W(low->body, rec::silverRange::kCarried), 100);
  EXPECT_EQ(W(low->body, rec::silverRange::kBound), 200);
  EXPECT_EQ(bob.Request(kReqCheckSilverRange, Body(32, {}))->id, server::kReplySilverBelowMin);
  EXPECT_FALSE(alice.WaitPush(100).has_value()) << "a refused start marks nobody ready";
  EXPECT_EQ(alice.Request(kReqCheckSilverRange, Body(32, {}))->id, kReplyOk);
  EXPECT_FALSE(alice.WaitPush(100).has_value()) << "the plain check starts nothing";
  EXPECT_EQ(alice.Request(kReqStartChecked, Body(32, {}))->id, kReplyOk);
  auto ready = Next(bob, kPushReady);
  ASSERT_TRUE(ready.has_value());
  // Chair 1 is Alice's, so the one ready mark Bob sees comes from her checked start and not from
  // her plain check.
  EXPECT_EQ(W(ready->body, rec::seat::kChair), 1);
  // Alice's silver is in range, so it is the body of 20 bytes instead of 32 that is refused.
  EXPECT_EQ(alice.Request(kReqStartChecked, Body(20, {}))->id, kReplyBadParameter);
}

TEST_F(MoneyFixture, TheSafeBoxMovesSilverOnlyWithTheRightAnswer) {
  Start();
  TestClient alice;
  Seat(alice, kAlice, 0);
  auto open = alice.Request(kReqSafeBoxOpen, Body(76, {}));
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(W(open->body, rec::safeBoxOpen::kBalance), 1000);
  // EXPECT is used because ASSERT cannot return from a lambda that yields a value; with no reply
  // the challenge counts as 0.
  auto challenge = [&] {
    auto a = alice.Request(kReqSafeBoxChallenge, Body(76, {}));
    EXPECT_TRUE(a.has_value() && a->id == kReplyOk);
    return a ? W(a->body, rec::safeBoxChallenge::kChallenge) : 0;
  };
  // Each step: the request, the reply, and the carried silver the table is told of (-1: none).
  struct Step {
    const char* what;
    uint32_t id;
    // A function and not ready bytes: the answer depends on a challenge that must be fetched when
    // the step runs, not when the list is built.
    std::function<std::vector<uint8_t>()> body;
    uint32_t code;
    int32_t carried;
  };
  int32_t held = 0;  // the challenge of the previous step
  // The steps share one running state, so their order matters. Alice starts with 500 carried and
  // 1000 in the box, and refused steps change neither. The take of 100 gives 600 and 900. Saving
  // 450 would then leave 150, under the minimum of 200, and 601 is one more than she carries. The
  // save of 300 ends at 300 and 1200.
  const std::vector<Step> steps = {
      {"take without a challenge", kReqSafeBoxTake, [&] { return Move(100); }, kReplyBadParameter,
       -1},
      {"take with a wrong answer", kReqSafeBoxTake,
       [&] { return Move(100, nbx::KeyPadAnswer(kPassword, challenge()) + 1); },
       kReplyBadParameter, -1},
      {"the same challenge twice", kReqSafeBoxTake,
       [&] {
         // The take with answer 0 in between uses up the challenge, so even the right answer to it
         // is refused afterwards.
         held = challenge();
         alice.Request(kReqSafeBoxTake, Move(100, 0));
         return Move(100, nbx::KeyPadAnswer(kPassword, held));
       },
       kReplyBadParameter, -1},
      {"more than the box holds", kReqSafeBoxTake,
       [&] { return Move(1001, nbx::KeyPadAnswer(kPassword, challenge())); }, kReplyNotEnough,
       -1},
      {"a take", kReqSafeBoxTake,
       [&] { return Move(100, nbx::KeyPadAnswer(kPassword, challenge())); }, kReplyOk, 600},
      {"a save below the room's minimum", kReqSafeBoxSave, [&] { return Move(450); },
       kReplyBelowRoomMin, -1},
      {"a save above the silver carried", kReqSafeBoxSave, [&] { return Move(601); },
       kReplyNotEnough, -1},
      {"a save of nothing", kReqSafeBoxSave, [&] { return Move(0); }, kReplyBadParameter, -1},
      {"a save", kReqSafeBoxSave, [&] { return Move(300); }, kReplyOk, 300},
  };
  for (const Step& k : steps) {
    // The body is built before the request goes out, so any challenge it asks for is already
    // answered by then.
    auto a = alice.Request(k.id, k.body());
    ASSERT_TRUE(a.has_value()) << k.what;
    EXPECT_EQ(a->id, k.code) << k.what;
    if (k.code == server::kReplyBelowRoomMin) {
      EXPECT_EQ(W(a->body, rec::kReplyValue), 200) << k.what;
    }
    // Expected silence gets a short wait to keep the test quick; an expected notice gets a longer
    // one.
    auto notice = alice.WaitPush(k.carried < 0 ? 100 : 1000);
    if (k.carried < 0) {
      EXPECT_FALSE(notice.has_value()) << k.what;
      continue;
    }
    ASSERT_TRUE(notice.has_value()) << k.what;
    EXPECT_EQ(notice->id, kPushSilver);
    EXPECT_EQ(W(notice->body, rec::silver::kUser), kAlice);
    EXPECT_EQ(W(notice->body, rec::silver::kKind), k.id == kReqSafeBoxTake ? 1 : 2) << k.what;
    EXPECT_EQ(W(notice->body, rec::silver::kCarried), k.carried) << k.what;
  }
  EXPECT_EQ(W(alice.Request(kReqSafeBoxOpen, Body(76, {}))->body, rec::safeBoxOpen::kBalance),
            1200);
  // Once a hand runs nothing moves.
  alice.Request(kReqStart, Body(32, {}), false);
  // The deal shows that the hand is running. Saving 50 of the 300 carried would leave 250, enough
  // for the room, so the refusal below is due to the hand alone.
  ASSERT_TRUE(Next(alice, kPushDeal).has_value());
  EXPECT_EQ(alice.Request(kReqSafeBoxSave, Move(50))->id, server::kReplyPlayingNoTransfer);
}

// Leaving and entering again must not reload the file's silver over what was moved. The second
// save tells the two apart: 300 is more than the 200 left, but would fit into the file's 500.
TEST_F(MoneyFixture, SilverMovedToTheSafeBoxStaysThereAfterLeaving) {
  Start();
  TestClient alice;
  Seat(alice, kAlice, 0);
  ASSERT_EQ(alice.Request(kReqSafeBoxSave, Move(300))->id, kReplyOk);  // carried 500 -> 200
  ASSERT_EQ(alice.Request(kReqLeaveGame, Body(96, {{0, kAlice}}))->id, kReplyOk);
  ASSERT_EQ(alice.Request(kReqEnterGame, EnterBody(kAlice, 0))->id, server::kReplyTableInfo);
  EXPECT_EQ(W(alice.Request(kReqSafeBoxOpen, Body(76, {}))->body, rec::safeBoxOpen::kBalance),
            1300);
  EXPECT_EQ(alice.Request(kReqSafeBoxSave, Move(300))->id, server::kReplyNotEnough)
      << "the entry brought back the 500 of the file";
}

TEST_F(MoneyFixture, TheWelfareGrantFollowsItsLimitAndThreshold) {
  Start();
  TestClient bob, alice;
  Seat(bob, kBob, 0);
  Seat(alice, kAlice, 1);
  auto config = bob.Request(kReqWelfareConfig, Body(320, {}));
  ASSERT_TRUE(config.has_value());
  ASSERT_EQ(config->body.size(), 124u);
  // The claim has to send this value back in word 13, so it is read from the reply and not fixed
  // in the test.
  const int32_t value = W(config->body, rec::welfareConfig::kValue);
  EXPECT_GT(value, 0);
  EXPECT_NE(W(config->body, rec::welfareConfig::kNoGrant), 2);
  EXPECT_EQ(W(config->body, rec::welfareConfig::kDailyLimit), 2);
  EXPECT_EQ(W(config->body, rec::welfareConfig::kThreshold), 1000);
  EXPECT_EQ(W(config->body, rec::welfareConfig::kAmount), 300);
  auto claim = [&](TestClient& c, int32_t v) {
    return c.Request(kReqWelfareClaim, Body(104, {{13, v}}));
  };
  auto left = [&] {
    return W(bob.Request(kReqWelfareInfo, Body(432, {}))->body, rec::welfareInfo::kLeft);
  };
  EXPECT_EQ(left(), 2);
  EXPECT_EQ(claim(bob, value + 1)->id, kReplyFailed) << "a value the configuration did not give";
  // Alice's 500 carried would pass alone; with the 1000 in her box she has 1500, over the
  // threshold of 1000.
  EXPECT_EQ(claim(alice, value)->id, kReplyFailed) << "silver and safe box reach the threshold";
  // Bob's silver after each grant: 100 + 300 = 400, then 700. The notice is read at Alice's
  // connection, which shows that the others at the table are told too.
  for (int32_t carried : {400, 700}) {
    auto a = claim(bob, value);
    ASSERT_TRUE(a.has_value());
    ASSERT_EQ(a->id, kReplyOk);
    EXPECT_EQ(W(a->body, rec::kReplyValue), 300);
    auto notice = Next(alice, kPushSilver);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(W(notice->body, rec::silver::kKind), 3);
    EXPECT_EQ(W(notice->body, rec::silver::kCarried), carried);
  }
  EXPECT_EQ(left(), 0);
  EXPECT_EQ(claim(bob, value)->id, kReplyFailed) << "the day's grants are used up";
  // The day's grants are already used up, yet the answer is a bad parameter and not a plain
  // failure: the 2 in word 14 is refused before the limit counts.
  EXPECT_EQ(bob.Request(kReqWelfareClaim, Body(104, {{13, value}, {14, 2}}))->id,
            kReplyBadParameter);
}

TEST_F(MoneyFixture, DepositSectionsAreSentAndChosenBetweenHands) {
  Start();
  TestClient alice;
  ASSERT_TRUE(alice.Connect(server_->Port()));
  // Seat is not used here because it would read away the section table that comes with the entry.
  ASSERT_EQ(alice.Request(kReqEnterGame, EnterBody(kAlice, 0))->id, server::kReplyTableInfo);
  auto table = Next(alice, kPushSections);
  ASSERT_TRUE(table.has_value());
  // A head of 28 bytes, then 36 for each of the two sections.
  ASSERT_EQ(table->body.size(), 28u + 2 * 36);
  EXPECT_EQ(W(table->body, rec::sections::kCurrent), 0) << "the room's own section";
  EXPECT_EQ(W(table->body, rec::sections::kCount), 2);
  EXPECT_EQ(W(table->body, servertest::SectionWord(0, rec::sections::kMin)), 300);
  EXPECT_EQ(W(table->body, servertest::SectionWord(0, rec::sections::kValue)), 7);
  EXPECT_EQ(W(table->body, servertest::SectionWord(1, rec::sections::kMin)), 3000);
  struct Case {
    const char* what;
    int32_t section;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"a section whose minimum the chair carries", 1, 0},
      {"a minimum above the silver carried", 2, 3},
      {"a section that does not exist", 4, 3},
      {"a negative section", -1, 3},
  };
  // The request is answered with OK even when the section is refused; the verdict comes in the
  // push. Only the first case succeeds, and the refusals after it leave section 1 chosen, which
  // the rest of the test relies on.
  for (const Case& k : cases) {
    ASSERT_EQ(alice.Request(kReqSelectSection, Body(36, {{4, k.section}}))->id, kReplyOk) << k.what;
    auto result = Next(alice, kPushSectionResult);
    ASSERT_TRUE(result.has_value()) << k.what;
    EXPECT_EQ(W(result->body, rec::sectionResult::kSection), k.section) << k.what;
    EXPECT_EQ(W(result->body, rec::sectionResult::kCode), k.code) << k.what;
  }
  EXPECT_EQ(alice.Request(kReqSelectSection, Body(32, {}))->id, kReplyBadParameter);
  // In section 1 its minimum gates the start: 250 carried is enough for the room, not for it.
  ASSERT_EQ(alice.Request(kReqSafeBoxSave, Move(250))->id, kReplyOk);
  // 500 - 250 leaves 250, between the room's 200 and the section's 300, so the bound in the reply
  // tells which minimum was applied.
  auto low = alice.Request(kReqStartChecked, Body(32, {}));
  ASSERT_TRUE(low.has_value());
  EXPECT_EQ(low->id, server::kReplySilverBelowMin);
  EXPECT_EQ(W(low->body, rec::silverRange::kCarried), 250);
  EXPECT_EQ(W(low->body, rec::silverRange::kBound), 300);
  ASSERT_EQ(alice.Request(kReqSections, Body(32, {}))->id, kReplyOk);
  table = Next(alice, kPushSections);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(W(table->body, rec::sections::kCurrent), 1) << "the section chosen before";
  // The plain start is sent because the checked one was just refused with this silver.
  alice.Request(kReqStart, Body(32, {}), false);
  ASSERT_TRUE(Next(alice, kPushDeal).has_value());
  alice.Request(kReqSelectSection, Body(36, {{4, 0}}), true);
  auto busy = Next(alice, kPushSectionResult);
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(W(busy->body, rec::sectionResult::kCode), 5) << "no section change during a hand";
}

TEST_F(MoneyFixture, APlayerMovesToAFreeChairOfAnotherTable) {
  Start(2);
  TestClient alice, carol;
  Seat(alice, kAlice, 0, 0);
  // Carol takes chair 2 of the second table, so that a robot holds chair 0 there and can make way
  // for Alice.
  Seat(carol, kCarol, 2, 1);
  auto moved = alice.Request(kReqChangeTable, Body(32, {}));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->id, kReplyOk);
  auto players = Next(alice, kPushTableChanged);
  ASSERT_TRUE(players.has_value());
  EXPECT_EQ(W(players->body, rec::tableChanged::kTable), 1) << "the new table";
  EXPECT_EQ(W(players->body, rec::tableChanged::kChair), 0) << "the robot's chair";
  ASSERT_EQ(W(players->body, rec::tableChanged::kCount), 3);
  // A head of 68 bytes, then 136 for each of the three players, in chair order: Alice is record 0
  // and Carol record 2.
  ASSERT_EQ(players->body.size(), 68u + 3 * 136);
  EXPECT_EQ(W(players->body, servertest::PlayerWord(0, rec::user::kUser)), kAlice);
  EXPECT_EQ(W(players->body, servertest::PlayerWord(2, rec::user::kUser)), kCarol);
  // Carol sees the robot go and Alice come.
  EXPECT_EQ(W(Next(carol, kPushPlayerLeft)->body, rec::left::kChair), 0);
  // Asked for after the leave, as Next would drop the leave while looking for the entry.
  EXPECT_EQ(W(Next(carol, kPushPlayerEnter)->body, rec::user::kUser), kAlice);
  // The clock has not been moved since the first change, so a second one comes too soon.
  EXPECT_EQ(alice.Request(kReqChangeTable, Body(32, {}))->id, server::kReplyChangeTooSoon);
  // Alice plays at the new table: its ready mark reaches Carol.
  alice.Request(kReqStart, Body(32, {}), false);
  auto ready = Next(carol, kPushReady);
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(W(ready->body, rec::seat::kUser), kAlice);
  // The ready mark names table 1, so Alice's start was counted at the table she moved to and not
  // at her old one.
  EXPECT_EQ(W(ready->body, rec::seat::kTable), 1);
}

TEST_F(MoneyFixture, AChangeWithNoOtherTableFindsNoMatchInASectionedRoom) {
  Start();
  TestClient alice;
  Seat(alice, kAlice, 0, 0);
  auto moved = alice.Request(kReqChangeTable, Body(32, {}));
  ASSERT_TRUE(moved.has_value());
  // OK only means that the request was taken; with a single table, the outcome is the push that
  // follows, which has no body.
  EXPECT_EQ(moved->id, kReplyOk);
  auto none = Next(alice, kPushNoMatchFound);
  ASSERT_TRUE(none.has_value()) << "the client stops waiting for a match";
  EXPECT_TRUE(none->body.empty());
}

}  // namespace
