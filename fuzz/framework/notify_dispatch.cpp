// The notification handler against one hostile notification: the input's first byte picks the
// id from the handler's table (or, past the table, takes the next four bytes as the id), the
// second byte sets the table's state (match client, looker-on, busy, random-table and silver
// rooms), the rest is the body. The root frame has a view and side bars that take the events
// (and free the texts handed to them), so every handler runs down to its last call.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/entity.h"
#include "framework/frame_commands.h"
#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_notify.h"

namespace {

class Receiver : public engine::Entity {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override {
    if (ev->code == kCmdAdvertText) delete[] reinterpret_cast<char*>(ev->wparam);
    return 0;
  }
};

class Root : public engine::EngineObject {
 public:
  engine::Entity* FindObjectByName(const char* name) const override {
    auto it = objects.find(name ? name : "");
    return it == objects.end() ? nullptr : it->second.get();
  }
  uint32_t PlaySound(const char*, int, const engine::EngineEvent*) override { return 0; }
  std::map<std::string, std::unique_ptr<Receiver>> objects;
};

class Frame : public IGameFrame {
 public:
  Frame() {
    for (const char* n : {kMainGameName, kSubSystemName, kAdvertBarName, kUserListBarName, kSideInputBarName})
      root.objects[n] = std::make_unique<Receiver>();
  }
  engine::EngineObject* GetRootObject() override { return &root; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char* text, const engine::EngineEvent*, const engine::EngineEvent*, int,
                      int, const char*) override {
    sink += std::strlen(text);
  }
  void ShowMessageAndQuit(const char* text, int, int, const char*) override { sink += std::strlen(text); }
  void ShowChoiceBox(const char* text, const char* link, int, int, int, const char*, const char*,
                     const char*) override {
    sink += std::strlen(text) + std::strlen(link);
  }
  void OnPlayerEnter(nbx::hall::UserRecord& r) override { sink += r.Name().size(); }
  void OnPlayerLeave(nbx::hall::UserRecord& r) override { sink += r.Name().size(); }
  void OnLookerLeave(nbx::hall::UserRecord& r) override { sink += r.Name().size(); }
  void ShowSystemBoard(const char* text) override { sink += std::strlen(text); }
  Root root;
  size_t sink = 0;
};

class FuzzApp : public GameApp {
 public:
  FuzzApp() : GameApp("qdzv", 31353, 14, 0) { SetUiWait([](uint32_t) {}); }
  int GetChairCount() const override { return 3; }
  CGameNotify* GetNotify() override { return &notify; }
  CGameConnect* GetConnect() override { return &connect; }
  IGameData* GetGameInfo() override { return nullptr; }
  void Reset(uint8_t state) {
    CommandLine().userId = 100;
    CommandLine().gameId = 7;
    CommandLine().lookOn = state & 0x1;
    SetMatchClient(state & 0x2);
    if (state & 0x4) SetBusy();
    else ClearBusy();
    uint32_t configs = 0;
    if (state & 0x8) configs |= kRoomConfigRandomTable;
    if (state & 0x10) configs |= kRoomConfigShowArrivalsWhenBusy | kRoomConfigSafeBox;
    Room().SetU32(292, configs);
    Room().SetU32(16, (state & 0x20) ? uint32_t{kRoomOptionSilver} : 0u);
    SetChairNo(state & 0x40 ? -1 : 0);
    SetTableNo(5);
    for (int c = 0; c < kMaxChairs; ++c) ChairRecord(c) = nbx::hall::UserRecord();
    for (int i = 0; i < 3; ++i) {
      ChairRecord(i).SetUserId(100 + i);
      ChairRecord(i).SetChair(i);
      ChairRecord(i).SetTable(5);
      StartupPlayer(i).SetUserId(100 + i);
    }
    LookerRecord(0).SetUserId(200);
    LookerRecord(0).SetChair(1);
    LookerRecord(0).SetLookOn(1);
  }
  CGameNotify notify;
  CGameConnect connect;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzApp app;
  static Frame frame;
  app.SetGameFrame(&frame);
  if (size < 2) return 0;
  const auto table = CGameNotify::Table();
  uint32_t id;
  size_t at = 2;
  if (data[0] < table.size()) {
    id = table[data[0]].id;
  } else {
    if (size < 6) return 0;
    std::memcpy(&id, data + 2, 4);
    at = 6;
  }
  app.Reset(data[1]);
  // The body on the heap at its exact length, so that a read past it is seen.
  std::vector<uint8_t> body(data + at, data + size);
  app.notify.Dispatch(id, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()));
  app.notify.AfterDispatch(id, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size()));
  return 0;
}
