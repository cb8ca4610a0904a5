// Server notifications end to end: the scripted peer pushes them over loopback, the client's
// connection reads them and posts them to the comm thread, which forwards them to the frame
// window, which hands each to CGameNotify::Dispatch under the tick lock; the handler's events
// land in recording side bars and a recording view. Measured beside the connection alone (its
// pushes counted on the reading thread's queue, as bench_conn_requests counts them) in the same
// run, with the same notification (211900, a 64-byte body: side bars first, then the view).
//   flood:   50,000 pushes written at once; bar 50,000 notifications a second reaching the view
//   paced:   20,000 pushes at 50,000 a second, each timed from the moment the connection hands
//            the decoded push on (its reading thread) to the view's event; bar p99 under 2 ms.
//            The time from the peer's write is printed beside it.
// Rounds alternate between the connection alone and the whole path, so both see the same
// machine state; the median round is reported.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/control_base.h"
#include "engine/objects/entity.h"
#include "framework/comm_thread.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_notify.h"
#include "framework/game_utils.h"
#include "net/game_ids.h"
#include "net/game_keys.h"
#include "net/nbx_socket.h"
#include "platform/fs.h"
#include "platform/loop.h"
#include "tests/net/peer/peer_codec.cpp"
#include "tests/net/peer/test_peer.cpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFloodPushes = 50000;
constexpr int kPacedPushes = 20000;
constexpr double kPacedRate = 50000;  // a second
constexpr int kRounds = 3;
constexpr uint32_t kNotifyId = nbx::ids::kPushCharm;
constexpr size_t kBodySize = 64;
const char kGreeting[] = "Hello! Game Channel.";

const uint8_t* Key() { return nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry); }

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

// A scratch program, configuration and platform folder for the application, removed at the end.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qdzv-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    for (const char* sub : {"exe", "config", "platform"})
      std::filesystem::create_directories(path_ + "/" + sub);
    plat::OverrideExeDirectory(path_ + "/exe");
    SetPlatformConfigDir(plat::FromLinuxPath(path_ + "/config/"));
  }
  ~Scratch() {
    plat::OverrideExeDirectory("");
    SetPlatformConfigDir("");
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool Ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

// The view and the side bars: each counts the charm notices it gets; the view, the last receiver,
// also notes when each arrived.
class Receiver : public engine::Entity {
 public:
  explicit Receiver(const char* name, bool stamps) : stamps_(stamps) { SetName(name); }
  int HandleEvent(const engine::EngineEvent* ev) override {
    if (ev->code != kCmdCharmNotice) return 0;
    if (stamps_ && count < arrivals.size()) arrivals[count] = Clock::now();
    ++count;
    return 1;
  }
  size_t count = 0;
  std::vector<Clock::time_point> arrivals;

 private:
  bool stamps_;
};

// The root frame: finds the view and the side bars by name, as the handler looks them up.
class BenchFrame : public engine::LayoutObject, public IGameFrame {
 public:
  engine::EngineObject* GetRootObject() override { return this; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  engine::Entity* FindObjectByName(const char* name) const override {
    std::string_view n = name ? name : "";
    if (n == kMainGameName) return view;
    if (n == kSubSystemName) return bars;
    return nullptr;
  }
  void ShowMessageBox(const char*, const engine::EngineEvent*, const engine::EngineEvent*, int, int,
                      const char*) override {}
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}

  Receiver* view = nullptr;
  Receiver* bars = nullptr;
};

// A connection that notes when it hands each decoded push on (on its reading thread), so that
// the time from the socket to the handler can be told apart from the time on the wire.
template <typename Base>
class Stamped : public Base {
 public:
  using Base::Base;
  void Expect(size_t n) {
    delivered.assign(n, Clock::time_point{});
    count = 0;
  }
  std::vector<Clock::time_point> delivered;

 protected:
  void DeliverPush(const uint8_t* buffer, size_t length, NbxPeerContext& context) override {
    if (count < delivered.size()) delivered[count] = Clock::now();
    ++count;
    Base::DeliverPush(buffer, length, context);
  }

 private:
  size_t count = 0;
};

class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("qdzv", 31353, 14, 0) {}
  int GetChairCount() const override { return 3; }
  CGameNotify* GetNotify() override { return &notify; }
  CGameConnect* GetConnect() override { return &connect; }
  CGameNotify notify;
  Stamped<CGameConnect> connect;
};

// The pushes as the peer writes them: one frame of one AES-coded message each, with serial and
// message numbers counting from 1 on a fresh connection.
std::vector<nbxpeer::Bytes> BuildPushes(int n) {
  nbxpeer::PeerMessage m;
  m.header[1] = kNotifyId;
  m.data.assign(kBodySize, 0x17);
  const nbxpeer::Bytes wire = nbxpeer::EncodeWire(m, Key(), true, false);
  std::vector<nbxpeer::Bytes> frames;
  frames.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    nbxpeer::FrameFields f;
    f.kind = 1;
    f.serial = static_cast<uint32_t>(i + 1);
    f.messageId = static_cast<uint32_t>(i + 1);
    f.index = 1;
    f.last = 1;
    frames.push_back(nbxpeer::BuildFrame(f, wire, true));
  }
  return frames;
}

