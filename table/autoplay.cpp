/*
 * Searches a landlord hand for a combination that beats a given play, and builds the automatic
 * throws, robot bids and selection hints on that search. Search runs the rules' recognisers in a
 * fixed order and stops at the first success. The record it returns can go back in as the next
 * threshold, which is how FollowCards, NextCleanHint and CompletePlay step upwards through the
 * beating plays. Nothing is remembered here between calls: the position in a series of hints lives
 * in the caller's HintState, which has to be reset when the standing play changes.
 */
#include "table/autoplay.h"

#include <algorithm>
#include <cstring>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "table/deal.h"

namespace autoplay {
namespace {

// The 17 dealt cards plus the landlord's three bottom cards. Local hand arrays have this size, and
// so must the out arrays that callers pass in.
constexpr int kMaxHand = 20;

// Builds a new rules object for each search or reading, so no wildcard setting carries over from
// one call to the next. With razzMode 0 the rank in razz is ignored.
cards::LandlordRules MakeRules(const RazzSetup& razz) {
  cards::RulesState s = cards::LandlordRules::LandlordState();
  if (razz.razzMode != 0) {
    s.options = 1;  // wildcards counted apart
    s.razzMode = 1;
    s.razzRank = razz.razzRank;
  }
  cards::LandlordRules rules(s);
  rules.SetSubsetWalk(razz.walk == SubsetWalk::kEveryMask
                          ? cards::LandlordRules::SubsetWalk::kEveryMask
                          : cards::LandlordRules::SubsetWalk::kSized);
  return rules;
}

// Whether a standing play of type `last` lets a plain type be tried.
bool PlainAllowed(int32_t last, int32_t type) {
  // A plain type answers only its own type, so a standing pair closes the straight and a standing
  // bomb closes every plain type.
  return last == 0 || last == type;
}
// `beats` is the set of standing types this bomb may be tried against. Passing here only opens the
// attempt; the recogniser still receives the standing record and decides.
bool BombAllowed(int32_t last, int32_t beats) {
  return last == 0 || (last & beats) != 0;
}

int Search(const int32_t* cards, int n, const CardTypeRecord& lastIn, CardTypeRecord* out,
           int32_t mask, const RazzSetup& razz, int32_t* outCards, bool longFirst) {
  if (cards == nullptr || out == nullptr || n <= 0) return 0;
  // Callers step through the plays by passing the record they got back as the threshold: a copy
  // keeps the threshold intact while failed recognisers scribble on *out.
  const CardTypeRecord last = lastIn;
  // Entries past kReadingCards are ignored. The cap also bounds the wilds array further down,
  // which has exactly that many slots.
  n = std::min(n, kReadingCards);
  cards::LandlordRules rules = MakeRules(razz);
  int counts[cards::kValueSlots] = {};
  int wild = 0;
  rules.CountValues(cards, n, counts, cards::kValueSlots, wild);
  const int32_t lt = last.type;
  // A recogniser reads the threshold from the same record it writes its result to, so the
  // threshold is put back before each attempt. After a failed search *out may hold leftovers and
  // must not be read.
  auto tryRecord = [&](auto recognise) {
    *out = last;
    return recognise(*out) != 0;
  };
  // Tries the run lengths from minLen to 12, each from a fresh threshold. With minLen 5, i goes
  // from 0 to 7, giving lengths 5, 6 ... 12, or 12, 11 ... 5 when longFirst is set.
  auto tryRuns = [&](int minLen, auto recognise) {
    for (int i = 0; i <= 12 - minLen; ++i) {
      const int len = longFirst ? 12 - i : minLen + i;
      if (tryRecord([&](CardTypeRecord& r) { return recognise(r, len); })) return true;
    }
    return false;
  };
  // Once this is set, the remaining attempts are skipped, so their order is the priority. The
  // bombs and the rocket come last, so a beating play of the standing plain type is found before a
  // bomb is spent on it.
  bool found = false;
  auto want = [&](int32_t type) { return (mask & type) != 0; };
  if (!found && want(CT_SINGLE) && PlainAllowed(lt, CT_SINGLE))
    found = tryRecord([&](CardTypeRecord& r) { return rules.IsSingle(cards, n, r); });
  if (!found && want(CT_PAIR) && PlainAllowed(lt, CT_PAIR))
    found =
        tryRecord([&](CardTypeRecord& r) { return rules.IsPair(cards, n, counts, 16, wild, r); });
  if (!found && want(CT_TRIPLE) && PlainAllowed(lt, CT_TRIPLE))
    found =
        tryRecord([&](CardTypeRecord& r) { return rules.IsTriple(cards, n, counts, 16, wild, r); });
  if (!found && want(CT_TRIPLE_ONE) && PlainAllowed(lt, CT_TRIPLE_ONE))
    found = tryRecord(
        [&](CardTypeRecord& r) { return rules.IsTripleWithOne(cards, n, counts, 16, wild, r); });
  if (!found && want(CT_TRIPLE_PAIR) && PlainAllowed(lt, CT_TRIPLE_PAIR))
    found = tryRecord(
        [&](CardTypeRecord& r) { return rules.IsTripleWithPair(cards, n, counts, 16, wild, r); });
  if (!found && want(CT_STRAIGHT) && PlainAllowed(lt, CT_STRAIGHT))
    found = tryRuns(5, [&](CardTypeRecord& r, int len) {
      // The straight recogniser takes its length from a straight threshold; on a free lead the
      // threshold is the weakest straight of this length.
      if (r.type == 0) StartRecord(r, CT_STRAIGHT, 0, 0, len);
      return rules.IsStraight(cards, n, counts, 16, wild, r, len);
    });
  if (!found && want(CT_PAIR_STRAIGHT) && PlainAllowed(lt, CT_PAIR_STRAIGHT))
    found = tryRuns(3, [&](CardTypeRecord& r, int len) {
      return rules.IsPairStraight(cards, n, counts, 16, wild, r, len);
    });
  if (!found && want(CT_AIRPLANE) && PlainAllowed(lt, CT_AIRPLANE))
    found = tryRuns(2, [&](CardTypeRecord& r, int len) {
      return rules.IsAirplane(cards, n, counts, 16, wild, r, len);
    });
  if (!found && want(CT_AIRPLANE_SINGLES) && PlainAllowed(lt, CT_AIRPLANE_SINGLES))
    found = tryRuns(2, [&](CardTypeRecord& r, int len) {
      return rules.IsAirplaneWithSingles(cards, n, counts, 16, wild, r, len);
    });
  if (!found && want(CT_AIRPLANE_PAIRS) && PlainAllowed(lt, CT_AIRPLANE_PAIRS))
    found = tryRuns(2, [&](CardTypeRecord& r, int len) {
      return rules.IsAirplaneWithPairs(cards, n, counts, 16, wild, r, len);
    });
  if (!found && want(CT_FOUR_TWO) && PlainAllowed(lt, CT_FOUR_TWO))
    found = tryRecord(
        [&](CardTypeRecord& r) { return rules.IsFourWithTwo(cards, n, counts, 16, wild, r); });
  if (!found && want(CT_FOUR_TWO_PAIRS) && PlainAllowed(lt, CT_FOUR_TWO_PAIRS))
    found = tryRecord(
        [&](CardTypeRecord& r) { return rules.IsFourWithTwoPairs(cards, n, counts, 16, wild, r); });
  // Soft bombs need wildcard mode, and they are tried ahead of the ordinary bomb.
  if (!found && razz.razzMode != 0 && want(CT_SOFT_BOMB) && BombAllowed(lt, kSoftBombBeats))
    found = tryRecord(
        [&](CardTypeRecord& r) { return rules.IsSoftBomb(cards, n, counts, 16, wild, r, 4); });
  if (!found && want(CT_BOMB) && BombAllowed(lt, kLandlordBombBeats))
    found = tryRecord(
        [&](CardTypeRecord& r) { return rules.IsBomb(cards, n, counts, 16, wild, r, 4); });
  if (!found && razz.razzMode != 0 && want(CT_RAZZ_BOMB) && BombAllowed(lt, kRazzBombBeats)) {
    // The recogniser reads a play: with the wildcards counted apart it finds the bomb only in
    // cards that are all wildcards. A hand is searched through its wildcards alone.
    int32_t wilds[kReadingCards];
    int nw = 0;
    for (int i = 0; i < n; ++i)
      if (rules.IsRazzCard(cards[i])) wilds[nw++] = cards[i];
    // The wildcards are counted again by themselves, because counts and wild describe the whole
    // hand and would not match the shorter wilds array.
    int wildCounts[cards::kValueSlots] = {};
    int spare = 0;
    rules.CountValues(wilds, nw, wildCounts, cards::kValueSlots, spare);
    found = tryRecord([&](CardTypeRecord& r) {
      return rules.IsRazzBomb(wilds, nw, wildCounts, 16, spare, r, 4);
    });
  }
  if (!found && want(CT_ROCKET) && BombAllowed(lt, kLandlordTypesMask))
    found =
        tryRecord([&](CardTypeRecord& r) { return rules.IsRocket(cards, n, counts, 16, wild, r); });
  if (!found) return 0;
  // The cards are copied out only on success; a failed search leaves outCards untouched.
  if (outCards != nullptr) {
    const int k = std::clamp(out->cardCount, 0, kReadingCards);
    std::copy(out->cards, out->cards + k, outCards);
  }
  return 1;
}

// The hand's valid cards, compacted.
int Compact(const int32_t* hand, int n, int32_t* out) {
  int k = 0;
  for (int i = 0; i < n && k < kMaxHand; ++i)
    if (hand[i] >= 0 && hand[i] < 54) out[k++] = hand[i];
  // Kept cards stay in hand order, and the loop stops at kMaxHand so the callers' arrays cannot
  // overflow. LeadCards and TakeValue look up values without a range check and rely on this
  // filter.
  return k;
}

// The result indexes arrays of 16 and is not a strength: the 2 has value 1. Compare cards by
// CardRank or MapRank instead.
int ValueOf(int card) {
  return GetCardValue(card, 0);
}

// Every card of the value, lowest card number first.
int TakeValue(const int32_t* hand, int n, int value, int32_t* out) {
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (ValueOf(hand[i]) == value) out[k++] = hand[i];
  return k;
}

// Leads the lowest value unless it is held four times or more; then it picks the lowest value of
// the smallest group size. From 3 3 3 3 4 4 5 the lowest card is a 3, held four times, so the
// search by size starts at 1 and leads the 5. A hand of just 3 3 3 3 has no smaller group, so the
// four are thrown together.
int LeadCards(const int32_t* hand, int n, int32_t* out) {
  if (n == 0) return 0;
  int counts[16] = {};
  for (int i = 0; i < n; ++i) ++counts[ValueOf(hand[i])];
  // The lowest card: lowest rank, then lowest card number.
  int lowest = hand[0];
  for (int i = 1; i < n; ++i) {
    const int a = CardRank(hand[i]), b = CardRank(lowest);
    if (a < b || (a == b && hand[i] < lowest)) lowest = hand[i];
  }
  const int v = ValueOf(lowest);
  if (counts[v] <= 3) return TakeValue(hand, n, v, out);
  for (int size = 1; size <= 8; ++size) {
    int best = -1, bestRank = 100000;
    for (int value = 0; value < 16; ++value) {
      if (counts[value] != size) continue;
      // Level 1 lifts the 2 (value 1) above the ace, as the landlord scale ranks it; at level 0
      // the mapper would rank the 2 lowest and lead it before a ten.
      const int rank = MapRank(value, 1, 0);
      if (rank < bestRank) {
        bestRank = rank;
        best = value;
      }
    }
    if (best >= 0) return TakeValue(hand, n, best, out);
  }
  return 0;
}

int CopyPlay(const CardTypeRecord& play, int32_t* out) {
  const int k = std::clamp(play.cardCount, 0, kMaxHand);
  std::copy(play.cards, play.cards + k, out);
  return k;
}

// Keeps the first beating play as a fallback and replaces it with the first one that splits no
// value group. Holding 7 7 9 against a single 6, the first find is a 7, which breaks the pair;
// searching on from it finds the 9, which is thrown. Without the 9, the 7 would be.
int FollowCards(const Turn& t, const int32_t* hand, int n, int32_t* out) {
  CardTypeRecord first = {};
  bool haveFirst = false;
  CardTypeRecord threshold = t.last;
  // Walk the beating plays from the smallest up; the first that keeps value groups whole wins.
  for (int guard = 0; guard < 64; ++guard) {
    CardTypeRecord found;
    if (!FindTypeInMask(hand, n, threshold, &found, kLandlordTypesMask, t.razz)) break;
    if (!haveFirst) {
      first = found;
      haveFirst = true;
    }
    if (UsesWholeGroups(found, hand, n)) {
      first = found;
      break;
    }
    // Search beyond it: the next play must beat this one (same type, higher strength); a bomb
    // found this way only gives way to stronger bombs.
    threshold = found;
  }
  if (!haveFirst) return 0;
  const int k = CopyPlay(first, out);
  // This test must come before the partner test: a play that empties the hand is thrown even over
  // the partner's.
  if (k == n) return k;  // plays the hand out
  // Two different chairs, neither of them the landlord, are partners. With no landlord known (-1)
  // nobody counts as one.
  const bool partner = t.landlord >= 0 && t.ownChair != t.landlord && t.lastChair != t.landlord &&
                       t.lastChair != t.ownChair;
  // On a pass the cards are already in out, so the caller has to go by the returned count.
  return partner ? 0 : k;
}

}  // namespace

// Compares the number of cards per value in the play and in the hand. A pair of 8s out of 8 8 8
// gives 2 against 3 and fails, while all three pass. Values the play does not use are not looked
// at, so an empty play passes.
bool UsesWholeGroups(const CardTypeRecord& play, const int32_t* hand, int n) {
  int inHand[16] = {}, inPlay[16] = {};
  for (int i = 0; hand != nullptr && i < n; ++i)
    if (hand[i] >= 0 && hand[i] < 54) ++inHand[ValueOf(hand[i])];
  for (int i = 0; i < play.cardCount && i < kReadingCards; ++i)
    if (play.cards[i] >= 0 && play.cards[i] < 54) ++inPlay[ValueOf(play.cards[i])];
  for (int v = 0; v < 16; ++v)
    if (inPlay[v] != 0 && inPlay[v] != inHand[v]) return false;
  return true;
}

int FindTypeInMask(const int32_t* cards, int n, const CardTypeRecord& last, CardTypeRecord* out,
                   int32_t typeMask, const RazzSetup& razz, int32_t* outCards) {
  return Search(cards, n, last, out, typeMask, razz, outCards, false);
}

// Matters when a hand holds nested runs: from 3 4 5 6 7 8 9 the shortest-first search returns 3 to
// 7, this one 3 to 9.
int FindTypeInMaskLongFirst(const int32_t* cards, int n, const CardTypeRecord& last,
                            CardTypeRecord* out, int32_t typeMask, const RazzSetup& razz,
                            int32_t* outCards) {
  return Search(cards, n, last, out, typeMask, razz, outCards, true);
}

int TimeOutPlay(const Turn& turn, int32_t* out) {
  int32_t hand[kMaxHand];
  const int n = Compact(turn.hand, turn.handCount, hand);
  // Either sign of a free lead is enough: no chair behind the standing play, or a record without a
  // type.
  if (turn.lastChair < 0 || turn.last.type == 0) return LeadCards(hand, n, out);
  return FollowCards(turn, hand, n, out);
}

int RobotPlay(const Turn& turn, int32_t* out) {
  if (turn.lastChair >= 0 && turn.last.type != 0) return TimeOutPlay(turn, out);
  int32_t hand[kMaxHand];
  const int n = Compact(turn.hand, turn.handCount, hand);
  CardTypeRecord none = {}, found;
  // Length is compared within one type only. Search finishes all straight lengths before it tries
  // pair straights, so a five-card straight is led even when a longer airplane is held. Unlike in
  // FollowCards, the run may split value groups.
  if (FindTypeInMaskLongFirst(
          hand, n, none, &found,
          CT_STRAIGHT | CT_PAIR_STRAIGHT | CT_AIRPLANE | CT_AIRPLANE_PAIRS | CT_AIRPLANE_SINGLES,
          turn.razz))
    return CopyPlay(found, out);
  return LeadCards(hand, n, out);
}

// Turns the estimated bombs and big cards into points, testing the strongest hands first. One bomb
// with three bigs bids 3, one bomb with two bigs bids 2, and three bigs without a bomb bid 1.
int RobotBid(const int32_t* hand, int n, int running) {
  int32_t counts[16] = {};
  for (int i = 0; i < n; ++i)
    if (hand[i] >= 0 && hand[i] < 54) ++counts[ValueOf(hand[i])];
  int32_t est[3];
  dealrules::EstimateHand(counts, est);
  const int bombs = est[1], bigs = est[2];
  int points = 0;
  if (bombs >= 2 || (bombs >= 1 && bigs >= 3) || bigs >= 5)
    points = 3;
  else if (bombs >= 1 || bigs >= 4)
    points = 2;
  else if (bigs >= 3)
    points = 1;
  // A bid has to exceed the running one: a hand worth 2 gives up when 2 is already bid.
  return points > running ? points : 0;
}

namespace {

// Every landlord type bit, in the order the completion walks them: bit i + 4j for j = 0 .. 7
// within i = 0 .. 3 (0x1, 0x100, 0x1000, 0x100000, 0x1000000, 0x2, 0x20, ...).
constexpr int32_t kCompletionOrder[] = {CT_SINGLE,     CT_PAIR_STRAIGHT,    CT_BOMB,
                                        CT_AIRPLANE_SINGLES, CT_SOFT_BOMB, CT_PAIR,
                                        CT_TRIPLE_PAIR, CT_AIRPLANE,        CT_FOUR_TWO,
                                        CT_RAZZ_BOMB,   CT_TRIPLE,          CT_STRAIGHT,
                                        CT_AIRPLANE_PAIRS, CT_FOUR_TWO_PAIRS, CT_TRIPLE_ONE,
                                        CT_ROCKET};

// A hand holds far fewer plays of one type than this: the bound only keeps a faulty recogniser
// that never advances from looping.
constexpr int kStepGuard = 4 * kReadingCards;

// Clears the 16 counters first, so callers may pass an uninitialised array.
void CountCards(const int32_t* cards, int n, int* counts) {
  std::fill(counts, counts + 16, 0);
  for (int i = 0; i < n; ++i)
    if (cards[i] >= 0 && cards[i] < 54) ++counts[ValueOf(cards[i])];
}

// Compares by value, not by card: raising two 7s accepts any play with at least two 7s, whichever
// suits the search took. KeepOwnChoice then puts the raised ones in.
bool Covers(const CardTypeRecord& play, const int* need) {
  int have[16];
  CountCards(play.cards, std::clamp(play.cardCount, 0, kReadingCards), have);
  for (int v = 0; v < 16; ++v)
    if (have[v] < need[v]) return false;
  return true;
}

bool Contains(const int32_t* cards, int n, int32_t card) {
  return std::find(cards, cards + n, card) != cards + n;
}

// Puts each raised card the play lacks in place of the play's first unraised card of its value.
void KeepOwnChoice(int32_t* play, int count, const int32_t* raised, int k) {
  for (int r = 0; r < k; ++r) {
    if (raised[r] < 0 || Contains(play, count, raised[r])) continue;
    const int value = ValueOf(raised[r]);
    // A raised card is never pushed out to make room for another. Covers has already shown that
    // the play holds at least as many cards of the value as were raised, so an unraised one is
    // there to replace. The play's count and values stay the same.
    for (int i = 0; i < count; ++i)
      if (play[i] >= 0 && ValueOf(play[i]) == value && !Contains(raised, k, play[i])) {
        play[i] = raised[r];
        break;
      }
  }
}

int CountDistinct(const int32_t* cards, int n) {
  int counts[16];
  CountCards(cards, n, counts);
  return static_cast<int>(std::count_if(counts, counts + 16, [](int c) { return c != 0; }));
}

}  // namespace

int ReadPlay(const int32_t* cards, int n, const CardTypeRecord* last, const RazzSetup& razz,
             CardTypeList* readings, RazzSideRecord* sides) {
  // Cleared before the early returns, so a failed reading leaves zero records rather than those of
  // an earlier call.
  if (sides != nullptr) std::fill(sides, sides + kMaxReadings, RazzSideRecord{});
  if (cards == nullptr || readings == nullptr) return 0;
  ClearList(*readings);
  n = std::clamp(n, 0, kReadingCards);
  if (n == 0) return 0;
  cards::LandlordRules rules = MakeRules(razz);
  rules.GetCardTypes(0, cards, n, *readings, kLandlordTypesMask);
  if (readings->count <= 0) return 0;
  // Record i is reading i's only when every reading left one; checked before the choice below
  // cuts the list (the rules move the chosen reading's record to the front with it).
  const bool aligned = razz.razzMode != 0 && rules.SideRecordCount() == readings->count;
  int found = 1;
  // On a free lead any reading will do, so this choice cannot fail; when following, found becomes
  // 0 if no reading beats *last.
  if (last == nullptr || last->type == 0)
    rules.PickStrongestType(*readings);
  else
    found = rules.ChooseBeatingType(*last, *readings) != 0 ? 1 : 0;
  if (found != 0 && aligned && sides != nullptr) {
    // The count is read again because the choice above may have shortened the list.
    const int count = std::clamp(readings->count, 0, kMaxReadings);
    for (int i = 0; i < count; ++i) sides[i] = rules.SideRecord(i);
  }
  return found;
}

int NextCleanHint(const int32_t* hand, int n, const CardTypeRecord& last, HintState* state,
                  const RazzSetup& razz, int32_t* out) {
  if (hand == nullptr || state == nullptr || out == nullptr || n <= 0) return 0;
  // The last clean play takes precedence over `last`, which lets repeated presses move upwards.
  // When the walk finds nothing more, state->clean is left as it was, so later calls also return 0
  // until it is cleared.
  CardTypeRecord threshold = state->clean.type != 0 ? state->clean : last;
  for (int guard = 0; guard < kStepGuard; ++guard) {
    CardTypeRecord found;
    if (!FindTypeInMask(hand, n, threshold, &found, kLandlordTypesMask, razz)) return 0;
    if (UsesWholeGroups(found, hand, n)) {
      state->clean = found;
      return CopyPlay(found, out);
    }
    threshold = found;
  }
  return 0;
}

// Holding 7 7 9 against a single 6, the first press offers the 9, the clean play. The second finds
// no further clean play and starts the full walk at the 7, the third moves on to the 9, and the
// fourth runs out and starts over with the clean 9.
int HintPress(const int32_t* hand, int n, const CardTypeRecord& last, HintState* state,
              const RazzSetup& razz, int32_t* out) {
  if (hand == nullptr || state == nullptr || out == nullptr || n <= 0 || last.type == 0) return 0;
  if (const int k = NextCleanHint(hand, n, last, state, razz, out)) return k;
  CardTypeRecord found;
  if (state->hint.type != 0) {
    if (FindTypeInMask(hand, n, state->hint, &found, kLandlordTypesMask, razz)) {
      state->hint = found;
      return CopyPlay(found, out);
    }
    // Every beating play was offered: start over with the clean ones.
    state->clean = {};
    if (const int k = NextCleanHint(hand, n, last, state, razz, out)) {
      // Forgetting the hint makes the next full walk start from `last` again instead of from the
      // end of the old one.
      state->hint = {};
      return k;
    }
  }
  // Reached when the full walk begins, and also when it has ended in a hand without clean plays;
  // it then restarts at the smallest beating play.
  if (FindTypeInMask(hand, n, last, &found, kLandlordTypesMask, razz)) {
    state->hint = found;
    return CopyPlay(found, out);
  }
  state->hint = {};
  return 0;
}

int CompletePlay(const int32_t* own, int n, const int32_t* raised, int k, const CardTypeRecord& last,
                 const RazzSetup& razz, int32_t* out) {
  if (own == nullptr || raised == nullptr || out == nullptr || last.type == 0) return 0;
  int32_t hand[kMaxHand], picked[kMaxHand];
  n = Compact(own, n, hand);
  k = Compact(raised, k, picked);
  if (n == 0 || k == 0) return 0;
  int need[16];
  CountCards(picked, k, need);
  int matches = 0;
  CardTypeRecord kept = {};
  // Each type is walked separately from `last`. With the full mask, Search would return the first
  // type that succeeds, and once a bomb became the threshold the plain types would be closed. The
  // order of types cannot change the outcome, since kept is used only when a single play matched.
  for (int32_t type : kCompletionOrder) {
    CardTypeRecord threshold = last;
    for (int guard = 0; guard < kStepGuard; ++guard) {
      CardTypeRecord found;
      if (!FindTypeInMask(hand, n, threshold, &found, type, razz)) break;
      // The threshold advances before the cover test, because a play that fails it must still be
      // stepped over.
      threshold = found;
      if (!Covers(found, need)) continue;
      ++matches;
      kept = found;
    }
  }
  if (matches != 1) return 0;
  const int count = CopyPlay(kept, out);
  KeepOwnChoice(out, count, picked, k);
  return count;
}

int PickDraggedPlay(const int32_t* dragged, int k, const CardTypeRecord& last, bool leading,
                    const RazzSetup& razz, int32_t* out) {
  if (dragged == nullptr || out == nullptr) return 0;
  int32_t cards[kMaxHand];
  k = Compact(dragged, k, cards);
  if (k < 5) return 0;
  CardTypeRecord found;
  if (leading) {
    CardTypeList readings;
    if (ReadPlay(cards, k, nullptr, razz, &readings)) return 0;  // a play as it was dragged
    const CardTypeRecord none = {};
    int bestScore = 0, bestCount = 0;
    for (int32_t type : {CT_AIRPLANE_PAIRS, CT_AIRPLANE_SINGLES, CT_AIRPLANE, CT_TRIPLE_PAIR,
                         CT_PAIR_STRAIGHT, CT_STRAIGHT}) {
      if (!FindTypeInMaskLongFirst(cards, k, none, &found, type, razz)) continue;
      const int count = std::clamp(found.cardCount, 0, kMaxHand);
      // The number of values decides and the card count breaks ties; a count of at most 20 can
      // never outweigh the factor 1000. A six-card straight scores 6006 and beats 3 3 3 4 4 4 5 6
      // at 4008.
      const int score = CountDistinct(found.cards, count) * 1000 + count;
      // On equal scores the type listed earlier stays. A better find overwrites out, and bestCount
      // changes with it.
      if (score <= bestScore) continue;
      bestScore = score;
      bestCount = CopyPlay(found, out);
    }
    return bestCount;
  }
  if (last.cardCount < 4) return 0;
  // The mask is the standing type alone, so dragging over a straight never picks out a bomb.
  if (!FindTypeInMask(cards, k, last, &found, last.type, razz)) return 0;
  return CopyPlay(found, out);
}

}  // namespace autoplay
