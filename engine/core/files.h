// Paths in the program folder and whole-file access. Paths are program paths (GBK, '\' or '/'
// separators); the platform layer maps them onto the file system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The program's folder, ending with '\'.
std::string GetModuleDir();
// The program's folder followed by name.
std::string GetModulePath(const char* name);

// Reads a whole file into a new buffer of *size + 1 bytes whose last byte is 0. Null for an
// empty path, or a file that cannot be opened or read in full (logged as "文件%s 打开失败!").
std::unique_ptr<uint8_t[]> ReadWholeFile(const std::string& path, uint32_t* size);
// Creates or replaces the file with exactly size bytes. 1 when written, else 0.
int WriteWholeFile(const std::string& path, const void* data, uint32_t size);

// True when the path names a file or a folder.
bool FileExists(const std::string& path);
bool ModuleFileExists(const char* name);

// Checks every folder of a '\'-separated path (the part before the first '\', such as a drive,
// is left alone) and, with create set, makes each one that is missing. 0 on the first missing
// folder when create is 0, and on the first folder that cannot be made (after a message box).
int CreateDirectoryTree(const std::string& path, int create);

}  // namespace engine
