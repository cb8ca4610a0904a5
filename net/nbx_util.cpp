/*
 * Supplies low-level helpers that keep little state of their own: bounded text copies, GBK-aware
 * path splitting, random ids and a cached set of OS version bits. Random data flows through
 * RandomBytes, which asks an installed source first and the kernel otherwise; FillRandomIdIfEmpty
 * adds a digest-based fallback and prints the bytes with BytesToHex. The shared state is the
 * random source pointer, the reported version under its mutex, and a flags word in which 0 means
 * not computed yet. Failures come back as 0 rather than as exceptions thrown here.
 */
#include "net/nbx_util.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "net/md5.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace {

// --- random source --------------------------------------------------------------------------

int KernelRandom(void* buffer, size_t n) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // getrandom gives at most 32 MiB per call and may be interrupted by a signal; a bounded
  // number of retries covers both without spinning on a broken generator.
  for (int attempts = 0; n > 0 && attempts < 1000; ++attempts) {
    // A short read is normal, so the loop advances by what arrived. An interrupted call also uses
    // up one of the 1000 attempts, while another error ends the fill at once with the buffer
    // partly written.
    ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    out += got;
    n -= static_cast<size_t>(got);
  }
  return n == 0 ? 1 : 0;
}

// Null selects KernelRandom. It is atomic so that the source can be swapped while other threads
// ask for bytes.
std::atomic<nbx::RandomSource> g_randomSource{nullptr};

// 32 bytes that differ between calls and processes, for when the generator fails.
void FallbackIdBytes(uint8_t out[32]) {
  // Separates calls that read the same clock values: the two halves of one id take two successive
  // counts, so their digests have different input.
  static std::atomic<uint64_t> counter{0};
  for (int half = 0; half < 2; ++half) {
    struct {
      int64_t unixMs;
      uint64_t monoMs;
      uint64_t highRes;
      uint64_t count;
      int64_t pid;
      // The process id and a stack address set apart processes that start at the same moment with
      // the counter at 0.
      const void* where;
    } seed{plat::UnixTimeMs(),
           plat::NowMs(),
           plat::HighResCounter(),
           counter.fetch_add(1),
           static_cast<int64_t>(getpid()),
           &seed};
    MD5Context md5;
    MD5Init(&md5);
    MD5Update(&md5, &seed, sizeof(seed));
    MD5Final(&md5);
    std::memcpy(out + 16 * half, md5.digest, 16);
  }
}

// --- OS version -----------------------------------------------------------------------------

std::atomic<uint32_t> g_osFlags{0};
std::mutex g_osMutex;
NbxOsVersion g_osVersion;  // guarded by g_osMutex

}  // namespace

namespace nbx {

void SetRandomSource(RandomSource source) {
  g_randomSource.store(source);
}

}  // namespace nbx

void CopyStringN(char* destination, const char* source, int length) {
  // With a positive length, strncpy pads a shorter source with NULs up to length, so destination
  // needs room for length bytes even for a short text. With -1 it needs the source length plus
  // one.
  if (!destination || !source) return;
  if (length == -1) {
    std::strcpy(destination, source);
  } else if (length > 0) {
    std::strncpy(destination, source, static_cast<size_t>(length));
  }
}

// Finds three cut positions in one pass and then joins the selected pieces. For C:\dir\a.b.txt the
// drive ends at 2, the name starts at 7 and the extension at 10, which gives "C:", "\dir\", "a.b"
// and ".txt".
int BuildPathParts(const char* path, int parts, char* out) {
  if (!out) return 0;
  // Cleared before path is read, so out must not be the same buffer as path: the path would then
  // count as empty.
  out[0] = '\0';
  if (!path) return 0;
  size_t length = std::strlen(path);
  if (length >= static_cast<size_t>(kNbxMaxPath)) return 0;

  size_t driveEnd = (length >= 2 && path[1] == ':') ? 2 : 0;
  // Last separator and last dot after the drive, stepping over GBK double-byte characters.
  size_t nameStart = driveEnd;
  size_t lastDot = std::string::npos;
  for (size_t i = driveEnd; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte takes the next byte with it, so a trail byte of 0x5C cannot move nameStart. A
    // lead byte at the very end has no partner and is treated as an ordinary character.
    if (c >= 0x81 && c <= 0xFE && i + 1 < length) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') {
      nameStart = i + 1;
      // A dot seen so far belongs to a folder name. Without this reset, \a.b\c would get an
      // extension that starts inside the folder.
      lastDot = std::string::npos;
    } else if (c == '.') {
      lastDot = i;
    }
  }
  // Without a dot the extension is empty and the name runs to the end of the path.
  size_t extStart = lastDot == std::string::npos ? length : lastDot;

  std::string result;
  if (parts & kPathDrive) result.append(path, driveEnd);
  if (parts & kPathDirectory) result.append(path + driveEnd, nameStart - driveEnd);
  if (parts & kPathName) result.append(path + nameStart, extStart - nameStart);
  if (parts & kPathExtension) result.append(path + extStart, length - extStart);
  // The selected pieces are at most the whole path, so with the terminator the result fits in
  // kNbxMaxPath bytes.
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 1;
}

int GetExeDirectory(char* out) {
  if (!out) return 0;
  out[0] = '\0';
  std::string folder = plat::GetExeDirectory();
  // A folder of 259 bytes is the longest accepted, because the terminator needs the last place.
  if (folder.empty() || folder.size() >= static_cast<size_t>(kNbxMaxPath)) return 0;
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return 1;
}

