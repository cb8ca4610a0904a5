/*
 * Finds the platform's configuration and program folders, derives the machine id, splits and
 * parses small texts, names silver amounts and plays sounds from memory. The paths build on one
 * another: the configuration folder leads to the ini, its ExePath to the platform folder, and that
 * to domain.dat. One mutex guards the folder override, the address source and the sound tables. It
 * is not recursive, so code that holds it must not call GetPlatformConfigDir or anything built on
 * it.
 */
#include "framework/game_utils.h"

#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "net/nbx_util.h"
#include "platform/audio.h"
#include "platform/fs.h"
#include "platform/ini.h"

namespace {

std::mutex g_mutex;
std::string g_configDir;  // program form; empty: from the environment
EthernetAddressSource g_addressSource;

std::string WithBackslash(std::string dir) {
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

std::string DefaultConfigDir() {
  // QDZV_CONFIG_DIR is taken as it stands, while the other bases get "/qdzv" appended. A variable
  // that is set but empty counts as unset, and without HOME the base is /tmp.
  if (const char* d = std::getenv("QDZV_CONFIG_DIR"); d && *d) return plat::FromLinuxPath(d);
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else {
    base = "/tmp";
  }
  return plat::FromLinuxPath(base + "/qdzv");
}

}  // namespace

std::string GetPlatformConfigDir() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return WithBackslash(g_configDir.empty() ? DefaultConfigDir() : g_configDir);
}

void SetPlatformConfigDir(std::string_view dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_configDir = std::string(dir);
}

std::string GetPlatformIniPath() { return GetPlatformConfigDir() + "ptlq.ini"; }

std::string GetPlatformExePath() {
  std::string path = plat::GetIniString("SYSTEM", "ExePath", "", GetPlatformIniPath());
  if (path.size() > 259) path.resize(259);
  return path;
}

std::string GetPlatformDir() {
  std::string exe = GetPlatformExePath();
  if (exe.empty()) return "";
  char out[kNbxMaxPath] = {};
  if (!BuildPathParts(exe.c_str(), kPathDrive | kPathDirectory, out)) return "";
  return WithBackslash(out);
}

std::string GetDomainDatPath() { return GetPlatformDir() + "Share\\advert\\domain.dat"; }

std::vector<std::vector<uint8_t>> SystemEthernetAddresses() {
  std::vector<std::vector<uint8_t>> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // An interface can be listed once per address family; its AF_PACKET entry is the one that
    // carries the hardware address.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_hatype != ARPHRD_ETHER || ll->sll_halen == 0) continue;
    size_t n = ll->sll_halen < sizeof(ll->sll_addr) ? ll->sll_halen : sizeof(ll->sll_addr);
    out.emplace_back(ll->sll_addr, ll->sll_addr + n);
  }
  freeifaddrs(list);
  return out;
}

void SetEthernetAddressSource(EthernetAddressSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_addressSource = std::move(source);
}

void GetUniqueID(char* out) {
  if (out == nullptr) return;
  EthernetAddressSource source;
  {
    // The source is copied and the lock released before it runs, because the ini path used further
    // down takes the same mutex.
    std::lock_guard<std::mutex> lock(g_mutex);
    source = g_addressSource;
  }
  std::vector<std::vector<uint8_t>> addresses = source ? source() : SystemEthernetAddresses();

  char id[32] = {};
  if (!addresses.empty()) {
    uint8_t block[128] = {};
    size_t used = 0;
    for (const auto& a : addresses) {
      size_t n = a.size() < sizeof(block) - used ? a.size() : sizeof(block) - used;
      std::memcpy(block + used, a.data(), n);
      used += n;
      if (used == sizeof(block)) break;
    }
    char hex[2 * sizeof(block) + 1] = {};
    // The whole zero-filled block is turned into hex, so even one adapter fills all 31 characters:
    // a 6-byte address gives 12 digits and 19 zeros. Of a third such adapter only the first 7
    // digits fit.
    BytesToHex(block, sizeof(block), hex);
    std::memcpy(id, hex, 31);
  } else {
    std::string stored = plat::GetIniString("SYSTEM", "UniqueID", "", GetPlatformIniPath());
    std::memcpy(id, stored.data(), stored.size() < 31 ? stored.size() : 31);
  }
  TrimSpaces(id);
  // Empty here means no adapter and no stored id, or one of blanks only. Writing the new id back
  // lets the next run find the same one; the folder may not exist yet, so it is made first.
  if (id[0] == '\0') {
    FillRandomIdIfEmpty(id);
    plat::MakeDirectoryTree(GetPlatformConfigDir());
    plat::WriteIniString("SYSTEM", "UniqueID", id, GetPlatformIniPath());
  }
  std::memcpy(out, id, sizeof(id));
}

