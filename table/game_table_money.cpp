// The money side of the generic table: base score and base deposit, levels and level names,
// fees in every mode, the deposit limit, the hand-result flow, leaver settlement and result rows.
// Products that can pass 2^31 are computed in 64 bits and clamped only after their limits.
#include <algorithm>
#include <cstring>

#include "table/game_table.h"
#include "table/levels.h"
#include "table/table_services.h"

namespace {

// ceil(a * b / 10000) for the percentage fees (a, b >= 0).
int64_t CeilPerTenThousand(int64_t a, int64_t b) {
  // The product needs 64 bits because a rate times a deposit can pass 2^31. A rate of 25 on 1010
  // gives 25250, and adding 9999 before the division makes the result 3 instead of 2.
  const int64_t p = a * b;
  return p <= 0 ? 0 : (p + 9999) / 10000;
}

}  // namespace

int32_t GameTable::LevelOf(int32_t score) const {
  return ::LevelOf(score, levelKind_);
}

void GameTable::LevelsAfter(const int32_t* scores, const int32_t* changes, int32_t* levels) const {
  for (int c = 0; c < chairs_; ++c) {
    // The sum is widened first, so a score near the 32-bit limit cannot wrap to a negative number
    // and fall into the wrong level.
    levels[c] = ::LevelOf(static_cast<int64_t>(scores[c]) + changes[c], levelKind_);
  }
}

// A positive n is taken as the base score unchanged. Otherwise the seated users' scores go to the
// rule, with an empty chair counting as 0, so one empty chair pulls the lowest score down to 0 or
// less.
int32_t GameTable::BaseScore(int32_t n) {
  if (n > 0) return n;
  int32_t scores[kMaxChairs] = {};
  for (int c = 0; c < chairs_; ++c)
    scores[c] = chairState_[c].user != nullptr ? chairState_[c].user->score : 0;
  return BaseScoreRule(scores, tableNumber_);
}

// A nonzero roomInfo_[1] makes roomInfo_[31] the base score, whatever the users hold. Otherwise
// the lowest score picks the level, and that level indexes kBaseScoreByLevel directly, so the
// table must have an entry for each level that LevelOf can return for levelKind_.
int32_t GameTable::BaseScoreRule(const int32_t* scores, int32_t) {
  if (roomInfo_[1] != 0) return roomInfo_[31];
  int32_t lowest = scores[0];
  for (int c = 1; c < chairs_; ++c) lowest = std::min(lowest, scores[c]);
  return kBaseScoreByLevel[::LevelOf(lowest, levelKind_)];
}

int32_t GameTable::BaseDeposit(int32_t multiplier) {
  int32_t deposits[kMaxChairs] = {};
  for (int c = 0; c < chairs_; ++c)
    deposits[c] = chairState_[c].user != nullptr ? chairState_[c].user->deposit : 0;
  // With a nonzero agreement[0] the tag is 0, so the factor tag / 10 + 1 in BaseDepositRule stays
  // at 1 and the table number has no influence.
  const int32_t tag = round_.agreement[0] != 0 ? 0 : tableNumber_;
  const int64_t d = static_cast<int64_t>(BaseDepositRule(deposits, tag)) * multiplier;
  const int64_t cap = round_.params.depositCap;
  switch (round_.params.feeMode) {
    case 0:
    case 1:
      // A cap of 0 means no cap. With a cap of 500 a computed 800 becomes 500.
      return ClampToInt32(cap != 0 ? std::min(d, cap) : d);
    case 7:
    case 8:
    case 9:
      // In these modes the cap applies once the smallest positive deposit at the table reaches it.
      // With a cap of 500 and a computed 800, a smallest deposit of 600 gives 500, while a
      // smallest deposit of 300 leaves 800.
      if (cap != 0 && SmallestPositiveDeposit(false) >= cap) return ClampToInt32(cap);
      return ClampToInt32(d);
    default:
      return ClampToInt32(d);
  }
}

// The lowest deposit sets the step and the tag scales it: tag 25 multiplies by 25 / 10 + 1 = 3.
// BaseDeposit passes 0 for an empty chair, so an incomplete table ends up on the smallest step.
int32_t GameTable::BaseDepositRule(const int32_t* deposits, int32_t tag) {
  int32_t m = deposits[0];
  for (int c = 1; c < chairs_; ++c) m = std::min(m, deposits[c]);
  // Raising the minimum to 100 before dividing keeps the argument of FloorLog2 at 1 or more, so an
  // empty or negative deposit never asks for the logarithm of 0.
  const int64_t steps = tablesvc::PowerOfTwo(tablesvc::FloorLog2(std::max<int32_t>(m, 100) / 100));
  return ClampToInt32(steps * (tag / 10 + 1));
}

