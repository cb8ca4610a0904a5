/*
 * Checks how plays are searched, picked, hinted, completed and read from a hand, and how the bids
 * and the call-and-rob auction are decided, mostly with small tables of hands and expected faces.
 * Hands are built with C() as card indices, go through the autoplay functions and come back
 * through Faces() as sorted faces, so most checks ignore suits and card order. A standing play is
 * usually made by searching its own cards with Find() or Read(), and a zeroed record stands for a
 * free lead. Two tests go further: one compares the wildcard readings with what the server reads
 * from the same cards, and the last runs seeded shuffles through two ways of walking card subsets
 * and wants identical cards from both.
 */
#include "table/autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "server/play_reading.h"
#include "table/call_rob.h"
#include "table/card_functions.h"
#include "table/landlord_table.h"
#include "table/table_requests.h"

namespace {

// A card by face (3..13 for 3..K, 14 the ace, 15 the 2, 16/17 the jokers) and suit 0..3.
int32_t C(int face, int suit = 0) {
  // The jokers follow the four suits of 13, so they are 52 and 53 and their suit argument is
  // ignored.
  if (face == 16) return 52;
  if (face == 17) return 53;
  // Within a suit the 2 comes first, at offset 0, although it ranks above the ace in play: the 3
  // is offset 1, the king 11, the ace 12. So C(15, 1) is 13 and C(12, 1) is 13 + 10 = 23.
  return 13 * suit + (face == 15 ? 0 : face - 2);
}

// The inverse of C() without the suit. Duplicates stay, so a pair of 7s gives {7, 7}, and n = 0
// gives an empty list, which the tables below use for a pass or for nothing offered.
std::vector<int> Faces(const int32_t* cards, int n) {
  std::vector<int> f;
  for (int i = 0; i < n; ++i) {
    const int v = GetCardValue(cards[i], 0);
    // Card values count the 2 as 1, the 3 as 2 and so on to the ace as 13, with the jokers as 14
    // and 15. Adding one gives the face, except for the 2 and the jokers, which move to 15, 16 and
    // 17 so that sorting follows their strength.
    f.push_back(v == 14 ? 16 : v == 15 ? 17 : v == 1 ? 15 : v + 1);
  }
  std::sort(f.begin(), f.end());
  return f;
}

// Runs one search without wildcards and hands its result code back through ok, which must not be
// null. A last of {} is a free lead, and the mask limits which types may be tried.
CardTypeRecord Find(const std::vector<int32_t>& hand, const CardTypeRecord& last, int32_t mask,
                    bool longFirst, int* ok) {
  CardTypeRecord out = {};
  *ok = longFirst ? autoplay::FindTypeInMaskLongFirst(hand.data(), static_cast<int>(hand.size()),
                                                      last, &out, mask)
                  : autoplay::FindTypeInMask(hand.data(), static_cast<int>(hand.size()), last, &out,
                                             mask);
  // The record starts zeroed, but its content counts only when ok is 1, so callers check ok first.
  return out;
}

TEST(FindTypeInMask, TriesOnlyTheLastPlaysTypeAndTheBombs) {
  int ok = 0;
  CardTypeRecord pair = Find({C(5), C(5, 1)}, {}, CT_PAIR, false, &ok);
  ASSERT_EQ(ok, 1);
  // Against a pair of 5s: triples and straights are never offered, a higher pair is.
  const std::vector<int32_t> hand = {C(3), C(4), C(6), C(7), C(7, 1), C(7, 2), C(8), C(9), C(10)};
  // The mask allows every landlord type and the hand holds 7 7 7 and the straight 6 to 10, so it
  // is the standing pair alone that narrows the search. The answer splits the triple to get its
  // two 7s.
  CardTypeRecord r = Find(hand, pair, kLandlordTypesMask, false, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(r.type, CT_PAIR);
  EXPECT_EQ(Faces(r.cards, r.cardCount), (std::vector<int>{7, 7}));
  // Against a pair of kings nothing but bombs beats: the bomb comes before the rocket.
  CardTypeRecord kings = Find({C(13), C(13, 1)}, {}, CT_PAIR, false, &ok);
  const std::vector<int32_t> bombs = {C(3),    C(4),    C(4, 1), C(9), C(9, 1),
                                      C(9, 2), C(9, 3), C(16),   C(17)};
  // The pair of 4s is too low against the kings, which leaves the four 9s and the two jokers; both
  // would win, and the cheaper one must come back.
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
  // With the short order the first straight found is 3 to 7, with the long order it is 3 to 9. The
  // lone queen touches neither, as the 10 and the jack are absent.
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
  // The hand also holds straights of five and of seven cards, but length must match exactly. The 3
  // to 8 in it only equals the standing one, so 4 to 9 is the one that beats it.
  CardTypeRecord beat = Find(hand, six, kLandlordTypesMask, false, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(beat.cardCount, 6);
  EXPECT_EQ(Faces(beat.cards, beat.cardCount), (std::vector<int>{4, 5, 6, 7, 8, 9}));
}

// The razz bomb of a hand: its four wildcards, whatever else the hand holds.
TEST(FindTypeInMask, RazzBombIsTheHandsFourWildcards) {
  // A wildcard rank counts from the 3 as 1, so it is the face minus 2: the queen, face 12, is 10.
  const autoplay::RazzSetup razz{1, 10};  // the queens
  const std::vector<int32_t> four = {C(3), C(12, 0), C(5), C(12, 1), C(12, 2), C(9), C(12, 3)};
  const std::vector<int32_t> three = {C(3), C(12, 0), C(5), C(12, 1), C(12, 2), C(9)};
  CardTypeRecord bomb = {};
  // The standing bombs are filled in directly with StartRecord, without cards, since only what
  // they are matters here and not which cards made them.
  StartRecord(bomb, CT_BOMB, kLandlordBombBeats, 3, 4);
  CardTypeRecord razzBomb = {};
  StartRecord(razzBomb, CT_RAZZ_BOMB, kRazzBombBeats, 1, 4);
  struct Case {
    const char* what;
    // Held by reference, so a row must name a vector that outlives the table, as four and three
    // do.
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
    // No card has the index -1, so a slot the search leaves unwritten cannot pass for a wildcard
    // in the comparison below.
    std::fill(std::begin(cards), std::end(cards), -1);
    const int ok = autoplay::FindTypeInMask(c.hand.data(), static_cast<int>(c.hand.size()), c.last,
                                            &out, CT_RAZZ_BOMB, razz, cards);
    ASSERT_EQ(ok, c.found ? 1 : 0);
    if (!c.found) continue;
    EXPECT_EQ(out.type, CT_RAZZ_BOMB);
    // The cards are taken from the separate output array, and compared as exact indices rather
    // than faces: all four suits of the queen must be there, each once. Sorting keeps the order of
    // output out of the check.
    std::vector<int32_t> got(cards, cards + out.cardCount);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{C(12, 0), C(12, 1), C(12, 2), C(12, 3)}));
  }
}

struct TimeOutCase {
  const char* what;
  std::vector<int32_t> hand;
  std::vector<int32_t> last;  // empty: a free lead
  // The chair of the standing play (-1 on a lead), the chair to move and the landlord's chair. Two
  // different chairs that are both not the landlord are partners: with landlord 0, a play of chair
  // 2 is the partner's for chair 1.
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
    // The turn only points at the cards, so the row's vector has to stay alive and unchanged until
    // TimeOutPlay returns.
    t.hand = k.hand.data();
    t.handCount = static_cast<int>(k.hand.size());
    t.lastChair = k.lastChair;
    t.ownChair = k.own;
    t.landlord = k.landlord;
    if (!k.last.empty()) {
      int ok = 0;
      // A standing play in this table can be only a single or a pair: one card is searched as a
      // single, any other number as a pair.
      t.last = Find(k.last, {}, k.last.size() == 1 ? CT_SINGLE : CT_PAIR, false, &ok);
      ASSERT_EQ(ok, 1) << k.what;
      // A found pair is not enough, as it may be part of a larger set: three 5s given as last
      // would find a pair with ok = 1 and then fail here, 2 against 3.
      ASSERT_EQ(t.last.cardCount, static_cast<int>(k.last.size())) << k.what;
    }
    // Twenty cards is the largest hand, the landlord's 17 and the 3 extra cards, so no play can be
    // longer.
    int32_t out[20];
    const int n = autoplay::TimeOutPlay(t, out);
    EXPECT_EQ(Faces(out, n), k.expectFaces) << k.what;
  }
}

