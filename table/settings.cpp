#include "table/settings.h"

#include <cstdio>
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
  std::snprintf(key, sizeof(key), "%ld", static_cast<long>(roomId));
  return key;
}

std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}

std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetSettingsFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderOverride() = folder;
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
  const std::string section = out[0] != -1 ? roomSection : std::string("MakeDealInfo");
  if (out[0] == -1) out[0] = plat::GetIniInt(section, kMakeDealKeys[0], -1, path);
  for (int i = 1; i < kMakeDealValues; ++i) {
    out[i] = plat::GetIniInt(section, kMakeDealKeys[i], -1, path);
  }
}

IniSnapshot::IniSnapshot() {
  // Large enough for any settings file; a larger one is treated as missing.
  constexpr size_t kMaxSettingsBytes = 1 << 20;
  loaded_ = plat::ReadFileBytes(GetIniPath(), text_, kMaxSettingsBytes) == plat::FileStatus::kOk;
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

int ReadKickTime() {
  return plat::GetIniInt("SoloAlone", "KickTime", 120, GetKickIniPath());
}

}  // namespace tableset
