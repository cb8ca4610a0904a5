/*
 * Checks how GameTable seats users, passes on ownership, times turns, keeps its status word,
 * starts hands and writes its records. A test builds its own tables, seats users with AddUser or
 * SeatAll, drives the state through setters and reads it back through the query calls. Time comes
 * from a manual clock, so it moves when a test advances it and limits can be probed to the
 * millisecond. Tests that play hands follow one cycle: StartGame, then Reset(0) before the next
 * hand or Reset(1) to empty the table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model_fixture.h"
#include "table/game_table.h"

namespace {

using modeltest::MakeUser;
using modeltest::SeatAll;
using modeltest::SettingsFolder;

// Members are built in the order written and destroyed in reverse, so clock_ exists before scope_
// is made from it and is still there when scope_ goes. Changing the order would break that.
class GameTableTest : public ::testing::Test {
 protected:
  plat::ManualClock clock_{100000};
  plat::ScopedClock scope_{clock_};
  SettingsFolder folder_;
};

// The fourth constructor argument is the number of chairs, so 8 makes chairs 0 to 7 valid and
// chair 8 the first one out of range.
TEST_F(GameTableTest, AddUserRefusals) {
  GameTable t(1, 1, 1, 8, 0, 0);
  ASSERT_EQ(t.AddUser(MakeUser(10, 0)), 1);
  struct Case {
    const char* what;
    int32_t id;
    int chair;
  } cases[] = {{"taken seat", 11, 0},
               {"chair 8 of 8", 12, 8},
               {"negative chair", 13, -1},
               {"duplicate id", 10, 1}};
  // AddUser returns the new user count, or -1 when it refuses. The duplicate id asks for the free
  // chair 1, so the id alone causes that refusal. Count and chair 0 are read again after each case
  // to show that a refusal changes nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(t.AddUser(MakeUser(c.id, c.chair)), -1) << c.what;
    EXPECT_EQ(t.UserCount(), 1) << c.what;
    EXPECT_EQ(t.SeatUser(0)->userId, 10) << c.what;
  }
  EXPECT_EQ(t.SeatUser(1), nullptr);
}

TEST_F(GameTableTest, FullTableRefusesAndFullnessCountsSeatsOnly) {
  GameTable t(1, 1, 1, 3, 0, 0);
  // The fifth argument of MakeUser makes a looker-on, and its chair is the one being watched.
  // Several may watch the same chair, and the returned count includes them.
  EXPECT_EQ(t.AddUser(MakeUser(50, 1, 0, 0, 1)), 1);  // a looker-on watching chair 1
  EXPECT_EQ(t.AddUser(MakeUser(51, 1, 0, 0, 1)), 2);
  EXPECT_EQ(t.AddUser(MakeUser(52, 2, 0, 0, 1)), 3);
  // Three users are present at a table of three chairs, yet no seat is taken. A fullness check
  // based on the user count would wrongly answer true here.
  EXPECT_FALSE(t.IsFull());
  SeatAll(t);
  EXPECT_TRUE(t.IsFull());
  EXPECT_EQ(t.UserCount(), 6);
  EXPECT_TRUE(t.IsLooker(50));
  EXPECT_TRUE(t.IsPlayer(101));
  EXPECT_FALSE(t.IsPlayer(50));
  // FindLooker and FindPlayer search by role as well as id: 51 is found by the first and gives
  // null from the second.
  EXPECT_EQ(t.FindLooker(51)->chair, 1);
  EXPECT_EQ(t.FindPlayer(51), nullptr);
}

// A looker-on carries the chair number of the player it watches. Removing it by that number
// without looking at the role would clear the player's seat, options and status flags, so all
// three are compared after RemoveUser, and the seat again after RemoveLooker.
TEST_F(GameTableTest, LookerLeavingKeepsTheWatchedChair) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  t.SetChairOptions(1, kChairOptDeposit);
  t.SetChairStatusFlags(1, kChairConfirmed);
  t.AddUser(MakeUser(50, 1, 0, 0, 1));
  EXPECT_EQ(t.RemoveUser(50, 1), 1);
  EXPECT_FALSE(t.IsLooker(50));
  EXPECT_EQ(t.SeatUser(1)->userId, 101);
  EXPECT_EQ(t.ChairOptions(1), kChairOptDeposit);
  EXPECT_EQ(t.ChairStatusFlags(1), kChairConfirmed);
  t.AddUser(MakeUser(51, 1, 0, 0, 1));
  t.RemoveLooker(51, 1);
  EXPECT_EQ(t.UserCount(), 3);
  EXPECT_EQ(t.SeatUser(1)->userId, 101);
}

// RemoveUser returns the chair that was left, or -1 for an unknown id. With a third argument the
// caller receives the TableUser and owns it from then on.
TEST_F(GameTableTest, RemoveUserClearsChairAndCanHandTheObjectBack) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  t.SetChairOptions(2, 0x4);
  EXPECT_EQ(t.RemoveUser(999, 1), -1);
  std::unique_ptr<TableUser> taken;
  EXPECT_EQ(t.RemoveUser(102, 0, &taken), 2);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->userId, 102);
  EXPECT_EQ(t.SeatUser(2), nullptr);
  EXPECT_EQ(t.ChairOptions(2), 0);
  // The object handed back still carries chair 2, which is free again, so it can be seated without
  // being rebuilt. The result 3 is the user count after the return.
  EXPECT_EQ(t.AddUser(std::move(taken)), 3);
}

TEST_F(GameTableTest, OwnershipPasses) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  t.SetOwner(101);
  t.RemoveUser(101, 1);
  EXPECT_EQ(t.OwnerId(), 100);  // the first remaining user of the map
  EXPECT_TRUE(t.OwnerChanged());
  t.RemoveUser(100, 1);
  t.RemoveUser(102, 1);
  // With the last user gone there is nobody to inherit, and 0 stands for no owner.
  EXPECT_EQ(t.OwnerId(), 0);

  // A team leader leaving hands the team to the first of its members.
  GameTable team(1, 1, 1, 3, 0, 0);
  for (int c = 0; c < 3; ++c) {
    auto u = MakeUser(200 + c, c);
    u->teamFlag = 1;
    // All three users name 200 as leader, the leader included. When 200 leaves, that id has to be
    // replaced in both remaining users, or they would point at someone who is no longer at the
    // table.
    u->teamLeaderId = 200;
    team.AddUser(std::move(u));
  }
  team.SetOwner(200);
  team.RemoveUser(200, 1);
  EXPECT_EQ(team.OwnerId(), 201);
  EXPECT_EQ(team.SeatUser(1)->teamLeaderId, 201);
  EXPECT_EQ(team.SeatUser(2)->teamLeaderId, 201);
}

// NextChair steps downwards and wraps, FollowingChair steps upwards and wraps. With three chairs
// NextChair(0) is (0 + 3 - 1) % 3 = 2, and FollowingChair(2) is (2 + 1) % 3 = 0. Mixing them up
// reverses the order of play.
TEST_F(GameTableTest, ChairOrder) {
  GameTable three(1, 1, 1, 3, 0, 0);
  EXPECT_EQ(three.NextChair(0), 2);
  EXPECT_EQ(three.NextChair(2), 1);
  EXPECT_EQ(three.FollowingChair(2), 0);
  GameTable eight(1, 1, 1, 8, 0, 0);
  EXPECT_EQ(eight.NextChair(0), 7);
  EXPECT_EQ(eight.FollowingChair(7), 0);
}

TEST_F(GameTableTest, TurnClock) {
  GameTable t(1, 1, 1, 3, 0, 0);
  t.SetTurn(1, 25);
  // One second is added to the given time: (25 + 1) x 1000 = 26000 ms. The turn counts as timed
  // out when exactly that much has passed, not one millisecond later.
  EXPECT_EQ(t.TurnTimeoutMs(), 26000u);
  EXPECT_EQ(t.CurrentChair(), 1);
  clock_.Advance(25999);
  EXPECT_FALSE(t.TurnTimedOut());
  EXPECT_FALSE(t.ChairTimedOut(1));
  clock_.Advance(1);
  EXPECT_TRUE(t.TurnTimedOut());
  clock_.Advance(1);
  EXPECT_TRUE(t.ChairTimedOut(1));
  // Starting chair 2's turn closes chair 1's and books its length: 25999 + 1 + 1 = 26001 ms.
  t.SetTurn(2, 25);
  EXPECT_EQ(t.AccumulatedTurnMs(1), 26001);
  // The automatic-play mark times a chair out at once.
  t.SetChairStatusFlags(0, kChairAutoPlay);
  EXPECT_TRUE(t.ChairTimedOut(0));
  EXPECT_TRUE(t.IsAutoPlay(0));
  // Chair 2 has just received the turn, so its five seconds have not run out and 0 comes back.
  // After exactly 5000 ms the answer is 2, the chair holding the turn.
  EXPECT_EQ(t.TurnHolderIfExpired(0, 5), 0);
  clock_.Advance(5000);
  EXPECT_EQ(t.TurnHolderIfExpired(0, 5), 2);
  EXPECT_EQ(t.TurnHolderIfExpired(2, 5), 2);
}

TEST_F(GameTableTest, TableStalled) {
  GameTable t(1, 1, 1, 3, 0, 0);
  int32_t info[GameTable::kRoomInfoWords] = {};
  t.Init(info);
  EXPECT_EQ(t.Status(), kStatusWaiting);
  // While waiting, the limit is exclusive: 120000 ms is still accepted and 120001 ms is stalled.
  // During play the limit is inclusive, so 62000 ms is already enough.
  clock_.Advance(120000);
  EXPECT_FALSE(t.TableStalled());
  clock_.Advance(1);
  EXPECT_TRUE(t.TableStalled());
  t.SetStatus(kStatusPlaying);
  t.SetTurn(0, 25);  // 26 s: stalled after 2 x 26 + 10 s
  clock_.Advance(61999);
  EXPECT_FALSE(t.TableStalled());
  clock_.Advance(1);
  EXPECT_TRUE(t.TableStalled());
}

TEST_F(GameTableTest, StatusWord) {
  GameTable t(1, 1, 1, 3, 0, 0);
  t.SetStatus(kStatusWaiting);
  clock_.Advance(10);
  t.AddStatus(kStatusPlaying | kStatusAuction);
  EXPECT_EQ(t.Status(), kStatusPlaying | kStatusAuction);
  // Adding flags also renews the status time. The clock moved 10 ms after SetStatus, so a tick
  // left over from that call would not match.
  EXPECT_EQ(t.StatusTick(), plat::TickCount());
  t.RemoveStatus(kStatusAuction);
  EXPECT_EQ(t.Status(), kStatusPlaying);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_FALSE(t.IsIdle());
}

// Runs StartGame once per refusal reason and once for success, with a new table for each case so
// that no counter carries over.
TEST_F(GameTableTest, StartGameCodes) {
  struct Case {
    const char* what;
    int emptyChair;  // -1: all seated
    int32_t score, deposit;
    StartGameArgs args;
    int want, wantChair;
  };
  StartGameArgs base;
  StartGameArgs lowDeposit = base;
  lowDeposit.minimumDeposit = 500;
  StartGameArgs minScore = base;
  minScore.minimumScore = 10;
  StartGameArgs maxScore = base;
  maxScore.maximumScore = -1;
  StartGameArgs noHands = base;
  noHands.maximumHands = 0;
  const Case cases[] = {
      {"empty chair", 1, 0, 1000, base, kStartSeatMissing, 1},
      {"deposit below minimum", -1, 0, 100, lowDeposit, kStartDepositLow, 0},
      {"score below minimum", -1, 5, 0, minScore, kStartScoreLow, 0},
      {"score above maximum", -1, 5, 0, maxScore, kStartScoreHigh, 0},
      {"hand limit", -1, 0, 0, noHands, kStartTooManyHands, -7},
      {"ok", -1, 0, 1000, base, kStartOk, -7},
  };
  for (const Case& c : cases) {
    GameTable t(1, 1, 1, 3, 0, 0);
    for (int ch = 0; ch < 3; ++ch) {
      if (ch != c.emptyChair) t.AddUser(MakeUser(100 + ch, ch, c.score, c.deposit));
      t.SetChairOptions(ch, kChairOptDeposit);
    }
    // -7 is no valid chair and marks the output as untouched. Refusals tied to a chair overwrite
    // it with that chair, while the hand limit and a successful start leave it alone.
    int out = -7;
    EXPECT_EQ(t.StartGame(&out, c.args), c.want) << c.what;
    EXPECT_EQ(out, c.wantChair) << c.what;
    if (c.want == kStartOk) {
      EXPECT_EQ(t.HandNumber(), 1);
      EXPECT_EQ(t.Status() & kStatusPlaying, kStatusPlaying);
      EXPECT_EQ(std::strlen(t.GameId()), 30u);
      EXPECT_EQ(t.GroupId(2), 2);
      EXPECT_TRUE(t.GetFirstHandFlag());
    }
  }
}

// StartGame raises a user's counter before comparing it with the limit. The first start brings the
// counters to 1, which the limit of 1 allows. Reset(0) keeps them, so the second start lifts chair
// 0 to 2 and stops there.
TEST_F(GameTableTest, HandsPerUserLimitCountsTheRefusedStart) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  StartGameArgs a;
  a.maximumHandsPerUser = 1;
  int out = -1;
  EXPECT_EQ(t.StartGame(&out, a), kStartOk);
  t.Reset(0);
  EXPECT_EQ(t.StartGame(&out, a), kStartTooManyHandsForUser);
  EXPECT_EQ(out, 0);
  // Chair 0's counter was raised, chairs after it were not counted.
  EXPECT_EQ(t.SeatUser(0)->handsCounter, 2);
  EXPECT_EQ(t.SeatUser(1)->handsCounter, 1);
}

TEST_F(GameTableTest, ResetClearsTheGameIdAndTheNextStartMakesANewOne) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  int out = -1;
  ASSERT_EQ(t.StartGame(&out, StartGameArgs{}), kStartOk);
  // Copied into a string because Reset empties the id. It also makes the later comparison one of
  // text and not of two pointers.
  const std::string first = t.GameId();
  t.Reset(0);
  EXPECT_STREQ(t.GameId(), "");
  EXPECT_EQ(t.Status(), 0);
  EXPECT_EQ(t.UserCount(), 3);  // a hand reset keeps the users
  ASSERT_EQ(t.StartGame(&out, StartGameArgs{}), kStartOk);
  EXPECT_EQ(std::strlen(t.GameId()), 30u);
  EXPECT_NE(first, t.GameId());
  EXPECT_EQ(t.HandNumber(), 2);
  t.Reset(1);
  EXPECT_EQ(t.UserCount(), 0);
  EXPECT_EQ(t.HandNumber(), 0);
}

// Chair 2 stays empty throughout. In this mode the start depends on the number of ready chairs:
// one of the two required gives kStartSeatMissing, two give kStartOk.
TEST_F(GameTableTest, PartialTableModeStartsWithReadyChairs) {
  GameTable t(1, 1, 1, 3, 0, 0);
  t.AddUser(MakeUser(100, 0, 40));
  t.AddUser(MakeUser(101, 1, 50));
  t.SetChairModeFlags(0, kFlagPartialTable);
  t.MarkChairReady(0);
  StartGameArgs a;
  a.minimumReadyPlayers = 2;
  int out = -1;
  EXPECT_EQ(t.StartGame(&out, a), kStartSeatMissing);
  t.MarkChairReady(1);
  EXPECT_EQ(t.StartGame(&out, a), kStartOk);
  EXPECT_EQ(t.Snapshot(1).score, 50);
  EXPECT_EQ(t.Snapshot(1).userId, 101);
  // Bit n stands for chair n, so the empty chair 2 gives 1 << 2 = 0x4.
  EXPECT_EQ(t.EmptyChairMask(), 0x4);
}

TEST_F(GameTableTest, MarkSittingOutInPartialMode) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  t.SetChairModeFlags(0, kFlagPartialTable);
  t.MarkChairReady(0);
  t.MarkChairReady(2);
  t.MarkSittingOut();
  EXPECT_EQ(t.SeatUser(1)->sittingOut, 1);
  EXPECT_EQ(t.SittingOutCount(1), 1);
  EXPECT_EQ(t.SeatUser(0)->sittingOut, 0);
  EXPECT_EQ(t.EmptyChairMask(), 0x2);
  // The second call raises the counter again although chair 1 is already sitting out. Calling it
  // twice for one hand would therefore count that hand twice.
  t.MarkSittingOut();
  EXPECT_EQ(t.SittingOutCount(1), 2);
}

TEST_F(GameTableTest, GroupsAndShares) {
  GameTable t(1, 1, 1, 3, 0, 0);
  t.AssignGroupsBySeat();
  EXPECT_EQ(t.GroupCount(), 3);
  EXPECT_EQ(t.CountOutsideGroup(0), 2);
  // The search runs in the downward order of NextChair, so chair 2 comes before chair 1. With one
  // chair per group there is no partner to find, which gives -1.
  EXPECT_EQ(t.NextChairOutsideGroup(0, 0), 2);
  EXPECT_EQ(t.NextChairInGroup(0, 0), -1);
  // 100 shared by chair 0's two opponents: the first after chair 0 gets the remainder.
  EXPECT_EQ(t.ShareAmount(2, 0, 101), 51);
  EXPECT_EQ(t.ShareAmount(1, 0, 101), 50);
  EXPECT_EQ(t.ShareAmount(0, 0, 101), 0);
  // A table of one chair has nobody outside the group: nothing, and no division by zero.
  GameTable one(1, 1, 1, 1, 0, 0);
  one.AssignGroupsBySeat();
  EXPECT_EQ(one.ShareAmount(1, 0, 100), 0);
}

TEST_F(GameTableTest, AgreementsAndRequestWindow) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t);
  EXPECT_FALSE(t.AllOthersAgree(0));
  t.SetAgreement(0, 1, 1);
  t.SetStandingAgreement(2, 1);
  EXPECT_TRUE(t.AllOthersAgree(0));
  t.SetAgreementFlag(5, 1);
  t.SetRequestTick(1, plat::TickCount());
  EXPECT_TRUE(t.InRequestWindow(1, 3));
  // The window of 3 seconds is open at its start and closed at exactly 3000 ms.
  clock_.Advance(3000);
  EXPECT_FALSE(t.InRequestWindow(1, 3));
}

TEST_F(GameTableTest, RecordsStayInsideTheGivenSize) {
  GameTable t(7, 9, 1, 3, 0, 0);
  t.SetChairStatusFlags(1, 0x3);
  int32_t info[24];
  // The fill value shows which words were written. Sizes are in bytes: 8 covers words 0 and 1, and
  // 88 covers words 0 to 21, so word 22 must keep 0x55.
  std::fill(std::begin(info), std::end(info), 0x55);
  t.BuildTableInfo(info, 8);  // only room id and table number fit
  EXPECT_EQ(info[0], 7);
  EXPECT_EQ(info[1], 9);
  EXPECT_EQ(info[2], 0x55);
  t.BuildTableInfo(info, 88);
  EXPECT_EQ(info[2], 3);
  EXPECT_EQ(info[6], 0x3);
  EXPECT_EQ(info[14], 120);
  EXPECT_EQ(info[22], 0x55);

  SeatAll(t, 5, 6);
  int32_t list[kChairListWords];
  NamesMap names;
  EXPECT_EQ(t.BuildChairList(list, sizeof(list), names), 0);  // not every seat confirmed
  for (int c = 0; c < 3; ++c) t.SetChairStatusFlags(c, kChairConfirmed);
  // The list has 5 leading words and 13 words per chair, so three chairs need 5 + 3 x 13 = 44
  // words or 176 bytes. With 40 bytes the call returns 0.
  EXPECT_EQ(t.BuildChairList(list, 40, names), 0);  // too small for three chairs
  EXPECT_EQ(t.BuildChairList(list, sizeof(list), names), 1);
  EXPECT_EQ(list[0], 3);
  // Chair 2's entry starts at word 5 + 13 x 2 = 31. It holds the user id first, the score two
  // words on and the deposit three words on.
  EXPECT_EQ(list[5 + 13 * 2], 102);
  EXPECT_EQ(list[5 + 13 * 2 + 2], 5);
  EXPECT_EQ(list[5 + 13 * 2 + 3], 6);
}

// A refused StartCountdown returns 0 and must leave no running state behind, so both queries are
// checked after it.
TEST_F(GameTableTest, CountdownIsNeverAllowedHere) {
  GameTable t(1, 1, 1, 3, 0, 0);
  EXPECT_EQ(t.StartCountdown(1, 10), 0);
  EXPECT_FALSE(t.CountdownActive());
  EXPECT_EQ(t.CountdownRemaining(plat::TickCount()), 0);
}

TEST_F(GameTableTest, IdleTooLongNeedsTheRoomSwitch) {
  GameTable t(1, 1, 1, 3, 0, 0);
  int32_t info[GameTable::kRoomInfoWords] = {};
  t.Init(info);
  clock_.Advance(60001);
  EXPECT_FALSE(t.IdleTooLong());
  // Word 34 of the room record turns the idle check on. Init is called again after the change to
  // hand the new value to the table, and the same wait of 60001 ms then gives the other answer.
  info[34] = 1;
  t.Init(info);
  clock_.Advance(60001);
  EXPECT_TRUE(t.IdleTooLong());
}

}  // namespace
