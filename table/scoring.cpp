// Scoring and money of the landlord table: the landlord against two farmers with doubling for
// bombs and the spring, the landlord deposit limit with its flag word, the hand history, the
// landlord base deposit and base score, and its percentage fee. Every product is formed in 64
// bits; units are capped so that the hand stays zero-sum in 32 bits.
#include <algorithm>

#include "table/landlord_table.h"
#include "table/settings.h"
#include "table/table_services.h"

namespace {

// Rounds up for a non-negative a and a positive b; a zero divisor gives 0 instead of a division
// fault.
int64_t Ceil64(int64_t a, int64_t b) {
  return b == 0 ? 0 : (a + b - 1) / b;
}

}  // namespace

// Writes the units each chair wins or loses, the landlord's being twice a farmer's. If the result
// kind is not 1 or there is no landlord, the units stay as they were.
int LandlordTable::Settle(HandResult& result, int, int winner, int32_t* units) {
  if (hand_.resultKind != 1) return 1;
  const int landlord = round_.banker;
  if (landlord < 0 || landlord >= kChairs) return 1;
  LandlordGameData* gd = GetGameData();
  result[hr::kBombs] = gd->table.bombs;
  // There is room for two farmers only, so this relies on kChairs being 3.
  int farmers[2], k = 0;
  for (int c = 0; c < kChairs; ++c) {
    if (c != landlord) farmers[k++] = c;
  }
  const bool landlordWon = winner == landlord;
  // A spring is a landlord win in which neither farmer played, or a farmer win in which the
  // landlord played just once.
  const bool spring = landlordWon
                          ? (gd->chairs[farmers[0]].plays == 0 && gd->chairs[farmers[1]].plays == 0)
                          : gd->chairs[landlord].plays == 1;
  if (spring) result[hr::kSpring] += 1;
  // u = 2^(bombs + spring) x bid, capped so that 2u still fits in 32 bits.
  const int64_t doubling = tablesvc::PowerOfTwo(result[hr::kBombs] + result[hr::kSpring]);
  // Two bombs, a spring and a bid of 3 give 8 * 3 = 24, so the landlord moves by 48 and each
  // farmer by 24. A negative bid counts as 0.
  const int64_t u = std::min<int64_t>(doubling * std::max(runningBid_, 0), INT32_MAX / 2);
  const int32_t unit = static_cast<int32_t>(u);
  units[landlord] = landlordWon ? 2 * unit : -2 * unit;
  for (int f : farmers) units[f] = landlordWon ? -unit : unit;
  int64_t sum = 0;
  for (int c = 0; c < chairs_; ++c) sum += units[c];
  if (sum != 0) {
    tablesvc::LogLine("错误的记分错误，记分总和不为0!");
    for (int c = 0; c < chairs_; ++c) units[c] = 0;
  }
  return 1;
}

int LandlordTable::ScaleUnits(HandResult& result, int, int32_t* scoreChanges,
                              int32_t* depositChanges) {
  const int32_t* units = result.at(hr::kUnits);
  int64_t largest = 0;
  for (int c = 0; c < chairs_; ++c)
    largest = std::max<int64_t>(largest, std::abs(static_cast<int64_t>(units[c])));
  // One value per unit for every chair keeps the changes zero-sum; it is lowered only when the
  // largest change would not fit in 32 bits.
  auto perUnit = [&](int64_t base) {
    // If the largest unit is 48, the base is held to 2147483647 / 48 = 44739242, so the product
    // still fits.
    return largest == 0 ? base : std::min<int64_t>(base, INT32_MAX / largest);
  };
  const int64_t score = perUnit(round_.baseScore);
  for (int c = 0; c < chairs_; ++c) scoreChanges[c] = ClampToInt32(units[c] * score);
  // With a base deposit of 0, depositChanges is left untouched.
  if (round_.baseDeposit != 0) {
    const int64_t deposit = perUnit(round_.baseDeposit);
    for (int c = 0; c < chairs_; ++c) depositChanges[c] = ClampToInt32(units[c] * deposit);
  }
  return 0;
}

