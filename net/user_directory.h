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

}  // namespace nbx
