/*
 * Checks what the hall hands to a client it launches: the command line, the startup data and the
 * platform ini files. The command-line tests start from one valid sample and change a field at a
 * time. The startup tests take a small hall configuration, adjust the room first and then build
 * the data for one of its seats, in some cases encoding and decoding it to see what arrives on the
 * other side. Refusals come back as empty optionals, so the tests check for a value before they
 * read it.
 */
#include "hall/command_line.h"

#include <gtest/gtest.h>

#include "hall/launcher.h"
#include "hall/startup_builder.h"
#include "platform/fs.h"
#include "platform/ini.h"
#include "tests/temp_dir.h"

namespace {

using hall::ClientCommandLine;

// A valid line to start from. The hexadecimal values show up in decimal in the built text: 0x12345
// as 74565, 0x40 as 64 and 0x40000 as 262144. Fields not set here keep their defaults.
ClientCommandLine Sample() {
  ClientCommandLine c;
  c.gameId = 53;
  c.serverHost = "127.0.0.1";
  c.roomListKey = 4;
  c.hallWindow = 0x12345;
  c.userId = 1001;
  c.table = 0;
  c.chair = 2;
  c.displayName = "三人牌局";
  c.serverPort = 31353;
  c.roomOptions = 4;
  c.roomConfigs = 0x40;
  c.roomExtFlags = 0x40000;
  return c;
}

TEST(CommandLine, FifteenFieldsInOrder) {
  auto s = Sample().Build();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*s, "53|127.0.0.1|4|74565|0|1001|0|2|0|0|三人牌局|31353|4|64|262144");
}

// The separator is refused as a byte, not as a character, because a reader that splits on bytes
// would cut a GBK character in two and shift the fields after it. The other rows lie one step
// outside a limit.
TEST(CommandLine, FieldsThatCannotBeCarriedAreRefused) {
  struct Case {
    const char* what;
    void (*change)(ClientCommandLine&);
  };
  const Case cases[] = {
      {"host of 32 bytes", [](ClientCommandLine& c) { c.serverHost = std::string(32, 'h'); }},
      {"name of 128 bytes", [](ClientCommandLine& c) { c.displayName = std::string(128, 'n'); }},
      {"window id 0", [](ClientCommandLine& c) { c.hallWindow = 0; }},
      {"window id above the int range", [](ClientCommandLine& c) { c.hallWindow = 0x80000000u; }},
      {"'|' in the host", [](ClientCommandLine& c) { c.serverHost = "a|b"; }},
      // 0xD8 0x7C is one GBK character whose trail byte is '|'.
      {"GBK trail byte '|' in the name", [](ClientCommandLine& c) { c.displayName = "\xD8\x7C"; }},
  };
  for (const auto& c : cases) {
    // Each case changes a new copy, so one bad field cannot hide another.
    ClientCommandLine line = Sample();
    c.change(line);
    std::string error;
    EXPECT_FALSE(line.Build(&error).has_value()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // The largest values that pass: 31 bytes of host, 127 bytes of name and a window id of
  // 0x7FFFFFFF, each one below a refused row.
  ClientCommandLine edge = Sample();
  edge.serverHost = std::string(31, 'h');
  edge.displayName = std::string(127, 'n');
  edge.hallWindow = 0x7FFFFFFF;
  EXPECT_TRUE(edge.Build().has_value());
}

// Three users share table 0: 1001 on chair 2, 1002 on chair 0, and 1003 looking on at chair 0.
// Silver is 5000 plus the id, so 1001 has 6001 and a record mixed up with another is noticed.
hall::HallConfig TwoSeatConfig() {
  hall::HallConfig c;
  c.room.id = 1025;
  c.room.name = "新手房";
  c.room.levelNames = "新手|入门";
  c.room.roomListKey = 4;
  for (int id : {1001, 1002, 1003}) {
    hall::UserConfig u;
    u.id = id;
    u.name = "玩家" + std::to_string(id);
    u.silver = 5000 + id;
    u.score = id;
    c.users[id] = u;
  }
  c.seats = {{1001, 0, 2, 0}, {1002, 0, 0, 0}, {1003, 0, 0, 1}};
  c.roomList = {{3, 0, 1000, 0, 0}, {4, 1000, 5000, 0, 0}};
  return c;
}

// The seat's own user comes first in the player list whatever the chair, here chair 2 ahead of
// chair 0. The looker-on at the same table is left out of a player's data.
TEST(StartupBuilder, OwnRecordAndTheTablesPlayers) {
  hall::HallConfig config = TwoSeatConfig();
  hall::StartupDataBuilder builder(config);
  auto d = builder.Build(config.seats[0]);
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->players.size(), 2u);
  EXPECT_EQ(d->players[0].UserId(), 1001);
  EXPECT_EQ(d->players[0].Chair(), 2);
  EXPECT_EQ(d->players[0].Silver(), 6001);
  EXPECT_EQ(d->players[0].Word2(), 0);
  EXPECT_EQ(d->players[1].Chair(), 0);
  EXPECT_TRUE(d->lookers.empty());  // other lookers-on are not carried
  EXPECT_EQ(d->room.LevelNamesFlag(), 1);
  EXPECT_EQ(d->roomList.size(), 2u);

  // A looker-on finds itself among the lookers-on with its flag set.
  auto look = builder.Build(config.seats[2]);
  ASSERT_TRUE(look.has_value());
  ASSERT_EQ(look->lookers.size(), 1u);
  EXPECT_EQ(look->lookers[0].UserId(), 1003);
  EXPECT_EQ(look->lookers[0].LookOn(), 1);

  // The image fits the client's bounds and round-trips.
  auto bytes = d->Encode();
  auto back = nbx::hall::HallStartupData::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->players[0].Name(), "玩家1001");
}

