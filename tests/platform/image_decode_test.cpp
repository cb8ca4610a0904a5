/*
 * Feeds small pictures built in memory to DecodeImage and checks the DecodedImage it fills. The
 * result has one of two layouts: a palette picture, whose pixels are indexes into paletteRgb, or
 * true colour with four BGRA bytes per pixel. Frames follow one another in pixels, top row first.
 * Tests that expect true colour read it through Bgra, while those that accept either layout look
 * at img.palette first. The last test covers refusal, where the output must stay as it was and a
 * reason must be given.
 */
#include "platform/image_decode.h"

#include <gtest/gtest.h>

#include "tests/platform/image_decode_fixtures.h"

namespace {

using plat::DecodedImage;
using plat::DecodeImage;
using plat::ImageFormat;

// Returns a pixel as 0xAARRGGBB and is valid only for true colour pictures. Whole rows are counted
// first, then pixels, then bytes: in a 2 × 1 picture, frame 1 at x = 1, y = 0 starts at ((1 * 1 +
// 0) * 2 + 1) * 4 = 12.
uint32_t Bgra(const DecodedImage& img, int frame, int x, int y) {
  const uint8_t* p =
      img.pixels.data() + ((static_cast<size_t>(frame) * img.height + y) * img.width + x) * 4;
  return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

TEST(ImageDecodeTest, GifKeepsItsPaletteTransparentIndexFramesAndDelays) {
  // Frame 0 uses index 3 as "no pixel"; frame 1 covers everything. Delays 0 and 7.
  const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
  const auto gif =
      imgtest::MakeGif(3, 2, palette, {{{0, 1, 3, 2, 3, 0}, 0, 3}, {{2, 2, 2, 1, 1, 1}, 7, 3}});
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(gif.data(), gif.size(), ImageFormat::Gif, &img, &error)) << error;
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  ASSERT_EQ(img.frameCount, 2);
  ASSERT_TRUE(img.palette);
  EXPECT_FALSE(img.alpha);
  EXPECT_EQ(img.transparentIndex, 3);
  ASSERT_EQ(img.PaletteCount(), 4);
  EXPECT_EQ(img.paletteRgb[0], 255);  // entry 0 red
  // Entries are three bytes in the order red, green, blue, so entry 2 starts at 6 and its blue is
  // at 8.
  EXPECT_EQ(img.paletteRgb[8], 255);  // entry 2 blue
  // Six indexes for frame 0, then six for frame 1. The transparent index 3 stays in the data and
  // is not replaced by a colour.
  EXPECT_EQ(img.pixels, (std::vector<uint8_t>{0, 1, 3, 2, 3, 0, 2, 2, 2, 1, 1, 1}));
  EXPECT_EQ(img.delays, (std::vector<uint32_t>{0, 7}));
}

TEST(ImageDecodeTest, FramesWithDifferentPalettesComeOutAsTrueColour) {
  // A frame with a local palette of its own cannot share one palette: true colour instead.
  auto gif = imgtest::MakeGif(2, 1, {0xFF0000, 0x00FF00}, {{{0, 1}, 5, -1}, {{1, 0}, 5, -1}});
  // Give the second image descriptor a local table swapping the two colours.
  const size_t second = [&] {
    // Looks for the second image separator, 0x2C. This works because no other byte ahead of it in
    // this tiny file has that value; another palette, delay or size could change that.
    size_t n = 0;
    for (size_t i = 0; i < gif.size(); ++i) {
      if (gif[i] == 0x2C && ++n == 2) return i;
    }
    return size_t{0};
  }();
  ASSERT_NE(second, 0u);
  // The flags follow the separator and eight bytes of position and size. The high bit announces a
  // table and the zero low bits give it 2 entries; it must come directly after, at offset 10.
  gif[second + 9] = 0x80;  // local table of 2 entries
  const uint8_t local[] = {0, 255, 0, 255, 0, 0};
  gif.insert(gif.begin() + static_cast<long>(second) + 10, local, local + 6);
  DecodedImage img;
  ASSERT_TRUE(DecodeImage(gif.data(), gif.size(), ImageFormat::Gif, &img));
  ASSERT_EQ(img.frameCount, 2);
  EXPECT_FALSE(img.palette);
  // The mask drops alpha, so only the colour is compared.
  EXPECT_EQ(Bgra(img, 0, 0, 0) & 0xFFFFFF, 0xFF0000u);
  // Frame 1 holds the indexes 1, 0 and its table is green, red, so it shows red, green. With the
  // global table it would come out the other way round.
  EXPECT_EQ(Bgra(img, 1, 0, 0) & 0xFFFFFF, 0xFF0000u);  // index 1 of the local table: red
  EXPECT_EQ(Bgra(img, 1, 1, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(ImageDecodeTest, SixteenColourBmpIsAPalettePicture) {
  std::vector<uint32_t> palette;
  for (int i = 0; i < 16; ++i) palette.push_back(0x111111u * i);
  // The file packs two pixels into a byte and stores the bottom row first; the decoder must give
  // one index per byte with the top row first.
  const auto bmp = imgtest::MakeBmp16(3, 2, {1, 2, 3, 15, 14, 13}, palette);
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(bmp.data(), bmp.size(), ImageFormat::Bmp, &img, &error)) << error;
  ASSERT_TRUE(img.palette);
  EXPECT_EQ(img.PaletteCount(), 16);
  EXPECT_EQ(img.transparentIndex, -1);
  EXPECT_EQ(img.pixels, (std::vector<uint8_t>{1, 2, 3, 15, 14, 13}));  // top row first
}

TEST(ImageDecodeTest, IconGivesItsFirstPictureOnly) {
  // The first picture is the smaller one, so width 2 and red show that the choice goes by position
  // and not by size.
  const auto ico = imgtest::MakeIcon({{2, 0xFFFF0000}, {4, 0xFF00FF00}});
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(ico.data(), ico.size(), ImageFormat::Icon, &img, &error)) << error;
  EXPECT_EQ(img.frameCount, 1);
  EXPECT_EQ(img.width, 2);
  EXPECT_FALSE(img.palette);
  EXPECT_EQ(Bgra(img, 0, 1, 1) & 0xFFFFFF, 0xFF0000u);
}

// Formats the library writes, read back: size, and the pixels of lossless formats exactly.
TEST(ImageDecodeTest, FormatsReadBack) {
  const std::vector<uint8_t> bgra = {
      0,   0,   255, 255, 0, 255, 0, 255, 255, 0,   0,   255,  // red, green, blue
      255, 255, 255, 255, 0, 0,   0, 255, 255, 255, 255, 255,
  };
  struct Case {
    const char* magick;
    ImageFormat format;
    bool exact;
  };
  const Case cases[] = {
      {"PNG", ImageFormat::Png, true},   {"BMP", ImageFormat::Bmp, true},
      {"TGA", ImageFormat::Targa, true}, {"PCX", ImageFormat::Pcx, true},
      {"TIFF", ImageFormat::Tiff, true}, {"MNG", ImageFormat::Mng, true},
      {"GIF", ImageFormat::Gif, true},   {"JPEG", ImageFormat::Jpeg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magick);
    const auto bytes = imgtest::WriteWithLibrary(c.magick, 3, 2, bgra, false);
    DecodedImage img;
    std::string error;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), c.format, &img, &error)) << error;
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.frameCount, 1);
    // JPEG is lossy, so its pixels are skipped and only size and frame count are checked.
    for (int i = 0; i < 6 && c.exact; ++i) {
      uint32_t got;
      // With so few colours a format may come back in either layout. Palette entries carry no
      // alpha, so 0xFF is filled in; true colour pixels are compared with their own alpha, which
      // must therefore be 255.
      if (img.palette) {
        const uint8_t* e = &img.paletteRgb[img.pixels[i * img.BytesPerPixel()] * 3];
        got = 0xFF000000u | e[0] << 16 | e[1] << 8 | e[2];
      } else {
        got = Bgra(img, 0, i % 3, i / 3);
      }
      const uint8_t* w = &bgra[i * 4];
      EXPECT_EQ(got, 0xFF000000u | w[2] << 16 | w[1] << 8 | w[0]) << "pixel " << i;
    }
  }
}

