#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/graphics/blitter.h"
#include "tests/engine/gfx_fixtures.h"

namespace {

using engine::BlitImage;
using engine::BlitParams;
using engine::BlitRect;
using engine::BlitSurface;
using engine::ImageData;
using engine::kNoColor;
using gfxtest::Canvas;
using gfxtest::Palette;
using gfxtest::TrueColor;
namespace blit = engine::blit;

BlitSurface Surface(Canvas& c) {
  return BlitSurface{c.px.data(), c.w, c.h};
}

BlitParams At(int cx, int cy, int w, int h, double angle = 0, uint32_t style = 0) {
  BlitParams p;
  p.centerX = p.worldX = cx;
  p.centerY = p.worldY = cy;
  p.width = w;
  p.height = h;
  p.angle = angle;
  p.style = style;
  return p;
}

void Draw(Canvas& c, BlitParams p, const ImageData& img, double opacity = 1,
          uint32_t matte = kNoColor) {
  BlitImage(Surface(c), p, img, 0, 0, img.width, img.height * img.frameCount, opacity, matte);
}

TEST(Blitter, OriginOfUnrotatedPictures) {
  // Odd and even sizes centred at (10, 10) both start at (8, 8).
  for (int size : {3, 4}) {
    SCOPED_TRACE(size);
    ImageData img = TrueColor(size, size, {});
    for (uint32_t i = 0; i < img.byteSize; i += 4) gfxtest::PutArgb(&img.pixels[i], 0xff112233);
    Canvas c(20, 20, 0xff000000);
    Draw(c, At(10, 10, size, size), img);
    EXPECT_EQ(c.At(8, 8), 0xff112233u);
    EXPECT_EQ(c.At(7, 8), 0xff000000u);
    EXPECT_EQ(c.At(8, 7), 0xff000000u);
    EXPECT_EQ(c.At(7 + size, 7 + size), 0xff112233u);
    EXPECT_EQ(c.At(8 + size, 8), 0xff000000u);
    EXPECT_EQ(c.CountNot(0xff000000), size * size);
  }
}

struct PixelCase {
  const char* name;
  uint32_t src;  // one source pixel 0xAARRGGBB
  uint32_t flags;
  uint32_t dst;
  double opacity;
  uint32_t matte;
  uint32_t expect;
};

TEST(Blitter, PixelRulesOfTrueColourPictures) {
  const PixelCase cases[] = {
      // Alpha blend: opaque white over opaque black is (255 × 255) >> 8 = 254.
      {"opaque over opaque", 0xffffffff, engine::kImageAlpha, 0xff000000, 1, kNoColor, 0xfffefefe},
      {"half alpha over grey", 0x80ff0000, engine::kImageAlpha, 0xff404040, 1, kNoColor,
       (0xffu << 24) | (((255 * 128 + 64 * 127) >> 8) << 16) | ((64 * 127 >> 8) << 8) |
           (64 * 127 >> 8)},
      {"onto transparent takes the source", 0x80102030, engine::kImageAlpha, 0x00ffffff, 1,
       kNoColor, 0x80102030},
      // Opacity 0.5 makes a = 127: A = (255 × 127) >> 8 = 126.
      {"opacity half", 0xffc8c8c8, engine::kImageAlpha, 0xff000000, 0.5, kNoColor,
       0xff000000 | ((200 * 126 >> 8) * 0x010101u)},
      {"transparent pixel skipped", 0x00ffffff, engine::kImageAlpha, 0xff010203, 1, kNoColor,
       0xff010203},
      // With a matte colour the pixel mixes with the matte and needs alpha above its top byte.
      {"matte passes above its alpha", 0xc9ff0000, engine::kImageAlpha, 0xff000000, 1, 0xc800ff00,
       0xff000000 | (((255 * 201) >> 8) << 16) | (((255 * 54) >> 8) << 8)},
      {"matte refuses equal alpha", 0xc8ff0000, engine::kImageAlpha, 0xff000000, 1, 0xc800ff00,
       0xff000000},
      // Keyed copy (no alpha plane): opacity 1 copies all four bytes, below 1 mixes.
      {"keyed copy", 0x7f123456, engine::kImageTransparent, 0xff000000, 1, kNoColor, 0x7f123456},
      {"keyed copy skips alpha 0", 0x00123456, engine::kImageTransparent, 0xffabcdef, 1, kNoColor,
       0xffabcdef},
      {"keyed copy at half", 0xffc8c8c8, engine::kImageTransparent, 0xff000000, 0.5, kNoColor,
       0xff000000 | ((200 * 127 >> 8) * 0x010101u)},
      {"keyed copy at half with matte", 0xffc8c8c8, engine::kImageTransparent, 0xff000000, 0.5,
       0x000000ff,
       0xff000000 | ((200 * 127 + 255 * 128) >> 8) << 16 | ((200 * 127 >> 8) << 8) |
           (200 * 127 >> 8)},
      {"nothing at opacity 0", 0xffffffff, engine::kImageAlpha, 0xff000000, 0, kNoColor,
       0xff000000},
      // Plain copy ignores the alpha byte.
      {"plain copy", 0x00abcdef, 0, 0xff000000, 1, kNoColor, 0x00abcdef},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImageData img = TrueColor(1, 1, {c.src}, c.flags);
    Canvas canvas(3, 3, c.dst);
    Draw(canvas, At(2, 2, 1, 1), img, c.opacity, c.matte);
    EXPECT_EQ(canvas.At(1, 1), c.expect) << std::hex << canvas.At(1, 1);
    EXPECT_EQ(canvas.At(0, 0), c.dst);
  }
}

TEST(Blitter, WholeRowsBlendAsSinglePixelsDo) {
  // Rows are blended several pixels at a time; every pixel must come out as it does alone.
  const uint32_t src[] = {0xffffffff, 0x80ff0000, 0x00123456, 0x01ffffff, 0xfe000000, 0x80102030,
                          0xff010203, 0x7f7f7f7f, 0x00000000, 0xc0a0b0c0, 0x40ffffff};
  const uint32_t dst[] = {0xff000000, 0xff404040, 0xffabcdef, 0x00ffffff, 0x80ffffff, 0x00000000,
                          0x10203040, 0xff7f7f7f, 0x12345678, 0xfe010203, 0x01020304};
  constexpr int n = 11;
  ImageData row = TrueColor(n, 1, {}, engine::kImageAlpha);
  Canvas whole(n, 1);
  for (int i = 0; i < n; ++i) {
    gfxtest::PutArgb(&row.pixels[i * 4], src[i]);
    gfxtest::PutArgb(&whole.px[i * 4], dst[i]);
  }
  Draw(whole, At(n / 2 + 1, 1, n, 1), row);
  for (int i = 0; i < n; ++i) {
    ImageData one = TrueColor(1, 1, {src[i]}, engine::kImageAlpha);
    Canvas single(1, 1, dst[i]);
    Draw(single, At(1, 1, 1, 1), one);
    EXPECT_EQ(whole.At(i, 0), single.At(0, 0)) << i;
  }
}

TEST(Blitter, InsideBlendOnlyOverOpaqueDestination) {
  ImageData img = TrueColor(2, 1, {0xffffffff, 0xffffffff}, engine::kImageAlpha);
  Canvas c(2, 1);
  gfxtest::PutArgb(&c.px[0], 0xff000000);
  gfxtest::PutArgb(&c.px[4], 0xfe000000);
  BlitParams p = At(1, 0, 2, 1, 0, blit::STYLE_INSIDE);
  p.centerY = 1;  // (1 + 1) / 2 = 1 row above the centre
  Draw(c, p, img);
  EXPECT_EQ(c.At(0, 0), 0xfffefefe);
  EXPECT_EQ(c.At(1, 0), 0xfe000000);  // alpha below 255: untouched
}

TEST(Blitter, PaletteCoverageAndColours) {
  // Index 1 is the colour key; index 5 lies beyond the palette and reads as black.
  ImageData img = Palette(3, 1, {0, 1, 5}, {0x102030, 0x405060});
  img.colorKey = 1;
  Canvas c(3, 1, 0xff777777);
  BlitParams p = At(2, 1, 3, 1);
  Draw(c, p, img);
  EXPECT_EQ(c.At(0, 0), 0xff102030u);
  EXPECT_EQ(c.At(1, 0), 0xff777777u);
  EXPECT_EQ(c.At(2, 0), 0xff000000u);

  // A matte with top byte 200: palette alpha 200 draws (>=), true-colour alpha 200 does not (>).
  ImageData pa = Palette(1, 1, {0}, {0xffffff}, engine::kImageAlpha, {200});
  Canvas c1(1, 1, 0xff000000);
  Draw(c1, At(1, 1, 1, 1), pa, 1, 0xc8000000);
  EXPECT_NE(c1.At(0, 0), 0xff000000u);
  ImageData ta = TrueColor(1, 1, {0xc8ffffff}, engine::kImageAlpha);
  Canvas c2(1, 1, 0xff000000);
  Draw(c2, At(1, 1, 1, 1), ta, 1, 0xc8000000);
  EXPECT_EQ(c2.At(0, 0), 0xff000000u);
}

TEST(Blitter, PixelRulesOfPalettePictures) {
  struct Case {
    const char* name;
    uint32_t flags;
    uint8_t alpha;
    uint32_t dst;
    double opacity;
    uint32_t matte;
    uint32_t style;
    uint32_t expect;
  };
  // Palette colour 0xc8c8c8 (200 in each channel).
  const Case cases[] = {
      {"keyed copy", 0, 0, 0x00000000, 1, kNoColor, 0, 0xffc8c8c8},
      {"keyed copy at half", 0, 0, 0xff000000, 0.5, kNoColor, 0,
       0xff000000 | ((200 * 127 >> 8) * 0x010101u)},
      {"alpha blend", engine::kImageAlpha, 128, 0xff000000, 1, kNoColor, 0,
       0xff000000 | ((200 * 128 >> 8) * 0x010101u)},
      {"alpha blend at half", engine::kImageAlpha, 255, 0xff000000, 0.5, kNoColor, 0,
       0xff000000 | ((200 * ((255 * 127) >> 8) >> 8) * 0x010101u)},
      {"alpha blend with matte", engine::kImageAlpha, 128, 0xff000000, 1, 0x80ff0000, 0,
       0xff000000 | ((200 * 128 + 255 * 127) >> 8) | ((200 * 128 >> 8) * 0x010100u)},
      {"alpha 0 skipped", engine::kImageAlpha, 0, 0xff010203, 1, kNoColor, 0, 0xff010203},
      {"inside over opaque", engine::kImageAlpha, 255, 0xff000000, 1, kNoColor, blit::STYLE_INSIDE,
       0xff000000 | ((200 * 255 >> 8) * 0x010101u)},
      {"inside over translucent", engine::kImageAlpha, 255, 0x80000000, 1, kNoColor,
       blit::STYLE_INSIDE, 0x80000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageData img = Palette(1, 1, {0}, {0xc8c8c8}, c.flags, {c.alpha});
    Canvas canvas(3, 3, c.dst);
    Draw(canvas, At(2, 2, 1, 1, 0, c.style), img, c.opacity, c.matte);
    EXPECT_EQ(canvas.At(1, 1), c.expect) << std::hex << canvas.At(1, 1);
  }
}

TEST(Blitter, SmoothRotationWeightsSumToOne) {
  // A uniform opaque picture turned 45 degrees: every drawn pixel has the picture's colour, at
  // alpha (255 × 255) >> 8 on a transparent destination; nothing lands outside the 2R square.
  ImageData img = TrueColor(8, 8, {});
  for (int i = 0; i < 64; ++i) gfxtest::PutArgb(&img.pixels[i * 4], 0xff4080c0);
  Canvas c(30, 30, 0);
  Draw(c, At(15, 15, 8, 8, 45, blit::STYLE_SMOOTH_ROTATE), img);
  int drawn = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      if (c.At(x, y) == 0) continue;
      ++drawn;
      EXPECT_EQ(c.At(x, y), 0xfe4080c0u) << x << "," << y;
      EXPECT_TRUE(x >= 15 - 5 && x < 15 + 5 && y >= 15 - 5 && y < 15 + 5) << x << "," << y;
    }
  }
  EXPECT_GT(drawn, 40);  // about the picture's 64 pixels
}

