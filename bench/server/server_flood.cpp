// The local server's fairness under a flood: one well-behaved client sends the version check
// (kReqVersionCheck) and waits for each answer, while 1, 4 and 16 other connections write
// keep-alives (kReqKeepAlive, no answer wanted) as fast as the server takes them, and alone (the
// flooders connected but quiet). The two alternate in short windows, so that the machine's own
// load, which changes from second to second, weighs on both alike. Each run reports the client's
// requests per second alone and beside the flood, their ratio, and its round trips beside the flood
// (p50, p99). The server's request budget is off, so that the flooders are not closed and the
// loop's sharing itself is what is measured.
//
// Bar: with 16 flooders the client keeps at least 80 % of its alone rate, p99 under 5 ms.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "server/basic_requests.h"
#include "server/room.h"
#include "server/server.h"
#include "tests/server/test_bodies.h"
#include "tests/server/test_client.h"

using namespace nbx::ids;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWindow = std::chrono::milliseconds(250);  // one alone or one flood window
constexpr int kCycles = 8;                                // alone and flood windows, in turn
constexpr auto kSettle = std::chrono::milliseconds(100);  // after the flood starts or stops

// The server with a room, on its own thread, for the whole program.
class BenchServer {
 public:
  BenchServer() {
    server::ServerConfig cfg;
    cfg.port = 0;
    cfg.maxRequestsPerSecond = 0;
    cfg.maxConnectionsPerAddress = 64;
    cfg.maxConnections = 64;
    server_ = std::make_unique<server::Server>(cfg);
    server_->Open();
    server::InstallBasicRequests(*server_);
    room_ = std::make_unique<server::Room>(*server_);
    thread_ = std::thread([this] { server_->Run(); });
    server_->WaitRunning(3000);
  }
  ~BenchServer() {
    server_->Stop();
    thread_.join();
  }
  uint16_t Port() const { return server_->Port(); }

 private:
  std::unique_ptr<server::Server> server_;
  std::unique_ptr<server::Room> room_;
  std::thread thread_;
};

BenchServer& Shared() {
  static BenchServer s;
  return s;
}

// One connection writing keep-alives without pause until stopped.
class Flooder {
 public:
  explicit Flooder(uint16_t port) {
    ok_ = c_.Connect(port);
    for (int i = 0; i < 500; ++i) {
      auto f = c_.Frames(kReqKeepAlive, servertest::Body(16, {{0, 7000 + i}}), false);
      bytes_.insert(bytes_.end(), f.begin(), f.end());
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~Flooder() {
    stop_ = true;
    thread_.join();
  }
  void Pause(bool paused) { paused_ = paused; }
  bool Ok() const { return ok_; }
  size_t Sent() const { return sent_.load(); }

 private:
  void Run() {
    while (!stop_ && ok_) {
      if (paused_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      for (size_t at = 0; !stop_ && at < bytes_.size();) {
        const ptrdiff_t n = ::send(c_.Fd(), bytes_.data() + at, bytes_.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
          at += static_cast<size_t>(n);
          sent_ += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          pollfd f{c_.Fd(), POLLOUT, 0};
          poll(&f, 1, 10);
        } else {
          ok_ = false;
        }
      }
    }
  }

  servertest::TestClient c_;
  std::vector<uint8_t> bytes_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> ok_{false};
  std::atomic<size_t> sent_{0};
  std::thread thread_;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Requests answered in one window; their round trips in microseconds go to `trips`.
bool Window(servertest::TestClient& c, std::vector<double>& trips, size_t* count) {
  const auto start = Clock::now();
  while (Clock::now() - start < kWindow) {
    const auto t0 = Clock::now();
    if (!c.Request(kReqVersionCheck, {}, true, 10000)) return false;
    trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    ++*count;
  }
  return true;
}

void BM_WellBehavedClientBesideFlooders(benchmark::State& state) {
  const int flooders = static_cast<int>(state.range(0));
  BenchServer& server = Shared();
  for (auto _ : state) {
    std::vector<std::unique_ptr<Flooder>> flood;
    for (int i = 0; i < flooders; ++i) flood.push_back(std::make_unique<Flooder>(server.Port()));
    servertest::TestClient c;
    if (!c.Connect(server.Port())) {
      state.SkipWithError("connect");
      return;
    }
    std::vector<double> aloneTrips, floodTrips;
    size_t alone = 0, beside = 0;
    double aloneSeconds = 0, besideSeconds = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      for (bool flooding : {false, true}) {
        for (auto& f : flood) f->Pause(!flooding);
        std::this_thread::sleep_for(kSettle);
        const auto t0 = Clock::now();
        if (!Window(c, flooding ? floodTrips : aloneTrips, flooding ? &beside : &alone)) {
          state.SkipWithError("no answer");
          return;
        }
        (flooding ? besideSeconds : aloneSeconds) +=
            std::chrono::duration<double>(Clock::now() - t0).count();
      }
    }
    size_t floodBytes = 0;
    for (auto& f : flood) {
      if (!f->Ok()) state.SkipWithError("a flooder was closed");
      floodBytes += f->Sent();
    }
    const double aloneRate = static_cast<double>(alone) / aloneSeconds;
    const double besideRate = static_cast<double>(beside) / besideSeconds;
    state.counters["alone_req_per_s"] = aloneRate;
    state.counters["req_per_s"] = besideRate;
    state.counters["vs_alone"] = besideRate / aloneRate;
    state.counters["p50_us"] = Percentile(floodTrips, 0.50);
    state.counters["p99_us"] = Percentile(floodTrips, 0.99);
    state.counters["alone_p99_us"] = Percentile(aloneTrips, 0.99);
    state.counters["flood_MB"] = static_cast<double>(floodBytes) / 1e6;
  }
}
BENCHMARK(BM_WellBehavedClientBesideFlooders)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
