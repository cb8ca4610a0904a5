// A table of the match: seated by the match for a round, its hands dealt one after the other
// without a start request, every chair kept for the round.
#include <string>

#include "server/room.h"
#include "server/room_table.h"

namespace server {

// Builds the whole round's seating from scratch: ClearMatch empties the chairs first, so a second
// call does not add to the first. A chair that Sit refuses stays empty and the rest are still
// seated. The start time is set last because ClearMatch puts it back to -1.
void RoomTable::SeatMatch(const std::array<MatchSeat, kChairs>& seats, int hands, int delayMs) {
  ClearMatch();
  // Set before the loop because Sit reads it to keep the silver option off the chairs.
  match_.active = true;
  match_.hands = hands;
  for (int c = 0; c < kChairs; ++c) {
    const MatchSeat& m = seats[static_cast<size_t>(c)];
    Seat seat;
    if (m.user == 0) {
      seat = RobotSeat(c);  // a stand-in: its scores count for nobody
    } else {
      seat.user = m.user;
      seat.name = m.name;
      seat.robot = m.robot;
    }
    seat.session = m.robot ? 0 : m.session;
    // An entry not marked as a robot and without a session still gets its chair, and is played
    // automatically until MatchAttach brings a session.
    seat.offline = !m.robot && m.session == 0;
    if (!Sit(c, seat)) continue;
    if (seat.offline) t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) | kChairAutoPlay);
    if (Session* s = seat.session ? srv_.FindSession(seat.session) : nullptr)
      s->binding = {seat.user, number_, c, 0};
  }
  startAtMs_ = srv_.EventMs() + delayMs;
}

// Seats are removed while match_ is still as it was: after a match RemoveSeat then leaves the
// players' carried silver alone. Finished hands not yet fetched by TakeMatchHands are dropped with
// match_.
void RoomTable::ClearMatch() {
  if (InHand()) CancelHand();
  for (int c = 0; c < kChairs; ++c) RemoveSeat(c, /*tell=*/false);
  match_ = MatchPart{};
  startAtMs_ = autoStartAtMs_ = -1;
  allPassRun_ = 0;
}

// The player leaves but the chair stays: the session is unbound from the table and the seat goes
// on offline.
void RoomTable::MatchDetach(int32_t user) {
  const int c = ChairOfUser(user);
  if (!match_.active || c < 0) return;
  // Also forgets a session still waiting for the hand's end, which would otherwise be given the
  // chair later.
  match_.pending[static_cast<size_t>(c)] = 0;
  if (seats_[c].session == 0) return;
  if (Session* s = srv_.FindSession(seats_[c].session)) s->binding.table = -1;
  GoOffline(c, /*tell=*/true);
}

// Between hands the chair is given back at once. During a hand the session id is only parked in
// pending, and AttachPendingMatchSessions completes the return.
void RoomTable::MatchAttach(Session& s, int32_t user) {
  const int c = ChairOfUser(user);
  if (!match_.active || c < 0) return;
  if (InHand()) {
    match_.pending[static_cast<size_t>(c)] = s.Id();
    s.binding = {user, -1, c, 0};  // no table's requests until its chair is back
    return;
  }
  Seat& seat = seats_[c];
  seat.session = s.Id();
  seat.offline = false;
  t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) & ~kChairAutoPlay);
  s.binding = {user, number_, c, 0};
}

void RoomTable::AttachPendingMatchSessions() {
  for (int c = 0; c < kChairs; ++c) {
    const uint32_t id = match_.pending[static_cast<size_t>(c)];
    // Cleared before the checks, so each parked id is tried once, even if its session has closed
    // or now belongs to another user.
    match_.pending[static_cast<size_t>(c)] = 0;
    Session* s = id ? srv_.FindSession(id) : nullptr;
    if (s == nullptr || s->Closed() || s->binding.user != seats_[c].user) continue;
    Seat& seat = seats_[c];
    seat.session = id;
    seat.offline = false;
    t_.SetChairStatusFlags(c, t_.ChairStatusFlags(c) & ~kChairAutoPlay);
    s->binding = {seat.user, number_, c, 0};
  }
}

// Hands beyond the agreed number are ignored: with hands at 2, a third call leaves played at 2 and
// queues nothing.
void RoomTable::MatchHandOver(const std::array<int32_t, kChairs>& change) {
  if (match_.played >= match_.hands) return;
  ++match_.played;
  match_.finished.push_back({change});
}

// The swap empties the queue, so each finished hand is handed out once.
std::vector<RoomTable::MatchHand> RoomTable::TakeMatchHands() {
  std::vector<MatchHand> out;
  out.swap(match_.finished);
  return out;
}

}  // namespace server
