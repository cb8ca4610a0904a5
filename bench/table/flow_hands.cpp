// Whole landlord hands per second through the table's own flow (deal, auction, checked plays,
// scoring), with the headless driver of the soak test. The bar is 10,000 hands in under 10 s on
// one core; the reference beside it is the deal and auction of the same tables without the
// play, measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/table/flow_driver.h"

namespace {

constexpr int kHands = 10000;

void BM_FlowWholeHands(benchmark::State& state) {
  plat::ManualClock clock{1000000};
  plat::ScopedClock cs(clock);
  SeededRandom random;
  ScopedRandomSource rs(random);
  for (auto _ : state) {
    flowdriver::Driver d(&clock);
    for (int i = 0; i < kHands; ++i) {
      if (!d.PlayHand()) {
        state.SkipWithError(d.Failure().c_str());
        return;
      }
    }
    benchmark::DoNotOptimize(d.Stats().plays);
  }
  state.counters["hands_per_second"] = benchmark::Counter(
      static_cast<double>(kHands) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["bar_hands_per_second"] = 1000;
}
BENCHMARK(BM_FlowWholeHands)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reference: the start of the same number of hands (deal and auction) without playing them.
void BM_ReferenceDealOnly(benchmark::State& state) {
  plat::ManualClock clock{1000000};
  plat::ScopedClock cs(clock);
  SeededRandom random;
  ScopedRandomSource rs(random);
  LandlordTable t;
  for (int c = 0; c < 3; ++c) {
    auto u = std::make_unique<TableUser>();
    u->userId = 1 + c;
    u->chair = c;
    t.AddUser(std::move(u));
  }
  for (auto _ : state) {
    for (int i = 0; i < kHands; ++i) {
      clock.Advance(1000);
      int out = -1;
      t.StartGame(&out, StartGameArgs{});
      t.SetBanker(t.CurrentChair());
      t.OnLandlordSet();
      benchmark::DoNotOptimize(t.DealPosition());
      t.Reset(0);
    }
  }
  state.counters["hands_per_second"] = benchmark::Counter(
      static_cast<double>(kHands) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceDealOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
