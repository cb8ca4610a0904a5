// The game connection's request call on loopback against the scripted peer, with the UI
// thread's blocked-wait hook installed (waits sliced against the wait dialog's dirty event,
// the dialog repainted from its snapshot between slices), beside NbxSocket::SendRequest alone on
// the same peer in the same run.
//   requests: 10,000 sequential 64-byte requests each way, taking turns; bar p50 within 1.1x of
//             the bare call
//   wake:     from the peer's reply to the caller's return; bar p99 under 1 ms
// The peer's own codec is compiled into this program (it lives with the tests).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "framework/comm_wait_dlg.h"
#include "framework/game_connect.h"
#include "net/game_ids.h"
#include "net/game_keys.h"
#include "platform/loop.h"
#include "platform/sync.h"
#include "tests/net/peer/peer_codec.cpp"
#include "tests/net/peer/test_peer.cpp"

namespace {

constexpr int kRequests = 10000;
constexpr uint32_t kEchoRequest = nbx::ids::kReqThrow;
constexpr uint32_t kEchoReply = nbx::ids::kReplyOk;

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_GameRequests(benchmark::State& state) {
  const uint8_t* key = nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry);
  for (auto _ : state) {
    std::atomic<int64_t> repliedAt{0};
    nbxpeer::TestPeer peer(key);
    peer.OnRequest([&](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
      repliedAt.store(Clock::now().time_since_epoch().count());
      p.Reply(r, kEchoReply, r.message.data);
    });
    peer.Start();
    plat::EnsureThreadQueue();
    CGameConnect connect;
    connect.InitCipher();
    int proxyFailed = 0;
    if (!connect.Connect("", "127.0.0.1", peer.Port(), &proxyFailed)) {
      state.SkipWithError("connect");
      return;
    }
    std::vector<uint8_t> data(64, 0x42);

    // The two calls take turns, so that both see the same machine: the bare one without a
    // hook, the framework's with the hook of a UI thread.
    CCommWaitDlg dialog;
    int repaints = 0;
    auto install = [&] {
      plat::BlockedWaitHook hook;
      hook.wake = &dialog.Dirty();
      hook.between = [&](bool woken) {
        if (woken) {
          WaitDialogState s = dialog.Snapshot();
          repaints += s.visible ? 1 : 0;
        }
      };
      plat::SetBlockedWaitHook(std::move(hook));
    };
    std::vector<double> bare, framed, wake;
    bare.reserve(kRequests);
    framed.reserve(kRequests);
    wake.reserve(kRequests);
    for (int i = 0; i < 2 * kRequests; ++i) {
      if (i % 2 == 0) {
        plat::ClearBlockedWaitHook();
        NbxRouteBlock route;
        route.socket = connect.GetSocket();
        route.replyWanted = 1;
        NbxMessage message, reply;
        message.header[1] = kEchoRequest;
        SetMessageData(&message, data.data(), data.size());
        int timedOut = 0;
        auto start = Clock::now();
        if (!connect.NbxSocket::SendRequest(route, message, &reply, &timedOut, 10000, 0, 0, 1,
                                            nullptr, 0)) {
          state.SkipWithError("bare request failed");
          return;
        }
        bare.push_back(Micros(Clock::now() - start));
        continue;
      }
      install();
      std::string text;
      uint32_t length = static_cast<uint32_t>(data.size()), replyId = 0;
      std::unique_ptr<uint8_t[]> replyData;
      auto start = Clock::now();
      if (!connect.SendRequest(text, kEchoRequest, length, data.data(), replyId, replyData, 1)) {
        plat::ClearBlockedWaitHook();
        state.SkipWithError("framed request failed");
        return;
      }
      auto end = Clock::now();
      framed.push_back(Micros(end - start));
      wake.push_back(Micros(end.time_since_epoch() - Clock::duration(repliedAt.load())));
    }
    plat::ClearBlockedWaitHook();
    connect.Close();

    const double p50 = Percentile(framed, 0.5), bareP50 = Percentile(bare, 0.5);
    const double wakeP99 = Percentile(wake, 0.99);
    state.counters["p50_us"] = p50;
    state.counters["bare_p50_us"] = bareP50;
    state.counters["p50_vs_bare"] = p50 / bareP50;
    state.counters["wake_p99_us"] = wakeP99;
    std::printf(
        "game requests: p50 %.1f us (bare %.1f us, %.3fx; bar 1.1x), p99 %.1f us; "
        "wake after the reply p99 %.1f us (bar 1000)\n",
        p50, bareP50, p50 / bareP50, Percentile(framed, 0.99), wakeP99);
  }
}

BENCHMARK(BM_GameRequests)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