void GameTable::LookupLevelName(const NamesMap& names, int32_t level, char out[16]) const {
  std::memset(out, 0, 16);
  // Names of at most 15 characters and a NUL fit the 16-byte slots of the records.
  LookupName(names, level, out, 16);
}

// Reads the level slots of the result, so these must be filled first, as BuildGameResult does.
// FillRowCommon later copies the names into the rows, so this has to run before the rows are built
// if they are to carry names.
void GameTable::LevelNames(HandResult& result, int, const NamesMap& names) {
  if (AnyChairNoLevelNames()) return;
  for (int c = 0; c < chairs_; ++c)
    LookupLevelName(names, result[hr::kLevels + c], result.LevelName(c));
}

// BaseDeposit reads the deposits the users hold at the moment of the call, so the value differs
// depending on whether ApplyResult has already run.
void GameTable::NextBaseValues(HandResult& result, int, int) {
  result[hr::kNextBaseDeposit] = BaseDeposit(round_.params.depositMultiplier);
}

int64_t GameTable::Sum(const int32_t* values) const {
  int64_t s = 0;
  for (int c = 0; c < chairs_; ++c) s += values[c];
  return s;
}

// Returns 0 when no chair holds a positive deposit, which callers then compare with a cap or
// threshold like any other amount. Chairs with a zero or negative deposit are passed over, so they
// do not drag the minimum down.
int32_t GameTable::SmallestPositiveDeposit(bool fromSnapshots) const {
  int32_t m = 0;
  for (int c = 0; c < chairs_; ++c) {
    int32_t d = 0;
    if (fromSnapshots) {
      d = hand_.snapshots[c].userId >= 1 ? hand_.snapshots[c].deposit : 0;
    } else if (chairState_[c].user != nullptr) {
      d = chairState_[c].user->deposit;
    }
    // Since only positive deposits get here, m == 0 can serve as the mark for "nothing found yet".
    if (d > 0 && (m == 0 || d < m)) m = d;
  }
  return m;
}

namespace {

// Takes a shortfall s from the chairs whose change was positive on entry, each in proportion to
// its winnings (rounded up), never below 0.
void TakeShortfall(int32_t* changes, const int32_t* entry, int chairs, int64_t s) {
  // The weights come from the entry values, not the current ones, so repeated calls for several
  // losers share by the same proportions.
  int64_t sumPositive = 0;
  for (int k = 0; k < chairs; ++k) sumPositive += entry[k] > 0 ? entry[k] : 0;
  if (sumPositive <= 0 || s <= 0) return;
  for (int k = 0; k < chairs; ++k) {
    if (entry[k] <= 0) continue;
    // Rounding up makes the winners give back at least the shortfall, unless the floor at 0 stops
    // them. With entry wins of 300 and 100 and s = 50 the parts are 38 and 13, together 51, so
    // rounding does not create money.
    const int64_t part = (s * entry[k] + sumPositive - 1) / sumPositive;
    changes[k] = ClampToInt32(std::max<int64_t>(0, changes[k] - part));
  }
}

}  // namespace

// Cuts losses that the deposits cannot cover and takes the uncovered part back from the winners.
// With kOptProportionalLimit each loser is held to his own deposit; without it all losers share
// one limit, the smallest positive deposit of the table.
void GameTable::LimitDepositChanges(const int32_t* deposits, int32_t* changes) {
  int32_t entry[kMaxChairs] = {};
  // The loop below lowers the winners' changes while it runs, so the original wins are saved here
  // as fixed weights for TakeShortfall.
  std::copy(changes, changes + chairs_, entry);
  if (options_ & kOptProportionalLimit) {
    for (int c = 0; c < chairs_; ++c) {
      const int64_t after = static_cast<int64_t>(changes[c]) + deposits[c];
      if (changes[c] < 0 && after < 0) {
        // A deposit of 200 with a change of -500 gives after = -300: the loss becomes -200 and the
        // winners give up 300.
        changes[c] = -deposits[c];
        TakeShortfall(changes, entry, chairs_, -after);
      }
    }
    return;
  }
  // If no deposit is positive, m stays 0, so each loss is cut to 0 and the winners give back the
  // matching amounts.
  int32_t m = 0;
  for (int c = 0; c < chairs_; ++c) {
    if (deposits[c] > 0 && (m == 0 || deposits[c] < m)) m = deposits[c];
  }
  for (int c = 0; c < chairs_; ++c) {
    const int64_t after = static_cast<int64_t>(changes[c]) + m;
    if (changes[c] < 0 && after < 0) {
      changes[c] = -m;
      TakeShortfall(changes, entry, chairs_, -after);
    }
  }
}

