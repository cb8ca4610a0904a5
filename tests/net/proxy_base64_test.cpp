/*
 * Checks CBase64 in both directions: known pairs through its text, byte and static encoders and
 * back, then line breaking in long text, then what the decoder skips, stops at or refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/base64.h"

namespace {

std::vector<uint8_t> V(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// RFC 4648's test vectors cover every remainder of the length modulo 3.
TEST(ProxyBase64, EncodesTheStandardVectors) {
  // One leftover byte gives two characters and two pads, two give three characters and one pad.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"abc", "YWJj"},
  };
  CBase64 b64;
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    std::string text;
    EXPECT_EQ(b64.EncodeToString(V(in), text), 1);
    EXPECT_EQ(text, out);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(b64.EncodeToBytes(V(in), bytes), 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), out);
    EXPECT_EQ(CBase64::Encode(in), out);
    // Decodes the table's text rather than the encoder's output, so matching faults in both cannot
    // cancel out.
    std::vector<uint8_t> back;
    EXPECT_EQ(b64.DecodeString(out, back), 1);
    EXPECT_EQ(back, V(in));
  }
}

TEST(ProxyBase64, LongInputBreaksTextLinesButNeverTheByteForm) {
  CBase64 b64;
  std::vector<uint8_t> in(57);
  // 37 is odd, so the 57 values modulo 256 all differ and a misplaced group shows.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37);
  std::string text;
  b64.EncodeToString(in, text);
  // 54 bytes fill one 72-character line exactly; the last 3 bytes start a second one.
  ASSERT_EQ(text.size(), 72u + 2 + 4);
  EXPECT_EQ(text.substr(72, 2), "\r\n");
  std::vector<uint8_t> unbroken;
  b64.EncodeToBytes(in, unbroken);
  // 57 bytes are 19 groups of three, hence 19 * 4 characters.
  EXPECT_EQ(unbroken.size(), 76u);
  EXPECT_EQ(std::string(unbroken.begin(), unbroken.end()), text.substr(0, 72) + text.substr(74));

  std::string exact;
  b64.EncodeToString(std::vector<uint8_t>(in.begin(), in.begin() + 54), exact);
  EXPECT_EQ(exact.size(), 72u);  // no line end and no padding after a full last line

  std::vector<uint8_t> back;
  EXPECT_EQ(b64.DecodeString(text, back), 1);
  EXPECT_EQ(back, in);
}

TEST(ProxyBase64, DecodingSkipsSpaceAndRejectsStrangers) {
  struct Case {
    const char* text;
    int result;
    const char* bytes;
  };
  // Padding ends the input, so the letters after it are not decoded. A foreign character returns 0
  // and leaves no output, not even the foo before it. Text that stops inside a group also returns
  // 0 but keeps the whole groups: Zm9vYm still gives foo.
  const Case cases[] = {
      {"Zm9v\r\nYmFy", 1, "foobar"}, {" Zm 9v\t", 1, "foo"}, {"Zm9vYg==trailing", 1, "foob"},
      {"Zm9v*mFy", 0, ""},           {"Zm9vY", 0, "foo"},    {"Zm9vYm", 0, "foo"},
  };
  CBase64 b64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> out;
    EXPECT_EQ(b64.DecodeString(c.text, out), c.result);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes);
  }
}

}  // namespace
