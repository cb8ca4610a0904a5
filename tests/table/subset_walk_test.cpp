// The attachment searches walk only the kicker subsets of the needed size; the result must be
// the one that walking every mask gives, for plain and wildcard hands alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "tests/table/rules_fixture.h"

namespace {

using namespace cardtest;
using cards::LandlordRules;

// What one search leaves behind: its return value, the record it was handed and may overwrite, and
// the side records' count and first entry. A miss is captured too, so the walks can be compared
// either way.
struct Outcome {
  int result;
  CardTypeRecord record;
  int sideCount;
  RazzSideRecord side;
};

// The values must stay 0 to 3 without gaps: the test casts a draw from kindDist(0, 3) to this
// type, so a new kind needs a wider range there and a threshold of its own.
enum class Kind { kAirplaneSingles, kAirplanePairs, kFourTwo, kFourTwoPairs };

// Runs one recogniser on rules built afresh, so no side record of the other walk's call carries
// over. The threshold is copied into the outcome, where it serves first as the play to beat and
// then as the place for the answer.
Outcome Search(LandlordRules::SubsetWalk walk, int razzRank, const std::vector<int>& hand,
               Kind kind, const CardTypeRecord& threshold) {
  LandlordRules rules(LandlordSetup(razzRank));
  rules.SetSubsetWalk(walk);
  int counts[16] = {};
  int wild = 0;
  rules.CountValues(hand.data(), 64, counts, 16, wild);
  Outcome o{};
  o.record = threshold;
  switch (kind) {
    case Kind::kAirplaneSingles:
      // The run length comes from the card count: a triple and its single make 4 cards, so 12
      // cards mean 3 triples. With pairs a group has 5 cards, so 15 mean 3.
      o.result = rules.IsAirplaneWithSingles(hand.data(), 64, counts, 16, wild, o.record,
                                             threshold.cardCount / 4);
      break;
    case Kind::kAirplanePairs:
      o.result = rules.IsAirplaneWithPairs(hand.data(), 64, counts, 16, wild, o.record,
                                           threshold.cardCount / 5);
      break;
    case Kind::kFourTwo:
      o.result = rules.IsFourWithTwo(hand.data(), 64, counts, 16, wild, o.record);
      break;
    case Kind::kFourTwoPairs:
      o.result = rules.IsFourWithTwoPairs(hand.data(), 64, counts, 16, wild, o.record);
      break;
  }
  o.sideCount = rules.SideRecordCount();
  o.side = rules.SideRecord(0);
  return o;
}

// All draws share one generator with a fixed seed, so adding or reordering a draw changes the
// hands after it.
TEST(SubsetWalk, SizedWalkMatchesEveryMaskOnRandomHands) {
  UseLandlordFunctions();
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> handSize(10, 20), rankDist(1, 13), coin(0, 1), kindDist(0, 3),
      strengthDist(0, 60000);
  std::vector<int> deck(54);
  for (int c = 0; c < 54; ++c) deck[c] = c;
  int found = 0;
  for (int iteration = 0; iteration < 5000; ++iteration) {
    std::shuffle(deck.begin(), deck.end(), rng);
    std::vector<int> hand(deck.begin(), deck.begin() + handSize(rng));
    // Search passes a length of 64 whatever the hand's size; CountValues skips the -1 entries.
    hand.resize(64, -1);
    const int razzRank = coin(rng) ? rankDist(rng) : 0;
    const Kind kind = static_cast<Kind>(kindDist(rng));
    CardTypeRecord threshold{};
    if (coin(rng)) {
      // A standing play of the type with a random strength in the type's range.
      switch (kind) {
        case Kind::kAirplaneSingles: {
          const int k = 2 + iteration % 4;
          // The draw adds 0 to 1500 to 10000 per triple. With k = 3 and a draw of 36000 the
          // strength is 30900, which is main rank 9 at 100 a rank.
          threshold =
              MakeRecord(CT_AIRPLANE_SINGLES, 0x100000, 10000 * k + strengthDist(rng) / 40, 4 * k);
          break;
        }
        case Kind::kAirplanePairs: {
          const int k = 2 + iteration % 3;
          threshold =
              MakeRecord(CT_AIRPLANE_PAIRS, 0x400, 10000 * k + strengthDist(rng) / 40, 5 * k);
          break;
        }
        case Kind::kFourTwo:
          threshold = MakeRecord(CT_FOUR_TWO, 0x200000, 100000 + strengthDist(rng) / 10, 6);
          break;
        case Kind::kFourTwoPairs:
          threshold = MakeRecord(CT_FOUR_TWO_PAIRS, 0x400000, 100000 + strengthDist(rng) / 10, 8);
          break;
      }
    } else {
      // A cleared record of the right card count: the weakest (or strongest) reading at all.
      const int k = 2 + iteration % 3;
      // Search divides this count to get the run length, so it cannot stay 0. Iteration 4 gives k
      // = 3: 12 cards with singles, 15 with pairs.
      threshold.cardCount = kind == Kind::kAirplaneSingles ? 4 * k
                            : kind == Kind::kAirplanePairs ? 5 * k
                            : kind == Kind::kFourTwo       ? 6
                                                           : 8;
    }
    const Outcome sized =
        Search(LandlordRules::SubsetWalk::kSized, razzRank, hand, kind, threshold);
    const Outcome every =
        Search(LandlordRules::SubsetWalk::kEveryMask, razzRank, hand, kind, threshold);
    ASSERT_EQ(sized.result, every.result) << "iteration " << iteration;
    // Compared on a miss as well, so a record that only one walk altered fails here.
    ASSERT_EQ(std::memcmp(&sized.record, &every.record, sizeof sized.record), 0)
        << "iteration " << iteration;
    ASSERT_EQ(sized.sideCount, every.sideCount) << "iteration " << iteration;
    ASSERT_EQ(std::memcmp(&sized.side, &every.side, sizeof sized.side), 0)
        << "iteration " << iteration;
    found += sized.result;
  }
  EXPECT_GT(found, 400);  // enough hands hold a reading for the comparison to mean something
  InstallDefaultCardFunctions();
}

}  // namespace
