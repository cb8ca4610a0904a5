/*
 * Turns the hall configuration into client records, filling them afresh on each call and keeping
 * only a reference to the configuration, which must outlive the builder. Every path runs through
 * UserRecordFor, which joins a user's data with a seat's place. Build adds the room, the table
 * mates and the room list to it; BuildMatch seats the user alone.
 */
#include "hall/startup_builder.h"

namespace hall {

using nbx::hall::HallStartupData;
using nbx::hall::RoomEntry;
using nbx::hall::UserRecord;

std::optional<UserRecord> StartupDataBuilder::UserRecordFor(const SeatConfig& seat) const {
  const UserConfig* u = config_.FindUser(seat.user);
  if (u == nullptr) return std::nullopt;
  UserRecord r;
  r.SetUserId(u->id);
  r.SetStatus(u->member ? 0x1u : 0u);
  r.SetWord2(0);  // never 12: the client would skip the record in some room configurations
  r.SetName(u->name);
  r.SetRemark(u->remark);
  r.SetSex(u->sex);
  r.SetAvatar(u->avatar);
  r.SetSilver(u->silver);
  r.SetLevelId(u->level);
  r.SetScore(u->score);
  // The four counts are written by position, 4 apart, so their order here is part of the record's
  // layout.
  r.SetI32(120, u->wins);
  r.SetI32(124, u->losses);
  r.SetI32(128, u->draws);
  r.SetI32(132, u->games);
  r.SetTable(seat.table);
  r.SetChair(seat.chair);
  r.SetLookOn(seat.lookOn ? 1 : 0);
  return r;
}

std::optional<UserRecord> StartupDataBuilder::UserRecordOf(int32_t userId) const {
  for (const auto& s : config_.seats)
    if (s.user == userId) return UserRecordFor(s);
  SeatConfig none;
  none.user = userId;
  none.table = -1;
  none.chair = -1;
  return UserRecordFor(none);
}

std::optional<HallStartupData> StartupDataBuilder::Build(const SeatConfig& seat,
                                                         int32_t seatSecret) const {
  auto own = UserRecordFor(seat);
  if (!own) return std::nullopt;
  // This must come before the record is copied into the players or lookers below, or the copy
  // would lack the secret.
  if (seatSecret != 0) own->SetSeatSecret(seatSecret);
  // The chair later indexes chairTaken, so it is checked first; a looker-on needs a valid chair
  // too.
  if (seat.chair < 0 || seat.chair >= static_cast<int32_t>(HallStartupData::kMaxPlayers))
    return std::nullopt;

  HallStartupData d;
  const RoomConfig& room = config_.room;
  d.room.SetRoomId(room.id);
  d.room.SetOptions(room.options);
  d.room.SetName(room.name);
  d.room.SetAreaName(room.areaName);
  d.room.SetHallId(room.hallId);
  d.room.SetConfigs(seatSecret != 0 ? room.configs | nbx::hall::kRoomConfigOwnRecord
                                     : room.configs);
  d.room.SetExtFlags(room.extFlags);
  d.room.SetMinSilver(room.minSilver);
  d.room.SetLevelNamesFlag(room.levelNames.empty() ? 0 : 1);
  d.table.SetTableNumber(seat.table);

  // The players the hall seated at this table, one per chair; the own seat wins its chair.
  bool chairTaken[HallStartupData::kMaxPlayers] = {};
  if (seat.lookOn) {
    // A looker-on leaves the chair unmarked, so the player sitting on it is still added below.
    d.lookers.push_back(*own);
  } else {
    d.players.push_back(*own);
    chairTaken[seat.chair] = true;
  }
  // Seats are taken in configuration order: if two name chair 1 at this table, the first with a
  // known user gets it.
  for (const auto& other : config_.seats) {
    if (other.user == seat.user || other.table != seat.table || other.lookOn || other.match)
      continue;
    if (other.chair < 0 || other.chair >= static_cast<int32_t>(HallStartupData::kMaxPlayers) ||
        chairTaken[other.chair])
      continue;
    if (auto r = UserRecordFor(other)) {
      d.players.push_back(*r);
      chairTaken[other.chair] = true;
    }
  }
  d.levelNames = room.levelNames;
  d.switchKind = config_.switchKind;
  for (const auto& e : config_.roomList) {
    // Entries beyond the limit are dropped without an error.
    if (d.roomList.size() >= HallStartupData::kMaxRoomEntries) break;
    RoomEntry entry;
    entry.SetKey(e.key);
    entry.SetRanges(e.silverLow, e.silverHigh, e.scoreLow, e.scoreHigh);
    d.roomList.push_back(entry);
  }
  return d;
}

std::optional<nbx::hall::MatchStartupData> StartupDataBuilder::BuildMatch(
    const SeatConfig& seat) const {
  // Works on a copy, so the caller's seat stays as it was; its chair needs no range check because
  // 0 replaces it.
  SeatConfig own = seat;
  own.chair = 0;
  own.lookOn = 0;
  auto record = UserRecordFor(own);
  if (!record) return std::nullopt;
  nbx::hall::MatchStartupData d;
  const RoomConfig& room = config_.room;
  d.room.SetRoomId(room.id);
  d.room.SetOptions(room.options);
  d.room.SetName(room.name);
  d.room.SetAreaName(room.areaName);
  d.room.SetHallId(room.hallId);
  d.room.SetConfigs(room.configs);
  d.room.SetExtFlags(room.extFlags);
  d.room.SetMinSilver(room.minSilver);
  d.room.SetNoticePeriod(config_.match.noticePeriodSeconds);
  d.table.SetTableNumber(own.table);
  d.table.SetPlayerCount(1);
  d.own = *record;
  d.match.SetName(config_.match.name);
  d.match.SetAwardUrl(config_.match.awardUrl);
  return d;
}

}  // namespace hall
