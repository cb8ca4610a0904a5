// Chairs that go quiet or empty: the server's move for a chair whose time ran out (at the
// deadline, or at once on a late hint), a player that drops during a hand, and a chair left
// between hands while another player stays.
#include <gtest/gtest.h>

#include "rules_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using rulestest::Answer;
using rulestest::Body;
using rulestest::EnterBody;
using rulestest::HandPlayer;
using rulestest::TestClient;
using rulestest::W;

constexpr int32_t kAlice = 5001, kBob = 5002;

class Seats : public rulestest::RulesFixture {
 protected:
  // One player at chair 1, robots at 0 and 2, chair 1 the banker; it bids 3 and leads.
  // Returns the deal's turn seconds.
  int LandlordAtChairOne(TestClient& c, HandPlayer& p) {
    FixRandom(1);
    Start();
    EXPECT_TRUE(c.Connect(server_->Port()));
    EXPECT_EQ(c.Request(kReqEnterGame, EnterBody(kAlice, 1))->id, server::kReplyTableInfo);
    c.Request(kReqStart, Body(32, {}), false);
    auto deal = SkipTo(c, kPushDeal);
    EXPECT_TRUE(deal.has_value());
    if (!deal) return 0;
    p.own = 1;
    p.Read(*deal);
    EXPECT_EQ(p.current, 1);
    EXPECT_EQ(c.Request(kReqBid, Body(40, {{5, 3}}))->id, kReplyOk);
    auto landlord = Expect(c, kPushLandlord);
    p.Read(landlord);
    EXPECT_EQ(p.landlord, 1);
    return W(deal->body, rec::deal::kThrowWait);
  }
  // The time-out play of the player's own view of the hand.
  static std::vector<int32_t> TimeOutCards(const HandPlayer& p) {
    autoplay::Turn t;
    t.hand = p.hand.data();
    t.handCount = static_cast<int>(p.hand.size());
    t.last = p.last;
    t.lastChair = p.lastChair;
    t.ownChair = p.own;
    t.landlord = p.landlord;
    int32_t out[20];
    const int k = autoplay::TimeOutPlay(t, out);
    return std::vector<int32_t>(out, out + k);
  }
  static std::vector<int32_t> PlayedCards(const Answer& play) {
    std::vector<int32_t> cards;
    for (int i = 0; i < W(play.body, rec::throwReq::kCount); ++i)
      cards.push_back(W(play.body, rec::throwReq::kCards + i));
    return cards;
  }
  // The trustee notice for the chair follows the server's move.
  void ExpectTrustee(TestClient& c, int chair) {
    auto p = Expect(c, kPushGameMessage);
    EXPECT_EQ(W(p.body, rec::gameMsg::kInner), kInnerTrusteeOn);
    EXPECT_EQ(W(p.body, rec::seatMsg::kChair), chair);
  }
};

// The landlord leads nothing: nothing happens before its deadline, then the server plays the
// time-out play for it and puts it in trustee mode.
TEST_F(Seats, ASilentLeadGetsTheTimeOutPlayAtTheDeadline) {
  TestClient c;
  HandPlayer p;
  const int wait = LandlordAtChairOne(c, p);
  ASSERT_FALSE(HasFatalFailure());
  const auto want = TimeOutCards(p);
  ASSERT_FALSE(want.empty());
  const uint64_t deadline = static_cast<uint64_t>(wait + 2) * 1000 + 3000;  // the default grace
  Advance(deadline - 500);
  EXPECT_FALSE(c.WaitPush(100).has_value()) << "moved before the deadline";
  Advance(1000);
  auto play = Expect(c, kPushThrow);
  EXPECT_EQ(W(play.body, rec::seat::kChair), 1);
  EXPECT_EQ(PlayedCards(play), want);
  ExpectTrustee(c, 1);
}

// A time-out hint once the turn is past its seconds and one more: the server moves for the
// chair at once, as at the deadline.
TEST_F(Seats, ALateHintMovesTheChairAtOnce) {
  TestClient c;
  HandPlayer p;
  const int wait = LandlordAtChairOne(c, p);
  ASSERT_FALSE(HasFatalFailure());
  const auto want = TimeOutCards(p);
  Advance(static_cast<uint64_t>(wait + 1) * 1000 + 500);
  EXPECT_FALSE(c.WaitPush(100).has_value());
  c.Request(kReqGameMessage,
            Body(24, {{0, rulestest::kRoom}, {2, kInnerTimeOutHint}, {4, 4}, {5, 1}}), false);
  auto play = Expect(c, kPushThrow);
  EXPECT_EQ(PlayedCards(play), want);
  ExpectTrustee(c, 1);
}

