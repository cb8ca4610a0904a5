// GameApp's start-up and shutdown: the hall's command line, the connection and version check,
// the default main window with its root frame, starting the hall or the program itself again,
// and the end of the program.
#include <cstdlib>
#include <cstring>

#include "engine/objects/entity.h"
#include "engine/resources/resource_module.h"
#include "framework/comm_thread.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_utils.h"
#include "framework/hall_link.h"
#include "framework/wait_overlay.h"
#include "net/nbx_log.h"
#include "platform/fs.h"
#include "platform/link.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace {

// Passed unchanged to NbxLogInit, the first call of InitInstance, so the later start-up steps can
// already log.
constexpr uint32_t kLogFlags = 0xA001D;
constexpr int kMaxCommandFields = 30;
// ParseCommandLine reads f[0] to f[8] without further checks, so a line with fewer fields than
// this must be turned away first.
constexpr int kHallCommandFields = 9;
constexpr size_t kMaxRelaunchArgs = 1023;
constexpr uint32_t kConnectFailureShowMs = 2000;
constexpr uint32_t kVersionFailureShowMs = 3000;

// The starter lives in a function-local static, built on first use, so SetProgramStarter may be
// called even during static initialisation. The reference lets the setter replace it in place.
GameApp::ProgramStarter& Starter() {
  static GameApp::ProgramStarter starter;
  return starter;
}

GameApp::FramePanelFactory& PanelFactory() {
  static GameApp::FramePanelFactory factory;
  return factory;
}

// A starter that has been set takes over completely: its result is returned and no process is made
// here. Otherwise success means only that the child was started, not that it kept running.
bool StartProgramNow(const std::string& program, const std::vector<std::string>& args) {
  if (Starter()) return Starter()(program, args);
  int error = 0;
  auto child = plat::StartProgram(program, args, {}, &error);
  if (!child) NbxLogPrintf("cannot start %s (errno %d)", program.c_str(), error);
  return child != nullptr;  // the child is not watched: dropping the handle leaves it running
}

// A text field cut to `max` bytes on a character boundary.
std::string Field(const char* text, size_t max) {
  std::string_view t(text);
  return std::string(t.substr(0, nbx::hall::GbkPrefixLength(t, max)));
}

}  // namespace

void GameApp::SetProgramStarter(ProgramStarter starter) { Starter() = std::move(starter); }

void GameApp::SetFramePanelFactory(FramePanelFactory factory) { PanelFactory() = std::move(factory); }

void GameApp::SetFrameWnd(std::unique_ptr<CGameFrameWnd> wnd) { frameWnd_ = std::move(wnd); }

// ---- Start-up ----

int GameApp::InitInstance() {
  NbxLogInit("Game", kLogFlags);
  if (!ParseCommandLine()) return 0;
  // The control container, WinSock and the socket library's window class have no counterpart
  // here: the platform's sockets and loop windows need no start-up.
  InitFrameButtonNames();
  if (!StartCommThread()) {
    plat::ShowMessageBox(nullptr, GetGameDisplayName(), "通讯线程创建失败。", plat::MsgBoxButtons::Ok,
                         plat::MsgBoxIcon::Error);
    return 0;
  }
  // The wait dialog stays on screen while this thread is blocked in a request.
  if (CGameCommThread* t = GetCommThread()) {
    // The overlay is built on the communication thread's dialog, so that thread must already run
    // here and must outlive the overlay; ExitInstance closes them in that order. A failed Create
    // is only logged, and start-up goes on without an overlay.
    auto overlay = std::make_unique<CWaitOverlay>(t->Dialog());
    std::string error;
    if (overlay->Create(&error)) {
      overlay->InstallHook();
      waitOverlay_ = std::move(overlay);
    } else {
      NbxLogPrintf("wait overlay: %s", error.c_str());
    }
  }
  // A link that already exists is kept. This comes before connecting because the failure paths of
  // ConnectGameServer report to the hall.
  if (!IsStandalone() && !hallLink_) OpenHallLink(plat::link::DefaultLinkDirectory());
  return ConnectGameServer() ? 1 : 0;
}

