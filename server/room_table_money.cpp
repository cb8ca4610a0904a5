// Silver between hands and moving to another table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/game_records.h"
#include "net/nbx_message.h"
#include "server/room.h"
#include "server/room_requests.h"
#include "server/room_table.h"

namespace server {

using namespace roomtable;
namespace rec = nbx::rec;

int32_t RoomTable::CarriedSilver(const Session& s) const {
  const int c = SeatOf(s);
  return c >= 0 ? seats_[c].silver : 0;
}

// Returns 0 when the silver moved, otherwise the reply code for the caller to send; a refusal
// changes nothing. A negative delta takes silver off the table, and whileReady lifts the ban for a
// chair that is already ready.
uint32_t RoomTable::MoveSilver(Session& s, int32_t delta, int32_t kind, bool whileReady) {
  const int c = SeatOf(s);
  if (c < 0) return kReplyBadParameter;
  if (InHand()) return kReplyPlayingNoTransfer;
  if (!whileReady && (t_.ChairStatusFlags(c) & kChairReady)) return kReplyReadyNoTransfer;
  Seat& seat = seats_[c];
  // Summed in 64 bits so the range test sees the true result: 2147483647 plus 1 gives 2147483648
  // and is refused instead of wrapping.
  const int64_t after = int64_t{seat.silver} + delta;
  if (after < 0 || after > INT32_MAX) return kReplyNotEnough;
  seat.silver = static_cast<int32_t>(after);
  // The table's user holds its own copy of the silver, first filled by Sit, so both must change
  // together.
  if (TableUser* u = t_.SeatUser(c)) u->deposit = seat.silver;
  const int32_t amount = delta < 0 ? -delta : delta;
  PushAll(kPushSilver, SilverNoticeBody(seat.user, c, kind, amount, seat.silver));
  return 0;
}

// A robot's chair counts as free because SeatMoved removes the robot before seating the newcomer.
// The answer is -1 during a hand or when people hold all the chairs.
int RoomTable::FreeChair() const {
  if (InHand()) return -1;
  for (int c = 0; c < kChairs; ++c)
    if (!seats_[c].Taken() || seats_[c].robot) return c;
  return -1;
}

// The session must hold a chair here. The seat is copied before RemoveSeat wipes it, and the copy,
// silver included, is what SeatMoved puts down at the new table.
RoomTable::Seat RoomTable::TakeOut(Session& s) {
  const int c = SeatOf(s);
  Seat seat = seats_[c];
  s.binding = {};
  RemoveSeat(c, /*tell=*/true);
  DropRobotsIfAlone();
  RefillLeftChairs();
  return seat;
}

// Completes a move with a seat from TakeOut. The order matters to the client: the reply comes
// first, then the new table with its players, then who is ready, and only after that may a hand
// start.
void RoomTable::SeatMoved(Session& s, const Request& r, Seat seat, int c) {
  if (seats_[c].robot) RemoveSeat(c, /*tell=*/true);
  seat.session = s.Id();
  seat.offline = false;
  if (!Sit(c, seat)) {
    s.Reply(r, kReplyFailed);
    return;
  }
  s.binding = {seat.user, number_, c, 0};
  // Robots take the empty chairs before the count below, so kCount matches the number of user
  // records that follow the head.
  FillRobots();
  s.Reply(r, kReplyOk);
  int n = 0;
  for (const Seat& o : seats_) n += o.Taken() ? 1 : 0;
  namespace tc = rec::tableChanged;
  Words head(tc::kHeadBytes);
  head.Set(tc::kUser, seat.user).Set(tc::kRoom, cfg_.roomId).Set(tc::kTable, number_);
  head.Set(tc::kChair, c).Set(tc::kCount, n);
  std::vector<uint8_t> body = head.Bytes();
  for (int o = 0; o < kChairs; ++o) {
    if (!seats_[o].Taken()) continue;
    const auto rec = UserRecord(o);
    body.insert(body.end(), rec.begin(), rec.end());
  }
  Push(s, kPushTableChanged, body);
  for (int o = 0; o < kChairs; ++o) {
    if (seats_[o].Taken() && (t_.ChairStatusFlags(o) & kChairReady))
      Push(s, kPushReady, ReadyBody(o));
  }
  // The mover is left out, having just received this record in the table body.
  PushAll(kPushPlayerEnter, UserRecord(c), s.Id());
  MaybeStart();
}

}  // namespace server
