// What the local hall knows: the client to start, the server the clients connect to, the room
// and its neighbours, the seats it fills and the users it knows. Read from local-platform.ini,
// which the local server reads too, so both agree on users' silver and score.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/hall_cipher.h"
#include "net/user_directory.h"

namespace hall {

using UserConfig = nbx::DirectoryUser;

struct SeatConfig {
  int32_t user = 0;
  int32_t table = 0;
  int32_t chair = 0;
  int32_t lookOn = 0;
  // The seat of a match client: it announces itself with kMsgMatchClientReady and gets the
  // match layout of the start-up data.
  bool match = false;
};

// [Match]: the local match the hall starts a match client for. The client reads the match
// name (its window title) and the award links' base address from the match record; the field,
// rounds and fee are the server's to run and are kept here so that both read one section.
struct MatchConfig {
  int32_t user = 0;  // the user who plays the match; 0: no match seat
  std::string name;
  std::string awardUrl;
  int32_t noticePeriodSeconds = 0;  // the client's notice download period
  int32_t table = 0;                // the table number the client starts with
};

struct RoomListEntryConfig {
  int32_t key = 0;
  int32_t silverLow = 0, silverHigh = 0, scoreLow = 0, scoreHigh = 0;
};

struct RoomConfig {
  int32_t id = 1025;
  std::string name;
  std::string areaName;
  int32_t options = 0;
  int32_t configs = 0;
  int32_t extFlags = 0;
  int32_t hallId = 0;
  int32_t minSilver = 0;
  std::string levelNames;  // '|'-separated; empty: no level-name text
  int32_t roomListKey = 0;
};

struct HallConfig {
  static constexpr const char* kDefaultHallKeyHex = nbx::hall::kDefaultHallKeyHex;

  std::string clientPath;
  int32_t gameId = 53;
  std::string displayName;
  std::string serverHost = "127.0.0.1";
  int32_t serverPort = 31353;
  std::string hallKeyHex = kDefaultHallKeyHex;
  std::string signText;
  int32_t signDelayMs = 0;
  int32_t startupTimeoutSeconds = 60;
  bool openUrls = false;
  RoomConfig room;
  std::vector<SeatConfig> seats;
  int32_t switchKind = 0;
  std::vector<RoomListEntryConfig> roomList;
  MatchConfig match;
  std::map<int32_t, UserConfig> users;
  std::string iniPath;  // where it was read from, for users looked up later

  const UserConfig* FindUser(int32_t id) const {
    auto it = users.find(id);
    return it == users.end() ? nullptr : &it->second;
  }
  // The 16-byte hall key from hallKeyHex; nullopt when it is not 32 hex digits.
  std::optional<std::vector<uint8_t>> HallKey() const;
};

// Reads the configuration from an ini file; a missing file or key gives the defaults. Errors
// (an unreadable key, a seat without a known user) are appended to *errors.
HallConfig LoadHallConfig(const std::string& iniPath, std::vector<std::string>* errors);
// One user of the directory ([User.<id>]); nullopt when the section has no Name.
inline std::optional<UserConfig> LoadUserConfig(const std::string& iniPath, int32_t userId) {
  return nbx::LoadDirectoryUser(iniPath, userId);
}

}  // namespace hall
