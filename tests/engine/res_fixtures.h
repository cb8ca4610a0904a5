// A scratch folder for the resource tests, removed with the fixture.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace restest {

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    linux_ = scratch_.path();
    dir_ = scratch_.program();
  }

  // Program path of a file in the folder.
  std::string Path(const std::string& name) const { return dir_ + name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    ASSERT_TRUE(plat::WriteFileBytes(Path(name), bytes.data(), bytes.size())) << name;
  }
  static int OpenFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
      while (readdir(d)) ++n;
      closedir(d);
    }
    return n;
  }

  qdzvtest::TempDir scratch_{"qdzv_res"};
  std::string linux_;  // the folder on disk
  std::string dir_;    // the folder in program form, ending with '\'
};

inline std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

}  // namespace restest