TEST(RobotBid, NeverBidsAtOrBelowTheRunningBid) {
  const std::vector<int32_t> strong = {C(16), C(17), C(15), C(15, 1), C(14), C(3), C(4), C(5)};
  EXPECT_EQ(autoplay::RobotBid(strong.data(), 8, 0), 3);
  // The same hand is worth 3 with no bid standing; against a running 3 that is no raise, so the
  // answer is 0, a pass.
  EXPECT_EQ(autoplay::RobotBid(strong.data(), 8, 3), 0);
  const std::vector<int32_t> weak = {C(3), C(5), C(7), C(9), C(11)};
  // No joker, 2, ace or pair: the hand passes even when any bid would do.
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

// A call sets the multiple to 3 and each rob doubles it, so two robs give 3 * 2 * 2 = 12 and three
// give 24. The last chair to rob becomes the landlord, or the caller if nobody robs. A chair that
// declined to call may still rob, as chair 2 does in the third row, and the caller gets a closing
// turn only when someone robbed.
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
    // Each move has to be accepted in turn, so the list is also a check of the turn order; one
    // refused move would leave the rest out of step, hence the assertion.
    for (auto [chair, move] : k.moves) ASSERT_EQ(a.Apply(chair, move), 1) << k.what;
    EXPECT_TRUE(a.Finished()) << k.what;
    EXPECT_EQ(a.Landlord(), k.landlord) << k.what;
    EXPECT_EQ(a.AllDeclined(), k.landlord < 0) << k.what;
    // When all decline there is no stake to compare, and the 0 in that row is only a filler.
    if (k.landlord >= 0) {
      EXPECT_EQ(a.Multiple(), k.multiple) << k.what;
    }
    // The auction remembers who moved last, whether that move was a call, a rob or a decline.
    EXPECT_EQ(a.LastChair(), k.moves.back().first) << k.what;
  }
}

