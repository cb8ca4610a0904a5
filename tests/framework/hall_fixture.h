// A connected test application with a hall: PeerTest's application and scripted server, a
// FakeHall on a private link folder that the application's hall link opens too, and a root
// frame that records what the frame window asks of it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/control_base.h"
#include "framework/comm_thread.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_notify.h"
#include "framework/hall_link.h"
#include "hall/fake_hall.h"
#include "net/hall_cipher.h"
#include "net/hall_ids.h"
#include "net/hall_records.h"
#include "tests/framework/peer_fixture.h"

namespace fwtest {

using namespace nbx::hall;

// A root frame that records the frame window's calls.
class LinkedFrame : public engine::LayoutObject, public IGameFrame {
 public:
  engine::EngineObject* GetRootObject() override { return this; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char* text, const engine::EngineEvent* ok, const engine::EngineEvent*,
                      int seconds, int flags, const char* face) override {
    boxes.push_back({text ? text : "", seconds, flags, face ? face : "", ok ? ok->code : 0});
  }
  void ShowMessageAndQuit(const char* text, int seconds, int flags, const char* face) override {
    quitBoxes.push_back({text ? text : "", seconds, flags, face ? face : "", 0});
  }
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  void OnLookerEnter(UserRecord& looker) override { lookersEntered.push_back(looker.UserId()); }
  void ShowRoomPlayerDetail(const UserRecord& user) override { detailsShown.push_back(user.UserId()); }
  int IsShowingPlayerDetail(int32_t userId) const override { return userId == showing ? 1 : 0; }
  void PlacePlayerDetailAt(int32_t userId, int x, int y) override {
    placed.push_back({userId, x, y});
  }
  void ConfirmQuit() override { ++confirmQuits; }
  void RequestForcedQuit() override { ++forcedQuitRequests; }
  int IsLeaveGranted() const override { return leaveGranted; }
  int IsQuitConfirmed() const override { return quitConfirmed; }
  void OnStartupDone() override { ++startupsDone; }
  void OnCopyData(const void*) override { ++copyData; }

  struct Box {
    std::string text;
    int seconds, flags;
    std::string face;
    uint32_t okCode;
  };
  struct Placement {
    int32_t user, x, y;
  };
  std::vector<Box> boxes, quitBoxes;
  std::vector<int32_t> lookersEntered, detailsShown;
  std::vector<Placement> placed;
  int32_t showing = 0;
  int confirmQuits = 0, forcedQuitRequests = 0, startupsDone = 0, copyData = 0;
  int leaveGranted = 0, quitConfirmed = 0;
};

// Side bars that record the commands they get, with the text of those that carry one.
class LinkedSideBars : public engine::Entity {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override {
    commands.push_back({ev->code, ev->wparam ? reinterpret_cast<const char*>(ev->wparam) : ""});
    return 1;
  }
  struct Command {
    uint32_t code;
    std::string text;
  };
  std::vector<Command> commands;
};

// A notification handler that records its calls and answers as told.
class LinkedNotify : public CGameNotify {
 public:
  DispatchResult Dispatch(uint32_t id, const uint8_t*, uint32_t length) override {
    dispatched.push_back({id, length});
    return answer;
  }
  void AfterDispatch(uint32_t id, const uint8_t*, uint32_t) override { after.push_back(id); }
  struct Call {
    uint32_t id, length;
  };
  std::vector<Call> dispatched;
  std::vector<uint32_t> after;
  DispatchResult answer = kHandled;
};

class HallTest : public PeerTest {
 protected:
  static constexpr int32_t kOwnUser = 42, kOwnTable = 7, kOwnChair = 1;

  void SetUp() override {
    PeerTest::SetUp();
    ASSERT_TRUE(scratch.ok());
    linkDir = scratch.File("link");
    HallConfig config;
    config.seats = {SeatConfig{kOwnUser, kOwnTable, kOwnChair, 0}};
    hall = std::make_unique<FakeHallType>(linkDir, config);
    ASSERT_TRUE(hall->Start());
    hall->SetSeatPid(0, getpid());  // the sign answers name the seat's user
    key = hall->Key();
    // The command line of a player at table 7, chair 1.
    app.CommandLine().userId = kOwnUser;
    app.CommandLine().gameId = 5;
    app.CommandLine().hallWindow = hall->Window();
    app.CommandLine().roomListKey = 20;
    app.SetTableNo(kOwnTable);
    app.SetChairNo(kOwnChair);
    ASSERT_EQ(app.OpenHallLink(linkDir), 1);
  }

  void TearDown() override {
    app.SetFrameWnd(nullptr);
    GameApp::SetFramePanelFactory(nullptr);
    app.CloseHallLink();
    hall.reset();
    PeerTest::TearDown();
  }

  // The default main window with a recording root frame.
  CGameFrameWnd* MakeWindow() {
    GameApp::SetFramePanelFactory([this] {
      auto f = std::make_unique<LinkedFrame>();
      frame = f.get();
      return std::unique_ptr<engine::Entity>(std::move(f));
    });
    EXPECT_EQ(app.CreateMainWindow(), 1);
    return app.GetFrameWnd();
  }

  // Runs `f` on another thread while this (the UI) thread dispatches its messages; bounded to
  // about ten seconds.
  template <typename F>
  auto Pumped(F f) {
    auto done = std::async(std::launch::async, std::move(f));
    for (int i = 0; i < 1000 && done.wait_for(std::chrono::milliseconds(0)) !=
                                    std::future_status::ready; ++i)
      plat::WaitAndDispatch(10);
    plat::DispatchReady();
    return done.get();
  }
  // Dispatches this thread's messages until `done` holds; bounded to about five seconds.
  template <typename P>
  bool PumpUntil(P done) {
    for (int i = 0; i < 500 && !done(); ++i) plat::WaitAndDispatch(10);
    return done();
  }
  // Sends copy-data from the hall to the main window and dispatches meanwhile.
  plat::link::SendResult HallSends(uint32_t kind, std::vector<uint8_t> bytes, bool encipher = true) {
    uint32_t window = app.GetMainLinkWindow();
    return Pumped([&] { return hall->SendCopyData(window, kind, bytes, encipher); });
  }
  template <typename R>
  static std::vector<uint8_t> Bytes(const R& r) {
    return std::vector<uint8_t>(r.data(), r.data() + r.size());
  }
  // Moves the manual clock on in steps and dispatches the timers due.
  void Advance(uint64_t ms, uint64_t step = 100) {
    for (uint64_t t = 0; t < ms; t += step) {
      clock.Advance(step);
      plat::DispatchReady();
    }
  }
  std::vector<hall::ReceivedMessage> HallCopyData(uint32_t kind) {
    std::vector<hall::ReceivedMessage> out;
    for (auto& m : hall->Received())
      if (m.copyData && m.kind == kind) out.push_back(m);
    return out;
  }

  using FakeHallType = hall::FakeHall;
  using HallConfig = hall::HallConfig;
  using SeatConfig = hall::SeatConfig;

  qdzvtest::TempDir scratch{"qdzv-hall-link"};
  std::string linkDir;
  std::unique_ptr<hall::FakeHall> hall;
  std::vector<uint8_t> key;
  LinkedFrame* frame = nullptr;
};

}  // namespace fwtest
