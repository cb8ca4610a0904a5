// Landlord types with attachments: airplanes with singles or pairs, four with two singles or two
// pairs. Each fixes the main group, lists the attachments that could go with it and chooses a
// subset of them.
#include <algorithm>
#include <functional>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "table/card_rules_impl.h"

namespace cards {

namespace {

constexpr int kMaxKickers = 20;

int At(const int* counts, int countsLen, int v) {
  return counts && v >= 0 && v < countsLen && v < kValueSlots ? counts[v] : 0;
}

bool IsJoker(int v) {
  return v == 14 || v == 15;
}

bool Better(bool highest, bool haveKept, int strength, int kept) {
  if (!haveKept) return true;
  return highest ? strength > kept : strength < kept;
}

int MaskSum(const int* weights, uint32_t mask) {
  int sum = 0;
  for (; mask; mask &= mask - 1) sum += weights[__builtin_ctz(mask)];
  return sum;
}

// Orders of the values 1 (the 2) to 13 (the ace) for the pair searches: plain value order, or
// 3..A before the 2, so that the 2 is broken last.
int InValueOrder(int i) {
  return i + 1;
}
int TwoLast(int i) {
  return i < 12 ? i + 2 : 1;
}

// The pairs marked as attachments of one main group: per-value marks, the first two marked, and
// a note list of up to four values where wildcards went or a value was used up.
struct PairMarks {
  bool marked[kValueSlots] = {};
  int count = 0;
  int wild = 0;  // wildcards spent on the pairs
  int first[2] = {0, 0};
  int notes[4] = {};
  int noteCount = 0;