TEST(Blitter, PalettePictureWithoutPaletteIsNotDrawn) {
  ImageData img = Palette(1, 1, {0}, {0xffffff});
  img.palette.reset();
  Canvas c(1, 1, 0xff000000);
  Draw(c, At(1, 1, 1, 1), img);
  EXPECT_EQ(c.At(0, 0), 0xff000000u);
}

// The 3 x 3 picture whose pixel at row r, column k has blue 10 r + k + 1.
ImageData Numbered3x3(uint32_t flags = engine::kImageAlpha) {
  ImageData img = TrueColor(3, 3, {}, flags);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      gfxtest::PutArgb(&img.pixels[(r * 3 + k) * 4], 0xff000000u | (10 * r + k + 1));
    }
  }
  return img;
}

TEST(Blitter, RightAngleRotationsOf3x3) {
  // 0 marks an untouched destination pixel of the 4 x 4 square that starts at (8, 8).
  struct Case {
    double angle;
    uint32_t style;
    uint8_t expect[4][4];  // [row][column] of the square, blue channel
  };
  const Case cases[] = {
      {90, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}, {3, 13, 23, 0}, {2, 12, 22, 0}}},
      {180, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 23, 22}, {0, 0, 13, 12}}},
      {270, 0, {{0, 0, 21, 11}, {0, 0, 22, 12}, {0, 0, 23, 13}, {0, 0, 0, 0}}},
      // Smooth rotation at a right angle samples whole pixels: the same picture.
      {90, blit::STYLE_SMOOTH_ROTATE, {{0, 0, 0, 0}, {0, 0, 0, 0}, {3, 13, 23, 0}, {2, 12, 22, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ImageData img = Numbered3x3();
    Canvas canvas(20, 20, 0xff000000);
    Draw(canvas, At(10, 10, 3, 3, c.angle, c.style), img);
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) {
        const uint32_t px = canvas.At(8 + k, 8 + r);
        if (c.expect[r][k] == 0) {
          EXPECT_EQ(px, 0xff000000u) << r << "," << k;
        } else {
          EXPECT_EQ(px & 0xff, (c.expect[r][k] * 255u) >> 8) << r << "," << k;
        }
      }
    }
    EXPECT_EQ(canvas.CountNot(0xff000000) <= 6, true);
  }
}

