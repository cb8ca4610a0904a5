/*
 * Checks the small helpers the network code leans on: bounded copies, path splitting and lookup,
 * time, hex text, random ids, OS version flags and the scoped section lock. Most tests run a table
 * of inputs through one function and compare the complete output, often in a buffer filled
 * beforehand so that untouched bytes show. The random source and the reported OS version are
 * shared by the whole process, so a test that replaces one puts the default back before it ends.
 * The clock is likewise replaced only for the length of a scope.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "net/nbx_util.h"
#include "platform/clock.h"
#include "tests/temp_dir.h"

namespace {

// A length of -1 copies the source with its terminator; a positive length writes exactly that many
// bytes; 0 and other negative lengths write nothing.
TEST(CopyStringNTest, Cases) {
  struct Case {
    const char* source;
    int length;
    const char* expected;  // destination bytes afterwards (8 bytes, '#' = untouched)
  } cases[] = {
      {"abc", -1, "abc\0####"}, {"abcdef", 3, "abc#####"},  // cut: no terminator added
      {"ab", 5, "ab\0\0\0###"},                             // shorter source: padded with NULs
      {"abc", 0, "########"},   {"abc", -2, "########"},
  };
  for (const Case& c : cases) {
    char dst[8];
    std::memset(dst, '#', sizeof(dst));
    CopyStringN(dst, c.source, c.length);
    // Compares all eight bytes by length, because a C string comparison would stop at the first
    // NUL and miss the padding and the untouched tail.
    EXPECT_EQ(std::string(dst, 8), std::string(c.expected, 8)) << c.source << " " << c.length;
  }
  // A null on either side must leave the destination as it was.
  char dst[4] = "xy";
  CopyStringN(dst, nullptr, -1);
  CopyStringN(nullptr, "abc", -1);
  EXPECT_STREQ(dst, "xy");
}

// `parts` is a bit set: 1 drive, 2 folder, 4 name, 8 extension. So 3 gives "C:\dir\" and 12 gives
// "file.txt". Both slash kinds separate folders, and the extension starts at the last dot of the
// last component: "name.tar.gz" yields ".gz", and ".hidden" is all extension with an empty name.
TEST(BuildPathPartsTest, Cases) {
  struct Case {
    const char* path;
    int parts;
    const char* expected;
  } cases[] = {
      {"C:\\dir\\file.txt", 3, "C:\\dir\\"},
      {"C:\\dir\\file.txt", 12, "file.txt"},
      {"C:\\dir\\file.txt", 15, "C:\\dir\\file.txt"},
      {"C:\\dir\\file.txt", 1, "C:"},
      {"C:\\dir\\file.txt", 4, "file"},
      {"C:\\dir\\file.txt", 8, ".txt"},
      {"C:\\dir\\file.txt", 0, ""},
      {"dir/sub/name.tar.gz", 2, "dir/sub/"},
      {"dir/sub/name.tar.gz", 12, "name.tar.gz"},
      {"dir/sub/name.tar.gz", 8, ".gz"},
      {"C:\\a.b\\file", 8, ""},  // a dot in the folder is no extension
      {"C:\\a.b\\file", 6, "\\a.b\\file"},
      {"file", 2, ""},
      {".hidden", 4, ""},
      {".hidden", 8, ".hidden"},
      {"C:", 3, "C:"},
      // A GBK character whose trail byte is 0x5C stays in the name.
      {"C:\\d\\\x95\x5c.txt", 2, "\\d\\"},
      {"C:\\d\\\x95\x5c.txt", 4, "\x95\x5c"},
  };
  for (const Case& c : cases) {
    // Starts with text, so a result that must be empty cannot pass just because nothing was
    // written.
    char out[kNbxMaxPath] = "junk";
    EXPECT_EQ(BuildPathParts(c.path, c.parts, out), 1);
    EXPECT_STREQ(out, c.expected) << c.path << " parts " << c.parts;
  }
}

TEST(BuildPathPartsTest, RefusesNullAndOverlongPaths) {
  char out[kNbxMaxPath] = "junk";
  EXPECT_EQ(BuildPathParts(nullptr, 15, out), 0);
  EXPECT_STREQ(out, "");
  // 259 characters and the terminator make 260 bytes, the longest path accepted; one character
  // more is refused and leaves an empty string.
  std::string longest(259, 'a');
  EXPECT_EQ(BuildPathParts(longest.c_str(), 4, out), 1);
  EXPECT_EQ(std::strlen(out), 259u);
  std::string tooLong(260, 'a');
  EXPECT_EQ(BuildPathParts(tooLong.c_str(), 4, out), 0);
  EXPECT_STREQ(out, "");
}

// Gives each test a temporary folder holding sub/file.txt, so one known directory and one known
// file exist.
class PathExistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    root_ = scratch_.path();
    scratch_.Put("sub/file.txt", "x");
  }
  qdzvtest::TempDir scratch_{"nbx_path"};
  std::filesystem::path root_;
};

TEST_F(PathExistsTest, EntryKindMustMatchTheWish) {
  std::string sub = (root_ / "sub").string();
  std::string file = (root_ / "sub" / "file.txt").string();
  std::string backslashed = root_.string() + "\\sub\\file.txt";
  std::string otherCase = root_.string() + "\\SUB\\File.TXT";
  // A nonzero `wantDirectory` accepts only a folder and 0 only a file, so an existing entry of the
  // wrong kind counts as missing. Backslashes must work as separators too.
  struct Case {
    std::string path;
    int wantDirectory;
    int expected;
  } cases[] = {
      {sub, 1, 1},        {sub, 0, 0},         {file, 0, 1}, {file, 1, 0}, {file + "x", 0, 0},
      {file + "x", 1, 0}, {backslashed, 0, 1}, {"", 0, 0},   {"", 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathExists(c.path.c_str(), c.wantDirectory), c.expected)
        << c.path << " want " << c.wantDirectory;
  EXPECT_EQ(PathExists(nullptr, 0), 0);
}

TEST(GetExeDirectoryTest, GivesAnExistingFolderWithATrailingSeparator) {
  char dir[kNbxMaxPath] = "junk";
  ASSERT_EQ(GetExeDirectory(dir), 1);
  std::string text = dir;
  ASSERT_FALSE(text.empty());
  // The folder ends in a backslash on every platform, and PathExists has to accept it in that
  // form.
  EXPECT_EQ(text.back(), '\\');
  EXPECT_EQ(PathExists(dir, 1), 1);
  EXPECT_EQ(GetExeDirectory(nullptr), 0);
}

TEST(CurrentTimeTest, ReadsTheInstalledClock) {
  // The second argument is wall time in milliseconds. CurrentTime drops the fraction: ...890,999
  // reads as ...890, and 2,500 ms later ...893,499 reads as ...893.
  plat::ManualClock clock(1000, 1'234'567'890'999LL);
  plat::ScopedClock scoped(clock);
  EXPECT_EQ(CurrentTime(), 1'234'567'890);
  clock.Advance(2500);
  EXPECT_EQ(CurrentTime(), 1'234'567'893);
}

// The digits go after the text already in `out`, so the buffer needs room for that text, two
// characters per byte and the terminator: 1 + 8 + 1 here.
TEST(BytesToHexTest, AppendsLowerCaseDigits) {
  const uint8_t bytes[] = {0x00, 0xFF, 0x0A, 0xB7};
  char out[32] = "x";
  BytesToHex(bytes, sizeof(bytes), out);
  EXPECT_STREQ(out, "x00ff0ab7");
  BytesToHex(bytes, 0, out);
  EXPECT_STREQ(out, "x00ff0ab7");
}

// Restores the kernel generator when a test installed another source.
struct RandomSourceGuard {
  explicit RandomSourceGuard(nbx::RandomSource source) { nbx::SetRandomSource(source); }
  // Runs on every way out of a test, including the early return of a failed ASSERT, so later tests
  // do not inherit the failing source.
  ~RandomSourceGuard() { nbx::SetRandomSource(nullptr); }
};

// A generator that fills part of the buffer with a pattern and then reports failure.
int FailingSource(void* buffer, size_t n) {
  // The partial fill makes misuse visible: a caller that ignored the 0 would carry 0xAB bytes into
  // its result.
  std::memset(buffer, 0xAB, n / 2);
  return 0;
}

TEST(RandomBytesTest, FillsFromTheGeneratorAndReportsFailure) {
  EXPECT_EQ(RandomBytes(nullptr, 0), 1);
  uint8_t a[64] = {}, b[64] = {};
  ASSERT_EQ(RandomBytes(a, sizeof(a)), 1);
  ASSERT_EQ(RandomBytes(b, sizeof(b)), 1);
  EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);

  RandomSourceGuard guard(FailingSource);
  EXPECT_EQ(RandomBytes(a, sizeof(a)), 0);
  // Asking for no bytes succeeds even while the generator fails.
  EXPECT_EQ(RandomBytes(a, 0), 1);
}

// True for exactly 30 lower-case hex digits followed by the terminator. The casts matter because
// the ctype functions are undefined for negative char values.
bool IsIdFormat(const char* text) {
  for (int i = 0; i < 30; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
        std::isupper(static_cast<unsigned char>(text[i])))
      return false;
  return text[30] == '\0';
}

TEST(FillRandomIdIfEmptyTest, WritesThirtyHexDigitsOnlyIntoAnEmptyText) {
  char id[32];
  // Only the first byte becomes NUL, so the text is empty while the remaining '#' bytes reveal how
  // far the function writes.
  std::memset(id, '#', sizeof(id));
  id[0] = '\0';
  ASSERT_EQ(FillRandomIdIfEmpty(id), 1);
  EXPECT_TRUE(IsIdFormat(id)) << id;
  EXPECT_EQ(id[31], '#');  // nothing past the 31 bytes

  char kept[32] = "existing";
  EXPECT_EQ(FillRandomIdIfEmpty(kept), 0);
  EXPECT_STREQ(kept, "existing");
  EXPECT_EQ(FillRandomIdIfEmpty(nullptr), 0);

  // A set drops duplicates, so 20 entries at the end mean that no id was repeated.
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    char next[31] = "";
    FillRandomIdIfEmpty(next);
    ids.insert(next);
  }
  EXPECT_EQ(ids.size(), 20u);
}

TEST(FillRandomIdIfEmptyTest, FailedGeneratorBytesAreNeverUsed) {
  RandomSourceGuard guard(FailingSource);
  std::set<std::string> ids;
  for (int i = 0; i < 10; ++i) {
    char id[31] = "";
    // The call still succeeds with a failing generator, so the digits must come from elsewhere,
    // and they must still differ from call to call.
    ASSERT_EQ(FillRandomIdIfEmpty(id), 1);
    EXPECT_TRUE(IsIdFormat(id)) << id;
    // Four 0xAB bytes in a row would print as this text.
    EXPECT_EQ(std::string(id).find("abababab"), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 10u);
}

// Each value joins a version bit with product bits. NT 6.1 has 0x100 as a workstation and 0x2000
// otherwise; workstations add 0x30000, servers 0x40000 and domain controllers 0x80000, giving
// 0x30100 and 0x82000. The `r2` flag turns the 0x400 of a 5.2 server into 0x800.
TEST(OsVersionFlagsTest, VersionTable) {
  constexpr uint8_t ws = kOsProductWorkstation, dc = kOsProductDomainController,
                    sv = kOsProductServer;
  struct Case {
    uint32_t platform, major, minor;
    uint8_t product;
    bool r2;
    uint32_t flags;
  } cases[] = {
      {kOsPlatformWin32s, 3, 10, 0, false, 0x1},
      {kOsPlatformWin9x, 4, 0, 0, false, 0x2},
      {kOsPlatformWin9x, 3, 95, 0, false, 0x2},
      {kOsPlatformWin9x, 4, 10, 0, false, 0x4},
      {kOsPlatformWin9x, 4, 90, 0, false, 0x8},
      {kOsPlatformNt, 4, 0, ws, false, 0x30010},
      {kOsPlatformNt, 5, 0, ws, false, 0x30020},
      {kOsPlatformNt, 5, 1, ws, false, 0x30040},
      {kOsPlatformNt, 5, 2, sv, false, 0x40400},
      {kOsPlatformNt, 5, 2, sv, true, 0x40800},
      {kOsPlatformNt, 6, 0, ws, false, 0x30080},
      {kOsPlatformNt, 6, 0, sv, false, 0x41000},
      {kOsPlatformNt, 6, 1, ws, false, 0x30100},
      {kOsPlatformNt, 6, 1, dc, false, 0x82000},
      {kOsPlatformNt, 6, 2, ws, false, 0x30200},
      {kOsPlatformNt, 6, 2, sv, false, 0x44000},
      {kOsPlatformNt, 6, 3, ws, false, 0x38000},
      {kOsPlatformNt, 6, 3, sv, false, 0x140000},
      {kOsPlatformNt, 10, 0, ws, false, 0x230000},
      {kOsPlatformNt, 10, 0, sv, false, 0x440000},
      {kOsPlatformNt, 11, 0, ws, false, 0x10030000},
      {kOsPlatformNt, 6, 1, 0, false, 0x2000},  // unknown product: not a workstation
  };
  for (const Case& c : cases) {
    NbxOsVersion v{c.platform, c.major, c.minor, c.product, c.r2};
    EXPECT_EQ(OsVersionFlagsOf(v), c.flags) << c.platform << " " << c.major << "." << c.minor;
  }
  // The product type alone gives a workstation 0x10000; the 0x20000 also seen in the table is
  // added by OsVersionFlagsOf.
  EXPECT_EQ(GetProductTypeFlags(NbxOsVersion{kOsPlatformNt, 6, 1, ws, false}), 0x10000u);
  EXPECT_EQ(GetProductTypeFlags(NbxOsVersion{kOsPlatformNt, 6, 1, sv, false}), 0x40000u);
  EXPECT_EQ(GetProductTypeFlags(NbxOsVersion{kOsPlatformNt, 6, 1, 0, false}), 0u);
}

TEST(OsVersionFlagsTest, ReportsTheSetVersionAndCachesIt) {
  uint32_t flags = 0;
  EXPECT_EQ(GetOsVersionFlags(&flags), 0x230000u);  // default: NT 10.0 workstation
  EXPECT_EQ(flags, 0x230000u);
  SetReportedOsVersion(NbxOsVersion{kOsPlatformNt, 5, 1, kOsProductWorkstation, false});
  // Setting a version must replace the cached flags, since the first call above has already filled
  // them. The out pointer may be null.
  EXPECT_EQ(GetOsVersionFlags(nullptr), 0x30040u);
  NbxOsVersion read;
  ASSERT_EQ(GetRtlVersion(&read), 1);
  EXPECT_EQ(read.major, 5u);
  EXPECT_EQ(read.minor, 1u);
  // Puts the default version back, because the setting outlives this test.
  SetReportedOsVersion(NbxOsVersion{});
  EXPECT_EQ(GetOsVersionFlags(nullptr), 0x230000u);
}

// Whether another thread can enter the section now (it leaves again at once).
bool FreeForOthers(std::recursive_mutex& section) {
  // Needs a second thread: a recursive mutex lets its owner in again, so try_lock from the test's
  // own thread would succeed while the section is held. `entered` is read only after the join.
  bool entered = false;
  std::thread other([&] {
    entered = section.try_lock();
    if (entered) section.unlock();
  });
  other.join();
  return entered;
}

TEST(SectionLockTest, LeavesTheSectionOnEveryWayOut) {
  std::recursive_mutex section;
  {
    NbxSectionLock lock(section);
    EXPECT_TRUE(lock.Holds());
    EXPECT_FALSE(FreeForOthers(section));
    NbxSectionLock again(section);  // re-entered by the same thread
    EXPECT_FALSE(FreeForOthers(section));
  }
  EXPECT_TRUE(FreeForOthers(section));

  try {
    NbxSectionLock lock(section);
    // Unwinding has to run the lock's destructor, just as a normal scope end does.
    throw 7;
  } catch (int) {
  }
  EXPECT_TRUE(FreeForOthers(section));
}

// LeaveSectionLock leaves at once, and the scope's end leaves nothing more: a section this
// thread entered once by hand afterwards is still held after the lock is gone.
TEST(SectionLockTest, LeavingEarlyLeavesOnce) {
  std::recursive_mutex section;
  {
    NbxSectionLock lock(section);
    lock.LeaveSectionLock();
    EXPECT_FALSE(lock.Holds());
    EXPECT_TRUE(FreeForOthers(section));
    lock.LeaveSectionLock();  // a second call does nothing
    // Brings the count to one without the lock object. If its destructor left again, this entry
    // would be undone and the section would be free below.
    section.lock();
  }
  EXPECT_FALSE(FreeForOthers(section));
  // Balances the entry made by hand; a mutex must not be destroyed while it is held.
  section.unlock();
  EXPECT_TRUE(FreeForOthers(section));
}

}  // namespace
