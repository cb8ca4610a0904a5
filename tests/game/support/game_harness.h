// GameHarness: the landlord client, whole, on the headless back end. It opens the client's own
// frame window on a work area of the test's width, on a manual clock, in scratch folders whose
// program folder shows the skin the build generates (bin/skins), and runs the application on a
// fake transport (every request recorded and answered from a script) or on a scripted peer on
// 127.0.0.1. A test then drives it as the outside world would: notifications handed over as the
// frame window hands them, time moved forward, the mouse moved and pressed at an object's
// centre; and reads back what the client did: chat lines, sounds, pixels (pixel_probe.h) and
// the table's objects (view_probe.h). It needs no test framework: benchmarks run the client on it
// too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/entity.h"
#include "engine/objects/object_module.h"
#include "engine/sound/music_module.h"
#include "framework/game_notify.h"
#include "game/landlord/landlord_connect.h"
#include "game/landlord/landlord_app.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "tests/game/fake_transport.h"
#include "tests/scratch_dir.h"

namespace gametest {

// The application the harness runs.
using HarnessBaseApp = CLandlordApp;

// Every chat line the client wrote, in order, whether or not a chat box exists to show it.
class ChatCapture {
 public:
  void Add(const char* line) { lines_.emplace_back(line != nullptr ? line : ""); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Lines holding `part` (GBK bytes).
  size_t Count(const std::string& part) const;
  bool Contains(const std::string& part) const { return Count(part) > 0; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

// The engine's sound module with a record of what it was asked: each sound started (its path
// and play count), each channel stopped and each mute change. The sounds still play (silently
// on the dummy audio driver), so channels and finish events behave as in the program.
class RecordingMusic : public engine::MusicModule {
 public:
  struct Played {
    std::string name;
    int plays = 0;
  };
  uint32_t Play(const char* name, int plays, const engine::EngineEvent* event) override;
  void Stop(uint32_t channel) override;
  void SetMute(int flag) override;

  std::vector<Played> played;
  std::vector<uint32_t> stopped;
  std::vector<int> muteCalls;
  // Sounds started whose path holds `part`.
  size_t CountPlayed(const std::string& part) const;
};

// The application under test: the landlord client with its connection replaced by the fake
// transport (unless it runs on a peer) and its chat lines kept.
class HarnessApp : public HarnessBaseApp {
 public:
  explicit HarnessApp(plat::ManualClock* clock) : transport(clock) {}
  CLandlordConnect* GetConnect() override {
    return useFakeTransport ? &transport : HarnessBaseApp::GetConnect();
  }
  void AppendChatText(const char* text) override {
    chat.Add(text);
    HarnessBaseApp::AppendChatText(text);
  }

  FakeTransport<CLandlordConnect> transport;
  bool useFakeTransport = true;
  ChatCapture chat;
};

// One person at the table, as the hall's start-up data would give them.
struct HarnessSeat {
  int32_t userId = 0;
  int chair = 0;
  std::string name;  // GBK
  int32_t silver = 10000;
  int lookOn = 0;
};

struct HarnessOptions {
  // The work area, and so the fitted window: 1000, 1280, 1401 or 1601 wide.
  int width = 1280;
  int height = 800;
  // The own user and seat.
  int32_t userId = 1001;
  int chair = 0;
  int32_t table = 7;
  int lookOn = 0;
  // Room values of the start-up data.
  int32_t roomId = 300;
  uint32_t roomOptions = 0;
  uint32_t roomConfigs = 0;
  uint32_t roomExtFlags = 0;
  std::string roomName = "Room";
  // The other people at the table (the own seat is added from the fields above).
  std::vector<HarnessSeat> others;
  bool match = false;
  bool replay = false;
  // The root frame the program installs; null: the program's own.
  std::function<std::unique_ptr<engine::Entity>()> frameFactory;
  // Hands the start-up-done message to the frame window, as the hall's start-up data does.
  bool startupDone = true;
  // false: the client is told it was started by a hall once its start-up ran (so that entering
  // the game goes out on the transport); there is still no hall link.
  bool standalone = true;
  // Skin packs of bin/skins the harness adds itself, by file name, after the frame has loaded
  // its own (for roots that load none).
  std::vector<std::string> extraPacks;
  // 0: the fake transport; else the port of a peer on 127.0.0.1 the client connects to.
  uint16_t peerPort = 0;
  // Lays the root frame out over the window's client area once the client started, so that the
  // table view has its size (the window host leaves the root's layout to its owner).
  bool layOutRoot = false;

  // false: the harness runs the window on the headless back end whatever the environment says.
  // true: SDL_VIDEODRIVER chooses (x11 under Xvfb shows a real window; dummy stays headless).
  // Injected input still works in a real window: it goes into SDL's event queue by window id.
  bool realWindow = false;
  // The clock the client runs on. Null: a manual clock of the harness's own, installed for the
  // harness's life. Else the caller's, which the caller installs and keeps: a program can then
  // end and start again while the rest of the process keeps the same time.
  plat::ManualClock* clock = nullptr;
};

class GameHarness {
 public:
  static constexpr uint32_t kStepMs = 5;  // the engine's timer period
  // Time given to each injected input: the window's pump, the input module and the engine tick
  // that delivers it.
  static constexpr uint32_t kSettleMs = 20;
  // The folder of the generated skin packs.
  static std::string SkinDirectory();

  explicit GameHarness(HarnessOptions options = {});
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  // Starts the client (once); false (with Error()) when something on the way failed. The
  // application and its fake transport exist from construction, so a test may script replies
  // and set records before.
  bool Start();
  // Closes the window and ends the application; the destructor does it too.
  void Stop();
  bool Running() const { return app_ != nullptr && Window() != nullptr; }
  // Asks the window to close as the close box does; the client's own checks decide.
  void RequestClose();
  // Whether the main window was destroyed (the client agreed to close).
  bool Closed() const;
  const std::string& Error() const { return error_; }

  // One notification from the server, dispatched under the engine's lock as the frame window
  // does (a malformed body is reported to the server); the handler's result.
  CGameNotify::DispatchResult Inject(uint32_t id, const std::vector<uint8_t>& body = {});
  // Moves the clock forward in engine steps, handling every message and timer due at each.
  void Advance(uint32_t ms);
  // Handles what is ready now without moving the clock.
  void Pump();
  // Waits up to `realMs` of real time (for a peer's bytes) while handling messages; true once
  // `done` holds. Bounded: checks every 5 ms.
  bool PumpUntil(const std::function<bool()>& done, uint32_t realMs = 5000);

  // Mouse input at a window point or at the centre of an object (its body: a sprite's picture,
  // a board's plate, a button's picture), through the platform window's injected input.
  void Click(int x, int y);
  void Click(const engine::Entity* object);
  void RightClick(int x, int y);
  void RightClick(const engine::Entity* object);
  void Hover(int x, int y);
  void Hover(const engine::Entity* object);
  // Presses the left button on `from`, moves in `steps` steps to (x, y) and releases there.
  void Drag(const engine::Entity* from, int x, int y, int steps = 4);
  void Drag(int x0, int y0, int x1, int y1, int steps = 4);
  // The point the mouse methods use for an object: the centre of its body, in window pixels.
  static void CentreOf(const engine::Entity* object, int* x, int* y);

  HarnessApp& App() { return *app_; }
  FakeTransport<CLandlordConnect>& Transport() { return app_->transport; }
  ChatCapture& Chat() { return app_->chat; }
  // The recording sound module (it replaces the engine's own once the window exists).
  RecordingMusic* Music() { return music_; }
  plat::ManualClock& Clock() { return *clock_; }
  plat::Window* Window() const;
  engine::Entity* Root() const;
  engine::ObjectModule* Objects() const;
  // The root's "MainGame" and "SubSystem".
  engine::Entity* View() const;
  engine::Entity* SideBars() const;
  // Redraws everything and presents it (for pixel reads).
  void RedrawAll();
  // Lays the root frame out over the window's client area (HarnessOptions::layOutRoot).
  void LayOutRoot();
  // Adds a pack of bin/skins by file name; its entry count (0: not loaded).
  uint32_t AddSkinPack(const std::string& fileName);
  // The program folder and the platform folder of the run.
  std::string ProgramDirectory() const { return exe_.path(); }
  std::string PlatformDirectory() const { return platform_.path(); }

 private:
  void PrepareFolders();
  void FillRecords();
  void ReplaceMusicModule();
  void Press(plat::headless::Button button, int x, int y);

  HarnessOptions options_;
  std::string error_;
  qdzvtest::ScratchDir exe_{"qdzv-harness-exe"};
  qdzvtest::ScratchDir config_{"qdzv-harness-config"};
  qdzvtest::ScratchDir platform_{"qdzv-harness-platform"};
  plat::ManualClock ownClock_{1000};
  plat::ManualClock* clock_ = &ownClock_;
  std::unique_ptr<plat::ScopedClock> clockScope_;
  std::unique_ptr<HarnessApp> app_;
  RecordingMusic* music_ = nullptr;
  bool started_ = false;
  bool initialised_ = false;
  bool foldersSet_ = false;
};

}  // namespace gametest