// The nearest rotation written out pixel by pixel, as a reference for the blitter's row spans.
Canvas ReferenceRotation(const ImageData& img, int cx, int cy, double angle, int size) {
  Canvas c(size, size, 0);
  const double rad = angle * 0.01745327777777778;
  const int64_t cs = angle == 90 || angle == 270 ? 0 : static_cast<int64_t>(std::cos(rad) * 1024);
  const int64_t sn = angle == 90    ? 1024
                     : angle == 270 ? -1024
                                    : static_cast<int64_t>(std::sin(rad) * 1024);
  const int w = img.width, h = img.height;
  const int64_t r = static_cast<int64_t>(std::sqrt(w * 0.5 * w * 0.5 + h * 0.5 * h * 0.5));
  for (int64_t j = 0; j < 2 * r; ++j) {
    for (int64_t i = 0; i < 2 * r; ++i) {
      const int64_t u = i - r, v = j - r;
      const int64_t sx = ((u * cs - v * sn) >> 10) + (w + 1) / 2;
      const int64_t sy = (h + 1) / 2 - ((-u * sn - v * cs) >> 10);
      const int64_t dx = cx - r + i, dy = cy - r + j;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h || dx < 0 || dy < 0 || dx >= size || dy >= size) {
        continue;
      }
      std::memcpy(&c.px[(dy * size + dx) * 4], &img.pixels[(sy * w + sx) * 4], 4);
    }
  }
  return c;
}

