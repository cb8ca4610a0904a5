#include "game/family/card_view_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "table/card_functions.h"

namespace {

using cardview::kFamilyTypesMask;

// A card by face (3..13 for 3..K, 14 the ace, 15 the 2, 16/17 the jokers), suit 0..3 and pack.
int32_t C(int face, int suit = 0, int pack = 0) {
  int card = 0;
  if (face == 16)
    card = 52;
  else if (face == 17)
    card = 53;
  else
    card = 13 * suit + (face == 15 ? 0 : face - 2);
  return card + 54 * pack;
}

// The faces of a list, sorted, for comparisons that do not depend on suits.
std::vector<int> Faces(const int32_t* cards, int n) {
  std::vector<int> f;
  for (int i = 0; i < n; ++i) {
    if (cards[i] < 0) continue;
    const int v = GetCardValue(cards[i], 0);
    f.push_back(v == 14 ? 16 : v == 15 ? 17 : v == 1 ? 15 : v + 1);
  }
  std::sort(f.begin(), f.end());
  return f;
}

CardTypeRecord Lead() {
  CardTypeRecord r;
  ClearRecord(r);
  return r;
}

// The family's reading of a set of cards, to stand as the last play.
CardTypeRecord Reading(std::vector<int32_t> cards) {
  CardTypeRecord r = Lead();
  EXPECT_EQ(cardview::ReadPlay(0, cards.data(), static_cast<int>(cards.size()), nullptr, &r), 1);
  return r;
}

class CardViewRules : public ::testing::Test {
 protected:
  // Other tests of this binary may build tables that install their own card functions.
  void SetUp() override { InstallDefaultCardFunctions(); }
};

TEST_F(CardViewRules, SeatsAndTurnOrder) {
  // Own chair 1 of three.
  EXPECT_EQ(cardview::SeatToView(1, 1, 3), 0);
  EXPECT_EQ(cardview::SeatToView(1, 2, 3), 1);
  EXPECT_EQ(cardview::SeatToView(1, 0, 3), 2);
  EXPECT_EQ(cardview::SeatToView(1, 3, 3), -1);
  EXPECT_EQ(cardview::SeatToView(1, -1, 3), -1);
  EXPECT_EQ(cardview::SeatToView(1, 0, 0), -1);
  for (int pos = 0; pos < 3; ++pos)
    EXPECT_EQ(cardview::SeatToView(1, cardview::ViewToSeat(1, pos, 3), 3), pos);
  EXPECT_EQ(cardview::ViewToSeat(1, 3, 3), -1);
  EXPECT_EQ(cardview::ViewToSeat(1, -1, 3), -1);
  EXPECT_EQ(cardview::NextChair(0, 3), 2);
  EXPECT_EQ(cardview::NextChair(2, 3), 1);
  EXPECT_EQ(cardview::PrevChair(2, 3), 0);
  EXPECT_EQ(cardview::NextChair(0, 0), -1);
}

TEST_F(CardViewRules, ExchangeSortNeverSwapsEqualKeys) {
  int64_t tie[] = {5, 5};
  char tieItems[] = {'a', 'b'};
  cardview::ExchangeSort(tie, tieItems, 2, true);
  EXPECT_EQ(std::string(tieItems, 2), "ab");
  cardview::ExchangeSort(tie, tieItems, 2, false);
  EXPECT_EQ(std::string(tieItems, 2), "ab");
  // Exchanges with a third entry may still move equal keys past each other.
  int64_t keys[] = {1, 2, 2, 3};
  char items[] = {'w', 'x', 'y', 'z'};
  cardview::ExchangeSort(keys, items, 4, true);
  EXPECT_EQ(std::string(items, 4), "zyxw");
  int64_t up[] = {3, 1, 2};
  char upItems[] = {'c', 'a', 'b'};
  cardview::ExchangeSort(up, upItems, 3, false);
  EXPECT_EQ(std::string(upItems, 3), "abc");
}

TEST_F(CardViewRules, SortCardsByRankPutsTheValidCardsFirst) {
  // Level 0 leaves the 2 the lowest; equal ranks order by card number.
  int32_t list[] = {C(3), -1, C(14), C(15), C(3, 1), -1};
  EXPECT_EQ(cardview::SortCardsByRank(list, 6, 0), 4);
  const int32_t expected[] = {C(14), C(3, 1), C(3), C(15), -1, -1};
  EXPECT_TRUE(std::equal(list, list + 6, expected));
  // Level 1 lifts the 2 to the top.
  int32_t lifted[] = {C(3), C(15), C(14)};
  EXPECT_EQ(cardview::SortCardsByRank(lifted, 3, 1), 3);
  EXPECT_EQ(lifted[0], C(15));
  int32_t none[] = {-1, -1};
  EXPECT_EQ(cardview::SortCardsByRank(none, 2, 0), 0);
}

TEST_F(CardViewRules, CountsOfValues) {
  const int32_t list[] = {C(3), C(3, 1), C(5), -1, C(7)};
  EXPECT_EQ(cardview::CountDistinctValues(list, 5), 2);  // stops at the -1
  int counts[16];
  EXPECT_EQ(cardview::CountValues(list, 5, counts), 4);
  EXPECT_EQ(counts[GetCardValue(C(3), 0)], 2);
  EXPECT_EQ(counts[GetCardValue(C(7), 0)], 1);
  // Values held once: the 2 (value 1) and the ten (value 9). The value goes to the rank mapper
  // as a value: at level 1 the 2 ranks above the ten, at level 0 below it.
  int held[16] = {};
  held[1] = 1;
  held[9] = 1;
  held[4] = 4;
  EXPECT_EQ(cardview::LowestValueHeld(held, 1, 1), 9);
  EXPECT_EQ(cardview::LowestValueHeld(held, 1, 0), 1);
  EXPECT_EQ(cardview::LowestValueHeld(held, 4, 1), 4);
  EXPECT_EQ(cardview::LowestValueHeld(held, 3, 1), 0);
}

struct SearchCase {
  const char* what;
  std::vector<int32_t> hand;
  std::vector<int32_t> last;  // empty: a free lead
  int32_t mask;
  bool longFirst;
  int32_t expectType;  // 0: nothing found
  std::vector<int> expectFaces;
};

TEST_F(CardViewRules, RuleSearches) {
  const std::vector<int32_t> run = {C(3), C(4), C(5), C(6), C(7), C(9), C(9, 1)};
  const std::vector<int32_t> pairs = {C(3), C(3, 1), C(4), C(4, 1), C(5), C(5, 1), C(6), C(6, 1)};
  const std::vector<int32_t> jokers = {C(16), C(17), C(16, 0, 1), C(17, 0, 1), C(3)};
  const std::vector<SearchCase> cases = {
      {"a free lead starts with the lowest single", run, {}, kFamilyTypesMask, false, CT_SINGLE,
       {3}},
      {"a pair answers a pair", run, {C(5), C(5, 1)}, kFamilyTypesMask, false, CT_PAIR, {9, 9}},
      {"a straight answers a straight", run, {C(3), C(4), C(5), C(6), C(7)}, kFamilyTypesMask,
       false, 0, {}},
      {"shortest pair straight first", pairs, {}, CT_PAIR_STRAIGHT, false, CT_PAIR_STRAIGHT,
       {3, 3, 4, 4}},
      {"longest pair straight first", pairs, {}, CT_PAIR_STRAIGHT, true, CT_PAIR_STRAIGHT,
       {3, 3, 4, 4, 5, 5, 6, 6}},
      {"a bomb answers a pair",
       {C(4), C(4, 1), C(4, 2), C(4, 3), C(8)},
       {C(13), C(13, 1)},
       kFamilyTypesMask,
       false,
       CT_BOMB,
       {4, 4, 4, 4}},
      {"a bigger bomb answers a bomb",
       {C(4), C(4, 1), C(4, 2), C(4, 3), C(9), C(9, 1), C(9, 2), C(9, 3)},
       {C(5), C(5, 1), C(5, 2), C(5, 3)},
       kFamilyTypesMask,
       false,
       CT_BOMB,
       {9, 9, 9, 9}},
      {"four jokers answer a bomb", jokers, {C(5), C(5, 1), C(5, 2), C(5, 3)}, kFamilyTypesMask,
       false, CT_FOUR_JOKERS, {16, 16, 17, 17}},
      {"a type outside the mask is not searched", run, {}, CT_TRIPLE, false, 0, {}},
  };
  for (const SearchCase& k : cases) {
    const CardTypeRecord last = k.last.empty() ? Lead() : Reading(k.last);
    CardTypeRecord found;
    int32_t out[64];
    std::fill(out, out + 64, -1);
    const int n = static_cast<int>(k.hand.size());
    const int ok = k.longFirst
                       ? cardview::FindLongestPlay(k.hand.data(), n, out, 64, last, &found, k.mask)
                       : cardview::FindSmallestPlay(k.hand.data(), n, out, 64, last, &found, k.mask);
    EXPECT_EQ(ok, k.expectType != 0 ? 1 : 0) << k.what;
    if (k.expectType == 0) {
      // A failed search leaves the previous play in the out record.
      EXPECT_EQ(found.type, last.type) << k.what;
      EXPECT_EQ(found.strength, last.strength) << k.what;
      continue;
    }
    EXPECT_EQ(found.type, k.expectType) << k.what;
    EXPECT_EQ(Faces(out, found.cardCount), k.expectFaces) << k.what;
  }
}

TEST_F(CardViewRules, SearchesWriteNoMoreThanTheOutList) {
  const std::vector<int32_t> pairs = {C(3), C(3, 1), C(4), C(4, 1), C(5), C(5, 1)};
  int32_t out[8];
  std::fill(out, out + 8, 77);
  CardTypeRecord found;
  ASSERT_EQ(cardview::FindLongestPlay(pairs.data(), 6, out, 2, Lead(), &found, CT_PAIR_STRAIGHT), 1);
  EXPECT_EQ(found.cardCount, 6);
  EXPECT_EQ(out[2], 77);
  EXPECT_EQ(cardview::FindSmallestPlay(nullptr, 6, out, 8, Lead(), &found, kFamilyTypesMask), 0);
}

TEST_F(CardViewRules, ReadPlayRefusesCardsThatDoNotBeatTheLastPlay) {
  CardTypeRecord r;
  const int32_t noPlay[] = {C(3), C(5)};
  EXPECT_EQ(cardview::ReadPlay(0, noPlay, 2, nullptr, &r), 0);
  const int32_t fives[] = {C(5), C(5, 1)};
  ASSERT_EQ(cardview::ReadPlay(0, fives, 2, nullptr, &r), 1);
  EXPECT_EQ(r.type, CT_PAIR);
  const CardTypeRecord kings = Reading({C(13), C(13, 1)});
  EXPECT_EQ(cardview::ReadPlay(0, fives, 2, &kings, &r), 0);
  const CardTypeRecord threes = Reading({C(3), C(3, 1)});
  EXPECT_EQ(cardview::ReadPlay(0, fives, 2, &threes, &r), 1);
  // A triple with one is no family play.
  const int32_t tripleOne[] = {C(6), C(6, 1), C(6, 2), C(9)};
  EXPECT_EQ(cardview::ReadPlay(0, tripleOne, 4, nullptr, &r), 0);
}

TEST_F(CardViewRules, CompletePlayFindsTheOnePlayHoldingTheRaisedCards) {
  // Leading: the straight through the raised 5, with the raised 5 itself in it.
  const std::vector<int32_t> leadHand = {C(3), C(4), C(5), C(5, 1), C(6), C(7), C(11)};
  const int32_t raisedFive[] = {C(5, 1)};
  int32_t out[64];
  int n = cardview::CompletePlay(leadHand.data(), 7, raisedFive, 1, Lead(), true, out);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(Faces(out, n), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_NE(std::find(out, out + n, C(5, 1)), out + n);
  EXPECT_EQ(std::find(out, out + n, C(5)), out + n);

  // Following a single: only one single holds the raised 9.
  const std::vector<int32_t> hand = {C(4), C(9), C(9, 1), C(12)};
  const int32_t raisedNine[] = {C(9, 1)};
  n = cardview::CompletePlay(hand.data(), 4, raisedNine, 1, Reading({C(3)}), false, out);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0], C(9, 1));

