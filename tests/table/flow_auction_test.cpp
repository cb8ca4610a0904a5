/*
 * Plays out the landlord auction, from the opening bid to the landlord picking up the bottom
 * cards. The banker is set first and opens; the turn then runs downwards through the chairs (0, 2,
 * 1), and OnBid tells by its result whether a bid was accepted and through its second argument
 * whether the auction is over. The winner is stored as the new banker, which OnLandlordSet then
 * uses to hand out the bottom cards and start play. Table options switch between highest and
 * lowest offer and decide whether the auction closes once everybody has spoken.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model_fixture.h"
#include "table/landlord_table.h"

namespace {

using modeltest::DealtTable;
using modeltest::MakeUser;
using modeltest::SettingsFolder;

struct Bid {
  int chair, gaveUp, points;
};

// Opens the auction at a chosen banker and plays the bids; returns each OnBid result.
std::vector<int> RunBids(LandlordTable& t, int banker, const std::vector<Bid>& bids,
                         int* finished) {
  // The banker has to be in place before StartAuction, since that chair makes the first bid.
  t.SetBanker(banker);
  t.StartAuction();
  std::vector<int> results;
  for (const Bid& b : bids) {
    BidRequest r;
    r.w[BidRequest::kChair] = b.chair;
    r.w[BidRequest::kGiveUp] = b.gaveUp;
    r.w[BidRequest::kPoints] = b.points;
    *finished = 0;
    results.push_back(t.OnBid(r, finished));
  }
  return results;
}

TEST(FlowAuction, HighestBidStyle) {
  struct Case {
    const char* what;
    int banker;
    std::vector<Bid> bids;
    int finished, landlord, running;
  } cases[] = {
      {"first bid of 3 ends at once", 1, {{1, 0, 3}}, 1, 1, 3},
      {"1, pass, 2", 0, {{0, 0, 1}, {2, 1, 0}, {1, 0, 2}}, 1, 1, 2},
      {"three passes", 2, {{2, 1, 0}, {1, 1, 0}, {0, 1, 0}}, 1, 2, 1},
      {"2, 2, 1: the later equal offer", 0, {{0, 0, 2}, {2, 0, 2}, {1, 0, 1}}, 1, 2, 2},
      {"not everybody has spoken", 0, {{0, 0, 1}, {2, 0, 2}}, 0, 0, 2},
  };
  // An accepted bid need not raise the running one: after 2, the offers 2 and 1 are taken too, and
  // the later 2 wins. When all three pass, the opener becomes landlord at 1 point.
  for (const Case& c : cases) {
    SettingsFolder folder;
    DealtTable d;
    int finished = 0;
    const std::vector<int> results = RunBids(d.table, c.banker, c.bids, &finished);
    for (int r : results) EXPECT_EQ(r, 1) << c.what;
    EXPECT_EQ(finished, c.finished) << c.what;
    EXPECT_EQ(d.table.Banker(), c.landlord) << c.what;
    EXPECT_EQ(d.table.RunningBid(), c.running) << c.what;
    EXPECT_EQ(d.table.BidCount(), static_cast<int>(c.bids.size())) << c.what;
  }
}

TEST(FlowAuction, RefusedBidsChangeNothing) {
  struct Case {
    const char* what;
    Bid bid;
    bool auctionOver;
  } cases[] = {
      {"0 points", {0, 0, 0}, false},    {"4 points", {0, 0, 4}, false},
      {"chair 3", {3, 0, 1}, false},     {"chair -1", {-1, 1, 0}, false},
      {"out of turn", {1, 0, 2}, false}, {"after the auction", {0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    SettingsFolder folder;
    DealtTable d;
    d.table.SetBanker(0);
    d.table.StartAuction();
    // The bid itself is valid and in turn, so the missing auction status is the only ground for
    // refusing it.
    if (c.auctionOver) d.table.RemoveStatus(kStatusAuction);
    BidRequest r;
    r.w[BidRequest::kChair] = c.bid.chair;
    r.w[BidRequest::kGiveUp] = c.bid.gaveUp;
    r.w[BidRequest::kPoints] = c.bid.points;
    int finished = 0;
    EXPECT_EQ(d.table.OnBid(r, &finished), 0) << c.what;
    EXPECT_EQ(d.table.BidCount(), 0) << c.what;
    EXPECT_EQ(d.table.RunningBid(), 0) << c.what;
    EXPECT_EQ(d.table.CurrentChair(), 0) << c.what;
  }
}

TEST(FlowAuction, ASecondBidOfTheSameChairIsRefused) {
  SettingsFolder folder;
  DealtTable d;
  d.table.SetTableOptions(0);  // the auction does not end when everybody has spoken
  int finished = 0;
  // After three bids the turn is back at chair 0, so its second bid is in turn and is refused
  // because that chair has already spoken.
  const std::vector<int> results =
      RunBids(d.table, 0, {{0, 0, 1}, {2, 1, 0}, {1, 0, 2}, {0, 0, 2}}, &finished);
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(d.table.BidCount(), 3);
  EXPECT_EQ(d.table.RunningBid(), 2);
}

TEST(FlowAuction, LowestOfferStyle) {
  SettingsFolder folder;
  {
    DealtTable d;
    d.table.SetTableOptions(kOptLowestOffer | kOptAuctionEndsWhenAllSpoke);
    d.table.SetRunningBid(3);
    int finished = 0;
    // The offers 2, 1, 1 are weighed together when the third chair has spoken. The highest-bid
    // style differs: there the running bid moves with an accepted bid before the auction ends.
    RunBids(d.table, 0, {{0, 0, 2}, {2, 0, 1}, {1, 0, 1}}, &finished);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(d.table.Banker(), 1);  // the later of the equal lowest offers
    EXPECT_EQ(d.table.RunningBid(), 1);
  }
  {
    DealtTable d;
    d.table.SetTableOptions(kOptLowestOffer | kOptAuctionEndsWhenAllSpoke);
    int finished = 0;
    RunBids(d.table, 2, {{2, 0, 2}}, &finished);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(d.table.RunningBid(), 0);  // nothing else changes before everybody has spoken
  }
}

TEST(FlowAuction, LandlordTakesTheBottomCards) {
  SettingsFolder folder;
  DealtTable d;
  int finished = 0;
  // A bid of 3 closes the auction at once, so one entry is enough to make chair 1 the landlord.
  RunBids(d.table, 1, {{1, 0, 3}}, &finished);
  ASSERT_EQ(finished, 1);
  d.clock.Advance(100);
  EXPECT_EQ(d.table.OnLandlordSet(), 1);
  EXPECT_EQ(d.table.Status(), kStatusPlaying | kStatusCardPlay);
  EXPECT_EQ(d.table.CurrentChair(), 1);
  // The 17 dealt cards plus the 3 bottom cards make 20, and the deal position moves from 51 to 54.
  EXPECT_EQ(d.table.ChairCardTotal(1), 20);
  const std::vector<int32_t> hand = d.Hand(1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(std::find(hand.begin(), hand.end(), d.table.BottomCard(i)), hand.end());
  }
  EXPECT_EQ(d.table.DealPosition(), 54);
}

TEST(FlowAuction, CardMemoriesFollowTheDealAndTheAuction) {
  SettingsFolder folder;
  plat::ManualClock clock;
  // Each scoped object is declared after the object it refers to, so it is destroyed first and
  // never outlives it.
  plat::ScopedClock cs(clock);
  SeededRandom random;
  ScopedRandomSource rs(random);
  LandlordTable t;
  for (int c = 0; c < 3; ++c) t.AddUser(MakeUser(1 + c, c));
  // DealtTable has already started its game when a test receives it. Here the table is put
  // together by hand so that the memory switch is on before the deal.
  t.SetCardMemorySwitch(1);
  int out = -1;
  ASSERT_EQ(t.StartGame(&out, StartGameArgs{}), kStartOk);
  EXPECT_EQ(t.CardMemory(2).ownSeat, 2);
  EXPECT_EQ(t.CardMemory(2).cardsLeft[0], 17);
  int finished = 0;
  RunBids(t, 0, {{0, 0, 2}, {2, 1, 0}, {1, 1, 0}}, &finished);
  ASSERT_EQ(finished, 1);
  // Chair 1 passed, so the 2 in its memory is the bid made by chair 0, not its own.
  EXPECT_EQ(t.CardMemory(1).bid, 2);
  t.OnLandlordSet();
  EXPECT_EQ(t.CardMemory(1).landlordSeat, 0);
  // Chair 1's view of chair 0 rises from 17 to 20 cards once the landlord has taken the bottom
  // cards.
  EXPECT_EQ(t.CardMemory(1).cardsLeft[0], 20);
  EXPECT_EQ(t.CardMemory(0).bottomList[2], t.BottomCard(2));
}

TEST(FlowAuction, RobotAuctionModeOpensWithTheFirstHuman) {
  SettingsFolder folder;
  folder.WriteIni("[RobotSpecialAuctionMode]\n-1=1\n");
  plat::ManualClock clock;
  plat::ScopedClock cs(clock);
  LandlordTable t;
  for (int c = 0; c < 3; ++c) {
    auto u = MakeUser(1 + c, c);
    if (c != 2) u->kind = kUserKindRobot;
    t.AddUser(std::move(u));
  }
  t.SetCardMemorySwitch(1);
  t.SetRobotAuctionMode(2);
  // Chairs 0 and 1 are robots, so the only human, chair 2, is picked as banker.
  EXPECT_EQ(t.ChooseBanker(), 2);
  // The table holds the live user, so changing its kind here takes effect at the next
  // ChooseBanker.
  t.SeatUser(2)->kind = kUserKindRobot;
  t.SetBanker(1);
  EXPECT_EQ(t.ChooseBanker(), 1);  // all robots: a set banker stays
}

}  // namespace
