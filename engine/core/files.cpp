#include "engine/core/files.h"

#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "platform/fs.h"

namespace engine {

std::string GetModuleDir() {
  return plat::GetExeDirectory();
}

std::string GetModulePath(const char* name) {
  return GetModuleDir() + (name ? name : "");
}

std::unique_ptr<uint8_t[]> ReadWholeFile(const std::string& path, uint32_t* size) {
  if (size) *size = 0;
  if (path.empty()) return nullptr;
  std::vector<uint8_t> bytes;
  // The size is checked against the file before anything is allocated, and every byte must be
  // read; a file beyond the 32-bit size counts as unreadable.
  if (plat::ReadFileBytes(path, bytes, 0xFFFFFFFEu) != plat::FileStatus::kOk) {
    EngineLog("文件%s 打开失败!", path.c_str());
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> out(new uint8_t[bytes.size() + 1]);
  if (!bytes.empty()) std::memcpy(out.get(), bytes.data(), bytes.size());
  out[bytes.size()] = 0;
  if (size) *size = static_cast<uint32_t>(bytes.size());
  return out;
}

int WriteWholeFile(const std::string& path, const void* data, uint32_t size) {
  if (path.empty() || (!data && size)) return 0;
  return plat::WriteFileBytes(path, data, size) ? 1 : 0;
}

bool FileExists(const std::string& path) {
  return !path.empty() && plat::PathExists(path);
}

bool ModuleFileExists(const char* name) {
  return FileExists(GetModulePath(name));
}

int CreateDirectoryTree(const std::string& path, int create) {
  // Doubled separators collapse; a trail byte 0x5C belongs to its character and is no separator.
  std::string p;
  p.reserve(path.size());
  bool afterSeparator = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if ((c & 0x80) && i + 1 < path.size()) {
      p += path[i];
      p += path[++i];
      afterSeparator = false;
    } else if (c == '\\') {
      if (!afterSeparator) p += path[i];
      afterSeparator = true;
    } else {
      p += path[i];
      afterSeparator = false;
    }
  }
  // Every '\' after the first ends a folder to check, and the whole path is the last one when it
  // does not end with '\'. The part before the first '\' (a drive) is never checked.
  std::vector<size_t> ends;
  for (size_t i = 0; i < p.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c & 0x80) {
      ++i;  // the trail byte of a two-byte character is never a separator
    } else if (c == '\\') {
      ends.push_back(i);
    }
  }
  if (ends.empty()) return 1;
  ends.erase(ends.begin());
  if (p.back() != '\\') ends.push_back(p.size());
  for (size_t end : ends) {
    const std::string prefix = p.substr(0, end);
    if (FileExists(prefix)) continue;
    if (!create) return 0;
    if (!plat::MakeDirectory(prefix)) {
      ShowEngineMessageBox("Build   Directory" + prefix + "   Fail!", "");
      return 0;
    }
  }
  return 1;
}

}  // namespace engine