// A seat secret rides in the own record's word 29 alone, and the room configs ask the client to
// send that record on entering.
TEST(StartupBuilder, SeatSecretGoesIntoTheOwnRecordOnly) {
  hall::HallConfig config = TwoSeatConfig();
  // A bit is already set in the room configs, so the checks can tell adding the own-record flag
  // from overwriting the whole word.
  config.room.configs = 0x8;
  hall::StartupDataBuilder builder(config);
  // Without a secret the room configs stay exactly as configured and the own record holds 0.
  auto plain = builder.Build(config.seats[0]);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->room.Configs(), 0x8);
  EXPECT_EQ(plain->players[0].SeatSecret(), 0);
  auto d = builder.Build(config.seats[0], -123456789);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->room.Configs(), 0x8 | nbx::hall::kRoomConfigOwnRecord);
  ASSERT_EQ(d->players.size(), 2u);
  EXPECT_EQ(d->players[0].SeatSecret(), -123456789);
  EXPECT_EQ(d->players[1].SeatSecret(), 0) << "another player's record carries no secret";
  // The record for a detail answer is built separately, so it stays at 0 even after a build that
  // was given a secret.
  EXPECT_EQ(builder.UserRecordOf(1001)->SeatSecret(), 0) << "nor a detail answer";
}

TEST(StartupBuilder, RoomMinimumSilverTravelsInTheRoomRecord) {
  hall::HallConfig config = TwoSeatConfig();
  config.room.minSilver = 2500;
  hall::StartupDataBuilder builder(config);
  auto d = builder.Build(config.seats[0]);
  ASSERT_TRUE(d.has_value());
  auto bytes = d->Encode();
  auto back = nbx::hall::HallStartupData::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->room.MinSilver(), 2500);
  // Reading the raw integer at 312 pins where the field lies in the record, which a named getter
  // alone would not do.
  EXPECT_EQ(back->room.I32(312), 2500);
}

// Either fault stops the build: a user the configuration does not list, or chair 8 for a user it
// does. The detail lookup takes just the id and finds the chair from the configured seats.
TEST(StartupBuilder, UnknownUserOrBadChairGivesNothing) {
  hall::HallConfig config = TwoSeatConfig();
  hall::StartupDataBuilder builder(config);
  EXPECT_FALSE(builder.Build({4242, 0, 1, 0}).has_value());
  EXPECT_FALSE(builder.Build({1001, 0, 8, 0}).has_value());
  auto detail = builder.UserRecordOf(1002);
  ASSERT_TRUE(detail.has_value());
  EXPECT_EQ(detail->Chair(), 0);
  EXPECT_FALSE(builder.UserRecordOf(4242).has_value());
}

}  // namespace

namespace {

// One call writes both files: ptlq.ini in the configuration folder and DaziZado.ini in the
// platform folder. The executable path is expected in the platform layer's converted form, not as
// a Linux path.
TEST(ClientPlatformFiles, ExePathNamesTheHallInThePlatformFolderAndNoProxy) {
  qdzvtest::TempDir base("qdzv-hallfiles");
  const std::string config = base.File("config"), platform = base.File("platform");
  std::string error;
  ASSERT_TRUE(hall::WriteClientPlatformFiles(config, platform, &error)) << error;
  const std::string ptlq = plat::FromLinuxPath(config + "/ptlq.ini");
  EXPECT_EQ(plat::GetIniString("SYSTEM", "ExePath", "", ptlq),
            plat::FromLinuxPath(platform + "/") + "qdzv-hall");
  // The hall's ini keeps its other lines.
  const std::string hallIni = plat::FromLinuxPath(platform + "/DaziZado.ini");
  // A foreign key is added between two calls. The second call must update its own key and keep
  // this one, so the file may not be written anew from scratch.
  plat::WriteIniString("PROXY", "Host", "kept", hallIni);
  ASSERT_TRUE(hall::WriteClientPlatformFiles(config, platform, &error));
  // The default of 7 makes a missing key fail, so the 0 must really have been written.
  EXPECT_EQ(plat::GetIniInt("PROXY", "Need", 7, hallIni), 0);
  EXPECT_EQ(plat::GetIniString("PROXY", "Host", "", hallIni), "kept");
}

}  // namespace