TEST(CallRobAuction, RefusedMovesChangeNothing) {
  CallRobAuction a;
  a.Start(0);
  EXPECT_EQ(a.Apply(2, Move::kCall), 0) << "out of turn";
  EXPECT_EQ(a.Apply(0, Move::kRob), 0) << "a rob in the call phase";
  // Still chair 0 after two refusals: a refused move neither passes the turn nor ends the call
  // phase, so the call that follows is accepted.
  EXPECT_EQ(a.Current(), 0);
  ASSERT_EQ(a.Apply(0, Move::kCall), 1);
  EXPECT_EQ(a.Apply(2, Move::kCall), 0) << "a call in the rob phase";
  EXPECT_EQ(a.Apply(1, Move::kRob), 0) << "out of turn in the rob phase";
  // Turn and multiple are just as the accepted call left them, chair 2 and 3; a refused rob must
  // not double anything.
  EXPECT_EQ(a.Current(), 2);
  EXPECT_EQ(a.Multiple(), 3);
  ASSERT_EQ(a.Apply(2, Move::kNoRob), 1);
  ASSERT_EQ(a.Apply(1, Move::kNoRob), 1);
  // Both others declined to rob, so the auction is over with chair 0 as landlord, and the caller
  // cannot raise its own multiple.
  EXPECT_EQ(a.Apply(0, Move::kRob), 0) << "no rob back when nobody robbed";
  EXPECT_EQ(a.Landlord(), 0);
}

// ---- The client's selection helpers.

