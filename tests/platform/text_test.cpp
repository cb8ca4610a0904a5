/*
 * Checks conversion between GBK and UTF-8 and ASCII case handling on GBK bytes. Conversion has a
 * strict form that reports failure through its result and a lenient form that returns text with
 * '?' for bad bytes.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(Text, GbkAndUtf8RoundTrip) {
  // This literal must reach the program as GBK bytes; the expected UTF-8 is spelled in escapes.
  const std::string gbk = "游戏玩家 abc";
  std::string utf8;
  ASSERT_TRUE(GbkToUtf8(gbk, utf8));
  EXPECT_EQ(utf8, "\xE6\xB8\xB8\xE6\x88\x8F\xE7\x8E\xA9\xE5\xAE\xB6 abc");
  std::string back;
  ASSERT_TRUE(Utf8ToGbk(utf8, back));
  EXPECT_EQ(back, gbk);
  EXPECT_EQ(GbkToUtf8(std::string()), "");
}

TEST(Text, InvalidInputFailsStrictAndMarksLenient) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string lenient;
  };
  const Case cases[] = {
      {"lone lead byte at the end", std::string("ab\xB0", 3), "ab?"},
      {"lead byte before a control",
       std::string("\xB0\x0A"
                   "c",
                   3),
       "?\nc"},
      {"0xFF is no character", std::string("x\xFFy", 3), "x?y"},
  };
  for (const Case& c : cases) {
    // Old content shows that a strict failure empties the output.
    std::string out = "stale";
    EXPECT_FALSE(GbkToUtf8(c.gbk, out)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_EQ(GbkToUtf8(std::string_view(c.gbk)), c.lenient) << c.name;
  }
  std::string out;
  EXPECT_FALSE(Utf8ToGbk(std::string("a\xC3", 2), out));
  // Only the broken lead byte is replaced; the '(' after it survives.
  EXPECT_EQ(Utf8ToGbk(std::string_view("a\xC3(", 3)), "a?(");
}

TEST(Text, LowerCaseLeavesTrailBytesAlone) {
  // 0x81 0x41 and 0x81 0x61 are two different characters; lowering the trail byte 'A' would
  // turn one into the other.
  EXPECT_EQ(GbkLowerAscii("AbC\x81\x41Z"), "abc\x81\x41z");
  // The bytes differ only by ASCII case, but they are trail bytes and must compare exactly.
  EXPECT_FALSE(GbkEqualsNoCase("\x81\x41", "\x81\x61"));
  EXPECT_TRUE(GbkEqualsNoCase("Robot玩家", "ROBOT玩家"));
  EXPECT_FALSE(GbkEqualsNoCase("ab", "abc"));
}

}  // namespace
}  // namespace plat