// Charges the fee out of the changes in place, for modes 6 and 1; other modes take nothing and
// return 0. The amounts are added to fees, so the caller must pass slots that start at 0.
int32_t GameTable::TakeFee(int32_t* changes, int32_t* fees) {
  int64_t total = 0;
  if (round_.params.feeMode == 6) {
    for (int c = 0; c < chairs_; ++c) {
      const int64_t won = changes[c];
      if (won <= 0) continue;
      // Mode 6 counts whole hundreds won, so a win of 250 pays for 2 units. A win of exactly 100
      // has one unit but is made free by the next test.
      const int64_t units = won / 100;
      int64_t fee = static_cast<int64_t>(round_.params.feeRate) * units;
      if (won < 101) fee = 0;
      // Larger wins multiply the fee by ceil(won / 20000). A win of 50000 at rate 2 gives 500 x 2
      // = 1000, times 3 = 3000. The factor reaches 5 at 100000 and stays there, so there is no
      // jump at that border.
      if (won > 10000) {
        // ceil(won x 0.00005) = ceil(won / 20000)
        fee = won <= 100000 ? ((won + 19999) / 20000) * fee : fee * 5;
      }
      // The cap is a percentage of the same units: with a cap of 5 the 3000 from a win of 50000
      // comes down to 5 x 500 = 2500.
      fee = std::min<int64_t>(fee, static_cast<int64_t>(FeeCapPercent()) * units);
      changes[c] = ClampToInt32(won - fee);
      fees[c] = ClampToInt32(fees[c] + fee);
      total += fee;
    }
  } else if (round_.params.feeMode == 1) {
    // With a partial table the deposits come from the hand's snapshots and not from the seated
    // users, and chairs without a snapshot user pay nothing.
    const bool partial = AnyChairPartialTable();
    const int64_t fixed = round_.params.fixedFee;
    int64_t shortfall = 0;
    for (int c = 0; c < chairs_; ++c) {
      int64_t deposit = 0;
      if (partial) {
        if (hand_.snapshots[c].userId <= 0) continue;
        deposit = hand_.snapshots[c].deposit;
      } else {
        if (chairState_[c].user == nullptr) continue;
        deposit = chairState_[c].user->deposit;
      }
      // t is what the chair holds once the hand is counted. With a fixed fee of 50, a deposit of
      // 30 and a change of 0, the chair pays 30 and the missing 20 goes into the shortfall.
      const int64_t t = changes[c] + deposit;
      if (t < fixed) shortfall += fixed - t;
      const int64_t x = std::min(t, fixed);
      changes[c] = ClampToInt32(changes[c] - x);
      fees[c] = ClampToInt32(fees[c] + x);
      total += x;
    }
    // Winners cover the shortfall in chair order, each up to what is left of his win after his own
    // fee. Whatever the wins cannot cover stays uncollected and is not in the total.
    for (int c = 0; c < chairs_ && shortfall > 0; ++c) {
      if (changes[c] <= 0) continue;
      const int64_t y = std::min<int64_t>(changes[c], shortfall);
      changes[c] = ClampToInt32(changes[c] - y);
      fees[c] = ClampToInt32(fees[c] + y);
      shortfall -= y;
      total += y;
    }
  }
  return ClampToInt32(total);
}

int32_t GameTable::DepositFeeFor(int32_t deposit, int32_t fee0) const {
  return std::min(deposit, fee0);
}

// Charges the fee against the deposits instead of the changes, for modes 7, 8 and 9, and leaves
// the reduced deposits in after. Chairs that are not charged keep their old fees slot, so the
// caller must pass zeros.
int32_t GameTable::TakeDepositFee(const int32_t* deposits, int32_t* after, int32_t* fees) {
  std::copy(deposits, deposits + chairs_, after);
  int64_t total = 0;
  // The clamp keeps a fee between 0 and the chair's deposit, so a fee alone cannot push a deposit
  // below 0, and a chair with a negative deposit pays nothing.
  auto charge = [&](int c, int64_t fee) {
    fee = std::clamp<int64_t>(fee, 0, std::max<int32_t>(deposits[c], 0));
    fees[c] = ClampToInt32(fee);
    after[c] = ClampToInt32(deposits[c] - fee);
    total += fee;
  };
  switch (round_.params.feeMode) {
    case 7:
      for (int c = 0; c < chairs_; ++c) charge(c, std::min(deposits[c], round_.params.fixedFee));
      break;
    case 9:
      // Each chair is measured by its own deposit here, so chairs below the threshold play free
      // while others at the same table pay.
      for (int c = 0; c < chairs_; ++c) {
        if (deposits[c] >= round_.params.percentageThreshold) {
          charge(c, CeilPerTenThousand(round_.params.percentageFee, deposits[c]));
        }
      }
      break;
    case 8: {
      const bool partial = AnyChairPartialTable();
      int32_t m = 0;
      for (int c = 0; c < chairs_; ++c) {
        if (deposits[c] > 0 && (m == 0 || deposits[c] < m)) m = deposits[c];
      }
      if (m < round_.params.percentageThreshold) break;
      // Mode 8 derives one fee from the smallest positive deposit and asks it of all charged
      // chairs. At rate 200 and a smallest deposit of 1500 it is 30, and a chair holding 9000 pays
      // the same 30.
      const int64_t fee0 = CeilPerTenThousand(round_.params.percentageFee, m);
      for (int c = 0; c < chairs_; ++c) {
        if (partial && (hand_.snapshots[c].userId < 1 || hand_.snapshots[c].deposit < 1)) continue;
        charge(c, std::min<int64_t>(deposits[c], fee0));
      }
      break;
    }
    default:
      return 0;
  }
  return ClampToInt32(total);
}

