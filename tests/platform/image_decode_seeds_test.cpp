// Writes the seed corpus of the picture decoder's fuzz target when QDZV_WRITE_SEEDS is set: each
// seed is a format byte followed by a small file made by the fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image_decode.h"
#include "tests/platform/image_decode_fixtures.h"
#include "qdzv_test_paths.h"

namespace {

// The tag is the numeric value of the ImageFormat entry, so renumbering that enum makes stored
// seeds stand for other formats. The target folder must already exist, because ofstream does not
// create it. A failed ASSERT leaves only this function, and the test goes on with the next seed.
void WriteSeed(const std::string& name, plat::ImageFormat format, const std::vector<uint8_t>& b) {
  const std::string path = std::string(QDZV_SOURCE_DIR) + "/fuzz/platform/image_decode/" + name;
  std::ofstream out(path, std::ios::binary);
  ASSERT_TRUE(out) << path;
  const char tag = static_cast<char>(format);
  out.write(&tag, 1);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(FuzzSeeds, WriteImageDecodeSeeds) {
  // Skipping keeps ordinary test runs from writing into the source tree.
  if (std::getenv("QDZV_WRITE_SEEDS") == nullptr) GTEST_SKIP() << "QDZV_WRITE_SEEDS not set";
  using plat::ImageFormat;
  WriteSeed("frames.gif", ImageFormat::Gif,
            imgtest::MakeGif(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0},
                             {{{0, 1, 3, 2, 3, 0}, 0, 3}, {{2, 2, 2, 1, 1, 1}, 7, 3}}));
  WriteSeed("sixteen.bmp", ImageFormat::Bmp,
            imgtest::MakeBmp16(3, 2, {1, 2, 3, 15, 14, 13}, {0, 0xFFFFFF, 0x808080}));
  WriteSeed("two.ico", ImageFormat::Icon, imgtest::MakeIcon({{2, 0xFFFF0000}, {4, 0xFF00FF00}}));
  // Four pixels whose alpha is 255, 128, 0 and 255, so the PNG seed holds opaque, half-clear and
  // fully clear ones.
  const std::vector<uint8_t> bgra = {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 9, 9, 9, 255};
  WriteSeed("alpha.png", ImageFormat::Png, imgtest::WriteWithLibrary("PNG", 2, 2, bgra, true));
  WriteSeed("plain.tga", ImageFormat::Targa, imgtest::WriteWithLibrary("TGA", 2, 2, bgra, false));
  WriteSeed("plain.pcx", ImageFormat::Pcx, imgtest::WriteWithLibrary("PCX", 2, 2, bgra, false));
  WriteSeed("plain.jpg", ImageFormat::Jpeg, imgtest::WriteWithLibrary("JPEG", 2, 2, bgra, false));
  // Written by hand: 3 wide, 1 high, and the top bits 101 of 0xA0 are the pixels.
  WriteSeed("black.wbmp", ImageFormat::Wbmp, {0, 0, 3, 1, 0xA0});
}

}  // namespace