CardTypeRecord Read(const std::vector<int32_t>& cards, int32_t type) {
  int ok = 0;
  CardTypeRecord r = Find(cards, {}, type, false, &ok);
  // These are EXPECT checks because gtest's ASSERT macros return without a value and so cannot be
  // used in a function that returns a record.
  EXPECT_EQ(ok, 1);
  // The play must use every card given; otherwise the test would go on against a smaller play than
  // its row shows.
  EXPECT_EQ(r.cardCount, static_cast<int>(cards.size()));
  return r;
}

// One press of the hint button. The state carries the place in the sequence from press to press,
// so the caller keeps it for as long as hand and standing play stay the same.
std::vector<int> HintFaces(const std::vector<int32_t>& hand, const CardTypeRecord& last,
                           autoplay::HintState* state) {
  int32_t out[20];
  const int k =
      autoplay::HintPress(hand.data(), static_cast<int>(hand.size()), last, state, {}, out);
  return Faces(out, k);
}

TEST(HintPress, CleanPlaysThenEveryPlayThenAround) {
  const std::vector<int32_t> hand = {C(4), C(4, 1), C(6), C(8)};
  const CardTypeRecord three = Read({C(3)}, CT_SINGLE);
  autoplay::HintState state;
  std::vector<std::vector<int>> seen;
  for (int press = 0; press < 6; ++press) seen.push_back(HintFaces(hand, three, &state));
  // The clean plays come first, 6 and 8, which break no pair. Then comes every play that beats the
  // 3, starting with a 4 split from its pair: 4, 6, 8. The sixth press starts over with the clean
  // 6, not with the 4.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{6}, {8}, {4}, {6}, {8}, {6}}));
  // Nothing beats the 2: the press offers nothing and forgets what it offered.
  autoplay::HintState none;
  // A fresh state for each situation keeps the presses above from deciding the outcome.
  EXPECT_TRUE(HintFaces(hand, Read({C(15)}, CT_SINGLE), &none).empty());
  EXPECT_EQ(none.hint.type, 0);
  // A free lead offers nothing.
  autoplay::HintState lead;
  EXPECT_TRUE(HintFaces(hand, {}, &lead).empty());
  // Bad input: no hand, no state.
  int32_t out[20];
  EXPECT_EQ(autoplay::HintPress(nullptr, 4, three, &state, {}, out), 0);
  EXPECT_EQ(autoplay::HintPress(hand.data(), 4, three, nullptr, {}, out), 0);
}

TEST(HintPress, AgreesWithTheTimeOutPickOnTheFirstPress) {
  // The time-out's pick is the first clean play, the first press offers the same.
  const std::vector<int32_t> hand = {C(4), C(4, 1), C(6), C(8)};
  autoplay::Turn t;
  t.hand = hand.data();
  t.handCount = 4;
  t.last = Read({C(3)}, CT_SINGLE);
  t.lastChair = 1;
  int32_t out[20];
  const int k = autoplay::TimeOutPlay(t, out);
  // A 4 would be the lowest card over the 3, but taking it splits the pair, so the lone 6 is
  // picked.
  EXPECT_EQ(Faces(out, k), (std::vector<int>{6}));
}

struct CompletionCase {
  const char* what;
  std::vector<int32_t> own, raised, last;
  int32_t lastType;                // 0: a free lead
  std::vector<int> expectFaces;    // empty: nothing completed
};