// Guards against a hand that creates money: if the changes and the fee add up to more than 0, all
// changes and fees are wiped and 0 is returned. A negative sum passes, because rounding up in
// TakeShortfall can lose a unit or so. The changes must already have the fees taken off.
int GameTable::CheckMoneySum(int32_t* changes, int32_t* fees, int64_t totalFee) {
  if (Sum(changes) + totalFee > 0) {
    for (int c = 0; c < chairs_; ++c) {
      changes[c] = 0;
      fees[c] = 0;
    }
    return 0;
  }
  return 1;
}

int32_t GameTable::BeforeScore(int chair) const {
  return chairState_[chair].user != nullptr ? chairState_[chair].user->score : 0;
}

int32_t GameTable::BeforeDeposit(int chair) const {
  return chairState_[chair].user != nullptr ? chairState_[chair].user->deposit : 0;
}

// These values are the starting point for the limits, the fees, the levels and ApplyResult, so
// they have to be in place before the rest of BuildGameResult runs. With a partial table the
// snapshots stand in for the seated users.
void GameTable::SnapshotBefore(HandResult& result) const {
  const bool partial = AnyChairPartialTable();
  for (int c = 0; c < chairs_; ++c) {
    result[hr::kScoresBefore + c] = partial ? hand_.snapshots[c].score : BeforeScore(c);
    result[hr::kDepositsBefore + c] = partial ? hand_.snapshots[c].deposit : BeforeDeposit(c);
  }
}

int GameTable::Settle(HandResult&, int, int, int32_t*) {
  return 0;
}

// Returns 1 when the resultKind bits and the winner's group agree: bit 0x1 wants the winner in the
// banker's group, bits 0x4 and 0x8 want him outside it, and 0x1 is tested first. An invalid winner
// or banker also gives 0, so 0 does not prove that the other side won.
int GameTable::WinnerSide(const HandResult& result, int, int winner) const {
  if (!ChairOk(winner) || !ChairOk(round_.banker)) return 0;
  const int32_t kind = result[hr::kKind];
  const bool sameSide = chairState_[winner].groupId == chairState_[round_.banker].groupId;
  if (kind & 0x1) return sameSide ? 1 : 0;
  if (kind & (0x4 | 0x8)) return sameSide ? 0 : 1;
  return 0;
}

int GameTable::ScaleUnits(HandResult&, int, int32_t*, int32_t*) {
  return 0;
}

void GameTable::RobotDepositHook(HandResult& result, int reason, int32_t* scoreChanges) {
  if (RobotHookSwitch()) RobotDeposits(result, reason, scoreChanges);
}