nbxpeer::Bytes Joined(const std::vector<nbxpeer::Bytes>& frames) {
  nbxpeer::Bytes out;
  for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
  return out;
}

// Writes the frames one by one at `rate` a second (busy-waiting between them), noting when each
// write began.
void SendPaced(nbxpeer::TestPeer& peer, const std::vector<nbxpeer::Bytes>& frames, double rate,
               std::vector<Clock::time_point>& sent) {
  const auto start = Clock::now();
  const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate));
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto due = start + step * static_cast<long>(i);
    while (Clock::now() < due) {
    }
    sent[i] = Clock::now();
    if (!peer.SendRaw(frames[i])) return;
  }
}

// Dispatches this thread's messages until `done` holds or about twenty seconds have passed.
template <typename P>
bool PumpUntil(P done) {
  const auto limit = Clock::now() + std::chrono::seconds(20);
  for (int i = 0; i < 2000000 && !done() && Clock::now() < limit; ++i) plat::WaitAndDispatch(10);
  return done();
}

struct Flood {
  double rate = 0;  // notifications a second
  bool complete = false;
};

struct Spread {
  double p50 = 0, p99 = 0, worst = 0;
};

// A paced run: from the peer's write (wire) and from the socket's hand-over of the decoded push
// (socket) to the receiver.
struct Paced {
  Spread wire, socket;
  bool complete = false;
};

Spread SpreadOf(const std::vector<Clock::time_point>& from,
                const std::vector<Clock::time_point>& to, size_t count) {
  Spread out;
  std::vector<double> times;
  for (size_t i = 0; i < std::min(count, from.size()); ++i) times.push_back(Micros(to[i] - from[i]));
  if (times.empty()) return out;
  out.p50 = Percentile(times, 0.5);
  out.p99 = Percentile(times, 0.99);
  out.worst = *std::max_element(times.begin(), times.end());
  return out;
}

Paced Timings(const std::vector<Clock::time_point>& sent,
              const std::vector<Clock::time_point>& delivered,
              const std::vector<Clock::time_point>& arrived, size_t count) {
  Paced out;
  out.complete = count >= sent.size();
  out.wire = SpreadOf(sent, arrived, count);
  out.socket = SpreadOf(delivered, arrived, count);
  return out;
}

// ---- The connection alone: pushes counted on this thread's queue ----

class SocketAlone {
 public:
  bool Open() {
    plat::SetThreadHandler([this](plat::Message& m) {
      if (m.code != WM_NET_MESSAGE) return;
      if (count < arrivals.size()) arrivals[count] = Clock::now();
      ++count;
    });
    peer = std::make_unique<nbxpeer::TestPeer>(Key());
    if (!peer->Start()) return false;
    socket = std::make_unique<Stamped<NbxSocket>>(Key(), 128, kNbxCodecAes, 0, 1, 4000);
    if (!socket->Connect("127.0.0.1", peer->Port(), 5, 0, plat::CurrentThreadId(), 0, kGreeting,
                         21, 10000))
      return false;
    return peer->WaitConnected(2000);
  }
  ~SocketAlone() {
    if (socket) socket->Close();
    plat::DispatchReady();
    plat::SetThreadHandler(nullptr);
  }
  std::unique_ptr<nbxpeer::TestPeer> peer;
  std::unique_ptr<Stamped<NbxSocket>> socket;
  size_t count = 0;
  std::vector<Clock::time_point> arrivals;
};

Flood SocketFlood(const nbxpeer::Bytes& stream) {
  Flood out;
  SocketAlone s;
  if (!s.Open()) return out;
  const auto start = Clock::now();
  std::thread sender([&] { s.peer->SendRaw(stream); });
  out.complete = PumpUntil([&] { return s.count >= kFloodPushes; });
  out.rate = static_cast<double>(s.count) / (Micros(Clock::now() - start) / 1e6);
  sender.join();
  return out;
}

Paced SocketPaced(const std::vector<nbxpeer::Bytes>& frames) {
  SocketAlone s;
  if (!s.Open()) return {};
  s.arrivals.resize(frames.size());
  s.socket->Expect(frames.size());
  std::vector<Clock::time_point> sent(frames.size());
  std::thread sender([&] { SendPaced(*s.peer, frames, kPacedRate, sent); });
  PumpUntil([&] { return s.count >= frames.size(); });
  sender.join();
  return Timings(sent, s.socket->delivered, s.arrivals, s.count);
}

// ---- The whole path ----