// D holds the deposits and C the changes, which are rewritten in place. The landlord can win no
// more than his deposit and a farmer can neither lose nor win more than his own. The reasons are
// added to settlementFlags_: the landlord in the low byte, then the next farmer, then the last,
// each as chair plus one with marker bits above.
void LandlordTable::LimitDepositChanges(const int32_t* D, int32_t* C) {
  if ((options_ & kOptProportionalLimit) || round_.banker < 0 || round_.banker >= kChairs) {
    GameTable::LimitDepositChanges(D, C);
    return;
  }
  const int L = round_.banker;
  const int f1 = NextChair(L);
  const int f2 = NextChair(f1);
  int32_t& F = settlementFlags_;
  if (C[L] > 0) {
    int64_t a = -static_cast<int64_t>(C[f1]);
    int64_t b = -static_cast<int64_t>(C[f2]);
    if (D[L] < C[L]) {
      // With a deposit of 100 and a win of 160, each farmer pays 50. If the first farmer holds
      // only 30, he pays 30 and the landlord receives 80.
      a = b = D[L] / 2;
      F |= (L + 1) | 0x10;
    }
    if (D[f1] < a) {
      a = D[f1];
      F |= (L + 1) | 0x20;
    }
    if (D[f2] < b) {
      b = D[f2];
      F |= (L + 1) | 0x20;
    }
    // When the limits leave the farmers paying different amounts, the one who pays more is
    // flagged.
    if (a > b) F |= ((f1 + 1) << 8) | 0x3000;
    if (a < b) F |= ((f2 + 1) << 16) | 0x300000;
    // The landlord's change is rebuilt from the two farmers' amounts, which keeps the hand
    // zero-sum after the cuts.
    C[L] = ClampToInt32(a + b);
    C[f1] = ClampToInt32(-a);
    C[f2] = ClampToInt32(-b);
    return;
  }
  int64_t w1 = C[f1];
  int64_t w2 = C[f2];
  // The landlord cannot cover his loss, so the farmers share his deposit equally, whatever they
  // were due.
  if (static_cast<int64_t>(C[L]) + D[L] < 0) {
    w1 = w2 = D[L] / 2;
    F |= ((f1 + 1) << 8) | ((f2 + 1) << 16) | 0x101000;
  }
  if (D[f1] < w1) {
    w1 = D[f1];
    F |= ((f1 + 1) << 8) | 0x2000;
  }
  if (D[f2] < w2) {
    w2 = D[f2];
    F |= ((f2 + 1) << 16) | 0x200000;
  }
  // On a landlord loss the flag goes to the farmer who receives less.
  if (w1 < w2) F |= ((f1 + 1) << 8) | 0x3000;
  if (w1 > w2) F |= ((f2 + 1) << 16) | 0x300000;
  C[L] = ClampToInt32(-(w1 + w2));
  C[f1] = ClampToInt32(w1);
  C[f2] = ClampToInt32(w2);
}

void LandlordTable::ApplyResult(HandResult& result, int reason) {
  // Runs first, so the history and totals below are taken from the result as the base class leaves
  // it.
  GameTable::ApplyResult(result, reason);
  // Hand 0 (no hand started) wraps to the last slot instead of a negative index.
  const int i = ((round_.handNumber - 1) % kHistoryHands + kHistoryHands) % kHistoryHands;
  for (int c = 0; c < kChairs; ++c) {
    const int32_t v =
        round_.baseDeposit != 0 ? result[hr::kDepositChanges + c] : result[hr::kScoreChanges + c];
    history_[c][i] = v;
    totals_[c] = ClampToInt32(static_cast<int64_t>(totals_[c]) + v);
  }
}

// Clears the money fields and puts back the user's present level. Empty chairs are skipped and
// keep what the result held.
void LandlordTable::CancelResult(HandResult& result, int) {
  result[hr::kCancelled] = 1;
  for (int c = 0; c < chairs_; ++c) {
    const TableUser* u = chairState_[c].user;
    if (u == nullptr) continue;
    result[hr::kScoreChanges + c] = 0;
    result[hr::kDepositChanges + c] = 0;
    result[hr::kFees + c] = 0;
    result[hr::kLevels + c] = u->level;
  }
}

// A value held four or more times counts as one bomb, and a pair of different jokers counts as one
// too.
int LandlordTable::CountBombsInHands() const {
  int n = 0;
  for (int c = 0; c < kChairs; ++c) {
    for (int v = 1; v <= 13; ++v) n += valueCounts_[c][v] >= 4;
    n += valueCounts_[c][14] >= 1 && valueCounts_[c][15] >= 1;
  }
  return n;
}

