// Paths, ini files and small shared helpers of the game client framework: where the platform's
// files are, the machine id that travels in requests, '|'-separated fields, blank trimming,
// colour texts, wealth titles and the program's built-in sounds.
//
// The platform ini "ptlq.ini" lives in a configuration folder ($QDZV_CONFIG_DIR, else
// $XDG_CONFIG_HOME/qdzv/, else ~/.config/qdzv/); its [SYSTEM] ExePath names the hall program,
// whose folder is the platform folder (Share\, users\, DaziZado.ini).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The configuration folder in program form, ending with '\'. An empty text goes back to the
// default (the environment).
std::string GetPlatformConfigDir();
void SetPlatformConfigDir(std::string_view dir);
// "ptlq.ini" in the configuration folder.
std::string GetPlatformIniPath();

// [SYSTEM] ExePath of the platform ini, at most 259 characters.
std::string GetPlatformExePath();
// Drive and folder of GetPlatformExePath with a trailing '\'; "" when no path is set.
std::string GetPlatformDir();
// "Share\advert\domain.dat" under the platform folder.
std::string GetDomainDatPath();

// The machine id into out (at least 32 bytes): the hex text of the hardware addresses of the
// Ethernet adapters (first 31 characters), else the platform ini's [SYSTEM] UniqueID, else a new
// random id that is written back there.
void GetUniqueID(char* out);
std::string GetUniqueID();
// Where GetUniqueID takes the adapter addresses from: each Ethernet adapter's address, in the
// system's order. Tests install their own; nullptr goes back to the system's list.
using EthernetAddressSource = std::function<std::vector<std::vector<uint8_t>>()>;
void SetEthernetAddressSource(EthernetAddressSource source);
std::vector<std::vector<uint8_t>> SystemEthernetAddresses();

// Splits text in place at '|' into at most `maximum` fields (pointers into text). When the
// maximum is reached before the end, *rest points behind the '|' that ended the last field;
// otherwise *rest is null. A null text gives 0; an empty text one empty field; a trailing '|'
// a last empty field.
int SplitFields(char* text, char** fields, int maximum, char** rest);

// Removes leading and trailing ' ' in place; returns text.
char* TrimSpaces(char* text);
std::string TrimSpaces(std::string_view text);

// "r g b" (decimal, blank-separated) as a colour value r | g << 8 | b << 16; a missing part
// repeats the last number read; each part is taken modulo 256; an empty text gives `fallback`.
uint32_t ParseColorText(std::string_view text, uint32_t fallback);

std::string IntToString(int value);

// The title of a silver amount ("负债" below 0, "待业" below 100, then one title per doubling).
const char* GetWealthTitle(int64_t silver);
// The same written into buffer (cut to size - 1 bytes); returns buffer.
char* GetWealthTitle(int64_t silver, char* buffer, size_t size);

// The program's built-in sounds: a sound resource is registered under its id (the bytes of a
// wav, ogg, ...) and played from memory. PlaySoundResource returns 1 when the sound started.
// `flags` is kept for callers that pass the desktop's flags; playing is always asynchronous.
void RegisterSoundResource(int id, std::vector<uint8_t> bytes);
int PlaySoundResource(int id, uint32_t flags);
