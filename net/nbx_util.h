// Small building blocks of the network library that the rest of the program uses too: text and
// path helpers, the calendar clock, random bytes and ids, hex output and the OS version bits.
// Texts are GBK; a path may be written with `\` and is mapped to the Linux file system when a
// file is looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <utility>

// Longest path text the path helpers handle, terminator included.
constexpr int kNbxMaxPath = 260;

// Copies source into destination; nothing when either is null. length -1 copies the whole text
// with its terminator; otherwise at most length characters, strncpy-style (no terminator added
// when the source is longer). Any other negative length copies nothing.
void CopyStringN(char* destination, const char* source, int length);

// Path part selectors of BuildPathParts.
enum : int { kPathDrive = 1, kPathDirectory = 2, kPathName = 4, kPathExtension = 8 };

// Splits path (at most 259 characters) into drive ("C:"), directory (up to and including the
// last `\` or `/`), name and extension (from the last '.', dot included), and writes the parts
// selected by the bits of `parts` to out in that order. out holds at least kNbxMaxPath bytes and
// starts empty. GBK double-byte characters are kept whole (a trail byte 0x5C is no separator).
// Returns 1, or 0 with out empty when path is null or too long.
int BuildPathParts(const char* path, int parts, char* out);

// Drive and folder of the program file in program form (GBK, ending in `\`), into out (at least
// kNbxMaxPath bytes). Returns 1, or 0 with out empty when the folder cannot be found or does not
// fit.
int GetExeDirectory(char* out);

// 1 when path names an existing entry that is a folder exactly when wantDirectory is non-zero.
int PathExists(const char* path, int wantDirectory);

// The current calendar time in seconds since 1970-01-01 00:00 UTC (through plat::UnixTime).
std::time_t CurrentTime();

// The 32-bit millisecond tick count of the installed clock (through plat::TickCount); it wraps
// after about 49 days, so callers compare ticks by their unsigned difference.
uint32_t CurrentTickCount();

// Fills n bytes from the kernel's random generator. Returns 1, or 0 when the generator failed
// (the buffer is then not to be used); n = 0 gives 1.
int RandomBytes(void* buffer, size_t n);

// When text (at least 31 bytes) is an empty string: writes 30 lower-case hex digits of 32 random
// bytes and a NUL, and returns 1. A non-empty text is left untouched and gives 0. When the
// generator fails, the id is made from a digest of clock readings and a process counter instead
// of unfilled bytes.
int FillRandomIdIfEmpty(char* text);

// Appends two lower-case hex digits per byte to the NUL-terminated text in out.
void BytesToHex(const void* bytes, size_t n, char* out);

// Platform ids of the version record.
enum : uint32_t { kOsPlatformWin32s = 0, kOsPlatformWin9x = 1, kOsPlatformNt = 2 };
// Product types of the version record.
enum : uint8_t { kOsProductWorkstation = 1, kOsProductDomainController = 2, kOsProductServer = 3 };

// The version that the program reports about its system. There is no Windows version to read
// here, so the reported one is a setting: by default NT 10.0 workstation.
struct NbxOsVersion {
  uint32_t platform = kOsPlatformNt;
  uint32_t major = 10;
  uint32_t minor = 0;
  uint8_t productType = kOsProductWorkstation;  // 0: unknown
  bool serverR2 = false;                        // only NT 5.2 looks at it
};

// Replaces the reported version; the cached flags are computed again at the next call.
void SetReportedOsVersion(const NbxOsVersion& version);
// Copies the reported version into out. Returns 1.
int GetRtlVersion(NbxOsVersion* out);
// 0x10000 workstation, 0x40000 server or domain controller, 0 unknown.
uint32_t GetProductTypeFlags(const NbxOsVersion& version);
// The OS version bit set of a version (product bits, then the version bits).
uint32_t OsVersionFlagsOf(const NbxOsVersion& version);
// The bit set of the reported version, computed once and cached. Returns the flags (non-zero).
uint32_t GetOsVersionFlags(uint32_t* outFlags);

// A scope lock over a critical section (a re-entrant mutex, the platform's RecursiveMutex): the
// constructor enters the section, LeaveSectionLock leaves it, and the destructor calls
// LeaveSectionLock, so the section is left on every way out of the scope, an exception passing
// through included. Leaving early is allowed; the section is left once, whatever follows.
class NbxSectionLock {
 public:
  explicit NbxSectionLock(std::recursive_mutex& section) : section_(&section) { section.lock(); }
  ~NbxSectionLock() { LeaveSectionLock(); }
  NbxSectionLock(const NbxSectionLock&) = delete;
  NbxSectionLock& operator=(const NbxSectionLock&) = delete;

  // Leaves the section if this lock still holds it.
  void LeaveSectionLock() {
    if (section_) std::exchange(section_, nullptr)->unlock();
  }
  bool Holds() const { return section_ != nullptr; }

 private:
  std::recursive_mutex* section_;
};

namespace nbx {

// The random source behind RandomBytes: fills n bytes, returns 1 or 0. Tests install a failing
// one; nullptr goes back to the kernel's generator.
using RandomSource = int (*)(void* buffer, size_t n);
void SetRandomSource(RandomSource source);

}  // namespace nbx
