/*
 * Checks the amounts a landlord table derives from deposits, scores and the settings folder: the
 * base deposit, the base values for the next hand and the percentage fee. Settings are written
 * between calls, and the next calculation has to pick them up.
 */
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "table/landlord_table.h"

namespace {

using modeltest::MakeUser;
using modeltest::SettingsFolder;

// Seats one user per listed deposit, in chair order, at a new table and returns its base deposit
// for multiplier 1. The default room 5 matches the key used in the settings below.
int32_t LandlordBaseDeposit(std::initializer_list<int32_t> deposits, int32_t room = 5) {
  CardTableSetup s = CardTableSetup::Landlord();
  s.roomId = room;
  LandlordTable t(s);
  int c = 0;
  for (int32_t d : deposits) {
    t.AddUser(MakeUser(10 + c, c, 0, d));
    ++c;
  }
  return t.BaseDeposit(1);
}

TEST(ModelLandlordMoney, BaseDeposit) {
  SettingsFolder folder;
  // The smallest deposit decides: 50000 / 2000 = 25, the highest power of two within 25 is 16, and
  // 16 x 100 = 1600.
  EXPECT_EQ(LandlordBaseDeposit({50000, 80000, 120000}), 1600);  // 25 -> 2^4 x 100
  EXPECT_EQ(LandlordBaseDeposit({10, 50, 99}), 100);             // q 0 -> 1 -> 100
  EXPECT_EQ(LandlordBaseDeposit({2000, 4000, 8000}), 100);
  EXPECT_EQ(LandlordBaseDeposit({4000, 4000, 8000}), 200);
  folder.WriteIni("[MinChangeableBaseDeposit]\n5=150\n");
  EXPECT_EQ(LandlordBaseDeposit({10, 50, 99}), 150);  // raised to the room's floor
  folder.WriteIni("[ChangeableBaseDeposit]\nMultiple=0\nCoefficient=-4\nMaxBaseDeposit=1000\n");
  EXPECT_EQ(LandlordBaseDeposit({50000, 80000, 120000}), 1000);  // 1600 capped
  EXPECT_EQ(LandlordBaseDeposit({4000, 4000, 8000}), 200);       // 0 and -4 act as the defaults
  folder.WriteIni(
      "[ChangeableBaseDeposit]\nCoefficient=1\nMultiple=100000\nMaxBaseDeposit=2147483647\n");
  // 2^30 x 100000 would pass 2^31: computed in 64 bits, then limited.
  EXPECT_EQ(LandlordBaseDeposit({2000000000, 2000000000, 2000000000}), INT32_MAX);
}

TEST(ModelLandlordMoney, NextBaseValues) {
  SettingsFolder folder;
  CardTableSetup s = CardTableSetup::Landlord();
  s.roomId = 9;
  LandlordTable t(s);
  for (int c = 0; c < 3; ++c) t.AddUser(MakeUser(10 + c, c, 100, 5000));
  t.MutableParams().depositMultiplier = 1;
  HandResult r;
  // The lowest deposit 5000 gives 5000 / 2000 = 2, and 2 x 100 = 200.
  t.NextBaseValues(r, 0, 2);
  EXPECT_EQ(r[hr::kNextBaseDeposit], 200);
  EXPECT_EQ(r[hr::kNextBaseScore], 5);  // level 4 gives 5
  EXPECT_EQ(r[hr::kCancelWinner], 0);
  folder.WriteIni("[basescore]\n9=40\n");
  // The second pass changes two things: the entry for room 9 replaces the score found by level,
  // and the cancelled mark puts the third argument, 2, into the cancel winner word.
  r[hr::kCancelled] = 1;
  t.NextBaseValues(r, 0, 2);
  EXPECT_EQ(r[hr::kNextBaseScore], 40);
  EXPECT_EQ(r[hr::kCancelWinner], 2);
}

TEST(ModelLandlordMoney, PercentageFeeOfTheBaseDeposit) {
  SettingsFolder folder;
  LandlordTable t;
  t.SetBaseValues(1, 1600);
  t.MutableParams().feeMode = 8;
  t.MutableParams().percentageFee = 250;            // 2.5 %
  t.MutableParams().percentageThreshold = 1000000;  // not used by the landlord form
  const int32_t deposits[8] = {1000, 30, 0};
  int32_t after[8] = {}, fees[8] = {};
  // The fee is a share of the base deposit, not of what a chair holds: 1600 x 250 / 10000 = 40.
  EXPECT_EQ(t.TakeDepositFee(deposits, after, fees), 40 + 30);
  EXPECT_EQ(fees[0], 40);
  EXPECT_EQ(fees[1], 30);  // at most the deposit
  EXPECT_EQ(fees[2], 0);
  // The room floor lifts the computed 40 to 50. The key -1 applies to this table, which was built
  // without a room id.
  folder.WriteIni("[MinChangeableFeeValue]\n-1=50\n");
  t.TakeDepositFee(deposits, after, fees);
  EXPECT_EQ(fees[0], 50);
  EXPECT_EQ(after[0], 950);
}

}  // namespace
