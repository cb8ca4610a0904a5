// Stopping the server: a stop asked before its loop runs is kept (a SIGTERM can come right after
// the port opened, before the loop's thread has started), and the program ends on SIGTERM at
// once, whenever it comes after its LISTEN line. Every wait is bounded.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "platform/process.h"
#include "qdzv_test_paths.h"
#include "server/server.h"
#include "tests/temp_dir.h"

namespace {

TEST(ServerStop, AStopBeforeTheLoopRunsEndsTheLoopOnceItStarts) {
  server::ServerConfig config;
  config.listen = "127.0.0.1";
  config.port = 0;
  server::Server s(config);
  ASSERT_TRUE(s.Open());
  s.Stop();
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  std::thread loop([&] {
    s.Run();
    ended.set_value();
  });
  const bool stopped = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The loop runs by now: this stop reaches it, so the thread can be joined either way.
  if (!stopped) s.Stop();
  loop.join();
  EXPECT_TRUE(stopped) << "the stop asked before the loop ran was lost";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ServerStop, TheProgramEndsOnASigtermRightAfterItsListenLine) {
  qdzvtest::TempDir dir;
  const std::string ini = dir.File("server.ini");
  std::ofstream(ini) << "[Server]\nListen=127.0.0.1\n";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const std::string out = dir.File("server" + std::to_string(run) + ".out");
    plat::SpawnOptions options;
    options.workingDir = dir.path();
    options.stdoutPath = out;
    int error = 0;
    auto child = plat::StartProgram(QDZV_SERVER_PROGRAM, {"--config", ini, "--port", "0"},
                                    options, &error);
    ASSERT_NE(child, nullptr) << "errno " << error;
    // The signal as soon as the line is there (checked every millisecond, at most 20 s).
    bool listening = false;
    for (int i = 0; i < 20000 && !listening && child->Running(); ++i) {
      listening = ReadAll(out).rfind("LISTEN ", 0) == 0;
      if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(listening) << "no LISTEN line";
    child->Terminate();
    const auto status = child->Wait(10000);
    if (!status) {
      child->Kill();
      child->Wait(5000);
    }
    ASSERT_TRUE(status.has_value()) << "the server did not end within 10 s of its SIGTERM";
    EXPECT_TRUE(status->Clean());
  }
}

}  // namespace
