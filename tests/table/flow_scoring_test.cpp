/*
 * Checks how a finished hand turns into units, scores, deposits and fees, and that these amounts
 * cancel out between the chairs. Settle computes units from bid, bombs and plays, BuildHandResult
 * expands them into a HandResult, and ApplyResult then books that result on users, history and
 * totals. Finished prepares a table for this path, while the first two tests feed single stages
 * from lists of cases.
 */
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "table/landlord_table.h"

namespace {

using modeltest::MakeUser;
using modeltest::SettingsFolder;

class ScoringTest : public ::testing::Test {
 protected:
  plat::ManualClock clock_{10000};
  plat::ScopedClock scope_{clock_};
  SettingsFolder folder_;
};

TEST_F(ScoringTest, UnitsOfAHand) {
  struct Case {
    const char* what;
    int32_t kind, bid, bombs, landlord, winner;
    // Plays per chair decide the spring: neither farmer played, or a losing landlord played just
    // once. With bid 3, no bombs and landlord 1 stopped after one play, the unit is 2^1 x 3 = 6,
    // so each farmer gains 6 and the landlord loses 12.
    int32_t plays[3];
    int32_t want[3];
    int32_t spring;
  } cases[] = {
      // 2^(1 bomb + 1 spring) x bid 2 = 8 per farmer.
      {"spring with a bomb", 1, 2, 1, 0, 0, {3, 0, 0}, {16, -8, -8}, 1},
      {"landlord stopped after one play", 1, 3, 0, 1, 2, {4, 1, 2}, {6, -12, 6}, 1},
      {"plain win", 1, 1, 0, 2, 2, {2, 1, 3}, {-1, -1, 2}, 0},
      {"plain loss", 1, 2, 2, 2, 0, {2, 1, 3}, {8, 8, -16}, 0},
      {"other result kind", 4, 3, 1, 0, 0, {1, 0, 0}, {0, 0, 0}, 0},
      // 2^45 would overflow: the unit is capped so the hand stays zero-sum.
      {"many bombs",
       1,
       3,
       45,
       0,
       0,
       {1, 1, 1},
       {INT32_MAX / 2 * 2, -(INT32_MAX / 2), -(INT32_MAX / 2)},
       0},
  };
  for (const Case& c : cases) {
    LandlordTable t;
    t.SetBanker(c.landlord);
    t.SetRunningBid(c.bid);
    t.SetResultKind(c.kind);
    t.GetTableData()->bombs = c.bombs;
    for (int ch = 0; ch < 3; ++ch) t.GetChairRecord(ch)->plays = c.plays[ch];
    HandResult r;
    t.Settle(r, 0, c.winner, r.at(hr::kUnits));
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(r[hr::kUnits + ch], c.want[ch]) << c.what << " " << ch;
    EXPECT_EQ(r[hr::kSpring], c.spring) << c.what;
    EXPECT_EQ(r[hr::kBombs], c.kind == 1 ? c.bombs : 0) << c.what;
    EXPECT_EQ(r[hr::kUnits + 0] + r[hr::kUnits + 1] + int64_t{r[hr::kUnits + 2]}, 0) << c.what;
  }
}

TEST_F(ScoringTest, LandlordDepositLimit) {
  // Landlord 0: the first farmer is chair 2 (the next in turn order), the second chair 1.
  struct Case {
    const char* what;
    int32_t deposits[3];
    int32_t changes[3];
    // Expected changes after the limit. First case: the landlord may win only the 600 it holds, so
    // 2000 shrinks to 600 and each farmer pays 300 instead of 1000. Second case: chair 2 has 50 of
    // the 200 it owes, so the landlord receives 200 + 50 = 250.
    int32_t want[3];
    int32_t flags;
  } cases[] = {
      {"landlord wins more than it holds",
       {600, 5000, 5000},
       {2000, -1000, -1000},
       {600, -300, -300},
       1 | 0x10},
      {"a poor farmer pays what it has",
       {10000, 10000, 50},
       {400, -200, -200},
       {250, -200, -50},
       (1 | 0x20) | (2 << 16) | 0x300000},
      {"landlord loses more than it holds",
       {100, 5000, 5000},
       {-400, 200, 200},
       {-100, 50, 50},
       (3 << 8) | (2 << 16) | 0x101000},
      {"farmers win at most what they hold",
       {5000, 30, 5000},
       {-400, 200, 200},
       {-230, 30, 200},
       (2 << 16) | 0x200000 | (2 << 16) | 0x300000},
      {"nothing to limit", {5000, 5000, 5000}, {200, -100, -100}, {200, -100, -100}, 0},
  };
  for (const Case& c : cases) {
    LandlordTable t;
    t.SetBanker(0);
    int32_t changes[8] = {c.changes[0], c.changes[1], c.changes[2]};
    int32_t deposits[8] = {c.deposits[0], c.deposits[1], c.deposits[2]};
    t.LimitDepositChanges(deposits, changes);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(changes[i], c.want[i]) << c.what << " " << i;
    EXPECT_EQ(t.SettlementFlags(), c.flags) << c.what;
    EXPECT_EQ(int64_t{changes[0]} + changes[1] + changes[2], 0) << c.what;
  }
}

// A landlord table in the middle of a finished hand: three users, a deposit game.
struct Finished {
  LandlordTable t;
  explicit Finished(int32_t deposit = 100000, int32_t baseDeposit = 100) {
    for (int c = 0; c < 3; ++c) {
      t.AddUser(MakeUser(10 + c, c, 1000, deposit));
      t.SetChairOptions(c, kChairOptDeposit);
    }
    t.SetAgreementFlag(1, 1);
    // With bid 3, no bombs and two plays each, there is no doubling and a farmer's unit is 3. That
    // is worth 3 x 2 = 6 points and, at the default base, 3 x 100 = 300 of deposit.
    t.SetBaseValues(2, baseDeposit);
    t.AssignGroupsBySeat();
    t.SetBanker(0);
    t.SetRunningBid(3);
    t.SetResultKind(1);
    t.SetHandNumber(1);
    t.MutableParams().depositMultiplier = 1;
    for (int c = 0; c < 3; ++c) t.GetChairRecord(c)->plays = 2;
  }
};

TEST_F(ScoringTest, WholeHandIsZeroSumAndUpdatesTheUsers) {
  Finished f;
  f.t.MutableParams().feeMode = 6;
  f.t.MutableParams().feeRate = 2;
  HandResult r;
  f.t.BuildHandResult(r, 0, 0);
  f.t.ApplyResult(r, 0);
  EXPECT_EQ(r[hr::kUnits + 0], 6);
  EXPECT_EQ(r[hr::kScoreChanges + 0], 12);
  EXPECT_EQ(r[hr::kScoreChanges + 1], -6);
  EXPECT_EQ(r[hr::kDepositChanges + 1], -300);
  // 600 won pays 2 x 6 = 12
  EXPECT_EQ(r[hr::kFees + 0], 12);
  EXPECT_EQ(r[hr::kDepositChanges + 0], 588);
  EXPECT_EQ(r[hr::kWinnerSide], 1);
  int64_t money = 0;
  // Fees are added back because they leave the players' money: 588 + 12 - 300 - 300 = 0.
  for (int c = 0; c < 3; ++c) money += r[hr::kDepositChanges + c] + int64_t{r[hr::kFees + c]};
  EXPECT_EQ(money, 0);
  EXPECT_EQ(f.t.SeatUser(0)->deposit, 100588);
  EXPECT_EQ(f.t.SeatUser(0)->score, 1012);
  EXPECT_EQ(f.t.History(0, 0), 588);
  EXPECT_EQ(f.t.ChairTotal(1), -300);
}

TEST_F(ScoringTest, HugeBaseDepositStaysZeroSum) {
  // With three bombs and bid 3 a farmer's unit is 24; 24 x 2^28 is about 6.4 billion, far past
  // int32_t, so the amounts have to be limited.
  Finished f(INT32_MAX, 1 << 28);
  f.t.GetTableData()->bombs = 3;
  HandResult r;
  f.t.BuildHandResult(r, 0, 1);
  int64_t sum = 0;
  for (int c = 0; c < 3; ++c) sum += r[hr::kDepositChanges + c] + int64_t{r[hr::kFees + c]};
  // The sum may fall below zero but not rise above it: limiting must not create money.
  EXPECT_LE(sum, 0);
  int64_t scores = 0;
  for (int c = 0; c < 3; ++c) scores += r[hr::kScoreChanges + c];
  EXPECT_EQ(scores, 0);
  EXPECT_LT(r[hr::kDepositChanges + 0], 0);
}

TEST_F(ScoringTest, HistoryRing) {
  Finished f;
  HandResult r;
  r[hr::kDepositChanges + 2] = 5;
  f.t.SetHandNumber(0);  // no hand started: it wraps to the last slot, never a negative one
  f.t.ApplyResult(r, 0);
  EXPECT_EQ(f.t.History(2, 29), 5);
  // Hand n goes to slot (n - 1) % 30: hand 30 overwrites the 5 in slot 29, and hand 31 replaces
  // hand 1 in slot 0.
  for (int hand = 1; hand <= 31; ++hand) {
    f.t.SetHandNumber(hand);
    r[hr::kDepositChanges + 2] = hand;
    f.t.ApplyResult(r, 0);
  }
  EXPECT_EQ(f.t.History(2, 0), 31);  // the 31st hand overwrote the 1st
  EXPECT_EQ(f.t.History(2, 29), 30);
  EXPECT_EQ(f.t.History(2, 1), 2);
  // The total keeps what the ring has dropped: 5 + 496 = 501.
  EXPECT_EQ(f.t.ChairTotal(2), 5 + 31 * 32 / 2);
}

TEST_F(ScoringTest, CancelledHand) {
  Finished f;
  f.t.SeatUser(1)->level = 7;
  HandResult r;
  f.t.BuildHandResult(r, 0, 0);
  f.t.CancelResult(r, 0);
  EXPECT_EQ(r[hr::kCancelled], 1);
  EXPECT_EQ(r[hr::kFees + 0], 0);
  EXPECT_EQ(r[hr::kDepositChanges + 0], 0);
  EXPECT_EQ(r[hr::kLevels + 1], 7);
  NamesMap names;
  HandResult e;
  EXPECT_EQ(f.t.EndHand(e, 0, 2, 1, names), 1);
  EXPECT_EQ(e[hr::kCancelWinner], 2);
  // The hand went through EndHand, yet the deposit is still what Finished gave: a cancelled hand
  // moves no money.
  EXPECT_EQ(f.t.SeatUser(0)->deposit, 100000);
}

TEST_F(ScoringTest, BombsInHandsAndScaledAmounts) {
  SettingsFolder folder;
  modeltest::DealtTable d;
  d.table.SetBanker(0);
  d.table.OnLandlordSet();
  const int inHands = d.table.CountBombsInHands();
  d.table.GetTableData()->bombs = 1;
  d.table.SetRunningBid(2);
  // 2^(1 + landlord 1 + bombs in hands) x 3 x 1; a and b in different groups give 1.
  d.table.AssignGroupsBySeat();
  EXPECT_EQ(d.table.ScoreBetween(1, 0, 1), 1);
  // With no bombs in hands this is -(3 << 2) = -12: one doubling for the table's bomb and one for
  // the landlord.
  EXPECT_EQ(d.table.ScoreBetween(0, 0, 1), -(3 << (2 + inHands)));
  d.table.SetBaseValues(1, 1);
  int32_t out = 0;
  // Chair 1 is a farmer, so the landlord's doubling is absent: -(3 << 1) = -6 with no bombs in
  // hands.
  EXPECT_EQ(d.table.DepositBetween(1, -1, &out), -(3 << (1 + inHands)));
}

}  // namespace
