// The generic layer's recognisers and collectors, the reading of a play and its comparison.
#include <algorithm>
#include <cstring>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "table/card_rules_impl.h"

namespace cards {

namespace {

// Threshold of a recogniser that reads the record's strength only when the record already holds
// its own type.
int OwnThreshold(const CardTypeRecord& record, int type) {
  return record.type == type ? record.strength : 0;
}

// Values past the table's length or past kValueSlots read as zero cards, so run scans need no
// bounds of their own.
int At(const int* counts, int countsLen, int v) {
  return v >= 0 && v < countsLen && v < kValueSlots ? counts[v] : 0;
}

// All bits of type must be in the mask. Type 0, an empty record, is therefore contained in any
// mask, and any reading beats it.
bool Contains(int mask, int type) {
  return (mask & type) == type;
}

}  // namespace

// ---- Builder

CardRules::Builder::Builder(const CardRules& rules, const int* cards, int n, int type,
                            int beatsMask, int strength, int cardCount)
    : rules_(rules), n_(0) {
  // The record is built inside the builder, so the caller's record, which may hold the threshold,
  // is not touched by the picks.
  StartRecord(record_, type, beatsMask, strength, cardCount);
  // The private copy keeps the table's cards in their order and drops empty places and other
  // entries, so that every pick walks the cards alone.
  const int total = rules.TotalCards();
  // Invalid entries are skipped, not taken as the end, so cards behind an empty place are still
  // copied. The copy stops at kCopyMax cards, and null cards give an empty one.
  for (int i = 0; cards && i < n && n_ < kCopyMax; ++i)
    if (cards[i] >= 0 && cards[i] < total) copy_[n_++] = cards[i];
}

// A failure sticks: once a pick fails, later calls return false without picking, so a chain of
// takes cannot report success for an incomplete reading.
bool CardRules::Builder::Take(int value, int count, int suit) {
  if (!ok_) return false;
  ok_ = rules_.PickCardsOfValue(record_.cards, kReadingCards, copy_, n_, value, count, suit) != 0;
  return ok_;
}

// Counts the hand into the rules object's shared cache. The old counts are cleared first, and the
// card pointer and n are kept to tell which hand the counts belong to; the cards themselves are
// not copied.
CardRules::CountOnce::CountOnce(CardRules& rules, const int* cards, int n) : rules_(rules) {
  CountsCache& c = rules.cache_;
  for (int& v : c.counts) v = 0;
  c.valid = rules.CountValues(cards, n, c.counts, kValueSlots, c.wild);
  c.cards = cards;
  c.n = n;
}

// ---- Side-record hooks: the generic layer has none.

CardRules::SideSnapshot CardRules::SaveSide(int) const {
  return {};
}
// These do nothing, so shared code such as ChooseBeating can call them without asking which rules
// are in use. LandlordRules has versions that keep side record i beside reading i.
void CardRules::PrepareSide(int) {}
void CardRules::RestoreSide(int, const SideSnapshot&) {}
void CardRules::FinishSide(int, const SideSnapshot&) {}
void CardRules::MoveSideToFront(int) {}

// Run strengths use fixed arguments where IsSingle passes the table's level and options. It sees
// no rules object, which also lets LowestRun take it as a plain function pointer.
int CardRules::SeqRank(int value) {
  return MapRank(value, -1, 0);
}

// A nonzero size is tried alone. Size 0 searches from minSize upwards and stops at the first size
// that fits, so the smallest usable group wins even if a larger one exists. chosenSize is
// meaningful only on success.
int CardRules::FindGroup(const int* counts, int countsLen, int wild, int threshold, int size,
                         int minSize, int maxSize, int& value, int& chosenSize) const {
  if (size != 0) {
    value = FindValue(counts, countsLen, size, wild, threshold);
    chosenSize = size;
    return value >= 0;
  }
  for (int s = minSize; s <= maxSize; ++s) {
    value = FindValue(counts, countsLen, s, wild, threshold);
    if (value >= 0) {
      chosenSize = s;
      return 1;
    }
  }
  return 0;
}

// ---- Recognisers

int CardRules::IsSingle(const int* cards, int n, CardTypeRecord& record) {
  if (!cards) return 0;
  // The strength is used whatever type the record holds, unlike in recognisers that go through
  // OwnThreshold. A caller starting afresh needs a strength of 0 here.
  const int threshold = record.strength;
  const int total = TotalCards();
  const int level = GetLevel();
  const int options = TableOptions();
  int kept = -1;
  int keptRank = 0;
  // An entry of -1 ends the hand, while other invalid entries are only skipped.
  for (int i = 0; i < n && cards[i] != -1; ++i) {
    const int c = cards[i];
    if (c < 0 || c >= total) continue;
    const int r = GetCardRank(c, level, options);
    // Keeps the lowest rank above the threshold, and the first card on a tie. With ranks 9, 5, 7
    // and threshold 5, it keeps 9, ignores 5 and ends with 7.
    if (r > threshold && (kept < 0 || r < keptRank)) {
      kept = c;
      keptRank = r;
    }
  }
  if (kept < 0) return 0;
  // The record is rewritten only once a card is found, so on failure the caller's record is
  // unchanged.
  StartRecord(record, CT_SINGLE, 0x1, keptRank, 1);
  record.cards[0] = kept;
  return 1;
}

// The search starts above the record's strength whatever its type, and wildcards may complete the
// pair. IsTriple works the same way with three cards.
int CardRules::IsPair(const int* cards, int n, const int* counts, int countsLen, int wild,
                      CardTypeRecord& record) {
  const int v = FindValue(counts, countsLen, 2, wild, record.strength);
  if (v < 0) return 0;
  return Emit(cards, n, record, CT_PAIR, 0x2, Rank(v), 2, [&](Builder& b) { return b.Take(v, 2); });
}

int CardRules::IsTriple(const int* cards, int n, const int* counts, int countsLen, int wild,
                        CardTypeRecord& record) {
  const int v = FindValue(counts, countsLen, 3, wild, record.strength);
  if (v < 0) return 0;
  return Emit(cards, n, record, CT_TRIPLE, 0x4, Rank(v), 3,
              [&](Builder& b) { return b.Take(v, 3); });
}

// With size 0 the search runs from four cards up to all copies of a value, which is 8 with two
// packs. Another size asks for exactly that many.
int CardRules::IsBomb(const int* cards, int n, const int* counts, int countsLen, int wild,
                      CardTypeRecord& record, int size) {
  int v = -1, s = 0;
  if (!FindGroup(counts, countsLen, wild, OwnThreshold(record, CT_BOMB), size, 4, 4 * Packs(), v,
                 s))
    return 0;
  // Uses the size found, not the size asked for, which may be 0. Each card beyond four adds 10000:
  // five cards of rank 3 give 10003 and beat four cards of any rank below 10000.
  return Emit(cards, n, record, CT_BOMB, kGenericBombBeats, Rank(v) + 10000 * (s - 4), s,
              [&](Builder& b) { return b.Take(v, s); });
}

// Strength follows the same scale as IsBomb, so six cards start at 20000. The beats mask passed on
// is 0. A search with size 0 covers 6 to 10 cards.
int CardRules::IsType8000(const int* cards, int n, const int* counts, int countsLen, int wild,
                          CardTypeRecord& record, int size) {
  int v = -1, s = 0;
  if (!FindGroup(counts, countsLen, wild, OwnThreshold(record, CT_TYPE_8000), size, 6, 10, v, s))
    return 0;
  return Emit(cards, n, record, CT_TYPE_8000, 0, Rank(v) + 10000 * (s - 4), s,
              [&](Builder& b) { return b.Take(v, s); });
}

// The triple decides and the pair only breaks ties: ranks 9 and 4 give 90004, which is above 80012
// from ranks 8 and 12.
int CardRules::IsTripleWithPair(const int* cards, int n, const int* counts, int countsLen, int wild,
                                CardTypeRecord& record) {
  int a = -1, b = -1;
  if (!FindValuePair(counts, countsLen, 3, 2, wild, record.strength, a, b)) return 0;
  return Emit(cards, n, record, CT_TRIPLE_PAIR, 0x20, 10000 * Rank(a) + Rank(b), 5,
              [&](Builder& bl) { return bl.Take(a, 3) && bl.Take(b, 2); });
}

int CardRules::IsStraight(const int* cards, int n, const int* counts, int countsLen, int wild,
                          CardTypeRecord& record, int length) {
  if (length != 5) return 0;
  // A straight already in the record can only be followed by one of the same length.
  if (record.type == CT_STRAIGHT && record.cardCount != 5) return 0;
  const int threshold = OwnThreshold(record, CT_STRAIGHT);
  int kept = -1;
  // Value 2 is the card 3 and value 13 the ace, so the runs go from 3-4-5-6-7 up to 10-J-Q-K-A.
  // The card 2 (value 1) and the jokers stay out.
  for (int s = 2; s <= 9; ++s) {
    int present = 0;
    for (int v = s; v < s + 5; ++v) present += At(counts, countsLen, v) != 0;
    // Wildcards fill the missing values: four values present and one wildcard make five. The first
    // start that beats the threshold is kept and later ones do not replace it.
    if (present + wild >= 5 && SeqRank(s) + 100 > threshold && kept < 0) kept = s;
  }
  if (kept < 0) return 0;
  return Emit(cards, n, record, CT_STRAIGHT, 0x40, SeqRank(kept) + 100, 5, [&](Builder& b) {
    for (int v = kept; v < kept + 5; ++v)
      if (!b.Take(v, 1)) return false;
    return true;
  });
}

namespace {

// The lowest start s (2 <= s <= 14 - k) of a run of k values with per cards each that wildcards
// can complete and whose strength seq rank(s) + 1000k beats threshold; -1 when none.
int LowestRun(const int* counts, int countsLen, int wild, int k, int per, int threshold,
              int (*rank)(int)) {
  // The last start puts the end of the run on value 13, the ace: for k = 3 that is 11, 12, 13.
  // Jokers are never reached.
  for (int s = 2; s <= 14 - k; ++s) {
    int missing = 0;
    // Surplus cards must not hide a gap elsewhere. With two cards needed per value and counts 3,
    // 1, 2, one card is missing; without the floor at 0 the sum would be 0.
    for (int v = s; v < s + k; ++v) missing += std::max(0, per - At(counts, countsLen, v));
    if (missing <= wild && rank(s) + 1000 * k > threshold) return s;
  }
  return -1;
}

}  // namespace

int CardRules::IsPairStraight(const int* cards, int n, const int* counts, int countsLen, int wild,
                              CardTypeRecord& record, int pairs) {
  const int k = pairs;
  // A run has only values 2 to 13 to use, so twelve pairs is the longest, with a single possible
  // start.
  if (k < 2 || k >= 13) return 0;
  // Length is part of the strength, so without this check a longer run would count as beating a
  // shorter one in the record.
  if (record.type == CT_PAIR_STRAIGHT && record.cardCount != 2 * k) return 0;
  const int s =
      LowestRun(counts, countsLen, wild, k, 2, OwnThreshold(record, CT_PAIR_STRAIGHT), SeqRank);
  if (s < 0) return 0;
  return Emit(cards, n, record, CT_PAIR_STRAIGHT, 0x100, SeqRank(s) + 1000 * k, 2 * k,
              [&](Builder& b) {
                for (int v = s; v < s + k; ++v)
                  if (!b.Take(v, 2)) return false;
                return true;
              });
}

int CardRules::IsAirplane(const int* cards, int n, const int* counts, int countsLen, int wild,
                          CardTypeRecord& record, int triples) {
  const int k = triples;
  if (k < 2 || k >= 13) return 0;
  // Same length rule as for pair runs, with three cards per value.
  if (record.type == CT_AIRPLANE && record.cardCount != 3 * k) return 0;
  const int s =
      LowestRun(counts, countsLen, wild, k, 3, OwnThreshold(record, CT_AIRPLANE), SeqRank);
  if (s < 0) return 0;
  return Emit(cards, n, record, CT_AIRPLANE, 0x200, SeqRank(s) + 1000 * k, 3 * k, [&](Builder& b) {
    for (int v = s; v < s + k; ++v)
      if (!b.Take(v, 3)) return false;
    return true;
  });
}

// Tries each run of k triples with each run of k consecutive pairs and keeps the weakest
// combination above the threshold. Both runs share one pool of wildcards.
int CardRules::IsAirplaneWithPairs(const int* cards, int n, const int* counts, int countsLen,
                                   int wild, CardTypeRecord& record, int triples) {
  const int k = triples;
  if (k < 2 || k >= 13) return 0;
  if (record.type == CT_AIRPLANE_PAIRS && record.cardCount != 5 * k) return 0;
  const int threshold = OwnThreshold(record, CT_AIRPLANE_PAIRS);
  int keptS = -1, keptP = -1, keptStrength = 0;
  for (int s = 2; s <= 14 - k; ++s) {
    int copy[kValueSlots];
    for (int v = 0; v < kValueSlots; ++v) copy[v] = At(counts, countsLen, v);
    int tripleMissing = 0;
    for (int v = s; v < s + k; ++v) {
      tripleMissing += std::max(0, 3 - copy[v]);
      // The triples' cards are removed before pairs are counted, so no card serves twice. A value
      // with five cards keeps two and can still supply a pair; one with four leaves a single card,
      // and its pair would need a wildcard.
      copy[v] = std::max(0, copy[v] - 3);
    }
    if (tripleMissing > wild) continue;
    for (int p = 2; p <= 14 - k; ++p) {
      int missing = tripleMissing;
      for (int v = p; v < p + k; ++v) missing += std::max(0, 2 - copy[v]);
      if (missing > wild) continue;
      // The triple run weighs more than the pair run: k = 2 with start ranks 5 and 3 gives 20503.
      // This order holds while sequence ranks stay below 100.
      const int strength = 10000 * k + 100 * SeqRank(s) + SeqRank(p);
      // The strengths do not rise steadily over both loops, so the minimum is tracked instead of
      // stopping at the first match.
      if (strength > threshold && (keptS < 0 || strength < keptStrength)) {
        keptS = s;
        keptP = p;
        keptStrength = strength;
      }
    }
  }
  if (keptS < 0) return 0;
  return Emit(cards, n, record, CT_AIRPLANE_PAIRS, 0x400, keptStrength, 5 * k, [&](Builder& b) {
    for (int i = 0; i < k; ++i)
      if (!b.Take(keptS + i, 3) || !b.Take(keptP + i, 2)) return false;
    return true;
  });
}

// The given counts mix the suits, so they are ignored and the hand is counted again for each suit,
// wildcards apart.
int CardRules::IsStraightFlush(const int* cards, int n, const int* /*counts*/, int /*countsLen*/,
                               int /*wild*/, CardTypeRecord& record, int length) {
  if (!cards || length < 1 || length > 13) return 0;
  int suitCounts[4][kValueSlots] = {};
  int wild = 0;
  const int total = TotalCards();
  for (int i = 0; i < n && cards[i] != -1; ++i) {
    const int c = cards[i];
    if (c < 0 || c >= total) continue;
    // Wildcards must not enter the suit table as well, or one card could fill two places in the
    // run. They are available to whichever suit is tried.
    if (IsRazzCard(c)) {
      ++wild;
      continue;
    }
    const int suit = GetCardSuit(c, 0);
    if (suit >= 0 && suit < 4) ++suitCounts[suit][GetCardValue(c, 0)];
  }
  const int threshold = OwnThreshold(record, CT_STRAIGHT_FLUSH);
  int keptSuit = -1, keptStart = -1, keptStrength = 0;
  for (int suit = 0; suit < 4; ++suit) {
    const int* sc = suitCounts[suit];
    // Starts at value 1, so 2-3-4-5-6 is allowed here although IsStraight leaves it out. For
    // length 5 the last start is 9, ending on the ace.
    for (int s = 1; s < 15 - length; ++s) {
      int present = 0;
      for (int v = s; v < s + length; ++v) present += sc[v] != 0;
      const int strength = SeqRank(s) + 100;
      // Keeps the weakest run that beats the threshold over all four suits. On equal strength the
      // suit tried first stays.
      if (present + wild >= length && strength > threshold &&
          (keptSuit < 0 || strength < keptStrength)) {
        keptSuit = suit;
        keptStart = s;
        keptStrength = strength;
      }
    }
    // This reading has strength 100, the bottom of the scale, so it is tried only when there is no
    // earlier straight flush to beat. The ace is value 13, so the main loop cannot form this run.
    if (threshold == 0) {
      // A-2-3-4-5, the lowest reading of all.
      const int present = (sc[13] != 0) + (sc[1] != 0) + (sc[2] != 0) + (sc[3] != 0) + (sc[4] != 0);
      if (present + wild >= length && (keptSuit < 0 || 100 < keptStrength)) {
        keptSuit = suit;
        keptStart = 0;
        keptStrength = 100;
      }
    }
  }
  if (keptSuit < 0) return 0;
  return Emit(cards, n, record, CT_STRAIGHT_FLUSH, 0, keptStrength, length, [&](Builder& b) {
    // Start 0 marks the ace-low run, which cannot clash with an ordinary start as those begin at
    // 1. Its values are not consecutive and need their own list.
    if (keptStart == 0) {
      for (int v : {13, 1, 2, 3, 4})
        if (!b.Take(v, 1, keptSuit)) return false;
      return true;
    }
    for (int v = keptStart; v < keptStart + length; ++v)
      if (!b.Take(v, 1, keptSuit)) return false;
    return true;
  });
}

int CardRules::IsFourJokers(const int* cards, int n, const int* counts, int countsLen, int /*wild*/,
                            CardTypeRecord& record) {
  // Exactly two of each joker are needed, and wildcards do not help. One more or one less of
  // either fails.
  if (At(counts, countsLen, 14) != 2 || At(counts, countsLen, 15) != 2) return 0;
  // A reading made here has strength 1, so a record already holding one cannot be followed by
  // another.
  if (record.type == CT_FOUR_JOKERS && record.strength != 0) return 0;
  return Emit(cards, n, record, CT_FOUR_JOKERS, kGenericTypesMask, 1, 4,
              [&](Builder& b) { return b.Take(14, 2) && b.Take(15, 2); });
}

// ---- Collectors

int CardRules::AddSingleReadings(const int* cards, int n, int valid, CardTypeList& list) {
  // The first place must hold the card: IsSingle stops at -1, so a card behind an empty place is
  // not read as a single.
  if (valid != 1 || !cards || n < 1 || cards[0] < 0 || cards[0] >= TotalCards()) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int*, int, CardTypeRecord& r) { return IsSingle(cards, n, r); });
}

