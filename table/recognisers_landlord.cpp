// The landlord layer's groups, sequences, bomb and rocket, its collectors and its reading order.
#include <algorithm>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "table/card_rules_impl.h"

namespace cards {

namespace {

// A record already holding this type sets the strength to beat. With any other type the threshold
// is 0, so the search starts without a rival.
int OwnThreshold(const CardTypeRecord& record, int type) {
  return record.type == type ? record.strength : 0;
}

// Reads as 0 for a null array and for values outside both the caller's length and kValueSlots, so
// the loops below can probe any value without checks of their own.
int At(const int* counts, int countsLen, int v) {
  return counts && v >= 0 && v < countsLen && v < kValueSlots ? counts[v] : 0;
}

// A group search can land on 14 or 15, and the pair and triple readers refuse that result through
// this test.
bool IsJoker(int v) {
  return v == 14 || v == 15;
}

// Keeps the lowest strength outside wildcard mode and the highest in it; ties keep the first.
bool Better(bool razz, bool haveKept, int strength, int kept) {
  // The first candidate is taken whatever its strength, because kept means nothing until then.
  if (!haveKept) return true;
  return razz ? strength > kept : strength < kept;
}

}  // namespace

// Looks for a value that can make two cards and beat record.strength, then prepares the side,
// emits the cards and commits the side. That order matters: a return before the last step leaves
// no side committed for a reading that failed.
int LandlordRules::IsPair(const int* cards, int n, const int* counts, int countsLen, int wild,
                          CardTypeRecord& record) {
  // When every card is a wildcard there is no other card for them to join, so the search goes by
  // the counts alone.
  if (n == wild) wild = 0;
  const int v = FindValue(counts, countsLen, 2, wild, record.strength);
  if (v < 0 || IsJoker(v)) return 0;
  PendingSide side;
  // The side is built only outside the all-wildcard case, because the line above has already set
  // wild to 0 there.
  const bool useSide = RazzMode() && wild == 1;
  if (useSide && !BuildRazzSide(side, 1, v)) return 0;
  if (!Emit(cards, n, record, CT_PAIR, 0x2, Rank(v), 2, [&](Builder& b) { return b.Take(v, 2); }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

// Follows the same steps as IsPair with three cards, where one or two wildcards may fill in.
int LandlordRules::IsTriple(const int* cards, int n, const int* counts, int countsLen, int wild,
                            CardTypeRecord& record) {
  if (n == wild) wild = 0;
  const int v = FindValue(counts, countsLen, 3, wild, record.strength);
  if (v < 0 || IsJoker(v)) return 0;
  PendingSide side;
  // Three wildcards on their own arrive here as wild 0 and need no side.
  const bool useSide = RazzMode() && (wild == 1 || wild == 2);
  if (useSide && !BuildRazzSide(side, wild, v)) return 0;
  if (!Emit(cards, n, record, CT_TRIPLE, 0x4, Rank(v), 3, [&](Builder& b) { return b.Take(v, 3); }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

// FindValuePair picks a for the triple and b for the single. The strength puts the triple first,
// so the single only separates equal triples.
int LandlordRules::IsTripleWithOne(const int* cards, int n, const int* counts, int countsLen,
                                   int wild, CardTypeRecord& record) {
  int a = -1, b = -1;
  if (!FindValuePair(counts, countsLen, 3, 1, wild, record.strength, a, b)) return 0;
  // Three natural cards and one wildcard are a soft bomb.
  if (At(counts, countsLen, a) == 3 && wild == 1) return 0;
  const bool razz = RazzMode() != 0;
  // With Rank(a) 5 and Rank(b) 7 the strength is 50007. In razz mode it is 50000, so two readings
  // with the same triple tie whatever single they carry.
  const int strength = 10000 * Rank(a) + (razz ? 0 : Rank(b));
  PendingSide side;
  const bool useSide = razz && wild > 0;
  // The side is prepared from the counts before Emit runs, and a failure here rejects the whole
  // reading.
  if (useSide && !BuildGroupSide(side, counts, wild, 3, 1, a, b)) return 0;
  if (!Emit(cards, n, record, CT_TRIPLE_ONE, 0x8, strength, 4,
            [&](Builder& bl) { return bl.Take(a, 3) && bl.Take(b, 1); }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

// Works as IsTripleWithOne does, with two cards of b. It needs no soft bomb test, since that test
// is about a hand of four cards.
int LandlordRules::IsTripleWithPair(const int* cards, int n, const int* counts, int countsLen,
                                    int wild, CardTypeRecord& record) {
  int a = -1, b = -1;
  if (!FindValuePair(counts, countsLen, 3, 2, wild, record.strength, a, b)) return 0;
  const bool razz = RazzMode() != 0;
  // The triple weighs 10000 times its rank, so a higher pair cannot lift a lower triple above a
  // higher one.
  const int strength = 10000 * Rank(a) + (razz ? 0 : Rank(b));
  PendingSide side;
  const bool useSide = razz && wild > 0;
  if (useSide && !BuildGroupSide(side, counts, wild, 3, 2, a, b)) return 0;
  if (!Emit(cards, n, record, CT_TRIPLE_PAIR, 0x20, strength, 5,
            [&](Builder& bl) { return bl.Take(a, 3) && bl.Take(b, 2); }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

// Tries each start value, walks upwards spending wildcards on the gaps, and keeps the start that
// Better prefers. A record that already holds a straight fixes the length and the strength to
// beat; otherwise any run of five or more will do. The length argument only has to be at least 5
// and does not limit the run found.
int LandlordRules::IsStraight(const int* cards, int n, const int* counts, int countsLen, int wild,
                              CardTypeRecord& record, int length) {
  if (n < 1 || countsLen < 1 || length < 5 || !counts) return 0;
  const bool fixed = record.type == CT_STRAIGHT;
  if (fixed && record.cardCount < 5) return 0;
  const int fixedLength = fixed ? record.cardCount : 0;
  // Twelve covers the whole span from 2 to 13, the longest straight there is.
  const int window = fixed ? fixedLength : 12;
  const int threshold = fixed ? record.strength : 0;
  const bool razz = RazzMode() != 0;
  // Only the cards given are counted: a shorter array is not read to 64 entries.
  const int nValid = ValidOf(cards, std::min(n, kReadingCards));
  int kept = -1, keptStrength = 0, keptPresent = 0;
  // The last start leaves room for the shortest run allowed. With no fixed length s stops at 9,
  // giving 9 to 13; with a fixed length of 7 it stops at 7, giving 7 to 13.
  for (int s = 2; s < 15 - (fixed ? fixedLength : 5); ++s) {
    int present = 0, used = 0;
    // A value that is held counts as present, and a gap costs one wildcard. With 2, 3, 5 and 6
    // held and one wildcard, the walk from 2 spends it on 4 and breaks at 7: four present, one
    // used, a run of 5.
    for (int v = s; v < s + window && v <= 13; ++v) {
      if (At(counts, countsLen, v) != 0)
        ++present;
      else if (used < wild)
        ++used;
      else
        break;
    }
    const int run = present + used;
    // Against a fixed length the run must match exactly, because a longer or shorter straight does
    // not compare with it.
    if (fixed ? run != fixedLength : run < 5) continue;
    // In razz mode with no length set, the straight has to use up the whole hand, so a partial run
    // is passed over.
    if (razz && !fixed && run != nValid) continue;
    const int strength = SeqRank(s) + 100;
    if (strength <= threshold) continue;
    if (Better(razz, kept >= 0, strength, keptStrength)) {
      kept = s;
      keptStrength = strength;
      keptPresent = present;
    }
  }
  if (kept < 0) return 0;
  // Every wildcard counts as part of the straight.
  const int cardCount = keptPresent + wild;
  PendingSide side;
  const bool useSide = razz && wild > 0;
  if (useSide && !BuildRunSide(side, counts, wild, kept, cardCount, 1)) return 0;
  // Counting spare wildcards can make the straight longer than the run that was found. From 9,
  // five natural cards and one spare would make six cards ending at 14, which is a joker's value,
  // so the reading is refused.
  if (kept + cardCount - 1 > 13) return 0;  // never reaches past the ace
  if (!Emit(cards, n, record, CT_STRAIGHT, 0x40, keptStrength, cardCount, [&](Builder& b) {
        for (int v = kept; v < kept + cardCount; ++v)
          if (!b.Take(v, 1)) return false;
        return true;
      }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

namespace {

// Best start s (2 <= s <= 14 - k) of a run of k values with per cards each that the wildcards
// can complete, strength rank(s) + 1000k above threshold.
template <class RankFn>
int BestRun(const int* counts, int countsLen, int wild, int k, int per, int threshold, bool razz,
            RankFn rank, int& strengthOut) {
  // The index -1 marks that nothing is kept yet, and Better is told so through kept >= 0. Callers
  // must test the returned start before using strengthOut, which is 0 when no run was found.
  int kept = -1, keptStrength = 0;
  // The bound keeps the last value at 13 or below. With k 12 the only start is 2.
  for (int s = 2; s <= 14 - k; ++s) {
    int missing = 0;
    // Adds up the cards lacking and stops once the wildcards cannot cover them. For pairs with
    // counts 2, 1, 2 one card is missing, so a single wildcard completes the run.
    for (int v = s; v < s + k && missing <= wild; ++v)
      missing += std::max(0, per - At(counts, countsLen, v));
    if (missing > wild) continue;
    // The length is the same for every start in one call, so only the rank decides between them
    // here.
    const int strength = rank(s) + 1000 * k;
    if (strength <= threshold) continue;
    if (Better(razz, kept >= 0, strength, keptStrength)) {
      kept = s;
      keptStrength = strength;
    }
  }
  strengthOut = keptStrength;
  return kept;
}

}  // namespace

// Leaves the search to BestRun with two cards per value, then emits s to s + k - 1. At least three
// pairs are needed, and at most twelve fit between 2 and 13.
int LandlordRules::IsPairStraight(const int* cards, int n, const int* counts, int countsLen,
                                  int wild, CardTypeRecord& record, int pairs) {
  const int k = pairs;
  if (k < 3 || k > 12) return 0;
  // A pair straight can only answer one of the same length, so a held record with another card
  // count ends the search early.
  if (record.type == CT_PAIR_STRAIGHT && record.cardCount != 2 * k) return 0;
  const bool razz = RazzMode() != 0;
  int strength = 0;
  // Rank is reached through a lambda that captures this, whereas IsAirplane can hand SeqRank over
  // directly. With three pairs and Rank(s) 4 the strength is 3004.
  const int s = BestRun(
      counts, countsLen, wild, k, 2, OwnThreshold(record, CT_PAIR_STRAIGHT), razz,
      [this](int v) { return Rank(v); }, strength);
  if (s < 0) return 0;
  PendingSide side;
  const bool useSide = razz && wild > 0;
  if (useSide && !BuildRunSide(side, counts, wild, s, k, 2)) return 0;
  if (!Emit(cards, n, record, CT_PAIR_STRAIGHT, 0x100, strength, 2 * k, [&](Builder& b) {
        for (int v = s; v < s + k; ++v)
          if (!b.Take(v, 2)) return false;
        return true;
      }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

// The counterpart of IsPairStraight with three cards per value, starting from two triples. It
// ranks its start by SeqRank instead of Rank.
int LandlordRules::IsAirplane(const int* cards, int n, const int* counts, int countsLen, int wild,
                              CardTypeRecord& record, int triples) {
  const int k = triples;
  if (k < 2 || k > 12) return 0;
  if (record.type == CT_AIRPLANE && record.cardCount != 3 * k) return 0;
  const bool razz = RazzMode() != 0;
  int strength = 0;
  const int s = BestRun(counts, countsLen, wild, k, 3, OwnThreshold(record, CT_AIRPLANE), razz,
                        SeqRank, strength);
  if (s < 0) return 0;
  PendingSide side;
  // The side is committed only if BuildAirplaneSide turns this on, so a build can succeed and
  // still have nothing to commit.
  bool write = false;
  const bool useSide = razz && wild > 0;
  if (useSide && !BuildAirplaneSide(side, write, counts, wild, 0, 0, s, k, nullptr)) return 0;
  if (!Emit(cards, n, record, CT_AIRPLANE, 0x200, strength, 3 * k, [&](Builder& b) {
        for (int v = s; v < s + k; ++v)
          if (!b.Take(v, 3)) return false;
        return true;
      }))
    return 0;
  if (useSide && write) CommitSide(side);
  return 1;
}

// Finds a natural group of four cards up to four per pack. A larger bomb outranks a smaller one
// before rank is looked at.
int LandlordRules::IsBomb(const int* cards, int n, const int* counts, int countsLen, int wild,
                          CardTypeRecord& record, int size) {
  const int threshold = OwnThreshold(record, CT_BOMB);
  // In razz mode a bomb containing wildcards belongs to IsSoftBomb or IsRazzBomb, so this reader
  // accepts natural cards only.
  if (RazzMode()) {
    if (wild != 0) return 0;
    // Four wildcards counted as plain cards are the razz bomb.
    const int rv = RazzValue();
    if (rv > 0 && At(counts, countsLen, rv) == 4) return 0;
  }
  int v = -1, s = 0;
  if (!FindGroup(counts, countsLen, 0, threshold, size, 4, 4 * Packs(), v, s)) return 0;
  // Each card beyond four adds 10000. Five cards of rank 3 give 10003, which beats four cards of
  // any rank below that.
  return Emit(cards, n, record, CT_BOMB, kLandlordBombBeats, Rank(v) + 10000 * (s - 4), s,
              [&](Builder& b) { return b.Take(v, s); });
}

// Needs exactly one of each joker, so a hand holding two copies of either is not a rocket.
int LandlordRules::IsRocket(const int* cards, int n, const int* counts, int countsLen, int /*wild*/,
                            CardTypeRecord& record) {
  if (At(counts, countsLen, 14) != 1 || At(counts, countsLen, 15) != 1) return 0;
  // A rocket is emitted with strength 1, so a record already holding one cannot be answered by
  // another.
  if (record.type == CT_ROCKET && record.strength != 0) return 0;
  return Emit(cards, n, record, CT_ROCKET, kLandlordTypesMask, 1, 2,
              [&](Builder& b) { return b.Take(14, 1) && b.Take(15, 1); });
}

// ---- Collectors

int LandlordRules::AddTripleWithOneReadings(const int* cards, int n, int valid,
                                            CardTypeList& list) {
  // A triple and one single make four cards, so any other size can be refused before counting.
  if (valid != 4) return 0;
  // The record is used as it stands: the caller hands in a cleared list.
  return Collect(cards, n, list, Calls::kRepeated, false, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsTripleWithOne(cards, n, c, kValueSlots, w, r);
                 });
}

int LandlordRules::AddStraightReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid < 5) return 0;
  // The cached counts are used only if they were taken from this same array and length with no
  // wildcards. Otherwise the shortcut is skipped and the full search decides.
  if (cache_.cards == cards && cache_.n == n && cache_.wild == 0) {
    // Without wildcards a straight of every card needs every value once, none of them a 2 or a
    // joker; any other set fails the card-count check below, so it is not searched.
    const int* c = cache_.counts;
    if (c[1] != 0 || c[14] != 0 || c[15] != 0) return 0;
    for (int v = 2; v <= 13; ++v)
      if (c[v] > 1) return 0;
  }
  // Passing valid on as the expected card count drops straights that leave cards over.
  return Collect(cards, n, list, Calls::kRepeated, true, valid,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsStraight(cards, n, c, kValueSlots, w, r, valid);
                 });
}

int LandlordRules::AddPairStraightReadings(const int* cards, int n, int valid, CardTypeList& list) {
  // Three pairs are the least. Eight cards are tried as four pairs, while seven are refused for
  // being odd.
  if (valid < 6 || valid % 2 != 0) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsPairStraight(cards, n, c, kValueSlots, w, r, valid / 2);
                 });
}

int LandlordRules::AddBombReadings(const int* cards, int n, int valid, CardTypeList& list) {
  // The loop below reads cards directly, so a null array has to be turned away first.
  if (valid < 4 || !cards) return 0;
  if (RazzMode()) {
    // A plain bomb holds no wildcard.
    const int total = TotalCards();
    // Card numbers outside 0 to total - 1 are skipped before IsRazzCard is asked. One wildcard
    // anywhere ends the reading.
    for (int i = 0; i < n; ++i)
      if (cards[i] >= 0 && cards[i] < total && IsRazzCard(cards[i])) return 0;
  }
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsBomb(cards, n, c, kValueSlots, w, r, valid);
                 });
}

int LandlordRules::AddRocketReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 2) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsRocket(cards, n, c, kValueSlots, w, r);
                 });
}

int LandlordRules::AddSoftBombReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 4) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   // With no wildcard four cards are a plain bomb, and with four they are the razz
                   // bomb, so only one to three count as soft.
                   if (w < 1 || w > 3) return 0;
                   return IsSoftBomb(cards, n, c, kValueSlots, w, r, 4);
                 });
}

int LandlordRules::AddRazzBombReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 4) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsRazzBomb(cards, n, c, kValueSlots, w, r, 4);
                 });
}

