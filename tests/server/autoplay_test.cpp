#include "table/autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "table/call_rob.h"
#include "table/card_functions.h"

namespace {

// A card by face (3..13 for 3..K, 14 the ace, 15 the 2, 16/17 the jokers) and suit 0..3.
int32_t C(int face, int suit = 0) {
  if (face == 16) return 52;
  if (face == 17) return 53;
  return 13 * suit + (face == 15 ? 0 : face - 2);
}

std::vector<int> Faces(const int32_t* cards, int n) {
  std::vector<int> f;
  for (int i = 0; i < n; ++i) {
    const int v = GetCardValue(cards[i], 0);
    f.push_back(v == 14 ? 16 : v == 15 ? 17 : v == 1 ? 15 : v + 1);
  }
  std::sort(f.begin(), f.end());
  return f;
}

CardTypeRecord Find(const std::vector<int32_t>& hand, const CardTypeRecord& last, int32_t mask,
                    bool longFirst, int* ok) {
  CardTypeRecord out = {};
  *ok = longFirst ? autoplay::FindTypeInMaskLongFirst(hand.data(), static_cast<int>(hand.size()),
                                                      last, &out, mask)
                  : autoplay::FindTypeInMask(hand.data(), static_cast<int>(hand.size()), last, &out,
                                             mask);
  return out;
}

TEST(FindTypeInMask, TriesOnlyTheLastPlaysTypeAndTheBombs) {
  int ok = 0;
  CardTypeRecord pair = Find({C(5), C(5, 1)}, {}, CT_PAIR, false, &ok);
  ASSERT_EQ(ok, 1);
  // Against a pair of 5s: triples and straights are never offered, a higher pair is.
  const std::vector<int32_t> hand = {C(3), C(4), C(6), C(7), C(7, 1), C(7, 2), C(8), C(9), C(10)};
  CardTypeRecord r = Find(hand, pair, kLandlordTypesMask, false, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(r.type, CT_PAIR);
  EXPECT_EQ(Faces(r.cards, r.cardCount), (std::vector<int>{7, 7}));
  // Against a pair of kings nothing but bombs beats: the bomb comes before the rocket.
  CardTypeRecord kings = Find({C(13), C(13, 1)}, {}, CT_PAIR, false, &ok);
  const std::vector<int32_t> bombs = {C(3),    C(4),    C(4, 1), C(9), C(9, 1),
                                      C(9, 2), C(9, 3), C(16),   C(17)};
  CardTypeRecord b = Find(bombs, kings, kLandlordTypesMask, false, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(b.type, CT_BOMB);
  // A bomb is beaten only by a higher bomb or the rocket.
  CardTypeRecord lowBomb = Find({C(5), C(5, 1), C(5, 2), C(5, 3)}, {}, CT_BOMB, false, &ok);
  CardTypeRecord over = Find(bombs, lowBomb, kLandlordTypesMask, false, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(over.type, CT_BOMB);
  EXPECT_EQ(Faces(over.cards, over.cardCount), (std::vector<int>{9, 9, 9, 9}));
}

TEST(FindTypeInMask, RunLengthsShortFirstOrLongFirst) {
  // 3 to 9: straights of five to seven cards.
  const std::vector<int32_t> hand = {C(3), C(4), C(5), C(6), C(7), C(8), C(9), C(12, 1)};
  int ok = 0;
  CardTypeRecord shortRun = Find(hand, {}, CT_STRAIGHT, false, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(shortRun.cardCount, 5);
  CardTypeRecord longRun = Find(hand, {}, CT_STRAIGHT, true, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(longRun.cardCount, 7);
  // Every type, free lead: the single row comes first.
  CardTypeRecord any = Find(hand, {}, kLandlordTypesMask, true, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(any.type, CT_SINGLE);
  // Against a 6-card straight only 6-card straights qualify.
  CardTypeRecord six =
      Find({C(3, 1), C(4, 1), C(5, 1), C(6, 1), C(7, 1), C(8, 1)}, {}, CT_STRAIGHT, true, &ok);
  ASSERT_EQ(six.cardCount, 6);
  CardTypeRecord beat = Find(hand, six, kLandlordTypesMask, false, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(beat.cardCount, 6);
  EXPECT_EQ(Faces(beat.cards, beat.cardCount), (std::vector<int>{4, 5, 6, 7, 8, 9}));
}

// The razz bomb of a hand: its four wildcards, whatever else the hand holds.
TEST(FindTypeInMask, RazzBombIsTheHandsFourWildcards) {
  const autoplay::RazzSetup razz{1, 10};  // the queens
  const std::vector<int32_t> four = {C(3), C(12, 0), C(5), C(12, 1), C(12, 2), C(9), C(12, 3)};
  const std::vector<int32_t> three = {C(3), C(12, 0), C(5), C(12, 1), C(12, 2), C(9)};
  CardTypeRecord bomb = {};
  StartRecord(bomb, CT_BOMB, kLandlordBombBeats, 3, 4);
  CardTypeRecord razzBomb = {};
  StartRecord(razzBomb, CT_RAZZ_BOMB, kRazzBombBeats, 1, 4);
  struct Case {
    const char* what;
    const std::vector<int32_t>& hand;
    CardTypeRecord last;
    bool found;
  };
  const Case cases[] = {
      {"free lead", four, {}, true},
      {"against a bomb", four, bomb, true},
      {"against a razz bomb", four, razzBomb, false},
      {"three wildcards", three, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CardTypeRecord out = {};
    int32_t cards[64];
    std::fill(std::begin(cards), std::end(cards), -1);
    const int ok = autoplay::FindTypeInMask(c.hand.data(), static_cast<int>(c.hand.size()), c.last,
                                            &out, CT_RAZZ_BOMB, razz, cards);
    ASSERT_EQ(ok, c.found ? 1 : 0);
    if (!c.found) continue;
    EXPECT_EQ(out.type, CT_RAZZ_BOMB);
    std::vector<int32_t> got(cards, cards + out.cardCount);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{C(12, 0), C(12, 1), C(12, 2), C(12, 3)}));
  }
}

struct TimeOutCase {
  const char* what;
  std::vector<int32_t> hand;
  std::vector<int32_t> last;  // empty: a free lead
  int lastChair, own, landlord;
  std::vector<int> expectFaces;  // empty: a pass
};

TEST(TimeOutPlay, LeadsFollowsAndSparesThePartner) {
  const std::vector<TimeOutCase> cases = {
      {"lead: the lowest card with its whole value",
       {C(9), C(4), C(4, 1), C(15)},
       {},
       -1,
       0,
       0,
       {4, 4}},
      {"lead: a bomb is not broken up",
       {C(3), C(3, 1), C(3, 2), C(3, 3), C(8), C(8, 1), C(10)},
       {},
       -1,
       0,
       0,
       {10}},
      {"lead: among the singles the 2 ranks above the ten",
       {C(3), C(3, 1), C(3, 2), C(3, 3), C(8), C(8, 1), C(10), C(15)},
       {},
       -1,
       0,
       0,
       {10}},
      {"follow: a whole pair before a split triple",
       {C(6), C(6, 1), C(6, 2), C(9), C(9, 1)},
       {C(5), C(5, 1)},
       1,
       0,
       0,
       {9, 9}},
      {"follow: nothing beats, pass", {C(3), C(4)}, {C(15)}, 1, 0, 0, {}},
      {"partner's play is not beaten", {C(10), C(11)}, {C(9)}, 2, 1, 0, {}},
      {"unless the play empties the hand", {C(10)}, {C(9)}, 2, 1, 0, {10}},
      {"the landlord's play is beaten", {C(10), C(11)}, {C(9)}, 0, 1, 0, {10}},
  };
  for (const TimeOutCase& k : cases) {
    autoplay::Turn t;
    t.hand = k.hand.data();
    t.handCount = static_cast<int>(k.hand.size());
    t.lastChair = k.lastChair;
    t.ownChair = k.own;
    t.landlord = k.landlord;
    if (!k.last.empty()) {
      int ok = 0;
      t.last = Find(k.last, {}, k.last.size() == 1 ? CT_SINGLE : CT_PAIR, false, &ok);
      ASSERT_EQ(ok, 1) << k.what;
      ASSERT_EQ(t.last.cardCount, static_cast<int>(k.last.size())) << k.what;
    }
    int32_t out[20];
    const int n = autoplay::TimeOutPlay(t, out);
    EXPECT_EQ(Faces(out, n), k.expectFaces) << k.what;
  }
}

TEST(RobotBid, NeverBidsAtOrBelowTheRunningBid) {
  const std::vector<int32_t> strong = {C(16), C(17), C(15), C(15, 1), C(14), C(3), C(4), C(5)};
  EXPECT_EQ(autoplay::RobotBid(strong.data(), 8, 0), 3);
  EXPECT_EQ(autoplay::RobotBid(strong.data(), 8, 3), 0);
  const std::vector<int32_t> weak = {C(3), C(5), C(7), C(9), C(11)};
  EXPECT_EQ(autoplay::RobotBid(weak.data(), 5, 0), 0);
}

using callrob::CallRobAuction;
using callrob::Move;

struct AuctionCase {
  const char* what;
  int first;
  std::vector<std::pair<int, Move>> moves;
  int landlord;  // -1: all declined
  int multiple;
};

TEST(CallRobAuction, CallsRobsAndRobBack) {
  // Turn order is 0 -> 2 -> 1 -> 0.
  const std::vector<AuctionCase> cases = {
      {"the first chair calls, nobody robs",
       0,
       {{0, Move::kCall}, {2, Move::kNoRob}, {1, Move::kNoRob}},
       0,
       3},
      {"a rob and a rob back",
       0,
       {{0, Move::kCall}, {2, Move::kRob}, {1, Move::kNoRob}, {0, Move::kRob}},
       0,
       12},
      {"two robs, no rob back",
       2,
       {{2, Move::kNoCall}, {1, Move::kCall}, {0, Move::kRob}, {2, Move::kRob}, {1, Move::kNoRob}},
       2,
       12},
      {"the largest multiple",
       1,
       {{1, Move::kCall}, {0, Move::kRob}, {2, Move::kRob}, {1, Move::kRob}},
       1,
       24},
      {"three declines", 1, {{1, Move::kNoCall}, {0, Move::kNoCall}, {2, Move::kNoCall}}, -1, 0},
  };
  for (const AuctionCase& k : cases) {
    CallRobAuction a;
    a.Start(k.first);
    for (auto [chair, move] : k.moves) ASSERT_EQ(a.Apply(chair, move), 1) << k.what;
    EXPECT_TRUE(a.Finished()) << k.what;
    EXPECT_EQ(a.Landlord(), k.landlord) << k.what;
    EXPECT_EQ(a.AllDeclined(), k.landlord < 0) << k.what;
    if (k.landlord >= 0) {
      EXPECT_EQ(a.Multiple(), k.multiple) << k.what;
    }
    EXPECT_EQ(a.LastChair(), k.moves.back().first) << k.what;
  }
}

TEST(CallRobAuction, RefusedMovesChangeNothing) {
  CallRobAuction a;
  a.Start(0);
  EXPECT_EQ(a.Apply(2, Move::kCall), 0) << "out of turn";
  EXPECT_EQ(a.Apply(0, Move::kRob), 0) << "a rob in the call phase";
  EXPECT_EQ(a.Current(), 0);
  ASSERT_EQ(a.Apply(0, Move::kCall), 1);
  EXPECT_EQ(a.Apply(2, Move::kCall), 0) << "a call in the rob phase";
  EXPECT_EQ(a.Apply(1, Move::kRob), 0) << "out of turn in the rob phase";
  EXPECT_EQ(a.Current(), 2);
  EXPECT_EQ(a.Multiple(), 3);
  ASSERT_EQ(a.Apply(2, Move::kNoRob), 1);
  ASSERT_EQ(a.Apply(1, Move::kNoRob), 1);
  EXPECT_EQ(a.Apply(0, Move::kRob), 0) << "no rob back when nobody robbed";
  EXPECT_EQ(a.Landlord(), 0);
}

}  // namespace