int GameApp::ParseCommandLine() {
  if (IsStandalone()) return 1;
  std::string line = processCommandLine_;
  // A leading quote goes, and the last character with it only when that is the closing quote.
  if (!line.empty() && line.front() == '"') {
    line.erase(0, 1);
    if (!line.empty() && line.back() == '"') line.pop_back();
  }
  // SplitFields is given a writable copy with its own terminator, so processCommandLine_ stays as
  // received. The copy must live until the last f[] entry has been read.
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  char* f[kMaxCommandFields] = {};
  const int n = SplitFields(text.data(), f, kMaxCommandFields, nullptr);
  if (n < kHallCommandFields) {
    plat::MsgBoxAnswer a = plat::ShowMessageBox(
        nullptr, GetGameName(), "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(ruziv2.0)",
        plat::MsgBoxButtons::YesNo, plat::MsgBoxIcon::Info);
    if (a == plat::MsgBoxAnswer::Yes) LaunchHall();
    return 0;
  }
  HallCommandLine& c = commandLine_;
  c.gameId = std::atoi(f[0]);
  c.serverHost = Field(f[1], 31);
  c.roomListKey = std::atoi(f[2]);
  c.hallWindow = static_cast<uint32_t>(std::atoi(f[3]));
  c.field4 = std::atoi(f[4]);
  c.userId = std::atoi(f[5]);
  // Table and chair are stored through setters, not in commandLine_; BuildRelaunchCommandLine
  // reads them back through the getters.
  SetTableNo(std::atoi(f[6]));
  SetChairNo(std::atoi(f[7]));
  c.lookOn = std::atoi(f[8]);
  // Fields from here on are optional, each guarded by the count. With n = 12, f[11] still sets the
  // port, while room options, configs and extended flags are left untouched.
  c.relaunched = n > 9 ? std::atoi(f[9]) : 0;
  if (n > 10) c.displayName = Field(f[10], 127);
  if (n > 11) c.serverPort = std::atoi(f[11]);
  if (n > 12) room_.SetOptions(std::atoi(f[12]));
  if (n > 13) room_.SetConfigs(std::atoi(f[13]));
  if (n > 14) room_.SetExtFlags(std::atoi(f[14]));
  // A port of 0 means the default port (GetServerPort).
  return 1;
}

int GameApp::ConnectGameServer() {
  if (IsStandalone()) return 1;
  CGameConnect* connect = GetConnect();
  if (!connect) return 0;
  ShowWaitText("正在连接游戏服务器......", 1);
  connect->LoadProxySettings(GetHallIniPath());
  connect->InitCipher();
  if (CGameCommThread* t = GetCommThread()) connect->SetNotifyThread(t->Id());
  int proxyUsed = 0;
  // Connect reports through proxyUsed whether a proxy was involved, which picks the message.
  // Either failure path keeps its text up for a fixed time, blocking this thread, then notifies
  // the hall and makes InitInstance return 0.
  if (!connect->Connect("", GetServerHost().c_str(), GetServerPort(), &proxyUsed)) {
    char text[256];
    if (proxyUsed)
      std::snprintf(text, sizeof text, "无法连接代理服务器【%s】，请检查设置是否正确。",
                    connect->GetProxyHost().c_str());
    else
      std::snprintf(text, sizeof text, "%s", "无法连接游戏服务器，请稍后再试。");
    ShowWaitText(text, 1);
    plat::SleepMs(kConnectFailureShowMs);
    NotifyHallLeave(0);
    return 0;
  }
  std::string error;
  int32_t major = 0, minor = 0;
  if (!connect->CheckVersion(error, major, minor)) {
    SetRequiredVersion(major, minor);
    ShowWaitText(error.c_str(), 1);
    plat::SleepMs(kVersionFailureShowMs);
    NotifyHallLeave(0);
    return 0;
  }
  connect->GetActiveConfig();  // its result does not matter here
  // The wait text is taken down only on success, and stays when the keep flag is set.
  if (!GetKeepWaitText()) ShowWaitText(nullptr, 0);
  return 1;
}

// ---- The main window ----

std::unique_ptr<engine::Entity> GameApp::CreateFramePanel() {
  return PanelFactory() ? PanelFactory()() : nullptr;
}

std::unique_ptr<CGameFrameWnd> GameApp::MakeFrameWindow() { return std::make_unique<CGameFrameWnd>(); }

