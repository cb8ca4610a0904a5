/*
 * Feeds card lists to the generic rules and compares the type, strength and card count that come
 * back. A recogniser uses its CardTypeRecord both ways: the strength on entry is the threshold to
 * pass, and on success the record holds the reading found. GetCardTypes gathers readings in a
 * CardTypeList, which the tests clear first. The card functions are installed outside the rules
 * object, so the fixture sets the defaults before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/table/rules_fixture.h"

namespace {

using namespace cardtest;
using cards::CardRules;

class GenericRules : public ::testing::Test {
 protected:
  void SetUp() override { InstallDefaultCardFunctions(); }
  void TearDown() override { InstallDefaultCardFunctions(); }
  CardRules rules;  // 216 cards in 4 packs
};

TEST_F(GenericRules, SingleThresholds) {
  const std::vector<int> c = Cards("5c Th Td");
  struct Row {
    int threshold, strength, card;
  };
  // The threshold is strict. A 5 has value 4 and a 10 value 9, so threshold 4 passes over 5c and
  // takes Th, the first 10 in hand order, while threshold 9 finds nothing.
  for (const Row& row : std::vector<Row>{{0, 4, Card("5c")}, {4, 9, Card("Th")}, {9, -1, -1}}) {
    CardTypeRecord r{};
    r.strength = row.threshold;
    const int ok = rules.IsSingle(c.data(), 3, r);
    EXPECT_EQ(ok ? r.strength : -1, row.strength) << row.threshold;
    if (ok) {
      EXPECT_EQ(r.cards[0], row.card);
    }
  }
  // The walk stops at the first empty place.
  const std::vector<int> gap = Cards("9c - 5c");
  CardTypeRecord r{};
  ASSERT_EQ(rules.IsSingle(gap.data(), 3, r), 1);
  EXPECT_EQ(r.cards[0], Card("9c"));
}

TEST_F(GenericRules, ReadingsOfSets) {
  struct Row {
    const char* name;
    std::vector<int> cards;
    std::vector<Reading> readings;
  };
  // Strengths are built from card values, 2 = 1 up to ace = 13. A bomb adds 10000 for each card
  // beyond four, so five 5s give 10000 + 4. A straight is 100 plus its lowest value, and a triple
  // with pair is 10000 times the triple's value plus the pair's: 7s with 4s give 60003. Packs are
  // 54 indices apart, so 106 is again card 52.
  const std::vector<Row> rows = {
      {"small and big joker are no pair", {52, 53}, {}},
      {"two small jokers of two packs", {52, 106}, {{CT_PAIR, 21, 2}}},
      {"five-card bomb", {3, 16, 29, 42, 57}, {{CT_BOMB, 10004, 5}}},
      {"four-card bomb", {12, 25, 38, 51}, {{CT_BOMB, 13, 4}}},
      {"10-J-Q-K-A", Cards("Tc Jd Qc Kc Ac"), {{CT_STRAIGHT, 109, 5}}},
      {"J-Q-K-A-2 is no straight", Cards("Jc Qd Kc Ac 2c"), {}},
      {"Q-K-A-2-3 is no straight", Cards("Qc Kd Ac 2c 3c"), {}},
      {"two pairs in a row", Cards("3c 3d 4c 4d"), {{CT_PAIR_STRAIGHT, 2002, 4}}},
      {"airplane", Cards("3c 3d 3h 4c 4d 4h"), {{CT_AIRPLANE, 2002, 6}}},
      {"triple with pair", Cards("7c 7d 7h 4c 4d"), {{CT_TRIPLE_PAIR, 60003, 5}}},
      {"airplane with pairs",
       Cards("3c 3d 3h 4c 4d 4h 9c 9d Tc Td"),
       {{CT_AIRPLANE_PAIRS, 20000 + 200 + 8, 10}}},
      {"four jokers", {52, 53, 106, 107}, {{CT_FOUR_JOKERS, 1, 4}}},
  };
  for (const Row& row : rows) {
    CardTypeList list;
    ClearList(list);
    std::vector<int> c = row.cards;
    c.resize(64, -1);
    rules.GetCardTypes(0, c.data(), 64, list, kGenericTypesMask);
    EXPECT_EQ(Readings(list), row.readings) << row.name;
  }
}

TEST_F(GenericRules, StraightFlushAndType8000) {
  struct Row {
    const char* name;
    std::vector<int> cards;
    int threshold;
    int strength;  // -1: no reading
  };
  const std::vector<Row> rows = {
      {"A-2-3-4-5 of one suit", Cards("Ah 2h 3h 4h 5h"), 0, 100},
      {"2-3-4-5-6 of one suit", Cards("2h 3h 4h 5h 6h"), 0, 101},
      {"A-2-3-4-5 not again above 100", Cards("Ah 2h 3h 4h 5h"), 100, -1},
      {"mixed suits", Cards("2h 3h 4c 5h 6h"), 0, -1},
      {"10-J-Q-K-A of one suit", Cards("Ts Js Qs Ks As"), 0, 109},
  };
  for (const Row& row : rows) {
    CardTypeRecord r = MakeRecord(CT_STRAIGHT_FLUSH, 0, row.threshold, 5);
    std::vector<int> c = row.cards;
    const int ok = rules.IsStraightFlush(c.data(), 5, nullptr, 0, 0, r, 5);
    // On failure the record may still hold the threshold, so the return value decides whether its
    // strength counts.
    EXPECT_EQ(ok ? r.strength : -1, row.strength) << row.name;
  }
  CardTypeRecord r{};
  const std::vector<int> low = Cards("5h 4h 3h 2h Ah");
  ASSERT_EQ(rules.IsStraightFlush(low.data(), 5, nullptr, 0, 0, r, 5), 1);
  EXPECT_EQ(RecordCards(r), Cards("Ah 2h 3h 4h 5h"));  // the ace leads A-2-3-4-5

  // Six 9s of two packs read as a bomb and as type 0x8000.
  std::vector<int> nines = {7, 20, 33, 46, 61, 74};
  nines.resize(64, -1);
  CardTypeList list;
  ClearList(list);
  rules.GetCardTypes(0, nines.data(), 64, list, 0x7FFFFFFF & ~CT_ANY);
  EXPECT_EQ(Readings(list), (std::vector<Reading>{{CT_BOMB, 20008, 6}, {CT_TYPE_8000, 20008, 6}}));
}

TEST_F(GenericRules, TypesWithMaskZeroNeverBeatOrAreBeaten) {
  const CardTypeRecord flush = MakeRecord(CT_STRAIGHT_FLUSH, 0, 105, 5);
  const CardTypeRecord many = MakeRecord(CT_TYPE_8000, 0, 20008, 6);
  const CardTypeRecord bomb = MakeRecord(CT_BOMB, kGenericBombBeats, 30013, 7);
  const CardTypeRecord jokers = MakeRecord(CT_FOUR_JOKERS, kGenericTypesMask, 1, 4);
  const CardTypeRecord lowFlush = MakeRecord(CT_STRAIGHT_FLUSH, 0, 101, 5);
  for (const CardTypeRecord* other : {&bomb, &jokers, &lowFlush, &many}) {
    EXPECT_EQ(CardRules::CanBeat(*other, flush), 0);
    // The list includes a weaker flush, 101 against 105: even within one type the higher strength
    // wins nothing when the mask is 0.
    EXPECT_EQ(CardRules::CanBeat(flush, *other), 0);
    EXPECT_EQ(CardRules::CanBeat(*other, many), 0);
  }
  // Between different types strength does not decide: the bomb has 30013 and the jokers 1, yet
  // only this order of arguments gives 1.
  EXPECT_EQ(CardRules::CanBeat(bomb, jokers), 1);
  EXPECT_EQ(CardRules::CanBeat(jokers, bomb), 0);
}

TEST_F(GenericRules, CollectorsRefuseAFullList) {
  CardTypeList list;
  ClearList(list);
  list.count = 5;
  const std::vector<int> c = Padded("5c");
  EXPECT_EQ(rules.AddSingleReadings(c.data(), 64, 1, list), 0);
  // The result is 1 although no reading was added, so it is no proof of a new one.
  EXPECT_EQ(rules.GetCardTypes(0, c.data(), 64, list, kGenericTypesMask), 1);  // count 5 stays
  EXPECT_EQ(list.count, 5);
  EXPECT_EQ(list.readings[0].type, 0);
}

}  // namespace