  // Following a straight: three straights hold the raised 7, so none is chosen.
  const std::vector<int32_t> longRun = {C(4), C(5), C(6), C(7), C(8), C(9), C(10)};
  const int32_t raisedSeven[] = {C(7)};
  EXPECT_EQ(cardview::CompletePlay(longRun.data(), 7, raisedSeven, 1,
                                   Reading({C(3, 1), C(4, 1), C(5, 1), C(6, 1), C(7, 1)}), false,
                                   out),
            0);
  // Nothing raised: nothing to complete.
  EXPECT_EQ(cardview::CompletePlay(hand.data(), 4, raisedNine, 0, Lead(), true, out), 0);
}

TEST_F(CardViewRules, DraggedCardsKeepTheirBestPlay) {
  // Leading over 333 444 5 6 7 8: the straight (five values) beats the airplane (two values).
  const std::vector<int32_t> dragged = {C(3), C(3, 1), C(3, 2), C(4), C(4, 1),
                                        C(4, 2), C(5),    C(6),    C(7), C(8)};
  int32_t out[64];
  int n = cardview::PickDraggedPlay(dragged.data(), 10, Lead(), true, out);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(cardview::CountDistinctValues(out, n), 5);
  // Four dragged cards are never picked from.
  EXPECT_EQ(cardview::PickDraggedPlay(dragged.data(), 4, Lead(), true, out), 0);
  // Following a four-card play: the smallest of its type that beats it.
  const std::vector<int32_t> followed = {C(5), C(5, 1), C(6), C(6, 1), C(7), C(7, 1), C(8)};
  n = cardview::PickDraggedPlay(followed.data(), 7, Reading({C(3), C(3, 1), C(4), C(4, 1)}), false,
                                out);
  EXPECT_EQ(Faces(out, n), (std::vector<int>{5, 5, 6, 6}));
  // Following a play of fewer cards picks nothing.
  EXPECT_EQ(cardview::PickDraggedPlay(followed.data(), 7, Reading({C(3)}), false, out), 0);
}

