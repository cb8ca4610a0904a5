// Saved match replays go to the FTP host of the program ini's [Replay] settings under the
// file's own name; without a host, or in replay mode, nothing is uploaded.
#include <gtest/gtest.h>

#include "platform/ini.h"
#include "platform/loop.h"
#include "tests/engine/ftp_peer.h"
#include "tests/panels/replay_fixture.h"

namespace {

using namespace replaytest;

class UploadTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    app_.SetMatchClient(1);
    app_.Match().SetName("周赛");
    app_.Head().SetPlayerCount(3);
    app_.Head().SetWord35(1);
    app_.ApplyTableHead();
  }
  void Configure(const std::string& host) {
    ASSERT_TRUE(plat::WriteIniString("Replay", "UploadHost", host, app_.GetIniPath()));
    ASSERT_TRUE(plat::WriteIniString("Replay", "UploadUser", "u", app_.GetIniPath()));
    ASSERT_TRUE(plat::WriteIniString("Replay", "UploadPassword", "p", app_.GetIniPath()));
  }
  // Waits (bounded) until the panel has heard how its uploads ended.
  static void WaitForUploads(const CReplayPanel& panel) {
    for (int i = 0; i < 400 && panel.FinishedUploads() < static_cast<int>(panel.StartedUploads()); ++i)
      plat::WaitAndDispatch(50);
  }
};

TEST_F(UploadTest, ASavedMatchReplayReachesTheHostUnderItsOwnName) {
  ftptest::FtpPeer peer;
  ASSERT_TRUE(peer.Start());
  Configure("127.0.0.1:" + std::to_string(peer.port));
  CReplayV2 panel;
  const std::string file = Record(panel, Hand());
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(panel.StartedUploads(), 1u);
  WaitForUploads(panel);
  EXPECT_EQ(panel.FinishedUploads(), 1);
  EXPECT_TRUE(peer.loggedIn);
  if (peer.thread.joinable()) peer.thread.join();
  EXPECT_EQ(peer.stored, file);
  const std::string name = path_.substr(path_.rfind('\\') + 1);
  ASSERT_FALSE(peer.paths.empty());
  EXPECT_EQ(peer.paths.back(), "STOR " + name);
}

TEST_F(UploadTest, NothingIsUploadedWithoutAHostTheSwitchOrAWrittenFile) {
  const struct {
    const char* name;
    bool host;
    int word35;
    int replayMode;
    int write;
  } cases[] = {
      {"no host", false, 1, 0, 1},
      {"switch off", true, 0, 0, 1},
      {"replay mode", true, 1, 1, 1},
      {"not written", true, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing listens at port 1; an attempt would still count as started.
    Configure(c.host ? "127.0.0.1:1" : "");
    app_.Head().SetWord35(c.word35);
    app_.SetReplayMode(c.replayMode);
    CReplayV2 panel;
    Record(panel, Hand(), c.write);
    EXPECT_EQ(panel.StartedUploads(), 0u);
  }
}

}  // namespace
