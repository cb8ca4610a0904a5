/*
 * Turns card arrays into counts per value, searches those counts for groups strong enough to pass
 * a threshold, and turns a chosen value back into actual cards. CountValues supplies the counts
 * and the number of wildcards, which the searches take as separate arguments; PickCardsOfValue
 * then moves matching cards out of the hand. Table facts are read through virtual accessors, so a
 * derived class changes ranks and wildcards without touching the searches. LandlordRules replaces
 * the wildcard test and the pair search, while the other searches here serve both layers.
 */
#include "table/card_rules.h"

#include <algorithm>

#include "table/card_functions.h"

namespace cards {

namespace {

// Bounds a search to the size of the scratch tables. Only the upper end is limited, so callers
// pass a length that is not negative.
int Clamp16(int n) {
  return n < kValueSlots ? n : kValueSlots;
}

// Bonus that makes a larger group outrank every smaller one.
int SizeBonus(int need) {
  // Six cards give 20000 and four or fewer give 0, so size decides before rank as long as ranks
  // stay below 10000.
  return need > 4 ? 10000 * (need - 4) : 0;
}

}  // namespace

CardRules::CardRules(const RulesState& state) : state_(state) {}

RulesState CardRules::GenericState() {
  RulesState s;
  s.totalCards = 216;
  s.packs = 4;
  return s;
}

int CardRules::IsRazzCard(int /*card*/) const {
  return 0;
}

int CardRules::ChairFilter(int /*index*/) const {
  return 0;
}

int CardRules::Rank(int value) const {
  return MapRank(value, GetLevel(), 0);
}

int CardRules::CountValidCards(const int* cards, int n) const {
  if (!cards) return 0;
  if (TotalCards() <= 0) return 0;
  const unsigned total = static_cast<unsigned>(TotalCards());
  int valid = 0;
  // A negative entry becomes a huge unsigned number, so the one comparison also drops -1.
  for (int i = 0; i < n; ++i) valid += static_cast<unsigned>(cards[i]) < total;
  return valid;
}

// Wildcards kept apart are missing from counts, so the searches must be given wild as well or
// those cards are lost.
int CardRules::CountValues(const int* cards, int n, int* counts, int countsLen, int& wild) const {
  wild = 0;
  if (!cards || !counts) return 0;
  if (TotalCards() <= 0) return 0;
  const unsigned total = static_cast<unsigned>(TotalCards());
  const bool apart = (TableOptions() & 0x1) != 0;
  const CardValueFn value = CurrentCardFunctions().value;
  int valid = 0;
  auto countPlain = [&](int c) {
    const int v = value(c, 0);
    if (v >= 0 && v < countsLen) ++counts[v];
  };
  for (int i = 0; i < n; ++i) {
    const int c = cards[i];
    // One unsigned comparison rejects both -1 places and indices past the table's cards.
    if (static_cast<unsigned>(c) >= total) continue;
    ++valid;
    if (apart && IsRazzCard(c))
      ++wild;
    else
      countPlain(c);
  }
  if (wild == valid && wild > 0) {
    // Only wildcards: they stand for themselves.
    for (int i = 0; i < n; ++i)
      if (static_cast<unsigned>(cards[i]) < total) countPlain(cards[i]);
  }
  // Clearing wild here stops cards just counted as plain ones from being used a second time as
  // fillers.
  wild = wild == valid ? 0 : wild;
  return valid;
}

int CardRules::FindValue(const int* counts, int n, int need, int wild, int threshold) const {
  if (!counts) return -1;
  n = Clamp16(n);
  int kept = -1;
  int keptRank = 0;
  for (int v = 0; v < n; ++v) {
    if (counts[v] == 0 || counts[v] + wild < need) continue;
    // The bonus is the same for every value in one call, so it affects only the test against
    // threshold, not which value is lowest.
    const int r = Rank(v) + SizeBonus(need);
    if (r > threshold && (kept < 0 || r < keptRank)) {
      kept = v;
      keptRank = r;
    }
  }
  return kept;
}

int CardRules::FindValuePair(const int* counts, int n, int needA, int needB, int wild,
                             int threshold, int& a, int& b) {
  a = b = -1;
  if (!counts) return 0;
  n = Clamp16(n);
  // The search spends cards on a scratch copy, leaving the caller's counts untouched.
  int c[kValueSlots] = {};
  std::copy(counts, counts + n, c);
  bool found = false;
  int best = 0;
  for (int x = 0; x < n; ++x) {
    if (c[x] == 0 || c[x] + wild < needA) continue;
    const int saved = c[x];
    int left = wild;
    // With two natural cards, needA 3 and wild 2, one wildcard completes the main group and left
    // is 1 for the second group.
    if (c[x] < needA) {
      left = wild - (needA - c[x]);
      c[x] = 0;
    } else {
      c[x] -= needA;
    }
    for (int y = 0; y < n; ++y) {
      if (y == x || c[y] == 0 || c[y] + left < needB) continue;
      // The factor lets the main rank decide first; the rank of y only separates pairs with the
      // same x.
      const int r = 10000 * Rank(x) + Rank(y);
      if (r > threshold && (!found || r < best)) {
        found = true;
        best = r;
        a = x;
        b = y;
      }
    }
    // Puts the spent cards back, so the next x starts from the full counts.
    c[x] = saved;
  }
  return found ? 1 : 0;
}

int CardRules::FindHighestValue(const int* counts, int n, int need, int wild) const {
  if (!counts) return -1;
  n = Clamp16(n);
  int kept = -1;
  int keptRank = 0;
  for (int v = 0; v < n; ++v) {
    if (counts[v] == 0 || counts[v] + wild < need) continue;
    const int r = Rank(v);
    if (kept < 0 || r > keptRank) {
      kept = v;
      keptRank = r;
    }
  }
  return kept;
}

// Calls in a row peel off groups from strongest to weakest, because counts and wild both shrink
// each time.
int CardRules::TakeHighestValue(int* counts, int n, int need, int& wild) const {
  const int v = FindHighestValue(counts, n, need, wild);
  if (v < 0) return -1;
  if (counts[v] < need) {
    // The search guarantees counts[v] + wild >= need, so wild cannot drop below zero. Two natural
    // cards, need 3 and wild 1 leave both at 0.
    wild -= need - counts[v];
    counts[v] = 0;
  } else {
    counts[v] -= need;
  }
  return v;
}

int CardRules::FindLowestValueAbove(const int* counts, int n, int threshold) const {
  if (!counts) return -1;
  n = Clamp16(n);
  int kept = -1;
  int keptRank = 0;
  for (int v = 0; v < n; ++v) {
    if (counts[v] == 0) continue;
    const int r = Rank(v);
    if (r > threshold && (kept < 0 || r < keptRank)) {
      kept = v;
      keptRank = r;
    }
  }
  return kept;
}

int CardRules::SumChairCounts(const int* counts, int n, int skip) const {
  if (!counts) return 0;
  int sum = 0;
  // ChairFilter returns 0 for every index here, so the sum stays 0 unless a derived class
  // overrides it.
  for (int i = 0; i < n; ++i)
    if (i != skip && ChairFilter(i)) sum += counts[i];
  return sum;
}

// A short pick is not undone: cards already moved stay in out and their old places stay -1, so a
// caller that may fail should work on a copy.
int CardRules::PickCardsOfValue(int* out, int outLen, int* cards, int nCards, int value, int count,
                                int suit) const {
  if (count <= 0) return 1;
  if (!out || !cards || outLen <= 0) return 0;
  int at = 0;
  while (at < outLen && out[at] != -1) ++at;
  const int start = at;
  int taken = 0;
  for (int i = 0; i < nCards && taken < count && at < outLen; ++i) {
    const int c = cards[i];
    // Wildcards are passed over even when their own value matches, which saves them for the second
    // pass.
    if (c == -1 || GetCardValue(c, 0) != value || IsRazzCard(c)) continue;
    if (suit != -1 && GetCardSuit(c, 0) != suit) continue;
    out[at++] = c;
    cards[i] = -1;
    ++taken;
  }
  for (int i = 0; i < nCards && taken < count && at < outLen; ++i) {
    const int c = cards[i];
    if (c == -1 || !IsRazzCard(c)) continue;
    out[at++] = c;
    cards[i] = -1;
    ++taken;
  }
  if (taken < count) return 0;
  // Sorts only the cards added by this call, so groups placed earlier keep their order.
  std::sort(out + start, out + at);
  return 1;
}

LandlordRules::LandlordRules(const RulesState& state) : CardRules(state) {}

RulesState LandlordRules::LandlordState() {
  RulesState s;
  s.totalCards = 54;
  s.packs = 1;
  s.level = 1;
  return s;
}

int LandlordRules::IsRazzCard(int card) const {
  // Jokers must leave before the modulo: 52 % 13 is 0 and 53 % 13 is 1, which would pass for ranks
  // 13 and 1.
  if (card < 0 || card == 52 || card == 53) return 0;
  const int rank = RazzRank();
  const int f = card % 13;
  // Remainder 0 stands for rank 13, so a razz rank of 0 matches no card.
  if (f == 0) return rank == 13 ? 1 : 0;
  return rank == f ? 1 : 0;
}

int LandlordRules::FindValuePair(const int* counts, int n, int needA, int needB, int wild,
                                 int threshold, int& a, int& b) {
  a = b = -1;
  if (!counts) return 0;
  n = Clamp16(n);
  const bool razz = RazzMode() != 0;
  const int razzRank = RazzRank();
  int c[kValueSlots] = {};
  std::copy(counts, counts + n, c);
  bool found = false;
  int best = 0;
  int razzIndex = -1;
  auto isJoker = [](int v) { return v == 14 || v == 15; };
  for (int x = 0; x < n; ++x) {
    // Wildcards counted apart leave their own value at zero, so this admits it as the main group
    // when they fill it exactly.
    if (ValueToRank(x) == razzRank && wild == needA && needB == 2) razzIndex = x;
    if ((c[x] == 0 && x != razzIndex) || isJoker(x) || c[x] + wild < needA) continue;
    const int saved = c[x];
    int left = wild;
    if (c[x] < needA) {
      left = wild - (needA - c[x]);
      c[x] = 0;
    } else {
      c[x] -= needA;
    }
    const int mainPart = 10000 * Rank(x);
    for (int y = 0; y < n; ++y) {
      if (y == x || c[y] == 0 || c[y] + left < needB) continue;
      // Wildcards cannot stand in for jokers, so a joker pair is refused while any wildcard is
      // left over.
      if (isJoker(y) && left > 0 && needB == 2) continue;
      // In razz mode all attachments of one x tie, and the strict comparison keeps the first y
      // found.
      const int r = mainPart + (razz ? 0 : Rank(y));
      if (r <= threshold) continue;
      if (!found || (!razz && r < best) || (razz && r > best)) {
        found = true;
        best = r;
        a = x;
        b = y;
      }
    }
    if (razz && left == 2 && needB == 2) {
      // The two remaining wildcards form the pair as their own rank.
      for (int y = 0; y < n; ++y) {
        if (y == x || isJoker(y) || ValueToRank(y) != razzRank) continue;
        // Being strict, this keeps a pair already found for the same main value.
        if (mainPart > threshold && mainPart > best) {
          found = true;
          best = mainPart;
          a = x;
          b = y;
        }
      }
    }
    c[x] = saved;
  }
  if (razz && (wild == 3 || wild == 4) && needB == 2) {
    // Three wildcards form the triple as their own rank.
    const int pairCount = wild == 3 ? 2 : 1;
    for (int x = 0; x < n; ++x) {
      if (ValueToRank(x) != razzRank) continue;
      const int r = 10000 * Rank(x);
      for (int y = 0; y < n; ++y) {
        if (y == x || isJoker(y) || c[y] != pairCount) continue;
        if (r > threshold && r > best) {
          found = true;
          best = r;
          a = x;
          b = y;
        }
      }
    }
  }
  return found ? 1 : 0;
}

}  // namespace cards

// Stops at the first negative entry, unlike CountValues, which skips it. Values are not checked
// against the size of counts, so the table must cover every value the cards can have.
int CountCardValues(const int* cards, int n, int* counts, int x) {
  if (!cards || !counts) return 0;
  int counted = 0;
  for (int i = 0; i < n && cards[i] >= 0; ++i) {
    ++counts[GetCardValue(cards[i], x)];
    ++counted;
  }
  return counted;
}