int PathExists(const char* path, int wantDirectory) {
  if (!path || !*path || !plat::PathExists(path)) return 0;
  // Comparing wantDirectory with 0 first lets any non-zero value mean a folder, not just 1.
  return plat::IsDirectory(path) == (wantDirectory != 0) ? 1 : 0;
}

std::time_t CurrentTime() {
  return static_cast<std::time_t>(plat::UnixTime());
}

uint32_t CurrentTickCount() {
  return plat::TickCount();
}

int RandomBytes(void* buffer, size_t n) {
  // Tested before the buffer, so a null buffer with n = 0 still succeeds.
  if (n == 0) return 1;
  if (!buffer) return 0;
  // Loaded once, so the null test and the call use the same pointer even if SetRandomSource runs
  // in between.
  nbx::RandomSource source = g_randomSource.load();
  return source ? source(buffer, n) : KernelRandom(buffer, n);
}

int FillRandomIdIfEmpty(char* text) {
  if (!text || text[0] != '\0') return 0;
  uint8_t bytes[32];
  // RandomBytes may leave the array partly filled on failure; the fallback overwrites all 32
  // bytes.
  if (!RandomBytes(bytes, sizeof(bytes))) FallbackIdBytes(bytes);
  // Must start as an empty string because BytesToHex appends. 65 bytes hold 64 digits and the
  // terminator.
  char hex[65] = "";
  BytesToHex(bytes, sizeof(bytes), hex);
  // 30 digits are the first 15 of the 32 bytes; the rest is dropped.
  std::memcpy(text, hex, 30);
  text[30] = '\0';
  return 1;
}

void BytesToHex(const void* bytes, size_t n, char* out) {
  if (!out) return;
  static constexpr char kDigits[] = "0123456789abcdef";
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  // Writing starts at the existing terminator, so out must already be terminated and have room for
  // its text plus 2n + 1 bytes. A byte 0x3A adds "3a".
  char* p = out + std::strlen(out);
  for (size_t i = 0; i < n; ++i) {
    *p++ = kDigits[in[i] >> 4];
    *p++ = kDigits[in[i] & 0xF];
  }
  *p = '\0';
}

void SetReportedOsVersion(const NbxOsVersion& version) {
  std::lock_guard lock(g_osMutex);
  g_osVersion = version;
  // Returns the cache to its not-computed value, so that GetOsVersionFlags reads the new version.
  g_osFlags.store(0);
}

int GetRtlVersion(NbxOsVersion* out) {
  if (!out) return 0;
  // The lock keeps a reader from copying a record that SetReportedOsVersion has half replaced.
  std::lock_guard lock(g_osMutex);
  *out = g_osVersion;
  return 1;
}

uint32_t GetProductTypeFlags(const NbxOsVersion& version) {
  switch (version.productType) {
    case kOsProductWorkstation:
      return 0x10000;
    case kOsProductServer:
      return 0x40000;
    default:
      return 0;
  }
}

// Combines product bits with at most one version bit. The default NT 10.0 workstation gives
// 0x30000 | 0x200000 = 0x230000; a server of the same version gives 0x40000 | 0x400000 = 0x440000.
uint32_t OsVersionFlagsOf(const NbxOsVersion& v) {
  uint32_t flags = 0;
  switch (v.productType) {
    case kOsProductWorkstation:
      flags |= 0x30000;
      break;
    case kOsProductDomainController:
      flags |= 0x80000;
      break;
    case kOsProductServer:
      flags |= 0x40000;
      break;
    default:
      break;
  }
  // Derived from the product bits above, so a domain controller and an unknown product both take
  // the server column of pick.
  bool workstation = (flags & 0x10000) != 0;
  auto pick = [workstation](uint32_t ws, uint32_t server) { return workstation ? ws : server; };

  if (v.platform == kOsPlatformWin32s) {
    flags |= 0x1;
  } else if (v.platform == kOsPlatformWin9x) {
    // A version outside the listed pairs, such as 4.20 here or NT 6.4 below, adds no version bit
    // and leaves the product bits alone.
    if (v.major < 4 || (v.major == 4 && v.minor == 0)) {
      flags |= 0x2;
    } else if (v.major == 4 && v.minor == 10) {
      flags |= 0x4;
    } else if (v.major == 4 && v.minor == 90) {
      flags |= 0x8;
    }
  } else if (v.platform == kOsPlatformNt) {
    if (v.major < 5) {
      flags |= 0x10;
    } else if (v.major == 5) {
      if (v.minor == 0) flags |= 0x20;
      if (v.minor == 1) flags |= 0x40;
      if (v.minor == 2) flags |= v.serverR2 ? 0x800 : 0x400;
    } else if (v.major == 6) {
      if (v.minor == 0) flags |= pick(0x80, 0x1000);
      if (v.minor == 1) flags |= pick(0x100, 0x2000);
      if (v.minor == 2) flags |= pick(0x200, 0x4000);
      if (v.minor == 3) flags |= pick(0x8000, 0x100000);
    } else if (v.major == 10) {
      if (v.minor == 0) flags |= pick(0x200000, 0x400000);
    } else if (v.major >= 11) {
      // From major 11 on, one bit serves workstations and servers alike, and minor is ignored.
      flags |= 0x10000000;
    }
  }
  return flags;
}

uint32_t GetOsVersionFlags(uint32_t* outFlags) {
  uint32_t flags = g_osFlags.load();
  // A version that yields no bits at all also reads as 0 and is worked out again at the next call.
  if (flags == 0) {
    NbxOsVersion version;
    GetRtlVersion(&version);
    flags = OsVersionFlagsOf(version);
    g_osFlags.store(flags);
  }
  if (outFlags) *outFlags = flags;
  return flags;
}
