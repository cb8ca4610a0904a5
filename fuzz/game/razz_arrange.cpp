// The display arrangement of a wildcard play against any record: the input's first bytes pick
// the type, the wildcard rank, the card count and the four substitution values; the rest are
// the cards. It must end, write at most n faces (each in the pack when every card is) and leave
// the record holding the same cards in some order.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "game/landlord/razz_play.h"

namespace {

constexpr int32_t kTypes[] = {CT_SINGLE,         CT_PAIR,          CT_TRIPLE,
                              CT_TRIPLE_ONE,     CT_TRIPLE_PAIR,   CT_STRAIGHT,
                              CT_PAIR_STRAIGHT,  CT_AIRPLANE,      CT_AIRPLANE_PAIRS,
                              CT_BOMB,           CT_STRAIGHT_FLUSH, CT_AIRPLANE_SINGLES,
                              CT_FOUR_TWO,       CT_FOUR_TWO_PAIRS, CT_ROCKET,
                              CT_SOFT_BOMB,      CT_RAZZ_BOMB,     CT_ANY};
constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  // Byte 0: the type (past the known ones, a raw bit pattern); bit 7 of byte 2 lets the cards
  // be any signed byte (holes and cards outside the pack), bit 6 the count any signed byte.
  const int32_t type = data[0] < kTypeCount ? kTypes[data[0]] : static_cast<int32_t>(data[0]) << 8;
  const int rank = static_cast<int>(data[1] % 16) - 1;
  const bool rawCards = (data[2] & 0x80) != 0;
  const bool rawCount = (data[2] & 0x40) != 0;
  int32_t sub[razz::kSubstitutionValues];
  for (int k = 0; k < razz::kSubstitutionValues; ++k) sub[k] = static_cast<int8_t>(data[3 + k]);
  const uint8_t* body = data + 7;
  const size_t left = size - 7;
  const int n = static_cast<int>(std::min<size_t>(left, kReadingCards));

  CardTypeRecord record;
  StartRecord(record, type, 0, 0, n);
  record.cardCount = rawCount ? static_cast<int8_t>(data[2] << 2) : 1 + (data[2] & 0x3F) % 20;
  for (int i = 0; i < n; ++i)
    record.cards[i] = rawCards ? static_cast<int8_t>(body[i]) : body[i] % 54;
  const CardTypeRecord before = record;

  int32_t faces[razz::kFaceSlots + 1];
  std::fill(faces, faces + razz::kFaceSlots + 1, -100);
  const int written = razz::ArrangeRazzPlay(record, faces, sub, rank);
  const int count = before.cardCount;
  const bool usable = count >= 1 && count <= razz::kFaceSlots;
  Check(written == (usable ? count : 0));
  Check(faces[razz::kFaceSlots] == -100);
  for (int i = written; i < razz::kFaceSlots; ++i) Check(faces[i] == -100);
  bool inPack = true;
  for (int i = 0; i < written; ++i) inPack = inPack && before.cards[i] >= 0 && before.cards[i] < 54;
  for (int i = 0; i < written && inPack; ++i) Check(faces[i] >= 0 && faces[i] < 54);
  // The same cards, and nothing past the count touched.
  int32_t a[kReadingCards];
  int32_t b[kReadingCards];
  std::copy(before.cards, before.cards + kReadingCards, a);
  std::copy(record.cards, record.cards + kReadingCards, b);
  const int m = usable ? count : 0;
  std::sort(a, a + m);
  std::sort(b, b + m);
  Check(std::equal(a, a + kReadingCards, b));
  Check(record.type == before.type && record.cardCount == before.cardCount);
  return 0;
}
