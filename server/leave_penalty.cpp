/*
 * Works out what a player loses by leaving a running hand, applies the unit loss to its score and
 * deposit, and builds the push that reports it. ChargeLeaver's result is what ForcedLeaveBody
 * writes out.
 */
#include "server/leave_penalty.h"

#include <algorithm>

#include "net/game_records.h"
#include "server/game_bodies.h"
#include "table/landlord_table.h"
#include "table/table_services.h"

namespace server {

LeavePenalty ChargeLeaver(LandlordTable& t, int chair) {
  LeavePenalty p;
  TableUser* u = t.SeatUser(chair);
  if (u == nullptr) return p;
  ResultRow row;
  // A failed settlement returns zeros before the score or deposit is touched here.
  if (!t.SettleLeavingChair(row, 0, chair, /*keep=*/0, NamesMap{})) return p;
  p.silver = row[lv::kDepositChange];
  // One unit of the hand, scaled as the table scales a settlement between chairs.
  const int32_t base = std::max<int32_t>(1, t.BaseScoreValue());
  p.score = t.ScoreBetween(chair, chair, base);
  u->score = ClampToInt32(static_cast<int64_t>(u->score) + p.score);
  if ((t.ChairOptions(chair) & kChairOptDeposit) != 0 && t.BaseDepositValue() != 0) {
    const int32_t loss = t.DepositBetween(chair, -1, nullptr);  // limited to what it carries
    // Adding in 64 bits avoids overflow before the clamp, and the deposit stops at 0.
    u->deposit = ClampToInt32(std::max<int64_t>(0, static_cast<int64_t>(u->deposit) + loss));
    // A settlement of -50 and a loss of -200 are reported together as -250.
    p.silver = ClampToInt32(static_cast<int64_t>(p.silver) + loss);
  }
  return p;
}

std::vector<uint8_t> ForcedLeaveBody(int32_t user, int chair, const LeavePenalty& p) {
  namespace r = nbx::rec::forcedLeave;
  return Words(r::kBytes)
      .Set(r::kUser, user)
      .Set(r::kChair, chair)
      .Set(r::kForced, 1)
      .Set(r::kScoreChange, p.score)
      .Set(r::kSilverChange, p.silver)
      .Bytes();
}

}  // namespace server
