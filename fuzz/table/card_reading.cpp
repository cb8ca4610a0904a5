// Reads arbitrary card arrays as plays: the landlord rules (with and without wildcards) and the
// generic rules must never read or write out of bounds, whatever the card values, the counts or
// the standing play. Input: byte 0 the razz rank, byte 1 bit 0x1 the options word, bytes 2-13
// the standing play's type, strength and card count (int32 little-endian), then up to 64 cards as
// int32 little-endian.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "table/card_functions.h"
#include "table/card_rules.h"

namespace {

int32_t Word(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return static_cast<int32_t>(v);
}

void Exercise(cards::CardRules& rules, const int* cards, int n, const CardTypeRecord& standing,
              int mask) {
  CardTypeList list;
  ClearList(list);
  rules.GetCardTypes(0, cards, n, list, mask);
  CardTypeList copy = list;
  rules.ChooseBeatingType(standing, copy);
  rules.PickStrongestType(list);

  int counts[16] = {};
  int wild = 0;
  rules.CountValues(cards, n, counts, 16, wild);
  // The hint searches: every recogniser with the standing play as threshold.
  CardTypeRecord r = standing;
  rules.IsSingle(cards, n, r);
  r = standing;
  rules.IsPair(cards, n, counts, 16, wild, r);
  r = standing;
  rules.IsTriple(cards, n, counts, 16, wild, r);
  r = standing;
  rules.IsTripleWithPair(cards, n, counts, 16, wild, r);
  for (int len = 0; len <= 13; ++len) {
    r = standing;
    rules.IsStraight(cards, n, counts, 16, wild, r, len);
    r = standing;
    rules.IsPairStraight(cards, n, counts, 16, wild, r, len);
    r = standing;
    rules.IsAirplane(cards, n, counts, 16, wild, r, len);
    r = standing;
    rules.IsAirplaneWithPairs(cards, n, counts, 16, wild, r, len);
    r = standing;
    rules.IsBomb(cards, n, counts, 16, wild, r, len);
  }
  if (auto* landlord = dynamic_cast<cards::LandlordRules*>(&rules)) {
    for (int len = 0; len <= 6; ++len) {
      r = standing;
      landlord->IsAirplaneWithSingles(cards, n, counts, 16, wild, r, len);
    }
    r = standing;
    landlord->IsTripleWithOne(cards, n, counts, 16, wild, r);
    r = standing;
    landlord->IsFourWithTwo(cards, n, counts, 16, wild, r);
    r = standing;
    landlord->IsFourWithTwoPairs(cards, n, counts, 16, wild, r);
    r = standing;
    landlord->IsSoftBomb(cards, n, counts, 16, wild, r, 4);
    r = standing;
    landlord->IsRazzBomb(cards, n, counts, 16, wild, r, 4);
    r = standing;
    landlord->IsRocket(cards, n, counts, 16, wild, r);
  } else {
    r = standing;
    rules.IsStraightFlush(cards, n, counts, 16, wild, r, 5);
    r = standing;
    rules.IsType8000(cards, n, counts, 16, wild, r, 0);
    r = standing;
    rules.IsFourJokers(cards, n, counts, 16, wild, r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 14) return 0;
  const int razzRank = data[0] % 14;
  const int options = data[1] & 0x1;
  CardTypeRecord standing;
  StartRecord(standing, Word(data + 2), 0, Word(data + 6), Word(data + 10));
  int cards[64];
  const int n = static_cast<int>(std::min<size_t>((size - 14) / 4, 64));
  for (int i = 0; i < n; ++i) cards[i] = Word(data + 14 + 4 * i);

  cards::RulesState s = cards::LandlordRules::LandlordState();
  s.razzRank = razzRank;
  s.razzMode = razzRank != 0;
  s.options = options;
  InstallCardFunctions(DefaultCardValue, DefaultCardSuit, DefaultCardFace, DefaultCardScore,
                       DefaultCardRank, LandlordRankMap);
  cards::LandlordRules landlord(s);
  Exercise(landlord, cards, n, standing, kLandlordTypesMask);

  InstallDefaultCardFunctions();
  cards::CardRules generic;
  Exercise(generic, cards, n, standing, 0x7FFFFFFF);
  return 0;
}
