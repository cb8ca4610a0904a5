/*
 * Reads the hall's whole configuration from one ini file into a HallConfig. Problems do not stop
 * the reading: each is added to the error list, and a configuration is returned in every case, so
 * the caller has to look at the list. The seats are gathered first, the match seat included, and
 * the users they name are looked up at the end.
 */
#include "hall/hall_config.h"

#include <string_view>

#include "platform/ini.h"

namespace hall {

std::optional<std::vector<uint8_t>> HallConfig::HallKey() const {
  return nbx::hall::ParseHallKeyHex(hallKeyHex);
}

HallConfig LoadHallConfig(const std::string& path, std::vector<std::string>* errors) {
  // A caller may pass null for `errors`; the messages are then dropped.
  auto err = [&](std::string text) {
    if (errors) errors->push_back(std::move(text));
  };
  auto str = [&](std::string_view section, std::string_view key, std::string_view def) {
    return plat::GetIniString(section, key, def, path);
  };
  auto num = [&](std::string_view section, std::string_view key, int def) {
    return plat::GetIniInt(section, key, def, path);
  };

  HallConfig c;
  c.iniPath = path;
  c.clientPath = str("Hall", "ClientPath", "");
  c.gameId = num("Hall", "GameId", c.gameId);
  c.displayName = str("Hall", "DisplayName", "");
  c.serverHost = str("Hall", "ServerHost", c.serverHost);
  c.serverPort = num("Hall", "ServerPort", c.serverPort);
  c.hallKeyHex = str("Hall", "HallKeyHex", HallConfig::kDefaultHallKeyHex);
  // The unreadable text is replaced as well as reported, so that a later HallKey() call parses the
  // default instead.
  if (!c.HallKey()) {
    err("[Hall] HallKeyHex is not 32 hex digits; the default key is used");
    c.hallKeyHex = HallConfig::kDefaultHallKeyHex;
  }
  c.signText = str("Hall", "SignText", "");
  c.signDelayMs = num("Hall", "SignDelayMs", 0);
  if (c.signDelayMs < 0) c.signDelayMs = 0;
  c.startupTimeoutSeconds = num("Hall", "StartupTimeoutSeconds", 60);
  // Zero is not accepted as a time-out: 0 and -5 both become 60, whereas a negative sign delay
  // becomes 0.
  if (c.startupTimeoutSeconds <= 0) c.startupTimeoutSeconds = 60;
  c.openUrls = num("Hall", "OpenUrls", 0) != 0;
  // Texts that are too long are reported but kept whole. ClientCommandLine::Build has the same
  // limits for these two and refuses to build with them.
  if (c.serverHost.size() > 31) err("[Hall] ServerHost is longer than 31 bytes");
  if (c.displayName.size() > 127) err("[Hall] DisplayName is longer than 127 bytes");

  RoomConfig& r = c.room;
  r.id = num("Room", "Id", r.id);
  r.name = str("Room", "Name", "");
  r.areaName = str("Room", "AreaName", "");
  r.options = num("Room", "Options", 0);
  r.configs = num("Room", "Configs", 0);
  r.extFlags = num("Room", "ExtFlags", 0);
  r.hallId = num("Room", "HallId", 0);
  r.minSilver = num("Room", "MinSilver", 0);
  r.levelNames = str("Room", "LevelNames", "");
  r.roomListKey = num("Room", "RoomListKey", 0);

  // Seats and room-list entries are numbered from 0; the first missing number ends the list.
  for (int i = 0; i < 64; ++i) {
    std::string section = "Seat." + std::to_string(i);
    // The user is tested as text, so "User=0" does not end the list; it is reported in the user
    // check below. With Seat.0 and Seat.2 present but no Seat.1, only Seat.0 is read.
    if (str(section, "User", "").empty()) break;
    SeatConfig s;
    s.user = num(section, "User", 0);
    s.table = num(section, "Table", 0);
    s.chair = num(section, "Chair", 0);
    s.lookOn = num(section, "LookOn", 0);
    c.seats.push_back(s);
  }
  // The match seat comes after the table seats.
  MatchConfig& m = c.match;
  m.user = num("Match", "User", 0);
  m.name = str("Match", "Name", "");
  m.awardUrl = str("Match", "AwardUrl", "");
  m.noticePeriodSeconds = num("Match", "NoticePeriodSeconds", 0);
  if (m.noticePeriodSeconds < 0) m.noticePeriodSeconds = 0;
  m.table = num("Match", "Table", 0);
  if (m.name.size() > 127) err("[Match] Name is longer than 127 bytes");
  if (m.awardUrl.size() > 127) err("[Match] AwardUrl is longer than 127 bytes");
  if (m.user != 0) {
    if (m.user < 0) {
      err("[Match] User is not a valid user id");
      // Back to 0, the value for no match seat, so that the stored match agrees with the seat
      // list.
      m.user = 0;
    } else {
      SeatConfig s;
      s.user = m.user;
      s.table = m.table;
      s.chair = 0;
      s.match = true;
      c.seats.push_back(s);
    }
  }
  c.switchKind = num("RoomList", "SwitchKind", 0);
  for (int i = 0; i < 100; ++i) {
    std::string section = "RoomList." + std::to_string(i);
    // The key is tested as text here too, so an entry with key 0 is kept.
    if (str(section, "Key", "").empty()) break;
    RoomListEntryConfig e;
    e.key = num(section, "Key", 0);
    e.silverLow = num(section, "SilverLow", 0);
    e.silverHigh = num(section, "SilverHigh", 0);
    e.scoreLow = num(section, "ScoreLow", 0);
    e.scoreHigh = num(section, "ScoreHigh", 0);
    c.roomList.push_back(e);
  }

  // The user directory: every seated user must be described.
  for (const auto& s : c.seats) {
    // A user on two seats is loaded once. This loop has to follow the match section, or the match
    // player would not be looked up.
    if (c.users.count(s.user)) continue;
    if (s.user <= 0) {
      err("a seat names user " + std::to_string(s.user) + ", which is not a valid user id");
      continue;
    }
    auto u = LoadUserConfig(path, s.user);
    if (!u) {
      err("[User." + std::to_string(s.user) + "] is missing or has no Name");
      // The seat itself stays in the list, so FindUser can return null for a seated user.
      continue;
    }
    c.users[u->id] = *u;
  }
  return c;
}

}  // namespace hall