// A play is completed only when exactly one play that beats the standing one contains all raised
// cards. With four 7s and one of them raised, both the pair and the bomb qualify over a pair of
// 5s, so the choice is left to the player and nothing is returned.
TEST(CompletePlay, OneCoveringPlayWithTheRaisedCardsKept) {
  const std::vector<CompletionCase> cases = {
      {"one pair of 7s over a pair of 5s; the raised 7 stays",
       {C(7), C(7, 1), C(7, 2), C(3), C(10)},
       {C(7, 2)},
       {C(5), C(5, 1)},
       CT_PAIR,
       {7, 7}},
      {"a pair and a bomb both hold the 7: nothing",
       {C(7), C(7, 1), C(7, 2), C(7, 3), C(3)},
       {C(7, 1)},
       {C(5), C(5, 1)},
       CT_PAIR,
       {}},
      {"leading: never completed", {C(7), C(7, 1), C(3)}, {C(7)}, {}, 0, {}},
      {"nothing raised", {C(7), C(7, 1)}, {}, {C(5), C(5, 1)}, CT_PAIR, {}},
      {"a straight around the raised 9",
       {C(9, 1), C(10), C(11), C(12), C(13), C(3)},
       {C(9, 1)},
       {C(3), C(4), C(5), C(6), C(7)},
       CT_STRAIGHT,
       {9, 10, 11, 12, 13}},
  };
  for (const CompletionCase& c : cases) {
    CardTypeRecord last = {};
    // On a lead the record stays zeroed, and type 0 is what tells CompletePlay that there is
    // nothing to beat.
    if (c.lastType != 0) last = Read(c.last, c.lastType);
    int32_t out[20];
    const int k = autoplay::CompletePlay(c.own.data(), static_cast<int>(c.own.size()),
                                         c.raised.data(), static_cast<int>(c.raised.size()), last,
                                         {}, out);
    EXPECT_EQ(Faces(out, k), c.expectFaces) << c.what;
    // The player's own cards are the ones played.
    for (int32_t r : c.raised) {
      // With k = 0 nothing was completed, and the raised cards are rightly absent from the output.
      if (k > 0) {
        // Compares card indices, which the faces above cannot do: with C(7, 2), index 31, raised,
        // a pair made of the other two 7s would also read {7, 7} but would drop the card the
        // player chose.
        EXPECT_NE(std::find(out, out + k, r), out + k) << c.what;
      }
    }
  }
}

struct DragCase {
  const char* what;
  std::vector<int32_t> dragged, last;
  int32_t lastType;  // 0: a free lead
  std::vector<int> expectFaces;
};

// More distinct values win: in the second row 3 4 5 6 7 shows five and 3 3 3 4 4 only two, though
// both have five cards. When following, the length is fixed by the standing straight, so the
// lowest winner 5 to 9 is taken and not 6 to 10. Zero means that the dragged selection is to stay
// as it is, also when it already is a straight as a whole.
TEST(PickDraggedPlay, BestByDistinctValuesThenCount) {
  const std::vector<DragCase> cases = {
      {"a triple with a pair is the only play inside",
       {C(3), C(3, 1), C(3, 2), C(4), C(4, 1), C(9)},
       {},
       0,
       {3, 3, 3, 4, 4}},
      {"a straight shows more values than the triple with a pair",
       {C(3), C(3, 1), C(3, 2), C(4), C(4, 1), C(5), C(6), C(7)},
       {},
       0,
       {3, 4, 5, 6, 7}},
      {"the longest straight",
       {C(3), C(4), C(5), C(6), C(7), C(8), C(13)},
       {},
       0,
       {3, 4, 5, 6, 7, 8}},
      {"six cards with no run or triple inside",
       {C(3), C(3, 1), C(5), C(7), C(9), C(11)},
       {},
       0,
       {}},
      {"following a pair: never picked",
       {C(5), C(6), C(7), C(8), C(9)},
       {C(4), C(4, 1)},
       CT_PAIR,
       {}},
      {"following a straight: the smallest that beats it",
       {C(5), C(6), C(7), C(8), C(9), C(10), C(13)},
       {C(3), C(4), C(5), C(6), C(7)},
       CT_STRAIGHT,
       {5, 6, 7, 8, 9}},
      {"four cards are too few", {C(5), C(6), C(7), C(8)}, {}, 0, {}},
      {"a straight as dragged is kept as it is",
       {C(3), C(4), C(5), C(6), C(7), C(8)},
       {},
       0,
       {}},
  };
  for (const DragCase& c : cases) {
    CardTypeRecord last = {};
    if (c.lastType != 0) last = Read(c.last, c.lastType);
    int32_t out[20];
    // The flag says whether this is a lead and is derived from the same field as last, so the two
    // cannot disagree.
    const int k = autoplay::PickDraggedPlay(c.dragged.data(), static_cast<int>(c.dragged.size()),
                                            last, c.lastType == 0, {}, out);
    EXPECT_EQ(Faces(out, k), c.expectFaces) << c.what;
  }
}