int GameApp::CreateMainWindow() {
  registryKey_ = GetGameDisplayName();
  auto wnd = MakeFrameWindow();
  if (!wnd) return 0;
  CGameFrameWnd* w = wnd.get();
  // Ownership moves to the member before CreateFrame, so w is the pointer to use from here. If
  // CreateFrame fails, the window object remains in frameWnd_ until it is replaced or ShutDown
  // resets it.
  frameWnd_ = std::move(wnd);
  if (!w->CreateFrame(GetGameDisplayName().c_str())) return 0;
  std::unique_ptr<engine::Entity> root = CreateFramePanel();
  // The cast must precede the move, which empties root. It yields null when there is no panel or
  // the panel is not an IGameFrame, and SetGameFrame then receives null.
  IGameFrame* frame = dynamic_cast<IGameFrame*>(root.get());
  w->InitEngine(std::move(root), nullptr);
  SetGameFrame(frame);
  if (plat::Window* window = w->GetWindow()) {
    window->Show(true);
    window->Raise();
  }
  if (waitOverlay_) waitOverlay_->SetCursorWindow(w->GetWindow());
  SetUrlOpenedWindow(w->GetLoopWindow());
  RegisterFrameWindow(w->GetLoopWindow(), w->HallLinkWindow());
  return 1;
}

// ---- Other programs ----

void GameApp::LaunchHall() {
  std::string exe = GetPlatformExePath();
  if (exe.empty()) return;
  StartProgramNow(plat::ToLinuxPath(exe), {});
}

std::string GameApp::BuildRelaunchCommandLine() const {
  const HallCommandLine& c = commandLine_;
  char text[512];
  // The order must match the indexes in ParseCommandLine: 15 fields, f[0] to f[14], with lookOn
  // fixed at 0 and relaunched at 1. The outer quotes are the pair the parser strips. Host and name
  // were cut to 31 and 127 bytes when parsed, so such values fit the 512-byte buffer.
  std::snprintf(text, sizeof text, "\"%d|%s|%d|%u|%d|%d|%d|%d|0|1|%s|%d|%d|%d|%d\"", c.gameId,
                c.serverHost.c_str(), c.roomListKey, c.hallWindow, c.field4, c.userId,
                GetTableNo(), GetChairNo(), c.displayName.c_str(), c.serverPort,
                static_cast<int>(GetRoomOptions()), static_cast<int>(GetRoomConfigs()),
                static_cast<int>(GetRoomExtFlags()));
  return text;
}

int GameApp::Relaunch() {
  commandLine_.relaunched = 1;
  commandLine_.lookOn = 0;
  return StartProgramNow(plat::SelfExecutablePath(), {BuildRelaunchCommandLine()}) ? 1 : 0;
}

int GameApp::RelaunchWithArgs(const char* text) {
  commandLine_.relaunched = 1;
  commandLine_.lookOn = 0;
  const std::string self = plat::SelfExecutablePath();
  // The whole command line (the program, a blank and the text) stays within 1023 bytes.
  std::string_view t = text ? text : "";
  // One byte is for the blank: a 40-byte path leaves 1023 - 40 - 1 = 982 bytes for the text. The
  // comparison keeps the unsigned subtraction from wrapping when the path alone fills the limit;
  // the text is then cut to nothing.
  const size_t room = kMaxRelaunchArgs > self.size() + 1 ? kMaxRelaunchArgs - self.size() - 1 : 0;
  std::string arg(t.substr(0, nbx::hall::GbkPrefixLength(t, room)));
  return StartProgramNow(self, {arg}) ? 1 : 0;
}

// ---- The end ----

void GameApp::CloseWaitOverlay() {
  if (!waitOverlay_) return;
  waitOverlay_->SetCursorWindow(nullptr);
  waitOverlay_->RemoveHook();
  waitOverlay_.reset();
}

int GameApp::ExitInstance() {
  NbxLogClose();
  CloseWaitOverlay();
  StopCommThread();
  return 0;
}

void GameApp::ShutDown() {
  // The new process is started before teardown, while the command-line data and room state it is
  // built from still exist. A failed start does not stop the shutdown.
  if (GetRestartOnExit()) Relaunch();
  // The overlay holds the frame's window as its cursor window, so it must let go before frameWnd_
  // is destroyed.
  CloseWaitOverlay();
  frameWnd_.reset();
  hallLink_.reset();
}
