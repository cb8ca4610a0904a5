/*
 * Turns a configured seat into the single argument a client is started with. CommandLineForSeat
 * gathers the fields without checking them; Build then tests the texts and the window id and joins
 * everything by position. A caller therefore learns of a bad value from Build's empty result.
 */
#include "hall/command_line.h"

namespace hall {

std::optional<std::string> ClientCommandLine::Build(std::string* error) const {
  auto fail = [&](const char* why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (serverHost.size() > 31) return fail("server host longer than 31 bytes");
  if (displayName.size() > 127) return fail("display name longer than 127 bytes");
  // Above 0x7FFFFFFF the id would not fit the signed int that atoi returns.
  if (hallWindow == 0 || hallWindow > 0x7FFFFFFFu) return fail("hall window id out of range");
  if (serverHost.find('|') != std::string::npos || displayName.find('|') != std::string::npos)
    return fail("a text field holds the byte '|'");
  // A C string ends at its first NUL, so the fields behind it would be lost.
  if (serverHost.find('\0') != std::string::npos || displayName.find('\0') != std::string::npos)
    return fail("a text field holds a NUL byte");

  std::string s;
  auto add = [&](const std::string& field) {
    s += field;
    s += '|';
  };
  // The order is the format: fields carry no names, and an empty text still keeps its place, as in
  // "53||0|".
  add(std::to_string(gameId));
  add(serverHost);
  add(std::to_string(roomListKey));
  add(std::to_string(hallWindow));
  add(std::to_string(relaunchValue));
  add(std::to_string(userId));
  add(std::to_string(table));
  add(std::to_string(chair));
  add(std::to_string(lookOn));
  add(std::to_string(relaunchFlag));
  add(displayName);
  add(std::to_string(serverPort));
  add(std::to_string(roomOptions));
  add(std::to_string(roomConfigs));
  add(std::to_string(roomExtFlags));
  s.pop_back();  // no '|' after the last field
  if (error) error->clear();
  return s;
}

// relaunchValue and relaunchFlag are not set here and stay 0.
ClientCommandLine CommandLineForSeat(const HallConfig& config, const SeatConfig& seat,
                                     uint32_t hallWindow) {
  ClientCommandLine c;
  c.gameId = config.gameId;
  c.serverHost = config.serverHost;
  c.roomListKey = config.room.roomListKey;
  c.hallWindow = hallWindow;
  c.userId = seat.user;
  c.table = seat.table;
  c.chair = seat.chair;
  c.lookOn = seat.lookOn;
  c.displayName = config.displayName;
  c.serverPort = config.serverPort;
  c.roomOptions = config.room.options;
  c.roomConfigs = config.room.configs;
  c.roomExtFlags = config.room.extFlags;
  return c;
}

}  // namespace hall
