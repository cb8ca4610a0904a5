// The test peer's own codec must be right on its own, or the connection tests prove nothing.
#include "tests/net/peer/peer_codec.h"

#include <gtest/gtest.h>

namespace {

using nbxpeer::Bytes;

TEST(PeerCodec, PrimitivesMatchPublishedVectors) {
  const char* digits = "123456789";
  EXPECT_EQ(nbxpeer::Crc32(reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
  // FIPS-197 appendix C.1.
  const uint8_t key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const uint8_t plain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  const Bytes expected = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                          0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
  EXPECT_EQ(nbxpeer::AesEcb(key, plain, 16, true), expected);
}

TEST(PeerCodec, WireMessagesHaveTheLayerSizesOfTheFormat) {
  const uint8_t key[16] = {7};
  nbxpeer::PeerMessage m;
  m.header[1] = 201001;
  // No data, no layers: 20 + 20 + 28 bytes; with AES the 48-byte inner layer becomes 64 bytes.
  Bytes plain = nbxpeer::EncodeWire(m, key, false, false);
  EXPECT_EQ(plain.size(), 68u);
  Bytes sealed = nbxpeer::EncodeWire(m, key, true, false);
  ASSERT_EQ(sealed.size(), 84u);
  EXPECT_EQ(nbxpeer::Get32(sealed.data()), 0x100u);
  EXPECT_EQ(nbxpeer::Get32(sealed.data() + 4), 48u);
  EXPECT_EQ(nbxpeer::Get32(sealed.data() + 16), 64u);
  for (bool aes : {false, true}) {
    for (bool zlib : {false, true}) {
      m.data.assign(5000, 0x41);
      Bytes wire = nbxpeer::EncodeWire(m, key, aes, zlib);
      nbxpeer::PeerMessage back;
      ASSERT_TRUE(nbxpeer::DecodeWire(wire.data(), wire.size(), key, back));
      EXPECT_EQ(back.Id(), 201001u);
      EXPECT_EQ(back.data, m.data);
    }
  }
}

}  // namespace
