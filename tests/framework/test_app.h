// The test application: a GameApp of three chairs whose hooks answer with a game-info store
// and two game-data buffers of the tests, living in a scratch program folder whose
// configuration folder (ptlq.ini) and platform folder are scratch folders too.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "framework/game_app.h"
#include "framework/game_utils.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "tests/temp_dir.h"

namespace fwtest {

using ScratchDir = qdzvtest::TempDir;

// Points the program folder, the configuration folder and the platform folder at scratch
// folders for the life of the object.
class ScratchFolders {
 public:
  ScratchFolders() {
    plat::OverrideExeDirectory(exe.path());
    SetPlatformConfigDir(config.program());
    plat::WriteIniString("SYSTEM", "ExePath", platform.program() + "hall.exe", GetPlatformIniPath());
  }
  ~ScratchFolders() {
    plat::OverrideExeDirectory("");
    SetPlatformConfigDir("");
    SetEthernetAddressSource(nullptr);
  }
  ScratchDir exe;
  ScratchDir config;
  ScratchDir platform;
};

class TestGameData : public IGameData {
 public:
  int32_t GetWord(int index) const override {
    return index >= 0 && index < 4 ? words[index] : 0;
  }
  void SetWord(int index, int32_t value) override {
    if (index >= 0 && index < 4) words[index] = value;
  }
  void Reset() override { words = {}; }
  int32_t GetBaseSilver() const override { return 0; }
  std::array<int32_t, 4> words{};
};

class TestApp : public GameApp {
 public:
  static constexpr size_t kBlockSize = 3412;
  static constexpr size_t kBlock2Size = 64;

  TestApp() : GameApp("qdzv", 31353, 14, 0) {}
  int GetChairCount() const override { return 3; }
  IGameData* GetGameInfo() override { return &info; }
  GameDataBlock GetGameDataBlock() override { return {block.data(), block.size()}; }
  GameDataBlock GetGameDataBlock2() override { return {block2.data(), block2.size()}; }
  CGameNotify* GetNotify() override { return notifyHandler; }
  using GameApp::LoadSettings;

  // Seats a user on a chair (or among the lookers-on at `looker` >= 0).
  nbx::hall::UserRecord& Seat(int32_t userId, int chair, const char* name, const char* remark = "",
                              int looker = -1) {
    nbx::hall::UserRecord& r = looker >= 0 ? LookerRecord(looker) : ChairRecord(chair);
    r.SetUserId(userId);
    r.SetChair(chair);
    r.SetName(name);
    r.SetRemark(remark);
    r.SetLookOn(looker >= 0 ? 1 : 0);
    return r;
  }

  TestGameData info;
  std::array<uint8_t, kBlockSize> block{};
  std::array<uint8_t, kBlock2Size> block2{};
  CGameNotify* notifyHandler = nullptr;  // the test's, when it has one
};

}  // namespace fwtest