TEST(ImageDecodeTest, PngKeepsItsAlpha) {
  const std::vector<uint8_t> bgra = {10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0};
  const auto png = imgtest::WriteWithLibrary("PNG", 3, 1, bgra, true);
  DecodedImage img;
  ASSERT_TRUE(DecodeImage(png.data(), png.size(), ImageFormat::Png, &img));
  EXPECT_FALSE(img.palette);
  EXPECT_TRUE(img.alpha);
  // The bytes 10, 20, 30 are blue, green, red, or 0A, 14, 1E in hex, and read as FF1E140A with
  // alpha in front.
  EXPECT_EQ(Bgra(img, 0, 0, 0), 0xFF1E140Au);
  EXPECT_EQ(Bgra(img, 0, 1, 0), 0x803C3228u);
  // Only alpha is checked, because the colour under a fully clear pixel does not show.
  EXPECT_EQ(Bgra(img, 0, 2, 0) >> 24, 0u);
}

TEST(ImageDecodeTest, WbmpIsBlackAndWhite) {
  // Type 0, fixed header 0, width 3, height 1, one row byte: white, black, white.
  const std::vector<uint8_t> wbmp = {0, 0, 3, 1, 0xA0};
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(wbmp.data(), wbmp.size(), ImageFormat::Wbmp, &img, &error)) << error;
  ASSERT_EQ(img.width, 3);
  // Reads the colour from either layout, since the test does not fix which one a two-colour
  // picture gets.
  auto colour = [&](int x) {
    if (!img.palette) return Bgra(img, 0, x, 0) & 0xFFFFFF;
    const uint8_t* e = &img.paletteRgb[img.pixels[x * img.BytesPerPixel()] * 3];
    return static_cast<uint32_t>(e[0] << 16 | e[1] << 8 | e[2]);
  };
  // 0xA0 is 10100000 in binary; the leftmost bit is the first pixel, and a set bit means white.
  EXPECT_EQ(colour(0), 0xFFFFFFu);
  EXPECT_EQ(colour(1), 0u);
}

