/*
 * Tests how one play is judged against another, from the bare comparison of two records up to
 * picking a reading out of a list. Card text is read by LandlordRules into a list of possible
 * readings; ChooseBeatingType then narrows that list in place to the one that beats the standing
 * play, and PickStrongestType does so without a standing play. The strength of a 2 depends on the
 * landlord functions being installed, so the fixture puts them in before a set is read and
 * restores the defaults afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/table/rules_fixture.h"

namespace {

using namespace cardtest;
using cards::CardRules;
using cards::LandlordRules;

// This is the landlord rank of a 2, not its value, which is 1.
constexpr int kTwosWild = 13;

class ComparePlays : public ::testing::Test {
 protected:
  void SetUp() override { UseLandlordFunctions(); }
  void TearDown() override { InstallDefaultCardFunctions(); }

  // The one reading of a set in wildcard mode (2s wild); every set here has exactly one.
  static CardTypeRecord Play(const std::string& cards) {
    // The record is returned by value, so it outlives these local rules. Only the type, strength
    // and cards survive; substitutions stay with the rules object.
    LandlordRules rules(LandlordSetup(kTwosWild));
    const CardTypeList list = Read(rules, cards);
    EXPECT_EQ(list.count, 1) << cards;
    return list.readings[0];
  }
};

TEST_F(ComparePlays, ChooseBeatingTypeAcrossTypes) {
  struct Row {
    const char* previous;
    const char* candidate;
    bool chosen;
  };
  const std::vector<Row> rows = {
      {"3c 4c 5c 6c 7c", "4d 5d 6d 7d 8d", true},      // same length, higher
      {"3c 4c 5c 6c 7c", "4d 5d 6d 7d 8d 9d", false},  // another length
      {"3c 4c 5c 6c 7c", "9c 9d 9h 9s", true},         // bomb
      {"3c 4c 5c 6c 7c", "sj bj", true},               // rocket
      {"4d 5d 6d 7d 8d", "3c 4c 5c 6c 7c", false},     // lower
      {"9c 9d 9h 9s", "5c 5d 5h 2c", false},           // soft bomb never over a bomb
      {"5c 5d 5h 2c", "9c 9d 9h 9s", true},            // bomb over a soft bomb
      {"5c 5d 5h 2c", "6c 6d 2c 2d", true},            // stronger soft bomb
      {"9c 9d 9h 9s", "2c 2d 2h 2s", true},            // razz bomb over a bomb
      {"2c 2d 2h 2s", "sj bj", true},                  // rocket over the razz bomb
      {"sj bj", "2c 2d 2h 2s", false},
      {"sj bj", "9c 9d 9h 9s", false},
      {"3c 3d 3h 4c 4d 4h 7c 9c", "9c 9d 9h 9s", true},
      {"Ac Ad", "2c 2d", true},  // a pair of 2s (40) over aces (13)
      {"9c 9d 9h 9s", "2c 2d", false},
      {"9c 9d 9h 9s", "Tc Td Th Ts", true},
      {"Tc Td Th Ts", "9c 9d 9h 9s", false},
      {"Ac Ad", "3c 3d 3h", false},  // another ordinary type
      {"3c 3d 3h 4c 4d 4h", "5c 5d 5h 6c 6d 6h", true},
      {"3c 3d 3h 4c 4d 4h", "5c 5d 5h 6c 6d 6h 7c 7d 7h", false},
  };
  // A type outside the previous play's own needs a mask that covers it, and then card count does
  // not matter: four 9s beat a straight of five. Within one type the lengths must match, so six
  // cards do not answer five.
  for (const Row& row : rows) {
    const CardTypeRecord previous = Play(row.previous);
    LandlordRules rules(LandlordSetup(kTwosWild));
    CardTypeList list = Read(rules, row.candidate);
    ASSERT_EQ(list.count, 1) << row.candidate;
    const CardTypeList before = list;
    EXPECT_EQ(rules.ChooseBeatingType(previous, list), row.chosen ? 1 : 0)
        << row.candidate << " against " << row.previous;
    if (!row.chosen) {
      // A refusal must leave the whole list untouched, unused readings included, so the caller can
      // go on using it.
      EXPECT_EQ(std::memcmp(&before, &list, sizeof list), 0) << row.candidate;
    }
  }
}

TEST_F(ComparePlays, CanBeatHasNoLengthRule) {
  const CardTypeRecord s37 = Play("3c 4c 5c 6c 7c");
  const CardTypeRecord s49 = Play("4d 5d 6d 7d 8d 9d");
  // Six cards beat five here because only mask and strength are looked at; the length check
  // belongs to ChooseBeatingType.
  EXPECT_EQ(CardRules::CanBeat(s37, s49), 1);
  EXPECT_EQ(CardRules::CanBeat(s49, s37), 0);
  // Strengths compare unsigned.
  const CardTypeRecord low = MakeRecord(CT_PAIR, 0x2, 5, 2);
  // As an unsigned number -1 is 4294967295, so it ranks above 5.
  const CardTypeRecord high = MakeRecord(CT_PAIR, 0x2, -1, 2);
  EXPECT_EQ(CardRules::CanBeat(low, high), 1);
}

TEST_F(ComparePlays, ReadingsOfOneSetAgainstStandingPlays) {
  LandlordRules rules(LandlordSetup(kTwosWild));
  // The two wild 2s can become a 5 and a 6 (555666), two 7s (556677) or two 6s (6666 with 55). As
  // landlord ranks that is 3 and 4, 5 and 5, or 4 and 4, the side values expected below.
  const CardTypeList all = Read(rules, "5c 5d 6c 6d 2c 2d");
  ASSERT_EQ(all.count, 3);

  CardTypeList list = all;
  // The result is 1 even though nothing was narrowed, so callers have to look at the count to
  // learn whether one reading is left.
  EXPECT_EQ(rules.PickStrongestType(list), 1);  // no reading beats another
  EXPECT_EQ(list.count, 3);

  struct Row {
    int type, mask, strength, cardCount;
    int chosenType;
    std::vector<int> side;
  };
  const std::vector<Row> rows = {
      {CT_AIRPLANE, 0x200, 2002, 6, CT_AIRPLANE, {3, 4}},
      {CT_PAIR_STRAIGHT, 0x100, 3002, 6, CT_PAIR_STRAIGHT, {5, 5}},
      {CT_FOUR_TWO, 0x200000, 100300, 6, CT_FOUR_TWO, {4, 4}},
  };
  for (const Row& row : rows) {
    // Rules and list are built afresh for each row, because choosing rewrites the list and moves
    // the chosen side record to index 0.
    LandlordRules r(LandlordSetup(kTwosWild));
    CardTypeList l = Read(r, "5c 5d 6c 6d 2c 2d");
    const CardTypeRecord previous = MakeRecord(row.type, row.mask, row.strength, row.cardCount);
    ASSERT_EQ(r.ChooseBeatingType(previous, l), 1);
    EXPECT_EQ(l.count, 1);
    EXPECT_EQ(l.readings[0].type, row.chosenType);
    // The substitution of the chosen reading travels with it.
    EXPECT_EQ(SideRanks(r.SideRecord(0)), row.side) << row.chosenType;
  }
}

TEST_F(ComparePlays, EachLaterReadingMustBeatTheOneChosen) {
  CardTypeList list;
  ClearList(list);
  list.count = 3;
  list.readings[0] = MakeRecord(CT_PAIR, 0x2, 9, 2);
  list.readings[1] = MakeRecord(CT_BOMB, kLandlordBombBeats, 5, 4);
  list.readings[2] = MakeRecord(CT_PAIR, 0x2, 12, 2);  // beats the pair but not the bomb
  const CardTypeRecord previous = MakeRecord(CT_PAIR, 0x2, 4, 2);
  // The choice is carried along: pair 9 beats pair 4, the bomb beats pair 9, and pair 12 is then
  // measured against the bomb and fails.
  ASSERT_EQ(CardRules().ChooseBeatingType(previous, list), 1);
  EXPECT_EQ(list.readings[0].type, CT_BOMB);

  CardTypeList empty;
  ClearList(empty);
  EXPECT_EQ(CardRules().ChooseBeatingType(previous, empty), 0);

  CardTypeList strongest;
  ClearList(strongest);
  strongest.count = 2;
  // Strength 40006 loses to a bomb of 4: between different types the mask decides and the
  // strengths are not compared.
  strongest.readings[0] = MakeRecord(CT_TRIPLE_ONE, 0x8, 40006, 4);
  strongest.readings[1] = MakeRecord(CT_BOMB, kLandlordBombBeats, 4, 4);
  EXPECT_EQ(CardRules().PickStrongestType(strongest), 1);
  EXPECT_EQ(strongest.count, 1);
  EXPECT_EQ(strongest.readings[0].type, CT_BOMB);
}

}  // namespace