int LandlordRules::AddAirplaneWithSinglesReadings(const int* cards, int n, int valid,
                                                  CardTypeList& list) {
  // Each triple brings one single, so every group takes four cards: twelve cards are tried as
  // three triples and three singles.
  if (valid < 8 || valid % 4 != 0) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsAirplaneWithSingles(cards, n, c, kValueSlots, w, r, valid / 4);
                 });
}

int LandlordRules::AddFourWithTwoReadings(const int* cards, int n, int valid, CardTypeList& list) {
  // Four of a kind plus two more cards makes six.
  if (valid != 6) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, 6,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsFourWithTwo(cards, n, c, kValueSlots, w, r);
                 });
}

int LandlordRules::AddFourWithTwoPairsReadings(const int* cards, int n, int valid,
                                               CardTypeList& list) {
  // Four of a kind plus two pairs makes eight.
  if (valid != 8) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, 8,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsFourWithTwoPairs(cards, n, c, kValueSlots, w, r);
                 });
}

// ---- Reading and comparing

int LandlordRules::GetCardTypes(int /*chair*/, const int* cards, int n, CardTypeList& list,
                                int mask) {
  // An empty mask adds nothing and only reports whether the list already holds a reading.
  if (mask == 0) return list.count > 0 ? 1 : 0;
  // Must stay in scope until the last collector returns, as the collectors below work on the hand
  // it was built for.
  const CountOnce counted(*this, cards, n);
  const int valid = ValidOf(cards, n);
  const bool razz = RazzMode() != 0;
  // The calls run in a fixed order, which is the order in which readings are offered to the list.
  // Moving a line changes which reading comes first.
  if (mask & CT_SINGLE) AddSingleReadings(cards, n, valid, list);
  if (mask & CT_PAIR) AddPairReadings(cards, n, valid, list);
  if (mask & CT_TRIPLE) AddTripleReadings(cards, n, valid, list);
  if (mask & CT_TRIPLE_ONE) AddTripleWithOneReadings(cards, n, valid, list);
  if (mask & CT_TRIPLE_PAIR) AddTripleWithPairReadings(cards, n, valid, list);
  if (mask & CT_STRAIGHT) AddStraightReadings(cards, n, valid, list);
  if (mask & CT_PAIR_STRAIGHT) AddPairStraightReadings(cards, n, valid, list);
  if (mask & CT_AIRPLANE) AddAirplaneReadings(cards, n, valid, list);
  if (mask & CT_AIRPLANE_SINGLES) AddAirplaneWithSinglesReadings(cards, n, valid, list);
  if (mask & CT_AIRPLANE_PAIRS) AddAirplaneWithPairsReadings(cards, n, valid, list);
  if (mask & CT_FOUR_TWO) AddFourWithTwoReadings(cards, n, valid, list);
  if (mask & CT_FOUR_TWO_PAIRS) AddFourWithTwoPairsReadings(cards, n, valid, list);
  // Soft and razz bombs exist only in razz mode, so their mask bits have no effect outside it.
  if (razz && (mask & CT_SOFT_BOMB)) AddSoftBombReadings(cards, n, valid, list);
  if (mask & CT_BOMB) AddBombReadings(cards, n, valid, list);
  if (razz && (mask & CT_RAZZ_BOMB)) AddRazzBombReadings(cards, n, valid, list);
  if (mask & CT_ROCKET) AddRocketReadings(cards, n, valid, list);
  // The list is not cleared here, so readings it held on entry count towards the result too.
  return list.count > 0 ? 1 : 0;
}

int LandlordRules::ChooseBeatingType(const CardTypeRecord& previous, CardTypeList& list) {
  return ChooseBeating(previous, list, true);
}

}  // namespace cards