int CardRules::AddPairReadings(const int* cards, int n, int valid, CardTypeList& list) {
  // The play must be read whole. IsPair would also find a pair inside a larger hand, so this check
  // on the number of valid cards is what limits the reading to two. The other collectors guard
  // their types the same way.
  if (valid != 2) return 0;
  return Collect(cards, n, list, Calls::kRepeated, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsPair(cards, n, c, kValueSlots, w, r);
                 });
}

int CardRules::AddTripleReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 3) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsTriple(cards, n, c, kValueSlots, w, r);
                 });
}

int CardRules::AddBombReadings(const int* cards, int n, int valid, CardTypeList& list) {
  // The number of valid cards is passed on as the bomb's size, so a bomb of four within five cards
  // is not accepted.
  if (valid < 4) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsBomb(cards, n, c, kValueSlots, w, r, valid);
                 });
}

int CardRules::AddType8000Readings(const int* cards, int n, int valid, CardTypeList& list) {
  // Narrower than the recogniser, which searches up to ten cards when it is given no size.
  if (valid < 6 || valid > 8) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsType8000(cards, n, c, kValueSlots, w, r, valid);
                 });
}

int CardRules::AddTripleWithPairReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 5) return 0;
  return Collect(cards, n, list, Calls::kRepeated, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsTripleWithPair(cards, n, c, kValueSlots, w, r);
                 });
}

