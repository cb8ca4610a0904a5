/*
 * Checks the hall block cipher by round trip, by a published AES vector and by input it must
 * refuse. HallEncipher works in place on the caller's vector and reports success as a bool;
 * HallDecipher takes a pointer and a length and returns a new buffer or nothing. Neither side
 * pads, so callers must bring whole blocks.
 */
#include "net/hall_cipher.h"

#include <gtest/gtest.h>

namespace {

using nbx::hall::HallDecipher;
using nbx::hall::HallEncipher;

const std::vector<uint8_t> kKey = {0x5e, 0x0c, 0x9a, 0x2b, 0x7d, 0x41, 0xf3, 0x86,
                                   0xa9, 0xc0, 0xe2, 0x5b, 0x8d, 0x7f, 0x1a, 0x43};

TEST(HallCipher, WholeBlocksKeepTheirLength) {
  // One block, two blocks and 82 blocks; the byte pattern i * 7 makes neighbouring blocks differ.
  for (size_t len : {16u, 32u, 1312u}) {
    std::vector<uint8_t> plain(len);
    for (size_t i = 0; i < len; ++i) plain[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> bytes = plain;
    ASSERT_TRUE(HallEncipher(kKey, bytes)) << len;
    EXPECT_EQ(bytes.size(), len);  // no extra block for an exact multiple of 16
    EXPECT_NE(bytes, plain);
    auto back = HallDecipher(kKey, bytes.data(), bytes.size());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, plain);
  }
}

TEST(HallCipher, FipsVectorUnderTheHallCoder) {
  // FIPS-197 appendix C.1: the cipher under the hall coder is plain AES-128.
  std::vector<uint8_t> key(16), block(16);
  for (int i = 0; i < 16; ++i) {
    key[i] = static_cast<uint8_t>(i);
    block[i] = static_cast<uint8_t>(i * 0x11);
  }
  ASSERT_TRUE(HallEncipher(key, block));
  const uint8_t expected[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
  EXPECT_EQ(std::vector<uint8_t>(expected, expected + 16), block);
}

TEST(HallCipher, OtherLengthsAndKeysAreRefused) {
  // 20 bytes is one block and a 4-byte rest, which must be refused as a whole and not enciphered
  // in part.
  std::vector<uint8_t> bytes(20, 1);
  EXPECT_FALSE(HallEncipher(kKey, bytes));
  EXPECT_EQ(bytes.size(), 20u);  // untouched
  std::vector<uint8_t> empty;
  EXPECT_FALSE(HallEncipher(kKey, empty));
  std::vector<uint8_t> block(16, 0);
  EXPECT_FALSE(HallEncipher(std::vector<uint8_t>(15, 1), block));
  // Lengths either side of one block are refused on the length alone; the 17 here goes past the
  // 16-byte buffer, so the check must come before any read.
  EXPECT_FALSE(HallDecipher(kKey, block.data(), 15).has_value());
  EXPECT_FALSE(HallDecipher(kKey, nullptr, 0).has_value());
  EXPECT_FALSE(HallDecipher(kKey, block.data(), 17).has_value());
}

}  // namespace
