// Three scripted players at one table, no robots: every move is the test's, so each refusal can
// be checked to change nothing, and whole hands can be compared push by push across the three
// connections.
#include <gtest/gtest.h>

#include <cstddef>

#include "rules_fixture.h"
#include "table/card_functions.h"
#include "table/landlord_game_data.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using rulestest::Answer;
using rulestest::Body;
using rulestest::HandPlayer;
using rulestest::TestClient;
using rulestest::ThrowBody;
using rulestest::W;

constexpr int32_t kUser0 = 5001;

class Trio : public rulestest::RulesFixture {
 protected:
  // Three players at chairs 0..2; every draw of the table is 0, so chair 0 is the banker and the
  // deck stays in order (chair c holds c, c + 3, ..., the bottom cards are 51..53).
  void SeatThree(server::ServerConfig cfg = {}) {
    cfg.robots = false;
    FixRandom(0);
    Start(cfg);
    for (int c = 0; c < 3; ++c) {
      ASSERT_TRUE(client[c].Connect(server_->Port()));
      ASSERT_EQ(client[c].Request(kReqEnterGame, rulestest::EnterBody(kUser0 + c, c))->id,
                server::kReplyTableInfo);
      player[c].own = c;
    }
    for (int c = 0; c < 3; ++c) client[c].Request(kReqStart, Body(32, {}), false);
    for (int c = 0; c < 3; ++c) {
      auto deal = SkipTo(client[c], kPushDeal);
      ASSERT_TRUE(deal.has_value()) << "chair " << c;
      player[c].Read(*deal);
    }
    ASSERT_EQ(player[0].current, 0);
  }

  // The table as chair 0 sees it (kReqTableState): cards, turn, standing play, flags.
  std::vector<uint8_t> View() {
    auto a = client[0].Request(kReqTableState, Body(32, {}));
    return a ? a->body : std::vector<uint8_t>{};
  }

  // A move the server must refuse: the code, no push to anybody, the table unchanged.
  void Refused(const char* what, int from, uint32_t id, const std::vector<uint8_t>& body,
               uint32_t code) {
    const auto before = View();
    ASSERT_EQ(before.size(), 3412u);
    auto a = client[from].Request(id, body);
    ASSERT_TRUE(a.has_value()) << what;
    EXPECT_EQ(a->id, code) << what;
    for (int c = 0; c < 3; ++c) {
      auto p = client[c].WaitPush(30);
      EXPECT_FALSE(p.has_value()) << what << ": chair " << c << " got " << p->id;
    }
    EXPECT_EQ(View(), before) << what << ": the table changed";
  }

  // The next push of every connection: the same id and body for all three; read into each view.
  Answer SamePush() {
    std::optional<Answer> first;
    for (int c = 0; c < 3; ++c) {
      auto p = conn[c]->WaitPush();
      EXPECT_TRUE(p.has_value()) << "chair " << c;
      if (!p) return {};
      if (!first) {
        first = p;
      } else {
        EXPECT_EQ(p->id, first->id) << "chair " << c;
        EXPECT_EQ(p->body, first->body) << "push " << p->id << " to chair " << c;
      }
      player[c].Read(*p);
    }
    return *first;
  }

  // Plays the hand out (bidding 3 first if the auction still runs) by the time-out rule of each
  // chair, checking the chair fields of every play and pass, until the result.
  void PlayOut() {
    for (int step = 0; step < 200 && !player[0].over; ++step) {
      const int c = player[0].current;
      ASSERT_GE(c, 0);
      ASSERT_LE(c, 2);
      ASSERT_TRUE(player[c].Move(*conn[c])) << "chair " << c << " has no move";
      const Answer p = SamePush();
      if (p.id == kPushBid || p.id == kPushLandlord) continue;  // bids, when the auction still runs
      if (p.id == kPushThrow) {
        EXPECT_GE(W(p.body, rec::throwReq::kCount), 1);
        EXPECT_LE(W(p.body, rec::throwReq::kCount), 20);
        EXPECT_EQ(W(p.body, rec::seat::kChair), c);
        EXPECT_TRUE(W(p.body, rec::thrown::kNext) >= 0 && W(p.body, rec::thrown::kNext) <= 2)
            << "next chair";
        if (player[c].hand.empty()) SamePush();  // the result follows the last card
      } else {
        ASSERT_EQ(p.id, kPushPass);
        EXPECT_EQ(W(p.body, rec::pass::kChair), c);
        for (size_t w : {rec::pass::kNext, rec::pass::kStanding})
          EXPECT_TRUE(W(p.body, w) >= 0 && W(p.body, w) <= 2) << w;
      }
    }
    ASSERT_TRUE(player[0].over);
  }

