/*
 * Builds the paths of two INI files and reads integers from them, either from disk at each call or
 * from text held in memory. Both paths start at the settings folder, a shared string guarded by a
 * mutex. A snapshot loads one file's text and answers lookups from it; the cached file compares
 * size and modification time first and replaces its snapshot only when the old one can no longer
 * be relied on.
 */
#include "table/settings.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/fs.h"
#include "platform/ini.h"

namespace tableset {

namespace {

const char* const kMakeDealKeys[kMakeDealValues] = {
    "BeginMakeNum",           "FirstChairHandCount",
    "FirstChairBombCount",    "FirstChairBigCardsCount",
    "OtherChairHandCount",    "OtherChairBombCount",
    "OtherChairBigCardsCount"};

std::string RoomKey(int32_t roomId) {
  char key[16];
  // The cast matches "%ld"; the longest id, -2147483648, takes 12 bytes with its NUL.
  std::snprintf(key, sizeof(key), "%ld", static_cast<long>(roomId));
  return key;
}

std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}

// Returns a reference to the shared string, so callers hold FolderMutex while they use it.
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetSettingsFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderOverride() = folder;
  // File names are appended directly, so "cfg" becomes "cfg/"; an empty folder stays empty, which
  // selects the program's folder.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') FolderOverride() += '/';
}

std::string SettingsFolder() {
  {
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  return plat::GetExeDirectory();
}

std::string GetIniPath() {
  return SettingsFolder() + "QdZvSvr.ini";
}

std::string GetKickIniPath() {
  const std::string exe = plat::GetExePath();
  const size_t slash = exe.find_last_of("\\/");
  // A program at "/opt/abcdef" gives "abcdsvr.ini"; a name shorter than four characters is used
  // whole.
  const std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
  return SettingsFolder() + name.substr(0, 4) + "svr.ini";
}

int ReadRoomInt(const char* section, int32_t roomId, int defaultValue) {
  return plat::GetIniInt(section, RoomKey(roomId), defaultValue, GetIniPath());
}

int ReadInt(const char* section, const char* key, int defaultValue) {
  return plat::GetIniInt(section, key, defaultValue, GetIniPath());
}

void ReadMakeDealInfo(int32_t roomId, int32_t out[kMakeDealValues]) {
  const std::string path = GetIniPath();
  const std::string roomSection = "MakeDealInfo" + RoomKey(roomId);
  out[0] = plat::GetIniInt(roomSection, kMakeDealKeys[0], -1, path);
  // The first value picks the section for the other six, so the two sections never mix; a stored
  // -1 counts as missing.
  const std::string section = out[0] != -1 ? roomSection : std::string("MakeDealInfo");
  if (out[0] == -1) out[0] = plat::GetIniInt(section, kMakeDealKeys[0], -1, path);
  for (int i = 1; i < kMakeDealValues; ++i) {
    out[i] = plat::GetIniInt(section, kMakeDealKeys[i], -1, path);
  }
}

IniSnapshot::IniSnapshot() : IniSnapshot(GetIniPath()) {}

IniSnapshot::IniSnapshot(const std::string& path) {
  // Large enough for any settings file; a larger one is treated as missing.
  constexpr size_t kMaxSettingsBytes = 1 << 20;
  loaded_ = plat::ReadFileBytes(path, text_, kMaxSettingsBytes) == plat::FileStatus::kOk;
}

int IniSnapshot::Int(const char* section, const char* key, int defaultValue) const {
  std::string value;
  if (loaded_ && plat::FindIniValue(text_, section, key, value) && !value.empty()) {
    return plat::ParseIniInt(value);
  }
  return defaultValue;
}

int IniSnapshot::RoomInt(const char* section, int32_t roomId, int defaultValue) const {
  return Int(section, RoomKey(roomId).c_str(), defaultValue);
}

void IniSnapshot::MakeDealInfo(int32_t roomId, int32_t out[kMakeDealValues]) const {
  const std::string roomSection = "MakeDealInfo" + RoomKey(roomId);
  out[0] = Int(roomSection.c_str(), kMakeDealKeys[0], -1);
  const std::string section = out[0] != -1 ? roomSection : std::string("MakeDealInfo");
  if (out[0] == -1) out[0] = Int(section.c_str(), kMakeDealKeys[0], -1);
  for (int i = 1; i < kMakeDealValues; ++i) out[i] = Int(section.c_str(), kMakeDealKeys[i], -1);
}

// Any failed query returns the default stamp, exists false. The clock is read before the file, so
// an edit in between looks recent and forces another read.
CachedSettingsFile::Stamp CachedSettingsFile::StampOf(const std::string& path, int64_t* now) {
  namespace fs = std::filesystem;
  Stamp s;
  *now = fs::file_time_type::clock::now().time_since_epoch().count();
  const std::string linuxPath = plat::ToLinuxPath(path);
  std::error_code ec;
  if (linuxPath.empty() || !fs::is_regular_file(linuxPath, ec)) return s;
  const uint64_t size = fs::file_size(linuxPath, ec);
  if (ec) return s;
  const fs::file_time_type modified = fs::last_write_time(linuxPath, ec);
  if (ec) return s;
  s.exists = true;
  s.size = size;
  s.modified = modified.time_since_epoch().count();
  return s;
}

// The returned reference is to the member snapshot, whose contents a later call may replace.
const IniSnapshot& CachedSettingsFile::Current() {
  using Ticks = std::filesystem::file_time_type::duration;
  const std::string path = path_();
  int64_t now = 0;
  // The stamp is taken before reading: an edit between the two leaves the older stamp stored, and
  // the next call sees the difference.
  const Stamp stamp = StampOf(path, &now);
  if (fresh_ && path == lastPath_ && stamp == stamp_) return snapshot_;
  snapshot_ = stamp.exists ? IniSnapshot(path) : IniSnapshot::Empty();
  ++reads_;
  lastPath_ = path;
  stamp_ = stamp;
  const int64_t margin = std::chrono::duration_cast<Ticks>(std::chrono::seconds(2)).count();
  // A file changed one second ago, or dated in the future, stays unfresh. A missing file is fresh,
  // since its appearance alters the stamp.
  fresh_ = !stamp.exists || now - stamp.modified >= margin;
  return snapshot_;
}

int ReadKickTime() {
  return plat::GetIniInt("SoloAlone", "KickTime", 120, GetKickIniPath());
}

}  // namespace tableset