// Fills the result without touching the users; ApplyResult moves the money afterwards. The order
// matters: before-values, settlement, scaling, the robot hook, then limits and fees, and last the
// levels, which need the final score changes.
int GameTable::BuildGameResult(HandResult& result, int reason, int winner) {
  result[hr::kKind] = hand_.resultKind;
  result[hr::kChairs] = chairs_;
  result[hr::kHandNumber] = round_.handNumber;
  result[hr::kBanker] = round_.banker;
  for (int c = 0; c < kMaxChairs; ++c) result[hr::kGroups + c] = chairState_[c].groupId;
  result[hr::kBaseScore] = round_.baseScore;
  result[hr::kBaseDeposit] = round_.baseDeposit;
  SnapshotBefore(result);
  Settle(result, reason, winner, result.at(hr::kUnits));
  result[hr::kWinnerSide] = WinnerSide(result, reason, winner);
  int32_t* scoreChanges = result.at(hr::kScoreChanges);
  int32_t* depositChanges = result.at(hr::kDepositChanges);
  // The fee slots must arrive as zeros, since TakeFee adds to them and TakeDepositFee writes just
  // the chairs it charges.
  int32_t* fees = result.at(hr::kFees);
  ScaleUnits(result, reason, scoreChanges, depositChanges);
  RobotDepositHook(result, reason, scoreChanges);
  if (IsDepositGame() && round_.baseDeposit != 0) {
    int64_t totalFee = 0;
    const int mode = round_.params.feeMode;
    if (mode == 7 || mode == 8 || mode == 9) {
      int32_t after[kMaxChairs] = {};
      totalFee = TakeDepositFee(result.at(hr::kDepositsBefore), after, fees);
      // In modes 7 to 9 the fee leaves the deposit first and the loss is limited to the rest. With
      // kOptProportionalLimit, a deposit of 1000, a fee of 30 and a loss of 1200 give -970, then
      // -1000 with the fee, which is exactly the deposit.
      LimitDepositChanges(after, depositChanges);
      for (int c = 0; c < chairs_; ++c) {
        depositChanges[c] = ClampToInt32(static_cast<int64_t>(depositChanges[c]) - fees[c]);
      }
    } else {
      // Here the limit runs first, because TakeFee works from the changes: mode 6 must see the
      // wins as really paid, and mode 1 adds the change to the deposit to find what the chair can
      // pay.
      LimitDepositChanges(result.at(hr::kDepositsBefore), depositChanges);
      totalFee = TakeFee(depositChanges, fees);
    }
    CheckMoneySum(depositChanges, fees, totalFee);
  }
  for (int c = 0; c < chairs_; ++c) {
    result[hr::kLevels + c] = ::LevelOf(
        static_cast<int64_t>(result[hr::kScoresBefore + c]) + scoreChanges[c], levelKind_);
  }
  result[hr::kFlag] = 0;
  result[hr::kEmptyMask] = EmptyChairMask();
  return 1;
}

// Writes before-value plus change rather than adding to the current value, so applying the same
// result twice gives the same score and deposit. For the same reason, a score change made to a
// user after the result was built is overwritten. Users sitting out are skipped.
void GameTable::ApplyResult(HandResult& result, int) {
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = chairState_[c].user;
    if (u == nullptr || u->sittingOut) continue;
    u->score = ClampToInt32(static_cast<int64_t>(result[hr::kScoresBefore + c]) +
                            result[hr::kScoreChanges + c]);
    u->level = result[hr::kLevels + c];
    if (IsDepositGame() && round_.baseDeposit != 0) {
      const int64_t d =
          static_cast<int64_t>(result[hr::kDepositsBefore + c]) + result[hr::kDepositChanges + c];
      // The limit may be the table's smallest deposit rather than this user's own, so the floor at
      // 0 is still needed here.
      u->deposit = ClampToInt32(std::max<int64_t>(d, 0));
    }
  }
}

// Has to run before ApplyResult, because it takes the level back from the user, and ApplyResult
// replaces that level. Before-values and fees in the result stay as they are.
void GameTable::CancelResult(HandResult& result, int) {
  for (int c = 0; c < chairs_; ++c) {
    TableUser* u = chairState_[c].user;
    if (u == nullptr) continue;
    result[hr::kScoreChanges + c] = 0;
    result[hr::kDepositChanges + c] = 0;
    result[hr::kLevels + c] = u->level;
  }
}

// For two different chairs the amount plays no part: the answer is 1 if they belong to different
// groups and 0 otherwise. The amount counts only when both chairs are the same.
int32_t GameTable::ScoreBetween(int a, int b, int32_t amount) {
  if (a != b)
    return ChairOk(a) && ChairOk(b) && chairState_[a].groupId != chairState_[b].groupId ? 1 : 0;
  return Negate(amount);
}

// A loss is cut first to the user's deposit, then to lossLimit, where 0 means no limit. With base
// deposit 100, amount -8 and deposit 500, -800 becomes -500; a limit of 300 makes it -300, and a
// lossPercentage of 50 puts -150 into out.
int32_t GameTable::DepositBetween(int chair, int32_t amount, int32_t* out) {
  if (!ChairOk(chair) || chairState_[chair].user == nullptr) return 0;
  int64_t v = static_cast<int64_t>(round_.baseDeposit) * amount;
  const int64_t deposit = chairState_[chair].user->deposit;
  if (deposit < -v) v = -deposit;
  if (round_.params.lossLimit != 0 && -v > round_.params.lossLimit)
    v = -static_cast<int64_t>(round_.params.lossLimit);
  if (out != nullptr)
    *out = ClampToInt32(static_cast<int64_t>(round_.params.lossPercentage) * v / 100);
  return ClampToInt32(v);
}

// Compares the deposit changes as they stand in the result, so after BuildGameResult a win is
// judged after limits and fees. A threshold of 0 or less turns the test off, since otherwise a
// chair with no change could count as a big win.
int GameTable::HasBigWin(const HandResult& result) const {
  if ((options_ & kOptBigWinFlag) == 0 || round_.params.bigWinThreshold <= 0) return 0;
  for (int c = 0; c < chairs_; ++c) {
    if (result[hr::kDepositChanges + c] >= round_.params.bigWinThreshold) return 1;
  }
  return 0;
}

