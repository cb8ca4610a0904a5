// The landlord client's application while the card game itself is still to come: three chairs,
// enter value 0, no recording, no forced-quit requests, the framework's default window and the
// root frame of panels/.
#pragma once

#include <array>
#include <memory>

#include "framework/game_app.h"
#include "framework/game_connect.h"
#include "framework/game_notify.h"

class LandlordGameData : public IGameData {
 public:
  int32_t GetWord(int index) const override {
    return index >= 0 && index < static_cast<int>(words_.size()) ? words_[index] : 0;
  }
  void SetWord(int index, int32_t value) override {
    if (index >= 0 && index < static_cast<int>(words_.size())) words_[index] = value;
  }
  void Reset() override { words_ = {}; }
  int32_t GetBaseSilver() const override { return 0; }

 private:
  std::array<int32_t, 4> words_{};
};

class LandlordApp : public GameApp {
 public:
  static constexpr int kDefaultPort = 31353;
  static constexpr int kVersionMajor = 14;
  static constexpr int kVersionMinor = 0;

  LandlordApp();
  int GetChairCount() const override { return 3; }
  int32_t GetEnterValue() const override { return 0; }
  int GetGameValue58() const override { return 0; }  // no recording of hands
  int CanRequestForcedQuit() override { return 0; }
  CGameConnect* GetConnect() override { return &connect_; }
  CGameNotify* GetNotify() override { return &notify_; }
  IGameData* GetGameInfo() override { return &info_; }

 private:
  CGameConnect connect_;
  CGameNotify notify_;
  LandlordGameData info_;
};