TEST(Blitter, RotatedRowsMatchThePixelByPixelRotation) {
  for (int w : {7, 16}) {
    ImageData img = TrueColor(w, 5, {}, engine::kImageTransparent);
    for (int i = 0; i < w * 5; ++i) gfxtest::PutArgb(&img.pixels[i * 4], 0xff000000u | (i + 1));
    for (double angle = 0.5; angle < 360; angle += 7.25) {
      SCOPED_TRACE(std::to_string(w) + " at " + std::to_string(angle));
      Canvas got(30, 30, 0);
      Draw(got, At(14, 13, w, 5, angle), img);
      const Canvas want = ReferenceRotation(img, 14, 13, angle, 30);
      ASSERT_EQ(got.px, want.px);
    }
  }
}

TEST(Blitter, InvertUsesTheRotatedGeometryAtAngleZero) {
  ImageData img = TrueColor(3, 3, {0xff000000, 0x00000000, 0xff000000}, engine::kImageTransparent);
  Canvas c(20, 20, 0xff102030);
  Draw(c, At(10, 10, 3, 3, 0, blit::STYLE_INVERT), img);
  EXPECT_EQ(c.At(8, 8), 0xffefdfcfu);
  EXPECT_EQ(c.At(9, 8), 0xff102030u);  // alpha 0: not inverted
  EXPECT_EQ(c.At(10, 8), 0xffefdfcfu);
  EXPECT_EQ(c.At(8, 9), 0xff102030u);  // alpha 0 rows of the fixture
  EXPECT_EQ(c.CountNot(0xff102030), 2);

  // Palette pictures invert where the index is not the colour key.
  ImageData pal = Palette(3, 3, {0, 1, 0}, {0x000000, 0xffffff}, engine::kImageTransparent);
  pal.colorKey = 1;
  Canvas d(20, 20, 0xff102030);
  Draw(d, At(10, 10, 3, 3, 0, blit::STYLE_INVERT), pal);
  EXPECT_EQ(d.At(8, 8), 0xffefdfcfu);
  EXPECT_EQ(d.At(9, 8), 0xff102030u);
  EXPECT_EQ(d.At(8, 9), 0xffefdfcfu);  // index 0 (zero-filled rows) is not the key
}

