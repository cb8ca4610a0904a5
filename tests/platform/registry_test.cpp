/*
 * Exercises a registry kept in a text file, with keys and values under separate roots, by writing
 * through the API and then reading back both the values and the raw file. The fixture points the
 * store at a temporary folder for each test, and that folder setting is shared state, so it is put
 * back afterwards. Lookups ignore case, and the checks cover key paths, value types, removal and
 * rewriting. Damaged lines and an unreadable store must survive later writes untouched.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/temp_dir.h"

namespace plat::registry {
namespace {

using qdzvtest::TempDir;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFolder(dir_.path() + "/config/qdzv"); }
  // An empty folder restores the default, before `dir_` is destroyed, so the store is not left
  // pointing at a deleted folder.
  void TearDown() override { SetFolder(""); }
  TempDir dir_;
};

TEST_F(RegistryTest, FileTypeRegistrationReadsBackAndRewritesInPlace) {
  const std::string platform = "\\opt\\平台\\";
  for (int start = 0; start < 2; ++start) {  // rewritten at every start
    ASSERT_TRUE(SetString(Root::kClasses, ".vqrep", "", "VqReplay"));
    ASSERT_TRUE(SetString(Root::kClasses, "VqReplay", "", "Velquin存盘文件"));
    ASSERT_TRUE(SetString(Root::kClasses, "VqReplay\\DefaultIcon", "",
                          platform + "share\\Image\\common\\replayico.ico"));
    ASSERT_TRUE(SetString(Root::kClasses, "VqReplay\\Shell\\Open\\Command", "",
                          platform + "Zidovuva.exe %1"));
  }
  std::string value;
  // Key names match whatever their case, though they were written in another one.
  ASSERT_TRUE(GetString(Root::kClasses, "vqreplay\\shell\\OPEN\\command", "", value));
  EXPECT_EQ(value, platform + "Zidovuva.exe %1");
  ASSERT_TRUE(GetString(Root::kClasses, "VQREPLAY", "", value));
  EXPECT_EQ(value, "Velquin存盘文件");
  EXPECT_TRUE(KeyExists(Root::kClasses, "VqReplay\\Shell"));  // made on the way down
  EXPECT_FALSE(KeyExists(Root::kUser, "VqReplay"));           // roots are separate
  EXPECT_FALSE(GetString(Root::kUser, ".vqrep", "", value));

  // Two starts left one line per key and value.
  std::string text = dir_.Get("config/qdzv/registry.dat");
  // One header line, six keys (.vqrep, VqReplay, DefaultIcon, Shell, Open and Command) and four
  // values. Appending at the second start instead of rewriting would raise the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 6 + 4);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndEveryByte) {
  // Holds the tabs, line ends and backslashes that would break a file of tab-separated lines if
  // stored raw, blanks at both ends, and a two-byte character ending in 0x5C.
  const std::string awkward = " lead\ttab\r\nline\\back \x95\x5C end ";
  ASSERT_TRUE(SetString(Root::kUser, "Software\\Game", "Text", awkward));
  ASSERT_TRUE(SetNumber(Root::kUser, "Software\\Game", "Count", 4294967295u));
  std::string s;
  uint32_t n = 0;
  ASSERT_TRUE(GetString(Root::kUser, "software\\game", "TEXT", s));
  EXPECT_EQ(s, awkward);
  ASSERT_TRUE(GetNumber(Root::kUser, "Software\\Game", "count", n));
  EXPECT_EQ(n, 4294967295u);
  EXPECT_FALSE(GetNumber(Root::kUser, "Software\\Game", "Text", n));  // other type
  EXPECT_FALSE(GetString(Root::kUser, "Software\\Game", "Count", s));
  // Setting a value under the same name in another case replaces the number and its type instead
  // of adding a second value.
  ASSERT_TRUE(SetString(Root::kUser, "Software\\Game", "count", "now text"));
  ASSERT_TRUE(GetString(Root::kUser, "Software\\Game", "Count", s));
  EXPECT_EQ(s, "now text");

  // A two-byte character whose second byte is 0x5C is part of one name, not a separator.
  const std::string name = "a\x95\x5C";
  ASSERT_TRUE(SetNumber(Root::kUser, name + "\\b", "", 1));
  // Splitting at the raw 0x5C byte would have made a key named "a\x95" instead.
  EXPECT_TRUE(KeyExists(Root::kUser, name));
  EXPECT_FALSE(KeyExists(Root::kUser, "a\x95"));
  EXPECT_FALSE(SetString(Root::kUser, "\\\\", "x", "y"));  // no key name at all
}

TEST_F(RegistryTest, RemovingAKeyTakesItsSubkeysOnly) {
  ASSERT_TRUE(SetString(Root::kClasses, "VqReplay\\DefaultIcon", "", "i"));
  // Shares the prefix VqReplay but is no subkey of it, so a removal that compared only the leading
  // text would wrongly take it too.
  ASSERT_TRUE(SetString(Root::kClasses, "VqReplayOld", "", "o"));
  ASSERT_TRUE(SetString(Root::kClasses, "VqReplay", "Extra", "e"));
  EXPECT_TRUE(RemoveValue(Root::kClasses, "vqreplay", "extra"));
  EXPECT_FALSE(RemoveValue(Root::kClasses, "vqreplay", "extra"));
  EXPECT_TRUE(RemoveKey(Root::kClasses, "VQREPLAY"));
  EXPECT_FALSE(KeyExists(Root::kClasses, "VqReplay"));
  EXPECT_FALSE(KeyExists(Root::kClasses, "VqReplay\\DefaultIcon"));
  std::string s;
  EXPECT_TRUE(GetString(Root::kClasses, "VqReplayOld", "", s));
  EXPECT_FALSE(RemoveKey(Root::kClasses, "VqReplay"));
}

TEST_F(RegistryTest, DamagedOrUnreadableStoreLosesNothing) {
  // The fields are a mark, root, key, name, type and value. Only the first V line is usable: root
  // 9 does not exist, and 99999999999 exceeds the 32-bit maximum of 4294967295.
  dir_.Put("config/qdzv/registry.dat",
           "QDZV-REGISTRY 1\n"
           "V\t1\tSoftware\tName\ts\tkept\n"
           "a line from somewhere else\n"
           "V\t9\tbad root\tx\ts\ty\n"
           "V\t1\tSoftware\tBig\td\t99999999999\n");
  std::string s;
  ASSERT_TRUE(GetString(Root::kUser, "Software", "Name", s));
  EXPECT_EQ(s, "kept");
  uint32_t n;
  EXPECT_FALSE(GetNumber(Root::kUser, "Software", "Big", n));  // out of range: not a value
  // This write makes the store save the file again; the lines it could not use must come through
  // it unchanged.
  ASSERT_TRUE(SetNumber(Root::kUser, "Software", "New", 5));
  std::string text = dir_.Get("config/qdzv/registry.dat");
  EXPECT_NE(text.find("a line from somewhere else\n"), std::string::npos);
  EXPECT_NE(text.find("V\t9\tbad root\tx\ts\ty\n"), std::string::npos);
  EXPECT_NE(text.find("99999999999"), std::string::npos);

  // A store that cannot be read is never replaced.
  TempDir other;
  SetFolder(other.path());
  // A folder in the file's place makes reading fail even for a user whom permission bits would not
  // stop.
  std::filesystem::create_directory(other.path() + "/registry.dat");
  EXPECT_FALSE(SetString(Root::kUser, "Software", "x", "y"));
  EXPECT_FALSE(GetString(Root::kUser, "Software", "x", s));
  EXPECT_TRUE(std::filesystem::is_directory(other.path() + "/registry.dat"));
}

TEST(RegistryFolder, DefaultsToTheUsersConfigFolder) {
  SetFolder("");
  std::string folder = Folder();
  // Checked first because `size() - 5` would wrap round on a shorter string and make substr throw.
  // Only the ending is compared, as the part before it depends on the user's environment.
  ASSERT_GE(folder.size(), 5u);
  EXPECT_EQ(folder.substr(folder.size() - 5), "/qdzv");
}

}  // namespace
}  // namespace plat::registry
