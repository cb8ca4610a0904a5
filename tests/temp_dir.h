// The tests' scratch folder: a new empty folder under the system's temporary folder, with a name
// no other test or process holds, removed with everything in it when the object goes. Every test
// binary makes its temporary folders with this one helper; it is the scratch folder of
// scratch_dir.h with a test failure when the folder cannot be made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/scratch_dir.h"

namespace qdzvtest {

class TempDir : public ScratchDir {
 public:
  explicit TempDir(std::string_view prefix = "qdzv") : ScratchDir(prefix) {
    EXPECT_TRUE(ok()) << "cannot make a folder " << std::string(prefix) << "-XXXXXX";
  }
};

}  // namespace qdzvtest
