#include <gtest/gtest.h>

#include <vector>

#include "table/card_functions.h"
#include "table/card_rules.h"
#include "tests/table/card_notation.h"

namespace {

using cards::LandlordRules;
using cards::RulesState;
using cardtest::Card;
using cardtest::Cards;

LandlordRules RazzTwos() {
  RulesState s = LandlordRules::LandlordState();
  s.razzMode = 1;
  s.razzRank = 13;
  s.options = 0x1;
  return LandlordRules(s);
}

TEST(PickCardsOfValue, NaturalCardsFirstThenWildcardsSorted) {
  InstallDefaultCardFunctions();
  LandlordRules rules = RazzTwos();
  std::vector<int> hand = Cards("7s 2d 5c 7c 2h");
  std::vector<int> out(8, -1);
  ASSERT_EQ(
      rules.PickCardsOfValue(out.data(), 8, hand.data(), 5, GetCardValue(Card("7c"), 0), 3, -1), 1);
  // Two natural 7s and the first wildcard, sorted by card index.
  EXPECT_EQ(out, (std::vector<int>{Card("7c"), Card("2d"), Card("7s"), -1, -1, -1, -1, -1}));
  EXPECT_EQ(hand, (std::vector<int>{-1, -1, Card("5c"), -1, Card("2h")}));
}

TEST(PickCardsOfValue, AppendsAfterEarlierGroupsAndFiltersBySuit) {
  InstallDefaultCardFunctions();
  LandlordRules rules;
  std::vector<int> hand = Cards("7c 7h 7s 9h");
  std::vector<int> out = {Card("3c"), -1, -1, -1};
  ASSERT_EQ(rules.PickCardsOfValue(out.data(), 4, hand.data(), 4, 6, 1, 2), 1);  // a 7 of suit 2
  EXPECT_EQ(out, (std::vector<int>{Card("3c"), Card("7h"), -1, -1}));
  EXPECT_EQ(hand, (std::vector<int>{Card("7c"), -1, Card("7s"), Card("9h")}));
}

TEST(PickCardsOfValue, ShortPickReportsFailure) {
  InstallDefaultCardFunctions();
  LandlordRules rules;
  std::vector<int> hand = Cards("7s 7c 9h");
  std::vector<int> out(4, -1);
  EXPECT_EQ(rules.PickCardsOfValue(out.data(), 4, hand.data(), 3, 6, 3, -1), 0);
  // What was found is moved, unsorted; nothing else is touched.
  EXPECT_EQ(out, (std::vector<int>{Card("7s"), Card("7c"), -1, -1}));
  EXPECT_EQ(hand, (std::vector<int>{-1, -1, Card("9h")}));
}

TEST(PickCardsOfValue, NeverWritesPastTheOutput) {
  InstallDefaultCardFunctions();
  LandlordRules rules;
  std::vector<int> hand = Cards("7s 7c 7h");
  // out holds two places, both taken; a guard follows them.
  std::vector<int> out = {Card("3c"), Card("4c"), 12345};
  EXPECT_EQ(rules.PickCardsOfValue(out.data(), 2, hand.data(), 3, 6, 2, -1), 0);
  EXPECT_EQ(out[2], 12345);
  EXPECT_EQ(hand, Cards("7s 7c 7h"));
  // One free place for two cards: one is moved, the guard stays.
  out = {Card("3c"), -1, 12345};
  EXPECT_EQ(rules.PickCardsOfValue(out.data(), 2, hand.data(), 3, 6, 2, -1), 0);
  EXPECT_EQ(out, (std::vector<int>{Card("3c"), Card("7s"), 12345}));
  EXPECT_EQ(hand, Cards("- 7c 7h"));
}

}  // namespace
