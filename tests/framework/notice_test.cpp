// The frame window's notice download: accepted markers, refused bodies, a first read of one
// byte, failures, a body beyond the cap, and a window that goes while the download runs.
#include <gtest/gtest.h>

#include "framework/frame_commands.h"
#include "platform/fs.h"
#include "tests/framework/hall_fixture.h"
#include "tests/support/http_test_server.h"

namespace fwtest {
namespace {

using qdzvtest::HttpReply;
using qdzvtest::HttpTestServer;

class Notice : public HallTest {
 protected:
  void SetUp() override {
    HallTest::SetUp();
    app.SetMatchClient(1);
    app.sideBars = &bars;
    // The two ids form the local name 8_53.txt, and the game id alone names the file requested
    // from the server.
    app.CommandLine().gameId = 53;
    app.Room().SetNotifyFileId(8);
    ASSERT_NE(MakeWindow(), nullptr);
  }
  void TearDown() override {
    // The side bars belong to this derived fixture and are destroyed before the app in its base,
    // so the app's pointer to them is dropped first.
    app.sideBars = nullptr;
    HallTest::TearDown();
  }
  // Runs one download against the server and waits (bounded) for its job to come back.
  void Download(HttpTestServer& server) {
    // The server's port differs from run to run, so the address is written into the room record
    // just before the start.
    app.Room().SetText(148, 64, "127.0.0.1:" + std::to_string(server.port()));
    app.GetFrameWnd()->StartNoticeDownload();
    ASSERT_TRUE(app.GetFrameWnd()->NoticeDownloadRunning());
    // At most 1000 turns of up to 10 ms, about ten seconds. Messages are dispatched in between
    // because the finished job is handled on this thread.
    for (int i = 0; i < 1000 && app.GetFrameWnd()->NoticeDownloadRunning(); ++i)
      plat::WaitAndDispatch(10);
    ASSERT_FALSE(app.GetFrameWnd()->NoticeDownloadRunning());
  }
  std::vector<std::string> Notices() {
    std::vector<std::string> out;
    for (const auto& c : bars.commands)
      if (c.code == kCmdShowNotice) out.push_back(c.text);
    return out;
  }
  std::string LocalFile() { return app.GetTempDir() + "8_53.txt"; }
  LinkedSideBars bars;
};

TEST_F(Notice, MarkedBodiesAreShownWholeAndTheirFileGoes) {
  // The marker matches in either case, and a shown text keeps it. The last body is shorter than
  // the marker itself, so the comparison has to stop at its end.
  const struct {
    std::string body;
    HttpReply::Mode mode;
    bool shown;
  } cases[] = {
      {"<notify>今晚八点比赛", HttpReply::Mode::kWhole, true},
      {"<NOTIFY>capitals", HttpReply::Mode::kWhole, true},
      {"<notify>one byte first", HttpReply::Mode::kFirstByteAlone, true},
      {"<notice>other marker", HttpReply::Mode::kWhole, false},
      {"<notif", HttpReply::Mode::kWhole, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // Commands pile up in the side bars, so an earlier notice would otherwise count for this case.
    bars.commands.clear();
    HttpReply reply;
    reply.body = c.body;
    reply.mode = c.mode;
    HttpTestServer server(reply);
    ASSERT_TRUE(server.ok());
    Download(server);
    ASSERT_TRUE(server.WaitForRequests(1, 2000));
    EXPECT_EQ(server.Targets().at(0), "//notify/game/53.txt");
    EXPECT_EQ(Notices(), c.shown ? std::vector<std::string>{c.body} : std::vector<std::string>{});
    // The local file is gone after refused bodies as well as after shown ones.
    EXPECT_FALSE(plat::PathExists(LocalFile()));
  }
}

TEST_F(Notice, FailuresAndOversizeBodiesShowNothingAndLeaveTheFileAsItWas) {
  const std::string old = "<notify>old";
  ASSERT_TRUE(plat::WriteFileBytes(LocalFile(), old.data(), old.size()));
  HttpReply notFound;
  notFound.status = 404;
  // This body carries a valid marker, so only the status 404 can keep it from being shown.
  notFound.body = "<notify>missing";
  HttpReply huge;
  // The marker's 8 bytes come on top of a full cap, which puts the body 8 bytes over.
  huge.body = "<notify>" + std::string(CGameFrameWnd::kNoticeBodyCap, 'x');
  HttpReply cut;
  cut.body = "<notify>" + std::string(1000, 'y');
  cut.mode = HttpReply::Mode::kCloseEarly;
  // The connection closes after 100 of the body's 1008 bytes, though the marker has already
  // arrived by then.
  cut.closeAfter = 100;
  for (const HttpReply& r : {notFound, huge, cut}) {
    HttpTestServer server(r);
    ASSERT_TRUE(server.ok());
    Download(server);
    EXPECT_TRUE(Notices().empty());
    std::string kept;
    ASSERT_EQ(plat::ReadFileBytes(LocalFile(), kept), plat::FileStatus::kOk);
    EXPECT_EQ(kept, old);
  }
}

TEST_F(Notice, OneDownloadAtATimeAndAWindowGoneMidwayCancelsAndJoins) {
  HttpReply stall;
  stall.mode = HttpReply::Mode::kStall;
  HttpTestServer server(stall);
  ASSERT_TRUE(server.ok());
  app.Room().SetText(148, 64, "127.0.0.1:" + std::to_string(server.port()));
  app.GetFrameWnd()->StartNoticeDownload();
  // Waiting for the first request makes sure that the transfer is under way before the second
  // start is tried.
  ASSERT_TRUE(server.WaitForRequests(1, 3000));
  app.GetFrameWnd()->StartNoticeDownload();  // skipped: one runs
  // Gives a second transfer, if one had started, time to reach the server and be counted.
  plat::SleepMs(100);
  EXPECT_EQ(server.Targets().size(), 1u);
  app.SetFrameWnd(nullptr);  // cancels the transfer and joins the thread
  // Runs whatever is still queued for this thread, so a late result of the cancelled download
  // would show up as a notice.
  plat::DispatchReady();
  EXPECT_TRUE(Notices().empty());
}

}  // namespace
}  // namespace fwtest
