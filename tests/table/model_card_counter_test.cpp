/*
 * Checks the card counter, which keeps packed counts per rank and follows a hand from deal to
 * play. Cards are first turned into counter ranks, and the packed counts are what ClassifyPlay
 * reads. A model is Reset before OnDeal; the landlord and bottom cards come next, then OnPlay, and
 * these calls keep up what one seat knows about its own hand and the unseen cards.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "table/card_counter.h"
#include "table/card_types.h"

namespace {

// Counters from counter ranks (3 = 0 ... A = 11, 2 = 12, jokers 13 and 14).
RankCounters Ranks(std::initializer_list<int> ranks) {
  RankCounters c = 0;
  for (int r : ranks) AddRankCount(c, r, 1);
  return c;
}

TEST(ModelCardCounter, CounterRanks) {
  struct Case {
    // Face f becomes f - 1, and the 2, face 0, moves up to 12: card 25 is face 12, an ace, so its
    // rank is 11.
    int card, rank;
  } cases[] = {{0, 12}, {1, 0}, {12, 11}, {13, 12}, {25, 11}, {52, 13}, {53, 14}};
  for (const Case& c : cases) EXPECT_EQ(CounterRank(c.card), c.rank) << c.card;
}

TEST(ModelCardCounter, NibblesWrapWithoutTouchingTheirNeighbours) {
  RankCounters c = Ranks({3, 5});
  // Rank 4 is at zero, so subtracting gives 15 and must not borrow from rank 5.
  AddRankCount(c, 4, -1);
  EXPECT_EQ(GetRankCount(c, 4), 15);
  EXPECT_EQ(GetRankCount(c, 3), 1);
  EXPECT_EQ(GetRankCount(c, 5), 1);
}

TEST(ModelCardCounter, ClassifyPlay) {
  struct Case {
    const char* what;
    RankCounters counters;
    // Type 0 means no legal type. For a legal play, length is the number of ranks in the run, or
    // 1, and start is the lowest rank of the run or main group. 333-444-555-999 gives length 3 and
    // start 0: the 9s do not continue the run and count as three singles.
    int32_t type, length, start;
  } cases[] = {
      {"rocket", Ranks({13, 14}), CT_ROCKET, 1, 13},
      {"joker and a card", Ranks({13, 2}), 0, 1, 2},
      {"both jokers and more", Ranks({13, 14, 2}), 0, 1, 2},
      {"empty", 0, 0, 1, -1},
      {"single", Ranks({7}), CT_SINGLE, 1, 7},
      {"pair", Ranks({7, 7}), CT_PAIR, 1, 7},
      {"two singles", Ranks({7, 8}), 0, 1, 7},
      {"triple", Ranks({4, 4, 4}), CT_TRIPLE, 1, 4},
      {"triple with one", Ranks({2, 5, 5, 5}), CT_TRIPLE_ONE, 1, 5},
      {"triple with a pair", Ranks({9, 9, 5, 5, 5}), CT_TRIPLE_PAIR, 1, 5},
      {"3-7", Ranks({0, 1, 2, 3, 4}), CT_STRAIGHT, 5, 0},
      {"10-A", Ranks({7, 8, 9, 10, 11}), CT_STRAIGHT, 5, 7},
      {"J-2 is no straight", Ranks({8, 9, 10, 11, 12}), 0, 5, -1},
      {"pair straight", Ranks({3, 3, 4, 4, 5, 5}), CT_PAIR_STRAIGHT, 3, 3},
      {"airplane 3-6", Ranks({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}), CT_AIRPLANE, 4, 0},
      {"333-444-555-999", Ranks({0, 0, 0, 1, 1, 1, 2, 2, 2, 6, 6, 6}), CT_AIRPLANE_SINGLES, 3, 0},
      {"airplane with singles", Ranks({4, 4, 4, 5, 5, 5, 0, 9}), CT_AIRPLANE_SINGLES, 2, 4},
      {"airplane with pairs", Ranks({4, 4, 4, 5, 5, 5, 0, 0, 9, 9}), CT_AIRPLANE_PAIRS, 2, 4},
      {"bomb", Ranks({6, 6, 6, 6}), CT_BOMB, 1, 6},
      {"four 9s and two singles", Ranks({6, 6, 6, 6, 0, 1}), CT_FOUR_TWO, 1, 6},
      {"four 9s and a pair", Ranks({6, 6, 6, 6, 1, 1}), CT_FOUR_TWO, 1, 6},
      {"four with two pairs", Ranks({6, 6, 6, 6, 1, 1, 2, 2}), CT_FOUR_TWO_PAIRS, 1, 6},
      {"four with three", Ranks({6, 6, 6, 6, 1, 2, 3}), 0, 1, 6},
  };
  for (const Case& c : cases) {
    const PlayClass pc = ClassifyPlay(c.counters);
    EXPECT_EQ(pc.type, c.type) << c.what;
    EXPECT_EQ(pc.length, c.length) << c.what;
    EXPECT_EQ(pc.start, c.start) << c.what;
  }
}

TEST(ModelCardCounter, ResetAndDeal) {
  CardCounterModel m;
  EXPECT_EQ(m.unseen, 0u);  // a new model is all zero until reset
  m.Reset();
  EXPECT_EQ(GetRankCount(m.unseen, 0), 4);
  EXPECT_EQ(GetRankCount(m.unseen, 14), 1);
  EXPECT_EQ(m.landlordSeat, -1);
  EXPECT_EQ(m.lastPlayer, -1);
  const int32_t hand[] = {1, 14, -1, 52};  // 3, 3, none, small joker
  // The -1 is skipped and the rest closed up, so 52 lands in ownCards[2]. Rank 0 drops from 4 to 2
  // in unseen because own cards count as seen.
  m.OnDeal(1, hand, 4);
  EXPECT_EQ(m.ownSeat, 1);
  EXPECT_EQ(GetRankCount(m.ownHand, 0), 2);
  EXPECT_EQ(GetRankCount(m.unseen, 0), 2);
  EXPECT_EQ(GetRankCount(m.othersStart, 13), 0);
  EXPECT_EQ(m.ownCards[2], 52);
  EXPECT_EQ(m.ownCards[3], -1);
  // Three seats at 17 cards, although only three cards were listed.
  EXPECT_EQ(m.cardsLeft[0] + m.cardsLeft[1] + m.cardsLeft[2], 51);
}

TEST(ModelCardCounter, OwnPlayLeavesUnseenAndOtherPlaysReduceIt) {
  CardCounterModel m;
  m.Reset();
  const int32_t hand[] = {1, 2, 3};
  m.OnDeal(0, hand, 3);
  const int32_t mine[] = {2};
  // Card 2 already left unseen at the deal, 4 - 1 = 3; taking it out again here would undercount
  // the 4s held by others.
  m.OnPlay(0, mine, 1);
  EXPECT_EQ(m.ownCards[1], -1);
  EXPECT_EQ(GetRankCount(m.unseen, 1), 3);  // unchanged by the own play
  EXPECT_EQ(GetRankCount(m.ownHand, 1), 0);
  EXPECT_EQ(m.lastPlayTypes[0], CT_SINGLE);
  EXPECT_EQ(m.playedCards[0][0], 2);
  const int32_t theirs[] = {10, 23};  // a pair of queens
  m.OnPlay(2, theirs, 2);
  EXPECT_EQ(GetRankCount(m.unseen, 9), 2);
  EXPECT_EQ(m.lastPlayTypes[2], CT_PAIR);
  EXPECT_EQ(m.lastPlayer, 2);
  EXPECT_EQ(m.cardsLeft[2], 15);
  // A list holding just -1 plays no card and is stored as type 0.
  const int32_t none[] = {-1};
  m.OnPlay(1, none, 1);
  EXPECT_EQ(m.lastPlayTypes[1], 0);
}

TEST(ModelCardCounter, LandlordAndBottomCards) {
  CardCounterModel landlord, farmer;
  landlord.Reset();
  farmer.Reset();
  landlord.OnDeal(2, nullptr, 0);
  farmer.OnDeal(0, nullptr, 0);
  landlord.OnBid(1, 2);
  // A lower bid after the 2 must not replace it.
  landlord.OnBid(0, 1);
  EXPECT_EQ(landlord.bid, 2);
  const int32_t bottom[] = {0, 13, 53};
  for (CardCounterModel* m : {&landlord, &farmer}) {
    // The landlord's seat is set first because the bottom cards join the model's own hand only
    // when that seat is its own: the model at seat 2 gains the two 2s.
    m->OnLandlordSet(2, 3);
    m->OnBottomCards(bottom, 3);
  }
  EXPECT_EQ(landlord.cardsLeft[2], 20);
  EXPECT_EQ(GetRankCount(landlord.ownHand, 12), 2);
  EXPECT_EQ(GetRankCount(farmer.ownHand, 12), 0);
  EXPECT_EQ(GetRankCount(farmer.bottomHidden, 14), 1);
  EXPECT_EQ(farmer.bottomList[2], 53);
  const int32_t play[] = {53};
  // Playing 53 strikes it from bottomHidden and bottomWatch, while bottomCards still counts it.
  farmer.OnPlay(2, play, 1);
  EXPECT_EQ(GetRankCount(farmer.bottomHidden, 14), 0);
  EXPECT_EQ(farmer.bottomWatch[2], -1);
  EXPECT_EQ(GetRankCount(farmer.bottomCards, 14), 1);
}

}  // namespace
