// Speed of the local game server: one room of 50 tables, each with one scripted player and two
// robots, playing whole hands over loopback. The 50 players are driven at once by a few client
// threads (each polls the connections of its own tables and answers whichever table is waiting
// for it), so the server's loop thread, not a client, sets the pace. Reports hands per second,
// how busy the loop thread was, and the round-trip times of the table requests (p50, p99) beside
// those of the version check (a request that does no table work), measured in the same run.
//
// Three runs: as fast as the server goes with its threads free to use any core; as fast as it
// goes with its loop thread (which also accepts and watches every connection) held on one core
// while the clients use the others; and on one core with the hands offered at a fixed rate of
// 200 hands per second (each table starts its hands on a schedule), where the round trips show
// what a player waits at that load rather than the queue of a server that is kept saturated.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "net/game_ids.h"
#include "net/nbx_message.h"
#include "server/basic_requests.h"
#include "server/room.h"
#include "server/server.h"
#include "table/autoplay.h"
#include "tests/server/test_bodies.h"
#include "tests/server/test_client.h"

using namespace nbx::ids;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTables = 50;
// Client threads; each drives kTables / kDrivers tables.
constexpr int kDrivers = 5;
// Hands each table plays in one benchmark iteration.
constexpr int kHandsPerTable = 12;
// The paced run: the rate offered by all tables together, and the hands per table.
constexpr double kPacedHandsPerSecond = 200;
constexpr int kPacedHandsPerTable = 8;
// One iteration gives up after this long (a hand takes milliseconds).
constexpr auto kIterationLimit = std::chrono::seconds(60);

using servertest::Body;
using servertest::W;

// Round trips in microseconds, gathered per client thread and joined at the end.
struct RoundTrips {
  std::vector<double> table, version;
  void Join(const RoundTrips& o) {
    table.insert(table.end(), o.table.begin(), o.table.end());
    version.insert(version.end(), o.version.begin(), o.version.end());
  }
};

// The scripted player of one table, in chair 0: gives up in the auction and plays by the time-out
// rule. Non-blocking: Advance handles what has arrived and sends what the table waits for.
class TablePlayer {
 public:
  bool Enter(uint16_t port, int table) {
    return client_.Connect(port) &&
           client_.Request(kReqEnterGame, servertest::EnterBody(5001 + table, 0, table))
               .has_value();
  }
  int Fd() const { return client_.Fd(); }
  bool Done() const { return handsLeft_ == 0 && waiting_ == kNone && !startPending_; }
  int64_t Hands() const { return handsPlayed_; }

  // Starts a run of `hands` hands, the first at once or, with a period, at `first` and each
  // next one a period after the one before; false when the start did not go out.
  bool Begin(int hands, Clock::time_point first = {}, Clock::duration period = {}) {
    handsLeft_ = hands;
    nextStart_ = first;
    period_ = period;
    startPending_ = true;
    return StartIfDue(Clock::now());
  }

  // Starts the next hand when it is due; false when the start did not go out.
  bool StartIfDue(Clock::time_point now) {
    if (!startPending_ || now < nextStart_) return true;
    startPending_ = false;
    nextStart_ += period_;
    return StartHand();
  }
  // When the next hand is due, or nullopt when none waits.
  std::optional<Clock::time_point> NextStart() const {
    if (!startPending_) return std::nullopt;
    return nextStart_;
  }

  // Reads what came, follows the hand and answers the table; false when the connection broke
  // or a request could not be sent.
  bool Advance(RoundTrips& rtt) {
    if (!client_.Pump()) return false;
    const auto now = Clock::now();
    while (auto r = client_.TakeReply()) {
      const double us = std::chrono::duration<double, std::micro>(now - sentAt_).count();
      if (waiting_ == kTableReply) rtt.table.push_back(us);
      if (waiting_ == kVersionReply) {
        rtt.version.push_back(us);
        waiting_ = kNone;
        startPending_ = handsLeft_ > 0;
        if (!StartIfDue(now)) return false;
      }
      waiting_ = kNone;
    }
    while (auto p = client_.TakePush()) OnPush(*p);
    if (waiting_ != kNone || !inHand_) return true;
    if (handOver_) {
      // The version check between hands: the reference round trip.
      inHand_ = false;
      --handsLeft_;
      ++handsPlayed_;
      return Timed(kReqVersionCheck, {}, kVersionReply);
    }
    if (!turnMoved_ || current_ != 0) return true;
    turnMoved_ = false;
    if (landlord_ < 0) return Timed(kReqBid, Body(40, {{4, 1}}), kTableReply);
    if (hand_.empty()) return true;
    autoplay::Turn t;
    t.hand = hand_.data();
    t.handCount = static_cast<int>(hand_.size());
    t.last = last_;
    t.lastChair = lastChair_;
    t.landlord = landlord_;
    int32_t out[20];
    const int k = autoplay::TimeOutPlay(t, out);
    if (k == 0) return Timed(kReqPass, Body(56, {}), kTableReply);
    return Timed(kReqThrow, servertest::ThrowBody(std::vector<int32_t>(out, out + k)), kTableReply);
  }

