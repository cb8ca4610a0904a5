// Files and folders. The program names files the Windows way: GBK text with '\' separators,
// often with a different letter case than the file on disk. These functions take such paths,
// map them onto the Linux file system (UTF-8 names, '/', an existing entry found whatever its
// case) and hand names back in the same GBK form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Maps a program path to a Linux path: '\' and '/' both separate names, a drive prefix such as
// "C:" stands for the root, doubled separators collapse, and each name that exists on disk in
// another letter case (ASCII letters) is replaced by the name on disk. Names from the first one
// that does not exist are kept as written, so the result also serves to create new entries.
// A trailing separator is kept. Returns "" for an empty path or one that is not valid GBK.
std::string ToLinuxPath(std::string_view path);

// The reverse for paths that come from the system: UTF-8 to GBK, '/' to '\'.
std::string FromLinuxPath(std::string_view linuxPath);

// The program file and its folder in program form; the folder ends with '\'.
std::string GetExePath();
std::string GetExeDirectory();
// Makes GetExePath and GetExeDirectory answer as if the program lived in `linuxDir` (tests and
// tools); an empty text restores the real folder.
void OverrideExeDirectory(std::string_view linuxDir);

// The system's temporary folder ($TMPDIR, else /tmp) in program form, ending with '\'.
std::string GetTempDirectory();

bool PathExists(std::string_view path);  // a file or a folder
bool IsDirectory(std::string_view path);
bool GetFileSize(std::string_view path, uint64_t& size);
bool RemoveFile(std::string_view path);

// Makes one folder; true when it exists afterwards.
bool MakeDirectory(std::string_view path);
// Makes every missing folder of the path; true when the whole tree exists afterwards. Folders
// made before a failure stay.
bool MakeDirectoryTree(std::string_view path);

struct DirEntry {
  std::string name;  // GBK, without the folder
  bool isDirectory = false;
  uint64_t size = 0;
};
// Lists the entries of a folder whose names match `pattern` ('*' any run, '?' one character,
// letter case ignored; "*" and "*.*" match every name), sorted by name, without "." and "..".
// Names that are not valid UTF-8 on disk cannot be named in GBK and are left out. False when
// the folder cannot be read.
bool ListDirectory(std::string_view folder, std::string_view pattern, std::vector<DirEntry>& out);

// Windows-style wildcard match of one name, as ListDirectory uses it.
bool MatchWildcard(std::string_view pattern, std::string_view name);

enum class FileStatus { kOk, kNotFound, kTooLarge, kIoError };

// Files above this size are refused by default: the program reads only small files whole.
inline constexpr size_t kMaxWholeFileBytes = 256u << 20;

// Reads a whole file. The size is checked before anything is allocated and the bytes read must
// match it; `out` is empty unless the result is kOk.
FileStatus ReadFileBytes(std::string_view path, std::string& out,
                         size_t maxBytes = kMaxWholeFileBytes);
FileStatus ReadFileBytes(std::string_view path, std::vector<uint8_t>& out,
                         size_t maxBytes = kMaxWholeFileBytes);

// Creates or replaces a file with exactly these bytes. The bytes go to a temporary file in the
// same folder that then replaces the old one, so a failed write leaves the old file whole.
bool WriteFileBytes(std::string_view path, const void* data, size_t size);
// Appends bytes to a file, creating it when missing (logs).
bool AppendFileBytes(std::string_view path, const void* data, size_t size);

}  // namespace plat