int CardRules::AddStraightReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 5) return 0;
  // IsStraight answers with the lowest run above the strength in r, so a further call with the
  // last result steps upwards. For 4-5-6-7 and a wildcard the readings are 3-4-5-6-7 and then
  // 4-5-6-7-8.
  return Collect(cards, n, list, Calls::kRepeated, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsStraight(cards, n, c, kValueSlots, w, r, 5);
                 });
}

int CardRules::AddPairStraightReadings(const int* cards, int n, int valid, CardTypeList& list) {
  // Eight cards mean four pairs; an odd number can never be a run of pairs.
  if (valid < 4 || valid % 2 != 0) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsPairStraight(cards, n, c, kValueSlots, w, r, valid / 2);
                 });
}

int CardRules::AddAirplaneReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid < 6 || valid % 3 != 0) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsAirplane(cards, n, c, kValueSlots, w, r, valid / 3);
                 });
}

int CardRules::AddAirplaneWithPairsReadings(const int* cards, int n, int valid,
                                            CardTypeList& list) {
  // Each triple brings one pair, so the total is five cards per triple: ten cards give k = 2.
  if (valid < 10 || valid % 5 != 0) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsAirplaneWithPairs(cards, n, c, kValueSlots, w, r, valid / 5);
                 });
}

