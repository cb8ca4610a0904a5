// Speed of reading plays: GetCardTypes with the full landlord mask over every subset of a fixed
// 20-card hand (plain, 2 and 4 wildcards), and the attachment searches on hard 20-card hands with
// the sized subset walk beside the walk over every mask, measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "table/card_functions.h"
#include "table/card_rules.h"

// Counts heap allocations so that the figures can show that a call allocates nothing.
static std::atomic<long> g_allocations{0};
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using cards::LandlordRules;
using cards::RulesState;

std::vector<int> Parse(const std::string& text) {
  static const std::string faces = "23456789TJQKA", suits = "cdhs";
  std::istringstream in(text);
  std::vector<int> out;
  for (std::string t; in >> t;) {
    if (t == "sj")
      out.push_back(52);
    else if (t == "bj")
      out.push_back(53);
    else
      out.push_back(static_cast<int>(suits.find(t[1]) * 13 + faces.find(t[0])));
  }
  return out;
}

RulesState Setup(int razzRank) {
  RulesState s = LandlordRules::LandlordState();
  if (razzRank) {
    s.razzMode = 1;
    s.razzRank = razzRank;
    s.options = 1;
  }
  return s;
}

void InstallLandlord() {
  InstallCardFunctions(DefaultCardValue, DefaultCardSuit, DefaultCardFace, DefaultCardScore,
                       DefaultCardRank, LandlordRankMap);
}

// ---- GetCardTypes over all 2^20 subsets

void ReadEverySubset(benchmark::State& state, const char* hand, int razzRank,
                     int mask = kLandlordTypesMask) {
  InstallLandlord();
  const std::vector<int> h = Parse(hand);
  LandlordRules rules(Setup(razzRank));
  uint32_t subset = 0;
  long readings = 0;
  const long allocationsBefore = g_allocations.load();
  int cards[64];
  CardTypeList list;
  for (auto _ : state) {
    subset = (subset + 1) & 0xFFFFF;
    int n = 0;
    for (int i = 0; i < 20; ++i)
      if (subset >> i & 1) cards[n++] = h[i];
    for (int i = n; i < 64; ++i) cards[i] = -1;
    ClearList(list);
    rules.ResetSideRecords();
    rules.GetCardTypes(0, cards, 64, list, mask);
    readings += list.count;
    benchmark::DoNotOptimize(list);
  }
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - allocationsBefore) / state.iterations());
  state.counters["readings/call"] =
      benchmark::Counter(static_cast<double>(readings) / state.iterations());
}

void BM_GetCardTypes_Plain(benchmark::State& s) {
  ReadEverySubset(s, "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc Ac 2c sj bj", 0);
}
void BM_GetCardTypes_TwoWildcards(benchmark::State& s) {
  ReadEverySubset(s, "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc Ac 2c 2d bj", 13);
}
void BM_GetCardTypes_FourWildcards(benchmark::State& s) {
  ReadEverySubset(s, "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc 2c 2d 2h 2s", 13);
}
// Reference: the same loop (subset, padding, list clearing) with nothing read.
void BM_GetCardTypes_HarnessOnly(benchmark::State& s) {
  ReadEverySubset(s, "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc Ac 2c sj bj", 0, 0);
}
BENCHMARK(BM_GetCardTypes_HarnessOnly)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetCardTypes_Plain)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetCardTypes_TwoWildcards)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetCardTypes_FourWildcards)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);

// ---- Attachment searches with a threshold on a whole hand

enum Search { kFourTwo, kFourTwoPairs, kAirplaneSingles, kAirplanePairs };