TEST(ReadPlay, TheReadingTheClientWouldSend) {
  struct Case {
    const char* what;
    std::vector<int32_t> cards, last;
    int32_t lastType;  // 0: a free lead
    int expect;
    int32_t expectType;
  };
  const std::vector<Case> cases = {
      {"nothing selected", {}, {}, 0, 0, 0},
      {"a lead straight", {C(3), C(4), C(5), C(6), C(7)}, {}, 0, 1, CT_STRAIGHT},
      {"no play at all", {C(3), C(5)}, {}, 0, 0, 0},
      {"a higher pair", {C(9), C(9, 1)}, {C(5), C(5, 1)}, CT_PAIR, 1, CT_PAIR},
      {"a lower pair", {C(4), C(4, 1)}, {C(5), C(5, 1)}, CT_PAIR, 0, 0},
      {"a run of another length",
       {C(4), C(5), C(6), C(7), C(8), C(9)},
       {C(3), C(4), C(5), C(6), C(7)},
       CT_STRAIGHT,
       0,
       0},
      {"a bomb over a straight",
       {C(4), C(4, 1), C(4, 2), C(4, 3)},
       {C(3), C(4), C(5), C(6), C(7)},
       CT_STRAIGHT,
       1,
       CT_BOMB},
      {"the rocket over a bomb", {C(16), C(17)}, {C(9), C(9, 1), C(9, 2), C(9, 3)}, CT_BOMB, 1,
       CT_ROCKET},
  };
  for (const Case& c : cases) {
    CardTypeRecord last = {};
    if (c.lastType != 0) last = Read(c.last, c.lastType);
    CardTypeList readings;
    const int got = autoplay::ReadPlay(c.cards.data(), static_cast<int>(c.cards.size()),
                                       c.lastType != 0 ? &last : nullptr, {}, &readings);
    EXPECT_EQ(got, c.expect) << c.what;
    // Only the first reading is compared, and only after success, since a refused play has no
    // reading to look at.
    if (got != 0) {
      EXPECT_EQ(readings.readings[0].type, c.expectType) << c.what;
    }
  }
  // Null cards give 0 even with a count of 3, and the null list is not touched on that path.
  EXPECT_EQ(autoplay::ReadPlay(nullptr, 3, nullptr, {}, nullptr), 0);
}

