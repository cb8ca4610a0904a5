// The side-bar container in a running engine with a test application: the skin pictures its
// stack measures, a frame whose root object finds "SubSystem" (so GameApp::AppendChatText
// reaches the container), a connection that records the chat it is asked to send, and the
// chat box's visible text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/game_connect.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "panels/system_bar.h"
#include "tests/framework/test_app.h"
#include "tests/panels/chat_fixture.h"

namespace bartest {

using namespace chattest;

class RecordingConnect : public CGameConnect {
 public:
  // Keeps a copy of the text and reports success with 1; the base class is not called, so nothing
  // leaves the test.
  int SendChatText2(const char* text) override {
    sent.emplace_back(text);
    return 1;
  }
  std::vector<std::string> sent;
};

class BarApp : public fwtest::TestApp {
 public:
  // The connection is a member, so the pointer is good for as long as the application object
  // lives.
  CGameConnect* GetConnect() override { return &connect; }
  int IsMatch() const override { return match; }
  RecordingConnect connect;
  int match = 0;
};

class BarFrame : public IGameFrame {
 public:
  engine::EngineObject* GetRootObject() override { return root; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char* text, const engine::EngineEvent*, const engine::EngineEvent*,
                      int, int, const char*) override {
    boxes.emplace_back(text);
  }
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  // Not owned. It stays null until MakeBar points it at the new bar, and a later MakeBar moves it
  // to the newer one.
  engine::EngineObject* root = nullptr;
  std::vector<std::string> boxes;
};

// The container with the frame's fit answer set by the test.
class TestSystemBar : public CSystemBar {
 public:
  bool IsFrameFitted() const override { return fitted; }
  // Records the request as "address|kind" in place of passing it on.
  void SendUrlToHall(const std::string& address, int kind) override {
    hallUrls.push_back(address + "|" + std::to_string(kind));
  }
  bool fitted = true;
  std::vector<std::string> hallUrls;
};

class SystemBarEngine : public ChatEngine {
 protected:
  static constexpr int kW = 400;
  static constexpr int kH = 700;

  void SetUp() override {
    // Leaves SetUp when the engine did not start, so the lines below do not work on a missing
    // window or input.
    ASSERT_NO_FATAL_FAILURE(StartEngine(kW, kH, kWithObjects | kWithInput));
    input_->SetWindow(window_.get());
    app_.SetGameFrame(&frame_);
    // The same id is seated below, which makes the seated player the local user.
    app_.CommandLine().userId = 42;
    app_.CommandLine().gameId = 5;
    app_.SetTableNo(7);
    app_.Seat(42, 1, "自己");
    // The settings and the pictures are in place before a test calls MakeBar, so a bar finds them
    // when it is built.
    for (auto [key, value] : {std::pair{50007, 28}, {50008, 22}, {50009, 26}, {50011, 30},
                              {50013, 0x111111}, {50014, 0x222222}, {50015, 0x333333}})
      core_.SetInt(key, value);
    AddImage("SystemInputBar", 200, 60, {0xFF404040});
    AddImage("btnSendChat", 60, 20, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    AddImage("btnQuickChat", 16, 16, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00});
    AddImage("InputBoxBkg", 100, 22, {0xFFFFFFFF});
    AddImage("SystemUserListBar", 50, 40, {0xFF808080});
    AddImage("UserListBlock", 50, 24, {0xFF808080});
    AddImage("SystemMatchListBar", 50, 200, {0xFF808080});
    for (const char* b : {"btnFace", "vq清屏按钮", "vq截屏按钮", "vq投诉按钮", "vq保险箱按钮"})
      AddImage(b, 24, 24, {0xFF101010, 0xFF101010, 0xFF101010, 0xFF101010});
  }
  void TearDown() override {
    // The application holds a bare pointer to frame_. Members are destroyed in reverse order, so
    // frame_ goes before app_, and the pointer is cleared first.
    app_.SetGameFrame(nullptr);
    ChatEngine::TearDown();
  }

  // A safe-box room: silver, the safe-box bit, not looking on.
  void MakeSafeBoxRoom() {
    // Both calls store a whole value, so call this before setting further bits in the same two
    // fields.
    app_.Room().SetU32(16, kRoomOptionSilver);
    app_.Room().SetU32(292, kRoomConfigSafeBox);
  }

  TestSystemBar* MakeBar(Rect r = {0, 0, 300, 700}) {
    // The object list owns the bar and the returned pointer is only borrowed. The root is set
    // before the bar is shown and laid out, so text appended through the application can already
    // find it.
    auto* bar = objects_->Add(std::make_unique<TestSystemBar>());
    frame_.root = bar;
    bar->Show();
    bar->SetLayoutRect(&r);
    return bar;
  }

  // What the chat box shows: characters as their bytes, objects as their plain text.
  std::string ChatText(CSystemBar* bar) {
    CChatBox* chat = bar->GetChatBox();
    // No chat box and an empty one both give "", so a test that needs to tell them apart must
    // check GetChatBox() itself.
    if (!chat) return "";
    std::string s;
    const RichTextModel& m = chat->GetScrollBox()->Model();
    // Follows the item list from first to last, so the result keeps the order of the text. Objects
    // have no character of their own and are looked up by their code.
    for (const RichTextItem* it = m.FirstItem(); it; it = it->next) {
      s += (it->flags & ITEM_OBJECT) ? chat->GetScrollBox()->ObjectPlainText(it->code)
                                     : RichTextModel::CharBytes(*it);
    }
    return s;
  }
  int Send(CSystemBar* bar, uint32_t code, uintptr_t w = 0, uintptr_t l = 0) {
    // Calls the handler directly, not through a queue, so the effects can be checked as soon as
    // this returns.
    EngineEvent ev{bar->GetId(), code, w, l};
    return bar->HandleEvent(&ev);
  }
  static uintptr_t HeapText(const std::string& s) {
    // One byte more for the closing zero: "abc" takes four. Nothing here frees the block, so it
    // passes to the receiver of the event, which must release it with delete[].
    char* block = new char[s.size() + 1];
    std::copy(s.begin(), s.end(), block);
    block[s.size()] = 0;
    return reinterpret_cast<uintptr_t>(block);
  }

  // Declared first, so the folders exist before the application is built and outlast it.
  fwtest::ScratchFolders folders_;
  BarApp app_;
  BarFrame frame_;
};

}  // namespace bartest
