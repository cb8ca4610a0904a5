// The three programs together: the local server on a port of its choosing, the local hall with
// one seat, and the client the hall starts (headless). The client connects, enters its table
// (the robots' arrivals fill the other two chairs), shows its frame and announces it; a SIGTERM
// to the hall asks it to close, and it leaves the table and the server, with one normal leave
// record to the hall and exit code 0.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_dir.h"
#include "qdzv_test_paths.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A child with its standard output in a file; killed at the end if still running.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& outFile) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit code once it ended within `timeout`, else -1.
  int Wait(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

size_t Count(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  size_t n = 0;
  for (const auto& l : lines) {
    bool all = true;
    for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
    if (all) ++n;
  }
  return n;
}

// Waits (bounded) until the file holds a line with every part.
bool WaitForLine(const std::string& path, const std::vector<std::string>& parts,
                 std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (Count(Lines(ReadAll(path)), parts) > 0) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(Smoke, TheHallStartsTheClientWhichConnectsShowsItsFrameAndLeavesOnSigterm) {
  qdzvtest::TempDir dir{"qdzv-smoke"};
  ASSERT_TRUE(dir.ok());
  const std::string serverOut = dir.File("server.out");
  const std::string serverJournal = dir.File("server.journal");
  dir.Put("server.ini", "[Server]\nJournal=" + serverJournal + "\n");
  Child server({QDZV_SERVER_PROGRAM, "--config", dir.File("server.ini"), "--port", "0"}, serverOut);
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForLine(serverOut, {"LISTEN "}, 10s));
  const std::string port = Lines(ReadAll(serverOut)).at(0).substr(7);

  dir.Put("platform/local-platform.ini",
          "[Hall]\nClientPath=" QDZV_CLIENT_PROGRAM "\nServerHost=127.0.0.1\nServerPort=" + port +
              "\nDisplayName=Smoke\n[Room]\nId=1025\nName=Room\n"
              "[Seat.0]\nUser=1001\nTable=0\nChair=0\n"
              "[User.1001]\nName=Tester\nSilver=5000\n");
  const std::string journal = dir.File("hall.journal");
  Child hall({QDZV_HALL_PROGRAM, "--config", dir.File("platform/local-platform.ini"), "--link-dir",
              dir.File("link"), "--journal", journal},
             dir.File("hall.out"));
  ASSERT_TRUE(hall.Started());

  // The client's frame window exists and announced itself; the hall sent its start-up data.
  ASSERT_TRUE(WaitForLine(journal, {"\"event\":\"ready\""}, 30s)) << ReadAll(journal);
  // It entered its table with its own record (the hall marks the room for it): the enter
  // answer, then the two robots' arrivals.
  ASSERT_TRUE(WaitForLine(serverJournal, {"\"dir\":\"push\"", "\"id\":211011"}, 30s))
      << ReadAll(serverJournal);

  hall.Signal(SIGTERM);
  EXPECT_EQ(hall.Wait(30s), 0);
  server.Signal(SIGTERM);
  server.Wait(10s);

  const auto served = Lines(ReadAll(serverJournal));
  EXPECT_EQ(Count(served, {"\"dir\":\"req\"", "\"id\":200110", "\"len\":244"}), 1u)
      << ReadAll(serverJournal);
  EXPECT_EQ(Count(served, {"\"dir\":\"reply\"", "\"id\":200110", "\"code\":210200"}), 1u);
  EXPECT_GE(Count(served, {"\"dir\":\"push\"", "\"id\":211011"}), 2u);
  // Closing leaves the table, then the server: one request each.
  EXPECT_EQ(Count(served, {"\"dir\":\"req\"", "\"id\":201130"}), 1u) << ReadAll(serverJournal);
  EXPECT_EQ(Count(served, {"\"dir\":\"req\"", "\"id\":201125"}), 1u);

  const auto lines = Lines(ReadAll(journal));
  EXPECT_EQ(Count(lines, {"\"event\":\"leave\"", "\"kind\":\"2\""}), 1u) << ReadAll(journal);
  EXPECT_EQ(Count(lines, {"\"event\":\"leave\""}), 1u);
  EXPECT_EQ(Count(lines, {"\"event\":\"client-exit\"", "\"status\":\"exit 0\"", "\"leave\":\"2\""}),
            1u)
      << ReadAll(journal);
  EXPECT_EQ(Count(lines, {"client-killed"}), 0u);
}

}  // namespace
