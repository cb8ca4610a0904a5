// Speed of reading plays: GetCardTypes with the full landlord mask over every subset of a fixed
// 20-card hand (plain, 2 and 4 wildcards), and the attachment searches on hard 20-card hands with
// the sized subset walk beside the walk over every mask, measured in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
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
// Replaces operator new for the whole process, so the benchmark library's own allocations count
// too; a caller compares the counter before and after a stretch of code.
void* operator new(std::size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would look like a failed allocation, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC 12 takes the free() below, once inlined into a caller, as freeing what operator new
// returned, not knowing that this operator new is malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
// Replaced together with the plain form, so that whichever one the compiler picks ends in free(),
// the partner of malloc.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using cards::LandlordRules;

// Nanoseconds per call of the latest run of each benchmark, printed side by side at exit.
std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}

// Times the whole loop, not single iterations, so that reading the clock adds next to nothing per
// call. Start belongs after the setup, right before the loop, and Stop right after it.
class Timer {
 public:
  explicit Timer(std::string name) : name_(std::move(name)) {}
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop(benchmark::State& state) {
    const auto ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start_).count();
    // Without a fixed iteration count the library may run a benchmark several times; each run
    // overwrites the one before. Example: 2,097,152,000 ns over 1,048,576 iterations is stored as
    // 2000.
    if (state.iterations() > 0) Times()[name_] = ns / static_cast<double>(state.iterations());
  }

 private:
  std::string name_;
  std::chrono::steady_clock::time_point start_;
};
using cards::RulesState;

// Card number = suit index * 13 + face index, with the jokers at 52 and 53: 3c gives 0 * 13 + 1 =
// 1, and 2s gives 3 * 13 + 0 = 39. The text must hold well-formed tokens parted by spaces.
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

// Both benchmark bodies call this first, so a benchmark picked alone by a filter has its card
// functions too.
void InstallLandlord() {
  InstallCardFunctions(DefaultCardValue, DefaultCardSuit, DefaultCardFace, DefaultCardScore,
                       DefaultCardRank, LandlordRankMap);
}

// ---- GetCardTypes over all 2^20 subsets

void ReadEverySubset(benchmark::State& state, const char* name, const char* hand, int razzRank,
                     int mask = kLandlordTypesMask) {
  Timer timer(name);
  InstallLandlord();
  const std::vector<int> h = Parse(hand);
  LandlordRules rules(Setup(razzRank));
  uint32_t subset = 0;
  long readings = 0;
  const long allocationsBefore = g_allocations.load();
  int cards[64];
  CardTypeList list;
  timer.Start();
  for (auto _ : state) {
    // Counting starts at 1 and wraps to 0, so 2^20 iterations visit each subset once and end with
    // the empty one. Bit i stands for h[i]: subset 5 (binary 101) takes h[0] and h[2], n is 2, and
    // the other 62 places become -1. The hand must hold at least 20 cards.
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
  timer.Stop(state);
  state.counters["allocs/call"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - allocationsBefore) / state.iterations());
  state.counters["readings/call"] =
      benchmark::Counter(static_cast<double>(readings) / state.iterations());
}

void BM_GetCardTypes_Plain(benchmark::State& s) {
  ReadEverySubset(s, "Plain", "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc Ac 2c sj bj", 0);
}
void BM_GetCardTypes_TwoWildcards(benchmark::State& s) {
  ReadEverySubset(s, "TwoWildcards", "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc Ac 2c 2d bj",
                  13);
}
void BM_GetCardTypes_FourWildcards(benchmark::State& s) {
  ReadEverySubset(s, "FourWildcards", "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc 2c 2d 2h 2s",
                  13);
}
// Reference: the same loop (subset, padding, list clearing) with nothing read.
void BM_GetCardTypes_HarnessOnly(benchmark::State& s) {
  ReadEverySubset(s, "Harness", "3c 3d 4c 4d 5c 5d 6c 7c 7d 7h 8c 9c Tc Jc Qc Kc Ac 2c sj bj", 0,
                  0);
}
// The count is fixed because the subset number rises by one per iteration: a shorter run would
// leave out subsets with high bits set, those holding the last cards of the hand.
BENCHMARK(BM_GetCardTypes_HarnessOnly)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetCardTypes_Plain)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetCardTypes_TwoWildcards)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetCardTypes_FourWildcards)->Iterations(1 << 20)->Unit(benchmark::kNanosecond);

