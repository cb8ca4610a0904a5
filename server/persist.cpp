/*
 * Edits one user's keys in an in-memory copy of the ini text, then hands the whole text to the
 * writer in a single call.
 */
#include "server/persist.h"

#include <string>
#include <utility>

#include "platform/fs.h"
#include "platform/ini.h"

namespace server {

bool ReplaceFile(std::string_view path, const std::string& text) {
  return plat::WriteFileBytes(path, text.data(), text.size());
}

bool PersistUser(const std::string& path, int32_t user, const PersistedUser& values,
                 const PersistWriter& write) {
  if (path.empty() || user < 1) return false;
  constexpr size_t kMaxUsersFileBytes = 16u << 20;
  std::string text;
  if (plat::ReadFileBytes(path, text, kMaxUsersFileBytes) != plat::FileStatus::kOk) return false;
  const std::string section = "User." + std::to_string(user);
  std::string name;
  // A section whose Name is absent or empty counts as no user, and the call ends before any edit.
  if (!plat::FindIniValue(text, section, "Name", name) || name.empty()) return false;
  const std::pair<const char*, const std::optional<int32_t>&> fields[] = {
      {"Silver", values.silver},
      {"Score", values.score},
      {"SafeBox", values.safeBox},
      {"WelfareDay", values.welfareDay},
      {"WelfareGrants", values.welfareGrants},
  };
  for (const auto& [key, value] : fields) {
    // Tests presence, not the number: a held 0 is written as "0". A failure midway drops only the
    // edited copy, since write has not run yet.
    if (value && !plat::SetIniValue(text, section, key, std::to_string(*value))) return false;
  }
  return write(path, text);
}

}  // namespace server