TEST(Blitter, NearestAndSmoothScaling) {
  // 2 x 2 to 4 x 4 nearest: source columns 0, 0, 1, 1.
  ImageData img = TrueColor(2, 2, {0xff000001, 0xff000002, 0xff000003, 0xff000004});
  Canvas c(4, 4, 0);
  Draw(c, At(2, 2, 4, 4), img);
  const uint32_t nearest[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c.At(k, r), 0xff000000u | nearest[r][k]);
  }

  // 3 x 3 to 5 x 5 smooth: step 0.5; column 3 lies half-way between source columns 1 and 2.
  ImageData s = TrueColor(3, 3,
                          {0xff000000, 0xff000000, 0xff0000c8, 0xff000000, 0xff000000, 0xff0000c8,
                           0xff000000, 0xff000000, 0xff0000c8});
  Canvas d(5, 5, 0);
  Draw(d, At(3, 3, 5, 5, 0, blit::STYLE_SMOOTH_SCALE), s);
  EXPECT_EQ(d.At(2, 2), 0xff000000u);
  EXPECT_EQ(d.At(3, 2), 0xff000064u);  // (0 × 128 + 200 × 128) >> 8
  EXPECT_EQ(d.At(4, 2), 0xff0000c8u);  // border: nearest
  // The palette path scales by (srcW << 10) / width from 0: columns 0, 0, 1, 1.
  ImageData p = Palette(2, 1, {0, 1}, {0x000001, 0x000002});
  Canvas e(4, 1, 0);
  BlitParams pp = At(2, 1, 4, 1);
  Draw(e, pp, p);
  EXPECT_EQ(e.At(1, 0), 0xff000001u);
  EXPECT_EQ(e.At(2, 0), 0xff000002u);
}

TEST(Blitter, HugeScaledSizesCostOnlyTheVisiblePart) {
  // Drawn 200000 pixels square the picture would need a 160 GB scaling block; only the part
  // that falls into the 16 x 16 surface is computed. (At this scale the fixed-point step
  // truncates to 0, so every drawn pixel is source pixel 0.)
  ImageData img = TrueColor(2, 2, {0xff0000aa, 0xff0000bb, 0xff0000cc, 0xff0000dd});
  for (int size : {200000, INT32_MAX}) {
    for (double angle : {0.0, 30.0}) {
      SCOPED_TRACE(std::to_string(size) + " at " + std::to_string(angle));
      Canvas c(16, 16, 0);
      Draw(c, At(0, 0, size, size, angle), img);
      EXPECT_EQ(c.At(0, 0), 0xff0000aau);
      EXPECT_EQ(c.At(15, 15), 0xff0000aau);
    }
  }
}

