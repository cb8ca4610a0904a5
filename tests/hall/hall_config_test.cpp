#include "hall/hall_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/temp_dir.h"

namespace {

// Each test's ini files go to a scratch folder of its own.
class HallConfig : public ::testing::Test {
 protected:
  std::string WriteIni(const std::string& name, const std::string& text) {
    scratch_.Put(name, text);
    return scratch_.File(name);
  }
  qdzvtest::TempDir scratch_{"qdzv_hall_config"};
};

TEST_F(HallConfig, ReadsSeatsRoomsAndUsers) {
  std::string path = WriteIni("hall_config_full.ini",
                              "[Hall]\r\nClientPath=/opt/qdzv\r\nServerPort=4000\r\n"
                              "DisplayName=三人牌局\r\nSignText=abc\r\nSignDelayMs=-5\r\n"
                              "[Room]\r\nId=1030\r\nName=新手房\r\nLevelNames=新手|高手\r\n"
                              "RoomListKey=4\r\n"
                              "[Seat.0]\r\nUser=1001\r\nTable=2\r\nChair=1\r\n"
                              "[Seat.1]\r\nUser=1002\r\nTable=2\r\nChair=0\r\nLookOn=1\r\n"
                              "[Seat.3]\r\nUser=1003\r\n"
                              "[RoomList]\r\nSwitchKind=1\r\n"
                              "[RoomList.0]\r\nKey=4\r\nSilverLow=1000\r\nSilverHigh=5000\r\n"
                              "[User.1001]\r\nName=甲\r\nSilver=5000\r\nScore=7\r\n"
                              "[User.1002]\r\nName=乙\r\n");
  std::vector<std::string> errors;
  hall::HallConfig c = hall::LoadHallConfig(path, &errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(c.clientPath, "/opt/qdzv");
  EXPECT_EQ(c.serverPort, 4000);
  EXPECT_EQ(c.serverHost, "127.0.0.1");
  EXPECT_EQ(c.gameId, 53);
  EXPECT_EQ(c.signDelayMs, 0);  // a negative delay is no delay
  EXPECT_EQ(c.room.id, 1030);
  EXPECT_EQ(c.room.levelNames, "新手|高手");
  ASSERT_EQ(c.seats.size(), 2u);  // the list ends at the first missing number
  EXPECT_EQ(c.seats[1].lookOn, 1);
  ASSERT_EQ(c.roomList.size(), 1u);
  EXPECT_EQ(c.roomList[0].silverHigh, 5000);
  EXPECT_EQ(c.switchKind, 1);
  ASSERT_NE(c.FindUser(1001), nullptr);
  EXPECT_EQ(c.FindUser(1001)->silver, 5000);
  auto key = c.HallKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ((*key)[0], 0x5E);
  EXPECT_EQ((*key)[15], 0x43);
}

TEST_F(HallConfig, BadValuesGiveDefaultsAndErrors) {
  std::string path =
      WriteIni("hall_config_bad.ini", "[Hall]\nHallKeyHex=xyz\nServerHost=" + std::string(40, 'h') +
                                          "\n[Seat.0]\nUser=2001\n[Seat.1]\nUser=-3\n");
  std::vector<std::string> errors;
  hall::HallConfig c = hall::LoadHallConfig(path, &errors);
  EXPECT_EQ(c.hallKeyHex, hall::HallConfig::kDefaultHallKeyHex);
  EXPECT_EQ(errors.size(), 4u);  // key, host, unknown user 2001, invalid user -3
  EXPECT_EQ(c.FindUser(2001), nullptr);

  hall::HallConfig none = hall::LoadHallConfig(scratch_.File("no_such_hall.ini"), nullptr);
  EXPECT_EQ(none.room.id, 1025);
  EXPECT_TRUE(none.seats.empty());
}

}  // namespace
