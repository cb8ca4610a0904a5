// Replay tests' doubles: a frame that keeps the message boxes it was asked to show, a
// dispatcher that keeps every record and view reset it receives (with the clock's time), and a
// fixture with the test application seated at a table in scratch folders on a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "framework/game_app.h"
#include "panels/replay_format.h"
#include "panels/replay_panel.h"
#include "platform/clock.h"
#include "tests/framework/test_app.h"

namespace replaytest {

class BoxFrame : public IGameFrame {
 public:
  engine::EngineObject* GetRootObject() override { return nullptr; }
  engine::EventQueue* GetEventQueue() override { return nullptr; }
  void ShowMessageBox(const char* text, const engine::EngineEvent*, const engine::EngineEvent*,
                      int seconds, int, const char*) override {
    boxes.push_back(text);
    lastSeconds = seconds;
  }
  void ShowMessageAndQuit(const char*, int, int, const char*) override {}
  void ShowChoiceBox(const char*, const char*, int, int, int, const char*, const char*,
                     const char*) override {}
  std::vector<std::string> boxes;
  int lastSeconds = 0;
};

struct Dispatched {
  uint32_t id;
  std::string data;
  uint64_t at;  // clock time of the dispatch
};

class RecordingDispatcher : public IReplayDispatcher {
 public:
  void DispatchRecord(uint32_t id, const uint8_t* data, uint32_t length) override {
    records.push_back({id, std::string(reinterpret_cast<const char*>(data), length), plat::NowMs()});
  }
  void ResetView(bool matchFormat) override { resets.push_back(matchFormat); }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> out;
    for (const Dispatched& d : records) out.push_back(d.id);
    return out;
  }
  std::vector<Dispatched> records;
  std::vector<bool> resets;
};

// One record to add: wait `after` ms on the clock, then add id with data.
struct Step {
  uint32_t after;
  uint32_t id;
  std::string data;
};

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.SetLocal(2017, 2, 3, 9, 5, 7);
    app_.SetGameFrame(&frame_);
    app_.CommandLine().gameId = 77;
    app_.CommandLine().userId = 1001;
    app_.CommandLine().displayName = "斗地主";
    app_.SetChairNo(1);
    app_.SetTableNo(12);
    app_.Room().SetRoomId(5);
    app_.Room().SetOptions(0x4);
    app_.Room().SetConfigs(0x1008);
    app_.Table().SetPlayerCount(3);
    const char* names[] = {"甲", "乙", "丙"};
    for (int c = 0; c < 3; ++c) {
      nbx::hall::UserRecord& r = app_.Seat(1000 + c, c, names[c], "备注");
      r.SetSilver(5000 + c);
      r.SetScore(-3 + c);
      r.SetLevelId(7);
      r.SetLevelName("新手");
      r.SetWins(10 + c);
      r.SetGames(20 + c);
      r.SetSeconds(3600);
      r.SetWord18(18);
      r.SetWord28(28);
    }
    for (uint32_t w : {8u, 9u, 10u, 13u}) replay::WriteU32(app_.block.data() + 4 * w, 100 + w);
  }

  // Records a hand with the panel and saves it; the file's bytes (empty when none was written).
  std::string Record(CReplayPanel& panel, const std::vector<Step>& steps, int write = 1) {
    panel.StartRecord();
    panel.WriteGameBlock();
    for (const Step& s : steps) {
      clock_.Advance(s.after);
      panel.AddRecord(s.id, s.data.data(), static_cast<uint32_t>(s.data.size()));
    }
    path_ = panel.SaveReplay(write);
    uint32_t size = 0;
    auto bytes = engine::ReadWholeFile(path_, &size);
    return bytes ? std::string(reinterpret_cast<char*>(bytes.get()), size) : std::string();
  }

  static int Load(CReplayPanel& panel, const std::string& file) {
    return panel.LoadReplay(reinterpret_cast<const uint8_t*>(file.data()),
                            static_cast<uint32_t>(file.size()));
  }

  // Three records: 211040 at 0 ms, 221170 at 300 ms, 211080 at 900 ms.
  static std::vector<Step> Hand() {
    return {{0, 211040, "start"}, {300, 221170, "cards"}, {600, 211080, "over"}};
  }

  plat::ManualClock clock_{5000};
  plat::ScopedClock scope_{clock_};
  fwtest::ScratchFolders folders_;
  fwtest::TestApp app_;
  BoxFrame frame_;
  std::string path_;
};

}  // namespace replaytest