int CardRules::AddStraightFlushReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 5) return 0;
  return Collect(cards, n, list, Calls::kRepeated, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsStraightFlush(cards, n, c, kValueSlots, w, r, 5);
                 });
}

int CardRules::AddFourJokersReadings(const int* cards, int n, int valid, CardTypeList& list) {
  if (valid != 4) return 0;
  return Collect(cards, n, list, Calls::kOnce, true, -1,
                 [&](const int* c, int w, CardTypeRecord& r) {
                   return IsFourJokers(cards, n, c, kValueSlots, w, r);
                 });
}

// ---- Reading and comparing

int CardRules::GetCardTypes(int /*chair*/, const int* cards, int n, CardTypeList& list, int mask) {
  // An empty mask adds nothing and only reports whether the list already holds readings.
  if (mask == 0) return list.count > 0 ? 1 : 0;
  // The hand has to be counted before the collectors run, and the named object stays alive until
  // the last of them is done.
  const CountOnce counted(*this, cards, n);
  const int valid = ValidOf(cards, n);
  // Readings are added to what the list already holds, in this order of types. The order matters
  // later, as ChooseBeating and PickStrongestType keep the earlier reading when strengths are
  // equal.
  if (mask & CT_SINGLE) AddSingleReadings(cards, n, valid, list);
  if (mask & CT_PAIR) AddPairReadings(cards, n, valid, list);
  if (mask & CT_TRIPLE) AddTripleReadings(cards, n, valid, list);
  if (mask & CT_TRIPLE_PAIR) AddTripleWithPairReadings(cards, n, valid, list);
  if (mask & CT_STRAIGHT) AddStraightReadings(cards, n, valid, list);
  if (mask & CT_PAIR_STRAIGHT) AddPairStraightReadings(cards, n, valid, list);
  if (mask & CT_AIRPLANE) AddAirplaneReadings(cards, n, valid, list);
  if (mask & CT_AIRPLANE_PAIRS) AddAirplaneWithPairsReadings(cards, n, valid, list);
  if (mask & CT_BOMB) AddBombReadings(cards, n, valid, list);
  if (mask & CT_STRAIGHT_FLUSH) AddStraightFlushReadings(cards, n, valid, list);
  if (mask & CT_TYPE_8000) AddType8000Readings(cards, n, valid, list);
  if (mask & CT_FOUR_JOKERS) AddFourJokersReadings(cards, n, valid, list);
  if ((mask & CT_ANY) && n >= 1) AddAnyReading(cards, n, valid, list);
  // Also true when this call added nothing but the list had readings before.
  return list.count > 0 ? 1 : 0;
}