  void Mark(int v, bool noteIt) {
    if (marked[v]) return;
    marked[v] = true;
    if (count < 2) first[count] = v;
    ++count;
    if (noteIt && noteCount < 4) notes[noteCount++] = v;
  }
  // While fewer than `want` are marked: each unmarked value (in `order`) holding `have` cards
  // gives a pair and keeps `left`.
  void Sweep(int* c, int (*order)(int), int have, int left, int want, bool noteIt) {
    for (int i = 0; i < 13 && count < want; ++i) {
      const int v = order(i);
      if (c[v] == have && !marked[v]) {
        Mark(v, noteIt);
        c[v] = left;
      }
    }
  }
  // Single cards completed by one wildcard each, as long as `spare` wildcards last.
  void CompleteSingles(int* c, int want, int spare) {
    for (int i = 0; i < 13 && count < want && spare > 0 && wild < spare; ++i) {
      const int v = TwoLast(i);
      if (c[v] == 1 && !marked[v]) {
        Mark(v, true);
        c[v] = 0;
        ++wild;
      }
    }
  }
  // Two wildcards standing for themselves as one pair of the razz rank's value.
  void WildPair(int rv, int want, int spare) {
    if (count < want && spare - wild >= 2 && rv > 0 && !marked[rv]) {
      Mark(rv, true);
      wild += 2;
    }
  }
  // The marked pairs as attachment candidates, in value order.
  template <class Attachments>
  void Candidates(Attachments& out) const {
    out.count = 0;
    for (int v = 0; v < kValueSlots; ++v)
      if (marked[v]) out.values[out.count++] = v;
    out.pairWild = wild;
    std::copy(notes, notes + 4, out.notes);
    out.first[0] = first[0];
    out.first[1] = first[1];
  }
};

}  // namespace

int LandlordRules::ChooseSubset(const int* weights, int m, int pick, int base, int threshold,
                                bool highest, uint32_t& maskOut, int& strengthOut) const {
  if (pick < 1 || pick > m || m > kMaxKickers) return 0;
  const uint32_t end = 1u << m;
  bool found = false;
  auto consider = [&](uint32_t mask) {
    const int strength = base + MaskSum(weights, mask);
    if (strength > threshold && Better(highest, found, strength, strengthOut)) {
      found = true;
      maskOut = mask;
      strengthOut = strength;
    }
  };
  if (walk_ == SubsetWalk::kEveryMask) {
    // Every mask from 3 up, keeping those with the wanted number of bits.
    for (uint32_t mask = 3; mask < end; ++mask)
      if (PopCount(mask) == pick) consider(mask);
  } else {
    // Only the masks with `pick` bits, in ascending order (the next larger number with the same
    // number of bits each step). The walk stops once a kept strength cannot be bettered: the
    // extreme total of any `pick` weights is reached, and later masks only tie with it.
    int extreme = base;
    if (std::any_of(weights, weights + m, [](int w) { return w != 0; })) {
      int sorted[kMaxKickers];
      std::copy(weights, weights + m, sorted);
      if (highest)
        std::nth_element(sorted, sorted + pick - 1, sorted + m, std::greater<int>());
      else
        std::nth_element(sorted, sorted + pick - 1, sorted + m);
      for (int i = 0; i < pick; ++i) extreme += sorted[i];
    }
    for (uint32_t mask = (1u << pick) - 1; mask < end;) {
      if (mask >= 3) {
        consider(mask);
        if (found && strengthOut == extreme) break;
      }
      const uint32_t low = mask & (~mask + 1);
      const uint32_t ripple = mask + low;
      mask = (((ripple ^ mask) >> 2) / low) | ripple;
    }
  }
  return found ? 1 : 0;
}

void LandlordRules::BuildKickers(const int* c, int countsLen, int wanted, int wild, int mainWild,
                                 bool airplane, Attachments& out) const {
  out.count = 0;
  out.freeWild = 0;
  auto push = [&](int v) {
    if (out.count < kMaxKickers) out.values[out.count++] = v;
  };
  const int len = std::min(countsLen, kValueSlots);
  if (!RazzMode()) {
    for (int v = 0; v < len; ++v)
      for (int i = 0; i < c[v]; ++i) push(v);
    return;
  }
  const bool bothJokers = At(c, len, 14) >= 1 && At(c, len, 15) >= 1;
  // Singles first: a value with one card, a joker only without its partner.
  for (int v = 0; v < len; ++v)
    if (c[v] == 1 && !(IsJoker(v) && bothJokers)) push(v);
  if (out.count < wanted) {
    // Then every card, keeping bombs whole.
    out.count = 0;
    for (int v = 0; v < len; ++v)
      if (c[v] >= 1 && c[v] != 4 && !(IsJoker(v) && bothJokers))
        for (int i = 0; i < c[v]; ++i) push(v);
  }
  if (out.count < wanted) {
    out.count = 0;
    for (int v = 0; v < len; ++v)
      if (c[v] >= 1 && !(IsJoker(v) && bothJokers))
        for (int i = 0; i < c[v]; ++i) push(v);
  }
  if (out.count < wanted) {
    // Wildcards standing for themselves fill the rest.
    const int need = wanted - out.count;
    bool fill = false;
    if (airplane)
      fill = (need >= 1 && need <= 3 && wild >= mainWild + need) ||
             (need == 4 && wild == mainWild + 4);
    else
      fill = (need == 1 || need == 2) && wild >= mainWild + need;
    const int rv = RazzValue();
    if (fill && rv > 0) {
      for (int i = 0; i < need; ++i) push(rv);
      out.freeWild = need;
    }
  }
}

template <class List, class Side>
int LandlordRules::ReadAttached(const AttachedShape& shape, const int* cards, int n,
                                const int* counts, int countsLen, int wild, CardTypeRecord& record,
                                List&& list, Side&& side) {
  if (n < 1 || countsLen < 1 || !counts) return 0;
  if (record.type == shape.type && record.cardCount != shape.cardCount) return 0;
  const int threshold = record.type == shape.type ? record.strength : 0;
  const bool razz = RazzMode() != 0;
  const int razzRank = RazzRank();
  bool found = false;
  AttachedPick kept;
  for (int start = shape.firstStart; start <= shape.lastStart; ++start) {
    // A main value without cards is read only as wildcards standing for themselves.
    if (shape.mainNeedsCard && At(counts, countsLen, start) == 0 && ValueToRank(start) != razzRank)
      continue;
    int mainWild = 0;
    for (int v = start; v < start + shape.runLength && mainWild <= wild; ++v)
      mainWild += std::max(0, shape.mainWidth - At(counts, countsLen, v));
    if (mainWild > wild) continue;
    int c[kValueSlots];
    for (int v = 0; v < kValueSlots; ++v) c[v] = At(counts, countsLen, v);
    for (int v = start; v < start + shape.runLength; ++v) c[v] = 0;
    Attachments candidates;
    if (!list(mainWild, c, candidates) || candidates.count < shape.attachCount) continue;
    int weights[kMaxKickers] = {};
    if (!razz)
      for (int i = 0; i < candidates.count; ++i) weights[i] = Rank(candidates.values[i]);
    uint32_t mask = 0;
    int strength = 0;
    if (!ChooseSubset(weights, candidates.count, shape.attachCount,
                      shape.baseStrength + 100 * Rank(start), threshold, razz, mask, strength))
      continue;
    if (Better(razz, found, strength, kept.strength)) {
      found = true;
      kept = {start, strength, mainWild, candidates, mask};
    }
  }
  if (!found) return 0;
  PendingSide pending;
  bool write = false;
  if (!side(kept, pending, write)) return 0;
  if (!Emit(cards, n, record, shape.type, shape.typeBits, kept.strength, shape.cardCount,
            [&](Builder& b) {
              for (int v = kept.start; v < kept.start + shape.runLength; ++v)
                if (!b.Take(v, shape.mainWidth)) return false;
              for (int i = 0; i < kept.candidates.count; ++i)
                if ((kept.mask >> i & 1) && !b.Take(kept.candidates.values[i], shape.attachWidth))
                  return false;
              return true;
            }))
    return 0;
  if (write) CommitSide(pending);
  return 1;
}

namespace {

// Lists the pairs that can go with one main group (c: the counts it left; spare: the wildcards
// it left). Outside wildcard mode every value with two cards gives one pair. In wildcard mode,
// while fewer than `want` are marked: an airplane takes whole pairs in value order, then breaks
// triples and bombs, then completes single cards with wildcards and last pairs two wildcards;
// a four takes whole pairs with the 2 last, completes singles, pairs two wildcards, and breaks
// triples and bombs only then.
template <class Attachments>
void ListPairs(int* c, bool razz, bool airplane, int want, int spare, int rv, Attachments& out) {
  PairMarks marks;
  if (!razz) {
    for (int v = 1; v <= 13; ++v)
      if (c[v] >= 2) {
        marks.Mark(v, false);
        c[v] -= 2;
      }
  } else if (airplane) {
    marks.Sweep(c, InValueOrder, 2, 0, want, true);
    marks.Sweep(c, TwoLast, 3, 1, want, false);
    marks.Sweep(c, TwoLast, 4, 2, want, false);
    marks.CompleteSingles(c, want, spare);
    marks.WildPair(rv, want, spare);
  } else {
    marks.Sweep(c, TwoLast, 2, 0, want, true);
    marks.CompleteSingles(c, want, spare);
    marks.WildPair(rv, want, spare);
    marks.Sweep(c, TwoLast, 3, 1, want, false);
    marks.Sweep(c, TwoLast, 4, 2, want, false);
  }
  marks.Candidates(out);
}

}  // namespace

// The airplanes run their triples from the 3 (value 2) up to the ace at most; the fours take
// any value from the 2 to the ace.
int LandlordRules::IsAirplaneWithSingles(const int* cards, int n, const int* counts, int countsLen,
                                         int wild, CardTypeRecord& record, int triples) {
  const int k = triples;
  if (k < 2 || k > 12) return 0;
  const AttachedShape shape{
      CT_AIRPLANE_SINGLES, 0x100000, 4 * k, 2, 14 - k, false, k, 3, k, 1, 10000 * k};
  return ReadAttached(
      shape, cards, n, counts, countsLen, wild, record,
      [&](int mainWild, int* c, Attachments& out) {
        BuildKickers(c, kValueSlots, k, wild, mainWild, true, out);
        return true;
      },
      [&](const AttachedPick& kept, PendingSide& side, bool& write) {
        return !(RazzMode() && wild >= kept.mainWild) ||
               BuildAirplaneSide(side, write, counts, kept.mainWild, 0, kept.candidates.freeWild,
                                 kept.start, k, nullptr);
      });
}

int LandlordRules::IsAirplaneWithPairs(const int* cards, int n, const int* counts, int countsLen,
                                       int wild, CardTypeRecord& record, int triples) {
  const int k = triples;
  if (k < 2 || k > 12) return 0;
  const AttachedShape shape{CT_AIRPLANE_PAIRS, 0x400, 5 * k, 2, 14 - k, false, k, 3, k, 2,
                            10000 * k};
  const int rv = RazzValue();
  return ReadAttached(
      shape, cards, n, counts, countsLen, wild, record,
      [&](int mainWild, int* c, Attachments& out) {
        ListPairs(c, RazzMode() != 0, true, k, wild - mainWild, rv, out);
        return true;
      },
      // Every wildcard is recorded, four spare ones beside the triples included (a pair
      // completed by each of two of them and two standing for themselves).
      [&](const AttachedPick& kept, PendingSide& side, bool& write) {
        return !(RazzMode() && wild >= kept.mainWild) ||
               BuildAirplaneSide(side, write, counts, kept.mainWild, kept.candidates.pairWild, 0,
                                 kept.start, k, kept.candidates.notes);
      });
}

int LandlordRules::IsFourWithTwo(const int* cards, int n, const int* counts, int countsLen,
                                 int wild, CardTypeRecord& record) {
  const AttachedShape shape{CT_FOUR_TWO, 0x200000, 6, 1, 13, true, 1, 4, 2, 1, 100000};
  return ReadAttached(
      shape, cards, n, counts, countsLen, wild, record,
      [&](int mainWild, int* c, Attachments& out) {
        BuildKickers(c, kValueSlots, 2, wild, mainWild, false, out);
        return true;
      },
      [&](const AttachedPick& kept, PendingSide& side, bool& write) {
        write = RazzMode() && wild > 0;
        if (!write) return true;
        int chosen[2] = {0, 0};
        for (int i = 0, j = 0; i < kept.candidates.count && j < 2; ++i)
          if (kept.mask >> i & 1) chosen[j++] = kept.candidates.values[i];
        return chosen[0] != 0 && chosen[1] != 0 &&
               BuildFourSide(side, counts, wild, 4, 1, 1, kept.start, chosen[0], chosen[1]);
      });
}

int LandlordRules::IsFourWithTwoPairs(const int* cards, int n, const int* counts, int countsLen,
                                      int wild, CardTypeRecord& record) {
  const AttachedShape shape{CT_FOUR_TWO_PAIRS, 0x400000, 8, 1, 13, true, 1, 4, 2, 2, 100000};
  const int rv = RazzValue();
  return ReadAttached(
      shape, cards, n, counts, countsLen, wild, record,
      [&](int mainWild, int* c, Attachments& out) {
        ListPairs(c, RazzMode() != 0, false, 2, wild - mainWild, rv, out);
        return true;
      },
      // The side record follows the first two pairs marked.
      [&](const AttachedPick& kept, PendingSide& side, bool& write) {
        write = RazzMode() && wild > 0;
        const int* first = kept.candidates.first;
        return !write ||
               (first[0] != 0 && first[1] != 0 &&
                BuildFourSide(side, counts, wild, 4, 2, 2, kept.start, first[0], first[1]));
      });
}

}  // namespace cards