// A player whose connection drops during a hand: the other player learns it is offline, the
// server plays the chair to the end, and then the chair is freed and a robot takes it. (Bob
// sits after the landlord in turn order, so his chair has plays to make.)
TEST_F(Seats, APlayerThatDropsIsPlayedByTheServerAndRemovedAtTheEnd) {
  FixRandom(0);
  Start();
  TestClient alice;
  auto bob = std::make_unique<TestClient>();
  ASSERT_TRUE(alice.Connect(server_->Port()));
  ASSERT_TRUE(bob->Connect(server_->Port()));
  ASSERT_EQ(alice.Request(kReqEnterGame, EnterBody(kAlice, 0))->id, server::kReplyTableInfo);
  ASSERT_EQ(bob->Request(kReqEnterGame, EnterBody(kBob, 2))->id, server::kReplyTableInfo);
  alice.Request(kReqStart, Body(32, {}), false);
  bob->Request(kReqStart, Body(32, {}), false);
  auto deal = SkipTo(alice, kPushDeal);
  ASSERT_TRUE(deal.has_value());
  ASSERT_TRUE(SkipTo(*bob, kPushDeal).has_value());
  HandPlayer a;
  a.own = 0;
  a.Read(*deal);
  ASSERT_EQ(a.current, 0) << "nothing moves before Alice bids";
  bob.reset();
  auto offline = Expect(alice, kPushOffline);
  ASSERT_EQ(offline.body.size(), 4u);
  EXPECT_EQ(W(offline.body, rec::kUserOnly), kBob);
  PlayOut(alice, a);
  ASSERT_FALSE(HasFatalFailure());
  int bobPlays = 0;
  for (const Answer& play : a.plays) bobPlays += W(play.body, rec::seat::kChair) == 2 ? 1 : 0;
  EXPECT_GT(bobPlays, 0) << "the server played Bob's chair";
  auto left = Expect(alice, kPushPlayerLeft);
  EXPECT_EQ(W(left.body, rec::left::kUser), kBob);
  EXPECT_EQ(W(left.body, rec::left::kChair), 2);
  auto robot = Expect(alice, kPushPlayerEnter);
  EXPECT_EQ(W(robot.body, rec::user::kChair), 2);
  EXPECT_NE(W(robot.body, rec::user::kUser), kBob);
}

// A player that leaves between hands, by request or by closing: the one that stays learns it
// and gets a robot in the chair, ready, so that it can start again.
TEST_F(Seats, AChairLeftBetweenHandsGoesToARobot) {
  Start();
  TestClient alice;
  ASSERT_TRUE(alice.Connect(server_->Port()));
  ASSERT_EQ(alice.Request(kReqEnterGame, EnterBody(kAlice, 0))->id, server::kReplyTableInfo);
  for (int i = 0; i < 4; ++i) alice.WaitPush(200);  // the robots and their ready marks
  for (bool close : {false, true}) {
    auto bob = std::make_unique<TestClient>();
    ASSERT_TRUE(bob->Connect(server_->Port()));
    ASSERT_EQ(bob->Request(kReqEnterGame, EnterBody(kBob, 1))->id, server::kReplyTableInfo);
    auto robotGone = Expect(alice, kPushPlayerLeft);
    EXPECT_EQ(W(robotGone.body, rec::left::kChair), 1);
    EXPECT_EQ(W(Expect(alice, kPushPlayerEnter).body, rec::user::kUser), kBob);
    if (close) {
      bob.reset();
    } else {
      ASSERT_EQ(bob->Request(kReqLeaveGame, Body(96, {{0, kBob}}))->id, kReplyOk);
    }
    auto left = Expect(alice, kPushPlayerLeft);
    ASSERT_EQ(left.body.size(), 36u);
    EXPECT_EQ(W(left.body, rec::left::kUser), kBob) << (close ? "closed" : "left");
    EXPECT_EQ(W(left.body, rec::left::kChair), 1);
    EXPECT_EQ(W(left.body, rec::left::kTable), 0) << "the table";
    auto robot = Expect(alice, kPushPlayerEnter);
    EXPECT_EQ(W(robot.body, rec::user::kChair), 1);
    auto ready = Expect(alice, kPushReady);
    EXPECT_EQ(W(ready.body, rec::seat::kChair), 1);
  }
  alice.Request(kReqStart, Body(32, {}), false);
  EXPECT_TRUE(SkipTo(alice, kPushDeal).has_value()) << "the hand starts with the robots";
}

