// The call-and-rob auction of the landlord game. Calling runs from the banker in turn order, each
// chair once: the first call makes its chair the candidate at multiple 3. Then the two other
// chairs, in turn order after the caller, may each rob once (multiple doubled, the robber becomes
// the candidate); when anyone robbed, the caller has one last turn to rob back. The candidate at
// the end is the landlord; three declined calls end the auction without one.
#pragma once

#include <array>
#include <cstdint>

namespace callrob {

enum class Move { kNoCall, kCall, kNoRob, kRob };

class CallRobAuction {
 public:
  static constexpr int kChairs = 3;
  static constexpr int kCallMultiple = 3;

  // Starts a new auction whose first turn is `firstChair` (0..2).
  void Start(int firstChair);
  // Applies the move of `chair`: 1 when taken, 0 when refused (not the chair's turn, a move of
  // the other phase, or the auction is over); a refused move changes nothing.
  int Apply(int chair, Move move);

  bool Running() const { return phase_ == Phase::kCall || phase_ == Phase::kRob; }
  bool Finished() const { return phase_ == Phase::kDone || phase_ == Phase::kAllDeclined; }
  bool AllDeclined() const { return phase_ == Phase::kAllDeclined; }
  bool InRobPhase() const { return phase_ == Phase::kRob; }
  // The chair to move; -1 once finished.
  int Current() const { return Running() ? current_ : -1; }
  int Landlord() const { return phase_ == Phase::kDone ? candidate_ : -1; }
  int Multiple() const { return multiple_; }
  // The chair of the last move (the last decliner when all declined).
  int LastChair() const { return lastChair_; }

  // The next chair in turn order, the same order as the table's.
  static int NextChair(int chair) { return (chair + 2) % kChairs; }

 private:
  enum class Phase { kIdle, kCall, kRob, kDone, kAllDeclined };

  Phase phase_ = Phase::kIdle;
  int current_ = -1;
  int calls_ = 0;  // turns taken in the call phase
  int caller_ = -1;
  int candidate_ = -1;
  int multiple_ = 0;
  bool anyRob_ = false;
  int robTurns_ = 0;  // turns taken in the rob phase (the caller's rob-back included)
  int lastChair_ = -1;
};

}  // namespace callrob
