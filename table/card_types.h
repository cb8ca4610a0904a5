// Card-type readings: the type bits, one reading of a set of cards (CardTypeRecord), a list of
// up to five readings (CardTypeList) and the wildcard side record of a reading.
#pragma once

#include <cstdint>

// One bit per card type. A beats-mask is an OR of these bits.
enum CardTypeBits : int32_t {
  CT_SINGLE = 0x1,
  CT_PAIR = 0x2,
  CT_TRIPLE = 0x4,
  CT_TRIPLE_ONE = 0x8,
  CT_TRIPLE_PAIR = 0x20,
  CT_STRAIGHT = 0x40,
  CT_PAIR_STRAIGHT = 0x100,
  CT_AIRPLANE = 0x200,
  CT_AIRPLANE_PAIRS = 0x400,
  CT_BOMB = 0x1000,
  CT_STRAIGHT_FLUSH = 0x4000,
  CT_TYPE_8000 = 0x8000,
  CT_FOUR_JOKERS = 0x80000,
  CT_AIRPLANE_SINGLES = 0x100000,
  CT_FOUR_TWO = 0x200000,
  CT_FOUR_TWO_PAIRS = 0x400000,
  CT_ROCKET = 0x800000,
  CT_SOFT_BOMB = 0x1000000,
  CT_RAZZ_BOMB = 0x2000000,
  CT_ANY = 0x10000000,
};

// Beats-masks.
// Every generic type but straight flush, type 0x8000, four jokers and "any".
constexpr int32_t kGenericBombBeats = 0x1767;
// The generic masks plus four jokers; also the generic card view's reading mask.
constexpr int32_t kGenericTypesMask = 0x81767;
// Every landlord type except rocket and razz bomb: what a plain bomb beats.
constexpr int32_t kLandlordBombBeats = 0x170176F;
// The same without the plain bomb: what a soft bomb beats.
constexpr int32_t kSoftBombBeats = 0x170076F;
// A plain bomb's mask plus the razz bomb.
constexpr int32_t kRazzBombBeats = 0x370176F;
// Every landlord type; what the rocket beats and the landlord client's reading mask.
constexpr int32_t kLandlordTypesMask = 0x3F0176F;

constexpr int kReadingCards = 64;
constexpr int kMaxReadings = 5;

// One reading: 68 little-endian int32 words with a fixed layout, because the record is stored
// in the landlord game-data block.
struct CardTypeRecord {
  int32_t type;                  // one CardTypeBits bit; 0 in a cleared record
  int32_t beatsMask;             // the types this reading beats
  int32_t strength;              // comparison value within the type, compared as unsigned
  int32_t cardCount;             // number of cards in the reading
  int32_t cards[kReadingCards];  // the cards in canonical order, the rest -1
};
static_assert(sizeof(CardTypeRecord) == 272, "CardTypeRecord is a 68-word image");

// Up to five readings of one set; readings are appended at index count.
struct CardTypeList {
  CardTypeRecord readings[kMaxReadings];
  int32_t count;
};
static_assert(sizeof(CardTypeList) == 5 * 272 + 4, "CardTypeList is five records and a count");

// For one wildcard reading, the landlord ranks (1-15) that the wildcards stand for, in the order
// they were assigned; the rest 0.
constexpr int kSideRecordEntries = 8;
struct RazzSideRecord {
  int32_t ranks[kSideRecordEntries];
};

// All 68 words zero.
void ClearRecord(CardTypeRecord& record);
// Count 0 and every record zeroed.
void ClearList(CardTypeList& list);
// Writes the four leading words and fills the card slots with -1.
void StartRecord(CardTypeRecord& record, int32_t type, int32_t beatsMask, int32_t strength,
                 int32_t cardCount);

// Appends {CT_ANY, 0x81767, 1, valid, the first `valid` entries of cards, the rest -1} when the
// list has room; 1 when appended. Entries beyond n are not read: they are taken as -1.
int AddAnyReading(const int* cards, int n, int valid, CardTypeList& list);