TEST_F(CardViewRules, TimeOutLeadsKeepBombsAndRankTheTwoHigh) {
  const struct {
    const char* what;
    std::vector<int32_t> hand;
    std::vector<int32_t> expected;  // the cards, in any order
  } cases[] = {
      {"the lowest card with its value", {C(9), C(5), C(5, 1)}, {C(5), C(5, 1)}},
      {"a bomb stays: the lowest single, not the 2 nor a joker",
       {C(3), C(3, 1), C(3, 2), C(3, 3), C(10), C(15), C(16)},
       {C(10)}},
      {"cards of another pack are the hand's own", {C(9), C(4, 0, 1), C(4)}, {C(4, 0, 1), C(4)}},
  };
  for (const auto& k : cases) {
    int32_t out[64];
    const int n = cardview::PickLeadCards(k.hand.data(), static_cast<int>(k.hand.size()), out);
    std::vector<int32_t> got(out, out + n), want = k.expected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << k.what;
  }
  // A hand larger than the server's follows the same rule.
  std::vector<int32_t> big;
  for (int face = 3; face <= 7; ++face)
    for (int suit = 0; suit < 4; ++suit) big.push_back(C(face, suit));
  big.push_back(C(15));
  big.push_back(C(11));
  int32_t out[64];
  ASSERT_EQ(cardview::PickLeadCards(big.data(), static_cast<int>(big.size()), out), 1);
  EXPECT_EQ(out[0], C(11));
}

TEST_F(CardViewRules, ThrowSounds) {
  const struct {
    int32_t type;
    int count;
    const char* sound;  // nullptr: silent
  } cases[] = {
      {CT_BOMB, 3, nullptr},        {CT_BOMB, 4, "Snd_Bomb4"},  {CT_BOMB, 5, "Snd_Bomb5"},
      {CT_BOMB, 6, "Snd_Bomb6"},    {CT_BOMB, 7, "Snd_Bomb78"}, {CT_BOMB, 8, "Snd_Bomb78"},
      {CT_FOUR_JOKERS, 4, "Snd_4King"}, {CT_PAIR, 2, "Snd_Throw"},
  };
  for (const auto& k : cases) {
    const char* s = cardview::ThrowSoundName(k.type, k.count);
    if (k.sound == nullptr)
      EXPECT_EQ(s, nullptr) << k.count;
    else
      EXPECT_STREQ(s, k.sound) << k.type << " " << k.count;
  }
}

}  // namespace
