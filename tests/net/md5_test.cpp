/*
 * Checks the MD5 code against known digests, through its context calls and through the library's
 * one-call hex form. A local helper runs init, update and final, with a choice of start state and
 * piece size, so one digest can be reached by several paths.
 */
#include "net/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "net/nbx_util.h"

namespace {

// A piece of 0 feeds the text in one call, and a null state takes the standard start. An empty
// text fed in pieces makes no update call at all, so final must work straight after init.
std::string Md5Hex(const std::string& text, const uint32_t* state = nullptr, size_t piece = 0) {
  MD5Context ctx;
  MD5Init(&ctx, state);
  if (piece == 0) {
    MD5Update(&ctx, text.data(), text.size());
  } else {
    for (size_t i = 0; i < text.size(); i += piece)
      MD5Update(&ctx, text.data() + i, std::min(piece, text.size() - i));
  }
  MD5Final(&ctx);
  // 16 bytes give 32 hex digits and a NUL.
  char hex[33] = "";
  BytesToHex(ctx.digest, 16, hex);
  return hex;
}

// The test suite of RFC 1321, fed whole and in uneven pieces across block boundaries.
TEST(Md5Test, Rfc1321Suite) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
    EXPECT_EQ(::Md5Hex(c.text), c.digest) << "the library's own hex form";
    // Sizes around 64 leave the block buffer one short, exactly full or one over; the 80-byte text
    // is split by all of them.
    for (size_t piece : {1, 7, 63, 64, 65}) EXPECT_EQ(Md5Hex(c.text, nullptr, piece), c.digest);
  }
}

TEST(Md5Test, PaddingBoundaryLengths) {
  // 55, 56 and 64 bytes put the bit count in the same or the next block.
  EXPECT_EQ(Md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  // 55 bytes, the marker byte and the 8-byte count fill 64 exactly; with 56 the count moves to a
  // second block.
  EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(Md5Test, InitialStateReplacesTheStandardStart) {
  const uint32_t standard[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  EXPECT_EQ(Md5Hex("abc", standard), "900150983cd24fb0d6963f7d28e17f72");

  // Reference values from an independent MD5 written with a chosen start state.
  const uint32_t small[4] = {1, 2, 3, 4};
  EXPECT_EQ(Md5Hex("abc", small), "d0a85717744bfd6e2c7110d734ee0902");
  const uint32_t mixed[4] = {0xDEADBEEFu, 0, 0xFFFFFFFFu, 0x12345678u};
  // The tenth piece covers bytes 63 to 69 and so crosses the block boundary, which shows that the
  // chosen state carries over into the second block.
  EXPECT_EQ(Md5Hex(std::string(100, 'a'), mixed, 7), "27e5a79f3591c88ac27623401e3f466b");
}

}  // namespace
