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
                                 bool airplane, Kickers& out) const {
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

int LandlordRules::IsAirplaneWithSingles(const int* cards, int n, const int* counts, int countsLen,
                                         int wild, CardTypeRecord& record, int triples) {
  const int k = triples;
  if (n < 1 || countsLen < 1 || !counts || k < 2 || k > 12) return 0;
  if (record.type == CT_AIRPLANE_SINGLES && record.cardCount != 4 * k) return 0;
  const int threshold = record.type == CT_AIRPLANE_SINGLES ? record.strength : 0;
  const bool razz = RazzMode() != 0;
  bool found = false;
  int keptS = -1, keptStrength = 0, keptTripleWild = 0;
  Kickers keptKickers;
  uint32_t keptMask = 0;
  for (int s = 2; s <= 14 - k; ++s) {
    int tripleWild = 0;
    for (int v = s; v < s + k && tripleWild <= wild; ++v)
      tripleWild += std::max(0, 3 - At(counts, countsLen, v));
    if (tripleWild > wild) continue;
    int c[kValueSlots];
    for (int v = 0; v < kValueSlots; ++v) c[v] = At(counts, countsLen, v);
    for (int v = s; v < s + k; ++v) c[v] = 0;
    Kickers kickers;
    BuildKickers(c, kValueSlots, k, wild, tripleWild, true, kickers);
    if (kickers.count < k) continue;
    int weights[kMaxKickers] = {};
    if (!razz)
      for (int i = 0; i < kickers.count; ++i) weights[i] = Rank(kickers.values[i]);
    uint32_t mask = 0;
    int strength = 0;
    if (!ChooseSubset(weights, kickers.count, k, 10000 * k + 100 * Rank(s), threshold, razz, mask,
                      strength))
      continue;
    if (Better(razz, found, strength, keptStrength)) {
      found = true;
      keptS = s;
      keptStrength = strength;
      keptTripleWild = tripleWild;
      keptKickers = kickers;
      keptMask = mask;
    }
  }
  if (!found) return 0;
  PendingSide side;
  bool write = false;
  if (razz && wild >= keptTripleWild &&
      !BuildAirplaneSide(side, write, counts, keptTripleWild, 0, keptKickers.freeWild, keptS, k,
                         nullptr))
    return 0;
  if (!Emit(cards, n, record, CT_AIRPLANE_SINGLES, 0x100000, keptStrength, 4 * k, [&](Builder& b) {
        for (int v = keptS; v < keptS + k; ++v)
          if (!b.Take(v, 3)) return false;
        for (int i = 0; i < keptKickers.count; ++i)
          if ((keptMask >> i & 1) && !b.Take(keptKickers.values[i], 1)) return false;
        return true;
      }))
    return 0;
  if (write) CommitSide(side);
  return 1;
}

int LandlordRules::IsAirplaneWithPairs(const int* cards, int n, const int* counts, int countsLen,
                                       int wild, CardTypeRecord& record, int triples) {
  const int k = triples;
  if (n < 1 || countsLen < 1 || !counts || k < 2 || k > 12) return 0;
  if (record.type == CT_AIRPLANE_PAIRS && record.cardCount != 5 * k) return 0;
  const int threshold = record.type == CT_AIRPLANE_PAIRS ? record.strength : 0;
  const bool razz = RazzMode() != 0;
  const int rv = RazzValue();
  bool found = false;
  int keptS = -1, keptStrength = 0, keptTripleWild = 0, keptPairWild = 0;
  int keptValues[kValueSlots] = {};
  int keptCount = 0;
  int keptNotes[4] = {};
  for (int s = 2; s <= 14 - k; ++s) {
    int tripleWild = 0;
    for (int v = s; v < s + k && tripleWild <= wild; ++v)
      tripleWild += std::max(0, 3 - At(counts, countsLen, v));
    if (tripleWild > wild) continue;
    int c[kValueSlots];
    for (int v = 0; v < kValueSlots; ++v) c[v] = At(counts, countsLen, v);
    for (int v = s; v < s + k; ++v) c[v] = 0;
    bool marked[kValueSlots] = {};
    int markedCount = 0, pairWild = 0;
    int notes[4] = {};
    int noteCount = 0;
    auto note = [&](int v) {
      if (noteCount < 4) notes[noteCount++] = v;
    };
    auto mark = [&](int v) {
      if (marked[v]) return;
      marked[v] = true;
      ++markedCount;
    };
    if (!razz) {
      for (int v = 1; v <= 13; ++v)
        if (c[v] >= 2) {
          mark(v);
          c[v] -= 2;
        }
    } else {
      // Values 3..A before the 2, so that the 2 is broken last.
      auto twoLast = [](int i) { return i < 12 ? i + 2 : 1; };
      for (int v = 1; v <= 13 && markedCount < k; ++v)
        if (c[v] == 2 && !marked[v]) {
          mark(v);
          c[v] = 0;
          note(v);
        }
      for (int i = 0; i < 13 && markedCount < k; ++i) {
        const int v = twoLast(i);
        if (c[v] == 3 && !marked[v]) {
          mark(v);
          c[v] = 1;
        }
      }
      for (int i = 0; i < 13 && markedCount < k; ++i) {
        const int v = twoLast(i);
        if (c[v] == 4 && !marked[v]) {
          mark(v);
          c[v] = 2;
        }
      }
      const int free = wild - tripleWild;
      for (int i = 0; i < 13 && markedCount < k && free > 0 && pairWild < free; ++i) {
        const int v = twoLast(i);
        if (c[v] == 1 && !marked[v]) {
          mark(v);
          c[v] = 0;
          ++pairWild;
          note(v);
        }
      }
      if (markedCount < k && wild >= tripleWild + pairWild + 2 && rv > 0 && !marked[rv]) {
        mark(rv);
        pairWild += 2;
        note(rv);
      }
    }
    if (markedCount < k) continue;
    // Candidate i is the value with the i-th mark in value order.
    int values[kValueSlots];
    int m = 0;
    for (int v = 0; v < kValueSlots; ++v)
      if (marked[v]) values[m++] = v;
    int weights[kValueSlots] = {};
    if (!razz)
      for (int i = 0; i < m; ++i) weights[i] = Rank(values[i]);
    uint32_t mask = 0;
    int strength = 0;
    if (!ChooseSubset(weights, m, k, 10000 * k + 100 * Rank(s), threshold, razz, mask, strength))
      continue;
    if (Better(razz, found, strength, keptStrength)) {
      found = true;
      keptS = s;
      keptStrength = strength;
      keptTripleWild = tripleWild;
      keptPairWild = pairWild;
      keptCount = 0;
      for (int i = 0; i < m; ++i)
        if (mask >> i & 1) keptValues[keptCount++] = values[i];
      std::copy(notes, notes + 4, keptNotes);
    }
  }
  if (!found) return 0;
  PendingSide side;
  bool write = false;
  // Every wildcard is recorded, four spare ones beside the triples included (a pair completed by
  // each of two of them and two standing for themselves).
  if (razz && wild >= keptTripleWild &&
      !BuildAirplaneSide(side, write, counts, keptTripleWild, keptPairWild, 0, keptS, k, keptNotes))
    return 0;
  if (!Emit(cards, n, record, CT_AIRPLANE_PAIRS, 0x400, keptStrength, 5 * k, [&](Builder& b) {
        for (int v = keptS; v < keptS + k; ++v)
          if (!b.Take(v, 3)) return false;
        for (int i = 0; i < keptCount; ++i)
          if (!b.Take(keptValues[i], 2)) return false;
        return true;
      }))
    return 0;
  if (write) CommitSide(side);
  return 1;
}

int LandlordRules::IsFourWithTwo(const int* cards, int n, const int* counts, int countsLen,
                                 int wild, CardTypeRecord& record) {
  if (n < 1 || countsLen < 1 || !counts) return 0;
  if (record.type == CT_FOUR_TWO && record.cardCount != 6) return 0;
  const int threshold = record.type == CT_FOUR_TWO ? record.strength : 0;
  const bool razz = RazzMode() != 0;
  const int razzRank = RazzRank();
  bool found = false;
  int keptF = -1, keptStrength = 0;
  Kickers keptKickers;
  uint32_t keptMask = 0;
  for (int f = 1; f <= 13; ++f) {
    const int have = At(counts, countsLen, f);
    // The razz rank's value may be four wildcards standing for themselves.
    if (have == 0 && ValueToRank(f) != razzRank) continue;
    const int fourWild = std::max(0, 4 - have);
    if (fourWild > wild) continue;
    int c[kValueSlots];
    for (int v = 0; v < kValueSlots; ++v) c[v] = At(counts, countsLen, v);
    c[f] = 0;
    Kickers kickers;
    BuildKickers(c, kValueSlots, 2, wild, fourWild, false, kickers);
    if (kickers.count < 2) continue;
    int weights[kMaxKickers] = {};
    if (!razz)
      for (int i = 0; i < kickers.count; ++i) weights[i] = Rank(kickers.values[i]);
    uint32_t mask = 0;
    int strength = 0;
    if (!ChooseSubset(weights, kickers.count, 2, 100 * (Rank(f) + 1000), threshold, razz, mask,
                      strength))
      continue;
    if (Better(razz, found, strength, keptStrength)) {
      found = true;
      keptF = f;
      keptStrength = strength;
      keptKickers = kickers;
      keptMask = mask;
    }
  }
  if (!found) return 0;
  int chosen[2] = {0, 0};
  for (int i = 0, j = 0; i < keptKickers.count && j < 2; ++i)
    if (keptMask >> i & 1) chosen[j++] = keptKickers.values[i];
  PendingSide side;
  const bool useSide = razz && wild > 0;
  if (useSide && (chosen[0] == 0 || chosen[1] == 0 ||
                  !BuildFourSide(side, counts, wild, 4, 1, 1, keptF, chosen[0], chosen[1])))
    return 0;
  if (!Emit(cards, n, record, CT_FOUR_TWO, 0x200000, keptStrength, 6, [&](Builder& b) {
        return b.Take(keptF, 4) && b.Take(chosen[0], 1) && b.Take(chosen[1], 1);
      }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

int LandlordRules::IsFourWithTwoPairs(const int* cards, int n, const int* counts, int countsLen,
                                      int wild, CardTypeRecord& record) {
  if (n < 1 || countsLen < 1 || !counts) return 0;
  if (record.type == CT_FOUR_TWO_PAIRS && record.cardCount != 8) return 0;
  const int threshold = record.type == CT_FOUR_TWO_PAIRS ? record.strength : 0;
  const bool razz = RazzMode() != 0;
  const int razzRank = RazzRank();
  const int rv = RazzValue();
  bool found = false;
  int keptF = -1, keptStrength = 0;
  int keptValues[2] = {0, 0};
  int keptFirst[2] = {0, 0};
  for (int f = 1; f <= 13; ++f) {
    const int have = At(counts, countsLen, f);
    if (have == 0 && ValueToRank(f) != razzRank) continue;
    const int fourWild = std::max(0, 4 - have);
    if (fourWild > wild) continue;
    int c[kValueSlots];
    for (int v = 0; v < kValueSlots; ++v) c[v] = At(counts, countsLen, v);
    c[f] = 0;
    bool marked[kValueSlots] = {};
    int markedCount = 0, pairWild = 0;
    int first[2] = {0, 0};
    auto mark = [&](int v) {
      if (marked[v]) return;
      marked[v] = true;
      if (markedCount < 2) first[markedCount] = v;
      ++markedCount;
    };
    if (!razz) {
      for (int v = 1; v <= 13; ++v)
        if (c[v] >= 2) {
          mark(v);
          c[v] -= 2;
        }
    } else {
      auto twoLast = [](int i) { return i < 12 ? i + 2 : 1; };
      for (int i = 0; i < 13 && markedCount < 2; ++i) {
        const int v = twoLast(i);
        if (c[v] == 2 && !marked[v]) {
          mark(v);
          c[v] = 0;
        }
      }
      const int free = wild - fourWild;
      for (int i = 0; i < 13 && markedCount < 2 && free > 0 && pairWild < free; ++i) {
        const int v = twoLast(i);
        if (c[v] == 1 && !marked[v]) {
          mark(v);
          c[v] = 0;
          ++pairWild;
        }
      }
      if (markedCount < 2 && wild - pairWild - fourWild >= 2 && rv > 0 && !marked[rv]) {
        mark(rv);
        pairWild += 2;
      }
      for (int i = 0; i < 13 && markedCount < 2; ++i) {
        const int v = twoLast(i);
        if (c[v] == 3 && !marked[v]) {
          mark(v);
          c[v] = 1;
        }
      }
      for (int i = 0; i < 13 && markedCount < 2; ++i) {
        const int v = twoLast(i);
        if (c[v] == 4 && !marked[v]) {
          mark(v);
          c[v] = 2;
        }
      }
    }
    if (markedCount < 2) continue;
    int values[kValueSlots];
    int m = 0;
    for (int v = 0; v < kValueSlots; ++v)
      if (marked[v]) values[m++] = v;
    int weights[kValueSlots] = {};
    if (!razz)
      for (int i = 0; i < m; ++i) weights[i] = Rank(values[i]);
    uint32_t mask = 0;
    int strength = 0;
    if (!ChooseSubset(weights, m, 2, 100 * (Rank(f) + 1000), threshold, razz, mask, strength))
      continue;
    if (Better(razz, found, strength, keptStrength)) {
      found = true;
      keptF = f;
      keptStrength = strength;
      for (int i = 0, j = 0; i < m && j < 2; ++i)
        if (mask >> i & 1) keptValues[j++] = values[i];
      keptFirst[0] = first[0];
      keptFirst[1] = first[1];
    }
  }
  if (!found) return 0;
  PendingSide side;
  const bool useSide = razz && wild > 0;
  if (useSide && (keptFirst[0] == 0 || keptFirst[1] == 0 ||
                  !BuildFourSide(side, counts, wild, 4, 2, 2, keptF, keptFirst[0], keptFirst[1])))
    return 0;
  if (!Emit(cards, n, record, CT_FOUR_TWO_PAIRS, 0x400000, keptStrength, 8, [&](Builder& b) {
        return b.Take(keptF, 4) && b.Take(keptValues[0], 2) && b.Take(keptValues[1], 2);
      }))
    return 0;
  if (useSide) CommitSide(side);
  return 1;
}

}  // namespace cards
