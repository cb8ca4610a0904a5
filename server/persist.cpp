#include "server/persist.h"

#include "platform/ini.h"

namespace server {

bool PersistUser(const std::string& path, int32_t user, int32_t silver, int32_t score) {
  if (path.empty() || user < 1) return false;
  const std::string section = "User." + std::to_string(user);
  if (plat::GetIniString(section, "Name", "", path).empty()) return false;
  return plat::WriteIniInt(section, "Silver", silver, path) &&
         plat::WriteIniInt(section, "Score", score, path);
}

}  // namespace server
