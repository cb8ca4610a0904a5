// Writing a player's settled silver and score back to the user directory (local-platform.ini),
// so that the hall and the next session of the server start from them.
#pragma once

#include <cstdint>
#include <string>

namespace server {

// Sets [User.<user>] Silver and Score in the file, keeping every other line; false when the
// file cannot be written or the user has no section there (a user the directory does not know
// is not added to it).
bool PersistUser(const std::string& path, int32_t user, int32_t silver, int32_t score);

}  // namespace server
