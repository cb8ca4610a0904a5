/*
 * Checks the file layer that takes program paths, with backslashes and GBK names, and works on a
 * Linux disk with slashes and UTF-8 names. Each test that touches files builds them in its own
 * TempDir, reaches them through dir.program() and looks at the result through dir.path(), dir.Get
 * or the standard library. ToLinuxPath and its case-blind lookup come first, since the later read,
 * write, list and create tests rely on the same mapping. Files are often put under one spelling
 * and opened under another, so those tests fail too if the lookup breaks.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/temp_dir.h"

namespace plat {
namespace {

using qdzvtest::TempDir;

// "头像" as it is named on disk (UTF-8) and in the program (GBK).
const std::string kPortraitUtf8 = "\xE5\xA4\xB4\xE5\x83\x8F";
// Has to reach the program as GBK bytes, which depends on how this source is stored and compiled.
// As UTF-8 it would equal kPortraitUtf8, and the conversion checks would compare a name with
// itself.
const std::string kPortraitGbk = "头像";

TEST(FsPath, MapsProgramPathsOntoExistingEntriesWhateverTheirCase) {
  TempDir dir;
  dir.Put("Skins/Skin.INI", "x");
  dir.Put(kPortraitUtf8 + "/A.txt", "y");
  const std::string root = dir.program();  // "\tmp\qdzv-plat-XXXX\"
  const std::string rootLinux = dir.path();

  struct Case {
    std::string path;
    std::string expected;
  };
  // A name found on disk takes the disk's spelling and one not found keeps its own: SKINS\new.ini
  // gives Skins/new.ini. A drive prefix is dropped, doubled backslashes count as one and a
  // trailing one survives as a slash. The byte 0xFF cannot start a GBK character, so that whole
  // path comes back empty.
  const Case cases[] = {
      {root + "skins\\skin.ini", rootLinux + "/Skins/Skin.INI"},
      {root + "SKINS\\new.ini", rootLinux + "/Skins/new.ini"},
      {root + "Skins\\\\Skin.ini", rootLinux + "/Skins/Skin.INI"},
      {root + "skins/skin.ini", rootLinux + "/Skins/Skin.INI"},
      {root + "skins\\", rootLinux + "/Skins/"},
      {"C:" + root + "skins\\skin.ini", rootLinux + "/Skins/Skin.INI"},
      {root + kPortraitGbk + "\\a.TXT", rootLinux + "/" + kPortraitUtf8 + "/A.txt"},
      // Below a missing folder nothing is looked up; the names stay as written.
      {root + "missing\\SKINS\\x", rootLinux + "/missing/SKINS/x"},
      {"", ""},
      {root + "bad\xFF", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToLinuxPath(c.path), c.expected) << c.path;
  }
  EXPECT_EQ(FromLinuxPath(rootLinux + "/" + kPortraitUtf8), root + kPortraitGbk);
}

TEST(FsPath, ExactNameWinsOverOtherCases) {
  TempDir dir;
  // Needs a case-sensitive file system, otherwise both Puts would reach the same file. For
  // Data.ini the winner is DATA.ini, because 'A' (0x41) sorts before 'a' (0x61).
  dir.Put("data.ini", "lower");
  dir.Put("DATA.ini", "upper");
  EXPECT_EQ(ToLinuxPath(dir.program() + "DATA.ini"), dir.path() + "/DATA.ini");
  EXPECT_EQ(ToLinuxPath(dir.program() + "data.ini"), dir.path() + "/data.ini");
  // No exact match: the smallest candidate, whatever order the folder lists them in.
  EXPECT_EQ(ToLinuxPath(dir.program() + "Data.ini"), dir.path() + "/DATA.ini");
}

TEST(FsPath, ExeDirectoryEndsWithBackslashAndCanBeOverridden) {
  std::string dirPath = GetExeDirectory();
  ASSERT_FALSE(dirPath.empty());
  EXPECT_EQ(dirPath.back(), '\\');
  EXPECT_TRUE(IsDirectory(dirPath));
  std::string exe = GetExePath();
  // The executable's path must start with the folder, so that substr below leaves just the file
  // name.
  EXPECT_EQ(exe.compare(0, dirPath.size(), dirPath), 0);
  EXPECT_TRUE(PathExists(exe));

  TempDir dir;
  // The override is given in Linux form without a closing slash, yet the getter returns program
  // form with the closing backslash.
  OverrideExeDirectory(dir.path());
  EXPECT_EQ(GetExeDirectory(), dir.program());
  EXPECT_EQ(GetExePath(), dir.program() + exe.substr(dirPath.size()));
  // The override stays in force after the call that sets it, so it has to be undone before later
  // code asks for the folder again.
  OverrideExeDirectory("");
  EXPECT_EQ(GetExeDirectory(), dirPath);

  std::string temp = GetTempDirectory();
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(IsDirectory(temp));
}

TEST(FsListing, NamesComeBackInGbkFilteredAndSorted) {
  TempDir dir;
  dir.Put("b.QJR", "12");
  dir.Put("a.qjr", "1");
  dir.Put("readme", "");
  dir.Put(kPortraitUtf8 + ".qjr", "123");
  dir.Put("sub/x", "");
  dir.Put("bad\xFF.qjr", "");  // not UTF-8: cannot be named in GBK

  std::vector<DirEntry> all;
  ASSERT_TRUE(ListDirectory(dir.program(), "*.*", all));
  std::vector<std::string> names;
  for (const DirEntry& e : all) names.push_back(e.name);
  // The order is by byte value, which puts GBK names after ASCII ones. The undecodable name is
  // skipped without failing the call, and sub/x is absent because subfolders are not entered.
  EXPECT_EQ(names,
            (std::vector<std::string>{"a.qjr", "b.QJR", "readme", "sub", kPortraitGbk + ".qjr"}));
  EXPECT_TRUE(all[3].isDirectory);
  EXPECT_EQ(all[4].size, 3u);

  std::vector<DirEntry> packs;
  ASSERT_TRUE(ListDirectory(dir.program(), "*.qjr", packs));
  EXPECT_EQ(packs.size(), 3u);
  // packs still holds three entries here, so finding it empty afterwards shows that a failed
  // listing clears the output.
  EXPECT_FALSE(ListDirectory(dir.program() + "none", "*", packs));
  EXPECT_TRUE(packs.empty());
}

TEST(FsListing, WildcardMatchesLikeWindows) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A dot before a final star is optional, so *.* takes nodot and name.* takes name, but *.ini
  // still wants its dot. The question mark stands for one whole character, even a two-byte GBK
  // one, and never for nothing.
  const Case cases[] = {
      {"*", "anything", true},     {"*.*", "nodot", true},
      {"*.qjr", "PACK.QJR", true}, {"*.qjr", "pack.qjr.bak", false},
      {"a?c", "abc", true},        {"a?c", "ac", false},
      {"?.pps", "图.pps", true},   {"game*.log", "Game20261219.log", true},
      {"name.*", "name", true},    {"*.ini", "ini", false},
      {"*b*", "abc", true},        {"x", "X", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(FsTree, MakesMissingLevelsBelowExistingOnesInAnyCase) {
  TempDir dir;
  dir.Put("Data/keep", "");
  // DATA resolves to the existing Data, so a, b and c are made inside it and no second folder
  // appears beside it.
  EXPECT_TRUE(MakeDirectoryTree(dir.program() + "DATA\\a\\b\\c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/Data/a/b/c"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/DATA"));
  EXPECT_TRUE(MakeDirectoryTree(dir.program() + "data\\A\\"));  // already there
  EXPECT_TRUE(MakeDirectory(dir.program() + "data\\a"));
  // A file in the way fails the tree; the levels above it stay.
  EXPECT_FALSE(MakeDirectoryTree(dir.program() + "Data\\keep\\x"));
  EXPECT_FALSE(MakeDirectory(dir.program() + "Data\\keep"));
  EXPECT_TRUE(MakeDirectoryTree(dir.program() + kPortraitGbk + "\\p"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/" + kPortraitUtf8 + "/p"));
}

TEST(FsFiles, ReadChecksSizeAndReportsWhy) {
  TempDir dir;
  dir.Put("empty", "");
  dir.Put("Five.bin", std::string("ab\0cd", 5));
  // Starts with old content so that reading an empty file must clear it.
  std::string out = "stale";
  EXPECT_EQ(ReadFileBytes(dir.program() + "empty", out), FileStatus::kOk);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ReadFileBytes(dir.program() + "five.BIN", out), FileStatus::kOk);
  EXPECT_EQ(out, std::string("ab\0cd", 5));
  std::vector<uint8_t> bytes;
  // The limit is inclusive: five bytes fail against 4 and pass against 5.
  EXPECT_EQ(ReadFileBytes(dir.program() + "five.bin", bytes, 4), FileStatus::kTooLarge);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadFileBytes(dir.program() + "five.bin", bytes, 5), FileStatus::kOk);
  EXPECT_EQ(bytes.size(), 5u);
  EXPECT_EQ(ReadFileBytes(dir.program() + "missing", out), FileStatus::kNotFound);
  EXPECT_EQ(ReadFileBytes(dir.program() + "missing\\deeper", out), FileStatus::kNotFound);
  EXPECT_EQ(ReadFileBytes(dir.program(), out), FileStatus::kIoError);  // a folder
  uint64_t size = 0;
  EXPECT_TRUE(GetFileSize(dir.program() + "FIVE.bin", size));
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(GetFileSize(dir.program(), size));
}

TEST(FsFiles, WriteReplacesWholeFileAndKeepsItsMode) {
  TempDir dir;
  dir.Put("Set.dat", "old contents that are longer");
  // 0640 differs from the modes a new file usually gets, so a replacement that lost the old mode
  // would show.
  std::filesystem::permissions(dir.path() + "/Set.dat", std::filesystem::perms(0640));
  ASSERT_TRUE(WriteFileBytes(dir.program() + "set.dat", "new", 3));
  EXPECT_EQ(dir.Get("Set.dat"), "new");
  struct stat st;
  ASSERT_EQ(::stat((dir.path() + "/Set.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  ASSERT_TRUE(WriteFileBytes(dir.program() + "fresh.dat", "", 0));
  EXPECT_TRUE(PathExists(dir.program() + "FRESH.dat"));
  // No folder to write into: nothing is made and nothing is left behind.
  EXPECT_FALSE(WriteFileBytes(dir.program() + "nofolder\\x.dat", "x", 1));
  EXPECT_FALSE(WriteFileBytes(dir.program(), "x", 1));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.program(), "*", entries));
  // Must be counted before log.txt is made below.
  EXPECT_EQ(entries.size(), 2u);  // Set.dat and fresh.dat, no temporary files

  // Appending creates a missing file; the second call finds it under another case, and the line
  // ends are stored as given.
  ASSERT_TRUE(AppendFileBytes(dir.program() + "log.txt", "a\r\n", 3));
  ASSERT_TRUE(AppendFileBytes(dir.program() + "LOG.txt", "b\r\n", 3));
  EXPECT_EQ(dir.Get("log.txt"), "a\r\nb\r\n");
  EXPECT_TRUE(RemoveFile(dir.program() + "Log.TXT"));
  EXPECT_FALSE(PathExists(dir.program() + "log.txt"));
  EXPECT_FALSE(RemoveFile(dir.program() + "log.txt"));
}

}  // namespace
}  // namespace plat