// The application with its comm thread, its frame window (whose root is the recording frame) and
// its connection to a fresh peer; notifications go to the comm thread as the application's own
// start-up arranges.
class WholePath {
 public:
  explicit WholePath(BenchApp& app) : app_(app) {}
  bool Open() {
    view.arrivals.clear();
    GameApp::SetFramePanelFactory([this] {
      auto f = std::make_unique<BenchFrame>();
      f->view = &view;
      f->bars = &bars;
      return std::unique_ptr<engine::Entity>(std::move(f));
    });
    if (app_.StartCommThread() != 1) return false;
    if (app_.CreateMainWindow() != 1) return false;
    peer = std::make_unique<nbxpeer::TestPeer>(Key());
    if (!peer->Start()) return false;
    app_.connect.InitCipher();
    app_.connect.SetNotifyThread(GetCommThread()->Id());
    int proxyFailed = 0;
    if (app_.connect.Connect("", "127.0.0.1", peer->Port(), &proxyFailed) != 1) return false;
    return peer->WaitConnected(2000);
  }
  ~WholePath() {
    app_.connect.Close();
    app_.StopCommThread();
    plat::DispatchReady();
    app_.SetFrameWnd(nullptr);
    app_.SetGameFrame(nullptr);
    GameApp::SetFramePanelFactory(nullptr);
  }
  std::unique_ptr<nbxpeer::TestPeer> peer;
  Receiver view{kMainGameName, true};
  Receiver bars{kSubSystemName, false};

 private:
  BenchApp& app_;
};

Flood WholeFlood(BenchApp& app, const nbxpeer::Bytes& stream) {
  Flood out;
  WholePath w(app);
  if (!w.Open()) return out;
  const auto start = Clock::now();
  std::thread sender([&] { w.peer->SendRaw(stream); });
  out.complete = PumpUntil([&] { return w.view.count >= kFloodPushes; });
  out.rate = static_cast<double>(w.view.count) / (Micros(Clock::now() - start) / 1e6);
  sender.join();
  out.complete = out.complete && w.bars.count == w.view.count;
  return out;
}

Paced WholePaced(BenchApp& app, const std::vector<nbxpeer::Bytes>& frames) {
  WholePath w(app);
  if (!w.Open()) return {};
  w.view.arrivals.resize(frames.size());
  app.connect.Expect(frames.size());
  std::vector<Clock::time_point> sent(frames.size());
  std::thread sender([&] { SendPaced(*w.peer, frames, kPacedRate, sent); });
  PumpUntil([&] { return w.view.count >= frames.size(); });
  sender.join();
  return Timings(sent, app.connect.delivered, w.view.arrivals, w.view.count);
}

void BM_NotificationsEndToEnd(benchmark::State& state) {
  Scratch scratch;
  if (!scratch.Ok()) {
    state.SkipWithError("scratch folder");
    return;
  }
  plat::EnsureThreadQueue();
  static BenchApp app;
  const nbxpeer::Bytes flood = Joined(BuildPushes(kFloodPushes));
  const std::vector<nbxpeer::Bytes> paced = BuildPushes(kPacedPushes);
  for (auto _ : state) {
    std::vector<double> aloneRate, wholeRate, aloneP99, wholeP50, wholeP99, wireP99;
    for (int round = 0; round < kRounds; ++round) {
      const Flood af = SocketFlood(flood);
      const Flood wf = WholeFlood(app, flood);
      const Paced ap = SocketPaced(paced);
      const Paced wp = WholePaced(app, paced);
      if (!af.complete || !wf.complete || !ap.complete || !wp.complete) {
        state.SkipWithError("a round lost notifications or could not connect");
        return;
      }
      aloneRate.push_back(af.rate);
      wholeRate.push_back(wf.rate);
      aloneP99.push_back(ap.socket.p99);
      wholeP50.push_back(wp.socket.p50);
      wholeP99.push_back(wp.socket.p99);
      wireP99.push_back(wp.wire.p99);
      std::printf("round %d: flood %.0f/s alone, %.0f/s whole; socket to receiver p50/p99/max "
                  "%.1f/%.1f/%.1f us alone, %.1f/%.1f/%.1f us whole; wire to view p50/p99 "
                  "%.1f/%.1f us\n",
                  round + 1, af.rate, wf.rate, ap.socket.p50, ap.socket.p99, ap.socket.worst,
                  wp.socket.p50, wp.socket.p99, wp.socket.worst, wp.wire.p50, wp.wire.p99);
    }
    const double rate = Median(wholeRate), p99 = Median(wholeP99);
    state.counters["alone_per_s"] = Median(aloneRate);
    state.counters["whole_per_s"] = rate;
    state.counters["alone_p99_us"] = Median(aloneP99);
    state.counters["whole_p50_us"] = Median(wholeP50);
    state.counters["whole_p99_us"] = p99;
    state.counters["wire_p99_us"] = Median(wireP99);
    std::printf("notifications end to end: %.0f per second (bar 50000); connection alone %.0f "
                "per second\n",
                rate, Median(aloneRate));
    std::printf("socket to handler at %.0f a second: p50 %.1f us, p99 %.1f us (bar 2000); "
                "connection alone p99 %.1f us; from the peer's write p99 %.1f us\n",
                kPacedRate, Median(wholeP50), p99, Median(aloneP99), Median(wireP99));
  }
}
BENCHMARK(BM_NotificationsEndToEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
