#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "model_fixture.h"
#include "table/landlord_table.h"
#include "table/settings.h"

namespace {

using modeltest::SettingsFolder;

TEST(ModelSettings, MissingFileGivesEveryDefault) {
  SettingsFolder folder;
  struct Case {
    const char* section;
    int def;
  } cases[] = {{"throwwait", 25},
               {"CrazyMode", 0},
               {"RazzMode", 0},
               {"MakeDeal", 0},
               {"RobotSpecialAuctionMode", 0},
               {"RobotNeedMakeDeal", 1},
               {"basescore", 0},
               {"MinChangeableBaseDeposit", 10},
               {"MinChangeableFeeValue", 1}};
  for (const Case& c : cases) EXPECT_EQ(tableset::ReadRoomInt(c.section, 1025, c.def), c.def);
  int32_t info[tableset::kMakeDealValues];
  tableset::ReadMakeDealInfo(1025, info);
  for (int v : info) EXPECT_EQ(v, -1);
  EXPECT_EQ(tableset::ReadKickTime(), 120);
}

TEST(ModelSettings, RoomKeysAndEditsTakeEffectAtNextRead) {
  SettingsFolder folder;
  folder.WriteIni("[throwwait]\n1025=15\n-3=9\n[RAZZMODE]\n1025=1\n");
  EXPECT_EQ(tableset::ReadRoomInt("throwwait", 1025, 25), 15);
  EXPECT_EQ(tableset::ReadRoomInt("throwwait", -3, 25), 9);
  EXPECT_EQ(tableset::ReadRoomInt("throwwait", 7, 25), 25);
  EXPECT_EQ(tableset::ReadRoomInt("RazzMode", 1025, 0), 1);
  folder.WriteIni("[throwwait]\n1025=30\n");
  EXPECT_EQ(tableset::ReadRoomInt("throwwait", 1025, 25), 30);
}

TEST(ModelSettings, MakeDealInfoSectionChoice) {
  SettingsFolder folder;
  const char* common =
      "[MakeDealInfo]\nBeginMakeNum=5\nFirstChairHandCount=6\nFirstChairBombCount=1\n"
      "FirstChairBigCardsCount=2\nOtherChairHandCount=8\nOtherChairBombCount=0\n"
      "OtherChairBigCardsCount=1\n";
  // A room section with only BeginMakeNum: the other six are missing, whatever the common one.
  folder.WriteIni(std::string(common) + "[MakeDealInfo7]\nBeginMakeNum=3\n" +
                  "[MakeDealInfo8]\nBeginMakeNum=4\nFirstChairHandCount=1\nFirstChairBombCount=2\n"
                  "FirstChairBigCardsCount=3\nOtherChairHandCount=4\nOtherChairBombCount=5\n"
                  "OtherChairBigCardsCount=6\n");
  struct Case {
    int32_t room;
    int32_t want[tableset::kMakeDealValues];
  } cases[] = {
      {7, {3, -1, -1, -1, -1, -1, -1}},
      {8, {4, 1, 2, 3, 4, 5, 6}},
      {9, {5, 6, 1, 2, 8, 0, 1}},  // no room section: the common section
  };
  for (const Case& c : cases) {
    int32_t info[tableset::kMakeDealValues];
    tableset::ReadMakeDealInfo(c.room, info);
    for (int i = 0; i < tableset::kMakeDealValues; ++i) EXPECT_EQ(info[i], c.want[i]) << c.room;
  }
}

TEST(ModelSettings, KickTimeFileIsNamedAfterTheProgram) {
  SettingsFolder folder;
  const std::string path = tableset::GetKickIniPath();
  const std::string name = path.substr(path.find_last_of("\\/") + 1);
  ASSERT_EQ(name.size(), 4 + std::string("svr.ini").size());
  EXPECT_EQ(name.substr(4), "svr.ini");
  folder.Write(name, "[SoloAlone]\nKickTime=45\n");
  EXPECT_EQ(tableset::ReadKickTime(), 45);
  GameTable table(1, 2, 1, 3, 0, 0);
  int32_t info[22];
  EXPECT_EQ(table.BuildTableInfo(info, sizeof(info)), 45);
  EXPECT_EQ(info[14], 45);
}

// The table keeps its settings file as last read: an unchanged file is read once however many
// hands are dealt, an edit applies at the next hand, and so does a second edit that leaves size
// and time alike when the first reading came right after a write.
class CachedSettingsTest : public ::testing::Test {
 protected:
  CachedSettingsTest() {
    for (int c = 0; c < 3; ++c) table_.AddUser(modeltest::MakeUser(100 + c, c, 0, 10000));
  }
  // Starts a hand from a reset table; the deal reads the room's throw wait.
  int DealAndReadThrowWait() {
    table_.Reset(0);
    int out = -1;
    EXPECT_EQ(table_.StartGame(&out, StartGameArgs{}), kStartOk);
    return table_.ThrowWait();
  }
  std::filesystem::path IniPath() const { return plat::ToLinuxPath(tableset::GetIniPath()); }
  void SetModified(std::filesystem::file_time_type when) {
    std::filesystem::last_write_time(IniPath(), when);
  }

  SettingsFolder folder_;
  plat::ManualClock clock_{500000};
  plat::ScopedClock clockScope_{clock_};
  SeededRandom random_;
  ScopedRandomSource randomScope_{random_};
  LandlordTable table_;
};

TEST_F(CachedSettingsTest, UnchangedFileIsReadOnceAndAnEditAppliesAtTheNextHand) {
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  folder_.WriteIni("[throwwait]\n-1=15\n");
  SetModified(anHourAgo);
  const int before = table_.SettingsFile().Reads();
  for (int hand = 0; hand < 4; ++hand) EXPECT_EQ(DealAndReadThrowWait(), 15) << hand;
  EXPECT_EQ(table_.SettingsFile().Reads(), before + 1);

  folder_.WriteIni("[throwwait]\n-1=9\n");
  SetModified(anHourAgo + std::chrono::minutes(1));
  EXPECT_EQ(DealAndReadThrowWait(), 9);
  EXPECT_EQ(DealAndReadThrowWait(), 9);
  EXPECT_EQ(table_.SettingsFile().Reads(), before + 2);

  std::filesystem::remove(IniPath());
  EXPECT_EQ(DealAndReadThrowWait(), 25);  // a missing file gives the default
  EXPECT_EQ(DealAndReadThrowWait(), 25);
  EXPECT_EQ(table_.SettingsFile().Reads(), before + 3);
}

TEST_F(CachedSettingsTest, SameStampAfterAReadingRightAfterAWriteIsReadAgain) {
  folder_.WriteIni("[throwwait]\n-1=15\n");
  const auto written = std::filesystem::last_write_time(IniPath());
  EXPECT_EQ(DealAndReadThrowWait(), 15);
  // The same size and modification time, as a second edit within the time resolution gives.
  folder_.WriteIni("[throwwait]\n-1=16\n");
  SetModified(written);
  EXPECT_EQ(DealAndReadThrowWait(), 16);
}

}  // namespace
