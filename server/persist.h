// Writing a player's values back to the user directory (local-platform.ini), so that the hall
// and the next session of the server start from them: the settled silver and score, the safe
// box and the day's welfare grants.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The values of one user to write; a field left empty keeps what the file has.
struct PersistedUser {
  std::optional<int32_t> silver;
  std::optional<int32_t> score;
  std::optional<int32_t> safeBox;
  std::optional<int32_t> welfareDay;  // yyyymmdd of the counted grants
  std::optional<int32_t> welfareGrants;
};

// Replaces the whole file with new text; the default writes a temporary file beside it and
// renames it over the old one, so the file on disk is always either the old or the new one.
using PersistWriter = std::function<bool(std::string_view path, const std::string& text)>;
bool ReplaceFile(std::string_view path, const std::string& text);

// Sets the given keys of [User.<user>] ([Silver], [Score], [SafeBox], [WelfareDay],
// [WelfareGrants]) in one replacement of the file, keeping every other line; false when the file
// cannot be read or written or the user has no section there (a user the directory does not
// know is not added to it). All the values of one call reach the disk together or not at all.
bool PersistUser(const std::string& path, int32_t user, const PersistedUser& values,
                 const PersistWriter& write = ReplaceFile);

}  // namespace server
