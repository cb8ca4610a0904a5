// A headless window with the safe-box skin pictures, a connected test application talking to a
// scripted peer on 127.0.0.1, a frame that keeps the message boxes with their OK events, and
// an input bar named "InputBar" (the key pad's and the take dialog's partner).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "net/game_ids.h"
#include "net/game_keys.h"
#include "panels/input_bar.h"
#include "panels/input_widgets.h"
#include "panels/num_key_pad_dlg.h"
#include "panels/safe_box_dlg.h"
#include "tests/framework/peer_fixture.h"
#include "tests/panels/panel_fixture.h"

namespace safeboxtest {

using namespace nbx::ids;
using fwtest::BodyWord;
using fwtest::Words;
using nbxpeer::Bytes;

// The frame's message boxes, with the OK events they would send.
class BoxFrame : public IGameFrame {
 public:
  struct Box {
    std::string text;
    bool hasOk;
    engine::EngineEvent ok;
    int seconds;
    int flags;
    std::string face;
  };
  engine::EngineObject* GetRootObject() override { return nullptr; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char* text, const engine::EngineEvent* ok, const engine::EngineEvent*,
                      int seconds, int flags, const char* face) override {
    boxes.push_back({text ? text : "", ok != nullptr, ok ? *ok : engine::EngineEvent{}, seconds,
                     flags, face ? face : ""});
  }
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  std::vector<Box> boxes;
};

// Two frames stacked: the frame and the client picture.
inline engine::ImageData TwoFrames(int w, int h) {
  engine::ImageData img = gfxtest::TrueColor(w, h, {}, 0, 2);
  for (int i = 0; i < w * h * 2; ++i)
    gfxtest::PutArgb(img.pixels.get() + i * 4, i < w * h ? 0xFF204060u : 0xFFE0E0E0u);
  return img;
}

class SafeBoxScene : public paneltest::PanelScene {
 protected:
  SafeBoxScene() : peer_(nbx::GameKey(nbx::DefaultGameKeyTable(), nbx::kGameChannelKeyEntry)) {}

  void SetUp() override {
    PanelScene::SetUp();
    app_.SetGameFrame(&frame_);
    using paneltest::Picture;
    AddImage("系统信息框模板", TwoFrames(24, 24));
    AddImage("系统信息框_关闭", Picture(14, 14, [](int, int) { return 0x0000C0u; }));
    AddImage("系统通知框_按钮", Picture(34, 30, [](int, int) { return 0x808080u; }));
    AddImage("保险箱按钮", Picture(60, 24, [](int, int) { return 0x606060u; }));
    AddImage("保险箱广告", Picture(300, 40, [](int, int) { return 0x206020u; }));
    AddImage("保险箱框线", Picture(320, 50, [](int, int) { return 0x209020u; }));
    AddImage(kInputBoxImage, Picture(30, 24, [](int, int) { return 0x404040u; }));
    AddImage(kComboButtonImage, Picture(16, 20, [](int, int) { return 0x404080u; }));
    peer_.OnRequest([this](nbxpeer::TestPeer& p, const nbxpeer::PeerRequest& r) {
      fwtest::Answer a;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = answers_.find(r.message.Id());
        if (it == answers_.end() || !r.replyWanted) return;
        a = it->second;
      }
      p.Reply(r, a.id, a.data);
    });
    ASSERT_TRUE(peer_.Start());
    app_.CommandLine().userId = 42;
    app_.CommandLine().gameId = 5;
    app_.CommandLine().displayName = "三人牌局";
    app_.Room().SetRoomId(300);
    app_.SetTableNo(7);
    app_.SetChairNo(1);
    app_.Seat(42, 1, "自己").SetSilver(9000);
    SafeBoxRoom(true);
    app_.connect.InitCipher();
    app_.connect.SetNotifyThread(plat::CurrentThreadId());
    int proxyFailed = 0;
    ASSERT_EQ(app_.connect.Connect("", "127.0.0.1", peer_.Port(), &proxyFailed), 1);
    Script(kReqVersionCheck, kReplyOk, Words({14, 0}));
    bar_ = Make<CInputBar>();
  }
  void TearDown() override {
    app_.connect.Close();
    plat::DispatchReady();
    app_.SetGameFrame(nullptr);
    PanelScene::TearDown();
  }

  void SafeBoxRoom(bool on) {
    app_.Room().SetOptions(on ? static_cast<uint32_t>(kRoomOptionSilver) : 0u);
    app_.Room().SetConfigs(on ? static_cast<int32_t>(kRoomConfigSafeBox) : 0);
  }
  void Script(uint32_t id, uint32_t reply, Bytes data = {}) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[id] = fwtest::Answer{reply, std::move(data)};
  }
  // Every request the peer has seen, once a request with an answer has come back.
  std::vector<nbxpeer::PeerRequest> Seen() {
    std::string t;
    int32_t a = 0, b = 0;
    app_.connect.CheckVersion(t, a, b);
    return peer_.Requests();
  }
  size_t CountOf(uint32_t id) {
    size_t n = 0;
    for (const auto& r : Seen()) n += r.message.Id() == id;
    return n;
  }
  std::optional<Bytes> LastBody(uint32_t id) {
    std::optional<Bytes> found;
    for (const auto& r : Seen())
      if (r.message.Id() == id) found = r.message.data;
    return found;
  }
  // Runs the OK event of a recorded box as the box would on its OK or countdown.
  void PressOk(const BoxFrame::Box box) {  // a copy: the handler may add boxes
    ASSERT_TRUE(box.hasOk);
    engine::Entity* target = panel_->FindObjectById(box.ok.target);
    ASSERT_NE(target, nullptr);
    target->HandleEvent(&box.ok);
  }
  void Send(engine::Entity* to, uint32_t code, uintptr_t wparam = 0) {
    engine::EngineEvent ev;
    engine::MakeEvent(&ev, to->GetId(), code, wparam, 0);
    to->HandleEvent(&ev);
  }
  std::string LastText() const { return frame_.boxes.empty() ? "" : frame_.boxes.back().text; }
  // Opens the safe box with this balance.
  CSafeBoxDlg* Open(int32_t balance) {
    Script(kReqSafeBoxOpen, kReplyOk, Words({1, balance}));
    bar_->OpenSafeBox();
    return bar_->GetSafeBox();
  }
  void TypeAmount(CDepositDlgBase* dlg, const char* text) {
    dlg->GetAmountInput()->Clear();
    dlg->GetAmountInput()->SetText(text);
  }
  // Enters the digits on the pad's keys, wherever the shuffle put them.
  void EnterOnPad(CNumKeyPadDlg* pad, const std::string& digits) {
    for (char c : digits)
      for (int i = 0; i < kKeyPadDigitKeys; ++i)
        if (pad->GetKeyDigit(i) == c - '0') Send(pad, kKeyPadDigit, static_cast<uintptr_t>(i));
  }
  std::string ProgramIni(const char* key) {
    return plat::GetIniString("DEPOSIT", key, "", app_.GetIniPath());
  }

  fwtest::ScratchFolders folders_;
  fwtest::ConnectedApp app_;
  BoxFrame frame_;
  nbxpeer::TestPeer peer_;
  std::mutex mutex_;
  std::map<uint32_t, fwtest::Answer> answers_;
  CInputBar* bar_ = nullptr;
};

}  // namespace safeboxtest