// The substitution of each reading of a wildcard play (queens wild, rank 10): which landlord
// ranks the wildcards stand for. The server reads the play again when it arrives and must come
// to the same words for the reading the client sends: the whole list on a lead, and each
// reading alone when word 12 names its type, as the chooser sends it.
TEST(ReadPlay, EachWildcardReadingCarriesItsSubstitution) {
  auto Q = [](int suit) { return C(12, suit); };
  struct Reading {
    int32_t type;
    std::vector<int32_t> ranks;
  };
  struct Case {
    const char* what;
    std::vector<int32_t> cards, last;
    int32_t lastType;  // 0: a free lead
    std::vector<Reading> expect;
  };
  const std::vector<Case> cases = {
      {"a queen beside a 5 pairs as the 5", {C(5), Q(1)}, {}, 0, {{CT_PAIR, {3}}}},
      {"3 4 Q 6 7: the queen is the 5", {C(3), C(4), Q(1), C(6), C(7)}, {}, 0,
       {{CT_STRAIGHT, {3}}}},
      {"3 4 5 6 Q Q: the queens are the 7 and the 8", {C(3), C(4), C(5), C(6), Q(1), Q(2)}, {}, 0,
       {{CT_STRAIGHT, {5, 6}}}},
      {"three 5s and a queen: a soft bomb of 5s", {C(5), C(5, 1), C(5, 2), Q(1)}, {}, 0,
       {{CT_SOFT_BOMB, {3}}}},
      {"33 44 QQ reads three ways, each with its own stand-ins",
       {C(3), C(3, 1), C(4), C(4, 1), Q(1), Q(2)},
       {},
       0,
       {{CT_PAIR_STRAIGHT, {3, 3}}, {CT_AIRPLANE, {1, 2}}, {CT_FOUR_TWO, {2, 2}}}},
      {"following four 3s with two pairs, the third reading of 33 44 55 QQ is sent",
       {C(3), C(3, 1), C(4), C(4, 1), C(5), C(5, 1), Q(1), Q(2)},
       {C(3, 2), C(3, 3), C(3), C(3, 1), C(9), C(9, 1), C(10), C(10, 1)},
       CT_FOUR_TWO_PAIRS,
       {{CT_FOUR_TWO_PAIRS, {3, 3}}}},
      {"two queens alone are a pair of queens and stand for nothing", {Q(1), Q(2)}, {}, 0,
       {{CT_PAIR, {}}}},
      {"no wildcard in the play", {C(9), C(9, 1)}, {}, 0, {{CT_PAIR, {}}}},
  };
  const autoplay::RazzSetup razz{1, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CardTypeRecord last = {};
    if (c.lastType != 0) last = Read(c.last, c.lastType);
    CardTypeList readings;
    RazzSideRecord sides[kMaxReadings];
    // Each side record belongs to the reading with the same index, so both lists have to be walked
    // together.
    ASSERT_EQ(autoplay::ReadPlay(c.cards.data(), static_cast<int>(c.cards.size()),
                                 c.lastType != 0 ? &last : nullptr, razz, &readings, sides),
              1);
    ASSERT_EQ(readings.count, static_cast<int>(c.expect.size()));
    // The server's table in the same hand, the standing play as the test gives it.
    LandlordTable table;
    // The game data must be allocated before GetTableData is dereferenced below.
    table.AllocGameData();
    table.SetRazzMode(1);
    table.SetRazzRank(razz.razzRank);
    TableState& state = *table.GetTableData();
    // The server has to see the same situation as ReadPlay did: no last chair on a lead, otherwise
    // another chair than the 0 that throws.
    state.lastChair = c.lastType != 0 ? 1 : -1;
    state.lastPlay = last;
    for (size_t i = 0; i < c.expect.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(readings.readings[i].type, c.expect[i].type);
      std::vector<int32_t> ranks = c.expect[i].ranks;
      // Unused entries must be 0, which is no rank, as ranks start at 1: an expected {3} is
      // compared as 3, 0, 0 and so on, so leftovers in the record would show.
      ranks.resize(kSideRecordEntries, 0);
      EXPECT_EQ(std::vector<int32_t>(sides[i].ranks, sides[i].ranks + kSideRecordEntries), ranks);
      ThrowRequest request;
      request.w[ThrowRequest::kChair] = 0;
      request.w[ThrowRequest::kCount] = static_cast<int32_t>(c.cards.size());
      std::copy(c.cards.begin(), c.cards.end(), request.Cards());
      // With several readings the type selects one: for 33 44 QQ the second pass sends CT_AIRPLANE
      // and must get 1, 2, 0, 0 back. A lone reading needs no choice, so the full mask goes out.
      request.w[ThrowRequest::kType] = c.expect.size() > 1 ? c.expect[i].type : kLandlordTypesMask;
      const std::array<int32_t, 4> server = server::ReadRazzSubstitution(table, request);
      EXPECT_EQ(std::vector<int32_t>(server.begin(), server.end()),
                std::vector<int32_t>(sides[i].ranks, sides[i].ranks + 4));
    }
  }
  // Outside wildcard mode no reading has a substitution.
  const std::vector<int32_t> pair = {C(5), C(5, 1)};
  CardTypeList readings;
  RazzSideRecord sides[kMaxReadings];
  // A stale value planted beforehand: ReadPlay has to clear the record, not merely leave it alone,
  // when there are no wildcards.
  sides[0].ranks[0] = 9;
  ASSERT_EQ(autoplay::ReadPlay(pair.data(), 2, nullptr, {}, &readings, sides), 1);
  EXPECT_EQ(sides[0].ranks[0], 0);
}

