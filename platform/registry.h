// A small key store standing in for the system registry: keys under three roots, each key
// holding named values (the empty name is the key's default value) that are texts or 32-bit
// numbers. Everything lives in one file, registry.dat, in the user's configuration folder
// ($XDG_CONFIG_HOME/qdzv, else ~/.config/qdzv); tests point it at a folder of their own.
// Key paths are GBK with '\' between names and match whatever their letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::registry {

enum class Root : uint8_t {
  kClasses = 0,  // file types and their commands
  kUser = 1,     // settings of the current user
  kMachine = 2,  // settings of the machine (nothing here writes them; reads find nothing)
};

// The folder of the store (a Linux path); an empty text goes back to the default folder.
void SetFolder(std::string_view linuxDir);
std::string Folder();

// Writes create the key and every key above it, and the folder when missing. False when a
// key path is empty or the store cannot be written; the store is then unchanged.
bool SetString(Root root, std::string_view key, std::string_view name, std::string_view value);
bool SetNumber(Root root, std::string_view key, std::string_view name, uint32_t value);

// False when the key or value is missing or holds the other type.
bool GetString(Root root, std::string_view key, std::string_view name, std::string& value);
bool GetNumber(Root root, std::string_view key, std::string_view name, uint32_t& value);

bool KeyExists(Root root, std::string_view key);
// False when there was nothing to remove.
bool RemoveValue(Root root, std::string_view key, std::string_view name);
// Removes the key with all keys below it.
bool RemoveKey(Root root, std::string_view key);

// The store's text form, exposed for its fuzz target: parses `text` and writes it back in the
// canonical form (lines it does not understand are kept as they were).
std::string NormaliseStoreText(std::string_view text);

}  // namespace plat::registry
