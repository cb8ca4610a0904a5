// The key table of the game channel: four entries of 128 bytes, of which the cipher takes the
// first 16 bytes of the chosen entry (the game connection uses entry 2). The table is a setting:
// a 512-byte file replaces the built-in default, which the client and the local server share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nbx {

constexpr size_t kGameKeyEntries = 4;
constexpr size_t kGameKeyEntrySize = 128;
constexpr size_t kGameKeyTableSize = kGameKeyEntries * kGameKeyEntrySize;
constexpr int kGameChannelKeyEntry = 2;

using GameKeyTable = std::array<uint8_t, kGameKeyTableSize>;

// The built-in table.
const GameKeyTable& DefaultGameKeyTable();

// The table from a file of exactly 512 bytes (a program path); the built-in table when `path` is
// empty. False, with *error set and `out` untouched, for a missing or wrongly sized file.
bool LoadGameKeyTable(const std::string& path, GameKeyTable& out, std::string* error = nullptr);

// The 16 key bytes of an entry (0..3); entry indexes outside the table give entry 0.
const uint8_t* GameKey(const GameKeyTable& table, int entry);

}  // namespace nbx
