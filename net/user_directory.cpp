/*
 * Reads and writes one user's values in an INI file and keeps nothing between calls. The id picks
 * the section, so user 7 is [User.7]. Loading a whole user needs a name there, while the secret is
 * read and written without checking that the section has one.
 */
#include "net/user_directory.h"

#include <string_view>

#include "platform/ini.h"

namespace nbx {

std::optional<DirectoryUser> LoadDirectoryUser(const std::string& path, int32_t userId) {
  if (userId <= 0) return std::nullopt;
  std::string section = "User." + std::to_string(userId);
  auto str = [&](std::string_view key) { return plat::GetIniString(section, key, "", path); };
  auto num = [&](std::string_view key) { return plat::GetIniInt(section, key, 0, path); };
  DirectoryUser u;
  u.id = userId;
  u.name = str("Name");
  if (u.name.empty()) return std::nullopt;
  u.remark = str("Remark");
  u.sex = num("Sex");
  u.avatar = num("Avatar");
  u.silver = num("Silver");
  u.score = num("Score");
  u.level = num("Level");
  u.member = num("Member");
  u.wins = num("Wins");
  u.losses = num("Losses");
  u.draws = num("Draws");
  u.games = num("Games");
  return u;
}

int32_t LoadSeatSecret(const std::string& path, int32_t userId) {
  if (userId <= 0 || path.empty()) return 0;
  // A missing key gives the default 0, the same value that means no secret.
  return plat::GetIniInt("User." + std::to_string(userId), kSeatSecretKey, 0, path);
}

bool WriteSeatSecret(const std::string& path, int32_t userId, int32_t secret) {
  if (userId <= 0 || path.empty()) return false;
  return plat::WriteIniInt("User." + std::to_string(userId), kSeatSecretKey, secret, path);
}

}  // namespace nbx