  std::vector<uint8_t> Bid(int giveUp, int points, int forgedChair = 0) {
    return Body(40, {{3, forgedChair}, {4, giveUp}, {5, points}});
  }
  std::vector<uint8_t> CallRob(size_t flagWord) { return Body(48, {{flagWord, 1}}); }

  void RedealsThenStandoff(int auctionKind);

  TestClient client[3];
  // The connection of each chair: the client's own unless a test gave the chair another.
  TestClient* conn[3] = {&client[0], &client[1], &client[2]};
  HandPlayer player[3];
};

// Points auction and play: every refused move (out of turn, naming another chair, not above
// the running bid, a forged strength on a weaker card ...) leaves everything as it was; then the
// hand runs to its result with the same pushes on every connection.
TEST_F(Trio, RefusedMovesChangeNothingAndTheHandRunsOn) {
  SeatThree();
  ASSERT_FALSE(HasFatalFailure());
  // Chair 0 bids first, then 2, then 1 (turn order c + 2).
  Refused("bid out of turn naming the current chair", 2, kReqBid, Bid(0, 3, 0), kReplyFailed);
  Refused("play during the auction", 0, kReqThrow, ThrowBody({0}), kReplyFailed);
  Refused("pass during the auction", 0, kReqPass, Body(56, {}), kReplyFailed);
  Refused("call in a points auction", 0, kReqCallRob, CallRob(5), kReplyFailed);
  const auto auctionView = View();
  ASSERT_EQ(client[0].Request(kReqBid, Bid(0, 2))->id, kReplyOk);
  Answer bid = SamePush();
  EXPECT_NE(View(), auctionView) << "the view shows an accepted move";
  ASSERT_EQ(bid.id, kPushBid);
  EXPECT_EQ(W(bid.body, rec::bid::kChair), 0);
  EXPECT_EQ(W(bid.body, rec::bid::kGiveUp), 0);
  EXPECT_EQ(W(bid.body, rec::bid::kPoints), 2);
  Refused("bid equal to the running bid", 2, kReqBid, Bid(0, 2), kReplyFailed);
  Refused("bid below the running bid", 2, kReqBid, Bid(0, 1), kReplyFailed);
  Refused("bid of chair 1 out of turn", 1, kReqBid, Bid(0, 3, 2), kReplyFailed);
  ASSERT_EQ(client[2].Request(kReqBid, Bid(1, 0))->id, kReplyOk);
  EXPECT_EQ(SamePush().id, kPushBid);
  ASSERT_EQ(client[1].Request(kReqBid, Bid(1, 0))->id, kReplyOk);
  Answer landlord = SamePush();
  ASSERT_EQ(landlord.id, kPushLandlord);
  EXPECT_EQ(W(landlord.body, rec::landlord::kLandlord), 0);
  EXPECT_EQ(W(landlord.body, rec::landlord::kBid), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(W(landlord.body, rec::landlord::kBottom + i), 51 + i);
  EXPECT_EQ(W(landlord.body, rec::landlord::kLastChair), 1)
      << "the last bid travels in the landlord push";
  EXPECT_EQ(W(landlord.body, rec::landlord::kLastGiveUp), 1);
  ASSERT_EQ(player[0].hand.size(), 20u);

  Refused("pass on a free lead", 0, kReqPass, Body(56, {}), kReplyFailed);
  Refused(
      "play out of turn naming the current chair", 2, kReqThrow,
      [] {
        auto b = ThrowBody({2});
        NbxStore32(b.data() + 12, 0);
        return b;
      }(),
      kReplyFailed);
  Refused("card of another chair", 0, kReqThrow, ThrowBody({1}), kReplyFailed);
  Refused("no card in a counted slot", 0, kReqThrow, ThrowBody({0, -1}), kReplyBadParameter);
  Refused("bid during the play", 0, kReqBid, Bid(0, 3), kReplyFailed);
  Refused("call during the play", 0, kReqCallRob, CallRob(5), kReplyFailed);
  // The landlord leads a single; the next chair answers with a lower single that claims to be
  // unbeatable: the server reads the card itself.
  auto rank = [](int32_t card) { return CardRank(card); };
  int32_t lead = 0;  // chair 0's strongest plain single
  for (int32_t card : player[0].hand)
    if (card < 52 && rank(card) > rank(lead)) lead = card;
  int32_t weaker = -1;
  for (int32_t card : player[2].hand)
    if (rank(card) < rank(lead)) weaker = card;
  ASSERT_GE(weaker, 0);
  ASSERT_EQ(client[0].Request(kReqThrow, ThrowBody({lead}))->id, kReplyOk);
  EXPECT_EQ(SamePush().id, kPushThrow);
  std::vector<uint8_t> forged = ThrowBody({weaker}, CT_SINGLE);
  NbxStore32(forged.data() + 52, 0x3F0176F);
  NbxStore32(forged.data() + 56, 99999);
  Refused("a weaker single with a forged strength", 2, kReqThrow, forged, kReplyFailed);
  Refused("pass out of turn", 1, kReqPass, Body(56, {}), kReplyFailed);
  ASSERT_EQ(client[2].Request(kReqPass, Body(56, {}))->id, kReplyOk);
  Answer pass = SamePush();
  EXPECT_EQ(W(pass.body, rec::pass::kChair), 2);
  EXPECT_EQ(W(pass.body, rec::pass::kNext), 1);
  EXPECT_EQ(W(pass.body, rec::pass::kNewRound), 0);
  EXPECT_EQ(W(pass.body, rec::pass::kStanding), 0) << "chair 0's play still stands";

  PlayOut();
  ASSERT_FALSE(HasFatalFailure());
  const auto& r = player[0].result;
  EXPECT_EQ(W(r, hr::kCancelled), 0);
  int64_t sum = 0;
  for (int c = 0; c < 3; ++c) sum += W(r, hr::kScoreChanges + c);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(W(r, hr::kScoreChanges + 1), W(r, hr::kScoreChanges + 2));
  EXPECT_EQ(W(r, hr::kScoreChanges + 0) % 2, 0) << "the landlord wins or pays both farmers";
}

// Three declines deal again, twice, naming the last decliner; the third time is a standoff:
// nobody's score moves and every hand is shown. The same in both auction styles.
void Trio::RedealsThenStandoff(int kind) {
  const uint32_t declineId = kind == 0 ? kReqBid : kReqCallRob;
  const std::vector<uint8_t> decline = kind == 0 ? Bid(1, 0) : CallRob(4);
  const uint32_t declinePush = kind == 0 ? kPushBid : kPushCallRob;
  server::ServerConfig cfg;
  cfg.auctionKind = kind;
  SeatThree(cfg);
  ASSERT_FALSE(HasFatalFailure());
  for (int deal = 0; deal < 3; ++deal) {
    // Chairs 0, 2, 1 decline; the last one gets no push of its own.
    ASSERT_EQ(client[0].Request(declineId, decline)->id, kReplyOk) << deal;
    EXPECT_EQ(SamePush().id, declinePush);
    ASSERT_EQ(client[2].Request(declineId, decline)->id, kReplyOk);
    EXPECT_EQ(SamePush().id, declinePush);
    ASSERT_EQ(client[1].Request(declineId, decline)->id, kReplyOk);
    if (deal < 2) {
      for (int c = 0; c < 3; ++c) {
        auto again = client[c].WaitPush();
        ASSERT_TRUE(again.has_value());
        ASSERT_EQ(again->id, kPushDeal) << "deal " << deal;
        EXPECT_EQ(W(again->body, rec::deal::kRedeal), 1) << "a redeal";
        EXPECT_EQ(W(again->body, rec::deal::kDecliner), 1) << "the last decliner";
        EXPECT_EQ(W(again->body, rec::deal::kAuctionKind), kind);
        for (int i = 0; i < 17; ++i)
          EXPECT_EQ(W(again->body, rec::deal::kCards + i) % 3, c) << "own cards";
        player[c].Read(*again);
      }
      continue;
    }
    Answer result = SamePush();
    ASSERT_EQ(result.id, kPushResult);
    EXPECT_EQ(W(result.body, hr::kCancelled), 1);
    EXPECT_EQ(W(result.body, hr::kCancelWinner), 1);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(W(result.body, hr::kScoreChanges + c), 0);
      EXPECT_EQ(W(result.body, hr::kHandCounts + c), 17);
      for (int i = 0; i < 17; ++i) EXPECT_EQ(W(result.body, hr::kHands + 20 * c + i) % 3, c);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(W(result.body, hr::kBottom + i), 51 + i);
  }
}

TEST_F(Trio, TwoRedealsThenAStandoffOnPoints) {
  RedealsThenStandoff(0);
}

TEST_F(Trio, TwoRedealsThenAStandoffOnCallAndRob) {
  RedealsThenStandoff(1);
}

// Call and rob: a call, a rob, a declined rob and the caller's rob-back make the caller the
// landlord at 12; moves of the wrong phase, the wrong chair or with two flags are refused.
TEST_F(Trio, CallRobAndRobBack) {
  server::ServerConfig cfg;
  cfg.auctionKind = 1;
  SeatThree(cfg);
  ASSERT_FALSE(HasFatalFailure());
  // Body words 4..7: no call, call, no rob, rob. Push words 3..6 the same flags.
  Refused("rob in the call phase", 0, kReqCallRob, CallRob(7), kReplyFailed);
  Refused("call out of turn", 2, kReqCallRob, CallRob(5), kReplyFailed);
  Refused("a points bid in a call-and-rob room", 0, kReqBid, Bid(0, 1), kReplyFailed);
  Refused("two flags at once", 0, kReqCallRob, Body(48, {{5, 1}, {7, 1}}), kReplyBadParameter);
  ASSERT_EQ(client[0].Request(kReqCallRob, CallRob(5))->id, kReplyOk);
  Answer call = SamePush();
  ASSERT_EQ(call.id, kPushCallRob);
  EXPECT_EQ(W(call.body, rec::callRob::kChair), 0);
  EXPECT_EQ(W(call.body, rec::callRob::kNext), 2) << "the next chair";
  EXPECT_EQ(W(call.body, rec::callRob::kFlags + 1), 1);
  Refused("call in the rob phase", 2, kReqCallRob, CallRob(5), kReplyFailed);
  Refused("no call in the rob phase", 2, kReqCallRob, CallRob(4), kReplyFailed);
  Refused("rob out of turn", 1, kReqCallRob, CallRob(7), kReplyFailed);
  ASSERT_EQ(client[2].Request(kReqCallRob, CallRob(7))->id, kReplyOk);
  Answer rob = SamePush();
  EXPECT_EQ(W(rob.body, rec::callRob::kChair), 2);
  EXPECT_EQ(W(rob.body, rec::callRob::kNext), 1);
  EXPECT_EQ(W(rob.body, rec::callRob::kFlags + 3), 1);
  ASSERT_EQ(client[1].Request(kReqCallRob, CallRob(6))->id, kReplyOk);
  Answer noRob = SamePush();
  EXPECT_EQ(W(noRob.body, rec::callRob::kNext), 0) << "the caller may rob back";
  EXPECT_EQ(W(noRob.body, rec::callRob::kFlags + 2), 1);
  ASSERT_EQ(client[0].Request(kReqCallRob, CallRob(7))->id, kReplyOk);
  Answer end = SamePush();
  ASSERT_EQ(end.id, kPushCallRobEnd);
  EXPECT_EQ(W(end.body, rec::callRobEnd::kLandlord), 0);
  EXPECT_EQ(W(end.body, rec::callRobEnd::kMultiple), 12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(W(end.body, rec::callRobEnd::kBottom + i), 51 + i);
  EXPECT_EQ(W(end.body, rec::callRobEnd::kLastChair), 0);
  EXPECT_EQ(W(end.body, rec::callRobEnd::kLastFlags + 3), 1) << "the last move was a rob";
  for (int c = 0; c < 3; ++c) {
    player[c].landlord = 0;
    player[c].current = 0;
  }
  for (int i = 0; i < 3; ++i) player[0].hand.push_back(51 + i);

  PlayOut();
  ASSERT_FALSE(HasFatalFailure());
  const auto& r = player[0].result;
  int64_t sum = 0;
  for (int c = 0; c < 3; ++c) sum += W(r, hr::kScoreChanges + c);
  EXPECT_EQ(sum, 0);
  EXPECT_NE(W(r, hr::kScoreChanges), 0);
  EXPECT_EQ(W(r, hr::kScoreChanges) % 24, 0) << "twice the unit, which carries the multiple 12";
}

// A player that drops before the auction stays marked offline in the table through a redeal
// (the table's reset clears the chair marks), and the server declines for it.
TEST_F(Trio, AnOfflineChairStaysMarkedThroughARedeal) {
  SeatThree();
  ASSERT_FALSE(HasFatalFailure());
  client[1].Close();
  for (int c : {0, 2})
    EXPECT_EQ(W(Expect(client[c], kPushOffline).body, rec::kUserOnly), kUser0 + 1);
  auto chairStatus = [&](int chair) {
    const auto v = View();
    const size_t at = offsetof(LandlordGameData, table) + offsetof(TableState, chairStatus);
    return W(v, at / 4 + static_cast<size_t>(chair));
  };
  EXPECT_NE(chairStatus(1) & kChairAutoPlay, 0);
  for (int c : {0, 2}) {
    ASSERT_EQ(client[c].Request(kReqBid, Bid(1, 0))->id, kReplyOk);
    for (int to : {0, 2}) EXPECT_EQ(Expect(client[to], kPushBid).id, kPushBid);
  }
  // The server declines for the offline chair: a redeal.
  for (int c : {0, 2}) {
    auto again = SkipTo(client[c], kPushDeal, 3);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(W(again->body, rec::deal::kDecliner), 1);
  }
  EXPECT_NE(chairStatus(1) & kChairAutoPlay, 0) << "the offline mark was lost in the redeal";
}

// A player that drops and comes back during the hand: the others learn both, the chair view
// it gets shows its own cards, it plays the hand out on the new connection, and it keeps its
// chair for the next hand.
TEST_F(Trio, APlayerThatComesBackPlaysOnAndKeepsItsChair) {
  SeatThree();
  ASSERT_FALSE(HasFatalFailure());
  client[1].Close();
  for (int c : {0, 2})
    EXPECT_EQ(W(Expect(client[c], kPushOffline).body, rec::kUserOnly), kUser0 + 1);
  TestClient back;
  ASSERT_TRUE(back.Connect(server_->Port()));
  std::optional<Answer> view;
  for (int i = 0; i < 50; ++i) {  // the server may see the close a loop turn later
    view = back.Request(kReqEnterGame, rulestest::EnterBody(kUser0 + 1, 1));
    ASSERT_TRUE(view.has_value());
    if (view->id != server::kReplyExists) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(view->id, server::kReplyChairView);
  ASSERT_EQ(view->body.size(), 3412u);
  conn[1] = &back;
  back.Request(kReqGameMessage, Body(20, {{0, rulestest::kRoom}, {2, kInnerBack}}), false);
  Answer comeBack = SamePush();
  EXPECT_EQ(comeBack.id, kPushGameMessage);
  EXPECT_EQ(W(comeBack.body, rec::gameMsg::kInner), kInnerComeBack);
  EXPECT_EQ(W(comeBack.body, rec::seatMsg::kChair), 1);
  PlayOut();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(W(player[0].result, hr::kCancelled), 0);
  for (TestClient* c : conn) {
    auto p = c->WaitPush(100);
    EXPECT_FALSE(p.has_value()) << "after the result: " << p->id;
  }
  for (TestClient* c : conn) c->Request(kReqStart, Body(32, {}), false);
  Advance(1500);  // the pause after a result
  for (TestClient* c : conn) EXPECT_TRUE(SkipTo(*c, kPushDeal, 6).has_value());
}

// A redeal is the same hand: at a limit of one hand per player and per table, three declines
// deal again instead of ending with a hand-limit notice.
TEST_F(Trio, ARedealCountsNoHandAgainstTheLimits) {
  server::ServerConfig cfg;
  cfg.game.maximumHandsPerUser = 1;
  cfg.game.maximumHands = 1;
  SeatThree(cfg);
  ASSERT_FALSE(HasFatalFailure());
  for (int c : {0, 2, 1}) ASSERT_EQ(client[c].Request(kReqBid, Bid(1, 0))->id, kReplyOk);
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(SkipTo(client[c], kPushDeal, 3).has_value()) << "chair " << c << ": no redeal";
  }
}

}  // namespace
