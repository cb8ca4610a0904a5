// Table-model settings: the per-room rules in QdZvSvr.ini beside the program and the kick time
// in the second file "<first four letters of the program name>svr.ini". The free functions read
// the file at each call; a table keeps each file in a CachedSettingsFile, read again only when
// the file changed. Either way an edited file takes effect at its next use; nothing writes them.
#pragma once

#include <cstddef>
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

// One reading of a settings file for a step that needs several of its values: the file is read
// once when the snapshot is made, and each value is looked up in that text with the same rules
// as a single read (a missing file, section or key, or an empty value, gives the default).
class IniSnapshot {
 public:
  // QdZvSvr.ini as it is now.
  IniSnapshot();
  explicit IniSnapshot(const std::string& path);
  // No file: every lookup gives its default.
  static IniSnapshot Empty() { return IniSnapshot(nullptr); }
  int Int(const char* section, const char* key, int defaultValue) const;
  int RoomInt(const char* section, int32_t roomId, int defaultValue) const;
  // The configured-deal values, chosen as ReadMakeDealInfo chooses them.
  void MakeDealInfo(int32_t roomId, int32_t out[kMakeDealValues]) const;

 private:
  explicit IniSnapshot(std::nullptr_t) {}
  bool loaded_ = false;
  std::string text_;
};

// A settings file kept as last read, for a table that looks values up at every hand. Each use
// asks the file system for the file's size and modification time (one status query) and reads
// the file again only when they, or the path, changed; so an edit applies at the next use. A
// file read within two seconds of its modification is read again at the next use too: a second
// edit inside the file system's time resolution could leave size and time alike.
class CachedSettingsFile {
 public:
  // path gives the file's path at each use (the settings folder may change).
  explicit CachedSettingsFile(std::string (*path)()) : path_(path) {}
  const IniSnapshot& Current();
  int Int(const char* section, const char* key, int defaultValue) {
    return Current().Int(section, key, defaultValue);
  }
  int RoomInt(const char* section, int32_t roomId, int defaultValue) {
    return Current().RoomInt(section, roomId, defaultValue);
  }
  // How many times the file was read (a missing file counts as a reading too).
  int Reads() const { return reads_; }

 private:
  struct Stamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = 0;  // file-clock ticks
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::string& path, int64_t* now);

  std::string (*path_)();
  bool fresh_ = false;  // the stamp below can be trusted
  std::string lastPath_;
  Stamp stamp_;
  IniSnapshot snapshot_ = IniSnapshot::Empty();
  int reads_ = 0;
};

}  // namespace tableset
