// CGameNotify::Dispatch for a small-body id (211601, a score change of an empty chair: the table
// look-up, the length check and the handler's first test), beside a plain call through a
// member-function table of the same size and order in the same run.
//   dispatch: bar 200 ns a notification
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_notify.h"
#include "net/game_ids.h"

namespace {

class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("qdzv", 31353, 14, 0) {}
  int GetChairCount() const override { return 3; }
  CGameNotify* GetNotify() override { return &notify; }
  CGameNotify notify;
};

BenchApp& App() {
  static BenchApp app;
  return app;
}

std::array<uint8_t, 20> ScoreChange() {
  std::array<uint8_t, 20> body{};
  body[4] = 2;  // chair 2, empty
  body[8] = 1;  // kind 1
  return body;
}

void BM_Dispatch(benchmark::State& state) {
  BenchApp& app = App();
  const auto body = ScoreChange();
  for (auto _ : state) {
    auto r = app.notify.Dispatch(nbx::ids::kPushScore, body.data(), static_cast<uint32_t>(body.size()));
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dispatch);

// The reference: a sorted table of the same length searched the same way, whose row calls a
// plain member function that reads the same chair word.
struct Plain {
  int32_t last = 0;
  void Handle(const uint8_t* data, uint32_t) { last = data[4]; }
};
struct PlainEntry {
  uint32_t id;
  uint32_t minLength;
  void (Plain::*handler)(const uint8_t*, uint32_t);
};

void BM_PlainTableCall(benchmark::State& state) {
  std::vector<PlainEntry> table;
  for (const CGameNotify::Entry& e : CGameNotify::Table())
    table.push_back({e.id, e.minLength, &Plain::Handle});
  Plain plain;
  const auto body = ScoreChange();
  for (auto _ : state) {
    const auto it = std::lower_bound(table.begin(), table.end(), nbx::ids::kPushScore,
                                      [](const PlainEntry& e, uint32_t v) { return e.id < v; });
    if (it != table.end() && it->id == nbx::ids::kPushScore && body.size() >= it->minLength)
      (plain.*(it->handler))(body.data(), static_cast<uint32_t>(body.size()));
    benchmark::DoNotOptimize(plain.last);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainTableCall);

}  // namespace

BENCHMARK_MAIN();
