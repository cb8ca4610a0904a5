// Speed of the local game server: one room of 50 tables, each with one scripted player and two
// robots, playing whole hands over loopback. Reports hands per second and the round-trip times
// of the table requests (p50, p99), beside the round trip of the version check (a request that
// does no table work), measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "net/nbx_message.h"
#include "server/basic_requests.h"
#include "server/room.h"
#include "server/server.h"
#include "table/autoplay.h"
#include "tests/server/test_client.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTables = 50;
constexpr int kRoom = 1025;

int32_t W(const std::vector<uint8_t>& b, size_t i) {
  return i * 4 + 4 <= b.size() ? static_cast<int32_t>(NbxLoad32(b.data() + 4 * i)) : -1;
}

std::vector<uint8_t> Body(size_t bytes, std::initializer_list<std::pair<size_t, int32_t>> set) {
  std::vector<uint8_t> b(bytes, 0);
  for (auto [i, v] : set) NbxStore32(b.data() + 4 * i, static_cast<uint32_t>(v));
  return b;
}

std::vector<double> g_tableRtt, g_versionRtt;

// A timed request; false when no answer came.
bool Timed(servertest::TestClient& c, uint32_t id, const std::vector<uint8_t>& body,
           std::vector<double>& into) {
  const auto t0 = Clock::now();
  auto a = c.Request(id, body);
  into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  return a.has_value();
}

// Plays one hand as chair 0 (give up in the auction, the time-out rule in the play); false when
// the hand did not finish.
bool PlayOneHand(servertest::TestClient& c) {
  c.Request(201160, Body(32, {}), false);
  std::vector<int32_t> hand;
  int current = -1, lastChair = -1, landlord = -1;
  CardTypeRecord last = {};
  for (int guard = 0; guard < 500; ++guard) {
    if (current == 0 && landlord < 0) {
      if (!Timed(c, 221070, Body(40, {{4, 1}}), g_tableRtt)) return false;
    } else if (current == 0 && !hand.empty()) {
      autoplay::Turn t;
      t.hand = hand.data();
      t.handCount = static_cast<int>(hand.size());
      t.last = last;
      t.lastChair = lastChair;
      t.landlord = landlord;
      int32_t out[20];
      const int k = autoplay::TimeOutPlay(t, out);
      std::vector<uint8_t> b(64 + 4 * static_cast<size_t>(k), 0);
      NbxStore32(b.data() + 60, static_cast<uint32_t>(k));
      for (int i = 0; i < k; ++i) NbxStore32(b.data() + 64 + 4 * i, static_cast<uint32_t>(out[i]));
      if (!Timed(c, k > 0 ? 221080 : 223000, k > 0 ? b : Body(56, {}), g_tableRtt)) return false;
    }
    auto p = c.WaitPush(3000);
    if (!p) return false;
    const auto& b = p->body;
    switch (p->id) {
      case 211040:
        hand.clear();
        for (int i = 0; i < 17; ++i) hand.push_back(W(b, 20 + i));
        current = W(b, 14);
        lastChair = landlord = -1;
        last = {};
        break;
      case 221165:
        current = (W(b, 1) + 2) % 3;
        break;
      case 221168:
        landlord = current = W(b, 0);
        if (landlord == 0)
          for (int i = 0; i < 3; ++i) hand.push_back(W(b, 2 + i));
        break;
      case 221170: {
        const int n = std::clamp(W(b, 15), 0, 20);
        lastChair = W(b, 3);
        last = {};
        last.type = W(b, 12);
        last.beatsMask = W(b, 13);
        last.strength = W(b, 14);
        last.cardCount = n;
        std::fill(last.cards, last.cards + 64, -1);
        for (int i = 0; i < n; ++i) {
          last.cards[i] = W(b, 16 + static_cast<size_t>(i));
          if (lastChair == 0) std::erase(hand, last.cards[i]);
        }
        current = W(b, 5);
        break;
      }
      case 223100:
        current = W(b, 4);
        if (W(b, 5) == 1) {
          lastChair = -1;
          last = {};
        }
        break;
      case 211080:
        return true;
      default:
        break;
    }
  }
  return false;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void BM_FiftyTablesOfRobots(benchmark::State& state) {
  server::ServerConfig cfg;
  cfg.port = 0;
  cfg.tables = kTables;
  cfg.maxConnections = kTables + 4;
  cfg.robotDelayMs = 0;
  cfg.dealAnimMs = 0;
  cfg.redealDelayMs = 0;
  cfg.resultPauseMs = 0;
  cfg.seed = 3;
  server::Server srv(cfg);
  if (!srv.Open()) {
    state.SkipWithError("cannot listen");
    return;
  }
  server::InstallBasicRequests(srv);
  server::Room room(srv);
  std::thread loop([&] { srv.Run(); });
  srv.WaitRunning(3000);
  std::vector<std::unique_ptr<servertest::TestClient>> clients;
  for (int i = 0; i < kTables; ++i) {
    auto c = std::make_unique<servertest::TestClient>();
    if (!c->Connect(srv.Port()) ||
        !c->Request(200110, Body(108, {{0, 5001 + i}, {3, kRoom}, {4, i}, {5, 0}}))) {
      state.SkipWithError("enter failed");
      break;
    }
    clients.push_back(std::move(c));
  }
  int64_t hands = 0;
  for (auto _ : state) {
    for (auto& c : clients) {
      if (!PlayOneHand(*c)) {
        state.SkipWithError("a hand did not finish");
        break;
      }
      ++hands;
      Timed(*c, 201001, {}, g_versionRtt);
    }
  }
  state.counters["hands/s"] =
      benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate);
  clients.clear();
  srv.Stop();
  loop.join();
}
BENCHMARK(BM_FiftyTablesOfRobots)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace

// The round-trip figures, printed when the program ends.
struct PrintAtExit {
  ~PrintAtExit() {
    std::printf("table request round trip: p50 %.0f us, p99 %.0f us (%zu requests)\n",
                Percentile(g_tableRtt, 0.5), Percentile(g_tableRtt, 0.99), g_tableRtt.size());
    std::printf("reference, version check round trip: p50 %.0f us, p99 %.0f us\n",
                Percentile(g_versionRtt, 0.5), Percentile(g_versionRtt, 0.99));
  }
} g_printAtExit;

BENCHMARK_MAIN();
