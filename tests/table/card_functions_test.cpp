/*
 * Checks how a card index becomes a value, suit, face, score and rank, and how the installed
 * mapper turns a value into a playing strength. An index is pack * 54 + suit * 13 + face, with the
 * jokers at 52 and 53 of each pack, so one table of expectations is walked across two packs.
 * Installing a set of functions changes what GetCardValue, GetCardRank and an already built
 * LandlordRules answer from then on, which the later tests show by installing twice around one
 * object.
 */
#include "table/card_functions.h"

#include <gtest/gtest.h>

#include <vector>

#include "table/card_rules.h"

namespace {

// Restores the default card functions around every test: the table is process-wide.
class CardFunctions : public ::testing::Test {
 protected:
  void SetUp() override { InstallDefaultCardFunctions(); }
  void TearDown() override { InstallDefaultCardFunctions(); }
};

// One row per kind of card: its value, the landlord rank and the strength ranks of the
// generic (level 0) and landlord (level 1) mappers.
struct Kind {
  const char* name;
  int value;
  int landlordRank;
  int genericStrength;
  int landlordStrength;
  int score;
};
// Rows stand in face order, so kKinds[i] describes face i. The scales disagree about the 2: it has
// the lowest value (1), landlord rank 13 just below the jokers, and strength 40 once the level is
// 1.
const Kind kKinds[13] = {
    {"2", 1, 13, 1, 40, 0},   {"3", 2, 1, 2, 2, 0},     {"4", 3, 2, 3, 3, 0},
    {"5", 4, 3, 4, 4, 5},     {"6", 5, 4, 5, 5, 0},     {"7", 6, 5, 6, 6, 0},
    {"8", 7, 6, 7, 7, 0},     {"9", 8, 7, 8, 8, 0},     {"10", 9, 8, 9, 9, 10},
    {"J", 10, 9, 10, 10, 0},  {"Q", 11, 10, 11, 11, 0}, {"K", 12, 11, 12, 12, 10},
    {"A", 13, 12, 13, 13, 0},
};

void ExpectKind(int card, const Kind& k, int suit, int face) {
  SCOPED_TRACE(::testing::Message() << "card " << card << " (" << k.name << ")");
  EXPECT_EQ(GetCardValue(card, 0), k.value);
  EXPECT_EQ(GetCardSuit(card, 0), suit);
  EXPECT_EQ(GetCardFace(card, 0), face);
  EXPECT_EQ(DefaultCardScore(card, 0), k.score);
  EXPECT_EQ(CardRank(card), k.landlordRank);
  EXPECT_EQ(ValueToRank(k.value), k.landlordRank);
  // This goes through the installed default mapper, while the landlord mapper in the next check is
  // called directly and needs no installing.
  EXPECT_EQ(GetCardRank(card, 0, 0), k.genericStrength);
  EXPECT_EQ(LandlordRankMap(GetCardValue(card, 0), 1, 0), k.landlordStrength);
}

TEST_F(CardFunctions, EveryCardOfTwoPacksOnEveryScale) {
  for (int pack = 0; pack < 2; ++pack) {
    for (int suit = 0; suit < 4; ++suit)
      for (int face = 0; face < 13; ++face)
        ExpectKind(pack * 54 + suit * 13 + face, kKinds[face], suit, face + 1);
    // Jokers report suit 5 and number their faces from 1. Index 106 (54 + 52) must give the same
    // answers as 52.
    ExpectKind(pack * 54 + 52, {"small joker", 14, 14, 21, 41, 0}, 5, 1);
    ExpectKind(pack * 54 + 53, {"big joker", 15, 15, 22, 42, 0}, 5, 2);
  }
}

TEST_F(CardFunctions, EmptyPlaceOnEveryScale) {
  // -55 lies more than a whole pack below zero, so reducing by 54 must not turn it into a card.
  for (int card : {-1, -2, -55}) {
    SCOPED_TRACE(card);
    EXPECT_EQ(GetCardValue(card, 0), 0);
    EXPECT_EQ(GetCardSuit(card, 0), 0);
    EXPECT_EQ(GetCardFace(card, 0), 0);
    EXPECT_EQ(DefaultCardScore(card, 0), 0);
    // Empty is -1 on the rank scale, where the other scales use 0.
    EXPECT_EQ(CardRank(card), -1);
  }
  EXPECT_EQ(ValueToRank(0), -1);
}

TEST_F(CardFunctions, ListedIndices) {
  struct Row {
    int card, value, suit;
  };
  // For example, 66 - 54 = 12 is the ace of suit 0 (value 13), and 107 - 54 = 53 is the big joker.
  for (const Row& r : std::vector<Row>{{0, 1, 0},
                                       {12, 13, 0},
                                       {13, 1, 1},
                                       {51, 13, 3},
                                       {52, 14, 5},
                                       {53, 15, 5},
                                       {54, 1, 0},
                                       {66, 13, 0},
                                       {107, 15, 5}}) {
    EXPECT_EQ(GetCardValue(r.card, 0), r.value) << r.card;
    EXPECT_EQ(GetCardSuit(r.card, 0), r.suit) << r.card;
  }
  for (auto [card, rank] :
       std::vector<std::pair<int, int>>{{0, 13}, {1, 1}, {12, 12}, {26, 13}, {52, 14}, {106, 14}})
    EXPECT_EQ(CardRank(card), rank) << card;
}

TEST_F(CardFunctions, RankMappersLiftTheLevelValue) {
  struct Row {
    RankMapFn map;
    int value, level, rank;
  };
  // A value equal to the level is lifted, to 40 by the landlord mapper and to 20 by the default
  // one. Level -1 matches no value, so the 2 keeps its 1.
  for (const Row& r : std::vector<Row>{{LandlordRankMap, 1, 1, 40},
                                       {LandlordRankMap, 13, 1, 13},
                                       {LandlordRankMap, 14, 1, 41},
                                       {LandlordRankMap, 15, 1, 42},
                                       {LandlordRankMap, 1, -1, 1},
                                       {DefaultRankMap, 1, 0, 1},
                                       {DefaultRankMap, 14, 0, 21},
                                       {DefaultRankMap, 15, 0, 22},
                                       {DefaultRankMap, 7, 7, 20}})
    EXPECT_EQ(r.map(r.value, r.level, 0), r.rank) << r.value << " at level " << r.level;
}

TEST_F(CardFunctions, LastInstalledSetIsInForceForEveryTable) {
  cards::LandlordRules landlord;  // level 1
  InstallCardFunctions(DefaultCardValue, DefaultCardSuit, DefaultCardFace, DefaultCardScore,
                       DefaultCardRank, LandlordRankMap);
  // Rank looks up the mapper slot when called and keeps no mapper of its own, so this one object
  // answers 40 here and 20 after the next install.
  EXPECT_EQ(landlord.Rank(1), 40);
  EXPECT_EQ(landlord.Rank(14), 41);
  EXPECT_EQ(GetCardRank(0, 1, 0), 40);  // the rank-of-card slot goes through the mapper slot

  // A generic table constructed afterwards installs the defaults: the landlord rules now rank
  // their jokers 21 and 22 and their 2s (value 1, equal to level 1) 20.
  InstallCardFunctions(DefaultCardValue, DefaultCardSuit, DefaultCardFace, DefaultCardScore,
                       DefaultCardRank, DefaultRankMap);
  EXPECT_EQ(landlord.Rank(14), 21);
  EXPECT_EQ(landlord.Rank(15), 22);
  EXPECT_EQ(landlord.Rank(1), 20);
}

TEST_F(CardFunctions, NullSlotKeepsTheDefault) {
  // SetUp has just installed the defaults, so the slots given null still answer: 53 has value 15,
  // which the one supplied function maps to 42.
  InstallCardFunctions(nullptr, nullptr, nullptr, nullptr, nullptr, LandlordRankMap);
  EXPECT_EQ(GetCardValue(53, 0), 15);
  EXPECT_EQ(MapRank(15, 1, 0), 42);
  EXPECT_NE(CurrentCardFunctions().value, nullptr);
}

}  // namespace
