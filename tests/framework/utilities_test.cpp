/*
 * Checks the free text helpers, and the paths, colours and ids that come from ini files. The text
 * tests run a table of inputs and expected results through one loop. The path and id tests make
 * ScratchFolders first, put ini keys or files there, and read the outcome through TestApp or the
 * free functions. Colours are taken when TestApp is constructed, so their files must be there
 * before it, while paths are worked out again on later calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/game_utils.h"
#include "platform/ini.h"
#include "tests/framework/test_app.h"

namespace {

using fwtest::ScratchFolders;
using fwtest::TestApp;

TEST(ParseColorText, Cases) {
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"8 88 53", 0x355808},    // red in the low byte
      {"255", 0xFFFFFF},        // missing parts repeat the last number
      {"1 2", 0x020201},
      {"", 0xABCDEF},           // the default
      {"junk", 0},              // no digits: 0 for every part
      {"8  88   53", 0x355808}, // blank runs are trimmed before each number
      {"256 257 -1", 0xFF0100}, // each part modulo 256
      {"12 x 7", 0x07000C},
  };
  // The default 0xABCDEF is expected only for the empty text, so falling back to it by mistake
  // would show in the other rows.
  for (const auto& c : cases) EXPECT_EQ(ParseColorText(c.text, 0xABCDEF), c.expected) << c.text;
}

// The maximum limits the fields, and the rest is handed back unsplit. For "a||c" with 2, the
// second '|' ends the empty second field and "c" is the rest.
TEST(SplitFields, Cases) {
  struct Case {
    const char* text;
    int maximum;
    std::vector<std::string> fields;
    const char* rest;  // null: none
  } cases[] = {
      {"a||c", 30, {"a", "", "c"}, nullptr},
      {"a||c", 2, {"a", ""}, "c"},
      {"a|b|", 30, {"a", "b", ""}, nullptr},  // a trailing '|' gives a last empty field
      {"", 30, {""}, nullptr},
      {"x", 1, {"x"}, nullptr},
      {"x|y|z", 1, {"x"}, "y|z"},
  };
  for (const auto& c : cases) {
    // SplitFields takes a writable char*, so each case works on its own copy and not on the
    // literal.
    std::string buf = c.text;
    char* fields[30] = {};
    // Starts as a non-null value that is not read, so a null afterwards must have been stored by
    // SplitFields.
    char* rest = reinterpret_cast<char*>(1);
    int n = SplitFields(buf.data(), fields, c.maximum, &rest);
    // Stops the test on a wrong count, since the loop below uses n to index c.fields.
    ASSERT_EQ(n, static_cast<int>(c.fields.size())) << c.text << " max " << c.maximum;
    for (int i = 0; i < n; ++i) EXPECT_EQ(fields[i], c.fields[i]) << c.text;
    if (c.rest == nullptr) {
      EXPECT_EQ(rest, nullptr) << c.text;
    } else {
      ASSERT_NE(rest, nullptr);
      EXPECT_STREQ(rest, c.rest);
    }
  }
  char* fields[2];
  char* rest = nullptr;
  // Null text has no fields at all, while the empty text above has one empty field.
  EXPECT_EQ(SplitFields(nullptr, fields, 2, &rest), 0);
}

// Only blanks are trimmed, not tabs: "\tx " keeps its tab and gives "\tx".
TEST(TrimSpaces, InPlaceAndCopies) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"  ab c  ", "ab c"}, {"    ", ""}, {"", ""}, {"x", "x"}, {"\tx ", "\tx"}};
  for (const auto& c : cases) {
    char buf[16];
    std::memset(buf, 'Z', sizeof(buf));
    std::strcpy(buf, c.text);
    // Taken from the untrimmed text. For "  ab c  " it is 8, the terminator is at index 8, and
    // bytes 9 to 15 must still be 'Z'.
    size_t len = std::strlen(c.text);
    EXPECT_STREQ(TrimSpaces(buf), c.expected);
    // Nothing beyond the text was written.
    for (size_t i = len + 1; i < sizeof(buf); ++i) EXPECT_EQ(buf[i], 'Z');
    EXPECT_EQ(TrimSpaces(std::string_view(c.text)), c.expected);
  }
}

// Each threshold belongs to the higher title: 99 is still the second title and 100 the third. The
// last row does not fit in 32 bits, so the amount must stay 64-bit.
TEST(WealthTitle, Thresholds) {
  struct Case {
    int64_t silver;
    const char* title;
  } cases[] = {{-1, "负债"},        {0, "待业"},          {99, "待业"},
               {100, "临时工"},     {199, "临时工"},      {200, "合同工"},
               {26214399, "超级大富豪"}, {26214400, "世界首富"}, {1LL << 40, "世界首富"}};
  for (const auto& c : cases) EXPECT_STREQ(GetWealthTitle(c.silver), c.title) << c.silver;
  // Holds only where these characters take two bytes each, as in GBK: 4 bytes and the terminator
  // fill the 5. In UTF-8 they would need 7.
  char small[5];
  EXPECT_STREQ(GetWealthTitle(26214400, small, sizeof(small)), "世界");  // cut to the buffer
}

TEST(IntToString, Formats) {
  EXPECT_EQ(IntToString(0), "0");
  // Written as a subtraction because 2147483648 alone does not fit in an int.
  EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
}

TEST(Paths, PlatformFolderComesFromTheConfigFolder) {
  ScratchFolders f;
  EXPECT_EQ(GetPlatformExePath(), f.platform.program() + "hall.exe");
  EXPECT_EQ(GetPlatformDir(), f.platform.program());
  EXPECT_EQ(GetDomainDatPath(), f.platform.program() + "Share\\advert\\domain.dat");
  TestApp app;
  app.CommandLine().userId = 42;
  EXPECT_EQ(app.GetExeDir(), f.exe.program());
  EXPECT_EQ(app.GetIniPath(), f.exe.program() + "qdzv.ini");
  EXPECT_EQ(app.GetHallIniPath(), f.platform.program() + "DaziZado.ini");
  EXPECT_EQ(app.GetPortraitDir(), f.platform.program() + "Share\\Image\\portrait\\");
  EXPECT_EQ(app.GetCharacterDir(7), f.platform.program() + "Share\\Image\\Character\\7\\");
  EXPECT_EQ(app.GetUserDataPath(), f.platform.program() + "users\\42.dat");
  // The test makes no such folder itself, yet it must exist once the path is returned.
  std::string temp = app.GetTempDir();
  EXPECT_EQ(temp, f.exe.program() + "temp\\");
  EXPECT_TRUE(plat::IsDirectory(temp));

  // Without ExePath there is no platform folder.
  plat::WriteIniString("SYSTEM", "ExePath", "", GetPlatformIniPath());
  // The folder was found at the start of this test, so an empty result now shows that the ini is
  // read again on each call.
  EXPECT_EQ(GetPlatformDir(), "");
}

// One TestApp passes through three states: no skin file, a named file that is missing beside an
// existing default, and a named file that exists.
TEST(Paths, SkinIniFallsBackWhenTheNamedFileIsMissing) {
  ScratchFolders f;
  TestApp app;
  EXPECT_EQ(app.GetSkinIniPath(), "");  // neither exists
  f.exe.Put("skins/skin.ini", "[CommColors]\nAdvHeader=1 2 3\nTitleText=255\n");
  plat::WriteIniString("SKIN", "Path", f.exe.program() + "missing.ini", app.GetIniPath());
  EXPECT_EQ(app.GetSkinIniPath(), f.exe.program() + "skins\\skin.ini");
  f.exe.Put("other.ini", "[CommColors]\nAdvBk=9 9 9\n");
  plat::WriteIniString("SKIN", "Path", f.exe.program() + "other.ini", app.GetIniPath());
  EXPECT_EQ(app.GetSkinIniPath(), f.exe.program() + "other.ini");
}

TEST(Paths, SkinColoursAndMatchFlagAreReadAtConstruction) {
  ScratchFolders f;
  f.exe.Put("skins/skin.ini", "[CommColors]\nAdvHeader=1 2 3\nTitleText=255\n");
  f.exe.Put("qdzv.ini", "[Test]\nIsMatch=1\n");
  TestApp app;
  EXPECT_EQ(app.GetAdvHeaderColor(), 0x030201u);
  EXPECT_EQ(app.GetTitleTextColor(), 0xFFFFFFu);
  EXPECT_EQ(app.GetAdvBkColor(), 0xE5F1E1u);  // defaults for the keys not there
  EXPECT_EQ(app.GetAdvGridColor(), 0xD9E6D8u);
  EXPECT_EQ(app.GetAdvTextColor(), 0u);
  EXPECT_EQ(app.IsMatch(), 1);
}

TEST(UniqueId, EthernetAddressesGiveTheirHexText) {
  ScratchFolders f;
  // The source is set by a free function and not on an object, so each UniqueId test sets its own.
  SetEthernetAddressSource([] {
    return std::vector<std::vector<uint8_t>>{{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e},
                                             {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa}};
  });
  char id[32];
  GetUniqueID(id);
  // Two addresses of 6 bytes give 24 hex digits. Seven zeros fill up to 31, and the terminator
  // takes the last byte of id.
  EXPECT_STREQ(id, "001a2b3c4d5effeeddccbbaa0000000");  // 31 characters of the 128-byte block
  // Nothing is written to the platform ini.
  EXPECT_EQ(plat::GetIniString("SYSTEM", "UniqueID", "", GetPlatformIniPath()), "");
}

TEST(UniqueId, WithoutAdaptersTheStoredIdIsKeptOrMadeOnce) {
  ScratchFolders f;
  SetEthernetAddressSource([] { return std::vector<std::vector<uint8_t>>{}; });
  std::string first = GetUniqueID();
  EXPECT_EQ(first.size(), 30u);
  EXPECT_EQ(plat::GetIniString("SYSTEM", "UniqueID", "", GetPlatformIniPath()), first);
  EXPECT_EQ(GetUniqueID(), first);

  // A stored id is cut to 31 characters, then trimmed.
  plat::WriteIniString("SYSTEM", "UniqueID", std::string(29, 'q') + "  zzzz", GetPlatformIniPath());
  // The stored 35 characters are cut to 29 'q' and two blanks, then trimmed to 29. Trimming first
  // would leave the two blanks at the end.
  EXPECT_EQ(GetUniqueID(), std::string(29, 'q'));
}

// Covers an id that was not registered here and one registered with empty data. Both return 0.
TEST(SoundResource, UnknownIdPlaysNothing) {
  EXPECT_EQ(PlaySoundResource(9999, 0), 0);
  RegisterSoundResource(9998, {});
  EXPECT_EQ(PlaySoundResource(9998, 0), 0);
}

}  // namespace