// Bit c is set for the same chairs that ApplyResult skips: those with no user or with a user
// sitting out.
int32_t GameTable::EmptyChairMask() const {
  int32_t mask = 0;
  for (int c = 0; c < chairs_; ++c) {
    if (chairState_[c].user == nullptr || chairState_[c].user->sittingOut) mask |= 1 << c;
  }
  return mask;
}

// --- one leaving chair

void GameTable::ZeroLeaverValues(ResultRow& row) const {
  row[lv::kUnits] = 0;
  row[lv::kScoreChange] = 0;
  row[lv::kDepositChange] = 0;
}

// A deposit of 300 turns a change of -500 into -300; smaller losses and wins pass unchanged.
int32_t GameTable::LimitLoss(int32_t deposit, int32_t change) const {
  return static_cast<int64_t>(change) < -static_cast<int64_t>(deposit) ? -deposit : change;
}

int32_t GameTable::LeaverFee(int chair, int32_t* change) {
  int32_t changes[kMaxChairs] = {};
  int32_t fees[kMaxChairs] = {};
  changes[chair] = *change;
  // The fee of one chair: the mode 1 or 6 rule over a table of that chair alone.
  const int32_t fee = [&] {
    if (round_.params.feeMode == 6) {
      const int32_t keep = changes[chair];
      int32_t one[kMaxChairs] = {};
      // The other chairs stay at 0, and mode 6 skips chairs without a win, so TakeFee charges this
      // chair alone.
      one[chair] = keep;
      TakeFee(one, fees);
      changes[chair] = one[chair];
      return fees[chair];
    }
    // Mode 1 is worked out here because TakeFee would charge the fixed fee to each seated chair,
    // even those with a change of 0. What the leaver cannot pay is not passed on to others.
    if (round_.params.feeMode == 1) {
      const int64_t t = static_cast<int64_t>(changes[chair]) + BeforeDeposit(chair);
      const int64_t x = std::min<int64_t>(t, round_.params.fixedFee);
      changes[chair] = ClampToInt32(changes[chair] - x);
      return ClampToInt32(x);
    }
    return 0;
  }();
  *change = changes[chair];
  return fee;
}

// Applies the rules of TakeDepositFee to one chair. Mode 8 still looks at the whole table for the
// smallest positive deposit, so the leaver must still be seated when this runs.
int32_t GameTable::LeaverDepositFee(int chair, int32_t deposit, int32_t* after) {
  int64_t fee = 0;
  switch (round_.params.feeMode) {
    case 7:
      fee = std::min(deposit, round_.params.fixedFee);
      break;
    case 9:
      if (deposit >= round_.params.percentageThreshold) {
        fee = CeilPerTenThousand(round_.params.percentageFee, deposit);
      }
      break;
    case 8: {
      const int32_t m = SmallestPositiveDeposit(AnyChairPartialTable());
      if (m >= round_.params.percentageThreshold) {
        fee = std::min<int64_t>(deposit, CeilPerTenThousand(round_.params.percentageFee, m));
      }
      break;
    }
    default:
      break;
  }
  (void)chair;
  fee = std::clamp<int64_t>(fee, 0, std::max<int32_t>(deposit, 0));
  if (after != nullptr) *after = ClampToInt32(deposit - fee);
  return ClampToInt32(fee);
}

// The one-chair form of CheckMoneySum: a leaver whose change and fee add up to a gain gets
// neither.
void GameTable::LeaverMoneyCheck(int32_t* change, int32_t* fee) const {
  if (static_cast<int64_t>(*change) + *fee > 0) {
    *change = 0;
    *fee = 0;
  }
}

