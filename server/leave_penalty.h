// What a player pays for leaving a running hand when the hand then ends for everybody: the
// leaving chair's settlement (with the fee of a silver room) plus one lost unit of the hand as
// it stands, in score and, in a silver room, in silver. The table's users are charged at once.
#pragma once

#include <cstdint>
#include <vector>

class LandlordTable;

namespace server {

struct LeavePenalty {
  int32_t score = 0;   // the score change (negative: a loss)
  int32_t silver = 0;  // the silver change, fee included
};

// Charges the user at `chair` and returns what it paid; nothing for an empty chair.
LeavePenalty ChargeLeaver(LandlordTable& table, int chair);

// kPushForcedLeave to the players who stay: 0 user, 4 chair, 8 forced (1), 20 score change, 24
// silver change.
std::vector<uint8_t> ForcedLeaveBody(int32_t user, int chair, const LeavePenalty& p);

}  // namespace server