TEST(Blitter, ClippedScalingDrawsWhatTheWholeScalingDraws) {
  // A scaled picture cut by a small surface must show exactly the pixels it shows on a surface
  // that holds it whole.
  ImageData img = TrueColor(5, 4, {});
  for (uint32_t i = 0; i < 20; ++i) gfxtest::PutArgb(&img.pixels[i * 4], 0xff000000u | i * 12);
  struct Case {
    double angle;
    uint32_t style;
  };
  const Case cases[] = {{0, 0},
                        {0, blit::STYLE_SMOOTH_SCALE},
                        {30, 0},
                        {30, blit::STYLE_SMOOTH_ROTATE | blit::STYLE_SMOOTH_SCALE},
                        {200, blit::STYLE_SMOOTH_ROTATE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Canvas whole(200, 200, 0);
    Draw(whole, At(100, 100, 120, 90, c.angle, c.style), img);
    Canvas part(30, 20, 0);
    Draw(part, At(100 - 70, 100 - 95, 120, 90, c.angle, c.style), img);  // shows (70, 95)...
    for (int y = 0; y < part.h; ++y) {
      for (int x = 0; x < part.w; ++x) {
        ASSERT_EQ(part.At(x, y), whole.At(70 + x, 95 + y)) << x << "," << y;
      }
    }
  }
}

TEST(Blitter, NeverReadsOutsideThePicture) {
  ImageData img = TrueColor(2, 2, {0xff000001, 0xff000002, 0xff000003, 0xff000004});
  Canvas c(8, 8, 0);
  BlitParams p = At(4, 4, 2, 2);
  BlitImage(Surface(c), p, img, -1, 0, 2, 2, 1, kNoColor);  // negative offset: not drawn
  BlitImage(Surface(c), p, img, 0, -1, 2, 2, 1, kNoColor);
  EXPECT_EQ(c.CountNot(0), 0);
  // A part larger than the picture is cut to it.
  BlitImage(Surface(c), p, img, 1, 1, 5, 5, 1, kNoColor);
  EXPECT_EQ(c.At(3, 3), 0xff000004u);
  // A record whose pixel block is smaller than its frames claim is not drawn.
  ImageData lying = TrueColor(2, 2, {0xff000009}, 0, 1);
  lying.frameCount = 4;
  Canvas d(8, 8, 0);
  BlitParams q = At(4, 4, 2, 8);
  BlitImage(Surface(d), q, lying, 0, 0, 2, 8, 1, kNoColor);
  EXPECT_EQ(d.CountNot(0), 0);
}

TEST(Blitter, SmoothRotationHonoursThePaletteColourKey) {
  ImageData img = Palette(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, {0x0000ff, 0xff0000});
  img.colorKey = 1;
  Canvas c(20, 20, 0xff000000);
  Draw(c, At(10, 10, 3, 3, 90, blit::STYLE_SMOOTH_ROTATE), img);
  // The keyed centre pixel lands on (9, 11) and leaves the destination as it was; its
  // neighbour is blended at alpha (255 × 255) >> 8 = 254.
  EXPECT_EQ(c.At(9, 11), 0xff000000u);
  EXPECT_EQ(c.At(8, 11), 0xff0000fdu);
}

TEST(Blitter, ClipRectangleLimitsEveryLoop) {
  ImageData img = Numbered3x3();
  for (double angle : {0.0, 45.0}) {
    SCOPED_TRACE(angle);
    Canvas c(20, 20, 0);
    BlitParams p = At(10, 10, 3, 3, angle, blit::STYLE_RECT);
    p.clip = BlitRect{9, 9, 10, 10};  // one pixel
    Draw(c, p, img);
    EXPECT_LE(c.CountNot(0), 1);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (x != 9 || y != 9) {
          ASSERT_EQ(c.At(x, y), 0u) << x << "," << y;
        }
      }
    }
  }
  // The clip follows the centre when the view is shifted.
  BlitSurface s{nullptr, 100, 50};
  BlitParams p = At(30, 20, 1, 1);
  p.worldX = 10;
  p.worldY = 5;
  p.clip = BlitRect{-50, 0, 200, 10};
  EXPECT_EQ(engine::ComputeClipRect(s, p), (BlitRect{0, 15, 100, 25}));
}

TEST(Blitter, DestRectAndRadius) {
  BlitParams p = At(10, 10, 3, 3, 90);
  EXPECT_EQ(engine::ComputeDestRect(p), (BlitRect{8, 8, 12, 12}));
  EXPECT_EQ(p.radius, 2);
  BlitParams q = At(10, 10, 4, 5);
  EXPECT_EQ(engine::ComputeDestRect(q), (BlitRect{8, 7, 12, 12}));
}

TEST(Blitter, ScaleImageNearestHelper) {
  ImageData img = TrueColor(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(engine::ScaleImageNearest(img.pixels.get(), 2, 0, 0, 2, 2, 0, 4), nullptr);
  auto copy = engine::ScaleImageNearest(img.pixels.get(), 2, 1, 0, 1, 2, 1, 2);
  ASSERT_TRUE(copy);
  EXPECT_EQ(gfxtest::GetArgb(&copy[0]), 2u);
  EXPECT_EQ(gfxtest::GetArgb(&copy[4]), 4u);
  auto up = engine::ScaleImageNearest(img.pixels.get(), 2, 0, 0, 2, 2, 4, 1);
  EXPECT_EQ(gfxtest::GetArgb(&up[4 * 1]), 1u);
  EXPECT_EQ(gfxtest::GetArgb(&up[4 * 2]), 2u);
}

}  // namespace
