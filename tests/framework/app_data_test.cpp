/*
 * Checks how the application object answers questions about users, chairs, the room and the match
 * from the records it holds. Tests write straight into those records through accessors such as
 * CommandLine(), Room() and Head(), then read the result back through the getters, with no root
 * object present. Most getters see a change at once, but the table head reaches the room, table
 * and player values through ApplyTableHead. Lookups that match nothing give neutral answers: null,
 * an empty string, 0, or -1 where 0 would be a real chair.
 */
#include <gtest/gtest.h>

#include "framework/game_app.h"
#include "tests/framework/test_app.h"

namespace {

using fwtest::ScratchFolders;
using fwtest::TestApp;
using nbx::hall::ServerUserRecord;
using nbx::hall::StartupPlayerRecord;
using nbx::hall::UserRecord;

class AppData : public ::testing::Test {
 protected:
  // Declared before app, so the folders exist before the application is constructed and outlive
  // it.
  ScratchFolders folders;
  TestApp app;
};

TEST_F(AppData, GetAppIsTheLastApplicationMade) {
  EXPECT_EQ(GetApp(), &app);
  EXPECT_EQ(GetAppGameInfo(), &app.info);
  EXPECT_EQ(GetAppGameFrame(), nullptr);
  EXPECT_EQ(GetGameFrameEventQueue(), nullptr);
  EXPECT_EQ(app.GetMainGame(), nullptr);
  EXPECT_EQ(app.GetSubSystem(), nullptr);
  // Forwarding without a root object does nothing.
  app.ShowMessageBox("x", nullptr, nullptr, 10, 0, "qjf打牌");
  app.ShowMessageAndQuit("x", 10, 0, "");
  app.ShowChoiceBox("t", "b", 1, 60, 1, nullptr, "查看成绩", "退出");
  app.AppendChatText("chat");
}

TEST_F(AppData, ConstructorDefaults) {
  EXPECT_EQ(app.GetChairNo(), -1);
  EXPECT_EQ(app.GetTableNo(), -1);
  EXPECT_EQ(app.GetServerPort(), 31353);
  // The port is read from the command line at each call, so a later change replaces the default of
  // 31353.
  app.CommandLine().serverPort = 4000;
  EXPECT_EQ(app.GetServerPort(), 4000);
  EXPECT_EQ(app.GetVersionMajor(), 14);
  EXPECT_EQ(app.GetGameName(), "qdzv");
  EXPECT_EQ(app.GetBusyFlag(), 0);
  EXPECT_EQ(app.IsStandalone(), 0);
  EXPECT_EQ(app.GetAdvHeaderColor(), 0x355808u);
  // Replay mode alone is enough to make the application standalone; IsStandalone() was 0 just
  // before.
  app.SetReplayMode(1);
  EXPECT_EQ(app.IsReplayMode(), 1);
  EXPECT_EQ(app.IsStandalone(), 1);
}

TEST_F(AppData, DisplayNamesWithAndWithoutRemark) {
  app.Seat(11, 0, "甲");
  app.Seat(12, 1, "乙", "备注");
  EXPECT_EQ(app.GetChairDisplayName(0), "甲");
  EXPECT_EQ(app.GetChairDisplayName(1), "乙[备注]");
  EXPECT_EQ(app.GetUserDisplayName(12), "乙[备注]");
  EXPECT_EQ(app.GetChairDisplayName(2), "");   // empty chair
  EXPECT_EQ(app.GetChairDisplayName(9), "");   // beyond the chairs
  EXPECT_EQ(app.GetChairUserName(-1), "");
}

TEST_F(AppData, ChairAndLookOnRecordsOfOneId) {
  UserRecord& onChair = app.Seat(77, 2, "座位");
  // Each record gets a status bit that the other lacks, so the flag queries below reveal which of
  // the two records they read.
  onChair.SetStatus(kUserStatusMember);
  onChair.SetWord41(5);
  // The extra last argument stores a looker-on record. Id 77 now has two records, and the
  // reference to the first must stay valid after this second call.
  UserRecord& looking = app.Seat(77, 2, "旁观", "", 0);
  looking.SetStatus(kUserStatusFlag1000);

  EXPECT_EQ(app.FindUser(77), &onChair);
  EXPECT_EQ(app.IsPlayerUser(77), 1);
  // A chair record outweighs a looker-on record of the same id; id 88 below, with only the latter,
  // gives the opposite answers.
  EXPECT_EQ(app.IsLookOnUser(77), 0);
  EXPECT_EQ(app.UserHasFlag1000(77), 1);  // the looker-on record is read
  EXPECT_EQ(app.IsMemberUser(77), 1);     // FindUser's record
  EXPECT_EQ(app.GetUserField164(77), 5);
  EXPECT_EQ(app.GetUserChair(77), 2);
  EXPECT_EQ(app.GetChairUserId(2), 77);
  EXPECT_EQ(app.IsChairOccupied(2), 1);
  EXPECT_EQ(app.IsChairOccupied(1), 0);

  app.Seat(88, 1, "看客", "", 3);
  EXPECT_EQ(app.IsLookOnUser(88), 1);
  EXPECT_EQ(app.IsPlayerUser(88), 0);
}

TEST_F(AppData, UnknownIdGivesEmptyAnswers) {
  // One user is seated so that the lookups below miss among real data, not in an empty table.
  app.Seat(11, 0, "甲");
  EXPECT_EQ(app.FindUser(4242), nullptr);
  EXPECT_EQ(app.FindUser(0), nullptr);  // empty records never match
  EXPECT_EQ(app.GetUserChair(4242), -1);
  EXPECT_EQ(app.GetUserName(4242), "");
  EXPECT_EQ(app.GetUserDisplayName(4242), "");
  EXPECT_EQ(app.IsMemberUser(4242), 0);
  EXPECT_EQ(app.UserHasFlag1000(4242), 0);
  EXPECT_EQ(app.GetUserField164(4242), 0);
  EXPECT_EQ(app.IsLookOnUser(4242), 0);
  EXPECT_EQ(app.FindStartupPlayer(4242), nullptr);
  EXPECT_EQ(app.LookupNameById(3), "");
  app.LevelNames()[3] = "高手";
  EXPECT_EQ(app.LookupNameById(3), "高手");
}

TEST_F(AppData, ServerRecordSecondsGiveTruncatedMinutes) {
  struct Case {
    int32_t seconds;
    int32_t minutes;
  } cases[] = {{119, 1}, {-59, 0}, {120, 2}, {-61, -1}};
  app.LevelNames()[9] = "九段";
  for (const auto& c : cases) {
    ServerUserRecord s;
    s.SetUserId(5);
    s.SetSeconds(c.seconds);
    s.SetLevelId(9);
    s.SetName("名字");
    UserRecord r;
    r.SetWord41(33);  // fields without a counterpart keep their values
    app.ServerUserToUserRecord(r, s);
    EXPECT_EQ(r.Minutes(), c.minutes) << c.seconds;
    EXPECT_EQ(r.Seconds(), c.seconds);
    // The server record holds only level id 9; the text comes from LevelNames(), which therefore
    // has to be filled before the conversion.
    EXPECT_EQ(r.LevelName(), "九段");
    EXPECT_EQ(r.Word41(), 33);
  }
}

TEST_F(AppData, ServerRecordRoundTrip) {
  ServerUserRecord s;
  int32_t v = 1;
  // Skipping bytes 36 to 83 leaves 18 words, numbered 1 to 18. As no two are equal, swapped fields
  // cannot go unnoticed.
  for (size_t off = 0; off < 120; off += 4) {
    if (off >= 36 && off < 84) continue;  // the texts
    s.SetI32(off, v++);
  }
  s.SetName("用户名");
  s.SetRemark("rem");
  UserRecord r;
  app.ServerUserToUserRecord(r, s);
  EXPECT_EQ(r.Table(), s.Table());
  EXPECT_EQ(r.Chair(), s.Chair());
  EXPECT_EQ(r.Word29(), s.Word29());
  EXPECT_EQ(r.Silver(), s.Silver());
  ServerUserRecord back;
  app.UserRecordToServerUser(back, r);
  // back started as a fresh record, so its match with s has to come from what r carried across.
  EXPECT_TRUE(back == s);
}

TEST_F(AppData, StartupPlayerConversionAndTableHead) {
  app.CommandLine().userId = 42;
  StartupPlayerRecord p;
  p.SetUserId(42);
  p.SetSilver(1234);
  p.SetSeconds(600);
  p.SetName("自己");
  UserRecord r;
  // Stale values are planted first so that the clearing can be seen. The server conversion, by
  // contrast, leaves fields it has no source for alone.
  r.SetLookOn(1);
  r.SetData(170, 9);
  app.ConvertStartupPlayer(r, p, 1, 6);
  EXPECT_EQ(r.UserId(), 42);
  EXPECT_EQ(r.Silver(), 1234);
  EXPECT_EQ(r.Chair(), 1);
  EXPECT_EQ(r.Table(), 6);
  EXPECT_EQ(r.LookOn(), 0);  // bytes 148..171 cleared
  EXPECT_EQ(r.data()[170], 0);
  // The record's id equals the command line's user id, and the conversion has also moved the
  // application's own chair and table to 1 and 6.
  EXPECT_EQ(app.GetChairNo(), 1);
  EXPECT_EQ(app.GetTableNo(), 6);

  app.Head().SetRoomId(300);
  app.Head().SetWord1(17);
  app.Head().SetTableNumber(8);
  app.Head().SetPlayerCount(3);
  app.Head().SetWord35(99);
  app.ApplyTableHead();
  EXPECT_EQ(app.GetRoomId(), 300);
  EXPECT_EQ(app.GetStartupField1(), 17);
  // Table 8 from the head replaces the 6 left by the conversion above.
  EXPECT_EQ(app.GetTableNo(), 8);
  EXPECT_EQ(app.GetPlayerCount(), 3);
  EXPECT_EQ(app.GetTableHeadWord35(), 99);
  app.SetReplayMode(1);
  // The head still holds 99; replay mode makes the getter answer 0 without the record being
  // changed.
  EXPECT_EQ(app.GetTableHeadWord35(), 0);
}

TEST_F(AppData, MatchChairValue) {
  app.StartupPlayer(1).SetGradeKnown(1);
  app.StartupPlayer(1).SetGrade(4);
  app.StartupPlayer(2).SetGrade(6);  // grade not known
  // Chair 1 already has a known grade of 4, yet it also gives -1 until the application is a match
  // client.
  for (int chair = 0; chair < 3; ++chair) EXPECT_EQ(app.GetMatchChairValue(chair), -1);
  app.SetMatchClient(1);
  EXPECT_EQ(app.GetMatchChairValue(0), -1);
  EXPECT_EQ(app.GetMatchChairValue(1), 4);
  EXPECT_EQ(app.GetMatchChairValue(2), -1);
  EXPECT_EQ(app.GetMatchChairValue(8), -1);
}

TEST_F(AppData, RoomBitsAndSafeBox) {
  auto& room = app.Room();
  room.SetOptions(kRoomOptionSilver | kRoomOptionNoLeaveInHand);
  // Only some bits are set in each of the three words, so the getters expected to be 0 show that
  // they test their own bit and not merely a non-zero word.
  room.SetConfigs(static_cast<int32_t>(kRoomConfigSafeBox | kRoomConfig80 | kRoomConfigRandomTable));
  room.SetExtFlags(kRoomExtFlag40000);
  room.SetMinSilver(500);
  EXPECT_EQ(app.IsDepositRoom(), 1);
  EXPECT_EQ(app.HasRoomOption4000(), 1);
  EXPECT_EQ(app.HasRoomConfig2(), 0);
  EXPECT_EQ(app.HasRoomConfig40(), 0);
  EXPECT_EQ(app.HasRoomConfig80(), 1);
  EXPECT_EQ(app.IsRandomTableRoom(), 1);
  EXPECT_EQ(app.HasRoomExtFlag20000(), 0);
  EXPECT_EQ(app.HasRoomExtFlag40000(), 1);
  EXPECT_EQ(app.GetRoomMinSilver(), 500);
  // The safe box needs its config bit, a player who is not looking on, and the room options. The
  // steps below take away the last two in turn while the config bit stays set.
  EXPECT_EQ(app.IsSafeBoxRoom(), 1);
  app.CommandLine().lookOn = 1;
  EXPECT_EQ(app.IsSafeBoxRoom(), 0);
  app.CommandLine().lookOn = 0;
  room.SetOptions(0);
  EXPECT_EQ(app.IsSafeBoxRoom(), 0);
}

TEST_F(AppData, ForcedQuitNeedsTheRoomAndFewerThanTwoRequests) {
  EXPECT_EQ(app.CanRequestForcedQuit(), 1);
  app.info.SetWord(1, 2);
  EXPECT_EQ(app.CanRequestForcedQuit(), 0);
  // A count of 1 is still allowed, so the 0 that follows can only come from the room's config bit.
  app.info.SetWord(1, 1);
  app.Room().SetConfigs(kRoomConfigNoForcedQuit);
  EXPECT_EQ(app.CanRequestForcedQuit(), 0);
}

TEST_F(AppData, MatchStateAndFrameButtons) {
  app.MatchStatus()[2] = 499;
  EXPECT_EQ(app.IsMatchStateBelow500(), 1);
  // 600 is the exact lower bound of the second range and also satisfies the 500 test, so the two
  // ranges overlap.
  app.MatchStatus()[2] = 600;
  EXPECT_EQ(app.IsMatchStateAtLeast500(), 1);
  EXPECT_EQ(app.IsMatchStateAtLeast600(), 1);
  app.InitFrameButtonNames();
  // An ASSERT, because index 2 is read next and a shorter list would be read out of bounds.
  ASSERT_EQ(app.GetFrameButtonNames().size(), 7u);
  EXPECT_EQ(app.GetFrameButtonNames()[2], "btn_充值2");
}

}  // namespace
