/*
 * Exercises ini reading and writing at two levels. FindIniValue and SetIniValue work on text in
 * memory, while the GetIni and WriteIni calls take a path and go through a real file in a
 * temporary folder. The read tests fix the lenient parsing rules and when the default is returned;
 * the write tests compare the whole text afterwards, so a change to a neighbouring line fails too.
 * Most checks are table rows labelled with the case or its names.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/temp_dir.h"

namespace plat {
namespace {

using qdzvtest::TempDir;

// The second [throwwait] block, the mixed-case names and the two-byte section name are there to be
// looked up by the read test. The write test also relies on the text ending in a line break, since
// it expects a new section to follow directly.
const char* const kFile =
    "; table settings\r\n"
    "[throwwait]\r\n"
    "1025=30\r\n"
    "  1026 =  15  \r\n"
    "junk=12abc\r\n"
    "neg=-7\r\n"
    "empty=\r\n"
    "plus=+8\r\n"
    "huge=99999999999\r\n"
    "letters=abc\r\n"
    "[SKIN]\r\n"
    "Path=\"C:\\skins\\blue.ini\"\r\n"
    "Name = 蓝色 \r\n"
    "[\x81\x41]\r\n"
    "k=1\r\n"
    "[throwwait]\r\n"
    "1027=99\r\n";

TEST(IniRead, ValuesFollowProfileRules) {
  TempDir dir;
  dir.Put("QdZvSvr.ini", kFile);
  // Spelled in another case than the file just stored, so the reads through this path also need a
  // file name lookup that ignores case.
  const std::string path = dir.program() + "qdzvsvr.INI";
  struct Case {
    const char* section;
    const char* key;
    int expected;
  };
  // The reads pass 25 as the default, so 25 means that no value was found, while 0 for "letters"
  // means that a value was found but had no digits. "huge" is 99999999999, above INT_MAX, and must
  // stop at INT_MAX instead of wrapping.
  const Case ints[] = {
      {"throwwait", "1025", 30},
      {"THROWWAIT", "1026", 15},  // section case and blanks around key and value
      {"throwwait", "JUNK", 12},  // digits then junk
      {"throwwait", "neg", -7},
      {"throwwait", "plus", 8},
      {"throwwait", "empty", 25},   // empty value: the default
      {"throwwait", "letters", 0},  // present without digits: 0
      {"throwwait", "huge", INT_MAX},
      {"throwwait", "missing", 25},
      {"throwwait", "1027", 25},  // only the first section of a name is read
      {"nosection", "1025", 25},
      {"\x81\x61", "k", 25},  // a different GBK character, not another case
      {"\x81\x41", "K", 1},
  };
  for (const Case& c : ints) {
    EXPECT_EQ(GetIniInt(c.section, c.key, 25, path), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_EQ(GetIniString("skin", "path", "", path), "C:\\skins\\blue.ini");
  EXPECT_EQ(GetIniString("SKIN", "name", "", path), "蓝色");
  // Strings and numbers differ on an empty value: the string read returns it as empty, while the
  // integer read above falls back to its default.
  EXPECT_EQ(GetIniString("throwwait", "empty", "dflt", path), "");
  EXPECT_EQ(GetIniString("throwwait", "none", "dflt", path), "dflt");
  EXPECT_EQ(GetIniInt("throwwait", "1025", 25, dir.program() + "missing.ini"), 25);
  EXPECT_EQ(GetIniString("SKIN", "Path", "d", dir.program() + "missing.ini"), "d");
}

TEST(IniRead, LooseLinesAndOddLayouts) {
  struct Case {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    bool found;
    const char* value;
  };
  const Case cases[] = {
      {"LF endings", "[a]\nk=v\n", "a", "k", true, "v"},
      {"no final newline", "[a]\nk=v", "a", "k", true, "v"},
      {"key before any section", "k=v\n[a]\n", "a", "k", false, ""},
      {"commented key", "[a]\n;k=v\n", "a", "k", false, ""},
      {"line without '='", "[a]\nk\nk=2\n", "a", "k", true, "2"},
      {"value with '='", "[a]\nk=x=y\n", "a", "k", true, "x=y"},
      {"unclosed section header", "[a\nk=v\n", "a", "k", true, "v"},
      {"single quotes", "[a]\nk='v w'\n", "a", "k", true, "v w"},
      {"lone quote kept", "[a]\nk=\"v\n", "a", "k", true, "\"v"},
      {"tab blanks", "[ a ]\n\tk\t=\tv\t\n", "a", "k", true, "v"},
  };
  for (const Case& c : cases) {
    std::string value;
    EXPECT_EQ(FindIniValue(c.text, c.section, c.key, value), c.found) << c.name;
    // A row that expects no match leaves the output string unchecked, so its empty value column is
    // just a filler.
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.name;
    }
  }
}

TEST(IniWrite, ChangesOnlyItsOwnLine) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  };
  // Line endings follow the text being edited: "[a]\nx=1" gains plain LF lines, while text without
  // any line break, such as "" or "[a]", gets CRLF. A new key goes in before the blank line that
  // ends its section.
  const Case cases[] = {
      {"replace keeps the key's spelling and the comments",
       "; c\r\n[GameSet]\r\nSound = 1\r\n; x\r\n", "GAMESET", "sound", "0",
       "; c\r\n[GameSet]\r\nSound=0\r\n; x\r\n"},
      {"new key goes after the section's last line", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "z",
       "3", "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
      {"new section at the end", "[a]\nx=1", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
      {"empty text", "", "Test", "IsMatch", "1", "[Test]\r\nIsMatch=1\r\n"},
      {"section header is the last line", "[a]", "a", "k", "v", "[a]\r\nk=v\r\n"},
      {"only the first section of a name", "[a]\nk=1\n[a]\nk=2\n", "a", "k", "3",
       "[a]\nk=3\n[a]\nk=2\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    ASSERT_TRUE(SetIniValue(text, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(text, c.after) << c.name;
  }
}

TEST(IniWrite, RefusesNamesAndValuesThatWouldBreakTheFile) {
  const char* const before = "[a]\nk=1\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"a", "k", "1\n[evil]\nx=1"},
      {"a", "k=2", "1"},
      {"a]", "k", "1"},
      {"a", "[k", "1"},
      {"a", ";k", "1"},
      {"", "k", "1"},
      {"a", " ", "1"},
      {"a\r", "k", "1"},
  };
  for (const Case& c : cases) {
    std::string text = before;
    EXPECT_FALSE(SetIniValue(text, c.section, c.key, c.value)) << c.section << "/" << c.key;
    // A refusal must leave the text exactly as it was, with no half-made edit.
    EXPECT_EQ(text, before);
  }
}

TEST(IniWrite, FileRoundTripKeepsOtherLines) {
  TempDir dir;
  dir.Put("qdzv.ini", kFile);
  const std::string path = dir.program() + "QDZV.ini";
  ASSERT_TRUE(WriteIniInt("throwwait", "1025", 40, path));
  ASSERT_TRUE(WriteIniString("GAMESET", "Music", "1", path));
  EXPECT_EQ(GetIniInt("throwwait", "1025", 25, path), 40);
  EXPECT_EQ(GetIniInt("gameset", "music", 0, path), 1);
  std::string expected = kFile;
  // Both strings are 7 characters long, and the first match is the line in the first [throwwait]
  // section, the one the write has to change.
  expected.replace(expected.find("1025=30"), 7, "1025=40");
  expected += "[GAMESET]\r\nMusic=1\r\n";
  EXPECT_EQ(dir.Get("qdzv.ini"), expected);

  // A missing file is created; a missing folder is not.
  ASSERT_TRUE(WriteIniString("SYSTEM", "UniqueID", "abc", dir.program() + "new.ini"));
  EXPECT_EQ(dir.Get("new.ini"), "[SYSTEM]\r\nUniqueID=abc\r\n");
  EXPECT_FALSE(WriteIniString("a", "b", "c", dir.program() + "none\\x.ini"));
  // The key holds a line break, so the write is refused; the read after it shows that the earlier
  // 40 is still in the file.
  EXPECT_FALSE(WriteIniString("a", "b\nc", "c", path));
  EXPECT_EQ(GetIniInt("throwwait", "1025", 25, path), 40);
}

}  // namespace
}  // namespace plat
