// Colour inversion, shortening GBK texts at character boundaries, and the main-window flash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/window_helpers.h"
#include "platform/headless.h"
#include "platform/window.h"

namespace {

using engine::InvertColor;
using engine::TruncateTextDbcs;

TEST(InvertColorTest, LowBytesInvertedHighByteCleared) {
  EXPECT_EQ(InvertColor(0x00FF8000u), 0x00007FFFu);
  EXPECT_EQ(InvertColor(0xFF000000u), 0x00FFFFFFu);
  EXPECT_EQ(InvertColor(0x00FFFFFFu), 0u);
}

// "\xC4\xE3" is one two-byte character; 0x80 itself is a single byte.
struct TruncateCase {
  const char* source;
  int n;
  const char* expected;
};

class TruncateTest : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateTest, KeepsWholeCharactersAndEndsWithDots) {
  const TruncateCase& c = GetParam();
  // Guard bytes around the destination catch a write outside its n bytes.
  std::string buffer(static_cast<size_t>(c.n) + 2, '#');
  TruncateTextDbcs(c.source, &buffer[1], c.n);
  EXPECT_EQ(buffer.front(), '#');
  EXPECT_EQ(buffer.back(), '#');
  EXPECT_STREQ(&buffer[1], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TruncateTest,
    ::testing::Values(
        TruncateCase{"abcdefghijk", 10, "abcdefg.."},  // 11 letters
        TruncateCase{"abcdefghi", 10, "abcdefghi"},    // 9 bytes: whole
        TruncateCase{"abcdefghij", 10, "abcdefg.."},   // exactly n bytes: shortened
        TruncateCase{"", 10, ""},
        // A two-byte character starting at n - 4 stays whole, one dot follows.
        TruncateCase{"abcdef\xC4\xE3xyz", 10, "abcdef\xC4\xE3."},
        // A two-byte character straddling n - 4 is kept, two dots follow.
        TruncateCase{"abcde\xC4\xE3wxyz", 10, "abcde\xC4\xE3.."},
        TruncateCase{"\xC4\xE3\xC4\xE3\xC4\xE3\xC4\xE3", 7, "\xC4\xE3\xC4\xE3.."},
        TruncateCase{"\xC4\xE3\xC4\xE3\xC4\xE3\xC4\xE3", 8, "\xC4\xE3\xC4\xE3\xC4\xE3."},
        TruncateCase{"\x80\x80\x80\x80\x80\x80", 5, "\x80\x80.."},  // 0x80 is a single byte
        TruncateCase{"abcdefgh", 5, "ab.."},
        TruncateCase{"abcdefgh", 4, ""}));  // no room: an empty text

TEST(TruncateTextDbcsTest, NeverSplitsACharacterWhateverTheWidth) {
  const std::string text =
      "\xC4\xE3"
      "a\xBA\xC3"
      "bc\xCA\xC0\xBD\xE7"
      "d";
  for (int n = 5; n <= static_cast<int>(text.size()) + 2; ++n) {
    std::string out(static_cast<size_t>(n), '#');
    TruncateTextDbcs(text.c_str(), out.data(), n);
    const size_t len = std::strlen(out.c_str());
    ASSERT_LT(len, static_cast<size_t>(n));
    size_t kept = len;
    while (kept > 0 && out[kept - 1] == '.') --kept;
    // The kept bytes are a whole-character prefix of the text.
    size_t pos = 0;
    while (pos < kept) pos += static_cast<unsigned char>(text[pos]) > 0x80 ? 2 : 1;
    EXPECT_EQ(pos, kept) << "n = " << n;
    EXPECT_EQ(out.compare(0, kept, text, 0, kept), 0) << "n = " << n;
  }
}

TEST(FlashMainWindowTest, FlashesOnlyWhenAnotherWindowIsInFront) {
  plat::headless::Enable();
  plat::WindowOptions o;
  o.title = "main";
  o.bounds = {0, 0, 40, 30};
  std::string error;
  auto window = plat::Window::Create(o, &error);
  ASSERT_TRUE(window) << error;
  plat::InputMessage m;
  auto drain = [&] {
    window->PumpEvents();
    while (window->NextMessage(m)) {
    }
  };
  drain();
  engine::FlashMainWindow();  // no main window registered: nothing happens
  engine::SetMainWindow(window.get());
  ASSERT_TRUE(window->IsForeground());
  engine::FlashMainWindow();
  EXPECT_EQ(window->FlashCount(), 0);
  plat::headless::InjectFocus(*window, false);
  drain();
  engine::FlashMainWindow();
  EXPECT_EQ(window->FlashCount(), 1);
  engine::SetMainWindow(nullptr);
  engine::FlashMainWindow();
  EXPECT_EQ(window->FlashCount(), 1);
}

}  // namespace
