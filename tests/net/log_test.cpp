/*
 * Checks the text log by reading back the files it writes. The fixture points the program folder
 * at a scratch directory and replaces the clock, so file names and time stamps are fixed. The log
 * keeps its state outside the fixture, which is why each test calls NbxLogInit first and the
 * teardown closes the log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/nbx_log.h"
#include "net/nbx_util.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace {

// Logs into a program folder of its own, on a manual clock, and removes it afterwards.
class NbxLogTest : public ::testing::Test {
 protected:
  // The folder must be redirected before a test writes its first line. FileOf joins plain strings,
  // so dir_ needs its closing slash.
  void SetUp() override {
    name_ = "NbxLogTest_";
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path() + "/";
    plat::OverrideExeDirectory(dir_);
  }
  // Closes the log while the scratch folder still exists; the folder goes later, when the members
  // are destroyed.
  void TearDown() override {
    NbxLogClose();
    plat::OverrideExeDirectory("");
  }

  std::string FileOf(const char* date) { return dir_ + name_ + date + ".log"; }
  // Binary mode keeps the CR LF pairs visible. A missing file reads as an empty string, which
  // FlagBits relies on.
  std::string Read(const char* date) {
    std::ifstream in(FileOf(date), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool Exists(const char* date) { return std::filesystem::exists(FileOf(date)); }

  // Declared before scoped_, which holds on to it, so it is also destroyed after it.
  plat::ManualClock clock_;
  plat::ScopedClock scoped_{clock_};
  std::string name_;
  qdzvtest::TempDir scratch_{"nbx_log"};
  std::string dir_;
};

TEST_F(NbxLogTest, LinesEitherSideOfMidnightGoToTwoFiles) {
  NbxLogInit(name_.c_str(), 0xA001D);
  clock_.SetLocal(2026, 3, 27, 23, 59, 59, 900);
  NbxLogPrintf("before %d", 1);
  // 200 ms after 23:59:59.900 is 00:00:00.100 on the next day.
  clock_.Advance(200);
  NbxLogPrintf("after %s", "midnight");
  EXPECT_EQ(Read("20260327"), "2026/03/27  23:59:59  before 1\r\n");
  EXPECT_EQ(Read("20260328"), "2026/03/28  00:00:00  after midnight\r\n");
}

TEST_F(NbxLogTest, LongTextIsCutAt3999Characters) {
  NbxLogInit(name_.c_str(), 0);
  clock_.SetLocal(2026, 1, 2, 3, 4, 5);
  std::string text(5000, 'x');
  // Index 3998 is the 3999th character, so the y must be the last one kept and a cut one off would
  // show.
  text[3998] = 'y';
  NbxLogPrintf("%s", text.c_str());
  std::string expected = "2026/01/02  03:04:05  " + text.substr(0, 3999) + "\r\n";
  EXPECT_EQ(Read("20260102"), expected);
}

TEST_F(NbxLogTest, FlagBits) {
  // The rows show 0x80000 turning the file on and 0x8 ending each entry with CR LF; 0x1D contains
  // 0x8 but not 0x80000.
  struct Case {
    uint32_t flags;
    bool file;
    const char* contents;  // two entries "a" and "b"
  } cases[] = {
      {0, true, "2026/05/06  07:08:09  a\r\n2026/05/06  07:08:09  b\r\n"},  // defaults kept
      {0x80008, true, "2026/05/06  07:08:09  a\r\n2026/05/06  07:08:09  b\r\n"},
      {0x80000, true, "2026/05/06  07:08:09  a2026/05/06  07:08:09  b"},  // one running line
      {0x8, false, ""},
      {0x1D, false, ""},
  };
  clock_.SetLocal(2026, 5, 6, 7, 8, 9);
  for (const Case& c : cases) {
    NbxLogClose();
    // Entries are appended, so lines from the previous case would otherwise remain.
    std::remove(FileOf("20260506").c_str());
    NbxLogInit(name_.c_str(), c.flags);
    NbxLogWrite("a");
    NbxLogPrintf("b");
    EXPECT_EQ(Exists("20260506"), c.file) << std::hex << c.flags;
    EXPECT_EQ(Read("20260506"), c.contents) << std::hex << c.flags;
  }
}

TEST_F(NbxLogTest, NullNameKeepsTheNameSetBefore) {
  NbxLogInit(name_.c_str(), 0);
  NbxLogInit(nullptr, 0);  // keeps the name set before
  clock_.SetLocal(2026, 7, 1, 12, 0, 0);
  NbxLogWrite("kept");
  EXPECT_EQ(Read("20260701"), "2026/07/01  12:00:00  kept\r\n");
}

TEST_F(NbxLogTest, ConcurrentWritersNeverInterleave) {
  NbxLogInit(name_.c_str(), 0);
  clock_.SetLocal(2026, 8, 9, 10, 11, 12);
  constexpr int kThreads = 4, kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) NbxLogPrintf("thread %d line %03d %s", t, i, "tail");
    });
  for (std::thread& th : threads) th.join();

  std::istringstream in(Read("20260809"));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    // A whole prefix and a whole tail on each line, with 400 lines in total, rule out mixed or
    // lost entries. The order of the threads is left open.
    ASSERT_EQ(line.rfind("2026/08/09  10:11:12  thread ", 0), 0u) << line;
    ASSERT_EQ(line.substr(line.size() - 5), "tail\r") << line;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