// Doubles for each bomb on the table, for each one still in a hand, and once more for the
// landlord. One of each with a top bid of 3 gives 2^3 * 3 = 24.
int64_t LandlordTable::BetweenScale(int chair) const {
  const int bombs = gameData_ ? gameData_->table.bombs : 0;
  return tablesvc::PowerOfTwo(bombs + (chair == round_.banker ? 1 : 0) + CountBombsInHands()) *
         topBid_;
}

int32_t LandlordTable::ScoreBetween(int a, int b, int32_t amount) {
  // Before there is a running bid the amount goes through unscaled. The scale is taken for b, not
  // for a.
  if (runningBid_ >= 1) amount = ClampToInt32(BetweenScale(b) * amount);
  return GameTable::ScoreBetween(a, b, amount);
}

int32_t LandlordTable::DepositBetween(int chair, int32_t amount, int32_t* out) {
  if (runningBid_ >= 1) amount = ClampToInt32(BetweenScale(chair) * amount);
  return GameTable::DepositBetween(chair, amount, out);
}

// The base follows the poorest chair: the smallest deposit is divided by the coefficient, rounded
// down to a power of two and multiplied. A deposit of 9000 with the default settings gives 4, then
// 4 * 100 = 400.
int32_t LandlordTable::BaseDepositRule(const int32_t* deposits, int32_t) {
  const tableset::IniSnapshot& ini = settings_.Current();
  int32_t coefficient = ini.Int("ChangeableBaseDeposit", "Coefficient", 2000);
  // The coefficient is a divisor below, so a configured value under 1 is replaced by the default.
  if (coefficient < 1) coefficient = 2000;
  int32_t multiple = ini.Int("ChangeableBaseDeposit", "Multiple", 100);
  if (multiple < 1) multiple = 100;
  const int32_t maxBase = ini.Int("ChangeableBaseDeposit", "MaxBaseDeposit", 409600);
  const int32_t minBase = ini.RoomInt("MinChangeableBaseDeposit", roomId_, 10);
  int32_t m = deposits[0];
  for (int c = 1; c < chairs_; ++c) m = std::min(m, deposits[c]);
  int32_t q = (m < 101 ? 100 : m) / coefficient;
  // Keeps a small deposit from giving 0, which has no logarithm.
  q = std::max(q, 1);
  int64_t base = tablesvc::PowerOfTwo(tablesvc::FloorLog2(q)) * multiple;
  base = std::max<int64_t>(base, minBase);
  // Applied after the minimum, so the maximum wins if the two settings conflict.
  base = std::min<int64_t>(base, maxBase);
  return ClampToInt32(base);
}

void LandlordTable::NextBaseValues(HandResult& result, int reason, int winner) {
  GameTable::NextBaseValues(result, reason, winner);
  result[hr::kNextBaseScore] = BaseScore(0);
  const int32_t configured = settings_.RoomInt("basescore", roomId_, 0);
  // A positive room setting replaces the computed score, so this must come after BaseScore.
  if (configured > 0) result[hr::kNextBaseScore] = configured;
  if (result[hr::kCancelled] != 0) result[hr::kCancelWinner] = winner;
}

int32_t LandlordTable::TakeDepositFee(const int32_t* deposits, int32_t* after, int32_t* fees) {
  // Only fee mode 8 at a full table uses the rule below; every other case goes to the base class.
  if (round_.params.feeMode != 8 || AnyChairPartialTable()) {
    return GameTable::TakeDepositFee(deposits, after, fees);
  }
  // The landlord's percentage fee is a share of the base deposit, with a floor from the room.
  std::copy(deposits, deposits + chairs_, after);
  const int32_t minFee = settings_.RoomInt("MinChangeableFeeValue", roomId_, 1);
  // The percentage counts in ten-thousandths and is rounded up: a base deposit of 1001 at 250
  // gives 250250 / 10000, so 26.
  const int64_t fee0 = std::max<int64_t>(
      Ceil64(static_cast<int64_t>(round_.baseDeposit) * round_.params.percentageFee, 10000),
      minFee);
  int64_t total = 0;
  for (int c = 0; c < chairs_; ++c) {
    // No chair pays more than it has, and a negative deposit pays nothing. Raising the upper bound
    // to 0 also keeps it from falling below the lower one, which std::clamp requires.
    const int64_t fee = std::clamp<int64_t>(fee0, 0, std::max<int32_t>(deposits[c], 0));
    fees[c] = ClampToInt32(fee);
    after[c] = ClampToInt32(deposits[c] - fee);
    total += fee;
  }
  return ClampToInt32(total);
}
