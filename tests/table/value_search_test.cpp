#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "tests/table/card_notation.h"

namespace {

using cards::CardRules;
using cards::LandlordRules;
using cards::RulesState;
using cardtest::Card;
using cardtest::Cards;

using Counts = std::array<int, 16>;

Counts CountsOf(std::initializer_list<std::pair<int, int>> entries) {
  Counts c{};
  for (auto [value, count] : entries) c[value] = count;
  return c;
}

class ValueSearch : public ::testing::Test {
 protected:
  void SetUp() override { InstallDefaultCardFunctions(); }
  void TearDown() override { InstallDefaultCardFunctions(); }
  // The landlord table's functions, as its constructor installs them.
  static void UseLandlordFunctions() {
    InstallCardFunctions(DefaultCardValue, DefaultCardSuit, DefaultCardFace, DefaultCardScore,
                         DefaultCardRank, LandlordRankMap);
  }
  // Landlord rules with the 2 (landlord rank 13) as the wildcard and wildcards counted apart.
  static RulesState RazzTwos(int razzMode = 1) {
    RulesState s = LandlordRules::LandlordState();
    s.razzMode = razzMode;
    s.razzRank = 13;
    s.options = 0x1;
    return s;
  }
};

TEST_F(ValueSearch, CountValuesWithAndWithoutWildcardsApart) {
  struct Row {
    const char* name;
    std::vector<int> cards;
    int options;
    int result;
    int wild;
    Counts counts;
  };
  const std::vector<Row> rows = {
      {"wildcard apart", Cards("3c 3d 2c"), 0x1, 3, 1, CountsOf({{2, 2}})},
      {"wildcard by its value", Cards("3c 3d 2c"), 0, 3, 0, CountsOf({{2, 2}, {1, 1}})},
      {"all wildcards count as plain", Cards("2c 2d 2h"), 0x1, 3, 0, CountsOf({{1, 3}})},
      {"invalid entries skipped", {-1, 54, 5, 53, 1000}, 0x1, 2, 0, CountsOf({{6, 1}, {15, 1}})},
      {"nothing valid", {-1, 54}, 0x1, 0, 0, Counts{}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RulesState s = RazzTwos();
    s.options = r.options;
    LandlordRules rules(s);
    Counts counts{};
    int wild = 99;
    EXPECT_EQ(rules.CountValues(r.cards.data(), static_cast<int>(r.cards.size()), counts.data(), 16,
                                wild),
              r.result);
    EXPECT_EQ(wild, r.wild);
    EXPECT_EQ(counts, r.counts);
  }
}

TEST_F(ValueSearch, CountValuesNeverWritesPastItsTable) {
  LandlordRules rules;
  std::array<int, 17> counts{};
  counts[16] = 7;  // a guard just past a 16-entry table
  int wild = 0;
  const std::vector<int> jokers = Cards("sj bj");
  EXPECT_EQ(rules.CountValues(jokers.data(), 2, counts.data(), 15, wild), 2);
  EXPECT_EQ(counts[14], 1);
  EXPECT_EQ(counts[15], 0);  // value 15 does not fit a 15-entry table
  EXPECT_EQ(counts[16], 7);
}

TEST_F(ValueSearch, CountValidCardsAgainstTheTableTotal) {
  const std::vector<int> cardsList = {-1, 0, 53, 54, 215, 216};
  EXPECT_EQ(LandlordRules().CountValidCards(cardsList.data(), 6), 2);
  EXPECT_EQ(CardRules().CountValidCards(cardsList.data(), 6), 4);  // 216 cards in 4 packs
}

TEST_F(ValueSearch, FindValueTable) {
  struct Row {
    const char* name;
    Counts counts;
    int need, wild, threshold, value;
  };
  const std::vector<Row> rows = {
      {"wildcard reaches the lower value", CountsOf({{5, 1}, {9, 2}}), 2, 1, 0, 5},
      {"without wildcard only the pair", CountsOf({{5, 1}, {9, 2}}), 2, 0, 0, 9},
      {"above the threshold", CountsOf({{5, 2}, {9, 2}}), 2, 0, 5, 9},
      {"threshold equal to the rank fails", CountsOf({{9, 2}}), 2, 0, 9, -1},
      {"five-card group outranks 9999", CountsOf({{2, 5}}), 5, 0, 9999, 2},
      {"five-card group below 10002", CountsOf({{2, 5}}), 5, 0, 10002, -1},
      {"no natural card, however many wildcards", Counts{}, 2, 4, 0, -1},
      {"the 2 outranks the ace at level 1", CountsOf({{1, 2}, {13, 2}}), 2, 0, 13, 1},
  };
  UseLandlordFunctions();
  LandlordRules rules;
  for (const Row& r : rows)
    EXPECT_EQ(rules.FindValue(r.counts.data(), 16, r.need, r.wild, r.threshold), r.value) << r.name;
}

TEST_F(ValueSearch, GenericFindValuePair) {
  CardRules rules;
  Counts c = CountsOf({{7, 3}, {4, 2}, {9, 2}});
  int a = 0, b = 0;
  ASSERT_EQ(rules.FindValuePair(c.data(), 16, 3, 2, 0, 0, a, b), 1);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 4);
  // Raising the threshold to that strength moves to the next attachment.
  ASSERT_EQ(rules.FindValuePair(c.data(), 16, 3, 2, 0, 7 * 10000 + 4, a, b), 1);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(c, CountsOf({{7, 3}, {4, 2}, {9, 2}}));  // the reservation is undone
  EXPECT_EQ(rules.FindValuePair(c.data(), 16, 3, 2, 0, 7 * 10000 + 9, a, b), 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

TEST_F(ValueSearch, LandlordFindValuePairOutsideWildcardMode) {
  UseLandlordFunctions();
  LandlordRules rules;
  int a = 0, b = 0;
  Counts c = CountsOf({{5, 3}, {14, 1}});
  ASSERT_EQ(rules.FindValuePair(c.data(), 16, 3, 1, 0, 0, a, b), 1);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 14);
  // Three of a joker value never form the main group.
  c = CountsOf({{14, 3}, {6, 1}});
  EXPECT_EQ(rules.FindValuePair(c.data(), 16, 3, 1, 0, 0, a, b), 0);
  // The weakest combination above the threshold wins: the single counts.
  c = CountsOf({{5, 3}, {3, 1}, {8, 1}});
  ASSERT_EQ(rules.FindValuePair(c.data(), 16, 3, 1, 0, 0, a, b), 1);
  EXPECT_EQ(b, 3);
}

TEST_F(ValueSearch, LandlordFindValuePairInWildcardMode) {
  UseLandlordFunctions();
  LandlordRules rules(RazzTwos());
  int a = 0, b = 0;
  // A natural pair of 9s and three wildcards: 9-9-wild with a wildcard pair of 2s (main rank 9),
  // or a wildcard triple of 2s with the 9s (main rank 40): the stronger main value wins.
  Counts c = CountsOf({{9, 2}});
  ASSERT_EQ(rules.FindValuePair(c.data(), 16, 3, 2, 3, 0, a, b), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 9);
  // Above that, nothing remains.
  EXPECT_EQ(rules.FindValuePair(c.data(), 16, 3, 2, 3, 400000, a, b), 0);
  // A pair of jokers is no attachment, and a wildcard cannot pair a joker.
  c = CountsOf({{6, 3}, {14, 1}});
  EXPECT_EQ(rules.FindValuePair(c.data(), 16, 3, 2, 1, 0, a, b), 0);
  // With the attachment left out of the strength, the strongest main value is kept.
  c = CountsOf({{4, 3}, {11, 3}, {7, 1}});
  ASSERT_EQ(rules.FindValuePair(c.data(), 16, 3, 1, 0, 0, a, b), 1);
  EXPECT_EQ(a, 11);
}

TEST_F(ValueSearch, HighestAndLowestSearches) {
  UseLandlordFunctions();
  LandlordRules rules;
  Counts c = CountsOf({{1, 1}, {13, 2}, {5, 3}});
  EXPECT_EQ(rules.FindHighestValue(c.data(), 16, 1, 0), 1);  // the 2 ranks 40
  EXPECT_EQ(rules.FindHighestValue(c.data(), 16, 2, 0), 13);
  EXPECT_EQ(rules.FindHighestValue(c.data(), 16, 4, 0), -1);
  EXPECT_EQ(rules.FindLowestValueAbove(c.data(), 16, 0), 5);
  EXPECT_EQ(rules.FindLowestValueAbove(c.data(), 16, 13), 1);
  EXPECT_EQ(rules.FindLowestValueAbove(c.data(), 16, 40), -1);

  int wild = 2;
  EXPECT_EQ(rules.TakeHighestValue(c.data(), 16, 3, wild), 1);  // one 2 and two wildcards
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(wild, 0);
  EXPECT_EQ(rules.TakeHighestValue(c.data(), 16, 2, wild), 13);
  EXPECT_EQ(c, CountsOf({{5, 3}}));
  EXPECT_EQ(rules.TakeHighestValue(c.data(), 16, 4, wild), -1);
  EXPECT_EQ(c, CountsOf({{5, 3}}));
}

TEST_F(ValueSearch, ChairCountsAreFilteredOut) {
  Counts c = CountsOf({{3, 2}, {7, 1}});
  EXPECT_EQ(LandlordRules().SumChairCounts(c.data(), 16, -1), 0);
  EXPECT_EQ(CardRules().SumChairCounts(c.data(), 16, 3), 0);
}

TEST_F(ValueSearch, CountCardValuesStopsAtTheFirstEmptyPlace) {
  Counts c{};
  const std::vector<int> list = Cards("3s - 4s");
  EXPECT_EQ(CountCardValues(list.data(), 3, c.data(), 0), 1);
  EXPECT_EQ(c, CountsOf({{2, 1}}));
}

}  // namespace
