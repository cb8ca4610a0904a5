// The fuzz target's seeds are files of the writer: each still loads and plays to its end, so a
// change of the format that leaves the seeds behind shows here.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/files.h"
#include "panels/replay_panel.h"
#include "platform/fs.h"
#include "tests/panels/replay_fixture.h"
#include "qdzv_test_paths.h"

namespace {

using namespace replaytest;

TEST_F(ReplayTest, FuzzSeedsLoadAndPlay) {
  const std::filesystem::path dir = std::filesystem::path(QDZV_SOURCE_DIR) / "fuzz/panels/replay_load";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::vector<uint8_t> bytes;
    ASSERT_EQ(plat::ReadFileBytes(plat::FromLinuxPath(entry.path().string()), bytes), plat::FileStatus::kOk);
    ASSERT_FALSE(bytes.empty());
    const bool match = bytes[0] & 1;
    app_.SetMatchClient(match ? 1 : 0);
    std::unique_ptr<CReplayPanel> panel;
    if (match) {
      panel = std::make_unique<CReplayV2>();
    } else {
      panel = std::make_unique<CReplayV1>();
    }
    RecordingDispatcher sink;
    panel->SetDispatcher(&sink);
    ASSERT_EQ(panel->LoadReplay(bytes.data() + 1, static_cast<uint32_t>(bytes.size() - 1)), 1);
    while (panel->StepReplay() != -1) {
    }
    EXPECT_EQ(panel->GetRecordIndex(), static_cast<int>(panel->GetRecordCount()));
    ++seen;
  }
  EXPECT_GE(seen, 4);
}

}  // namespace