 private:
  enum Waiting { kNone, kTableReply, kVersionReply };

  bool StartHand() {
    inHand_ = true;
    handOver_ = false;
    // What the last hand left behind is not a turn of this one: the deal tells the turn.
    turnMoved_ = false;
    current_ = -1;
    return client_.Send(kReqStart, Body(32, {}), false);
  }

  bool Timed(uint32_t id, const std::vector<uint8_t>& body, Waiting what) {
    sentAt_ = Clock::now();
    waiting_ = what;
    return client_.Send(id, body);
  }

  void OnPush(const servertest::Answer& p) {
    const auto& b = p.body;
    switch (p.id) {
      case kPushDeal:
        hand_.clear();
        for (int i = 0; i < 17; ++i) hand_.push_back(W(b, 20 + i));
        current_ = W(b, 14);
        lastChair_ = landlord_ = -1;
        last_ = {};
        turnMoved_ = true;
        break;
      case kPushBid:
        current_ = (W(b, 1) + 2) % 3;
        turnMoved_ = true;
        break;
      case kPushLandlord:
        landlord_ = current_ = W(b, 0);
        if (landlord_ == 0)
          for (int i = 0; i < 3; ++i) hand_.push_back(W(b, 2 + i));
        turnMoved_ = true;
        break;
      case kPushThrow: {
        const int n = std::clamp(W(b, 15), 0, 20);
        lastChair_ = W(b, 3);
        last_ = {};
        last_.type = W(b, 12);
        last_.beatsMask = W(b, 13);
        last_.strength = W(b, 14);
        last_.cardCount = n;
        std::fill(last_.cards, last_.cards + 64, -1);
        for (int i = 0; i < n; ++i) {
          last_.cards[i] = W(b, 16 + static_cast<size_t>(i));
          if (lastChair_ == 0) std::erase(hand_, last_.cards[i]);
        }
        current_ = W(b, 5);
        turnMoved_ = true;
        break;
      }
      case kPushPass:
        current_ = W(b, 4);
        if (W(b, 5) == 1) {
          lastChair_ = -1;
          last_ = {};
        }
        turnMoved_ = true;
        break;
      case kPushResult:
        if (inHand_) handOver_ = true;
        break;
      default:
        break;
    }
  }

  servertest::TestClient client_;
  int handsLeft_ = 0;
  int64_t handsPlayed_ = 0;
  bool inHand_ = false;
  bool handOver_ = false;
  bool turnMoved_ = false;  // a push moved the turn since chair 0 last acted
  Waiting waiting_ = kNone;
  Clock::time_point sentAt_;
  bool startPending_ = false;
  Clock::time_point nextStart_;
  Clock::duration period_{};
  std::vector<int32_t> hand_;
  int current_ = -1, lastChair_ = -1, landlord_ = -1;
  CardTypeRecord last_ = {};
};

// One thread's share of the tables: their players and, for a paced run, when each one's first
// hand starts.
struct Share {
  std::vector<TablePlayer*> players;
  std::vector<Clock::time_point> firstStart;
  Clock::duration period{};
};

// Plays `hands` hands at each player of the share (all at once, from one thread); false on a
// broken connection or when the time ran out.
bool PlayTables(const Share& share, int hands, RoundTrips& rtt) {
  const auto giveUp = Clock::now() + kIterationLimit;
  std::vector<pollfd> fds;
  for (size_t i = 0; i < share.players.size(); ++i) {
    const auto first = share.firstStart.empty() ? Clock::time_point{} : share.firstStart[i];
    if (!share.players[i]->Begin(hands, first, share.period)) return false;
    fds.push_back({share.players[i]->Fd(), POLLIN, 0});
  }
  for (;;) {
    auto now = Clock::now();
    bool done = true;
    auto wake = now + std::chrono::milliseconds(100);
    for (TablePlayer* p : share.players) {
      if (!p->StartIfDue(now)) return false;
      done = done && p->Done();
      if (auto next = p->NextStart()) wake = std::min(wake, *next);
    }
    if (done) return true;
    if (now > giveUp) return false;
    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
    if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(waitMs, 0))) <= 0)
      continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      if (!share.players[i]->Advance(rtt)) return false;
    }
  }
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Cores this process may run on.
std::vector<int> AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  return cores;
}

void PinThread(pthread_t t, const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  pthread_setaffinity_np(t, sizeof set, &set);
}

double ThreadCpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Report {
  const char* name;
  RoundTrips rtt;
};
std::mutex g_reportsLock;
std::vector<Report> g_reports;

