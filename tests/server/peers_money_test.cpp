// Money between hands: the silver range, the safe box with its password challenge, the welfare
// grant, and moving to another table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "net/nbx_message.h"
#include "platform/clock.h"
#include "server/basic_requests.h"
#include "server/room.h"
#include "server/room_requests.h"
#include "server/server.h"
#include "server_fixture.h"

namespace {

using servertest::Answer;
using servertest::TestClient;

using servertest::Body;
using servertest::EnterBody;
using servertest::W;

constexpr int32_t kAlice = 5001;  // silver 500, safe box 1000 with a password
constexpr int32_t kBob = 5002;    // silver 100, nothing in the safe box
constexpr int32_t kCarol = 5003;  // silver 800
const char kPassword[] = "123456789";

// The safe-box move of the client: 20 the amount, 24 the key pad's answer.
std::vector<uint8_t> Move(int32_t amount, int32_t answer = 0) {
  return Body(112, {{5, amount}, {6, answer}});
}

class MoneyFixture : public servertest::LoopServerFixture {
 protected:
  void Start(int tables = 1) {
    path_ = (std::filesystem::temp_directory_path() /
             ("qdzv-money-" + std::to_string(getpid()) + ".ini"))
                .string();
    {
      std::ofstream f(path_);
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
    StopServer();
    std::filesystem::remove(path_);
  }
  // Connects and enters; the pushes of the entry are read away.
  void Seat(TestClient& c, int32_t user, int32_t chair, int32_t table = 0) {
    ASSERT_TRUE(c.Connect(server_->Port()));
    ASSERT_EQ(c.Request(200110, EnterBody(user, chair, table))->id, server::kReplyTableInfo);
    while (c.WaitPush(100)) {
    }
  }
  static std::optional<Answer> Next(TestClient& c, uint32_t id) {
    for (int i = 0; i < 12; ++i) {
      auto p = c.WaitPush(1000);
      if (!p) return std::nullopt;
      if (p->id == id) return p;
    }
    return std::nullopt;
  }

  plat::ManualClock clock_;
  plat::ScopedClock scoped_{clock_};
  std::string path_;
  std::unique_ptr<server::Room> room_;
};

TEST(KeyPadAnswer, SumsGroupsOfFourAndTheChallengeHalves) {
  EXPECT_EQ(server::KeyPadAnswer("12345678", 0), 1234 + 5678);
  EXPECT_EQ(server::KeyPadAnswer("123456789", 12345678), 1234 + 5678 + 9 + 1234 + 5678);
  EXPECT_EQ(server::KeyPadAnswer("9999999999999999", -20001), 4 * 9999 - 2 - 1);
}

TEST_F(MoneyFixture, TheSilverRangeGatesTheStart) {
  Start();
  TestClient bob, alice;
  Seat(bob, kBob, 0);
  Seat(alice, kAlice, 1);
  auto low = bob.Request(201165, Body(32, {}));
  ASSERT_TRUE(low.has_value());
  EXPECT_EQ(low->id, server::kReplySilverBelowMin);
  EXPECT_EQ(W(low->body, 2), 100);
  EXPECT_EQ(W(low->body, 3), 200);
  EXPECT_EQ(bob.Request(201302, Body(32, {}))->id, server::kReplySilverBelowMin);
  EXPECT_FALSE(alice.WaitPush(100).has_value()) << "a refused start marks nobody ready";
  EXPECT_EQ(alice.Request(201302, Body(32, {}))->id, 10u);
  EXPECT_FALSE(alice.WaitPush(100).has_value()) << "the plain check starts nothing";
  EXPECT_EQ(alice.Request(201165, Body(32, {}))->id, 10u);
  auto ready = Next(bob, 201160);
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(W(ready->body, 3), 1);
  EXPECT_EQ(alice.Request(201165, Body(20, {}))->id, 1011u);
}

TEST_F(MoneyFixture, TheSafeBoxMovesSilverOnlyWithTheRightAnswer) {
  Start();
  TestClient alice;
  Seat(alice, kAlice, 0);
  auto open = alice.Request(200040, Body(76, {}));
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(W(open->body, 1), 1000);
  auto challenge = [&] {
    auto a = alice.Request(200043, Body(76, {}));
    EXPECT_TRUE(a.has_value() && a->id == 10u);
    return a ? W(a->body, 1) : 0;
  };
  // Each step: the request, the reply, and the carried silver the table is told of (-1: none).
  struct Step {
    const char* what;
    uint32_t id;
    std::function<std::vector<uint8_t>()> body;
    uint32_t code;
    int32_t carried;
  };
  int32_t held = 0;  // the challenge of the previous step
  const std::vector<Step> steps = {
      {"take without a challenge", 200041, [&] { return Move(100); }, 1011, -1},
      {"take with a wrong answer", 200041,
       [&] { return Move(100, server::KeyPadAnswer(kPassword, challenge()) + 1); }, 1011, -1},
      {"the same challenge twice", 200041,
       [&] {
         held = challenge();
         alice.Request(200041, Move(100, 0));
         return Move(100, server::KeyPadAnswer(kPassword, held));
       },
       1011, -1},
      {"more than the box holds", 200041,
       [&] { return Move(1001, server::KeyPadAnswer(kPassword, challenge())); }, 60005, -1},
      {"a take", 200041, [&] { return Move(100, server::KeyPadAnswer(kPassword, challenge())); },
       10, 600},
      {"a save below the room's minimum", 200042, [&] { return Move(450); }, 229603, -1},
      {"a save above the silver carried", 200042, [&] { return Move(601); }, 60005, -1},
      {"a save of nothing", 200042, [&] { return Move(0); }, 1011, -1},
      {"a save", 200042, [&] { return Move(300); }, 10, 300},
  };
  for (const Step& k : steps) {
    auto a = alice.Request(k.id, k.body());
    ASSERT_TRUE(a.has_value()) << k.what;
    EXPECT_EQ(a->id, k.code) << k.what;
    if (k.code == server::kReplyBelowRoomMin) {
      EXPECT_EQ(W(a->body, 0), 200) << k.what;
    }
    auto notice = alice.WaitPush(k.carried < 0 ? 100 : 1000);
    if (k.carried < 0) {
      EXPECT_FALSE(notice.has_value()) << k.what;
      continue;
    }
    ASSERT_TRUE(notice.has_value()) << k.what;
    EXPECT_EQ(notice->id, 211600u);
    EXPECT_EQ(W(notice->body, 0), kAlice);
    EXPECT_EQ(W(notice->body, 2), k.id == 200041 ? 1 : 2) << k.what;
    EXPECT_EQ(W(notice->body, 4), k.carried) << k.what;
  }
  EXPECT_EQ(W(alice.Request(200040, Body(76, {}))->body, 1), 1200);
  // Once a hand runs nothing moves.
  alice.Request(201160, Body(32, {}), false);
  ASSERT_TRUE(Next(alice, 211040).has_value());
  EXPECT_EQ(alice.Request(200042, Move(50))->id, server::kReplyPlayingNoTransfer);
}

TEST_F(MoneyFixture, SilverMovedToTheSafeBoxStaysThereAfterLeaving) {
  Start();
  TestClient alice;
  Seat(alice, kAlice, 0);
  ASSERT_EQ(alice.Request(200042, Move(300))->id, 10u);  // carried 500 -> 200
  ASSERT_EQ(alice.Request(201125, Body(96, {{0, kAlice}}))->id, 10u);
  ASSERT_EQ(alice.Request(200110, EnterBody(kAlice, 0))->id, server::kReplyTableInfo);
  EXPECT_EQ(W(alice.Request(200040, Body(76, {}))->body, 1), 1300);
  EXPECT_EQ(alice.Request(200042, Move(300))->id, server::kReplyNotEnough)
      << "the entry brought back the 500 of the file";
}

TEST_F(MoneyFixture, TheWelfareGrantFollowsItsLimitAndThreshold) {
  Start();
  TestClient bob, alice;
  Seat(bob, kBob, 0);
  Seat(alice, kAlice, 1);
  auto config = bob.Request(214010, Body(320, {}));
  ASSERT_TRUE(config.has_value());
  ASSERT_EQ(config->body.size(), 124u);
  const int32_t value = W(config->body, 1);
  EXPECT_GT(value, 0);
  EXPECT_NE(W(config->body, 18), 2);
  EXPECT_EQ(W(config->body, 19), 2);
  EXPECT_EQ(W(config->body, 20), 1000);
  EXPECT_EQ(W(config->body, 21), 300);
  auto claim = [&](TestClient& c, int32_t v) { return c.Request(214000, Body(104, {{13, v}})); };
  auto left = [&] { return W(bob.Request(240006, Body(432, {}))->body, 2); };
  EXPECT_EQ(left(), 2);
  EXPECT_EQ(claim(bob, value + 1)->id, 1010u) << "a value the configuration did not give";
  EXPECT_EQ(claim(alice, value)->id, 1010u) << "silver and safe box reach the threshold";
  for (int32_t carried : {400, 700}) {
    auto a = claim(bob, value);
    ASSERT_TRUE(a.has_value());
    ASSERT_EQ(a->id, 10u);
    EXPECT_EQ(W(a->body, 0), 300);
    auto notice = Next(alice, 211600);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(W(notice->body, 2), 3);
    EXPECT_EQ(W(notice->body, 4), carried);
  }
  EXPECT_EQ(left(), 0);
  EXPECT_EQ(claim(bob, value)->id, 1010u) << "the day's grants are used up";
  EXPECT_EQ(bob.Request(214000, Body(104, {{13, value}, {14, 2}}))->id, 1011u);
}

TEST_F(MoneyFixture, DepositSectionsAreSentAndChosenBetweenHands) {
  Start();
  TestClient alice;
  ASSERT_TRUE(alice.Connect(server_->Port()));
  ASSERT_EQ(alice.Request(200110, EnterBody(kAlice, 0))->id, server::kReplyTableInfo);
  auto table = Next(alice, 240009);
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->body.size(), 28u + 2 * 36);
  EXPECT_EQ(W(table->body, 0), 0) << "the room's own section";
  EXPECT_EQ(W(table->body, 2), 2);
  EXPECT_EQ(W(table->body, 7 + 1), 300);
  EXPECT_EQ(W(table->body, 7 + 4), 7);
  EXPECT_EQ(W(table->body, 16 + 1), 3000);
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
  for (const Case& k : cases) {
    ASSERT_EQ(alice.Request(240010, Body(36, {{4, k.section}}))->id, 10u) << k.what;
    auto result = Next(alice, 240011);
    ASSERT_TRUE(result.has_value()) << k.what;
    EXPECT_EQ(W(result->body, 1), k.section) << k.what;
    EXPECT_EQ(W(result->body, 2), k.code) << k.what;
  }
  EXPECT_EQ(alice.Request(240010, Body(32, {}))->id, 1011u);
  // In section 1 its minimum gates the start: 250 carried is enough for the room, not for it.
  ASSERT_EQ(alice.Request(200042, Move(250))->id, 10u);
  auto low = alice.Request(201165, Body(32, {}));
  ASSERT_TRUE(low.has_value());
  EXPECT_EQ(low->id, server::kReplySilverBelowMin);
  EXPECT_EQ(W(low->body, 2), 250);
  EXPECT_EQ(W(low->body, 3), 300);
  ASSERT_EQ(alice.Request(240014, Body(32, {}))->id, 10u);
  table = Next(alice, 240009);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(W(table->body, 0), 1) << "the section chosen before";
  alice.Request(201160, Body(32, {}), false);
  ASSERT_TRUE(Next(alice, 211040).has_value());
  alice.Request(240010, Body(36, {{4, 0}}), true);
  auto busy = Next(alice, 240011);
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(W(busy->body, 2), 5) << "no section change during a hand";
}

TEST_F(MoneyFixture, APlayerMovesToAFreeChairOfAnotherTable) {
  Start(2);
  TestClient alice, carol;
  Seat(alice, kAlice, 0, 0);
  Seat(carol, kCarol, 2, 1);
  auto moved = alice.Request(201300, Body(32, {}));
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->id, 10u);
  auto players = Next(alice, 211700);
  ASSERT_TRUE(players.has_value());
  EXPECT_EQ(W(players->body, 2), 1) << "the new table";
  EXPECT_EQ(W(players->body, 3), 0) << "the robot's chair";
  ASSERT_EQ(W(players->body, 4), 3);
  ASSERT_EQ(players->body.size(), 68u + 3 * 136);
  EXPECT_EQ(W(players->body, 17 + 34 * 0), kAlice);
  EXPECT_EQ(W(players->body, 17 + 34 * 2), kCarol);
  // Carol sees the robot go and Alice come.
  EXPECT_EQ(W(Next(carol, 211010)->body, 1), 0);
  EXPECT_EQ(W(Next(carol, 211011)->body, 0), kAlice);
  EXPECT_EQ(alice.Request(201300, Body(32, {}))->id, server::kReplyChangeTooSoon);
  // Alice plays at the new table: its ready mark reaches Carol.
  alice.Request(201160, Body(32, {}), false);
  auto ready = Next(carol, 201160);
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(W(ready->body, 0), kAlice);
  EXPECT_EQ(W(ready->body, 2), 1);
}

}  // namespace
