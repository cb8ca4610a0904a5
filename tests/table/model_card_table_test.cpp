/*
 * Checks CardGameTable, the shared card-game layer, and what LandlordTable adds or changes.
 * Constructing a table also installs the rank mapper that MapRank uses, so the latest construction
 * decides the ranks. The bid and play tests set status and current chair by hand and then send
 * requests; the rules test changes table fields between calls and expects the next answer to
 * follow.
 */
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "table/card_game_table.h"
#include "table/landlord_table.h"

namespace {

using modeltest::SettingsFolder;

TEST(ModelCardTable, ConstructionForBothCallers) {
  CardGameTable generic(CardTableSetup::GenericView());
  EXPECT_EQ(generic.ChairCount(), 8);
  EXPECT_EQ(generic.TotalCards(), 216);
  EXPECT_EQ(generic.Packs(), 4);
  EXPECT_EQ(generic.MaxHandCards(), 64);
  EXPECT_EQ(generic.RunningBid(), 100);
  EXPECT_EQ(generic.BidCount(), 0);
  EXPECT_EQ(generic.GetTableInfoSize(), 1096);
  EXPECT_EQ(generic.GetHandResultSize(), 456);
  // The generic table installed the generic mapper: jokers rank 21 and 22.
  EXPECT_EQ(MapRank(14, 0, 0), 21);
  // Constructed after the MapRank check above because it installs its own mapper.
  LandlordTable landlord;
  EXPECT_EQ(landlord.RunningBid(), 0);  // the landlord reset clears the base bid
  EXPECT_EQ(landlord.TopBid(), 3);
  EXPECT_EQ(landlord.BaseBid(), 1);
  EXPECT_EQ(landlord.TableOptions(), kOptAuctionEndsWhenAllSpoke);
  EXPECT_EQ(MapRank(14, 1, 0), 41);
  EXPECT_EQ(MapRank(1, 1, 0), 40);
}

TEST(ModelCardTable, RulesOnlyObjectsStayCheap) {
  LandlordTable t;
  EXPECT_FALSE(t.HasGameData());
  EXPECT_EQ(t.GetLevel(), 1);
  CardTypeList list;
  ClearList(list);
  // A pair of 7s. Reading types and counting cards must work without creating the game data.
  const int32_t cards[] = {5, 18};
  t.GetCardTypes(0, cards, 2, list, kLandlordTypesMask);
  t.CountValidCards(cards, 2);
  EXPECT_FALSE(t.HasGameData());
}

TEST(ModelCardTable, ChairOrderAndCodes) {
  CardGameTable three(CardTableSetup::Landlord());
  // Two turns on, with turns running downwards: 0, 2, 1 for three chairs and 0, 7, 6 for eight.
  EXPECT_EQ(three.ChairAfterNext(0), 1);
  EXPECT_EQ(three.ChairAfterNext(1), 2);
  EXPECT_EQ(three.ChairAfterNext(2), 0);
  CardGameTable eight(CardTableSetup::GenericView());
  EXPECT_EQ(eight.ChairAfterNext(0), 6);
  struct Case {
    int32_t code;
    // The landlord table answers to more codes: it accepts 19840339 and 19840342, which the card
    // layer refuses.
    int card, landlord;
  } cases[] = {{19840323, 0, 0}, {19840324, 1, 1}, {19840332, 1, 1}, {19840333, 0, 0},
               {19840334, 0, 0}, {19840337, 1, 1}, {19840338, 0, 0}, {19840339, 0, 1},
               {19840342, 0, 1}, {19840343, 0, 0}};
  LandlordTable landlord;
  for (const Case& c : cases) {
    EXPECT_EQ(three.IsInCodeRanges(c.code), c.card) << c.code;
    EXPECT_EQ(landlord.IsTableRequestCode(c.code), c.landlord) << c.code;
  }
}

TEST(ModelCardTable, RandomChairOnTheFirstHandOnly) {
  plat::ManualClock clock;
  plat::ScopedClock cs(clock);
  // One scripted value, then zeros: a draw on hand 2 would give chair 0, so the 1 expected there
  // has to come from the banker.
  modeltest::ScriptedRandom rnd({5});
  ScopedRandomSource rs(rnd);
  CardGameTable t(CardTableSetup::Landlord());
  t.SetBanker(1);
  t.SetHandNumber(1);
  EXPECT_EQ(t.RandomChair(), 5 % 3);
  t.SetHandNumber(2);
  EXPECT_EQ(t.RandomChair(), 1);
  EXPECT_EQ(t.RandomChairFor(0, 0), 1);
}

TEST(ModelCardTable, GenericLayerRefusesEveryPlayAndPassOutOfTurn) {
  CardGameTable t(CardTableSetup::Landlord());
  t.SetStatus(kStatusPlaying | kStatusCardPlay);
  t.SetCurrentChair(0);
  ThrowRequest play;
  play.w[ThrowRequest::kChair] = 0;
  play.w[ThrowRequest::kCount] = 1;
  play.Cards()[0] = 7;
  EXPECT_EQ(t.CheckThrow(play), 0);  // this layer keeps no card records
  PassRequest pass;
  pass.w[PassRequest::kChair] = 0;
  // This layer lets the chair on turn pass even though no play has been made.
  EXPECT_EQ(t.CheckPass(pass), 1);
  pass.w[PassRequest::kChair] = 1;
  EXPECT_EQ(t.CheckPass(pass), 0);
}

TEST(ModelCardTable, GenericBidAndBankerSet) {
  plat::ManualClock clock;
  plat::ScopedClock cs(clock);
  CardGameTable t(CardTableSetup::Landlord());
  t.SetBanker(0);
  t.SetStatus(kStatusPlaying | kStatusAuction);
  t.SetCurrentChair(0);
  int finished = 0;
  BidRequest b;
  b.w[BidRequest::kChair] = 0;
  b.w[BidRequest::kPoints] = 2;
  EXPECT_EQ(t.OnBid(b, &finished), 1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(t.RunningBid(), 2);  // above the base bid 1
  EXPECT_EQ(t.CurrentChair(), 2);
  b.w[BidRequest::kChair] = 2;
  b.w[BidRequest::kPoints] = 3;
  EXPECT_EQ(t.OnBid(b, &finished), 1);
  // A bid of 3 ends the auction at once, although chair 1 has not spoken, and makes the bidder
  // banker.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(t.Banker(), 2);
  // The auction's end only names the banker; this call switches to card play and gives the banker
  // the lead.
  EXPECT_EQ(t.OnBankerSet(), 1);
  EXPECT_EQ(t.Status(), kStatusPlaying | kStatusCardPlay);
  EXPECT_EQ(t.CurrentChair(), 2);
}

}  // namespace

namespace {

// The rules object reads the table's own fields: wildcard mode and rank, options, level.
TEST(ModelCardTable, RulesFollowTheTablesFields) {
  LandlordTable t;
  const int32_t cards[] = {1, 14, 7};  // two 3s and a 9 (landlord rank 7)
  auto triples = [&] {
    // A fresh list per call keeps readings made under earlier settings out of the count.
    CardTypeList list;
    ClearList(list);
    return t.GetCardTypes(0, cards, 3, list, CT_TRIPLE);
  };
  EXPECT_EQ(triples(), 0);
  // With mode, rank and option all set, the 9 can stand in as the third 3.
  t.SetRazzMode(1);
  t.SetRazzRank(7);
  t.SetTableOptions(t.TableOptions() | kOptCountWildApart);
  EXPECT_EQ(t.IsRazzCard(7), 1);
  EXPECT_EQ(triples(), 1);
  t.SetRazzRank(0);  // no wildcard rank: the 9 is a 9 again
  EXPECT_EQ(t.IsRazzCard(7), 0);
  EXPECT_EQ(triples(), 0);

  const int32_t two[] = {13};
  auto strength = [&] {
    CardTypeList list;
    ClearList(list);
    t.GetCardTypes(0, two, 1, list, CT_SINGLE);
    return list.readings[0].strength;
  };
  EXPECT_EQ(strength(), 40);  // level 1: the 2 ranks above the ace
  // Level 0 puts the 2 at strength 1 instead of 40, so the level has to be read at each call and
  // not fixed at construction.
  t.SetLevel(0);
  EXPECT_EQ(strength(), 1);
}

}  // namespace
