// The local elimination match: sign-up, the countdown to the start, robots that fill the field,
// rounds of hands at tables of three with match scores, the cut after each round and the final
// ranking. Pure logic on a clock the caller passes in; the match room turns its events into
// pushes. Every hand's outcome comes from the match's seed, so a match replays exactly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

// [Match] of the server's settings.
struct MatchSettings {
  bool enabled = false;
  int32_t matchId = 1;
  std::string name;
  int players = 6;        // the field, robots included: a multiple of 3, 3..99
  int rounds = 2;         // 1..10
  int handsPerRound = 2;  // 1..20
  int handMs = 4000;      // server time one hand takes
  int signUpSeconds = 20;  // the countdown from the first sign-up to the start
  // A player's match log-in signs it up (the local hall's match seat is its sign-up), so that
  // nobody need press the sign-up button.
  bool signUpAtLogon = false;
  int basePoints = 10;
  uint32_t seed = 1;
  int32_t robotIdBase = 950001;
  // The silver each final rank wins, from rank 1 on; ranks past the list win nothing.
  std::vector<int32_t> rewardSilver;
  // With hands at real tables: the pause from a round's seating to its first deal, so that the
  // clients can show the new table first.
  int tableDelayMs = 3000;
};

// Reads [Match]; bad values give safe defaults and an error line each.
MatchSettings LoadMatchSettings(const std::string& path, std::vector<std::string>* errors);

enum class MatchPhase { kSignUp, kRunning, kOver };

struct MatchPlayer {
  int32_t user = 0;
  std::string name;
  bool robot = false;
  int order = 0;  // sign-up order: decides ties
  int32_t score = 0;
  int outRound = 0;  // the round after which the player left the match; 0: still in
  bool gaveUp = false;
  int table = -1, chair = -1;  // the seat in the current round
  int32_t finalRank = 0;       // set when the player leaves the match or it ends
  int32_t reward = 0;
  bool In() const { return outRound == 0; }
};

struct MatchEvent {
  enum Kind {
    kBegin,       // the match starts (every signed-up player)
    kTable,       // a round's table for the player
    kRanking,     // the scores changed (everybody)
    kPromoted,    // the player goes on to the next round
    kEliminated,  // the player is out after a round or gave up: its result is final
    kFinished,    // the match ended with the player in it: its result is final
  };
  Kind kind;
  int32_t user = 0;
};

class MatchEngine {
 public:
  explicit MatchEngine(MatchSettings settings);

  const MatchSettings& Settings() const { return settings_; }
  MatchPhase Phase() const { return phase_; }
  int Round() const { return round_; }  // 1.. once running
  int HandsPlayed() const { return hand_; }  // in the current round
  // Milliseconds until the start; -1 before the first sign-up.
  int64_t MsToStart(int64_t now) const;
  int SignedUp() const;

  // The countdown to the start begins at the first log-in or sign-up, so that every client
  // hears the same start time from its log-in on; a start that comes with nobody signed up
  // counts down afresh.
  void Announce(int64_t now);
  // Before the start only: false when the match has begun, the user is signed up already (or
  // not, for a withdrawal) or the field is full.
  bool SignUp(int32_t user, const std::string& name, int64_t now);
  bool Withdraw(int32_t user);
  // While running: the player leaves the match now with the lowest rank of its round.
  bool GiveUp(int32_t user, std::vector<MatchEvent>* events);

  // Advances the match to `now`: the start, every hand due, the cuts and the end.
  std::vector<MatchEvent> Tick(int64_t now);

  // The hands are played at real tables from now on: the clock no longer plays them, and the
  // caller reports each finished hand. Before the start only.
  void PlayHandsAtTables() { handsAtTables_ = true; }
  bool HandsAtTables() const { return handsAtTables_; }
  // A hand finished at a table of the current round, with each chair's score change (the
  // chairs of players out of the match change nothing). The round ends once every table has
  // played its hands; a table past its hands, or a report outside a running match, is ignored.
  std::vector<MatchEvent> HandPlayed(int table, const std::array<int32_t, 3>& change, int64_t now);
  // Hands the table has played in the current round.
  int TableHands(int table) const;

  const MatchPlayer* Find(int32_t user) const;
  // Everybody in ranking order: players still in by score (ties by sign-up order), then those
  // out, later rounds first, those who gave up after the others of their round.
  std::vector<const MatchPlayer*> Ranking() const;
  // The rank shown for a player: players whose place in the order is equal (same round, same
  // score, both given up or not) share the rank of the first of them.
  int32_t RankOf(int32_t user) const;
  // The players at a table of the current round, by chair.
  std::vector<const MatchPlayer*> TablePlayers(int table) const;
  int Tables() const { return tables_; }
  // Players still in.
  int Remaining() const;
  // How many go on after the current round (all of them in the last round).
  int Promoted() const;

 private:
  void Begin(int64_t now, std::vector<MatchEvent>& out);
  void SeatRound(int64_t now, std::vector<MatchEvent>& out);
  void PlayHand(int table);
  void EndRound(int64_t now, std::vector<MatchEvent>& out);
  void Finish(std::vector<MatchEvent>& out);
  MatchPlayer* FindMutable(int32_t user);
  int32_t RewardFor(int32_t rank) const;
  // The sort key of Ranking; equal keys share a rank.
  bool Before(const MatchPlayer& a, const MatchPlayer& b) const;
  bool SamePlace(const MatchPlayer& a, const MatchPlayer& b) const;

  MatchSettings settings_;
  MatchPhase phase_ = MatchPhase::kSignUp;
  std::vector<MatchPlayer> players_;
  int64_t startAt_ = -1;
  int64_t roundStart_ = 0;
  int round_ = 0;
  int hand_ = 0;
  int tables_ = 0;
  bool handsAtTables_ = false;
  std::vector<int> tableHands_;  // hands each table of the round played (hands at tables)
};

}  // namespace server