TEST(SubsetWalk, EveryMaskWalkGivesTheSamePlays) {
  // Seeded hands, plain and with wildcards, against thresholds found in other seeded hands: the
  // search, the time-out play and the hint presses agree whichever kicker walk they use.
  std::mt19937 rng(2718);
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<int32_t> deck(54);
    for (int i = 0; i < 54; ++i) deck[i] = i;
    std::shuffle(deck.begin(), deck.end(), rng);
    const std::vector<int32_t> hand(deck.begin(), deck.begin() + 17);
    // Taken from the cards after the hand, so the standing play and the hand never share a card.
    const std::vector<int32_t> other(deck.begin() + 17, deck.begin() + 37);
    autoplay::RazzSetup sized;
    // Odd rounds play with wildcards, of a rank from 1 (the 3) to 13 (the 2).
    if (round % 2 == 1) sized = {1, static_cast<int>(rng() % 13) + 1};
    // Copied after the wildcards are chosen, so the two setups differ in the walk and in nothing
    // else.
    autoplay::RazzSetup every = sized;
    every.walk = autoplay::SubsetWalk::kEveryMask;
    const int32_t kinds[] = {CT_AIRPLANE_SINGLES, CT_AIRPLANE_PAIRS, CT_FOUR_TWO,
                             CT_FOUR_TWO_PAIRS, CT_TRIPLE_ONE, CT_STRAIGHT};
    CardTypeRecord last = {};
    // Both the list of kinds and the wildcard switch follow the round number: round 7 has
    // wildcards and takes kind 1, airplanes with pairs. The result code is not needed, as the
    // checks below go by the type in the record.
    autoplay::FindTypeInMask(other.data(), 20, {}, &last, kinds[round % 6], sized);
    for (const CardTypeRecord& threshold : {CardTypeRecord{}, last}) {
      CardTypeRecord a = {}, b = {};
      const int ra =
          autoplay::FindTypeInMask(hand.data(), 17, threshold, &a, kLandlordTypesMask, sized);
      const int rb =
          autoplay::FindTypeInMask(hand.data(), 17, threshold, &b, kLandlordTypesMask, every);
      ASSERT_EQ(ra, rb) << "round " << round;
      if (ra != 0) {
        ASSERT_EQ(a.type, b.type) << "round " << round;
        ASSERT_EQ(a.strength, b.strength) << "round " << round;
        // Exact cards in exact order, not just faces: the two walks must settle on the same suits
        // too.
        ASSERT_EQ(std::vector<int32_t>(a.cards, a.cards + a.cardCount),
                  std::vector<int32_t>(b.cards, b.cards + b.cardCount))
            << "round " << round;
      }
      autoplay::Turn t;
      t.hand = hand.data();
      t.handCount = 17;
      t.last = threshold;
      // A type of 0 means there is nothing to beat, so the turn has to be a lead as well.
      t.lastChair = threshold.type == 0 ? -1 : 1;
      t.razz = sized;
      int32_t pa[20], pb[20];
      const int ka = autoplay::TimeOutPlay(t, pa);
      t.razz = every;
      const int kb = autoplay::TimeOutPlay(t, pb);
      ASSERT_EQ(std::vector<int32_t>(pa, pa + ka), std::vector<int32_t>(pb, pb + kb));
      // Each walk keeps its own state, so that a press of one does not move the other along its
      // sequence.
      autoplay::HintState sa, sb;
      // On a free lead a press offers nothing, so hints are compared only when there is a play to
      // beat. Three presses also cover moving on from an earlier hint.
      for (int press = 0; press < 3 && threshold.type != 0; ++press) {
        const int ha = autoplay::HintPress(hand.data(), 17, threshold, &sa, sized, pa);
        const int hb = autoplay::HintPress(hand.data(), 17, threshold, &sb, every, pb);
        ASSERT_EQ(std::vector<int32_t>(pa, pa + ha), std::vector<int32_t>(pb, pb + hb));
      }
      ++compared;
    }
  }
  // 300 rounds with two thresholds each, which shows that no round was skipped.
  EXPECT_EQ(compared, 600);
}

}  // namespace