TEST(ImageDecodeTest, RefusesBadData) {
  const auto gif = imgtest::MakeGif(2, 1, {0xFF0000, 0x00FF00}, {{{0, 1}, 0, -1}});
  const auto png = imgtest::WriteWithLibrary("PNG", 1, 1, {1, 2, 3, 255}, false);
  // Two small frames on a 65535 × 65535 screen: composing them would need the whole screen.
  std::vector<uint8_t> huge =
      imgtest::MakeGif(2, 1, {0, 0xFFFFFF}, {{{0, 1}, 0, -1}, {{1, 0}, 0, -1}});
  // Bytes 6 to 9 are the screen's width and height, right after the six-byte signature. At four
  // bytes per pixel such a screen would take over 17 GB, so it has to be refused before memory is
  // set aside.
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ImageFormat format;
  };
  // The cuts fall at chosen places: 20 bytes of PNG end inside the header chunk, just after the
  // width, and 13 bytes of GIF end before the palette.
  const Case cases[] = {
      {"empty", {}, ImageFormat::Png},
      {"garbage", {1, 2, 3, 4, 5, 6, 7, 8}, ImageFormat::Png},
      {"cut short", std::vector<uint8_t>(png.begin(), png.begin() + 20), ImageFormat::Png},
      {"png bytes read as gif", png, ImageFormat::Gif},
      {"gif header only", std::vector<uint8_t>(gif.begin(), gif.begin() + 13), ImageFormat::Gif},
      {"screen too large", huge, ImageFormat::Gif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedImage img;
    // A marker value that a decoder writing to the output before it fails would overwrite.
    img.width = 77;
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), c.format, &img, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(img.width, 77);  // left untouched
  }
}

}  // namespace
