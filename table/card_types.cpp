/*
 * Fills and clears the plain record structs that hold card-type readings, and appends the
 * catch-all reading to a list.
 */
#include "table/card_types.h"

#include <cstring>

void ClearRecord(CardTypeRecord& record) {
  std::memset(&record, 0, sizeof record);
}

void ClearList(CardTypeList& list) {
  std::memset(&list, 0, sizeof list);
}

void StartRecord(CardTypeRecord& record, int32_t type, int32_t beatsMask, int32_t strength,
                 int32_t cardCount) {
  record.type = type;
  record.beatsMask = beatsMask;
  record.strength = strength;
  record.cardCount = cardCount;
  for (int32_t& c : record.cards) c = -1;
}

int AddAnyReading(const int* cards, int n, int valid, CardTypeList& list) {
  // A full list, or a count outside 0 to 4, is refused before it can index readings.
  if (list.count < 0 || list.count >= kMaxReadings) return 0;
  CardTypeRecord& r = list.readings[list.count];
  StartRecord(r, CT_ANY, kGenericTypesMask, 1, valid);
  const int take = valid < kReadingCards ? valid : kReadingCards;
  for (int i = 0; i < take && i < n && cards; ++i) r.cards[i] = cards[i];
  ++list.count;
  return 1;
}