// ---- Attachment searches with a threshold on a whole hand

enum Search { kFourTwo, kFourTwoPairs, kAirplaneSingles, kAirplanePairs };

// Runs one search over and over on the same hand. The values are counted once, before the clock
// starts, so the figure covers the search and the small cost of resetting its records.
void Attachment(benchmark::State& state, const std::string& name, const char* hand, int razzRank,
                Search search, int type, int cardCount, LandlordRules::SubsetWalk walk) {
  Timer timer(name);
  InstallLandlord();
  std::vector<int> h = Parse(hand);
  h.resize(64, -1);
  LandlordRules rules(Setup(razzRank));
  rules.SetSubsetWalk(walk);
  int counts[16] = {};
  int wild = 0;
  rules.CountValues(h.data(), 64, counts, 16, wild);
  long found = 0;
  timer.Start();
  for (auto _ : state) {
    CardTypeRecord r;
    // Built anew in every iteration, so that whatever a search leaves in its record cannot change
    // the next question.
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
        // The last argument is the number of triples: a triple with its single takes 4 cards, so 8
        // cards mean 2 triples and 12 mean 3. With pairs it takes 5, so 10 cards mean 2.
        ok = rules.IsAirplaneWithSingles(h.data(), 64, counts, 16, wild, r, cardCount / 4);
        break;
      case kAirplanePairs:
        ok = rules.IsAirplaneWithPairs(h.data(), 64, counts, 16, wild, r, cardCount / 5);
        break;
    }
    found += ok;
    benchmark::DoNotOptimize(r);
  }
  timer.Stop(state);
  // The mean return value of the search. Both walks of a pair get the same hand and threshold, so
  // differing figures would mean that they disagree.
  state.counters["found"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}

// Makes two benchmarks that differ in the walk alone. The suffixes matter: the names become Timer
// keys, and Summary finds a figure's partner by swapping _Ours for _Literal.
#define ATTACHMENT_PAIR(name, hand, razz, search, type, count)       \
  void BM_##name##_Ours(benchmark::State& s) {                       \
    Attachment(s, #name "_Ours", hand, razz, search, type, count,    \
               LandlordRules::SubsetWalk::kSized);                   \
  }                                                                  \
  void BM_##name##_Literal(benchmark::State& s) {                    \
    Attachment(s, #name "_Literal", hand, razz, search, type, count, \
               LandlordRules::SubsetWalk::kEveryMask);               \
  }                                                                  \
  BENCHMARK(BM_##name##_Ours)->Unit(benchmark::kMicrosecond);        \
  BENCHMARK(BM_##name##_Literal)->Unit(benchmark::kMicrosecond);

// Each of these hands holds 20 cards, so a walk over every mask of one has 2^20 = 1,048,576 masks
// to go through.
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

// Prints each figure beside its reference once every benchmark has run.
struct Summary {
  // The map is made first so that it outlives this object at exit.
  Summary() { Times(); }
  // Runs as static objects are destroyed after main returns, when the benchmarks are done. A
  // filter may have left some out, so missing figures are skipped, except that a missing harness
  // prints as 0.
  ~Summary() {
    auto& t = Times();
    if (t.empty()) return;
    std::printf(
        "\nGetCardTypes over every subset of a 20-card hand (bar: <= 1000 ns plain, "
        "<= 3000 ns with wildcards; the harness alone is the reference):\n");
    for (const char* name : {"Plain", "TwoWildcards", "FourWildcards"})
      if (t.count(name))
        std::printf("  %-40s %9.0f ns per call, harness %5.0f ns\n", name, t[name], t["Harness"]);
    std::printf(
        "Attachment searches, ours beside the walk over every mask (bar: <= 50 us, "
        ">= 20x):\n");
    for (const auto& [name, ours] : t) {
      const auto at = name.rfind("_Ours");
      if (at == std::string::npos) continue;
      const auto literal = t.find(name.substr(0, at) + "_Literal");
      // Needs both figures and a divisor above zero. Example: ours 20,000 ns and literal 900,000
      // ns print as 20.00 us, 900.00 us and 45.0x.
      if (literal == t.end() || ours <= 0) continue;
      std::printf("  %-40s ours %9.2f us  literal %10.2f us  %7.1fx\n", name.substr(0, at).c_str(),
                  ours / 1000, literal->second / 1000, literal->second / ours);
    }
  }
} g_summary;

}  // namespace

BENCHMARK_MAIN();
