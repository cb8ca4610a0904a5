// The protection password's answer: digits in groups of four from the left, plus the two halves
// of the challenge.
#include "net/key_pad.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(KeyPadAnswer, SumsGroupsOfFourAndTheChallengeHalves) {
  struct Case {
    const char* digits;
    int32_t challenge;
    int32_t answer;
  } cases[] = {
      {"12345678", 0, 1234 + 5678},                              // 8: two groups
      {"123456789", 12345678, 1234 + 5678 + 9 + 1234 + 5678},    // 9: 4, 4 and 1
      {"123456789012", 7, 1234 + 5678 + 9012 + 0 + 7},           // 12: three groups
      {"1234567890123", 30001, 1234 + 5678 + 9012 + 3 + 3 + 1},  // 13: a last group of one
      {"9999999999999999", 0, 4 * 9999},                         // 16: four groups
      {"0000000100000002", 0, 1 + 2},                            // leading zeros in a group
      {"9999999999999999", -20001, 4 * 9999 - 2 - 1},            // negative: both halves
      {"12345678", -9999, 1234 + 5678 + 0 - 9999},               // only the remainder
      {"12345678", INT32_MIN, 1234 + 5678 - 214748 - 3648},      //
      {"12345678", INT32_MAX, 1234 + 5678 + 214748 + 3647},      //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.digits << " " << c.challenge);
    EXPECT_EQ(nbx::KeyPadAnswer(c.digits, c.challenge), c.answer);
  }
}

}  // namespace
