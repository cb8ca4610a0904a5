// A scratch folder: a new empty folder under the system's temporary folder, with a name no other
// test or process holds, removed with everything in it when the object goes. It needs no test
// framework, so that benchmarks can share the test harnesses built on it; tests use TempDir
// (temp_dir.h), which also reports a folder that could not be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace qdzvtest {

class ScratchDir {
 public:
  // prefix starts the folder's name, so that a folder left by a crashed test tells whose it is.
  explicit ScratchDir(std::string_view prefix = "qdzv") {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder as a Linux path (UTF-8, no trailing '/').
  const std::string& path() const { return path_; }
  // A file or folder in it, as a Linux path.
  std::string File(std::string_view rel) const { return path_ + "/" + std::string(rel); }
  // The folder in program form (GBK, '\' between names, ending with '\').
  std::string program() const { return plat::FromLinuxPath(path_ + "/"); }

  // Writes a file at a path relative to the folder (UTF-8 names), making its folders.
  void Put(std::string_view rel, std::string_view bytes) const {
    const std::filesystem::path p = File(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A file's bytes; empty when it cannot be read.
  std::string Get(std::string_view rel) const {
    std::ifstream in(File(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace qdzvtest
