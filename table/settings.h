// Table-model settings: the per-room rules in QdZvSvr.ini beside the program and the kick time
// in the second file "<first four letters of the program name>svr.ini". Values are read at the
// moment they are needed, so an edited file takes effect at its next use; nothing writes them.
#pragma once

#include <cstdint>
#include <string>

namespace tableset {

// Number of configured-deal values, in the order they are read and stored.
constexpr int kMakeDealValues = 7;

// The folder both files are read from; empty (the default) is the program's folder. Tests
// point it at a folder of their own so that parallel test programs never share a file.
void SetSettingsFolder(const std::string& folder);
std::string SettingsFolder();

// Path of QdZvSvr.ini: the settings folder, then "QdZvSvr.ini".
std::string GetIniPath();
// Path of the kick-time file.
std::string GetKickIniPath();
// A section keyed by the room id written with "%ld".
int ReadRoomInt(const char* section, int32_t roomId, int defaultValue);
// A plain key of QdZvSvr.ini.
int ReadInt(const char* section, const char* key, int defaultValue);
// The seven configured-deal values (-1 when missing): from section "MakeDealInfo<room>" when its
// BeginMakeNum is present, otherwise all seven from section "MakeDealInfo".
void ReadMakeDealInfo(int32_t roomId, int32_t out[kMakeDealValues]);
// [SoloAlone] KickTime of the second file, 120 by default.
int ReadKickTime();

// One reading of QdZvSvr.ini for a step that needs several of its values: the file is read
// once when the snapshot is made, and each value is looked up in that text with the same rules
// as a single read (a missing file, section or key, or an empty value, gives the default).
class IniSnapshot {
 public:
  IniSnapshot();
  int Int(const char* section, const char* key, int defaultValue) const;
  int RoomInt(const char* section, int32_t roomId, int defaultValue) const;

 private:
  bool loaded_ = false;
  std::string text_;
};

}  // namespace tableset