// Settles one chair outside the normal hand flow and writes a row that BuildLeaverRow can later
// turn into a result row. A nonzero keep leaves the user's score, level and deposit alone and
// reports zero changes, though the fee stays in the row. Returns 0, with out untouched, if the
// chair is invalid or empty.
int GameTable::SettleLeavingChair(ResultRow& out, int, int chair, int keep, const NamesMap& names) {
  if (!ChairOk(chair) || chairState_[chair].user == nullptr) return 0;
  TableUser* u = chairState_[chair].user;
  out = ResultRow{};
  out[lv::kUserId] = u->userId;
  out[lv::kChair] = chair;
  out[lv::kHandNumber] = round_.handNumber;
  out[lv::kBaseScore] = round_.baseScore;
  out[lv::kBaseDeposit] = round_.baseDeposit;
  // Score and deposit are copied before the user is changed below, because BuildLeaverRow reports
  // them as the values before the hand.
  out[lv::kScore] = u->score;
  out[lv::kDeposit] = u->deposit;
  ZeroLeaverValues(out);
  int32_t change = out[lv::kDepositChange];
  int32_t fee = 0;
  if (IsDepositGame() && round_.baseDeposit != 0) {
    const int mode = round_.params.feeMode;
    if (mode == 7 || mode == 8 || mode == 9) {
      int32_t after = 0;
      fee = LeaverDepositFee(chair, u->deposit, &after);
      change = LimitLoss(after, change);
      change = ClampToInt32(static_cast<int64_t>(change) - fee);
    } else {
      change = LimitLoss(u->deposit, change);
      fee = LeaverFee(chair, &change);
    }
    LeaverMoneyCheck(&change, &fee);
  }
  out[lv::kDepositChange] = change;
  out[lv::kFee] = fee;
  out[lv::kLevel] = ::LevelOf(static_cast<int64_t>(u->score) + out[lv::kScoreChange], levelKind_);
  if (keep) {
    out[lv::kScoreChange] = 0;
    out[lv::kDepositChange] = 0;
    out[lv::kLevel] = u->level;
  } else {
    u->score = ClampToInt32(static_cast<int64_t>(u->score) + out[lv::kScoreChange]);
    u->level = out[lv::kLevel];
    if (IsDepositGame()) {
      u->deposit = ClampToInt32(
          std::max<int64_t>(0, static_cast<int64_t>(u->deposit) + out[lv::kDepositChange]));
    }
  }
  // The name is looked up last because keep can still switch the level back to the user's current
  // one.
  if (!AnyChairNoLevelNames()) {
    LookupLevelName(names, out[lv::kLevel], reinterpret_cast<char*>(out.w.data() + lv::kLevelName));
  }
  return 1;
}

// --- result rows

int32_t GameTable::PlayedTime(int32_t* seconds, int32_t* minutes) const {
  // A time limit below 1 counts as not set and is replaced by 60000.
  const int32_t limit = round_.params.timeLimit < 1 ? 60000 : round_.params.timeLimit;
  return tablesvc::ElapsedTime(hand_.gameStartTick, seconds, minutes, limit);
}

// The chair must have a user, which both callers check first. The row is cleared before filling,
// and exactly one of the win, loss and draw fields becomes 1, decided by the score change and not
// by the deposit change.
void GameTable::FillRowCommon(const HandResult& result, int c, int32_t tag, ResultRow& row) const {
  row = ResultRow{};
  row[rr::kUserId] = chairState_[c].user->userId;
  row[rr::kRoomId] = roomId_;
  row[rr::kTable] = tableNumber_;
  row[rr::kChair] = c;
  row[rr::kTag] = tag;
  row[rr::kBaseScore] = result[hr::kBaseScore];
  row[rr::kBaseDeposit] = result[hr::kBaseDeposit];
  row[rr::kScoreBefore] = result[hr::kScoresBefore + c];
  row[rr::kDepositBefore] = result[hr::kDepositsBefore + c];
  int32_t seconds = 0, minutes = 0;
  PlayedTime(&seconds, &minutes);
  row[rr::kMinutes] = minutes;
  row[rr::kSeconds] = seconds;
  row[rr::kOne] = 1;
  const int32_t change = result[hr::kScoreChanges + c];
  row[rr::kWin] = change > 0;
  row[rr::kLoss] = change < 0;
  row[rr::kDraw] = change == 0;
  row[rr::kScoreChange] = change;
  row[rr::kDepositChange] = result[hr::kDepositChanges + c];
  row[rr::kLevel] = result[hr::kLevels + c];
  std::memcpy(row.LevelName(), result.LevelName(c), 16);
  // The copy takes 16 raw bytes, so the last one is forced to NUL in case the source was not
  // terminated.
  row.LevelName()[15] = 0;
  row[rr::kFee] = result[hr::kFees + c];
}

// Rows are packed without gaps, so with chair 1 empty, chair 2 lands in rows[1]; use the chair
// field, not the index. Users sitting out get a row here, unlike in FillPlayerResultRows. Filling
// stops at maxRows, and the count covers just the rows written.
void GameTable::FillResultRows(const HandResult& result, int, int32_t tag, ResultRowHeader& header,
                               ResultRow* rows, int maxRows) {
  int n = 0;
  for (int c = 0; c < chairs_ && n < maxRows; ++c) {
    if (chairState_[c].user == nullptr) continue;
    FillRowCommon(result, c, tag, rows[n++]);
  }
  header[rh::kCount] = n;
}

