// Builds the records the hall sends to a client: the start-up data of a seat (kStartupData) and
// the user record of a known user (kLookerEnter and kPlayerDetail).
#pragma once

#include <optional>

#include "hall/hall_config.h"
#include "net/hall_records.h"

namespace hall {

class StartupDataBuilder {
 public:
  explicit StartupDataBuilder(const HallConfig& config) : config_(config) {}

  // The user record of a configured user seated (or looking on) as `seat` says; nullopt for an
  // unknown user.
  std::optional<nbx::hall::UserRecord> UserRecordFor(const SeatConfig& seat) const;
  // The user record of a known user wherever the hall seated them (its first seat), or at no
  // table (-1) when it seated them nowhere.
  std::optional<nbx::hall::UserRecord> UserRecordOf(int32_t userId) const;

  // The start-up data for one seat: the room, the seat's table, every configured player at that
  // table (the own record always among them, or among the lookers-on when the seat only
  // watches), the level names and the room list. A nonzero seat secret goes into the own record
  // only (its word 29, which the client copies into the record it sends on entering and into no
  // replay file), and the room configs get bit 0x40 so that the client sends that record.
  std::optional<nbx::hall::HallStartupData> Build(const SeatConfig& seat,
                                                  int32_t seatSecret = 0) const;
  // The start-up data of a match seat: the room (with the notice period), the table the client
  // starts at with itself alone on it, the own record at chair 0 and the match record. nullopt
  // for an unknown user.
  std::optional<nbx::hall::MatchStartupData> BuildMatch(const SeatConfig& seat) const;

 private:
  const HallConfig& config_;
};

}  // namespace hall