// A room that starts by itself: a full table is made ready after the pause and dealt, without
// a start request; after the hand the next one starts the same way.
TEST_F(Seats, AutoStartDealsAFullTableAfterItsPause) {
  server::ServerConfig cfg;
  cfg.autoStart = true;
  cfg.autoStartDelayMs = 2000;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(kAlice, 1))->id, server::kReplyTableInfo);
  for (int i = 0; i < 4; ++i) c.WaitPush(200);  // the robots and their ready marks
  Advance(1500);
  EXPECT_FALSE(c.WaitPush(100).has_value()) << "started before the pause ended";
  Advance(1000);
  auto ready = Expect(c, kPushReady);
  EXPECT_EQ(W(ready.body, rec::seat::kChair), 1);
  auto deal = Expect(c, kPushDeal);
  HandPlayer p;
  p.own = 1;
  p.Read(deal);
  PlayOut(c, p);
  ASSERT_FALSE(HasFatalFailure());
  // The result pause, the robots' ready marks, the start pause: the next deal comes unasked.
  EXPECT_TRUE(SkipTo(c, kPushDeal, 10, 500).has_value() || [&] {
    for (int i = 0; i < 8; ++i) {
      Advance(1000);
      if (SkipTo(c, kPushDeal, 10, 200)) return true;
    }
    return false;
  }());
}

// MaxHands: once the table has played that many hands, a start deals no more.
TEST_F(Seats, NoHandBeyondMaxHands) {
  server::ServerConfig cfg;
  cfg.maxHands = 1;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(kAlice, 1))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  auto deal = SkipTo(c, kPushDeal);
  ASSERT_TRUE(deal.has_value());
  HandPlayer p;
  p.own = 1;
  p.Read(*deal);
  PlayOut(c, p);
  ASSERT_FALSE(HasFatalFailure());
  c.Request(kReqStart, Body(32, {}), false);
  for (int i = 0; i < 6; ++i) {
    Advance(1000);
    for (auto push = c.WaitPush(100); push; push = c.WaitPush(100))
      ASSERT_NE(push->id, kPushDeal) << "a second hand was dealt";
  }
}

// A silent chair in the auction: at the deadline the server declines for it in either style
// (give up; no call) and puts it in trustee mode.
TEST_F(Seats, ASilentBidderDeclinesAtTheDeadline) {
  struct Style {
    int kind;
    uint32_t push;
    size_t flagWord;  // the decline flag in the push
  };
  FixRandom(1);  // chair 1 deals first
  for (const Style& st :
       {Style{0, kPushBid, rec::bid::kGiveUp}, Style{1, kPushCallRob, rec::callRob::kFlags}}) {
    SCOPED_TRACE(st.kind == 0 ? "points" : "call and rob");
    server::ServerConfig cfg;
    cfg.auctionKind = st.kind;
    Start(cfg);
    TestClient c;
    ASSERT_TRUE(c.Connect(server_->Port()));
    ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(kAlice, 1))->id, server::kReplyTableInfo);
    c.Request(kReqStart, Body(32, {}), false);
    auto deal = SkipTo(c, kPushDeal);
    ASSERT_TRUE(deal.has_value());
    ASSERT_EQ(W(deal->body, rec::deal::kCurrentChair), 1);
    const uint64_t deadline =
        static_cast<uint64_t>(W(deal->body, rec::deal::kThrowWait) + 2) * 1000 + 3000;
    Advance(deadline - 500);
    EXPECT_FALSE(c.WaitPush(100).has_value()) << "moved before the deadline";
    Advance(1000);
    auto declined = Expect(c, st.push);
    EXPECT_EQ(W(declined.body, rec::callRob::kChair), 1);
    EXPECT_EQ(W(declined.body, st.flagWord), 1);
    ExpectTrustee(c, 1);
  }
}

}  // namespace
