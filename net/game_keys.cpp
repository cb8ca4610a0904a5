#include "net/game_keys.h"

#include <vector>

#include "platform/fs.h"

namespace nbx {

const GameKeyTable& DefaultGameKeyTable() {
  // Fixed bytes of our own, spread by a small linear congruential walk; only their agreement
  // between client and server matters, and a deployment replaces them through the key file.
  static const GameKeyTable table = [] {
    GameKeyTable t{};
    uint32_t x = 0x51A7C0DEu;
    for (auto& b : t) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return t;
  }();
  return table;
}

bool LoadGameKeyTable(const std::string& path, GameKeyTable& out, std::string* error) {
  if (path.empty()) {
    out = DefaultGameKeyTable();
    return true;
  }
  std::vector<uint8_t> bytes;
  plat::FileStatus status = plat::ReadFileBytes(path, bytes, kGameKeyTableSize);
  if (status != plat::FileStatus::kOk && status != plat::FileStatus::kTooLarge) {
    if (error) *error = "cannot read the key table " + path;
    return false;
  }
  if (status == plat::FileStatus::kTooLarge || bytes.size() != kGameKeyTableSize) {
    if (error) *error = "the key table " + path + " is not 512 bytes";
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

const uint8_t* GameKey(const GameKeyTable& table, int entry) {
  if (entry < 0 || entry >= static_cast<int>(kGameKeyEntries)) entry = 0;
  return table.data() + static_cast<size_t>(entry) * kGameKeyEntrySize;
}

}  // namespace nbx
