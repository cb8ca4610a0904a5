// Profile (ini) files read and written the way the Windows profile functions do it: sections
// and keys match whatever their letter case, a missing file, section or key gives the caller's
// default, numbers are read like atoi, and a write changes only the one line it concerns,
// keeping every other line and comment as it was.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The value of `key` in `section` of the file at `path` (a program path, see fs.h): blanks
// around it removed and one pair of enclosing quotes stripped (a key present with an empty
// value gives "").
std::string GetIniString(std::string_view section, std::string_view key,
                         std::string_view defaultValue, std::string_view path);
// The value read like atoi (leading blanks, sign, digits, anything after them ignored; a value
// without digits is 0; out-of-range values clamp to the int range); the default when the key
// is missing or its value is empty.
int GetIniInt(std::string_view section, std::string_view key, int defaultValue,
              std::string_view path);

// Sets `key` in `section`, creating the file, the section or the key when missing. False when
// the file cannot be written, or when a name or the value would break the file's line
// structure (a line break, a key with '=' or a section with ']'); the file is then unchanged.
bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    std::string_view path);
bool WriteIniInt(std::string_view section, std::string_view key, int value, std::string_view path);

// The same rules over ini text held in memory (the file functions use them).
bool FindIniValue(std::string_view text, std::string_view section, std::string_view key,
                  std::string& value);
bool SetIniValue(std::string& text, std::string_view section, std::string_view key,
                 std::string_view value);

// atoi with clamping instead of overflow.
int ParseIniInt(std::string_view text);

}  // namespace plat
