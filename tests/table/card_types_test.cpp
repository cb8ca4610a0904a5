/*
 * Pins down the binary layout of a card reading, the masks that say which types a type beats, and
 * the filling of a reading list. A list holds at most five readings, and AddAnyReading reports by
 * 1 or 0 whether it could append another.
 */
#include "table/card_types.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// A record is a 16-byte head plus 64 four-byte cards, 272 bytes in all, so the count follows five
// of them at 1360.
TEST(CardTypes, RecordLayoutIsFixed) {
  EXPECT_EQ(offsetof(CardTypeRecord, type), 0u);
  EXPECT_EQ(offsetof(CardTypeRecord, beatsMask), 4u);
  EXPECT_EQ(offsetof(CardTypeRecord, strength), 8u);
  EXPECT_EQ(offsetof(CardTypeRecord, cardCount), 12u);
  EXPECT_EQ(offsetof(CardTypeRecord, cards), 16u);
  EXPECT_EQ(offsetof(CardTypeList, count), 5u * 272u);
}

TEST(CardTypes, MasksNameTheirTypes) {
  const int ordinary = CT_SINGLE | CT_PAIR | CT_TRIPLE | CT_TRIPLE_ONE | CT_TRIPLE_PAIR |
                       CT_STRAIGHT | CT_PAIR_STRAIGHT | CT_AIRPLANE | CT_AIRPLANE_PAIRS |
                       CT_AIRPLANE_SINGLES | CT_FOUR_TWO | CT_FOUR_TWO_PAIRS;
  EXPECT_EQ(kLandlordBombBeats, ordinary | CT_BOMB | CT_SOFT_BOMB);
  // CT_BOMB is left out, so a soft bomb cannot beat a bomb, whereas the bomb mask above includes
  // soft bombs.
  EXPECT_EQ(kSoftBombBeats, ordinary | CT_SOFT_BOMB);
  EXPECT_EQ(kRazzBombBeats, kLandlordBombBeats | CT_RAZZ_BOMB);
  EXPECT_EQ(kLandlordTypesMask, kRazzBombBeats | CT_ROCKET);
  EXPECT_EQ(kGenericBombBeats, CT_SINGLE | CT_PAIR | CT_TRIPLE | CT_TRIPLE_PAIR | CT_STRAIGHT |
                                   CT_PAIR_STRAIGHT | CT_AIRPLANE | CT_AIRPLANE_PAIRS | CT_BOMB);
  EXPECT_EQ(kGenericTypesMask, kGenericBombBeats | CT_FOUR_JOKERS);
  for (int mask : {kGenericTypesMask, kLandlordTypesMask})
    EXPECT_EQ(mask & (CT_STRAIGHT_FLUSH | CT_TYPE_8000), 0);
}

TEST(CardTypes, AnyReadingCopiesTheFirstEntriesAndStopsAtFive) {
  CardTypeList list;
  ClearList(list);
  const std::vector<int> cards = {7, -1, 9, 11};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(AddAnyReading(cards.data(), 4, 3, list), 1);
  EXPECT_EQ(AddAnyReading(cards.data(), 4, 3, list), 0);
  EXPECT_EQ(list.count, 5);
  const CardTypeRecord& r = list.readings[4];
  EXPECT_EQ(r.type, CT_ANY);
  EXPECT_EQ(r.beatsMask, 0x81767);
  EXPECT_EQ(r.strength, 1);
  // The count is the one asked for, 3, although one of those places is empty. The fourth card, 11,
  // is not copied.
  EXPECT_EQ(r.cardCount, 3);
  EXPECT_EQ(r.cards[0], 7);
  EXPECT_EQ(r.cards[1], -1);  // copied as it stands
  EXPECT_EQ(r.cards[2], 9);
  EXPECT_EQ(r.cards[3], -1);
  EXPECT_EQ(r.cards[63], -1);
}

TEST(CardTypes, AnyReadingReadsOnlyTheGivenCards) {
  CardTypeList list;
  ClearList(list);
  const int cards[2] = {4, 5};
  // Six cards are requested from an array of two; copying has to stop at the array's length or it
  // would read past its end.
  ASSERT_EQ(AddAnyReading(cards, 2, 6, list), 1);
  EXPECT_EQ(list.readings[0].cards[1], 5);
  EXPECT_EQ(list.readings[0].cards[2], -1);
}

}  // namespace