// A different type wins through the mask alone, whatever the strengths. Within one type the
// strength must be strictly higher: a pair of 9 does not beat a pair of 9. The comparison is
// unsigned, so a negative strength would count as very large.
int CardRules::CanBeat(const CardTypeRecord& previous, const CardTypeRecord& candidate) {
  if (!Contains(candidate.beatsMask, previous.type)) return 0;
  if (candidate.type != previous.type) return 1;
  return static_cast<uint32_t>(candidate.strength) > static_cast<uint32_t>(previous.strength);
}

namespace {

// Writes the chosen reading's type, mask, strength and cards over reading 0; its card count word
// stays, as every reading of one set holds the same number of cards.
void ReduceTo(CardTypeList& list, int chosen) {
  if (chosen != 0) {
    CardTypeRecord& front = list.readings[0];
    const CardTypeRecord& r = list.readings[chosen];
    front.type = r.type;
    front.beatsMask = r.beatsMask;
    front.strength = r.strength;
    std::memcpy(front.cards, r.cards, sizeof front.cards);
  }
  list.count = 1;
}

}  // namespace

int CardRules::ChooseBeatingType(const CardTypeRecord& previous, CardTypeList& list) {
  return ChooseBeating(previous, list, false);
}

namespace {

// The types whose length can vary from play to play, for which equalRuns asks for the same number
// of cards.
bool IsRunType(int type) {
  return type == CT_STRAIGHT || type == CT_PAIR_STRAIGHT || type == CT_AIRPLANE ||
         type == CT_AIRPLANE_PAIRS || type == CT_AIRPLANE_SINGLES;
}

}  // namespace

