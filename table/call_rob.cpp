/*
 * Runs one auction as a small state machine: Start names the first chair, then every accepted
 * Apply records the move and either passes the turn or ends the auction.
 */
#include "table/call_rob.h"

namespace callrob {

void CallRobAuction::Start(int firstChair) {
  *this = CallRobAuction{};
  // An invalid chair leaves the phase idle, so Apply refuses all moves.
  if (firstChair < 0 || firstChair >= kChairs) return;
  phase_ = Phase::kCall;
  current_ = firstChair;
}

int CallRobAuction::Apply(int chair, Move move) {
  if (!Running() || chair != current_) return 0;
  if (phase_ == Phase::kCall) {
    if (move != Move::kCall && move != Move::kNoCall) return 0;
    lastChair_ = chair;
    ++calls_;
    if (move == Move::kCall) {
      caller_ = candidate_ = chair;
      multiple_ = kCallMultiple;
      phase_ = Phase::kRob;
      current_ = NextChair(chair);
      return 1;
    }
    if (calls_ >= kChairs) {
      phase_ = Phase::kAllDeclined;
      current_ = -1;
      return 1;
    }
    current_ = NextChair(chair);
    return 1;
  }
  // The rob phase: the two chairs after the caller, then the caller once when anyone robbed.
  if (move != Move::kRob && move != Move::kNoRob) return 0;
  lastChair_ = chair;
  ++robTurns_;
  if (move == Move::kRob) {
    // A call and three robs give 3, 6, 12, 24.
    multiple_ *= 2;
    candidate_ = chair;
    if (chair != caller_) anyRob_ = true;
  }
  if (robTurns_ < 2) {
    current_ = NextChair(chair);
    return 1;
  }
  // The caller's own turn raises robTurns_ to 3, so it is granted once.
  if (robTurns_ == 2 && anyRob_) {
    current_ = caller_;
    return 1;
  }
  phase_ = Phase::kDone;
  current_ = -1;
  return 1;
}

}  // namespace callrob
