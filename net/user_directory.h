// The user directory of the local platform file (local-platform.ini): one [User.<id>] section
// per user. The local hall and the local game server both read it, so a user's silver and score
// agree on both sides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nbx {

struct DirectoryUser {
  int32_t id = 0;
  std::string name;  // GBK
  std::string remark;
  int32_t sex = 0;
  int32_t avatar = 0;
  int32_t silver = 0;
  int32_t score = 0;
  int32_t level = 0;
  int32_t member = 0;
  int32_t wins = 0, losses = 0, draws = 0, games = 0;
};

// One user ([User.<id>]); nullopt for an id below 1 or a section without a Name.
std::optional<DirectoryUser> LoadDirectoryUser(const std::string& iniPath, int32_t userId);

// The seat secret of a user ([User.<id>] SeatSecret): a number the local hall draws afresh each
// time it starts the user's client and hands to that client in its start-up data, so that the
// server can tell the client the hall started from any other connection that names the same
// user. 0: none (the server then checks the user id alone).
int32_t LoadSeatSecret(const std::string& iniPath, int32_t userId);
bool WriteSeatSecret(const std::string& iniPath, int32_t userId, int32_t secret);
// The key of the seat secret in a user's section.
constexpr const char* kSeatSecretKey = "SeatSecret";

}  // namespace nbx
