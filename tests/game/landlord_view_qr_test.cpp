#include <gtest/gtest.h>
#include <qrencode.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/landlord/qr_code_panel.h"

namespace {

uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
}

struct BitmapCase {
  std::string text;
  int modules;
  uint32_t side;
  uint32_t rowBytes;
  uint32_t fileBytes;
};

// 17 bytes are the most a version-1 code holds at level L in 8-bit mode; one more needs version 2.
TEST(QrBitmap, SizesHeaderAndModulesFollowTheSmallestCode) {
  const BitmapCase cases[] = {
      {std::string(17, 'q'), 21, 168, 504, 84726},
      {std::string(18, 'q'), 25, 200, 600, 120054},
  };
  for (const BitmapCase& c : cases) {
    SCOPED_TRACE(c.text.size());
    int modules = -1;
    const std::vector<uint8_t> f = qrpanel::BuildQrBitmap(c.text, &modules);
    ASSERT_EQ(f.size(), c.fileBytes);
    EXPECT_EQ(modules, c.modules);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(U32(f, 2), c.fileBytes);
    EXPECT_EQ(U32(f, 6), 0u);
    EXPECT_EQ(U32(f, 10), 54u);
    EXPECT_EQ(U32(f, 14), 40u);
    EXPECT_EQ(U32(f, 18), c.side);
    EXPECT_EQ(static_cast<int32_t>(U32(f, 22)), -static_cast<int32_t>(c.side));
    EXPECT_EQ(U16(f, 26), 1);
    EXPECT_EQ(U16(f, 28), 24);
    for (size_t at = 30; at < 54; ++at) EXPECT_EQ(f[at], 0) << "header byte " << at;
    EXPECT_EQ(3 * c.side, c.rowBytes);

    // Every pixel against the encoder's own modules: black inside a dark 8 x 8 block, white
    // elsewhere, rows from the top.
    QRcode* code = QRcode_encodeString(c.text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->width, c.modules);
    size_t wrong = 0;
    for (uint32_t y = 0; y < c.side; ++y) {
      for (uint32_t x = 0; x < c.side; ++x) {
        const bool dark = (code->data[(y / 8) * code->width + x / 8] & 1) != 0;
        const uint8_t want = dark ? 0x00 : 0xFF;
        const uint8_t* px = f.data() + 54 + y * c.rowBytes + 3 * x;
        if (px[0] != want || px[1] != want || px[2] != want) ++wrong;
      }
    }
    QRcode_free(code);
    EXPECT_EQ(wrong, 0u);
    // The finder pattern's corner module is dark: the top-left pixel is black.
    EXPECT_EQ(f[54], 0);
  }
}

TEST(QrBitmap, TextsNoCodeHoldsGiveNothing) {
  int modules = -1;
  EXPECT_TRUE(qrpanel::BuildQrBitmap("", &modules).empty());
  EXPECT_EQ(modules, 0);
  // Version 40 at level L holds 2953 bytes in 8-bit mode.
  EXPECT_TRUE(qrpanel::BuildQrBitmap(std::string(2954, 'x'), &modules).empty());
  EXPECT_EQ(modules, 0);
  EXPECT_TRUE(qrpanel::BuildQrBitmap(std::string("ab\0cd", 5)).empty());
  EXPECT_FALSE(qrpanel::BuildQrBitmap(std::string(2953, 'x')).empty());
}

TEST(QrBitmap, TextIsReadWithinItsBlock) {
  std::vector<uint8_t> block(64, 0);
  std::memcpy(block.data() + 32, "http://m.example", 16);
  struct Case {
    const uint8_t* data;
    size_t length;
    std::string want;
  } cases[] = {
      {nullptr, 64, ""},
      {block.data(), 32, ""},            // no byte of text
      {block.data(), 64, "http://m.example"},
      {block.data(), 40, "http://m"},    // no terminator inside: cut at the block's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(qrpanel::ReadQrText(c.data, c.length), c.want);
  }
}

}  // namespace
