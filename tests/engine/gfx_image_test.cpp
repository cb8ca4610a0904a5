#include <gtest/gtest.h>

#include "engine/graphics/image.h"
#include "tests/engine/gfx_fixtures.h"

namespace {

using engine::ImageData;
using engine::ImageHolder;
using engine::ImageRef;
using gfxtest::Palette;
using gfxtest::TrueColor;

ImageRef RefTo(ImageData* img, int w, int h, int frame = 0) {
  ImageRef ref;
  ref.serial = img->serial;
  ref.image = img;
  ref.width = w;
  ref.height = h;
  ref.frame = frame;
  return ref;
}

ImageData Animated(std::initializer_list<uint32_t> delays) {
  const int frames = static_cast<int>(delays.size());
  ImageData img = TrueColor(1, 1, {}, engine::kImageDelays, frames);
  img.delays = std::make_unique<uint32_t[]>(frames);
  int i = 0;
  for (uint32_t d : delays) img.delays[i++] = d;
  return img;
}

TEST(ImageHolder, EmptyHolderAnswersDefaults) {
  ImageHolder h;
  EXPECT_EQ(h.GetColorKey(), engine::kNoColor);
  EXPECT_EQ(h.GetFrameCount(), 0);
  EXPECT_EQ(h.GetSerial(), 0u);
  EXPECT_FALSE(h.IsCurrent());
  EXPECT_FALSE(h.GetPixel(0, 0));
  EXPECT_EQ(h.GetPixelColor(0, 0), 0u);
  EXPECT_EQ(h.GetFrameDelay(0), 0u);
  EXPECT_EQ(h.SetFrame(3), 0u);
  EXPECT_EQ(h.SetFrameAtTime(50, 2), 2u);
  h.MarkChanged();  // nothing to mark
}

TEST(ImageHolder, SetFrameWrapsAndMarksOnlyChanges) {
  ImageData img = Animated({10, 20, 30, 40});
  ImageHolder h;
  h.SetRef(RefTo(&img, 1, 1));
  EXPECT_EQ(h.SetFrame(5), 20u);
  EXPECT_EQ(h.GetFrame(), 1);
  EXPECT_TRUE(img.flags & engine::kImageFrameChanged);
  h.ClearChanged();
  EXPECT_EQ(h.SetFrame(1), 20u);
  EXPECT_FALSE(img.flags & engine::kImageFrameChanged);
  // NextFrame moves on without the mark.
  EXPECT_EQ(h.NextFrame(), 30u);
  EXPECT_EQ(h.GetFrame(), 2);
  EXPECT_FALSE(img.flags & engine::kImageFrameChanged);
  EXPECT_EQ(h.GetTotalDelay(), 100u);
  EXPECT_EQ(h.GetFrameDelay(6), 30u);
}

TEST(ImageHolder, SetFrameAtTimePicksTheFrameOfTheElapsedTime) {
  struct Case {
    uint32_t elapsed;
    int start;
    int current;
    uint32_t result;
    int frame;
  };
  const Case cases[] = {
      {1000, 0, 0, 100, 1},  // 1000 mod 300 = 100, and 100 < 200
      {50, 0, 0, 0, 0},      // frame 0 is already shown: startFrame comes back
      {50, 2, 0, 100, 2},    // counted from the start frame
      {299, 1, 1, 100, 0},   // 1 → 2 → 0
      {299, 1, 0, 1, 0},     // lands on the frame already shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    ImageData img = Animated({100, 100, 100});
    ImageHolder h;
    h.SetRef(RefTo(&img, 1, 1, c.current));
    EXPECT_EQ(h.SetFrameAtTime(c.elapsed, c.start), c.result);
    EXPECT_EQ(h.GetFrame(), c.frame);
  }
}

TEST(ImageHolder, OneFrameImageIgnoresFrameChanges) {
  ImageData img = TrueColor(2, 2, {});
  img.delays = std::make_unique<uint32_t[]>(1);
  img.delays[0] = 70;
  ImageHolder h;
  h.SetRef(RefTo(&img, 2, 2));
  EXPECT_EQ(h.SetFrame(3), 0u);
  EXPECT_EQ(h.NextFrame(), 0u);
  EXPECT_EQ(h.SetFrameAtTime(500, 4), 4u);
  EXPECT_EQ(h.GetFrame(), 0);
}

TEST(ImageHolder, PixelQueriesFollowTheLayouts) {
  // True colour, 3 x 2 frame, two frames; the holder shows a 2 x 1 part at (1, 1) of frame 1.
  ImageData tc = TrueColor(3, 2,
                           {0xff000001, 0xff000002, 0xff000003, 0xff000004, 0xff000005, 0xff000006,
                            0xff000007, 0xff000008, 0xff000009, 0xff00000a, 0x0000000b, 0xff00000c},
                           0, 2);
  ImageRef ref = RefTo(&tc, 2, 1, 1);
  ref.srcX = 1;
  ref.srcY = 1;
  ImageHolder h;
  h.SetRef(ref);
  EXPECT_FALSE(h.GetPixel(0, 0));  // (2, 4) of the strip: alpha 0
  EXPECT_TRUE(h.GetPixel(1, 0));
  EXPECT_FALSE(h.GetPixel(2, 0));  // beyond the part's width, though the frame is wider
  EXPECT_FALSE(h.GetPixel(-1, 0));
  EXPECT_EQ(h.GetPixelColor(2, 1), 0x0c0000u);  // COLORREF of blue 0x0c
  EXPECT_EQ(h.GetPixelAlpha(1, 1), 0u);

  // Palette without alpha: the colour key decides; with alpha the alpha byte decides.
  ImageData p1 = Palette(2, 1, {0, 1}, {0x102030, 0x405060});
  p1.colorKey = 1;
  ImageHolder hp;
  hp.SetRef(RefTo(&p1, 2, 1));
  EXPECT_TRUE(hp.GetPixel(0, 0));
  EXPECT_FALSE(hp.GetPixel(1, 0));
  EXPECT_EQ(hp.GetPixelAlpha(1, 0), 0u);
  EXPECT_EQ(hp.GetPixelColor(1, 0), 0x605040u);  // the key is not tested for the colour

  ImageData p2 = Palette(2, 1, {1, 0}, {0x102030, 0x405060}, engine::kImageAlpha, {9, 0});
  p2.colorKey = 1;
  ImageHolder ha;
  ha.SetRef(RefTo(&p2, 2, 1));
  EXPECT_EQ(ha.GetPixelAlpha(0, 0), 9u);  // alpha plane wins over the key
  EXPECT_FALSE(ha.GetPixel(0, 0));        // but the hit test honours both
  EXPECT_FALSE(ha.GetPixel(1, 0));

  // Palette index beyond the palette has no colour.
  ImageData p3 = Palette(1, 1, {7}, {0x112233});
  ImageHolder hb;
  hb.SetRef(RefTo(&p3, 1, 1));
  EXPECT_EQ(hb.GetPixelColor(0, 0), 0u);
}

TEST(ImageHolder, GridLayoutAddressesFramesByCell) {
  // Four 2 x 1 frames in a grid of two columns: the block is 4 pixels wide and 2 rows high.
  ImageData img = TrueColor(4, 2,
                            {0xff0000a0, 0xff0000a1, 0xff0000b0, 0xff0000b1, 0xff0000c0, 0xff0000c1,
                             0x000000d0, 0xff0000d1});
  img.width = 2;
  img.height = 1;
  img.frameCount = 4;
  img.frameColumns = 2;
  ImageHolder h;
  for (int f = 0; f < 4; ++f) {
    h.SetRef(RefTo(&img, 2, 1, f));
    EXPECT_EQ(h.GetPixelColor(1, 0), static_cast<uint32_t>((0xa1 + 0x10 * f) << 16)) << f;
  }
  EXPECT_FALSE(h.GetPixel(0, 0));  // frame 3, (0, 0): alpha 0
  EXPECT_TRUE(h.GetPixel(1, 0));
}

TEST(ImageHolder, IsCurrentFollowsTheSerial) {
  ImageData img = TrueColor(1, 1, {});
  img.serial = 5;
  ImageHolder h;
  h.SetRef(RefTo(&img, 1, 1));
  EXPECT_TRUE(h.IsCurrent());
  img.serial = 6;  // the cache reloaded the picture
  EXPECT_FALSE(h.IsCurrent());
  ImageData other = TrueColor(1, 1, {});
  h.SetImageData(&other);
  EXPECT_EQ(h.GetSerial(), 5u);
}

TEST(ImageData, CopyDuplicatesOwnedPartsAndResetsLayoutFields) {
  ImageData src = Palette(2, 1, {0, 1}, {0x010203, 0x040506}, engine::kImageDelays, {}, 1);
  src.delays = std::make_unique<uint32_t[]>(1);
  src.delays[0] = 33;
  src.serial = 9;
  src.frameColumns = 3;
  src.timestamp = 77;
  src.hotX = -2;

  ImageData withPixels;
  engine::CopyImageData(&src, &withPixels, true);
  ASSERT_TRUE(withPixels.pixels);
  EXPECT_NE(withPixels.pixels.get(), src.pixels.get());
  EXPECT_EQ(withPixels.byteSize, 2u);
  EXPECT_EQ(withPixels.pixels[1], 1);
  EXPECT_EQ(withPixels.palette[5], 6);
  EXPECT_EQ(withPixels.delays[0], 33u);
  EXPECT_EQ(withPixels.serial, 9u);
  EXPECT_EQ(withPixels.hotX, -2);
  EXPECT_EQ(withPixels.frameColumns, 1);
  EXPECT_EQ(withPixels.timestamp, 0u);

  ImageData noPixels;
  engine::CopyImageData(&src, &noPixels, false);
  EXPECT_FALSE(noPixels.pixels);
  EXPECT_EQ(noPixels.byteSize, 0u);
  EXPECT_EQ(noPixels.paletteCount, 2);

  engine::FreeImageData(&withPixels);
  EXPECT_FALSE(withPixels.pixels);
  EXPECT_FALSE(withPixels.palette);
  EXPECT_EQ(withPixels.flags, 0u);
  EXPECT_EQ(withPixels.width, 0);
  engine::FreeImageData(nullptr);
  engine::CopyImageData(nullptr, &noPixels, true);
}

}  // namespace
