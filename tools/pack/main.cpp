// qdzv-pack: writes a .qjr resource pack from files. Each file is stored under the name a loose
// file of the same name gets (its title plus the kind ending of its extension); a folder
// argument adds the files directly inside it.
//   qdzv-pack output.qjr file-or-folder...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/resources/pack.h"
#include "platform/fs.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::fprintf(stderr, "usage: qdzv-pack output.qjr file-or-folder...\n");
  return 2;
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    const fs::path p(argv[i]);
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> inside;
      for (const auto& e : fs::directory_iterator(p, ec)) {
        if (e.is_regular_file(ec)) inside.push_back(e.path());
      }
      std::sort(inside.begin(), inside.end());
      inputs.insert(inputs.end(), inside.begin(), inside.end());
    } else if (fs::is_regular_file(p, ec)) {
      inputs.push_back(p);
    } else {
      std::fprintf(stderr, "qdzv-pack: %s: no such file or folder\n", argv[i]);
      return 1;
    }
  }
  engine::PackWriter writer;
  for (const fs::path& p : inputs) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(p, &bytes)) {
      std::fprintf(stderr, "qdzv-pack: cannot read %s\n", p.c_str());
      return 1;
    }
    // Entry names are GBK, as the engine looks them up.
    const std::string name = plat::FromLinuxPath(p.filename().string());
    if (name.empty()) {
      std::fprintf(stderr, "qdzv-pack: %s: the name has no GBK form\n", p.c_str());
      return 1;
    }
    if (!writer.AddFile(name, std::move(bytes))) {
      std::fprintf(stderr, "qdzv-pack: %s: its resource name is already in the pack\n", p.c_str());
      return 1;
    }
  }
  const std::vector<uint8_t> pack = writer.Build();
  if (pack.empty()) {
    std::fprintf(stderr, "qdzv-pack: the pack would exceed 4 GB\n");
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "qdzv-pack: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %zu resources\n", argv[1], writer.Count());
  return 0;
}
