/*
 * Checks which readings the landlord rules give for a set of cards, with and without a wildcard
 * rank, and what they record about the wildcards. GetCardTypes fills a CardTypeList, and the rules
 * object keeps side records in step with it: side record i lists the ranks the wildcards take in
 * reading i. Other tests call a recogniser directly, after CountValues has filled the counts and
 * the number of wildcards it needs. These side records are state of the rules object, so most
 * table rows build a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/table/rules_fixture.h"

namespace {

using namespace cardtest;
using cards::LandlordRules;

// The 2 is the wildcard rank (13) in the wildcard tests, so "2c", "2d", ... are wildcards.
constexpr int kTwosWild = 13;

class LandlordReading : public ::testing::Test {
 protected:
  void SetUp() override { UseLandlordFunctions(); }
  // The landlord rank mapper must not stay installed for tests that expect the defaults.
  void TearDown() override { InstallDefaultCardFunctions(); }
};

struct Case {
  const char* cards;
  std::vector<Reading> readings;
};

// Compares the whole list in order, so an extra reading or a changed order fails as well as a
// wrong strength. A razzRank of 0 leaves the wildcard rules off.
void ExpectReadings(int razzRank, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    LandlordRules rules(LandlordSetup(razzRank));
    EXPECT_EQ(Readings(Read(rules, c.cards)), c.readings) << c.cards;
  }
}

// Here the 2 has value 40 and the jokers 41 and 42, above the ace's 13, and a 2 joins no straight
// or airplane. Kickers add their values to the strength: four 5s with 3 and 9 give 100 * (1000 +
// 4) + 2 + 8 = 100410. A straight needs five cards and a pair straight three pairs, so the shorter
// runs read as nothing.
TEST_F(LandlordReading, PlainSets) {
  ExpectReadings(
      0, {
             {"sj bj", {{CT_ROCKET, 1, 2}}},
             {"2c 2d", {{CT_PAIR, 40, 2}}},
             {"Ac Ad", {{CT_PAIR, 13, 2}}},
             {"2c", {{CT_SINGLE, 40, 1}}},
             {"bj", {{CT_SINGLE, 42, 1}}},
             {"7c 7d 7h", {{CT_TRIPLE, 6, 3}}},
             {"3c 4d 5c 6c 7c 8c", {{CT_STRAIGHT, 102, 6}}},
             {"Tc Jd Qc Kc Ac", {{CT_STRAIGHT, 109, 5}}},
             {"Jc Qd Kc Ac 2c", {}},
             {"3c 4d 5c 6c", {}},
             {"3c 3d 4c 4d 5c 5d", {{CT_PAIR_STRAIGHT, 3002, 6}}},
             {"3c 3d 4c 4d", {}},
             {"3c 3d 3h 4c 4d 4h", {{CT_AIRPLANE, 2002, 6}}},
             {"2c 2d 2h Ac Ad Ah", {}},
             {"5c 5d 5h 5s", {{CT_BOMB, 4, 4}}},
             {"3c 3d 3h 3s", {{CT_BOMB, 2, 4}}},
             {"5c 5d 5h 7c", {{CT_TRIPLE_ONE, 40006, 4}}},
             {"5c 5d 5h sj", {{CT_TRIPLE_ONE, 40041, 4}}},
             {"5c 5d 5h 9c 9d", {{CT_TRIPLE_PAIR, 40008, 5}}},
             {"5c 5d 5h sj bj", {}},
             {"3c 3d 3h 3s 4c", {}},
             {"3c 3d 3h 3s 4c 4d 4h 4s", {}},
             {"5c 5d 5h 5s 7c 7d 7h 7s", {}},
             {"3c 3d 3h 4c 4d 4h 7c 9c", {{CT_AIRPLANE_SINGLES, 20000 + 200 + 6 + 8, 8}}},
             {"3c 3d 3h 4c 4d 4h 7c 7d", {{CT_AIRPLANE_SINGLES, 20000 + 200 + 6 + 6, 8}}},
             {"3c 3d 3h 3s 4c 4d 4h 5c", {}},
             {"3c 3d 3h 4c 4d 4h sj bj", {{CT_AIRPLANE_SINGLES, 20000 + 200 + 41 + 42, 8}}},
             {"3c 3d 3h 4c 4d 4h 5c 5d 7c 7d", {{CT_AIRPLANE_PAIRS, 20000 + 200 + 4 + 6, 10}}},
             {"5c 5d 5h 5s 3c 9c", {{CT_FOUR_TWO, 100 * 1004 + 2 + 8, 6}}},
             {"5c 5d 5h 5s sj bj", {{CT_FOUR_TWO, 100 * 1004 + 41 + 42, 6}}},
             {"5c 5d 5h 5s 9c 9d Jc Jd", {{CT_FOUR_TWO_PAIRS, 100 * 1004 + 8 + 10, 8}}},
         });
}

// A wildcard takes the place that gives the strongest reading: 4-5-6-7 plus one becomes 4 to 8
// (103), not 3 to 7 (102). J-Q-K-A plus one must take the 10, since a straight ends at the ace. In
// these rows kickers add nothing to the strength: 7-7 with a wildcard and a 9 is 60000, not 60008.
TEST_F(LandlordReading, WildcardSets) {
  ExpectReadings(
      kTwosWild,
      {
          {"5c 5d 5h 2c", {{CT_SOFT_BOMB, 4, 4}}},
          {"5c 5d 2c 2d", {{CT_SOFT_BOMB, 4, 4}}},
          {"2c 2d 2h 2s", {{CT_RAZZ_BOMB, 1, 4}}},
          {"5c 5d 5h 5s", {{CT_BOMB, 4, 4}}},
          {"2c 5c", {{CT_PAIR, 4, 2}}},
          {"2c 2d", {{CT_PAIR, 40, 2}}},
          {"2c 2d 2h", {{CT_TRIPLE, 40, 3}}},
          {"3c 4c 6c 7c 2c", {{CT_STRAIGHT, 102, 5}}},
          {"4c 5c 6c 7c 2c", {{CT_STRAIGHT, 103, 5}}},
          {"Jc Qc Kc Ac 2c", {{CT_STRAIGHT, 109, 5}}},
          {"5c 5d 6c 6d 2c 2d",
           {{CT_PAIR_STRAIGHT, 3004, 6}, {CT_AIRPLANE, 2004, 6}, {CT_FOUR_TWO, 100500, 6}}},
          {"5c 5d 5h 5s 2c 9c", {{CT_FOUR_TWO, 100400, 6}}},
          {"7c 7d 2c 9c", {{CT_TRIPLE_ONE, 60000, 4}}},
      });
}

// Side ranks count from 3 = 1 up to ace = 12 and 2 = 13, one less than the value used in
// strengths. So a wildcard standing for a 5 is recorded as 3. For 5-5-6-6 with two wildcards the
// three readings record 7-7, then 5 and 6, then 6-6. A 13 is a wildcard kept as a plain 2, and an
// empty record means that only wildcards made the set.
TEST_F(LandlordReading, SideRecordsSayWhatTheWildcardsStandFor) {
  struct Row {
    const char* cards;
    std::vector<std::vector<int>> sides;  // per reading
  };
  const std::vector<Row> rows = {
      {"5c 5d 5h 2c", {{3}}},
      {"5c 5d 2c 2d", {{3, 3}}},
      {"2c 5c", {{3}}},
      {"2c 2d", {{}}},
      {"2c 2d 2h 2s", {{}}},
      {"3c 4c 6c 7c 2c", {{3}}},
      {"4c 5c 6c 7c 2c", {{6}}},
      {"5c 5d 6c 6d 2c 2d", {{5, 5}, {3, 4}, {4, 4}}},
      {"5c 5d 5h 5s 2c 9c", {{13}}},
      {"7c 7d 2c 9c", {{5}}},
  };
  for (const Row& row : rows) {
    LandlordRules rules(LandlordSetup(kTwosWild));
    const CardTypeList list = Read(rules, row.cards);
    ASSERT_EQ(list.count, static_cast<int>(row.sides.size())) << row.cards;
    EXPECT_EQ(rules.SideRecordCount(), list.count) << row.cards;
    for (int i = 0; i < list.count; ++i)
      EXPECT_EQ(SideRanks(rules.SideRecord(i)), row.sides[i]) << row.cards << " reading " << i;
  }
}

// All four wildcards beside the triples of an airplane with pairs: two complete pairs, two stand
// for themselves, and the side record names all four.
TEST_F(LandlordReading, AirplaneWithPairsRecordsFourSpareWildcards) {
  struct Row {
    int razzRank;
    const char* cards;
    Reading reading;
    std::vector<int> side;
  };
  const std::vector<Row> rows = {
      // 666777888999TTKA with four 3s wild: [K A 3 3].
      {1,
       "6c 6d 6h 7c 7d 7h 8c 8d 8h 9c 9d 9h Tc Td Kc Ac 3c 3d 3h 3s",
       {CT_AIRPLANE_PAIRS, 40000 + 100 * 5, 20},
       {11, 12, 1, 1}},
      // 3334445557T with four 8s wild: [7 T 8 8].
      {6,
       "3c 3d 3h 4c 4d 4h 5c 5d 5h 7c Tc 8c 8d 8h 8s",
       {CT_AIRPLANE_PAIRS, 30000 + 100 * 2, 15},
       {5, 8, 6, 6}},
  };
  for (const Row& row : rows) {
    LandlordRules rules(LandlordSetup(row.razzRank));
    const CardTypeList list = Read(rules, row.cards);
    const std::vector<Reading> readings = Readings(list);
    // Wildcards may allow further readings of the same cards, so the wanted one is searched for.
    // Its position in the list is also the index of its side record.
    const auto it = std::find(readings.begin(), readings.end(), row.reading);
    ASSERT_NE(it, readings.end()) << row.cards << ": " << ::testing::PrintToString(readings);
    EXPECT_EQ(SideRanks(rules.SideRecord(static_cast<int>(it - readings.begin()))), row.side)
        << row.cards;
  }
}

TEST_F(LandlordReading, CanonicalCardOrder) {
  struct Row {
    int razzRank;
    const char* cards;
    const char* canonical;
  };
  // The main group comes first and the kickers after it, each sorted by card index. In a straight
  // a wildcard sits at the place it fills, so 2c follows 7c as the 8. In a soft bomb the wildcards
  // are sorted in with the rest: 2c, 5c, 2d, 5d are indices 0, 3, 13, 16.
  const std::vector<Row> rows = {
      {0, "7c 5s 5c 5d", "5c 5d 5s 7c"},
      {0, "9d 5c 9c 5d 5h", "5c 5d 5h 9c 9d"},
      {0, "4h 3c 4c 3d 3h 4d 7d 9c", "3c 3d 3h 4c 4d 4h 7d 9c"},
      {0, "bj sj", "sj bj"},
      {kTwosWild, "7c 4c 2c 5c 6c", "4c 5c 6c 7c 2c"},
      {kTwosWild, "2d 5c 2c 5d", "2c 5c 2d 5d"},
  };
  for (const Row& row : rows) {
    LandlordRules rules(LandlordSetup(row.razzRank));
    const CardTypeList list = Read(rules, row.cards);
    ASSERT_GE(list.count, 1) << row.cards;
    EXPECT_EQ(RecordCards(list.readings[0]), Cards(row.canonical)) << row.cards;
  }
}

TEST_F(LandlordReading, MaskGatesTheTypes) {
  LandlordRules rules(LandlordSetup(kTwosWild));
  CardTypeList list;
  ClearList(list);
  list.readings[0].type = 77;  // untouched by a mask of nothing
  const std::vector<int> cards = Padded("5c 5d");
  EXPECT_EQ(rules.GetCardTypes(0, cards.data(), 64, list, 0), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.readings[0].type, 77);
  // Soft and razz bombs are read in wildcard mode only.
  LandlordRules plain(LandlordSetup());
  // CT_BOMB is not in this mask, so the natural four 5s are not reported either.
  EXPECT_EQ(Readings(Read(plain, "5c 5d 5h 5s", CT_SOFT_BOMB | CT_RAZZ_BOMB)),
            std::vector<Reading>{});
}

// Hint searches: the recognisers called directly on a hand with the previous play as threshold.
TEST_F(LandlordReading, HintSearches) {
  LandlordRules rules(LandlordSetup());
  const std::vector<int> hand = Padded("3c 3d 9c 9d");
  int counts[16] = {};
  int wild = 0;
  rules.CountValues(hand.data(), 64, counts, 16, wild);
  // The record goes in as the play to beat and comes out as the answer. The 3s (value 2) do not
  // pass strength 4, so the 9s are taken.
  CardTypeRecord previous = MakeRecord(CT_PAIR, 0x2, 4, 2);  // a pair of 5s
  ASSERT_EQ(rules.IsPair(hand.data(), 64, counts, 16, wild, previous), 1);
  EXPECT_EQ(RecordCards(previous), Cards("9c 9d"));

  // In wildcard mode a hand holding a wildcard gives no bomb hint.
  LandlordRules razz(LandlordSetup(kTwosWild));
  const std::vector<int> razzHand = Padded("6c 6d 6h 6s 2c 8c");
  int rc[16] = {};
  razz.CountValues(razzHand.data(), 64, rc, 16, wild);
  EXPECT_EQ(wild, 1);
  CardTypeRecord cleared{};
  EXPECT_EQ(razz.IsBomb(razzHand.data(), 64, rc, 16, wild, cleared, 4), 0);

  // A straight of five is beaten only by a longer start of five cards.
  const std::vector<int> straightHand = Padded("3c 4c 5c 6c 7c 8c 9c");
  int sc[16] = {};
  rules.CountValues(straightHand.data(), 64, sc, 16, wild);
  CardTypeRecord s37 = MakeRecord(CT_STRAIGHT, 0x40, 102, 5);
  ASSERT_EQ(rules.IsStraight(straightHand.data(), 64, sc, 16, 0, s37, 5), 1);
  // The hand runs from 3 to 9, but the answer keeps the length asked for: 4 to 8, strength 100 +
  // 3.
  EXPECT_EQ(s37.strength, 103);
  EXPECT_EQ(s37.cardCount, 5);
}

TEST_F(LandlordReading, StraightReadsOnlyTheCardsGiven) {
  LandlordRules rules(LandlordSetup(kTwosWild));
  // Five cards followed by cards that are not part of the set: n says where the set ends.
  std::vector<int> buffer = Cards("4c 5c 6c 7c 2c 9d 9h 9s");
  int counts[16] = {};
  int wild = 0;
  // CountValues gets the same n as the recogniser; counting all eight cards would bring the 9s
  // into the counts.
  rules.CountValues(buffer.data(), 5, counts, 16, wild);
  CardTypeRecord r{};
  ASSERT_EQ(rules.IsStraight(buffer.data(), 5, counts, 16, wild, r, 5), 1);
  EXPECT_EQ(r.strength, 103);
  EXPECT_EQ(RecordCards(r), Cards("4c 5c 6c 7c 2c"));
}

TEST_F(LandlordReading, FailedReadingLeavesRecordAndSideRecordsAlone) {
  LandlordRules rules(LandlordSetup(kTwosWild));
  // Against a 5-card straight the hand J-Q-K-A plus two wildcards finds 10-A, whose second
  // wildcard would have to stand beyond the ace: no reading, and nothing written.
  const std::vector<int> hand = Padded("Jc Qc Kc Ac 2c 2d");
  int counts[16] = {};
  int wild = 0;
  rules.CountValues(hand.data(), 64, counts, 16, wild);
  CardTypeRecord previous = MakeRecord(CT_STRAIGHT, 0x40, 102, 5);
  // A card in the record makes the byte comparison notice a failed search that clears or
  // overwrites the card places.
  previous.cards[0] = Card("3c");
  const CardTypeRecord before = previous;
  EXPECT_EQ(rules.IsStraight(hand.data(), 64, counts, 16, wild, previous, 5), 0);
  EXPECT_EQ(std::memcmp(&before, &previous, sizeof previous), 0);
  EXPECT_EQ(rules.SideRecordCount(), 0);
  EXPECT_EQ(SideRanks(rules.SideRecord(0)), std::vector<int>{});

  // The next reading's side record holds its own entries only.
  const std::vector<int> pair = Padded("5c 2c");
  int pc[16] = {};
  rules.CountValues(pair.data(), 64, pc, 16, wild);
  CardTypeRecord r{};
  ASSERT_EQ(rules.IsPair(pair.data(), 64, pc, 16, wild, r), 1);
  EXPECT_EQ(rules.SideRecordCount(), 1);
  // Rank 3 is the 5. Ranks left over from the failed straight would show up here beside it.
  EXPECT_EQ(SideRanks(rules.SideRecord(0)), std::vector<int>{3});
}

TEST_F(LandlordReading, SideRecordsNeverPassTheFifth) {
  LandlordRules rules(LandlordSetup(kTwosWild));
  // The second argument is a card value, stored as rank value - 1, so values 3 to 9 become ranks 2
  // to 8. The first five fill places 0 to 4 with 2 to 6; the sixth and seventh then overwrite
  // place 4, leaving 8 there and 5 in place 3.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(rules.AddRazzSideRecord(1, 3 + i), 1);
  EXPECT_EQ(rules.SideRecordCount(), 5);
  EXPECT_EQ(SideRanks(rules.SideRecord(4)), std::vector<int>{8});  // the newest
  EXPECT_EQ(SideRanks(rules.SideRecord(3)), std::vector<int>{5});
  const int empty[16] = {};
  // With all five places taken the airplane variant also reports 1 and leaves the count alone.
  EXPECT_EQ(rules.AddAirplaneSideRecord(empty, 0, 0, 0, 2, 2, nullptr), 1);
  EXPECT_EQ(rules.SideRecordCount(), 5);
  rules.ResetSideRecords();
  EXPECT_EQ(rules.SideRecordCount(), 0);
}

TEST_F(LandlordReading, WildcardTest) {
  struct Row {
    int razzRank;
    std::vector<int> wild;
  };
  // Within a pack a card's index modulo 13 equals razzRank modulo 13, so rank 13 matches 0, 13, 26
  // and 39. The loop also covers the empty place -1 and the jokers 52 and 53, which are not
  // wildcards at these ranks.
  for (const Row& row : std::vector<Row>{
           {13, {0, 13, 26, 39}}, {1, {1, 14, 27, 40}}, {12, {12, 25, 38, 51}}, {0, {}}}) {
    LandlordRules rules(LandlordSetup(row.razzRank));
    std::vector<int> found;
    for (int c = -1; c < 54; ++c)
      if (rules.IsRazzCard(c)) found.push_back(c);
    EXPECT_EQ(found, row.wild) << row.razzRank;
  }
}

}  // namespace
