// The build turns every narrow literal into GBK bytes; the program's texts, files and wire
// records depend on it.
#include <gtest/gtest.h>

#include <cstring>

TEST(Charset, ChineseLiteralIsGbk) {
  const char* text = "游戏玩家";
  const unsigned char expected[] = {0xD3, 0xCE, 0xCF, 0xB7, 0xCD, 0xE6, 0xBC, 0xD2};
  ASSERT_EQ(std::strlen(text), sizeof expected);
  EXPECT_EQ(std::memcmp(text, expected, sizeof expected), 0);
  EXPECT_EQ(std::strlen("两"), 2u);
}
