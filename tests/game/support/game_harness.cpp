/*
 * Runs the whole client inside a test, on a manual clock and in scratch folders, and drives it
 * through injected notifications and mouse input. The constructor redirects the folders and makes
 * the application, Start brings up the window, records, connection and recording music module, and
 * Stop undoes this in reverse dependency order. Time moves only when Advance steps the clock and
 * dispatches what is ready, so nearly every input helper ends with it. The folder overrides, work
 * area and frame panel factory are process-wide, which is why Stop must reset them before another
 * harness is used.
 */
#include "tests/game/support/game_harness.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/module_ids.h"
#include "engine/objects/button.h"
#include "engine/objects/control_base.h"
#include "engine/objects/engine_object.h"
#include "engine/resources/resource_module.h"
#include "framework/comm_thread.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_utils.h"
#include "game/family/card_sprite.h"
#include "game/family/player_board.h"
#include "panels/game_frame.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "platform/loop.h"
#include "qdzv_test_paths.h"

namespace gametest {

namespace headless = plat::headless;

// Counts lines, not occurrences: a line holding the part twice adds one, and an empty part matches
// every line.
size_t ChatCapture::Count(const std::string& part) const {
  size_t n = 0;
  for (const std::string& l : lines_) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// The call is noted before it is passed on, so it is kept even if the real module refuses to play.
// A null name is recorded as empty text, since std::string cannot be built from null.
uint32_t RecordingMusic::Play(const char* name, int plays, const engine::EngineEvent* event) {
  played.push_back({name != nullptr ? name : "", plays});
  return MusicModule::Play(name, plays, event);
}

void RecordingMusic::Stop(uint32_t channel) {
  stopped.push_back(channel);
  MusicModule::Stop(channel);
}

void RecordingMusic::SetMute(int flag) {
  muteCalls.push_back(flag);
  MusicModule::SetMute(flag);
}

// Matches by substring like ChatCapture::Count, but repeated plays of one name each add one.
size_t RecordingMusic::CountPlayed(const std::string& part) const {
  size_t n = 0;
  for (const Played& p : played) n += p.name.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// The path is fixed at build time. Without the definition it is empty, which Start turns into an
// error instead of running without pictures.
std::string GameHarness::SkinDirectory() {
#ifdef QDZV_DEFAULT_SKINS
  return QDZV_DEFAULT_SKINS;
#else
  return {};
#endif
}

GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options)) {
  // The application exists from here on (its transport can be scripted before Start); it reads
  // its settings from the scratch program folder, on the manual clock.
  plat::EnsureThreadQueue();
  PrepareFolders();
  // A clock given in the options stays the caller's, and no scope is made for it here. Otherwise
  // the harness's own clock is installed for as long as clockScope_ lives.
  if (options_.clock != nullptr)
    clock_ = options_.clock;
  else
    clockScope_ = std::make_unique<plat::ScopedClock>(ownClock_);
  app_ = std::make_unique<HarnessApp>(clock_);
}

GameHarness::~GameHarness() { Stop(); }

void GameHarness::PrepareFolders() {
  // The program folder holds only the skin: a link to the packs the build generated, so that
  // the client reads them where it reads its own, and writes its files into scratch folders.
  std::error_code ec;
  // A failed link is not reported here, because ec is only there to keep the call from throwing.
  // Start checks the skin directory itself.
  std::filesystem::create_directory_symlink(SkinDirectory(), exe_.File("skins"), ec);
  plat::OverrideExeDirectory(exe_.path());
  SetPlatformConfigDir(config_.program());
  plat::WriteIniString("SYSTEM", "ExePath", platform_.program() + "hall.exe", GetPlatformIniPath());
  foldersSet_ = true;
}

// Writes the same values each time from the options, so Start can call it both before and after
// InitInstance.
void GameHarness::FillRecords() {
  HarnessApp& a = *app_;
  HallCommandLine& c = a.CommandLine();
  c.userId = options_.userId;
  c.lookOn = options_.lookOn;
  c.displayName = "qdzv";
  a.SetChairNo(options_.chair);
  a.SetTableNo(options_.table);
  nbx::hall::RoomRecord& room = a.Room();
  room.SetRoomId(options_.roomId);
  room.SetOptions(static_cast<int32_t>(options_.roomOptions));
  room.SetConfigs(static_cast<int32_t>(options_.roomConfigs));
  room.SetExtFlags(static_cast<int32_t>(options_.roomExtFlags));
  room.SetName(options_.roomName);
  // The own seat goes first, so an own player who looks on takes looker record 0 ahead of the
  // others.
  std::vector<HarnessSeat> seats = options_.others;
  seats.insert(seats.begin(), HarnessSeat{options_.userId, options_.chair, "Tester", 10000,
                                          options_.lookOn});
  int players = 0, lookers = 0;
  for (const HarnessSeat& s : seats) {
    // Players are stored by chair, lookers in order of appearance. Playing seats therefore need
    // distinct chairs: two with the same chair would write one record but count as two players.
    nbx::hall::UserRecord& r = s.lookOn ? a.LookerRecord(lookers++) : a.ChairRecord(s.chair);
    r.SetUserId(s.userId);
    r.SetChair(s.chair);
    r.SetTable(options_.table);
    r.SetName(s.name);
    r.SetSilver(s.silver);
    r.SetLookOn(s.lookOn);
    if (!s.lookOn) ++players;
  }
  a.Table().SetPlayerCount(players);
  a.Table().SetLookerCount(lookers);
}

// Runs once. A later call does not retry after a failure but only reports Running(), and error_
// keeps the reason for the first failure.
bool GameHarness::Start() {
  if (started_) return Running();
  started_ = true;
  if (!exe_.ok() || !config_.ok() || !platform_.ok()) {
    error_ = "cannot make the scratch folders";
    return false;
  }
  if (SkinDirectory().empty() || !std::filesystem::exists(SkinDirectory() + "/skin.ini")) {
    error_ = "the generated skin is missing: " + SkinDirectory();
    return false;
  }
  // Headless mode and the work area must be set before InitInstance, which makes the main window.
  if (!options_.realWindow) headless::Enable();
  headless::SetWorkArea({0, 0, options_.width, options_.height});
  app_->useFakeTransport = options_.peerPort == 0;
  // The client's blocking pauses on the UI thread pass on the manual clock, at once.
  app_->SetUiWait([this](uint32_t ms) { clock_->Advance(ms); });
  // Standalone is on during InitInstance whatever the options say, and is switched off again
  // further down if the test did not ask for it.
  app_->SetStandalone(1);
  app_->SetMatchClient(options_.match ? 1 : 0);
  if (options_.replay) app_->SetReplayMode(1);
  GameApp::SetFramePanelFactory(options_.frameFactory
                                    ? options_.frameFactory
                                    : [] { return std::unique_ptr<engine::Entity>(new CGameFrame()); });
  FillRecords();
  // The application's start-up makes the main window; standalone, it also fills the start-up
  // fields as a replay would, so the run's own records are written again afterwards.
  if (!app_->InitInstance()) {
    error_ = "InitInstance failed";
    return false;
  }
  // Set only after InitInstance succeeded, so that Stop calls ExitInstance just for an application
  // that was initialised.
  initialised_ = true;
  FillRecords();
  if (!options_.standalone) app_->SetStandalone(0);
  // InitInstance may return true without a window, so one is made here when it is still absent.
  if (Window() == nullptr && !app_->CreateMainWindow()) {
    error_ = "CreateMainWindow failed";
    return false;
  }
  if (Window() == nullptr) {
    error_ = "no main window";
    return false;
  }
  // With a peer port the real transport is used. The cipher and the thread to notify are set
  // before Connect, so they are in place when the first data can arrive.
  if (options_.peerPort != 0) {
    CGameConnect* connect = app_->GetConnect();
    connect->InitCipher();
    if (CGameCommThread* t = GetCommThread()) connect->SetNotifyThread(t->Id());
    int proxyUsed = 0;
    if (!connect->Connect("", "127.0.0.1", options_.peerPort, &proxyUsed)) {
      error_ = "cannot connect to the peer";
      return false;
    }
  }
  ReplaceMusicModule();
  for (const std::string& pack : options_.extraPacks) {
    if (AddSkinPack(pack) == 0) {
      error_ = "skin pack not loaded: " + pack;
      return false;
    }
  }
  // Lets work queued during start-up run before the root is laid out. The start-up message below
  // is posted, not sent, and needs its own Advance to be handled.
  Advance(20);
  if (options_.layOutRoot) LayOutRoot();
  if (options_.startupDone) {
    plat::Post(app_->GetFrameWnd()->GetLoopWindow(), WM_GAME_STARTUPDONE);
    Advance(20);
  }
  return true;
}

// Does nothing if there is no window or the root is not a LayoutObject, as a frameFactory may
// supply another kind of entity.
void GameHarness::LayOutRoot() {
  auto* root = dynamic_cast<engine::LayoutObject*>(Root());
  plat::Window* window = Window();
  if (root == nullptr || window == nullptr) return;
  const engine::Rect r{0, 0, window->ClientWidth(), window->ClientHeight()};
  root->SetLayoutRect(&r);
  Pump();
}

// The destructor calls this too, so it must bear repetition: the second time app_ is empty and
// foldersSet_ is false. The harness cannot be started again afterwards, because started_ stays
// true.
void GameHarness::Stop() {
  if (app_) {
    // The window goes first (its engine and timers with it), then the threads, then the app.
    app_->SetFrameWnd(nullptr);
    plat::DispatchReady();
    if (initialised_) app_->ExitInstance();
    app_.reset();
    // music_ is a plain pointer to a module the engine core owned, so it must not outlive the
    // application.
    music_ = nullptr;
    plat::DispatchReady();
  }
  GameApp::SetFramePanelFactory(nullptr);
  clockScope_.reset();
  if (foldersSet_) {
    plat::OverrideExeDirectory("");
    SetPlatformConfigDir("");
    headless::SetWorkArea({0, 0, 1024, 768});
    foldersSet_ = false;
  }
}

void GameHarness::RequestClose() {
  if (plat::Window* w = Window()) headless::InjectClose(*w);
  Advance(kSettleMs);
}

// True while the frame object still exists but its loop window is gone. After Stop there is no
// application, and the answer is false.
bool GameHarness::Closed() const {
  return app_ != nullptr && app_->GetFrameWnd() != nullptr && app_->GetFrameWnd()->GetLoopWindow() == 0;
}

// The core stays locked across the swap, so no other holder of the lock finds it without a music
// module. The raw pointer is taken before ownership moves to the core, and is kept only if the
// load succeeded.
void GameHarness::ReplaceMusicModule() {
  engine::GameCore* core = app_->GetFrameWnd()->GetCore();
  core->Lock();
  core->UnloadModule(engine::kMusicModuleId);
  auto music = std::make_unique<RecordingMusic>();
  RecordingMusic* raw = music.get();
  if (core->LoadModule(std::move(music), true, false) == engine::kEngineOk) music_ = raw;
  core->Unlock();
}

plat::Window* GameHarness::Window() const {
  return app_ && app_->GetFrameWnd() ? app_->GetFrameWnd()->GetWindow() : nullptr;
}

engine::Entity* GameHarness::Root() const {
  return app_ && app_->GetFrameWnd() ? app_->GetFrameWnd()->GetRootObject() : nullptr;
}

engine::ObjectModule* GameHarness::Objects() const {
  if (!app_ || !app_->GetFrameWnd()) return nullptr;
  return static_cast<engine::ObjectModule*>(
      app_->GetFrameWnd()->GetCore()->FindModule(engine::kObjectModuleId));
}

engine::Entity* GameHarness::View() const { return app_ ? app_->GetMainGame() : nullptr; }
engine::Entity* GameHarness::SideBars() const { return app_ ? app_->GetSubSystem() : nullptr; }

// Returns 0 when there is no suitable root or resource module, which Start treats as a pack that
// failed to load.
uint32_t GameHarness::AddSkinPack(const std::string& fileName) {
  auto* root = dynamic_cast<engine::EngineObject*>(Root());
  if (root == nullptr) return 0;
  const std::string path = SkinDirectory() + "/" + fileName;
  engine::ResourceModule* resources = static_cast<engine::ResourceModule*>(
      app_->GetFrameWnd()->GetCore()->FindModule(engine::kResourceModuleId));
  return resources != nullptr ? resources->AddPackFile(path.c_str()) : 0;
}

// Delivers a notification as if it had arrived from the server. Without a notify object the result
// is kMalformedBody, the same as for a bad body.
CGameNotify::DispatchResult GameHarness::Inject(uint32_t id, const std::vector<uint8_t>& body) {
  CGameNotify* notify = app_ ? app_->GetNotify() : nullptr;
  if (notify == nullptr) return CGameNotify::kMalformedBody;
  // The body in a block of its own, so that a reader going past its end is caught.
  std::unique_ptr<uint8_t[]> data;
  // An empty body reaches the handler as a null pointer with length 0.
  if (!body.empty()) {
    data = std::make_unique<uint8_t[]>(body.size());
    std::copy(body.begin(), body.end(), data.get());
  }
  const uint32_t length = static_cast<uint32_t>(body.size());
  engine::Entity* root = Root();
  // Dispatch and the failure report run under the core lock. AfterDispatch runs once it is
  // released, and for every result, including a malformed body.
  if (root != nullptr) root->LockCore();
  const CGameNotify::DispatchResult r = notify->Dispatch(id, data.get(), length);
  if (r == CGameNotify::kMalformedBody) {
    if (CGameConnect* connect = app_->GetConnect()) connect->ReportNotifyFailure(id, data.get(), length);
  }
  if (root != nullptr) root->UnlockCore();
  notify->AfterDispatch(id, data.get(), length);
  return r;
}

// Moves in steps of kStepMs so that timers fire near their due time and in order, not all after
// one jump. The total is rounded up to whole steps: if the step were 10, 25 would pass 30 ms. Zero
// dispatches nothing; use Pump for that.
void GameHarness::Advance(uint32_t ms) {
  for (uint32_t t = 0; t < ms; t += kStepMs) {
    clock_->Advance(kStepMs);
    plat::DispatchReady();
  }
}

void GameHarness::Pump() { plat::DispatchReady(); }

// Waits in real time for work the manual clock cannot hurry, such as another thread's; the manual
// clock stands still meanwhile. The condition is tested before the deadline, so one already met
// succeeds even with realMs 0.
bool GameHarness::PumpUntil(const std::function<bool()>& done, uint32_t realMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    plat::DispatchReady();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void GameHarness::RedrawAll() {
  if (engine::ObjectModule* objects = Objects()) objects->RedrawAll();
  Advance(20);
}

// Composite objects are aimed at through the picture or canvas they show, if they have one, and
// others through their own position. A null object gives -1, -1, so a click on it is still
// injected, but at that point.
void GameHarness::CentreOf(const engine::Entity* object, int* x, int* y) {
  const engine::Entity* body = object;
  if (auto* s = dynamic_cast<const CCardSprite*>(object); s && s->GetPicture()) {
    body = s->GetPicture();
  } else if (auto* b = dynamic_cast<const CPlayerBoard*>(object); b && b->GetCanvas()) {
    body = b->GetCanvas();
  } else if (auto* btn = dynamic_cast<const engine::Button*>(object); btn && btn->GetPicture()) {
    body = btn->GetPicture();
  }
  *x = body != nullptr ? static_cast<int>(body->GetX()) : -1;
  *y = body != nullptr ? static_cast<int>(body->GetY()) : -1;
}

// The move comes first and is given time to settle, so the object under the pointer can react to
// it before the button goes down. Without a window nothing is injected and no time passes.
void GameHarness::Press(headless::Button button, int x, int y) {
  plat::Window* w = Window();
  if (w == nullptr) return;
  headless::InjectMouseMove(*w, x, y);
  Advance(kSettleMs);
  headless::InjectButton(*w, button, true, x, y);
  Advance(kSettleMs);
  headless::InjectButton(*w, button, false, x, y);
  Advance(kSettleMs);
}

void GameHarness::Click(int x, int y) { Press(headless::Button::Left, x, y); }
void GameHarness::RightClick(int x, int y) { Press(headless::Button::Right, x, y); }

void GameHarness::Click(const engine::Entity* object) {
  int x = 0, y = 0;
  CentreOf(object, &x, &y);
  Click(x, y);
}

void GameHarness::RightClick(const engine::Entity* object) {
  int x = 0, y = 0;
  CentreOf(object, &x, &y);
  RightClick(x, y);
}

void GameHarness::Hover(int x, int y) {
  if (plat::Window* w = Window()) headless::InjectMouseMove(*w, x, y);
  Advance(kSettleMs);
}

void GameHarness::Hover(const engine::Entity* object) {
  int x = 0, y = 0;
  CentreOf(object, &x, &y);
  Hover(x, y);
}

void GameHarness::Drag(const engine::Entity* from, int x, int y, int steps) {
  int x0 = 0, y0 = 0;
  CentreOf(from, &x0, &y0);
  Drag(x0, y0, x, y, steps);
}

// The pointer travels in a straight line with the button held, and each stop is given time to
// settle. Fewer than one step is raised to 1, which also avoids dividing by zero.
void GameHarness::Drag(int x0, int y0, int x1, int y1, int steps) {
  plat::Window* w = Window();
  if (w == nullptr) return;
  if (steps < 1) steps = 1;
  headless::InjectMouseMove(*w, x0, y0);
  Advance(kSettleMs);
  headless::InjectButton(*w, headless::Button::Left, true, x0, y0);
  Advance(kSettleMs);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the rounding from adding up and makes the last move land
    // exactly on the target: from 10 to 110 in 4 steps, x is 35, 60, 85 and 110.
    headless::InjectMouseMove(*w, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    Advance(kSettleMs);
  }
  headless::InjectButton(*w, headless::Button::Left, false, x1, y1);
  Advance(kSettleMs);
}

}  // namespace gametest