// state.range(0): 1 holds the server's threads on one core; state.range(1): 1 offers the hands
// at kPacedHandsPerSecond instead of as fast as they go.
void BM_FiftyTablesOfRobots(benchmark::State& state) {
  const bool oneCore = state.range(0) == 1;
  const bool paced = state.range(1) == 1;
  const int handsPerTable = paced ? kPacedHandsPerTable : kHandsPerTable;
  std::vector<int> cores = AllowedCores();
  std::vector<int> serverCore, clientCores = cores;
  if (oneCore && cores.size() >= 2) {
    serverCore = {cores.back()};
    clientCores.pop_back();
  }

  server::ServerConfig cfg;
  cfg.port = 0;
  cfg.tables = kTables;
  cfg.maxConnections = kTables + 4;
  // Every player connects from 127.0.0.1 and plays as fast as the server answers: the limits
  // meant for strangers would close them.
  cfg.maxConnectionsPerAddress = kTables + 4;
  cfg.reservedSlots = 0;
  cfg.maxRequestsPerSecond = 0;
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
  std::thread loop([&] {
    if (!serverCore.empty()) PinThread(pthread_self(), serverCore);
    srv.Run();
  });
  srv.WaitRunning(3000);
  clockid_t loopClock{};
  pthread_getcpuclockid(loop.native_handle(), &loopClock);

  std::vector<std::unique_ptr<TablePlayer>> players;
  for (int i = 0; i < kTables; ++i) {
    auto p = std::make_unique<TablePlayer>();
    if (!p->Enter(srv.Port(), i)) {
      state.SkipWithError("enter failed");
      break;
    }
    players.push_back(std::move(p));
  }

  RoundTrips all;
  double loopCpu = 0, serverCpu = 0, wall = 0;
  int64_t hands = 0;
  for (auto _ : state) {
    if (players.size() != kTables) break;
    std::vector<RoundTrips> rtt(kDrivers);
    std::atomic<bool> failed{false};
    const double cpu0 = ThreadCpuSeconds(loopClock);
    const double process0 = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    std::vector<double> driverCpu(kDrivers, 0);
    const auto t0 = Clock::now();
    // Paced: every table starts a hand once a period, the tables' starts spread evenly over it.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kTables / kPacedHandsPerSecond));
    std::vector<Share> shares(kDrivers);
    for (int i = 0; i < kTables; ++i) {
      Share& share = shares[i % kDrivers];
      share.players.push_back(players[i].get());
      if (paced) {
        share.period = period;
        share.firstStart.push_back(t0 + period * i / kTables);
      }
    }
    std::vector<std::thread> drivers;
    for (int d = 0; d < kDrivers; ++d) {
      drivers.emplace_back([&, d] {
        if (!serverCore.empty()) PinThread(pthread_self(), clientCores);
        if (!PlayTables(shares[d], handsPerTable, rtt[d])) failed = true;
        driverCpu[d] = ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      });
    }
    for (auto& t : drivers) t.join();
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    loopCpu += ThreadCpuSeconds(loopClock) - cpu0;
    // The server's share of the process: everything but the client threads (the main thread,
    // which only waits, counts with the server).
    serverCpu += ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    for (double c : driverCpu) serverCpu -= c;
    if (failed) {
      state.SkipWithError("a hand did not finish");
      break;
    }
    for (const auto& r : rtt) all.Join(r);
  }
  for (const auto& p : players) hands += p->Hands();
  state.counters["hands/s"] =
      benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate);
  // The share of the wall time the loop thread was on a core: near 1, the loop sets the pace.
  state.counters["loop_busy"] = wall > 0 ? loopCpu / wall : 0;
  // Hands per second of processor time of the server's threads (the loop): what
  // one core given wholly to the server would carry, whatever else the machine is running.
  state.counters["hands/server_cpu_s"] = serverCpu > 0 ? static_cast<double>(hands) / serverCpu : 0;
  {
    std::lock_guard lock(g_reportsLock);
    g_reports.push_back({paced     ? "one core, 200 hands/s offered"
                         : oneCore ? "one core, as fast as it goes"
                                   : "threads free, as fast as it goes",
                         std::move(all)});
  }
  players.clear();
  srv.Stop();
  loop.join();
}
BENCHMARK(BM_FiftyTablesOfRobots)
    ->ArgNames({"one_core", "paced"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

// The round-trip figures, printed when the program ends.
struct PrintAtExit {
  ~PrintAtExit() {
    for (const Report& r : g_reports) {
      std::printf("%s: table request round trip p50 %.0f us, p99 %.0f us (%zu requests)\n", r.name,
                  Percentile(r.rtt.table, 0.5), Percentile(r.rtt.table, 0.99), r.rtt.table.size());
      std::printf("%s: reference, version check round trip p50 %.0f us, p99 %.0f us\n", r.name,
                  Percentile(r.rtt.version, 0.5), Percentile(r.rtt.version, 0.99));
    }
  }
} g_printAtExit;

BENCHMARK_MAIN();
