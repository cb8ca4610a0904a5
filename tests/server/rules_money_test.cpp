// Money rules of the room: the start arguments of [Game] refuse a start with the notice the
// client shows, and a silver room settles silver with the fee of its mode, making no money.
#include "platform/ini.h"
#include "rules_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using namespace rulestest;

class Money : public RulesFixture {
 protected:
  void WriteUsers(int options, int silver, int score) {
    WriteFile("platform.ini", "[Room]\nOptions=" + std::to_string(options) +
                                  "\n[User.5001]\nName=A\nScore=" + std::to_string(score) +
                                  "\nSilver=" + std::to_string(silver) + "\n");
  }
};

TEST_F(Money, RefusedStartsTellTheTableWhy) {
  struct Case {
    const char* what;
    void (*set)(StartGameArgs&);
    uint32_t push;
    size_t bytes;
    size_t valueWord;  // the limit the notice names, or 0
    int32_t value;
  };
  const Case cases[] = {
      {"silver below the minimum", [](StartGameArgs& g) { g.minimumDeposit = 500; },
       kPushSilverShort, 4, 0, 0},
      {"score below the minimum", [](StartGameArgs& g) { g.minimumScore = 100; }, kPushScoreShort,
       4, 0, 0},
      {"score above the maximum", [](StartGameArgs& g) { g.maximumScore = 10; }, kPushScoreOver, 4,
       0, 0},
      {"hands of a user", [](StartGameArgs& g) { g.maximumHandsPerUser = 0; }, kPushUserHandsLimit,
       rec::userHands::kBytes, rec::userHands::kLimit, 0},
      {"hands of the table", [](StartGameArgs& g) { g.maximumHands = 0; }, kPushTableHandsLimit,
       rec::tableHands::kBytes, rec::tableHands::kLimit, 0},
  };
  for (const Case& k : cases) {
    WriteUsers(4, 100, 50);
    server::ServerConfig cfg;
    cfg.usersPath = PathIn("platform.ini");
    k.set(cfg.game);
    Start(cfg);
    auto c = std::make_unique<TestClient>();
    ASSERT_TRUE(c->Connect(server_->Port()));
    ASSERT_EQ(c->Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo) << k.what;
    c->Request(kReqStart, Body(32, {}), false);
    auto p = SkipTo(*c, k.push, 8, 1000);
    ASSERT_TRUE(p.has_value()) << k.what;
    ASSERT_EQ(p->body.size(), k.bytes) << k.what;
    if (k.push != kPushTableHandsLimit) {
      EXPECT_EQ(W(p->body, rec::kUserOnly), 5001) << k.what;
    }
    if (k.valueWord) {
      EXPECT_EQ(W(p->body, k.valueWord), k.value) << k.what;
    }
    EXPECT_FALSE(SkipTo(*c, kPushDeal, 8, 200).has_value()) << k.what << ": dealt anyway";
    EXPECT_EQ(c->Request(kReqCheckHandRunning, Body(32, {}))->id, kReplyOk)
        << k.what << ": a hand runs";
  }
}

// Silver rooms: the result carries silver changes that, with the fees, sum to zero, the fee of
// fixed-fee mode is charged to every chair, and the next hand starts from the settled silver.
TEST_F(Money, SilverRoomSettlesSilverWithTheFee) {
  WriteUsers(4, 1000, 0);
  server::ServerConfig cfg;
  cfg.usersPath = PathIn("platform.ini");
  cfg.seed = 5;
  cfg.game.feeMode = 7;
  cfg.game.fixedFee = 5;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  std::array<int32_t, 3> expected = {-1, -1, -1};  // each chair's silver before the next hand
  int settled = 0;
  for (int hand = 0; hand < 6 && settled < 2; ++hand) {
    c.Request(kReqStart, Body(32, {}), false);
    HandPlayer p;
    p.own = 0;
    p.bid = 3;
    PlayOut(c, p);
    ASSERT_FALSE(HasFatalFailure()) << "hand " << hand;
    if (W(p.result, hr::kCancelled) == 1) continue;
    ++settled;
    int64_t money = 0;
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t before = W(p.result, hr::kDepositsBefore + ch);
      if (expected[ch] >= 0) {
        EXPECT_EQ(before, expected[ch]) << "chair " << ch;
      }
      EXPECT_EQ(W(p.result, hr::kFees + ch), 5) << "chair " << ch;
      money += W(p.result, hr::kDepositChanges + ch) + W(p.result, hr::kFees + ch);
      expected[ch] = before + W(p.result, hr::kDepositChanges + ch);
      EXPECT_GE(expected[ch], 0);
    }
    EXPECT_EQ(money, 0) << "money made or lost in hand " << hand;
    EXPECT_NE(W(p.result, hr::kDepositChanges + p.landlord), -5) << "no silver moved";
  }
  EXPECT_EQ(settled, 2);
}

}  // namespace

namespace {

using namespace rulestest;

// With Persist on, a player's settled silver and score go back to the user directory at the end
// of the hand; the other lines of the file stay, and robots are never written.
TEST_F(Money, PersistWritesTheSettledValuesBack) {
  WriteFile("platform.ini",
            "; the local platform\n[Room]\nOptions=4\n[User.5001]\nName=A\nScore=30\nSilver=800\n"
            "Level=2\n");
  server::ServerConfig cfg;
  cfg.usersPath = PathIn("platform.ini");
  cfg.persist = true;
  cfg.seed = 9;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  HandPlayer p;
  for (int hand = 0; hand < 6; ++hand) {
    c.Request(kReqStart, Body(32, {}), false);
    p = HandPlayer();
    p.bid = 3;
    PlayOut(c, p);
    ASSERT_FALSE(HasFatalFailure());
    if (W(p.result, hr::kCancelled) == 0) break;
  }
  ASSERT_EQ(W(p.result, hr::kCancelled), 0);
  StopServer();
  const std::string path = PathIn("platform.ini");
  EXPECT_EQ(plat::GetIniInt("User.5001", "Silver", -1, path),
            800 + W(p.result, hr::kDepositChanges));
  EXPECT_EQ(plat::GetIniInt("User.5001", "Score", -1, path), 30 + W(p.result, hr::kScoreChanges));
  EXPECT_EQ(plat::GetIniInt("User.5001", "Level", -1, path), 2);
  EXPECT_EQ(plat::GetIniString("User.5001", "Name", "", path), "A");
  EXPECT_EQ(plat::GetIniInt("Room", "Options", -1, path), 4);
  EXPECT_EQ(plat::GetIniString("User.900002", "Name", "", path), "") << "a robot was written";
}

}  // namespace
