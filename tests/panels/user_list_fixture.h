// The side-bar list tests' scene: a headless engine with the list pictures registered, the test
// application seated at a three-chair table behind a frame whose root is the scene's panel, a
// stand-in "SubSystem" that keeps the chat lines it is sent, a connection that records the
// call and card-view requests, and recorders on the side-bar hooks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/control_base.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_notify.h"
#include "panels/input_bar.h"
#include "panels/user_list_bar.h"
#include "tests/framework/test_app.h"
#include "tests/panels/panel_fixture.h"

namespace listtest {

using namespace engine;

// Each override notes its arguments and returns without calling the base class, so a test reads
// the requests from the vectors and nothing goes out on a connection.
class RecordingConnect : public CGameConnect {
 public:
  int CallPlayer(int32_t userId) override {
    calls.push_back(userId);
    return 1;
  }
  int RequestMatchPlayer(int32_t userId) override {
    matchPlayers.push_back(userId);
    return 1;
  }
  int AnswerCardView(int32_t lookerId, int32_t allow) override {
    cardViews.emplace_back(lookerId, allow);
    // The record is made before the answer is given, so a request that a test lets fail by
    // changing cardViewAnswer is still counted.
    return cardViewAnswer;
  }
  std::vector<int32_t> calls;
  std::vector<int32_t> matchPlayers;
  std::vector<std::pair<int32_t, int32_t>> cardViews;
  int cardViewAnswer = 1;
};

// The notification handler's call handler, reached when no replacement hook is installed.
class RecordingNotify : public CGameNotify {
 public:
  void OnCallPlayer(const uint8_t* data, uint32_t length) override {
    // Copies the bytes, so the record can be checked after the sender's buffer is gone.
    calls.emplace_back(data, data + length);
  }
  std::vector<std::vector<uint8_t>> calls;
};

// Hands out its own recorders and plain fields in place of the real parts. The getters read the
// fields at each call, so a test can change busyFlag or matchTime in the middle of a scene.
class ListApp : public fwtest::TestApp {
 public:
  CGameConnect* GetConnect() override { return &connect; }
  CGameNotify* GetNotify() override { return &notify; }
  RecordingNotify notify;
  int GetBusyFlag() const override { return busyFlag; }
  int32_t GetMatchTimeValue() const override { return matchTime; }
  RecordingConnect connect;
  int busyFlag = 1;
  int32_t matchTime = 0;
};

// Offers the panels a root to search from and nothing more: there is no event queue, and message
// boxes are dropped without a record. The root stays null until SetUp assigns it and is not owned
// here.
class RootFrame : public IGameFrame {
 public:
  EngineObject* GetRootObject() override { return root; }
  EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char*, const EngineEvent*, const EngineEvent*, int, int,
                      const char*) override {}
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  EngineObject* root = nullptr;
};

// The side-bar container's stand-in: keeps the chat lines.
class SubSystemDouble : public LayoutObject {
 public:
  // The text is copied because the sender keeps its buffer, and a null text is skipped. The event
  // goes on to the base class in either case.
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code == kCmdAppendChatText && ev->wparam)
      chat.emplace_back(reinterpret_cast<const char*>(ev->wparam));
    return LayoutObject::HandleEvent(ev);
  }
  std::vector<std::string> chat;
};

// The input bar with its edit line left out: keeps what it is asked to insert.
class RecordingInputBar : public CInputBar {
 public:
  // Takes the name under which the bar is looked up and does not call the base OnCreate, so no
  // child controls are built.
  void OnCreate() override { SetName(kName); }
  // The text must not be null, since a std::string is built from it.
  void InsertInputText(const char* text) override { inserted.emplace_back(text); }
  std::vector<std::string> inserted;
};

class ListScene : public paneltest::PanelScene {
 protected:
  static constexpr int kRowH = 20;
  static constexpr int kHeaderH = 20;
  static constexpr int kBarThickness = 10;
  static constexpr int32_t kOwnId = 1001;

  // The base scene comes first because it provides the panel and the image store used below. All
  // pictures are registered before a test creates a list.
  void SetUp() override {
    PanelScene::SetUp();
    AddImage(CUserListBar::kHeaderImage, paneltest::Picture(300, kHeaderH, [](int, int) {
               return 0x00C0C0u;
             }));
    AddImage(CUserListBlock::kRowImage, widgettest::FramePicture(300, kRowH, 3));
    AddImage(CUserListBar::kDivideImage, paneltest::Picture(2, 16, [](int, int) { return 0x0u; }));
    AddImage(CUserListBlock::kLookOnImage, paneltest::Picture(16, 16, [](int, int) {
               return 0x00FF00u;
             }));
    for (const char* name : {"ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern",
                             "ScrollBar_VertUpBtn", "ScrollBar_VertDownBtn"})
      AddImage(name, paneltest::Picture(kBarThickness, 10, [](int, int) { return 0x808080u; }));
    for (const char* name : {"ScrollBar_HorzBack", "ScrollBar_HorzBtn", "ScrollBar_HorzPattern",
                             "ScrollBar_HorzLeftBtn", "ScrollBar_HorzRightBtn"})
      AddImage(name, paneltest::Picture(10, kBarThickness, [](int, int) { return 0x808080u; }));

    frame_.root = panel_;
    app_.SetGameFrame(&frame_);
    app_.CommandLine().userId = kOwnId;
    // Chair 0 is the own seat, in agreement with SeatPlayers, which puts kOwnId there.
    app_.SetChairNo(0);
    app_.SetTableNo(12);
    app_.Room().SetRoomId(5);
    sub_ = Make<SubSystemDouble>();
    sub_->SetName("SubSystem");
    sub_->SetSize(300, 200);
    // The position is the centre, so a 300 x 200 object at 150, 100 covers the area from 0, 0.
    sub_->MoveTo(150, 100);

    SideBarHooks hooks;
    // The hooks capture this scene, so they must not stay installed after it ends.
    hooks.playerDetail = [this](int32_t id, int32_t kind) { details_.emplace_back(id, kind); };
    hooks.callEcho = [this](const uint8_t* r, uint32_t n) { echoes_.emplace_back(r, r + n); };
    // SetSideBarHooks returns the hooks it replaces. They are kept so that TearDown can put them
    // back.
    oldHooks_ = SetSideBarHooks(std::move(hooks));
  }
  void TearDown() override {
    // Restored before the base scene is taken down, so that nothing removed there can call into
    // recorders that are about to disappear.
    SetSideBarHooks(std::move(oldHooks_));
    PanelScene::TearDown();
  }

  // Seats the three players 1001 (own), 1002, 1003 on chairs 0 to 2.
  void SeatPlayers() {
    const char* names[] = {"甲方", "乙方", "丙方"};
    for (int c = 0; c < 3; ++c) {
      nbx::hall::UserRecord& r = app_.Seat(kOwnId + c, c, names[c]);
      // Silver is 100, 200, 300 and score 10, 11, 12 by chair. The values all differ, so a
      // mixed-up row or column shows.
      r.SetSilver(100 * (c + 1));
      r.SetScore(10 + c);
      r.SetLevelName("新手");
    }
  }

  // Declared before app_, so the folders exist when the application is built and are removed only
  // after it is destroyed.
  fwtest::ScratchFolders folders_;
  ListApp app_;
  RootFrame frame_;
  SubSystemDouble* sub_ = nullptr;
  SideBarHooks oldHooks_;
  std::vector<std::pair<int32_t, int32_t>> details_;
  std::vector<std::vector<uint8_t>> echoes_;
};

}  // namespace listtest
