// Leaving a running hand: by default the leaver pays and the hand ends for everybody; a room
// whose options forbid it refuses the leave and keeps the player seated.
#include "rules_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using namespace rulestest;

class Leave : public RulesFixture {
 protected:
  // Two humans at chairs 0 and 1 and a robot, dealt and in the auction.
  void SeatTwoAndDeal(server::ServerConfig cfg) {
    robotDelayMs_ = 5000;  // nothing moves but the humans
    Start(cfg);
    a_ = std::make_unique<TestClient>();
    b_ = std::make_unique<TestClient>();
    TestClient& a = *a_;
    TestClient& b = *b_;
    ASSERT_TRUE(a.Connect(server_->Port()));
    ASSERT_TRUE(b.Connect(server_->Port()));
    ASSERT_EQ(a.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
    ASSERT_EQ(b.Request(kReqEnterGame, EnterBody(5002, 1))->id, server::kReplyTableInfo);
    for (TestClient* c : {&a, &b}) c->Request(kReqStart, Body(32, {}), false);
    for (TestClient* c : {&a, &b}) ASSERT_TRUE(SkipTo(*c, kPushDeal).has_value());
  }
  void WriteUsers(const std::string& options) {
    WriteFile("platform.ini", "[Room]\nOptions=" + options +
                                  "\n[User.5001]\nName=A\nScore=40\nSilver=900\n"
                                  "[User.5002]\nName=B\nScore=40\nSilver=900\n");
  }
  std::unique_ptr<TestClient> a_, b_;
};

TEST_F(Leave, LeaverPaysAndTheHandEndsForTheOthers) {
  struct Case {
    const char* what;
    int32_t roomOptions;
    bool silverLost;
  };
  for (const Case& k : {Case{"score room", 0, false}, Case{"silver room", 4, true}}) {
    WriteUsers(std::to_string(k.roomOptions));
    server::ServerConfig cfg;
    cfg.usersPath = PathIn("platform.ini");
    SeatTwoAndDeal(cfg);
    ASSERT_FALSE(HasFatalFailure()) << k.what;
    ASSERT_EQ(a_->Request(kReqCheckHandRunning, Body(32, {}))->id, server::kReplyHandRunning);
    ASSERT_EQ(a_->Request(kReqLeaveGame, Body(96, {{0, 5001}}))->id, kReplyOk) << k.what;
    auto left = SkipTo(*b_, kPushForcedLeave);
    ASSERT_TRUE(left.has_value()) << k.what;
    ASSERT_EQ(left->body.size(), 28u);
    EXPECT_EQ(W(left->body, rec::forcedLeave::kUser), 5001);
    EXPECT_EQ(W(left->body, rec::forcedLeave::kChair), 0) << "the chair that left";
    EXPECT_EQ(W(left->body, rec::forcedLeave::kForced), 1) << "a forced quit";
    EXPECT_LT(W(left->body, rec::forcedLeave::kScoreChange), 0)
        << k.what << ": the leaver loses score";
    if (k.silverLost) {
      EXPECT_LT(W(left->body, rec::forcedLeave::kSilverChange), 0) << k.what;
      EXPECT_GE(W(left->body, rec::forcedLeave::kSilverChange), -900)
          << "never more than it carries";
    } else {
      EXPECT_EQ(W(left->body, rec::forcedLeave::kSilverChange), 0) << k.what;
    }
    // The hand is over: the one who stayed is not in a hand any more, the leaver's chair is free.
    EXPECT_EQ(b_->Request(kReqCheckHandRunning, Body(32, {}))->id, kReplyOk) << k.what;
    EXPECT_EQ(b_->Request(kReqBid, Body(40, {{4, 1}}))->id, kReplyFailed) << "no auction runs";
    StopServer();
    const LandlordTable& t = room_->Table(0);
    EXPECT_EQ(t.Status() & kStatusPlaying, 0) << k.what;
    EXPECT_EQ(t.SeatUser(0), nullptr) << k.what;
    const TableUser* stayed = t.SeatUser(1);
    ASSERT_NE(stayed, nullptr);
    EXPECT_EQ(stayed->score, 40) << "the one who stayed keeps its score";
    EXPECT_EQ(stayed->deposit, 900);
  }
}

TEST_F(Leave, RoomOption4000RefusesLeavingARunningHand) {
  WriteUsers("16384");
  server::ServerConfig cfg;
  cfg.usersPath = PathIn("platform.ini");
  SeatTwoAndDeal(cfg);
  ASSERT_FALSE(HasFatalFailure());
  auto refused = a_->Request(kReqLeaveGame, Body(96, {{0, 5001}}));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->id, server::kReplyLeaveRefused);
  EXPECT_TRUE(refused->body.empty());
  // Still seated and still in the hand.
  EXPECT_EQ(a_->Request(kReqCheckHandRunning, Body(32, {}))->id, server::kReplyHandRunning);
  EXPECT_FALSE(b_->WaitPush(200).has_value()) << "the others were told something";
}

}  // namespace

namespace {

using namespace rulestest;

// A server that stops in the middle of a hand cancels it: its players get a cancelled result
// with no change for anybody before their connections close.
TEST_F(RulesFixture, StoppingTheServerCancelsTheRunningHand) {
  robotDelayMs_ = 5000;
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  ASSERT_TRUE(SkipTo(c, kPushDeal).has_value());
  StopServer();
  auto result = SkipTo(c, kPushResult);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(W(result->body, hr::kCancelled), 1);
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(W(result->body, hr::kScoreChanges + ch), 0);
  EXPECT_TRUE(c.WaitClosed());
}

}  // namespace
