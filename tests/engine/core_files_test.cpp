/*
 * Checks the engine's log files, program-folder paths, whole-file reads and writes, and directory
 * creation against a real scratch folder. The fixture points the executable directory at that
 * folder and puts a manual clock in place, so the file names and time stamps the engine produces
 * are fixed. Tests hand the engine paths converted by Program and inspect the outcome through
 * std::filesystem on the same folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch folder that stands in for the program folder, and a manual clock.
class ProgramDir : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, so no test works on a folder that
  // was not made. The one-digit month, day and time fields bring out the zero padding.
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
    plat::OverrideExeDirectory(dir_.string() + "/");
    clock_.SetLocal(2026, 3, 7, 9, 5, 4);
  }
  void TearDown() override { plat::OverrideExeDirectory(""); }
  std::string Program(const std::string& name) {
    return plat::FromLinuxPath((dir_ / name).string());
  }

  qdzvtest::TempDir scratch_{"engcore_files"};
  fs::path dir_;
  plat::ManualClock clock_;
  // Built from clock_, so it must stay declared after it; members are destroyed in reverse order,
  // so the scope ends while the clock still exists.
  plat::ScopedClock scope_{clock_};
};

TEST_F(ProgramDir, LogLinesCarryTheLocalTimeInTheirOwnLayouts) {
  // The two layouts differ only in the gap after the time: six spaces here, five in the run log.
  EXPECT_EQ(engine::EngineLogLine("hello"), "2026/03/07     09:05:04      hello\r\n");
  EXPECT_EQ(engine::RunLogLine("hello"), "2026/03/07     09:05:04     hello\r\n");
  EXPECT_EQ(engine::EngineLogFileName(), "Game20260307.log");

  engine::EngineLog("n=%d %s", 7, "x");
  clock_.SetLocal(2026, 3, 8, 0, 0, 1);  // a new day starts a new file
  engine::EngineLog("next");
  EXPECT_EQ(Slurp(dir_ / "Game20260307.log"), "2026/03/07     09:05:04      n=7 x\r\n");
  EXPECT_EQ(Slurp(dir_ / "Game20260308.log"), "2026/03/08     00:00:01      next\r\n");
}

TEST_F(ProgramDir, RunLogRestartsAtEveryStart) {
  engine::RunLog("old");
  engine::StartRunLog();
  engine::RunLog("%s", "tick");
  // The whole file is compared, so the "old" line must be gone and the start line must come first.
  EXPECT_EQ(Slurp(dir_ / "GameRun.log"),
            "2026/03/07     09:05:04     GameCore Start\r\n"
            "2026/03/07     09:05:04     tick\r\n");
}

TEST_F(ProgramDir, LongMessagesAreCutTo1023Characters) {
  const std::string longText(3000, 'q');
  engine::EngineLog("%s", longText.c_str());
  const std::string line = Slurp(dir_ / "Game20260307.log");
  // The limit covers the message alone; the time stamp and the line end come on top of the 1023
  // characters.
  EXPECT_EQ(line, "2026/03/07     09:05:04      " + std::string(1023, 'q') + "\r\n");
}

TEST_F(ProgramDir, ModulePathsJoinTheProgramFolder) {
  const std::string moduleDir = engine::GetModuleDir();
  ASSERT_FALSE(moduleDir.empty());
  EXPECT_EQ(moduleDir.back(), '\\');
  EXPECT_EQ(engine::GetModulePath("a.ini"), moduleDir + "a.ini");
  EXPECT_FALSE(engine::ModuleFileExists("a.ini"));
  std::ofstream(dir_ / "a.ini") << "x";
  EXPECT_TRUE(engine::ModuleFileExists("a.ini"));
  EXPECT_TRUE(engine::ModuleFileExists("A.INI"));  // existing names are found whatever the case
}

TEST_F(ProgramDir, WholeFilesRoundTripWithATrailingZero) {
  const std::string path = Program("data.bin");
  const uint8_t bytes[] = {1, 0, 2, 0xFF};
  EXPECT_EQ(engine::WriteWholeFile(path, bytes, sizeof bytes), 1);
  // Starts at a wrong value, so the check for 4 shows that the read stored the size.
  uint32_t size = 99;
  auto data = engine::ReadWholeFile(path, &size);
  ASSERT_TRUE(data);
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(data.get(), bytes, 4), 0);
  // The buffer is one byte longer than the reported size, and that extra byte is zero.
  EXPECT_EQ(data[4], 0);

  // Writing nothing over the four-byte file must empty it, not leave the old bytes.
  EXPECT_EQ(engine::WriteWholeFile(path, nullptr, 0), 1);
  data = engine::ReadWholeFile(path, &size);
  ASSERT_TRUE(data);  // an empty file gives one zero byte
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(data[0], 0);
}

TEST_F(ProgramDir, FailedReadsGiveNullAndLogTheMissingFile) {
  uint32_t size = 5;
  EXPECT_EQ(engine::ReadWholeFile("", &size), nullptr);
  EXPECT_EQ(engine::ReadWholeFile(Program("none.bin"), &size), nullptr);
  EXPECT_EQ(size, 0u);
  fs::create_directories(dir_ / "folder");
  // A folder exists under this name but has no file content to give, so the answer is null too.
  EXPECT_EQ(engine::ReadWholeFile(Program("folder"), &size), nullptr);
  const std::string log = Slurp(dir_ / "Game20260307.log");
  EXPECT_NE(log.find("none.bin 打开失败!"), std::string::npos);
  // Writing does not create parent folders; it answers 0.
  EXPECT_EQ(engine::WriteWholeFile(Program("no\\such\\dir\\f.bin"), "x", 1), 0);
}

std::string g_box;
void CatchBox(const std::string& text, const std::string&) {
  g_box = text;
}

TEST_F(ProgramDir, DirectoryTreeChecksAndMakesEachFolderAfterTheFirst) {
  fs::create_directories(dir_ / "a");
  // The doubled separator after "a" must count as one, not as a folder with an empty name.
  const std::string tree = Program("a\\\\b\\c");
  // With 0 the call only checks and leaves the disk alone; with 1 it makes the folders that are
  // absent.
  EXPECT_EQ(engine::CreateDirectoryTree(tree, 0), 0);
  EXPECT_FALSE(fs::exists(dir_ / "a" / "b"));
  EXPECT_EQ(engine::CreateDirectoryTree(tree, 1), 1);
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "c"));
  EXPECT_EQ(engine::CreateDirectoryTree(tree + "\\", 0), 1);

  // A character whose trail byte is 0x5C, right before a separator, stays one folder name.
  const std::string gbk = plat::FromLinuxPath(dir_.string() + "/") + "\x81\x5C\\x";
  // The path ends in the bytes 81 5C 5C 78: the first 5C belongs to the character, the second one
  // separates it from "x".
  EXPECT_EQ(engine::CreateDirectoryTree(gbk, 1), 1);
  EXPECT_TRUE(fs::is_directory(plat::ToLinuxPath(gbk)));

  // Paths with no inner separator check nothing.
  EXPECT_EQ(engine::CreateDirectoryTree("nothing", 0), 1);
  EXPECT_EQ(engine::CreateDirectoryTree("nothing\\", 0), 1);

  // A folder that cannot be made (a file is in the way) fails with a box.
  std::ofstream(dir_ / "file") << "x";
  engine::SetMessageBoxSink(CatchBox);
  g_box.clear();
  const std::string blocked = Program("file\\sub");
  EXPECT_EQ(engine::CreateDirectoryTree(blocked, 1), 0);
  // The sink is global, so it is taken out before the next test can reach it.
  engine::SetMessageBoxSink(nullptr);
  EXPECT_EQ(g_box, "Build   Directory" + blocked + "   Fail!");
}

}  // namespace
