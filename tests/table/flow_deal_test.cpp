/*
 * Covers the deal from shuffle to hands, including the optional configured deal that rearranges
 * cards to strengthen hands. A deck is an ordered list of 54 cards: positions 0 to 50 go round the
 * three chairs in turn and the last three are the bottom cards. Order follows from the seed and
 * the ini settings, so two deals can be compared position by position. EstimateHand and
 * ChoosePoolCard are also tested alone, on counts of cards per value, and the estimate then serves
 * to measure whether configured deals are better.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "table/deal.h"
#include "table/landlord_table.h"

namespace {

using modeltest::DealtTable;
using modeltest::MakeUser;
using modeltest::ScriptedRandom;
using modeltest::SettingsFolder;

std::vector<int32_t> DeckOrder(LandlordTable& t) {
  std::vector<int32_t> deck;
  for (const CardRecord& r : t.GetGameData()->table.cards) deck.push_back(r.card);
  return deck;
}

// A card of a value (suit 0): value v is face v - 1.
int32_t CardOfValue(int v, int suit = 0) {
  // Jokers sit after the four suits: value 14 gives 52 and 15 gives 53, and the suit is ignored.
  // For value 7 in suit 1 the result is 13 + 6 = 19.
  return v <= 13 ? suit * 13 + (v - 1) : 38 + v;
}

TEST(FlowDeal, SeededDealReproducesAndAddsUpToTheDeck) {
  SettingsFolder folder;
  DealtTable a(7), b(7), c(8);
  ASSERT_EQ(a.started, kStartOk);
  EXPECT_EQ(DeckOrder(a.table), DeckOrder(b.table));
  EXPECT_NE(DeckOrder(a.table), DeckOrder(c.table));
  EXPECT_EQ(a.table.CheckDeck(), 1);
  std::multiset<int32_t> all;
  for (int ch = 0; ch < 3; ++ch) {
    const std::vector<int32_t> hand = a.Hand(ch);
    EXPECT_EQ(hand.size(), 17u);
    EXPECT_EQ(a.table.ChairCardTotal(ch), 17);
    all.insert(hand.begin(), hand.end());
  }
  const std::vector<int32_t> deck = DeckOrder(a.table);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.table.BottomCard(i), deck[51 + i]);
    all.insert(a.table.BottomCard(i));
  }
  EXPECT_EQ(all.size(), 54u);
  // The total of 54 shows that no card is lost, and 54 distinct ones that none is dealt twice.
  EXPECT_EQ(std::set<int32_t>(all.begin(), all.end()).size(), 54u);
  // Position p went to chair p mod 3.
  for (int p = 0; p < 51; ++p) EXPECT_EQ(a.table.GetGameData()->table.cards[p].owner, p % 3);
  EXPECT_EQ(a.table.GetGameData()->table.cards[51].owner, -1);
}

TEST(FlowDeal, CheckDeckFindsAMissingCard) {
  SettingsFolder folder;
  DealtTable d;
  // This leaves a duplicate as well as a gap, so the deck still has 54 entries and counting them
  // would not reveal it.
  d.table.GetGameData()->table.cards[10].card = d.table.GetGameData()->table.cards[11].card;
  EXPECT_EQ(d.table.CheckDeck(), 0);
}

TEST(FlowDeal, DealOneCardPastTheDeckChangesNothing) {
  SettingsFolder folder;
  DealtTable d;
  d.table.SetBanker(0);
  // Setting the landlord hands chair 0 the three bottom cards, which brings the deal position to
  // the end of the deck.
  d.table.OnLandlordSet();
  EXPECT_EQ(d.table.DealPosition(), 54);
  EXPECT_EQ(d.table.DealOneCard(1), -1);
  EXPECT_EQ(d.table.DealPosition(), 54);
  EXPECT_EQ(d.table.ChairCardTotal(1), 17);
}

TEST(FlowDeal, EqualKeysAreNeverExchanged) {
  SettingsFolder folder;
  plat::ManualClock clock;
  plat::ScopedClock cs(clock);
  // With equal keys the deck must stay in index order, card i at position i. Exchanging on
  // equality would reorder it.
  ScriptedRandom zeros;  // every draw 0: all keys equal
  ScopedRandomSource rs(zeros);
  LandlordTable t;
  for (int c = 0; c < 3; ++c) t.AddUser(MakeUser(1 + c, c));
  int out = -1;
  ASSERT_EQ(t.StartGame(&out, StartGameArgs{}), kStartOk);
  const std::vector<int32_t> deck = DeckOrder(t);
  for (int i = 0; i < 54; ++i) EXPECT_EQ(deck[i], i);
  EXPECT_EQ(t.Banker(), 0);
  EXPECT_EQ(t.CurrentChair(), 0);
}

TEST(FlowDeal, RoomSettingsOfTheDeal) {
  SettingsFolder folder;
  {
    DealtTable d;
    EXPECT_EQ(d.table.RazzRank(), 0);
    EXPECT_EQ(d.table.ThrowWait(), 25);
    // The timeout is the throw wait plus two seconds: 25 gives 27000 ms, and 15 below gives 17000
    // ms.
    EXPECT_EQ(d.table.TurnTimeoutMs(), 27000u);
  }
  CardTableSetup s;
  // The settings are written before the tables are built, because DealtTable deals during its
  // construction.
  folder.WriteIni("[throwwait]\n-1=15\n[RazzMode]\n-1=1\n[CrazyMode]\n-1=1\n");
  for (uint32_t seed = 1; seed < 20; ++seed) {
    DealtTable d(seed);
    EXPECT_GE(d.table.RazzRank(), 1);
    EXPECT_LE(d.table.RazzRank(), 13);
    EXPECT_EQ(d.table.RazzMode(), 1);
    EXPECT_EQ(d.table.ThrowWait(), 15);
    EXPECT_EQ(d.table.CrazyMode(), 1);
    EXPECT_EQ(d.table.GetChairRecord(2)->throwWait, 15);
    EXPECT_EQ(d.table.TurnTimeoutMs(), 17000u);
  }
}

// The first figure counts the plays needed to get rid of the hand and can go below zero, since a
// bomb or an airplane takes one off. The others count bombs, the rocket among them, and big cards,
// which are 2s and jokers.
TEST(FlowDeal, HandEstimate) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> counts;  // value, count
    int32_t hands, bombs, bigs;
  } cases[] = {
      {"rocket", {{14, 1}, {15, 1}}, 0, 1, 2},
      {"bomb", {{4, 4}}, -1, 1, 0},
      {"airplane 4-5", {{3, 3}, {4, 3}}, -1, 0, 0},
      {"pair straight", {{3, 2}, {4, 2}, {5, 2}}, 1, 0, 0},
      {"straight 3-7", {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, 1, 0, 0},
      {"a triple counts nothing", {{9, 3}}, 0, 0, 0},
      {"pair and single", {{9, 2}, {11, 1}}, 2, 0, 0},
      {"2s are big, outside runs", {{1, 2}, {13, 1}}, 2, 0, 2},
      {"run stops at the ace", {{10, 1}, {11, 1}, {12, 1}, {13, 1}, {1, 1}}, 5, 0, 1},
  };
  // Counts are indexed by value, 1 to 15. In the ace case J, Q, K and A are only four in a row and
  // the 2 cannot extend them, so five single cards give 5 plays.
  for (const Case& c : cases) {
    int32_t counts[16] = {};
    for (auto [v, n] : c.counts) counts[v] = n;
    int32_t est[3];
    dealrules::EstimateHand(counts, est);
    EXPECT_EQ(est[0], c.hands) << c.what;
    EXPECT_EQ(est[1], c.bombs) << c.what;
    EXPECT_EQ(est[2], c.bigs) << c.what;
  }
}

// The answer is an index into the pool, or -1 when no card helps. Each pool of two wants index 1,
// so simply taking the first entry would fail.
TEST(FlowDeal, PoolCardRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> counts;
    std::vector<int32_t> pool;
    int want;
  } cases[] = {
      {"big card first", {}, {CardOfValue(5), 52}, 1},
      {"a 2 is a big card", {}, {CardOfValue(5), CardOfValue(1)}, 1},
      {"making a bomb", {{1, 2}, {7, 3}}, {CardOfValue(5), CardOfValue(7, 1)}, 1},
      {"making a triple", {{1, 2}, {7, 2}}, {CardOfValue(5), CardOfValue(7, 1)}, 1},
      {"filling a straight",
       {{1, 2}, {3, 1}, {4, 1}, {6, 1}, {7, 1}},
       {CardOfValue(9), CardOfValue(5)},
       1},
      {"straight with a triple", {{1, 2}, {3, 3}, {4, 1}, {6, 1}, {7, 1}}, {CardOfValue(5)}, 0},
      {"close pairs spoil the straight",
       {{1, 2}, {3, 2}, {4, 2}, {6, 1}, {7, 1}},
       {CardOfValue(5)},
       -1},
      {"far pairs do not", {{1, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 2}}, {CardOfValue(7)}, 0},
      {"filling a pair straight",
       {{1, 2}, {5, 1}, {9, 2}, {10, 2}, {11, 1}},
       {CardOfValue(5, 1), CardOfValue(11, 1)},
       1},
      {"pairing the lowest single",
       {{1, 2}, {6, 1}, {8, 1}},
       {CardOfValue(8, 1), CardOfValue(6, 1)},
       1},
      {"nothing fits", {{1, 2}}, {CardOfValue(8)}, -1},
      {"taken places are skipped", {}, {-1, CardOfValue(1)}, 1},
  };
  // In the first straight row, values 3, 4, 6 and 7 lack a 5, so the 5 is taken over the 9. In the
  // pair straight row, completing 9-10-11 with a second 11 goes before pairing the lone 5. With
  // singles 6 and 8, the lower one is paired first.
  for (const Case& c : cases) {
    int32_t counts[16] = {};
    for (auto [v, n] : c.counts) counts[v] = n;
    EXPECT_EQ(dealrules::ChoosePoolCard(counts, c.pool.data(), static_cast<int>(c.pool.size())),
              c.want)
        << c.what;
  }
}

// Deals with a seed under the given ini and returns the deck order.
std::vector<int32_t> DealWith(SettingsFolder& folder, const std::string& ini, uint32_t seed,
                              bool robots = false) {
  folder.WriteIni(ini);
  // The clock starts at the same time in each call, so decks differ only through the seed, the ini
  // text and the kind of user.
  plat::ManualClock clock{900000};
  plat::ScopedClock cs(clock);
  SeededRandom random;
  ScopedRandomSource rs(random);
  LandlordTable t;
  for (int c = 0; c < 3; ++c) {
    auto u = MakeUser(1 + c, c);
    u->seedWord1 = static_cast<int32_t>(seed);
    if (robots) u->kind = kUserKindRobot;
    t.AddUser(std::move(u));
  }
  int out = -1;
  EXPECT_EQ(t.StartGame(&out, StartGameArgs{}), kStartOk);
  // A configured deal may only move cards about, so the deck must still be complete.
  EXPECT_EQ(t.CheckDeck(), 1);
  return DeckOrder(t);
}

// The extra text lands between two sections, so it has to be whole sections ending in a newline.
// Seventeen cards cannot hold 100 bombs or 100 big cards, nor can their estimate fall to -100
// plays, so targets of this size are out of reach.
std::string MakeDealIni(const std::string& begin, const std::string& extra = "",
                        bool allWeak = true) {
  // With these targets every chair counts as weak in the first configured round.
  const std::string targets = allWeak ? "100" : "-100";
  return "[MakeDeal]\n-1=1\n" + extra + "[MakeDealInfo]\nBeginMakeNum=" + begin +
         "\nFirstChairHandCount=-100\nFirstChairBombCount=" + targets +
         "\nFirstChairBigCardsCount=" + targets +
         "\nOtherChairHandCount=-100\nOtherChairBombCount=" + targets +
         "\nOtherChairBigCardsCount=" + targets + "\n";
}

TEST(FlowDeal, ConfiguredDealRules) {
  SettingsFolder folder;
  const uint32_t seed = 3;
  // An empty ini text gives the ordinary deal for this seed, the yardstick for the cases below.
  const std::vector<int32_t> plain = DealWith(folder, "", seed);
  struct Case {
    const char* what;
    std::string ini;
    bool robots;
    // Rounds count from 0 with three cards each, so starting at round 5 keeps the first 15
    // positions and round 16 the first 48. Round 17 would begin at 51, after the last dealt card,
    // so nothing changes.
    int sameUpTo;  // positions before this one equal the plain deal (-1: all of them)
  } cases[] = {
      {"BeginMakeNum 0", MakeDealIni("0"), false, -1},
      {"BeginMakeNum 17", MakeDealIni("17"), false, -1},
      {"a value missing", "[MakeDeal]\n-1=1\n[MakeDealInfo]\nBeginMakeNum=5\n", false, -1},
      {"MakeDeal off", "[MakeDealInfo]\nBeginMakeNum=5\n", false, -1},
      {"robots left out", MakeDealIni("5", "[RobotNeedMakeDeal]\n-1=0\n"), true, -1},
      {"BeginMakeNum 16", MakeDealIni("16"), false, 48},
      {"BeginMakeNum 5", MakeDealIni("5"), false, 15},
      {"robots configured by default", MakeDealIni("5"), true, 15},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> deck = DealWith(folder, c.ini, seed, c.robots);
    if (c.sameUpTo < 0) {
      EXPECT_EQ(deck, plain) << c.what;
      continue;
    }
    for (int p = 0; p < c.sameUpTo; ++p) EXPECT_EQ(deck[p], plain[p]) << c.what << " at " << p;
    if (c.sameUpTo < 48) {  // three configured cards may well land as they were shuffled
      EXPECT_NE(std::vector<int32_t>(deck.begin() + c.sameUpTo, deck.begin() + 51),
                std::vector<int32_t>(plain.begin() + c.sameUpTo, plain.begin() + 51))
          << c.what;
    }
    // The bottom cards stay as shuffled even when the hands are rearranged.
    for (int p = 51; p < 54; ++p) EXPECT_EQ(deck[p], plain[p]) << c.what << ": bottom cards";
  }
}

TEST(FlowDeal, ConfiguredDealMakesStrongerHands) {
  SettingsFolder folder;
  // Summed over seeds and chairs, the plays a hand needs (the estimate) drop and big cards are
  // spread: every chair gets its second big card before anybody a third.
  int plainPlays = 0, madePlays = 0, chairsShortOfBigs = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const std::vector<int32_t> plain = DealWith(folder, "", seed);
    const std::vector<int32_t> made = DealWith(folder, MakeDealIni("1"), seed);
    for (int c = 0; c < 3; ++c) {
      int32_t pc[16] = {}, mc[16] = {};
      for (int i = 0; i < 17; ++i) {
        // Position 3 * i + c is the card chair c receives in round i, so these 17 positions make
        // up its hand.
        ++pc[GetCardValue(plain[3 * i + c], 0)];
        ++mc[GetCardValue(made[3 * i + c], 0)];
      }
      int32_t pe[3], me[3];
      dealrules::EstimateHand(pc, pe);
      dealrules::EstimateHand(mc, me);
      plainPlays += pe[0];
      madePlays += me[0];
      chairsShortOfBigs += me[2] < 2;
    }
  }
  EXPECT_LT(madePlays, plainPlays);
  // The deck has six big cards, two for each chair, but some may lie among the untouched bottom
  // cards. A few of the 90 hands may therefore fall short.
  EXPECT_LT(chairsShortOfBigs, 15);
}

}  // namespace
