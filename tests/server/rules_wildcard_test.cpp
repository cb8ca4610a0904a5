// Wildcard hands through the protocol: the deal names the wildcard rank, the landlord's first
// move waits for the client's reveal, and the substitution of every play is the server's own
// reading whatever the client sent.
#include <algorithm>
#include <random>
#include <set>

#include "rules_fixture.h"

using namespace nbx::ids;
namespace rec = nbx::rec;

namespace {

using namespace rulestest;

// Face f of suit s (face 0 the 2, face 1 the 3 ... face 12 the ace).
constexpr int32_t C(int suit, int face) {
  return suit * 13 + face;
}

class Wildcard : public RulesFixture {
 protected:
  void SetUp() override {
    WriteTableSettings("[RazzMode]\n1025=1\n");
    // Banker chair 1, wildcard rank 1 (the four 3s).
    FixRandom(1);
  }
  static bool IsWild(int32_t card) { return card >= 0 && card < 52 && card % 13 == 1; }
};

// Whole wildcard hands of one human and two robots from shuffled decks: every card once,
// zero-sum scores, and a substitution only where the play holds wildcards.
TEST_F(Wildcard, HandsRunToTheEndWithTheServersSubstitution) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 8; ++i) {
    std::array<int32_t, 54> d;
    for (int k = 0; k < 54; ++k) d[k] = k;
    std::shuffle(d.begin(), d.end(), rng);
    decks_.push_back(d);
  }
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  int played = 0, withWild = 0;
  for (int hand = 0; hand < 8; ++hand) {
    c.Request(kReqStart, Body(32, {}), false);
    HandPlayer p;
    p.own = 0;
    p.bid = hand % 2 == 0 ? 3 : 0;
    PlayOut(c, p);
    ASSERT_FALSE(HasFatalFailure()) << "hand " << hand;
    EXPECT_EQ(p.razzWord, 0x10 | 1) << "the deal names wildcard mode and rank";
    if (W(p.result, hr::kCancelled) == 1) continue;
    ++played;
    std::multiset<int32_t> cards(p.played.begin(), p.played.end());
    int64_t sum = 0;
    for (int ch = 0; ch < 3; ++ch) {
      sum += W(p.result, hr::kScoreChanges + ch);
      const int n = W(p.result, hr::kHandCounts + ch);
      for (int i = 0; i < n && i < 20; ++i) cards.insert(W(p.result, hr::kHands + 20 * ch + i));
    }
    EXPECT_EQ(sum, 0) << "hand " << hand;
    EXPECT_EQ(cards.size(), 54u) << "hand " << hand;
    EXPECT_EQ(std::set<int32_t>(cards.begin(), cards.end()).size(), cards.size());
    for (const Answer& a : p.plays) {
      const int n = W(a.body, rec::throwReq::kCount);
      int wild = 0;
      for (int i = 0; i < n; ++i) wild += IsWild(W(a.body, rec::throwReq::kCards + i));
      int subs = 0;
      for (int i = 0; i < 4; ++i) {
        const int32_t s = W(a.body, rec::throwReq::kRazz + i);
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 15);
        subs += s != 0;
      }
      EXPECT_LE(subs, wild) << "a substitution without wildcards in the play";
      withWild += wild > 0;
    }
  }
  EXPECT_GT(played, 0);
  EXPECT_GT(withWild, 0) << "no play used a wildcard; the decks prove nothing";
}

// A run of one natural card and four wildcards, sent with a forged substitution: the broadcast
// and the table's record carry the server's reading, and the packed record keeps all four
// values (the fourth at bits 16-19).
TEST_F(Wildcard, SubstitutionIsTheServersReadingWithAllFourValues) {
  decks_ = {
      DeckOf({std::vector<int32_t>{}, {C(0, 1), C(1, 1), C(2, 1), C(3, 1), C(0, 8)}, {}}, {})};
  robotDelayMs_ = 5000;  // robots wait for the clock, so the table stays as the play left it
  Start();
  auto c = std::make_unique<TestClient>();
  ASSERT_TRUE(c->Connect(server_->Port()));
  ASSERT_EQ(c->Request(kReqEnterGame, EnterBody(5001, 1))->id, server::kReplyTableInfo);
  c->Request(kReqStart, Body(32, {}), false);
  auto deal = SkipTo(*c, kPushDeal);
  ASSERT_TRUE(deal.has_value());
  ASSERT_EQ(W(deal->body, rec::deal::kCurrentChair), 1) << "the human bids first";
  ASSERT_EQ(c->Request(kReqBid, Body(40, {{5, 3}}))->id, kReplyOk);
  ASSERT_EQ(W(Expect(*c, kPushLandlord).body, rec::landlord::kLandlord), 1);
  const std::vector<int32_t> run = {C(0, 8), C(0, 1), C(1, 1), C(2, 1), C(3, 1)};
  ASSERT_EQ(c->Request(kReqThrow, ThrowBody(run, CT_STRAIGHT, {15, 15, 15, 15}))->id, kReplyOk);
  auto play = Expect(*c, kPushThrow);
  EXPECT_EQ(W(play.body, rec::throwReq::kType), CT_STRAIGHT);
  EXPECT_EQ(W(play.body, rec::throwReq::kCount), 5);
  std::array<int32_t, 4> subs;
  std::vector<int32_t> ranks = {8};  // the 10
  for (int i = 0; i < 4; ++i) {
    subs[i] = W(play.body, rec::throwReq::kRazz + i);
    ranks.push_back(subs[i]);
  }
  std::sort(ranks.begin(), ranks.end());
  for (size_t i = 1; i < ranks.size(); ++i)
    EXPECT_EQ(ranks[i], ranks[i - 1] + 1) << "the wildcards do not make the run";
  EXPECT_LE(ranks.back(), 12) << "a run ends at the ace";
  EXPECT_NE(subs[3], 0);
  // The chair view of a player coming back carries the packed substitution.
  c.reset();
  TestClient again;
  ASSERT_TRUE(again.Connect(server_->Port()));
  const std::optional<Answer> view = servertest::EnterAfterDrop(again, 5001, 1);
  ASSERT_TRUE(view.has_value());
  ASSERT_EQ(view->id, server::kReplyChairView);
  EXPECT_EQ(W(view->body, offsetof(LandlordGameData, table.razzPacked) / 4),
            subs[0] | subs[1] << 4 | subs[2] << 8 | subs[3] << 16);
}

// The landlord's first move waits for the client's reveal of the wildcard rank.
TEST_F(Wildcard, TheLandlordsFirstMoveWaitsForTheReveal) {
  // The banker robot holds two bombs and the jokers: it bids 3 at once.
  decks_ = {
      DeckOf({std::vector<int32_t>{},
              {52, 53, C(0, 0), C(1, 0), C(2, 0), C(3, 0), C(0, 12), C(1, 12), C(2, 12), C(3, 12)},
              {}},
             {})};
  razzRevealMs_ = 3000;
  Start();
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  ASSERT_TRUE(SkipTo(c, kPushDeal).has_value());
  auto landlord = Expect(c, kPushLandlord);
  ASSERT_EQ(W(landlord.body, rec::landlord::kLandlord), 1);
  Advance(2900);
  EXPECT_FALSE(c.WaitPush(200).has_value()) << "a play during the reveal";
  Advance(200);
  auto play = c.WaitPush();
  ASSERT_TRUE(play.has_value());
  EXPECT_EQ(play->id, kPushThrow);
  EXPECT_EQ(W(play->body, rec::seat::kChair), 1);
}

}  // namespace
