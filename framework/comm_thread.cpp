#include "framework/comm_thread.h"

#include <chrono>
#include <memory>
#include <vector>

#include "framework/game_app.h"
#include "net/nbx_log.h"
#include "net/nbx_socket.h"
#include "platform/clock.h"
#include "platform/loop_redirect.h"

namespace {

std::unique_ptr<CGameCommThread> g_commThread;

// While a test's clock is installed the comm loop waits at most this long between looks at its
// timers, so that timers driven by the injected clock fire soon after the clock moves.
constexpr uint32_t kInjectedClockSliceMs = 20;
// On the system clock the loop's wait already ends when the next timer is due; it looks again
// once a second all the same, in case another clock is installed meanwhile.
constexpr uint32_t kSystemClockSliceMs = 1000;

uint32_t LoopSliceMs() {
  return &plat::CurrentClock() == &plat::SystemClock() ? kSystemClockSliceMs
                                                       : kInjectedClockSliceMs;
}

std::unique_ptr<plat::Payload> TextPayload(const char* text) {
  std::string_view t = text ? text : "";
  return plat::MakePayload<std::vector<uint8_t>>(t.begin(), t.end());
}

}  // namespace

CGameCommThread* GetCommThread() { return g_commThread.get(); }

CGameCommThread::~CGameCommThread() {
  if (thread_.Running()) Post(WM_COMM_QUIT);
  thread_.Join();
}

bool CGameCommThread::Start(const std::string& skinIniPath) {
  ready_.Reset();
  if (!thread_.Start([this, skinIniPath] { Main(skinIniPath); })) return false;
  ready_.Wait();
  return true;
}

bool CGameCommThread::Post(plat::Message& msg) {
  return thread_.Id() != 0 && plat::PostToThread(thread_.Id(), msg);
}

bool CGameCommThread::Post(uint32_t code, uintptr_t w, intptr_t l) {
  plat::Message m(code, w, l);
  return Post(m);
}

void CGameCommThread::Main(std::string skinIniPath) {
  plat::EnsureThreadQueue();
  plat::SetThreadHandler([this](plat::Message& m) { OnMessage(m); });
  dialog_.Create(skinIniPath);
  ready_.Set();
  for (;;) {
    std::optional<int> quit;
    plat::WaitAndDispatch(LoopSliceMs(), &quit);
    if (quit) break;
  }
  dialog_.Destroy();
}

void CGameCommThread::OnMessage(plat::Message& msg) {
  switch (msg.code) {
    case WM_COMM_SETFRAME:
      frame_.store(static_cast<plat::WindowId>(msg.w));
      // The connection's messages then go to the frame window without a turn of this thread;
      // while no frame window exists they still come here and are freed below.
      plat::RedirectThreadMessages(WM_NET_MESSAGE, frame_.load());
      break;
    case WM_COMM_QUIT:
      dialog_.Destroy();
      plat::PostQuit(0);
      break;
    case WM_NET_MESSAGE: {
      // Forwarded with its blocks when the frame window exists; otherwise the blocks are freed
      // with the message.
      plat::WindowId frame = frame_.load();
      if (frame != 0) plat::Post(frame, msg);
      break;
    }
    case WM_COMM_WAITTEXT:
      if (auto* text = msg.PayloadValue<std::vector<uint8_t>>()) {
        std::string copy(text->begin(), text->end());
        dialog_.ShowText(copy, static_cast<int>(msg.l));
      } else {
        dialog_.Hide();
      }
      break;
    case WM_COMM_SKINPATH:
      if (auto* path = msg.PayloadValue<std::vector<uint8_t>>())
        dialog_.OnSkinPath(std::string(path->begin(), path->end()));
      break;
    default:
      break;
  }
}

// ---- GameApp's side ----

int GameApp::StartCommThread() {
  if (g_commThread) return 1;
  auto thread = std::make_unique<CGameCommThread>();
  if (!thread->Start(GetSkinIniPath())) return 0;
  g_commThread = std::move(thread);
  return 1;
}

void GameApp::StopCommThread() {
  if (!g_commThread) return;
  // The wait overlay watches the thread's dialog, so it goes before the thread does.
  CloseWaitOverlay();
  // The loop always reaches the quit message, so the join ends; a slow end is only logged.
  auto start = std::chrono::steady_clock::now();
  g_commThread->Post(WM_COMM_QUIT);
  g_commThread->Join();
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start).count();
  if (took > 1000) NbxLogPrintf("comm thread took %lld ms to end", static_cast<long long>(took));
  g_commThread.reset();
}

int GameApp::ShowWaitText(const char* text, int show) {
  CGameCommThread* t = GetCommThread();
  if (t == nullptr) return 0;
  plat::Message m(WM_COMM_WAITTEXT, show ? 1 : 0, 0, show ? TextPayload(text) : nullptr);
  return t->Post(m) ? 1 : 0;
}

int GameApp::ShowWaitTextTimed(const char* text, int seconds) {
  CGameCommThread* t = GetCommThread();
  if (t == nullptr) return 0;
  plat::Message m(WM_COMM_WAITTEXT, 1, seconds, TextPayload(text));
  return t->Post(m) ? 1 : 0;
}
