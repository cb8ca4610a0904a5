// Cold start of the client, headless, against the scripted server and a hall window on a
// private link folder: InitInstance (log, command line, comm thread, wait overlay, hall link,
// connect with the greeting, version check, active configuration), then the default main window
// with the engine, up to its first presented frame; beside a bare headless window presented
// once in the same run.
//   bar: the whole start under 1 s
// The peer's own codec is compiled into this program (it lives with the tests).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_notify.h"
#include "net/game_ids.h"
#include "net/game_keys.h"
#include "platform/link.h"
#include "platform/loop.h"
#include "platform/window.h"
#include "tests/net/peer/peer_codec.cpp"
#include "tests/net/peer/test_peer.cpp"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("qdzv", 31353, 14, 0) {}
  int GetChairCount() const override { return 3; }
  CGameConnect* GetConnect() override { return &connect; }
  CGameNotify* GetNotify() override { return &notify; }
  CGameConnect connect;
  CGameNotify notify;
};

// Pumps until the window has presented something (bounded to 2 s).
bool WaitPresented(plat::Window* w) {
  for (int i = 0; i < 400; ++i) {
    plat::WaitAndDispatch(5);
    if (w && !w->TakePresentedRects().empty()) return true;
  }
  return false;
}

void BM_ColdStart(benchmark::State& state) {
  const uint8_t* key = nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry);

  const std::string linkDir =
      (std::filesystem::temp_directory_path() / ("qdzv-cold-start-" + std::to_string(getpid()))).string();
  setenv("QDZV_LINK_DIR", linkDir.c_str(), 1);
  auto hallEnd = plat::link::Endpoint::Open(linkDir);
  if (!hallEnd) return state.SkipWithError("link");
  plat::link::WindowHandlers h;
  h.allowedCodes = {0x9105, plat::link::kCopyData};
  h.onPost = [](const plat::link::PostedMessage&) {};
  h.onCopyData = [](const plat::link::CopyData&) { return 1u; };
  const uint32_t hallWindow = hallEnd->CreateWindow(h);
  plat::EnsureThreadQueue();

  std::vector<double> init, window, first, total, bare;
  for (auto _ : state) {
    // The bare window first, as the reference.
    auto b0 = Clock::now();
    {
      plat::WindowOptions o;
      o.bounds = plat::Rect{0, 0, 800, 600};
      auto w = plat::Window::Create(o);
      std::vector<uint8_t> pixels(800 * 600 * 4, 0x80);
      plat::Rect all{0, 0, 800, 600};
      if (w) w->Present(pixels.data(), 800, 600, 800 * 4, &all, 1);
    }
    bare.push_back(Ms(Clock::now() - b0));

    // The scripted server takes one client: each round gets its own, started before the clock.
    nbxpeer::TestPeer peer(key);
    peer.OnRequest([](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
      if (!r.replyWanted) return;
      std::vector<uint8_t> data;
      if (r.message.Id() == nbx::ids::kReqVersionCheck) data = {14, 0, 0, 0, 0, 0, 0, 0};
      p.Reply(r, nbx::ids::kReplyOk, data);
    });
    if (!peer.Start()) {
      state.SkipWithError("peer");
      break;
    }

    auto t0 = Clock::now();
    {
      BenchApp app;
      app.SetProcessCommandLine("5|127.0.0.1|20|" + std::to_string(hallWindow) + "|0|42|0|0|0|0|Bench|" +
                                std::to_string(peer.Port()));
      if (!app.InitInstance()) {
        state.SkipWithError("init");
        app.ExitInstance();
        break;
      }
      auto t1 = Clock::now();
      app.CreateMainWindow();
      auto t2 = Clock::now();
      WaitPresented(app.GetFrameWnd()->GetWindow());
      auto t3 = Clock::now();
      init.push_back(Ms(t1 - t0));
      window.push_back(Ms(t2 - t1));
      first.push_back(Ms(t3 - t2));
      total.push_back(Ms(t3 - t0));
      app.SetFrameWnd(nullptr);
      app.ExitInstance();
    }
    plat::DispatchReady();
  }
  std::filesystem::remove_all(linkDir);
  auto mean = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
  };
  state.counters["init_ms"] = mean(init);
  state.counters["window_ms"] = mean(window);
  state.counters["first_frame_ms"] = mean(first);
  state.counters["total_ms"] = mean(total);
  state.counters["bare_window_ms"] = mean(bare);
  std::printf("cold start: %.1f ms (init %.1f, window %.1f, first frame %.1f); bare window %.1f ms; "
              "bar 1000 ms\n",
              mean(total), mean(init), mean(window), mean(first), mean(bare));
}
BENCHMARK(BM_ColdStart)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
