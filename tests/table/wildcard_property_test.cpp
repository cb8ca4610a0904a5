// In every wildcard reading, putting natural cards of the ranks that the side record names in
// place of the wildcards gives a plain reading of the same type and main rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/table/rules_fixture.h"

namespace {

using namespace cardtest;
using cards::LandlordRules;

// The value of a landlord rank: 13 is the 2, 14 and 15 the jokers.
int RankValue(int rank) {
  return rank == 13 ? 1 : rank <= 12 ? rank + 1 : rank;
}

// A main rank that both forms of a reading share: the attachments' part of the strength, which
// wildcard readings leave out, is taken away.
int MainRank(const LandlordRules& rules, const CardTypeRecord& r, bool razz) {
  switch (r.type) {
    case CT_TRIPLE_ONE:
    case CT_TRIPLE_PAIR:
      return r.strength / 10000;
    case CT_FOUR_TWO:
    case CT_FOUR_TWO_PAIRS:
      return r.strength / 100 - 1000;
    case CT_AIRPLANE_PAIRS:
    case CT_AIRPLANE_SINGLES: {
      // Singles count each card, pairs each pair once.
      const bool pairs = r.type == CT_AIRPLANE_PAIRS;
      const int k = r.cardCount / (pairs ? 5 : 4);
      int part = 0;
      if (!razz)
        for (int i = 3 * k; i < r.cardCount; i += pairs ? 2 : 1)
          part += rules.Rank(GetCardValue(r.cards[i], 0));
      return (r.strength - 10000 * k - part) / 100;
    }
    default:
      return r.strength;
  }
}

// Plain mode keeps the weakest reading of a type; a set may hold stronger ones of the same type.
// Walks every reading of the type that the recogniser reaches by raising the threshold, and
// reports whether one has the main rank.
bool ReachesMainRank(LandlordRules& plain, const std::vector<int>& cards, int type, int cardCount,
                     int main) {
  int counts[16] = {};
  int wild = 0;
  plain.CountValues(cards.data(), 64, counts, 16, wild);
  CardTypeRecord r = MakeRecord(type, 0, 0, cardCount);
  for (int step = 0; step < 2000; ++step) {
    int ok = 0;
    switch (type) {
      case CT_AIRPLANE_SINGLES:
        ok = plain.IsAirplaneWithSingles(cards.data(), 64, counts, 16, wild, r, cardCount / 4);
        break;
      case CT_AIRPLANE_PAIRS:
        ok = plain.IsAirplaneWithPairs(cards.data(), 64, counts, 16, wild, r, cardCount / 5);
        break;
      case CT_FOUR_TWO:
        ok = plain.IsFourWithTwo(cards.data(), 64, counts, 16, wild, r);
        break;
      case CT_FOUR_TWO_PAIRS:
        ok = plain.IsFourWithTwoPairs(cards.data(), 64, counts, 16, wild, r);
        break;
      case CT_TRIPLE_ONE:
        ok = plain.IsTripleWithOne(cards.data(), 64, counts, 16, wild, r);
        break;
      case CT_TRIPLE_PAIR:
        ok = plain.IsTripleWithPair(cards.data(), 64, counts, 16, wild, r);
        break;
      default:
        return false;
    }
    if (!ok || r.cardCount != cardCount) return false;
    if (MainRank(plain, r, false) == main) return true;
  }
  return false;
}

// Random sets drawn from a narrow band of values plus wildcards and jokers, so that most sets
// read as something.
std::vector<int> RandomSet(std::mt19937& rng, int razzRank) {
  std::uniform_int_distribution<int> size(2, 12), low(1, 10), pick(0, 99);
  const int n = size(rng);
  const int lo = low(rng);
  std::vector<int> deck;
  for (int c = 0; c < 54; ++c) {
    const int rank = CardRank(c);
    const bool wild = c < 52 && rank == razzRank;
    if (wild || (rank >= lo && rank < lo + 5) || (c >= 52 && pick(rng) < 20)) deck.push_back(c);
  }
  std::shuffle(deck.begin(), deck.end(), rng);
  deck.resize(std::min<size_t>(n, deck.size()));
  return deck;
}

TEST(WildcardProperty, SubstitutedReadingsReadTheSameWhenPlain) {
  UseLandlordFunctions();
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> rankDist(1, 13);
  int checked = 0;
  for (int iteration = 0; iteration < 30000; ++iteration) {
    const int razzRank = rankDist(rng);
    const std::vector<int> set = RandomSet(rng, razzRank);
    LandlordRules razz(LandlordSetup(razzRank));
    std::vector<int> padded = set;
    padded.resize(64, -1);
    CardTypeList list;
    ClearList(list);
    razz.GetCardTypes(0, padded.data(), 64, list, kLandlordTypesMask);
    for (int i = 0; i < list.count; ++i) {
      const CardTypeRecord& reading = list.readings[i];
      const std::vector<int> ranks = SideRanks(razz.SideRecord(i));
      std::vector<int> cards = RecordCards(reading);
      int wildSeen = 0;
      for (int c : cards) wildSeen += razz.IsRazzCard(c);
      if (wildSeen == 0 || ranks.empty()) continue;
      // Wildcards in card order take the side record's ranks in order; a wildcard left over
      // stands for its own rank.
      size_t next = 0;
      bool ok = true;
      for (int& c : cards) {
        if (!razz.IsRazzCard(c) || next >= ranks.size()) continue;
        const int rank = ranks[next++];
        if (rank == razzRank) continue;
        int replacement = -1;
        for (int suit = 0; suit < 4 && replacement < 0; ++suit) {
          const int candidate = rank >= 14 ? rank + 38 : suit * 13 + RankValue(rank) - 1;
          if (std::find(cards.begin(), cards.end(), candidate) == cards.end())
            replacement = candidate;
        }
        ok = ok && replacement >= 0;
        c = replacement;
      }
      ASSERT_TRUE(ok) << "no natural card left for a substitution";
      ASSERT_EQ(next, ranks.size()) << "more side entries than wildcards";

      // Known difference: a wildcard standing for itself may be a single attached to a run that
      // holds its own rank (888-999-TTT plus a fourth 9 with 9s wild); plain rules never split
      // four cards between the run and an attachment. Such readings are left out.
      if (reading.type == CT_AIRPLANE_SINGLES) {
        const int k = reading.cardCount / 4;
        bool split = false;
        for (int i = 3 * k; i < reading.cardCount; ++i)
          for (int j = 0; j < 3 * k; ++j)
            split = split || GetCardValue(cards[i], 0) == GetCardValue(cards[j], 0);
        if (split) continue;
      }
      LandlordRules plain(LandlordSetup());
      std::vector<int> plainCards = cards;
      plainCards.resize(64, -1);
      CardTypeList plainList;
      ClearList(plainList);
      plain.GetCardTypes(0, plainCards.data(), 64, plainList, kLandlordTypesMask);
      const int wantType = reading.type == CT_SOFT_BOMB ? CT_BOMB : reading.type;
      bool found = false;
      for (int j = 0; j < plainList.count; ++j) {
        const CardTypeRecord& p = plainList.readings[j];
        if (p.type == wantType && MainRank(plain, p, false) == MainRank(razz, reading, true))
          found = true;
      }
      if (!found)
        found = ReachesMainRank(plain, plainCards, wantType, reading.cardCount,
                                MainRank(razz, reading, true));
      EXPECT_TRUE(found) << "reading 0x" << std::hex << reading.type << std::dec << " strength "
                         << reading.strength << " of razz rank " << razzRank << " set "
                         << ::testing::PrintToString(set);
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);  // the generator reaches enough wildcard readings
  InstallDefaultCardFunctions();
}

}  // namespace
