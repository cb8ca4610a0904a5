/*
 * Writes small ini files, loads them and checks the configuration and the list of errors that come
 * back. Loading does not stop at a bad value: it falls back to a default or drops the entry, and
 * adds an error where the value is wrong. Numbered sections are read from 0 up, and the match
 * section adds its own seat behind the table seats. The tests compare the number of errors, so a
 * new message for an existing fault changes the expected counts.
 */
#include "hall/hall_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/temp_dir.h"

namespace {

// Each test's ini files go to a scratch folder of its own.
class HallConfig : public ::testing::Test {
 protected:
  // Returns the full path of the file, ready for the loader.
  std::string WriteIni(const std::string& name, const std::string& text) {
    scratch_.Put(name, text);
    return scratch_.File(name);
  }
  qdzvtest::TempDir scratch_{"qdzv_hall_config"};
};

// Server host and game id are not in the text, so the values checked for them are the defaults.
// The lines end in CR LF here and in plain LF in the other tests, and the loader has to take both.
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
  // Seat 3 names user 1003, who has no section, yet no error is expected: seat 2 is missing, so
  // the loader never gets to seat 3.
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
  // No key is given in the file, so this decodes the default one. Checking the first byte and the
  // one at index 15 catches hex digits that are shifted or read in reverse.
  auto key = c.HallKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ((*key)[0], 0x5E);
  EXPECT_EQ((*key)[15], 0x43);
}

// Four separate faults must give four errors, which shows that the first does not end the loading.
// The malformed key is replaced by the default instead of being kept.
TEST_F(HallConfig, BadValuesGiveDefaultsAndErrors) {
  std::string path =
      WriteIni("hall_config_bad.ini", "[Hall]\nHallKeyHex=xyz\nServerHost=" + std::string(40, 'h') +
                                          "\n[Seat.0]\nUser=2001\n[Seat.1]\nUser=-3\n");
  std::vector<std::string> errors;
  hall::HallConfig c = hall::LoadHallConfig(path, &errors);
  EXPECT_EQ(c.hallKeyHex, hall::HallConfig::kDefaultHallKeyHex);
  EXPECT_EQ(errors.size(), 4u);  // key, host, unknown user 2001, invalid user -3
  EXPECT_EQ(c.FindUser(2001), nullptr);

  // A missing file is not a failure: it gives the default room and no seats. The error list may be
  // null when the caller does not want it.
  hall::HallConfig none = hall::LoadHallConfig(scratch_.File("no_such_hall.ini"), nullptr);
  EXPECT_EQ(none.room.id, 1025);
  EXPECT_TRUE(none.seats.empty());
}

}  // namespace

namespace {

// The match seat goes last, so the table seats keep their indexes. It takes its user and table
// from the match section, and its chair is 0 because none is given.
TEST_F(HallConfig, MatchSectionAddsAMatchSeatAfterTheTableSeats) {
  std::string path = WriteIni("hall_config_match.ini",
                              "[Seat.0]\nUser=1001\nTable=1\nChair=2\n"
                              "[Match]\nUser=1002\nName=周末淘汰赛\nAwardUrl=http://127.0.0.1/a\n"
                              "NoticePeriodSeconds=-4\nTable=5\n"
                              "[User.1001]\nName=甲\n[User.1002]\nName=乙\n");
  std::vector<std::string> errors;
  hall::HallConfig c = hall::LoadHallConfig(path, &errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(c.seats.size(), 2u);
  EXPECT_FALSE(c.seats[0].match);
  EXPECT_TRUE(c.seats[1].match);
  EXPECT_EQ(c.seats[1].user, 1002);
  EXPECT_EQ(c.seats[1].table, 5);
  EXPECT_EQ(c.seats[1].chair, 0);
  EXPECT_EQ(c.match.name, "周末淘汰赛");
  EXPECT_EQ(c.match.awardUrl, "http://127.0.0.1/a");
  EXPECT_EQ(c.match.noticePeriodSeconds, 0);  // a negative period is none
  ASSERT_NE(c.FindUser(1002), nullptr);
}

// A missing user means there is no match, so nothing is reported. An invalid id is reported and
// gives no seat, while a valid id without a user section is reported but keeps its seat.
TEST_F(HallConfig, BadMatchSectionGivesNoSeatAndErrors) {
  struct Case {
    const char* ini;
    size_t seats;
    size_t errors;
  };
  const Case cases[] = {
      {"[Match]\nName=x\n", 0, 0},                                // no user: no match seat
      {"[Match]\nUser=-7\nName=x\n", 0, 1},                       // a bad user id
      {"[Match]\nUser=3001\n", 1, 1},                             // a user the file lacks
      {"[Match]\nUser=3002\n[User.3002]\nName=丙\n", 1, 0},        // a name may be empty
  };
  // The counter gives each case a file name of its own, so no case reads what an earlier one
  // wrote.
  int i = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.ini);
    std::string path = WriteIni("hall_config_match_bad" + std::to_string(i++) + ".ini", k.ini);
    std::vector<std::string> errors;
    hall::HallConfig c = hall::LoadHallConfig(path, &errors);
    EXPECT_EQ(c.seats.size(), k.seats);
    EXPECT_EQ(errors.size(), k.errors);
  }
}

}  // namespace