int GameTable::BuildResultRows(const HandResult& result, int reason, int32_t tag,
                               ResultRowHeader& header, ResultRow* rows, int maxRows) {
  header = ResultRowHeader{};
  header[rh::kRoomId] = roomId_;
  header[rh::kTag] = tag;
  header[rh::kResetTick] = static_cast<int32_t>(resetTick_);
  FillResultRows(result, reason, tag, header, rows, maxRows);
  int32_t flags = 0;
  if (!IsDepositGame()) flags |= rh::kDepositMark;
  if (HasBigWin(result)) flags |= rh::kBigWin;
  header[rh::kFlags] = flags;
  return header[rh::kCount];
}

int GameTable::FillPlayerResultRows(const HandResult& result, int, int32_t tag, ResultRow* rows,
                                    int maxRows) {
  int n = 0;
  for (int c = 0; c < chairs_ && n < maxRows; ++c) {
    if (chairState_[c].user == nullptr || chairState_[c].user->sittingOut) continue;
    FillRowCommon(result, c, tag, rows[n++]);
  }
  return n;
}

int GameTable::BuildPlayerResultRows(const HandResult& result, int reason, int32_t tag,
                                     ResultRowHeader& header, ResultRow* rows, int maxRows) {
  header = ResultRowHeader{};
  header[rh::kRoomId] = roomId_;
  header[rh::kTag] = tag;
  header[rh::kResetTick] = static_cast<int32_t>(resetTick_);
  header[rh::kCount] = FillPlayerResultRows(result, reason, tag, rows, maxRows);
  // Stays true when nobody is playing, so such a table gets the deposit mark as well.
  bool allDeposit = true;
  for (int c = 0; c < chairs_; ++c) {
    if (chairState_[c].user != nullptr && !chairState_[c].user->sittingOut &&
        (chairState_[c].options & kChairOptDeposit) == 0) {
      allDeposit = false;
    }
  }
  int32_t flags = 0;
  if (allDeposit) flags |= rh::kDepositMark;
  if (hand_.rowFlag != 0) flags |= rh::kRowFlag;
  header[rh::kFlags] = flags;
  return header[rh::kCount];
}

// Takes the money values from the settled row and not from the user, so it gives the right figures
// even after SettleLeavingChair has changed the user. An invalid chair in that row returns 0
// before header or row is written.
int GameTable::BuildLeaverRow(const ResultRow& s, int32_t tag, ResultRowHeader& header,
                              ResultRow& row) {
  const int chair = s[lv::kChair];
  if (!ChairOk(chair)) return 0;
  header = ResultRowHeader{};
  header[rh::kCount] = 1;
  header[rh::kRoomId] = roomId_;
  header[rh::kTag] = tag;
  header[rh::kResetTick] = static_cast<int32_t>(resetTick_);
  int32_t flags = rh::kLeaver;
  for (int c = 0; c < chair; ++c) {
    if (chairState_[c].options & kChairOptDeposit) {
      flags |= rh::kDepositMark;
      break;
    }
  }
  header[rh::kFlags] = flags;
  row = ResultRow{};
  row[rr::kUserId] = s[lv::kUserId];
  row[rr::kRoomId] = roomId_;
  row[rr::kTable] = tableNumber_;
  row[rr::kChair] = chair;
  row[rr::kTag] = tag;
  row[rr::kBaseScore] = s[lv::kBaseScore];
  row[rr::kBaseDeposit] = s[lv::kBaseDeposit];
  row[rr::kScoreBefore] = s[lv::kScore];
  row[rr::kDepositBefore] = s[lv::kDeposit];
  int32_t seconds = 0, minutes = 0;
  PlayedTime(&seconds, &minutes);
  row[rr::kMinutes] = minutes;
  row[rr::kSeconds] = seconds;
  row[rr::kOne] = 1;
  // A leaver's row counts as a loss whatever the score change is, so a change of 0 does not make
  // it a draw here.
  row[rr::kLoss] = 1;
  row[rr::kScoreChange] = s[lv::kScoreChange];
  row[rr::kDepositChange] = s[lv::kDepositChange];
  row[rr::kLevel] = s[lv::kLevel];
  std::memcpy(row.LevelName(), s.w.data() + lv::kLevelName, 16);
  row.LevelName()[15] = 0;
  row[rr::kFee] = s[lv::kFee];
  return 1;
}

void GameTable::AddPlayedMinutes(const ResultRow* rows, int count) {
  for (int i = 0; i < count; ++i) AddLeaverMinutes(rows[i]);
}

// Finds the user by id and not by chair, so the minutes count even if he has left his seat, as
// long as users_ still holds him; unknown ids are ignored. The minutes are added on, so passing
// the same row twice counts them twice.
void GameTable::AddLeaverMinutes(const ResultRow& row) {
  auto it = users_.find(row[rr::kUserId]);
  if (it == users_.end()) return;
  it->second->minutesPlayed =
      ClampToInt32(static_cast<int64_t>(it->second->minutesPlayed) + row[rr::kMinutes]);
}
