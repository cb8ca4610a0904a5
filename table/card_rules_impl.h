// Shared pieces of the recognisers and collectors; included by the rules' .cpp files only.
#pragma once

#include <algorithm>

#include "table/card_rules.h"

namespace cards {

template <class Recognise>
int CardRules::Collect(const int* cards, int n, CardTypeList& list, Calls calls, bool clear,
                       int needCount, Recognise&& recognise) {
  if (n < 1 || list.count < 0 || list.count >= kMaxReadings) return 0;
  // The counts of a reading pass are shared; recognisers only read them.
  int own[kValueSlots];
  const int* counts = cache_.counts;
  int wild = cache_.wild;
  if (cache_.cards != cards || cache_.n != n || !cards) {
    std::fill(own, own + kValueSlots, 0);
    CountValues(cards, n, own, kValueSlots, wild);
    counts = own;
  }
  const int slot = list.count;
  CardTypeRecord& record = list.readings[slot];
  if (clear) ClearRecord(record);
  const SideSnapshot before = SaveSide(slot);
  SideSnapshot kept = before;
  bool found = false;
  // Every success raises the threshold, so the repeated form ends; the bound only guards
  // against a recogniser that would not.
  for (int attempt = 0; attempt < 64; ++attempt) {
    PrepareSide(slot);
    if (!recognise(counts, wild, record)) break;
    found = true;
    kept = SaveSide(slot);
    if (calls == Calls::kOnce) break;
  }
  if (found && needCount >= 0 && record.cardCount != needCount) found = false;
  if (!found) {
    RestoreSide(slot, before);
    return 0;
  }
  FinishSide(slot, kept);
  ++list.count;
  return 1;
}

template <class Build>
int CardRules::Emit(const int* cards, int n, CardTypeRecord& out, int type, int beatsMask,
                    int strength, int cardCount, Build&& build) const {
  Builder b(*this, cards, n, type, beatsMask, strength, cardCount);
  if (!build(b)) return 0;
  out = b.record();
  return 1;
}

}  // namespace cards