std::string GetUniqueID() {
  char id[32] = {};
  GetUniqueID(id);
  return id;
}

int SplitFields(char* text, char** fields, int maximum, char** rest) {
  if (rest) *rest = nullptr;
  if (text == nullptr || fields == nullptr || maximum < 1) return 0;
  int count = 0;
  char* p = text;
  for (;;) {
    fields[count++] = p;
    while (*p != '\0' && *p != '|') ++p;
    if (*p == '\0') return count;
    *p = '\0';
    // With a maximum of 2, "a|b|c" gives "a" and "b" and leaves *rest at "c"; "a|b" returns at the
    // terminator above and leaves *rest null.
    if (count == maximum) {
      if (rest) *rest = p + 1;
      return count;
    }
    ++p;
  }
}

char* TrimSpaces(char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text);
  size_t start = 0;
  while (start < n && text[start] == ' ') ++start;
  size_t end = n;
  while (end > start && text[end - 1] == ' ') --end;
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
  return text;
}

std::string TrimSpaces(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(start, end - start + 1));
}

uint32_t ParseColorText(std::string_view text, uint32_t fallback) {
  if (text.empty()) return fallback;
  int parts[3] = {};
  std::string_view rest = text;
  int last = 0;
  for (int i = 0; i < 3; ++i) {
    // Each later part starts behind the next run of blanks. "255 128" has no third part, so 128 is
    // repeated and the result is 0x8080FF.
    if (i > 0) {
      size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) {
        parts[i] = last;  // a missing part repeats the last number read
        continue;
      }
      rest = rest.substr(blank + 1);
      size_t lead = rest.find_first_not_of(' ');
      rest = lead == std::string_view::npos ? std::string_view() : rest.substr(lead);
    }
    last = plat::ParseIniInt(rest);
    parts[i] = last;
  }
  auto byte = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  return byte(parts[0]) | byte(parts[1]) << 8 | byte(parts[2]) << 16;
}

std::string IntToString(int value) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%d", value);
  return buf;
}

const char* GetWealthTitle(int64_t silver) {
  static const char* const kTitles[19] = {
      "临时工", "合同工", "正式工", "副主管", "主管",     "副经理",     "经理",
      "副总经理", "总经理", "副总裁", "总裁", "董事",     "副董事长",   "董事长",
      "富豪",   "大富豪", "超级富豪", "超级大富豪", "世界首富"};
  if (silver < 0) return "负债";
  if (silver < 100) return "待业";
  int k = 0;
  // Amounts from 100 to 199 keep k at 0 and each doubling adds one: 1000 passes 200, 400 and 800
  // and stops at 1600, so k is 3. The bound of 18 keeps k inside the table and limit far from
  // overflow.
  for (int64_t limit = 200; k < 18 && silver >= limit; limit *= 2) ++k;
  return kTitles[k];
}

char* GetWealthTitle(int64_t silver, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  std::snprintf(buffer, size, "%s", GetWealthTitle(silver));
  return buffer;
}

namespace {

struct SoundResources {
  std::map<int, std::vector<uint8_t>> bytes;
  std::map<int, plat::SoundHandle> made;
  bool audioOpen = false;
  ~SoundResources() {
    // The sounds must be freed while the audio device is still open.
    for (auto& [id, h] : made) plat::FreeSound(h);
    if (audioOpen) plat::AudioClose();
  }
};

SoundResources& Sounds() {
  static SoundResources s;
  return s;
}

}  // namespace

void RegisterSoundResource(int id, std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& s = Sounds();
  // A handle made from the old bytes has to go, or PlaySoundResource would find it in made and go
  // on playing the replaced sound.
  if (auto it = s.made.find(id); it != s.made.end()) {
    plat::FreeSound(it->second);
    s.made.erase(it);
  }
  s.bytes[id] = std::move(bytes);
}

int PlaySoundResource(int id, uint32_t /*flags*/) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& s = Sounds();
  auto it = s.bytes.find(id);
  if (it == s.bytes.end() || it->second.empty()) return 0;
  if (!s.audioOpen) {
    plat::AudioOpen();  // false means silence, which still plays "successfully"
    // Set whatever AudioOpen returned, so opening is tried only once.
    s.audioOpen = true;
  }
  plat::SoundHandle h = 0;
  if (auto m = s.made.find(id); m != s.made.end()) {
    h = m->second;
  } else {
    h = plat::CreateSound(it->second.data(), it->second.size());
    if (h == 0) return 0;
    s.made[id] = h;
  }
  return plat::PlaySound(h, true) ? 1 : 0;
}
