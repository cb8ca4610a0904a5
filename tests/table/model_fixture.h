// Shared helpers of the table-model tests: a private program folder for the settings files, a
// manual clock, a scripted random source and users made in one line.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "table/array_utils.h"
#include "table/game_table.h"
#include "tests/table/seeded_random.h"
#include "tests/temp_dir.h"

namespace modeltest {

// Makes the program folder a fresh temporary folder for the lifetime of the object, so the
// settings files are whatever the test writes.
class SettingsFolder {
 public:
  SettingsFolder() : dir_(scratch_.path()) { plat::OverrideExeDirectory(dir_.string()); }
  ~SettingsFolder() { plat::OverrideExeDirectory(""); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // The table-model ini.
  void WriteIni(const std::string& text) { Write("QdZvSvr.ini", text); }

 private:
  qdzvtest::TempDir scratch_{"qdzv_model"};
  std::filesystem::path dir_;
};

// Hands out scripted values, then zeros; records the seeds it was given.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::deque<int> values = {}) : values_(std::move(values)) {}
  void Seed(uint32_t seed) override { seeds.push_back(seed); }
  int Next() override {
    if (values_.empty()) return 0;
    int v = values_.front();
    values_.pop_front();
    return v;
  }
  void Push(int v) { values_.push_back(v); }
  std::deque<uint32_t> seeds;

 private:
  std::deque<int> values_;
};

inline std::unique_ptr<TableUser> MakeUser(int32_t id, int chair, int32_t score = 0,
                                           int32_t deposit = 0, int looker = 0) {
  auto u = std::make_unique<TableUser>();
  u->userId = id;
  u->chair = chair;
  u->score = score;
  u->deposit = deposit;
  u->lookerOn = looker;
  return u;
}

// Seats users 1..chairs on a table, each with the given score and deposit.
inline void SeatAll(GameTable& t, int32_t score = 0, int32_t deposit = 0) {
  for (int c = 0; c < t.ChairCount(); ++c) t.AddUser(MakeUser(100 + c, c, score, deposit));
}

}  // namespace modeltest

#include "table/landlord_table.h"

namespace modeltest {

// A landlord table with three seated users, dealt through StartGame with a seeded generator and
// a manual clock; the auction is running when it returns.
struct DealtTable {
  plat::ManualClock clock{500000};
  plat::ScopedClock clockScope{clock};
  SeededRandom random;
  ScopedRandomSource randomScope{random};
  LandlordTable table;

  explicit DealtTable(uint32_t seedWord = 1) {
    for (int c = 0; c < 3; ++c) {
      auto u = MakeUser(100 + c, c, 0, 10000);
      u->seedWord1 = static_cast<int32_t>(seedWord);
      table.AddUser(std::move(u));
      table.SetChairOptions(c, kChairOptDeposit);
    }
    int out = -1;
    started = table.StartGame(&out, StartGameArgs{});
  }
  // The cards of a chair in record order.
  std::vector<int32_t> Hand(int chair) {
    int32_t cards[20];
    const int n = table.GetHandCards(chair, cards, 20);
    return std::vector<int32_t>(cards, cards + n);
  }
  int started = 0;
};

}  // namespace modeltest
