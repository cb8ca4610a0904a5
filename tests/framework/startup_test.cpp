// The hall's command line, the start-up's failure paths, starting the hall and the program
// again, and the standalone start.
#include <gtest/gtest.h>

#include <chrono>

#include "framework/game_app.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "tests/framework/hall_fixture.h"

namespace fwtest {
namespace {

// Records the programs the application starts and the boxes it shows, and answers the boxes.
class Doubles {
 public:
  // Both hooks are static and capture this object, so only one Doubles may be active at a time.
  // Reporting true makes the application believe the program was started, though nothing runs.
  Doubles() {
    GameApp::SetProgramStarter([this](const std::string& program, const std::vector<std::string>& args) {
      started.push_back({program, args});
      return true;
    });
    plat::SetHeadlessMsgBoxAnswerer([this](const plat::MsgBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }
  // Takes the hooks out again, so that neither can call into a destroyed object.
  ~Doubles() {
    GameApp::SetProgramStarter(nullptr);
    plat::SetHeadlessMsgBoxAnswerer(nullptr);
  }
  struct Start {
    std::string program;
    std::vector<std::string> args;
  };
  std::vector<Start> started;
  std::vector<std::string> boxes;
  // The default declines, so a question that a test did not expect starts nothing.
  plat::MsgBoxAnswer answer = plat::MsgBoxAnswer::No;
};

constexpr const char* kHallQuestion = "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(ruziv2.0)";

TEST(CommandLine, FieldsAreTakenAsTheHallWritesThem) {
  ScratchFolders folders;
  // The fields in order are game, host, room list key, hall window, one not checked here, user,
  // table, chair, look-on, relaunched, name, port, options, configurations and extension flags.
  // Numbers stop at the first other character: "42abc" is 42, and a port of "x" is 0, which gives
  // the default 31353. The host of 34 characters is cut to 31.
  struct Case {
    const char* line;
    int32_t game, user, table, chair, port, relaunched;
    const char* host;
    const char* name;
    uint32_t options, configs, ext;
  } cases[] = {
      // Exactly nine fields: no relaunch flag, no name, the default port, no room values.
      {"5|srv|20|77|0|42|7|1|0", 5, 42, 7, 1, 31353, 0, "srv", "", 0, 0, 0},
      // Quoted twelve fields; port 0 is the default port.
      {"\"5|srv|20|77|0|42|7|1|0|0|三人牌局|0\"", 5, 42, 7, 1, 31353, 0, "srv", "三人牌局", 0, 0, 0},
      {"5|srv|20|77|0|42|7|1|0|1|n|x", 5, 42, 7, 1, 31353, 1, "srv", "n", 0, 0, 0},
      {"5|srv|20|77|0|42|7|1|0|1|n|4000|16388|64|131072", 5, 42, 7, 1, 4000, 1, "srv", "n", 16388,
       64, 131072},
      // A quote without its pair goes alone.
      {"\"5|srv|20|77|0|42|7|1|0|0|n|4001", 5, 42, 7, 1, 4001, 0, "srv", "n", 0, 0, 0},
      // Fields beyond the fifteenth are ignored; numbers read as atoi.
      {"5x|srv|20|77|0|42abc|7|1|0|0|n|0|1|2|3|9|9", 5, 42, 7, 1, 31353, 0, "srv", "n", 1, 2, 3},
      // Texts are cut to their fields.
      {"5|0123456789012345678901234567890123|20|77|0|42|7|1|0", 5, 42, 7, 1, 31353, 0,
       "0123456789012345678901234567890", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A new application for each line, so no field can be left over from the one before.
    TestApp app;
    app.SetProcessCommandLine(c.line);
    ASSERT_EQ(app.ParseCommandLine(), 1) << c.line;
    EXPECT_EQ(app.GetGameId(), c.game) << c.line;
    EXPECT_EQ(app.GetUserId(), c.user) << c.line;
    EXPECT_EQ(app.GetTableNo(), c.table) << c.line;
    EXPECT_EQ(app.GetChairNo(), c.chair) << c.line;
    EXPECT_EQ(app.GetServerPort(), c.port) << c.line;
    EXPECT_EQ(app.IsRelaunched(), c.relaunched) << c.line;
    EXPECT_EQ(app.GetServerHost(), c.host) << c.line;
    EXPECT_EQ(app.GetGameDisplayName(), c.name) << c.line;
    EXPECT_EQ(app.GetHallWnd(), 77u) << c.line;
    EXPECT_EQ(app.GetRoomListKey(), 20) << c.line;
    EXPECT_EQ(app.GetRoomOptions(), c.options) << c.line;
    EXPECT_EQ(app.GetRoomConfigs(), c.configs) << c.line;
    EXPECT_EQ(app.GetRoomExtFlags(), c.ext) << c.line;
  }
}

TEST(CommandLine, NotAHallCommandLineAsksToStartTheHall) {
  ScratchFolders folders;
  // The last line has eight fields, one fewer than the nine that are needed.
  for (const char* line : {"", "replay.qdr", "\"", "5|srv|20|77|0|42|7|1"}) {
    for (auto answer : {plat::MsgBoxAnswer::No, plat::MsgBoxAnswer::Yes}) {
      // Declared before the application, so the hooks are still in place while the application is
      // destroyed.
      Doubles d;
      d.answer = answer;
      TestApp app;
      app.SetProcessCommandLine(line);
      EXPECT_EQ(app.ParseCommandLine(), 0) << line;
      ASSERT_EQ(d.boxes.size(), 1u) << line;
      EXPECT_EQ(d.boxes[0], kHallQuestion);
      if (answer == plat::MsgBoxAnswer::Yes) {
        // The hall program of the platform ini's [SYSTEM] ExePath, with no arguments.
        ASSERT_EQ(d.started.size(), 1u) << line;
        EXPECT_EQ(d.started[0].program, folders.platform.File("hall.exe"));
        EXPECT_TRUE(d.started[0].args.empty());
      } else {
        EXPECT_TRUE(d.started.empty()) << line;
      }
    }
  }
}

TEST(CommandLine, StandaloneTakesNoCommandLineAndNeedsNoHallOrServer) {
  ScratchFolders folders;
  Doubles d;
  {
    TestApp app;
    // Replay mode has to be set before InitInstance; it makes the application standalone, so the
    // single file name is not refused as a bad hall command line.
    app.SetReplayMode(1);
    EXPECT_EQ(app.IsStandalone(), 1);
    app.SetProcessCommandLine("replay.qdr");
    EXPECT_EQ(app.InitInstance(), 1);
    // With no hall to talk to, each of these calls comes back with 0 or an empty text.
    EXPECT_EQ(app.NotifyHallLeave(0), 0);
    EXPECT_EQ(app.SendUrlToHall("http://a/", 1), 0);
    EXPECT_EQ(app.RequestHallSign(), "");
    EXPECT_EQ(app.PostToHall(kMsgChangeClothing, 42, 0), 0);
    app.ExitInstance();
  }
  // Checked after the application is gone, so a box or a start during its destruction would be
  // found too.
  EXPECT_TRUE(d.boxes.empty());
  EXPECT_TRUE(d.started.empty());
}

// The frame window stops the comm thread when it goes, before the application's exit: the wait
// overlay, which watches the thread's dialog, must not outlive it.
TEST(CommandLine, TheCommThreadMayStopBeforeTheExit) {
  ScratchFolders folders;
  Doubles d;
  TestApp app;
  app.SetReplayMode(1);
  app.SetProcessCommandLine("replay.qdr");
  ASSERT_EQ(app.InitInstance(), 1);
  // ExitInstance below then has to work with GetCommThread giving nullptr.
  app.StopCommThread();
  EXPECT_EQ(GetCommThread(), nullptr);
  app.ExitInstance();
}

TEST(Relaunch, CarriesTheFieldsAsAHallCommandLineThatParsesBack) {
  ScratchFolders folders;
  Doubles d;
  TestApp app;
  // Look-on is 1 and relaunched 0 here. The new command line turns them into 0 and 1 and keeps the
  // other fields, and the running application's own values change with it.
  app.SetProcessCommandLine("\"5|srv|20|77|9|42|7|1|1|0|三人牌局|4000|16388|64|131072\"");
  ASSERT_EQ(app.ParseCommandLine(), 1);
  EXPECT_EQ(app.Relaunch(), 1);
  ASSERT_EQ(d.started.size(), 1u);
  EXPECT_EQ(d.started[0].program, plat::SelfExecutablePath());
  ASSERT_EQ(d.started[0].args.size(), 1u);
  EXPECT_EQ(d.started[0].args[0], "\"5|srv|20|77|9|42|7|1|0|1|三人牌局|4000|16388|64|131072\"");
  EXPECT_EQ(app.IsRelaunched(), 1);
  EXPECT_EQ(app.IsLookOn(), 0);

  // A second application reads the argument back, quotes included, which ties the writer and the
  // parser to the same format.
  TestApp again;
  again.SetProcessCommandLine(d.started[0].args[0]);
  ASSERT_EQ(again.ParseCommandLine(), 1);
  EXPECT_EQ(again.GetServerPort(), 4000);
  EXPECT_EQ(again.IsRelaunched(), 1);
  EXPECT_EQ(again.GetRoomExtFlags(), 131072u);

  // With arguments of its own: the whole command line stays within 1023 bytes.
  EXPECT_EQ(app.RelaunchWithArgs(std::string(2000, 'a').c_str()), 1);
  ASSERT_EQ(d.started.size(), 2u);
  // The limit covers the program path, one separator and the argument. With a path of 22 bytes,
  // 1000 of the 2000 characters would remain.
  EXPECT_EQ(d.started[1].args.at(0).size() + plat::SelfExecutablePath().size() + 1, 1023u);
}

class StartupTest : public HallTest {};

TEST(Relaunch, RestartOnExitRelaunchesAtTheEndWithoutTellingTheHall) {
  ScratchFolders folders;
  qdzvtest::TempDir scratch{"qdzv-restart"};
  hall::FakeHall fake(scratch.File("link"));
  ASSERT_TRUE(fake.Start());
  Doubles d;
  {
    TestApp app;
    // The fake hall's window goes into the hall window field, so the application finds a living
    // hall and could tell it about leaving.
    app.SetProcessCommandLine("5|srv|20|" + std::to_string(fake.Window()) + "|0|42|7|1|1");
    ASSERT_EQ(app.ParseCommandLine(), 1);
    ASSERT_EQ(app.OpenHallLink(scratch.File("link")), 1);
    ASSERT_EQ(app.HallWindowExists(), 1);
    app.SetRestartOnExit(1);
    // With the restart set, this returns 0 and sends nothing. The program is not started here
    // either, but only when the application is destroyed at the end of the block.
    EXPECT_EQ(app.NotifyHallLeave(0), 0);
    EXPECT_TRUE(d.started.empty());
  }
  ASSERT_EQ(d.started.size(), 1u);
  const std::string& line = d.started[0].args.at(0);
  EXPECT_NE(line.find("|7|1|0|1|"), std::string::npos) << line;  // look-on 0, relaunched 1
  // The hall may have received other messages, but none that carries a data record.
  for (const auto& m : fake.Received()) EXPECT_FALSE(m.copyData) << m.kind;
}

// The start-up's failures: a text shown for a while, then the leave record with window 0.
TEST_F(StartupTest, ConnectAndVersionFailuresShowTheirTextThenTellTheHall) {
  // The failure texts appear in this thread's dialog, which the loop reads, so it must run before
  // the first attempt.
  ASSERT_EQ(app.StartCommThread(), 1);
  struct Case {
    const char* what;
    bool proxy;
    bool versionAnswer;
    std::vector<int32_t> version;
    const char* text;
    int minMs;
    int32_t major, minor;
  } cases[] = {
      {"server refuses", false, false, {}, "无法连接游戏服务器，请稍后再试。", 2000, 0, 0},
      {"proxy refuses", true, false, {}, "无法连接代理服务器【127.0.0.1】，请检查设置是否正确。", 2000,
       0, 0},
      {"old program", false, true, {15, 0}, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 3000,
       15, 0},
  };
  const int closedPort = 1;  // nobody listens there
  for (const auto& c : cases) {
    // The proxy settings are written in each round, so the proxy of the second case does not stay
    // on for the third.
    plat::WriteIniString("PROXY", "Need", c.proxy ? "1" : "0", app.GetHallIniPath());
    plat::WriteIniString("PROXY", "Host", "127.0.0.1", app.GetHallIniPath());
    plat::WriteIniString("PROXY", "Port", std::to_string(closedPort), app.GetHallIniPath());
    app.CommandLine().serverHost = "127.0.0.1";
    // Only the version case gets the peer's real port. It has to connect first in order to fail at
    // the version check.
    app.CommandLine().serverPort = c.versionAnswer ? peer.Port() : closedPort;
    if (c.versionAnswer) Script(kReqVersionCheck, kReplyOk, Words({c.version[0], c.version[1]}));
    // Clears the version noted by an earlier case, since the leave record carries it.
    app.SetRequiredVersion(0, 0);
    // Records add up over the cases, so each case expects exactly one more than before.
    size_t before = HallCopyData(kLeave).size();
    // Taken from the steady clock, which changes to the system time do not affect.
    // ConnectGameServer returns only after the text has been shown, so the time has a lower bound:
    // 2000 ms for a failed connection and 3000 ms for an old program.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app.ConnectGameServer(), 0) << c.what;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, c.minMs) << c.what;
    EXPECT_EQ(GetCommThread()->Dialog().Snapshot().text, c.text) << c.what;
    // The record reaches the hall over the link, so the test waits for it up to 3000 ms.
    auto leave = hall->WaitFor(plat::link::kCopyData, 3000, kLeave);
    ASSERT_TRUE(leave.has_value()) << c.what;
    EXPECT_EQ(HallCopyData(kLeave).size(), before + 1);
    auto r = DecodeRecord<LeaveRecord>(leave->bytes.data(), leave->bytes.size());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->ClientWindow(), 0u);
    EXPECT_EQ(leave->wParam, 0u);
    EXPECT_EQ(r->UserId(), kOwnUser);
    // Only the version case has numbers to report, 15 and 0; a failed connection leaves both at 0.
    EXPECT_EQ(r->RequiredMajor(), c.major) << c.what;
    EXPECT_EQ(r->RequiredMinor(), c.minor) << c.what;
    // The version case is connected by now, so each round ends by closing.
    app.connect.Close();
  }
  app.StopCommThread();
}

}  // namespace
}  // namespace fwtest
