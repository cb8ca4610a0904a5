/*
 * Checks the money arithmetic of the general table: levels and base values, fees by mode, limits
 * on losses, and the records that report a finished hand. Changes, fees and deposits travel in
 * arrays with one entry per chair, and most calls alter the change array in place. For a whole
 * hand, BuildGameResult records the state before it, the caller enters the changes, and
 * ApplyResult moves them to the seated users or CancelResult removes them. Large amounts appear
 * throughout to show that products and sums are formed in 64 bits before they are limited.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model_fixture.h"
#include "table/game_table.h"
#include "table/levels.h"

namespace {

using modeltest::MakeUser;
using modeltest::SeatAll;
using modeltest::SettingsFolder;

// A threshold belongs to the level it opens, so 9 is level 0 and 10 is level 1. The second kind
// starts later, at 20. The case 2^40 would become 0 if cut to 32 bits, and so level 0 in place of
// the top level.
TEST(ModelLevels, LevelOfAtThresholds) {
  struct Case {
    int64_t score;
    int32_t kind, want;
  } cases[] = {{0, 1, 0},
               {-5, 1, 0},
               {9, 1, 0},
               {10, 1, 1},
               {86639, 1, 18},
               {86640, 1, 19},
               {INT64_C(1) << 40, 1, 19},
               {19, 2, 0},
               {20, 2, 1}};
  for (const Case& c : cases) EXPECT_EQ(LevelOf(c.score, c.kind), c.want) << c.score;
}

class MoneyTest : public ::testing::Test {
 protected:
  plat::ManualClock clock_{50000};
  plat::ScopedClock scope_{clock_};
  SettingsFolder folder_;
};

TEST_F(MoneyTest, BaseScoreByLowestLevel) {
  GameTable t(1, 1, 1, 3, 0, 0);
  t.AddUser(MakeUser(1, 0, 35));
  t.AddUser(MakeUser(2, 1, 700));
  t.AddUser(MakeUser(3, 2, 12));
  EXPECT_EQ(t.BaseScore(0), 2);  // lowest 12 is level 1
  // A nonzero argument is used as it is and skips the lookup by level.
  EXPECT_EQ(t.BaseScore(9), 9);
  int32_t info[GameTable::kRoomInfoWords] = {};
  // With word 1 set, the room's fixed score in word 31 takes the place of the level lookup.
  info[1] = 1;
  info[31] = 77;
  t.Init(info);
  EXPECT_EQ(t.BaseScore(0), 77);
}

// The base is 2 times the multiplier 3. Without the agreement flag it also grows with the table
// number: 25 / 10 + 1 = 3, so 6 becomes 18. A cap of 0 means no cap. In modes 0, 1 and 7 a cap
// applies here because all deposits reach it.
TEST_F(MoneyTest, GenericBaseDepositAndItsCap) {
  struct Case {
    int32_t feeMode, cap, agreeAll2;
    int32_t want;
  } cases[] = {
      {0, 0, 1, 2 * 3},                    // m = 250 -> 2^1, times the multiplier 3
      {0, 0, 0, 2 * 3 * 3},                // table number 25 -> x (25 / 10 + 1)
      {0, 4, 1, 4},                        // capped
      {1, 4, 1, 4},         {7, 4, 1, 4},  // every deposit reaches the cap: the cap
      {9, 300, 1, 6},                      // the smallest deposit 250 is below the cap 300: no cap
      {6, 4, 1, 6},                        // other modes: no cap
  };
  for (const Case& c : cases) {
    GameTable t(1, 25, 1, 3, 0, 0);
    t.AddUser(MakeUser(1, 0, 0, 1000));
    t.AddUser(MakeUser(2, 1, 0, 5000));
    t.AddUser(MakeUser(3, 2, 0, 250));
    t.SetAgreementFlag(0, c.agreeAll2);
    t.MutableParams().feeMode = c.feeMode;
    t.MutableParams().depositCap = c.cap;
    EXPECT_EQ(t.BaseDeposit(3), c.want) << c.feeMode << " " << c.cap;
  }
}

// Gives the fee tests a table with three chairs that can be built without arguments.
struct FeeTable : public GameTable {
  FeeTable() : GameTable(1, 1, 1, 3, 0, 0) {}
};

// The fee counts full hundreds of the winnings and starts above 100. At rate 2, 5000 gives 50 x 2
// = 100, while 30000 gives 300 x 2 doubled to 1200. For 200000 the ceiling of 5 per hundred
// decides: 2000 x 5 = 10000. A loss pays nothing.
TEST_F(MoneyTest, ModeSixFee) {
  struct Case {
    int32_t rate, won, wantFee;
  } cases[] = {
      {2, 100, 0},
      {2, 101, 2},
      {2, 5000, 100},
      {2, 10000, 200},
      {2, 30000, 1200},
      {2, 200000, 10000},
      {2, -500, 0},
      // 100 x 20 000 000 x 5 passes 2^31: the cap of 5 per 100 still decides.
      {100, 2000000000, 100000000},
  };
  for (const Case& c : cases) {
    FeeTable t;
    t.MutableParams().feeMode = 6;
    t.MutableParams().feeRate = c.rate;
    int32_t changes[8] = {c.won};
    int32_t fees[8] = {};
    EXPECT_EQ(t.TakeFee(changes, fees), c.wantFee) << c.won;
    EXPECT_EQ(fees[0], c.wantFee) << c.won;
    // The fee is taken out of the change array itself, so the caller holds net amounts after the
    // call.
    EXPECT_EQ(changes[0], c.won - c.wantFee) << c.won;
  }
}

TEST_F(MoneyTest, ModeOneFixedFeeTakesTheShortfallFromTheFirstWinner) {
  FeeTable t;
  t.AddUser(MakeUser(1, 0, 0, 10));
  t.AddUser(MakeUser(2, 1, 0, 100));
  t.AddUser(MakeUser(3, 2, 0, 100));
  t.MutableParams().feeMode = 1;
  t.MutableParams().fixedFee = 10;
  // The changes add up to 0 before the fee. Chair 0 has 10 - 6 = 4 left and is 6 short of its fee.
  // Afterwards the changes add up to -10 + 34 - 54 = -30, exactly the total fee, so covering the
  // shortfall neither loses nor creates money.
  int32_t changes[8] = {-6, 50, -44};
  int32_t fees[8] = {};
  EXPECT_EQ(t.TakeFee(changes, fees), 30);
  EXPECT_EQ(fees[0], 4);   // left with 4, pays 4
  EXPECT_EQ(fees[1], 16);  // its own 10 and the other 6
  EXPECT_EQ(fees[2], 10);
  EXPECT_EQ(changes[0], -10);
  EXPECT_EQ(changes[1], 34);
  EXPECT_EQ(changes[2], -54);
}

// Percentages are in hundredths of a percent, so 500 means 5 %. Mode 9 looks at each deposit by
// itself: 500 is under the threshold of 1000 and pays nothing, 5000 pays 250. Mode 8 finds one fee
// from the smallest deposit, 20 x 500 / 10000 = 1, and charges it to all three chairs.
TEST_F(MoneyTest, DepositFeeModes) {
  struct Case {
    int32_t mode, fixed, pct, threshold;
    int32_t want[3];
  } cases[] = {
      {7, 30, 0, 0, {20, 30, 30}},     // fixed fee, at most the deposit
      {9, 0, 500, 1000, {0, 0, 250}},  // 5 % of deposits of at least 1000
      {8, 0, 500, 10, {1, 1, 1}},      // 5 % of the smallest positive deposit (20 -> 1)
      {8, 0, 500, 100, {0, 0, 0}},     // smallest below the threshold
      {6, 10, 10, 0, {0, 0, 0}},       // no deposit fee in other modes
  };
  for (const Case& c : cases) {
    FeeTable t;
    t.MutableParams().feeMode = c.mode;
    t.MutableParams().fixedFee = c.fixed;
    t.MutableParams().percentageFee = c.pct;
    t.MutableParams().percentageThreshold = c.threshold;
    const int32_t deposits[8] = {20, 500, 5000};
    int32_t after[8] = {}, fees[8] = {};
    const int32_t total = t.TakeDepositFee(deposits, after, fees);
    EXPECT_EQ(total, c.want[0] + c.want[1] + c.want[2]) << c.mode;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(fees[i], c.want[i]) << c.mode << " chair " << i;
      EXPECT_EQ(after[i], deposits[i] - c.want[i]);
    }
  }
}

// Losses are cut first, then the winners give up what is missing. With the loss cut from 200 to
// 50, chair 1 gives up 150 x 150 / 200 = 112.5, rounded up to 113, and keeps 37. Chair 2 gives up
// 38 and keeps 12. Rounding the other way could pay out more than was lost.
TEST_F(MoneyTest, GenericDepositLimitNeverCreatesMoney) {
  struct Case {
    int32_t options;
    int32_t want[3];
  } cases[] = {
      // Smallest positive deposit 50 bounds the loss; 150 short, taken pro rata, rounded up.
      {0, {-50, 37, 12}},
      // Proportional mode: each loser pays at most what it holds.
      {kOptProportionalLimit, {-100, 75, 25}},
  };
  for (const Case& c : cases) {
    GameTable t(1, 1, 1, 3, c.options, 0);
    const int32_t deposits[8] = {100, 50, 1000};
    int32_t changes[8] = {-200, 150, 50};
    t.LimitDepositChanges(deposits, changes);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(changes[i], c.want[i]) << c.options << " " << i;
    EXPECT_LE(t.Sum(changes), 0);
  }
}

TEST_F(MoneyTest, CheckMoneySum) {
  FeeTable t;
  int32_t changes[8] = {-10, 6, 5};
  int32_t fees[8] = {0, 1, 1};
  // The changes add up to 1. A failed check returns 0 and clears both arrays, so nothing of the
  // hand can be booked.
  EXPECT_EQ(t.CheckMoneySum(changes, fees, 0), 0);  // 1 made from nothing
  EXPECT_EQ(changes[1], 0);
  EXPECT_EQ(fees[1], 0);
  int32_t ok[8] = {-10, 5, 4};
  int32_t okFees[8] = {0, 1, 0};
  // Here the changes give -1 and the fee of 1 brings the total to 0. A passing check leaves the
  // amounts alone.
  EXPECT_EQ(t.CheckMoneySum(ok, okFees, 1), 1);
  EXPECT_EQ(ok[1], 5);
  // Sums past 2^31 do not wrap into a false pass.
  int32_t big[8] = {INT32_MAX, INT32_MAX, 0};
  int32_t bigFees[8] = {};
  EXPECT_EQ(t.CheckMoneySum(big, bigFees, 0), 0);
}

TEST_F(MoneyTest, DepositBetween) {
  FeeTable t;
  SeatAll(t, 0, 300);
  t.SetBaseValues(1, 100);
  t.MutableParams().lossPercentage = 10;
  int32_t out = 0;
  // 100 x -2 = -200, and the output takes 10 % of it, -20. Later calls ask for -500, which is held
  // first by the deposit of 300 and then by the tighter loss limit of 150.
  EXPECT_EQ(t.DepositBetween(0, -2, &out), -200);
  EXPECT_EQ(out, -20);
  EXPECT_EQ(t.DepositBetween(0, -5, &out), -300);  // at most the deposit
  t.MutableParams().lossLimit = 150;
  EXPECT_EQ(t.DepositBetween(0, -5, &out), -150);
  t.SetBaseValues(1, 1 << 20);
  // 2^20 x 2^12 = 2^32, which would be 0 if cut to 32 bits. The loss limit of 150 is still set but
  // does not hold back a gain.
  EXPECT_EQ(t.DepositBetween(0, 1 << 12, &out), INT32_MAX);  // 2^32 clamps, no wrap
  t.RemoveUser(101, 1);
  // A chair without a user has no deposit to draw on, so the result is 0.
  EXPECT_EQ(t.DepositBetween(1, -1, &out), 0);
}

TEST_F(MoneyTest, GenericResultFlowApplyAndCancel) {
  GameTable t(1, 1, 1, 3, 0, 0);
  SeatAll(t, 95, 1000);
  t.SetBaseValues(3, 0);
  t.AssignGroupsBySeat();
  t.SetResultKind(1);
  HandResult r;
  t.BuildGameResult(r, 0, 0);
  EXPECT_EQ(r[hr::kKind], 1);
  EXPECT_EQ(r[hr::kChairs], 3);
  EXPECT_EQ(r[hr::kScoresBefore + 2], 95);
  EXPECT_EQ(r[hr::kDepositsBefore + 1], 1000);
  EXPECT_EQ(r[hr::kLevels + 0], 3);  // 95 is level 3
  EXPECT_EQ(r[hr::kEmptyMask], 0);
  // The caller enters both the change and the new level. ApplyResult then carries them to the
  // user: 95 + 10 = 105.
  r[hr::kScoreChanges + 0] = 10;
  r[hr::kLevels + 0] = 4;
  t.ApplyResult(r, 0);
  EXPECT_EQ(t.SeatUser(0)->score, 105);
  EXPECT_EQ(t.SeatUser(0)->level, 4);
  r[hr::kScoreChanges + 1] = 7;
  r[hr::kFees + 1] = 2;
  t.CancelResult(r, 0);
  EXPECT_EQ(r[hr::kScoreChanges + 1], 0);
  EXPECT_EQ(r[hr::kFees + 1], 2);  // the generic form keeps the fees
  EXPECT_EQ(r[hr::kLevels + 0], 4);
}

TEST_F(MoneyTest, LevelNamesIntoTheResult) {
  GameTable t(1, 1, 1, 3, 0, 0);
  NamesMap names;
  NameRecord rec{};
  // A slot has 16 bytes, so 15 letters and the closing zero fit and the remaining five letters are
  // cut off.
  std::strcpy(rec.name, "ABCDEFGHIJKLMNOPQRST");  // longer than a slot
  names[2] = rec;
  HandResult r;
  r[hr::kLevels + 0] = 2;
  r[hr::kLevels + 1] = 9;
  // The slot is filled with other bytes first, so the empty string for the missing level shows
  // that the slot was cleared and not just skipped.
  std::memset(r.LevelName(1), 'x', 16);
  t.LevelNames(r, 0, names);
  EXPECT_STREQ(r.LevelName(0), "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(r.LevelName(1), "");  // missing level: empty slot
  // Level 2 has a name in the map, so it is the flag that keeps the slot empty this time.
  t.SetChairModeFlags(2, kFlagNoLevelNames);
  r[hr::kLevels + 1] = 2;
  t.LevelNames(r, 0, names);
  EXPECT_STREQ(r.LevelName(1), "");
}

// Settles one chair that leaves before the others. Without keep, the fee goes off the user's
// deposit: 500 - 30 = 470. With keep, the fee is still reported in the row but the user's deposit
// stays at 500.
TEST_F(MoneyTest, LeavingChairSettlement) {
  struct Case {
    int32_t mode, keep;
    int32_t wantChange, wantFee, wantDeposit;
  } cases[] = {
      {7, 0, -30, 30, 470},  // the fixed deposit fee of this chair
      {7, 1, 0, 30, 500},    // keep: nothing changes on the user
      {1, 0, -30, 30, 470},  // mode 1 takes the fixed fee out of the change
      {6, 0, 0, 0, 500},     // no winnings: no fee
  };
  for (const Case& c : cases) {
    GameTable t(1, 1, 1, 3, 0, 0);
    SeatAll(t, 120, 500);
    t.SetAgreementFlag(1, 1);  // a deposit game
    t.SetBaseValues(2, 100);
    t.MutableParams().feeMode = c.mode;
    t.MutableParams().fixedFee = 30;
    ResultRow out;
    EXPECT_EQ(t.SettleLeavingChair(out, 0, 1, c.keep, NamesMap{}), 1);
    EXPECT_EQ(out[lv::kUserId], 101);
    EXPECT_EQ(out[lv::kDepositChange], c.keep ? 0 : c.wantChange) << c.mode;
    EXPECT_EQ(out[lv::kFee], c.wantFee) << c.mode;
    EXPECT_EQ(out[lv::kLevel], c.keep ? 0 : 4);  // 120 is level 4; keep: the present level
    EXPECT_EQ(t.SeatUser(1)->deposit, c.wantDeposit) << c.mode;
    ResultRowHeader header;
    ResultRow row;
    EXPECT_EQ(t.BuildLeaverRow(out, 4, header, row), 1);
    // The leaver bit is tested by itself because the flag word can carry other bits. A leaver's
    // row is counted as a loss.
    EXPECT_EQ(header[rh::kFlags] & rh::kLeaver, rh::kLeaver);
    EXPECT_EQ(row[rr::kLoss], 1);
    EXPECT_EQ(row[rr::kTag], 4);
  }
  GameTable empty(1, 1, 1, 3, 0, 0);
  ResultRow out;
  // An empty chair has nothing to settle, and 0 tells the caller so.
  EXPECT_EQ(empty.SettleLeavingChair(out, 0, 1, 0, NamesMap{}), 0);
}

TEST_F(MoneyTest, ResultRowsAndHeaders) {
  GameTable t(5, 6, 1, 3, kOptBigWinFlag, 0);
  SeatAll(t, 10, 100);
  t.MutableParams().bigWinThreshold = 50;
  HandResult r;
  r[hr::kScoreChanges + 0] = 4;
  r[hr::kScoreChanges + 1] = -4;
  r[hr::kDepositChanges + 0] = 60;
  ResultRowHeader header;
  ResultRow rows[8];
  clock_.Advance(1);
  // The result is the number of rows written. The sign of the score change picks win, loss or
  // draw, so 4, -4 and 0 cover all three. The deposit gain of 60 passes the threshold of 50 and
  // sets the big-win bit.
  EXPECT_EQ(t.BuildResultRows(r, 0, 9, header, rows, 8), 3);
  EXPECT_EQ(header[rh::kRoomId], 5);
  EXPECT_EQ(header[rh::kFlags], rh::kDepositMark | rh::kBigWin);  // not a deposit game; big win
  EXPECT_EQ(rows[0][rr::kWin], 1);
  EXPECT_EQ(rows[1][rr::kLoss], 1);
  EXPECT_EQ(rows[2][rr::kDraw], 1);
  EXPECT_EQ(rows[2][rr::kTable], 6);
  EXPECT_EQ(rows[1][rr::kOne], 1);
  // Players-only rows skip a user sitting out, packed.
  t.SeatUser(1)->sittingOut = 1;
  EXPECT_EQ(t.BuildPlayerResultRows(r, 0, 9, header, rows, 8), 2);
  // After packing, the row index no longer equals the chair: row 1 belongs to chair 2. Code that
  // reads these rows has to take the chair from the row.
  EXPECT_EQ(rows[1][rr::kChair], 2);
  rows[0][rr::kMinutes] = 3;
  t.AddPlayedMinutes(rows, 2);
  EXPECT_EQ(t.SeatUser(0)->minutesPlayed, 3);
}

}  // namespace