// Each reading has to beat the best found so far, which starts as the previous play. Against a
// pair of strength 5, readings of 7, 9 and 8 lead to 9, as 8 no longer beats the best.
int CardRules::ChooseBeating(const CardTypeRecord& previous, CardTypeList& list, bool equalRuns) {
  int bestType = previous.type;
  uint32_t bestStrength = static_cast<uint32_t>(previous.strength);
  int chosen = -1;
  // Keeps the loop inside the readings array even if the count is out of range.
  const int count = std::clamp(list.count, 0, kMaxReadings);
  for (int i = 0; i < count; ++i) {
    const CardTypeRecord& r = list.readings[i];
    if (!Contains(r.beatsMask, bestType)) continue;
    if (r.type == bestType) {
      if (static_cast<uint32_t>(r.strength) <= bestStrength) continue;
      // Applies only between equal types, so a bomb may still beat a run of another length.
      if (equalRuns && IsRunType(r.type) && r.cardCount != previous.cardCount) continue;
    }
    bestType = r.type;
    bestStrength = static_cast<uint32_t>(r.strength);
    chosen = i;
  }
  // On failure the list keeps all its readings, so the caller can go on using it.
  if (chosen < 0) return 0;
  ReduceTo(list, chosen);
  // Has to follow the same choice as ReduceTo, or reading 0 would be paired with another reading's
  // wildcard record.
  MoveSideToFront(chosen);
  return 1;
}

