// The connection on loopback against the scripted peer, beside a raw TCP ping-pong of the same
// size measured in the same run.
//   requests: 10,000 sequential 64-byte requests, each followed by one raw round trip, so that
//             both distributions come from the same machine state (the caller on one CPU, both
//             answering sides on another); bar p50 within 2x the raw
//             round trip, p99 under 1 ms, none over 40 ms
//   pushes:   bar 50,000 pushed messages per second reaching the notify thread
//   close:    bar 300 ms for Close on a connected socket
// The peer's own codec is compiled into this program (it lives with the tests).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "net/nbx_socket.h"
#include "platform/loop.h"
#include "tests/net/peer/peer_codec.cpp"
#include "tests/net/peer/test_peer.cpp"

namespace {

const uint8_t kKey[16] = {0x3c, 0x91, 0x07, 0xe2, 0x5a, 0x44, 0xb8, 0x1f,
                          0x60, 0xd3, 0x29, 0x8e, 0x75, 0x0b, 0xca, 0x16};
const char kGreeting[] = "Hello! Game Channel.";
constexpr int kRequests = 10000;

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// The CPUs this process may run on, in order.
std::vector<int> AllowedCpus() {
  std::vector<int> cpus;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

// Pins the calling thread to one CPU (nothing when the CPU is negative or refused).
void PinThisThread(int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Where the round trips run: the caller on one CPU and both answering sides (the raw echo and
// the scripted peer) on another, so that the two distributions pay the same cross-CPU wake-ups
// instead of whatever the scheduler picked for each thread. -1: left to the scheduler (a
// machine with a single CPU).
struct Placement {
  int caller = -1;
  int answerer = -1;
};

Placement PickPlacement() {
  const std::vector<int> cpus = AllowedCpus();
  if (cpus.size() < 2) return {};
  return {cpus[0], cpus[1]};
}

// Gives the calling thread its CPU set back when the benchmark ends, however it ends.
class KeepAffinity {
 public:
  KeepAffinity() {
    CPU_ZERO(&set_);
    ok_ = sched_getaffinity(0, sizeof set_, &set_) == 0;
  }
  ~KeepAffinity() {
    if (ok_) pthread_setaffinity_np(pthread_self(), sizeof set_, &set_);
  }
  KeepAffinity(const KeepAffinity&) = delete;
  KeepAffinity& operator=(const KeepAffinity&) = delete;

 private:
  cpu_set_t set_;
  bool ok_ = false;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Raw TCP: 64 bytes out, 64 bytes back, blocking sockets, no framing; an echo thread answers
// every round trip until the client side closes.
class RawPingPong {
 public:
  explicit RawPingPong(int echoCpu = -1) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    echo_ = std::thread([this, echoCpu] {
      PinThisThread(echoCpu);
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      char buf[64];
      for (;;) {
        if (!ReadAll(fd, buf)) break;
        ::send(fd, buf, sizeof buf, MSG_NOSIGNAL);
      }
      ::close(fd);
    });
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~RawPingPong() {
    ::close(fd_);  // the echo thread sees the end and returns
    echo_.join();
    ::close(listener_);
  }
  bool Ok() const { return ok_; }
  // One round trip in microseconds; a negative figure when the echo is gone.
  double Once() {
    char buf[64] = {};
    auto start = Clock::now();
    ::send(fd_, buf, sizeof buf, MSG_NOSIGNAL);
    if (!ReadAll(fd_, buf)) return -1;
    return Micros(Clock::now() - start);
  }

 private:
  static bool ReadAll(int fd, char (&buf)[64]) {
    size_t got = 0;
    while (got < sizeof buf) {
      ssize_t r = ::recv(fd, buf + got, sizeof buf - got, 0);
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  }
  int listener_ = -1;
  int fd_ = -1;
  bool ok_ = false;
  std::thread echo_;
};

int SendOne(NbxSocket& socket, const std::vector<uint8_t>& data, NbxMessage* reply) {
  NbxRouteBlock route;
  route.replyWanted = 1;
  NbxMessage message;
  message.header[1] = 221080;
  SetMessageData(&message, data.data(), data.size());
  int timedOut = 0;
  return socket.SendRequest(route, message, reply, &timedOut, 5000, 0, 0, 1, nullptr, 0);
}

void BM_SequentialRequests(benchmark::State& state) {
  const Placement place = PickPlacement();
  const KeepAffinity keep;
  for (auto _ : state) {
    PinThisThread(place.caller);
    nbxpeer::TestPeer peer(kKey);
    bool pinned = false;
    peer.OnRequest([&pinned, &place](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
      if (!pinned) {  // runs on the peer's own thread
        PinThisThread(place.answerer);
        pinned = true;
      }
      p.Reply(r, 221081, r.message.data);
    });
    peer.Start();
    NbxSocket socket(kKey, 128, kNbxCodecAes, 0, 1, 4000);
    if (!socket.Connect("127.0.0.1", peer.Port(), 5, 0, 0, 0, kGreeting, 21, 10000)) {
      state.SkipWithError("connect");
      return;
    }
    std::vector<uint8_t> data(64, 0x42);
    RawPingPong rawPeer(place.answerer);
    if (!rawPeer.Ok()) {
      state.SkipWithError("raw connect");
      return;
    }
    // Framed and raw round trips alternate one by one, so both see the same machine state.
    std::vector<double> times, raw;
    times.reserve(kRequests);
    raw.reserve(kRequests);
    for (int i = 0; i < kRequests; ++i) {
      NbxMessage reply;
      auto start = Clock::now();
      if (!SendOne(socket, data, &reply)) {
        state.SkipWithError("request failed");
        return;
      }
      times.push_back(Micros(Clock::now() - start));
      const double r = rawPeer.Once();
      if (r < 0) {
        state.SkipWithError("raw round trip failed");
        return;
      }
      raw.push_back(r);
    }
    const double p50 = Percentile(times, 0.5), p99 = Percentile(times, 0.99);
    const double worst = *std::max_element(times.begin(), times.end());
    const double rawP50 = Percentile(raw, 0.5), rawP99 = Percentile(raw, 0.99);
    const double rawWorst = *std::max_element(raw.begin(), raw.end());
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = worst;
    state.counters["raw_p50_us"] = rawP50;
    state.counters["raw_p99_us"] = rawP99;
    state.counters["p50_vs_raw"] = p50 / rawP50;
    std::printf("requests: p50 %.1f us, p99 %.1f us, max %.1f us\n", p50, p99, worst);
    std::printf("raw ping-pong, interleaved: p50 %.1f us, p99 %.1f us, max %.1f us\n", rawP50,
                rawP99, rawWorst);
    std::printf("requests vs raw: p50 %.2fx (bar 2x), p99 %.1f us (bar 1000), max %.1f us "
                "(bar 40000)\n",
                p50 / rawP50, p99, worst);
  }
}
BENCHMARK(BM_SequentialRequests)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Pushes(benchmark::State& state) {
  constexpr int kPushes = 50000;
  for (auto _ : state) {
    plat::EnsureThreadQueue();
    int got = 0;
    plat::SetThreadHandler([&](plat::Message& m) {
      if (m.code == WM_NET_MESSAGE) ++got;
    });
    nbxpeer::TestPeer peer(kKey);
    peer.Start();
    NbxSocket socket(kKey, 128, kNbxCodecAes, 0, 1, 4000);
    if (!socket.Connect("127.0.0.1", peer.Port(), 5, 0, plat::CurrentThreadId(), 0, kGreeting, 21,
                        10000)) {
      state.SkipWithError("connect");
      return;
    }
    // The whole stream is built first, so that the peer's own encoding is not measured.
    nbxpeer::Bytes stream;
    nbxpeer::PeerMessage m;
    m.header[1] = 221170;
    m.data.assign(64, 0x17);
    nbxpeer::Bytes wire = nbxpeer::EncodeWire(m, kKey, true, false);
    for (int i = 0; i < kPushes; ++i) {
      nbxpeer::FrameFields f;
      f.kind = 1;
      f.serial = static_cast<uint32_t>(i + 1);
      f.messageId = static_cast<uint32_t>(i + 1);
      f.index = 1;
      f.last = 1;
      nbxpeer::Bytes frame = nbxpeer::BuildFrame(f, wire, true);
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
    peer.WaitConnected(2000);
    auto start = Clock::now();
    std::thread sender([&] { peer.SendRaw(stream); });
    for (int spins = 0; got < kPushes && spins < 100000; ++spins) plat::WaitAndDispatch(10);
    const double seconds = Micros(Clock::now() - start) / 1e6;
    sender.join();
    plat::SetThreadHandler(nullptr);
    const double rate = got / seconds;
    state.counters["pushes_per_s"] = rate;
    std::printf("pushes: %d in %.3f s, %.0f per second (bar 50000), %u reads\n", got, seconds, rate,
                socket.ReadCount());
  }
}
BENCHMARK(BM_Pushes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Close(benchmark::State& state) {
  std::vector<double> times;
  // Each iteration connects as well; the figure is the time of Close alone.
  for (auto _ : state) {
    nbxpeer::TestPeer peer(kKey);
    peer.Start();
    NbxSocket socket(kKey, 128, kNbxCodecAes, 0, 1, 4000);
    socket.Connect("127.0.0.1", peer.Port(), 5, 0, 0, 0, kGreeting, 21, 10000);
    auto start = Clock::now();
    socket.Close();
    times.push_back(Micros(Clock::now() - start));
  }
  const double worst = *std::max_element(times.begin(), times.end());
  state.counters["max_close_ms"] = worst / 1000;
  std::printf("close: worst %.2f ms of %zu (bar 300 ms)\n", worst / 1000, times.size());
}
BENCHMARK(BM_Close)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
