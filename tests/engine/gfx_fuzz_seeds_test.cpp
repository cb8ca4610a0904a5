// Writes the seed corpora of the image and pack fuzz targets when QDZV_WRITE_SEEDS is set, so
// that the committed seeds are always made by the encoder and pack writer themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/pps_image.h"
#include "engine/resources/pack.h"
#include "tests/engine/gfx_fixtures.h"
#include "qdzv_test_paths.h"

namespace {

// Builds small pictures and packs in memory, encodes them and stores the bytes in the source
// tree's fuzz folders. WriteSeed replaces a seed of the same name, but the target folder must
// already exist. Its ASSERT leaves only this helper, so a failed open fails the test while later
// seeds are still tried.
void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& b) {
  const std::string path = std::string(QDZV_SOURCE_DIR) + "/fuzz/engine/" + folder + "/" + name;
  std::ofstream out(path, std::ios::binary);
  ASSERT_TRUE(out) << path;
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(FuzzSeeds, WritePpsSeeds) {
  // Only presence counts: a variable set to an empty value also enables writing.
  if (std::getenv("QDZV_WRITE_SEEDS") == nullptr) GTEST_SKIP() << "QDZV_WRITE_SEEDS not set";
  // Six of the 12 pixels are given; the rest stay zero, thus fully transparent.
  engine::ImageData tc = gfxtest::TrueColor(
      4, 3, {0xff102030, 0xff102030, 0x80ffffff, 0x00000000, 0xff000000, 0xff0000ff},
      engine::kImageAlpha | engine::kImageHotSpot);
  tc.hotX = 1;
  tc.hotY = 2;
  for (int mode = 1; mode <= 6; ++mode) {
    WriteSeed("gfx_pps_parse", "alpha_mode" + std::to_string(mode) + ".pps",
              engine::WritePps(tc, mode));
  }
  // Two 3 x 2 frames need 12 pixels: the alphas cover both, the six indexes only the first, so
  // frame two is all index 0.
  engine::ImageData pal = gfxtest::Palette(3, 2, {0, 1, 2, 2, 1, 0}, {0xff0000, 0x00ff00, 0x0000ff},
                                           engine::kImageAlpha | engine::kImageDelays,
                                           {255, 128, 0, 255, 255, 255, 1, 2, 3, 4, 5, 6}, 2);
  // The fixture sets the delay flag but allocates no delays; one entry per frame is needed.
  pal.delays = std::make_unique<uint32_t[]>(2);
  pal.delays[0] = 100;
  pal.delays[1] = 50;
  pal.colorKey = 2;
  WriteSeed("gfx_pps_parse", "palette_frames.pps", engine::WritePps(pal, engine::kPpsSmallest));
  WriteSeed("gfx_pps_parse", "palette_rle.pps", engine::WritePps(pal, engine::kPpsRle));
}

TEST(FuzzSeeds, WritePackSeeds) {
  if (std::getenv("QDZV_WRITE_SEEDS") == nullptr) GTEST_SKIP() << "QDZV_WRITE_SEEDS not set";
  engine::PackWriter w;
  w.AddFile("back.png", {1, 2, 3, 4});
  w.AddFile("click.wav", {5, 6});
  // A zero-length entry, unlike the pack without entries below.
  w.AddFile("empty.txt", {});
  WriteSeed("res_pack_reader", "three.qjr", w.Build());
  engine::PackWriter one;
  one.AddFile("face.pps", engine::WritePps(gfxtest::TrueColor(1, 1, {0xff010203})));
  WriteSeed("res_pack_reader", "one.qjr", one.Build());
  WriteSeed("res_pack_reader", "empty.qjr", engine::PackWriter().Build());
}

}  // namespace