// Finds the best reading without a previous play, starting from reading 0. The result is 1 in all
// cases, also for an empty list, so it does not tell whether a reading exists.
int CardRules::PickStrongestType(CardTypeList& list) {
  const int count = std::clamp(list.count, 0, kMaxReadings);
  if (count < 2) return 1;
  int best = 0;
  int chosen = -1;
  for (int i = 1; i < count; ++i) {
    const CardTypeRecord& b = list.readings[best];
    const CardTypeRecord& r = list.readings[i];
    // A later reading replaces the best only if its mask covers the best one's type. Two types
    // that do not beat each other leave the earlier one in place.
    if (!Contains(r.beatsMask, b.type)) continue;
    if (r.type == b.type && static_cast<uint32_t>(r.strength) <= static_cast<uint32_t>(b.strength))
      continue;
    best = i;
    chosen = i;
  }
  // Reading 0 is already the best. The list is not shortened in this case, so its count can stay
  // above 1.
  if (chosen < 0) return 1;
  ReduceTo(list, chosen);
  MoveSideToFront(chosen);
  return 1;
}

}  // namespace cards

// Returns the index of the j-th entry above zero, with j counted from 1: for 0, 2, 0, 1 and j = 2
// the answer is 3. Returns -1 when there are fewer such entries.
int NthPositive(const int* arr, int n, int j) {
  if (!arr || n < 1 || j < 1) return -1;
  for (int i = 0; i < n; ++i)
    if (arr[i] > 0 && --j == 0) return i;
  return -1;
}

int PopCount(uint32_t x) {
  return __builtin_popcount(x);
}

// Each value present adds its rank once, however many cards it has: counts 0, 3, 1 give Rank(1) +
// Rank(2).
int SumRanksOfPresent(const cards::CardRules& rules, const int* counts, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i)
    if (counts[i] > 0) sum += rules.Rank(i);
  return sum;
}

// Here the array holds values, not counts. Negative entries are skipped as unused, and a value
// listed twice is added twice.
int SumRanksOfValues(const cards::CardRules& rules, const int* values, int n) {
  int sum = 0;
  for (int i = 0; i < n; ++i)
    if (values[i] >= 0) sum += rules.Rank(values[i]);
  return sum;
}