void Attachment(benchmark::State& state, const char* hand, int razzRank, Search search, int type,
                int cardCount, LandlordRules::SubsetWalk walk) {
  InstallLandlord();
  std::vector<int> h = Parse(hand);
  h.resize(64, -1);
  LandlordRules rules(Setup(razzRank));
  rules.SetSubsetWalk(walk);
  int counts[16] = {};
  int wild = 0;
  rules.CountValues(h.data(), 64, counts, 16, wild);
  long found = 0;
  for (auto _ : state) {
    CardTypeRecord r;
    StartRecord(r, type, 0, 0, cardCount);  // the standing play: the weakest of its kind
    rules.ResetSideRecords();
    int ok = 0;
    switch (search) {
      case kFourTwo:
        ok = rules.IsFourWithTwo(h.data(), 64, counts, 16, wild, r);
        break;
      case kFourTwoPairs:
        ok = rules.IsFourWithTwoPairs(h.data(), 64, counts, 16, wild, r);
        break;
      case kAirplaneSingles:
        ok = rules.IsAirplaneWithSingles(h.data(), 64, counts, 16, wild, r, cardCount / 4);
        break;
      case kAirplanePairs:
        ok = rules.IsAirplaneWithPairs(h.data(), 64, counts, 16, wild, r, cardCount / 5);
        break;
    }
    found += ok;
    benchmark::DoNotOptimize(r);
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}

#define ATTACHMENT_PAIR(name, hand, razz, search, type, count)                             \
  void BM_##name##_Ours(benchmark::State& s) {                                             \
    Attachment(s, hand, razz, search, type, count, LandlordRules::SubsetWalk::kSized);     \
  }                                                                                        \
  void BM_##name##_Literal(benchmark::State& s) {                                          \
    Attachment(s, hand, razz, search, type, count, LandlordRules::SubsetWalk::kEveryMask); \
  }                                                                                        \
  BENCHMARK(BM_##name##_Ours)->Unit(benchmark::kMicrosecond);                              \
  BENCHMARK(BM_##name##_Literal)->Unit(benchmark::kMicrosecond);

constexpr const char* kFiveBombs = "3c 3d 3h 3s 4c 4d 4h 4s 5c 5d 5h 5s 6c 6d 6h 6s 7c 7d 7h 7s";
constexpr const char* kSixTriples = "3c 3d 3h 4c 4d 4h 5c 5d 5h 6c 6d 6h 7c 7d 7h 8c 8d 8h 9c Tc";
constexpr const char* kFourWildcards =
    "2c 2d 2h 2s 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc Ac 3d 4d 5d sj";
constexpr const char* kPairs = "3c 3d 3h 4c 4d 4h 5c 5d 6c 6d 7c 7d 8c 8d 9c 9d Tc Td Jc Jd";
constexpr const char* kFourAndPairs = "3c 3d 3h 3s 5c 5d 6c 6d 7c 7d 8c 8d 9c 9d Tc Td Jc Jd Qc Qd";

ATTACHMENT_PAIR(FiveBombs_FourWithTwo, kFiveBombs, 0, kFourTwo, CT_FOUR_TWO, 6)
ATTACHMENT_PAIR(SixTriples_AirplaneTwoSingles, kSixTriples, 0, kAirplaneSingles,
                CT_AIRPLANE_SINGLES, 8)
ATTACHMENT_PAIR(SixTriples_AirplaneThreeSingles, kSixTriples, 0, kAirplaneSingles,
                CT_AIRPLANE_SINGLES, 12)
ATTACHMENT_PAIR(FourWildcards_FourWithTwo, kFourWildcards, 13, kFourTwo, CT_FOUR_TWO, 6)
ATTACHMENT_PAIR(FourWildcards_AirplaneTwoSingles, kFourWildcards, 13, kAirplaneSingles,
                CT_AIRPLANE_SINGLES, 8)
ATTACHMENT_PAIR(Pairs_AirplaneTwoPairs, kPairs, 0, kAirplanePairs, CT_AIRPLANE_PAIRS, 10)
ATTACHMENT_PAIR(Pairs_FourWithTwoPairs, kFourAndPairs, 0, kFourTwoPairs, CT_FOUR_TWO_PAIRS, 8)

// Prints each "_Ours" figure beside its "_Literal" reference after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nGetCardTypes over every subset of a 20-card hand (bar: <= 1000 ns plain, "
        "<= 3000 ns with wildcards; the harness alone is the reference):\n");
    const double harness = times_["BM_GetCardTypes_HarnessOnly/iterations:1048576"];
    for (const char* name : {"Plain", "TwoWildcards", "FourWildcards"}) {
      const auto it = times_.find(std::string("BM_GetCardTypes_") + name + "/iterations:1048576");
      if (it != times_.end())
        std::printf("  %-40s %9.0f ns per call, harness %5.0f ns\n", name, it->second, harness);
    }
    std::printf(
        "Attachment searches, ours beside the walk over every mask (bar: <= 50 us, "
        ">= 20x):\n");
    for (const auto& [name, ours] : times_) {
      const auto at = name.rfind("_Ours");
      if (at == std::string::npos) continue;
      const auto literal = times_.find(name.substr(0, at) + "_Literal");
      if (literal == times_.end() || ours <= 0) continue;
      std::printf("  %-40s ours %9.2f us  literal %10.2f us  %7.1fx\n",
                  name.substr(3, at - 3).c_str(), ours, literal->second, literal->second / ours);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
