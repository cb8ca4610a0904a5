// The text entity's canvas: colours, fills, pixels, lines, frames, tints and the text
// operations that go through the font engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/text_entity.h"

namespace {

using engine::FontEngine;
using engine::TextEntity;

// Records the lines DrawWrappedText hands out instead of drawing them.
class LineRecorder : public TextEntity {
 public:
  // DrawWrappedText reaches this override through the virtual call, once for each line it lays
  // out, so the line breaks can be compared as strings without looking at pixels.
  void DrawTextCentred(int, int cy, const char* text) override {
    lines.emplace_back(text);
    ys.push_back(cy);
  }
  std::vector<std::string> lines;
  std::vector<int> ys;
};

// Every test starts from a 4 x 3 canvas filled with the transparent colour, so Count(0) == 12
// means that nothing has been drawn.
class TextCanvas : public ::testing::Test {
 protected:
  void SetUp() override { t_.Create(4, 3, 0xff00ff, &engine_); }
  int Count(uint32_t argb) const {
    int n = 0;
    for (int y = 0; y < t_.GetCanvasHeight(); ++y) {
      for (int x = 0; x < t_.GetCanvasWidth(); ++x) n += Argb(x, y) == argb;
    }
    return n;
  }
  // Canvas colours are 0x00BBGGRR, so ToArgb swaps red and blue. The alpha it adds is masked off
  // and replaced by the pixel's own, which means a transparent pixel that still holds a colour
  // does not read as 0.
  uint32_t Argb(int x, int y) const {
    const uint32_t rgb = TextEntity::ToArgb(t_.GetPixelColor(x, y), 1) & 0xFFFFFF;
    return (t_.GetPixelAlpha(x, y) << 24) | rgb;
  }
  FontEngine engine_;
  TextEntity t_;
};

TEST(TextColours, ToArgb) {
  // The low byte is red: 0x11 moves to the top of the three colour bytes and 0x33 to the bottom. A
  // colour equal to the second argument gets alpha 0 instead of 0xFF.
  EXPECT_EQ(TextEntity::ToArgb(0x00332211, 0xff00ff), 0xFF112233u);
  EXPECT_EQ(TextEntity::ToArgb(0xff00ff, 0xff00ff), 0x00ff00ffu);
}

TEST_F(TextCanvas, CreateGivesATransparentCanvasAndTheDefaults) {
  TextEntity t;
  t.Create(100, 20, 0xff00ff, &engine_);
  EXPECT_EQ(t.GetCanvasWidth(), 100);
  EXPECT_EQ(t.GetWidth(), 100);
  for (int i = 0; i < 100 * 20 * 4; ++i) ASSERT_EQ(t.GetPixels()[i], 0) << i;
  EXPECT_EQ(t.Font().size, 10);
  EXPECT_EQ(t.Font().weight, 400);
  EXPECT_EQ(t.Font().wrap, 1);
  EXPECT_EQ(t.Font().opacity, 255);
}

TEST_F(TextCanvas, ClearAndFillUseTheBackColourAndClip) {
  t_.SetBackColor(0x0000ff);
  t_.Clear();
  EXPECT_EQ(Count(0xFFFF0000), 12);
  t_.SetBackColor(0x00ff00);
  // The last two arguments are the right and bottom edges, not a size, and are exclusive. Clipping
  // leaves columns 2 to 3 and rows 0 to 1, hence four pixels.
  t_.FillRect(2, -5, 100, 2);  // reaches beyond the canvas: clipped
  EXPECT_EQ(Count(0xFF00FF00), 4);
  EXPECT_EQ(Argb(3, 1), 0xFF00FF00u);
  EXPECT_EQ(Argb(1, 1), 0xFFFF0000u);
}

TEST_F(TextCanvas, PixelsOutsideTheCanvasAreSkippedAndReadAsZero) {
  // Valid columns are 0 to 3 and valid rows 0 to 2, so 4 and 3 are the first values outside.
  t_.SetPixel(-1, 0, 0x123456);
  t_.SetPixel(4, 0, 0x123456);
  t_.SetPixelAlpha(0, 3, 1.0);
  EXPECT_EQ(Count(0), 12);
  EXPECT_EQ(t_.GetPixelColor(99, 99), 0u);
  EXPECT_EQ(t_.GetPixelAlpha(-1, 0), 0u);
  t_.SetPixel(1, 1, 0x123456);
  EXPECT_EQ(t_.GetPixelColor(1, 1), 0x123456u);
  // 0.5 * 255 is 127.5, and the fraction is dropped.
  t_.SetPixelAlpha(1, 1, 0.5);
  EXPECT_EQ(t_.GetPixelAlpha(1, 1), 127u);
}

TEST(TextLines, PixelCounts) {
  // Sloping lines leave out their end point: (0,0) to (10,5) gives ten pixels, the last at x 9,
  // and the steep (0,0) to (3,9) gives one for each of rows 0 to 8. Vertical and horizontal lines
  // include both ends, so x 10 down to 0 gives eleven.
  struct Case {
    int x1, y1, x2, y2;
    int pixels;
    int lastX;  // the highest x drawn
  } cases[] = {{0, 0, 10, 5, 10, 9}, {3, 0, 3, 4, 5, 3}, {10, 2, 0, 2, 11, 10}, {0, 0, 3, 9, 9, 2}};
  FontEngine engine;
  for (const Case& c : cases) {
    TextEntity t;
    t.Create(20, 20, 0xff00ff, &engine);
    t.SetTextColor(0x0000FF, 1.0);
    t.DrawLine(c.x1, c.y1, c.x2, c.y2);
    int n = 0;
    int lastX = -1;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        if (t.GetPixelAlpha(x, y)) {
          ++n;
          lastX = std::max(lastX, x);
        }
      }
    }
    EXPECT_EQ(n, c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(lastX, c.lastX);
  }
}

TEST_F(TextCanvas, RectanglesAndBorders) {
  t_.SetTextColor(0x000001, 1.0);
  // Both corners belong to the outline: 4 x 3 is 12 pixels, and the border takes 10 of them.
  t_.DrawRect(3, 2, 0, 0, false);  // corners in any order
  EXPECT_EQ(Count(0), 2);          // the inside (1..2, 1) stays
  t_.Clear();
  t_.DrawRect(0, 0, 0, 2, true);  // no width: nothing
  EXPECT_EQ(Count(0), 12);
  t_.DrawRect(-10, -10, 10, 10, true);  // clamped
  EXPECT_EQ(Count(0), 0);
  t_.Clear();
  t_.DrawBorder(0x000002, 1);
  EXPECT_EQ(Count(0), 2);
  t_.Clear();
  // Dots fall on every other pixel, beginning with the corner.
  t_.DrawDottedBorder(0x000002);
  EXPECT_EQ(Argb(0, 0) >> 24, 0xFFu);
  EXPECT_EQ(Argb(1, 0), 0u);
  EXPECT_EQ(Argb(2, 0) >> 24, 0xFFu);
}

TEST_F(TextCanvas, TintDarkenInvertAndTheColourKey) {
  t_.SetBackColor(0x804020);  // blue 0x80, green 0x40, red 0x20
  t_.Clear();
  // Only the alpha is cleared. The colour stays stored underneath, which is how the check after
  // Darken can tell that this pixel was skipped.
  t_.SetPixelAlpha(0, 0, 0.0);
  // Each channel is halved: 0x80, 0x40 and 0x20 become 0x40, 0x20 and 0x10. The steps below build
  // on the pixels left by the one before, so their order matters.
  t_.Darken();
  EXPECT_EQ(t_.GetPixelColor(1, 1), 0x402010u);
  EXPECT_EQ(t_.GetPixelColor(0, 0), 0x804020u);  // transparent pixels are left alone
  t_.Tint(0xFFFFFF, 1.0);
  EXPECT_EQ(t_.GetPixelColor(1, 1), 0xFEFEFEu);  // (c * 0 + 255 * 255) >> 8
  // The corners may come in any order; this covers (2, 1) but not (1, 1). Inverting 0xFE gives 255
  // - 254 = 1 in each channel.
  t_.InvertRect(3, 2, 2, 1);
  EXPECT_EQ(t_.GetPixelColor(2, 1), 0x010101u);
  EXPECT_EQ(t_.GetPixelColor(1, 1), 0xFEFEFEu);
  // Setting the key also acts on pixels already drawn: those of exactly this colour turn
  // transparent.
  t_.SetColorKey(0x010101);
  EXPECT_EQ(t_.GetPixelAlpha(2, 1), 0u);
  EXPECT_EQ(t_.GetPixelAlpha(1, 1), 255u);
}

TEST_F(TextCanvas, ResizeCanvasScalesByNearestPixel) {
  TextEntity t;
  t.Create(2, 1, 0xff00ff, &engine_);
  t.SetPixel(1, 0, 0x0000FF);
  // Doubling maps target columns 0 and 1 to source column 0, and 2 and 3 to column 1. Both target
  // rows come from the single source row.
  t.ResizeCanvas(4, 2);
  EXPECT_EQ(t.GetCanvasWidth(), 4);
  EXPECT_EQ(t.GetWidth(), 2);  // the entity keeps its size
  EXPECT_EQ(t.GetPixelAlpha(1, 1), 0u);
  EXPECT_EQ(t.GetPixelColor(2, 1), 0x0000FFu);
  EXPECT_EQ(t.GetPixelColor(3, 0), 0x0000FFu);
  t.ResizeCanvas(0, 5);  // refused
  EXPECT_EQ(t.GetCanvasWidth(), 4);
}

TEST_F(TextCanvas, SpacingKeepsNegativeValuesOutAndFacesAreCut) {
  t_.SetSpacing(3, 2);
  // The two values are checked separately: the negative pitch is ignored and keeps 3, while the
  // row space in the same call is taken.
  t_.SetSpacing(-1, 4);
  EXPECT_EQ(t_.Font().pitch, 3);
  EXPECT_EQ(t_.Font().rowSpace, 4);
  t_.SetFont(14, 700, std::string(40, 'f').c_str());
  EXPECT_EQ(std::string(t_.Font().face), std::string(31, 'f'));
}

TEST(TextWrapped, LinesAreCutAtTheWidthAndTheLastVisibleOneGetsDots) {
  FontEngine engine;
  // At size 12 a letter takes 6 pixels and a Chinese character 12, so a width of 36 holds six or
  // three of them. The height limits the lines: 30 shows two and 40 shows three. Dots must fit the
  // width too: two Chinese characters use 24 pixels, leaving room for only two dots. The colour
  // tag reaches the drawing call unchanged.
  struct Case {
    const char* text;
    int w, h;
    std::vector<std::string> lines;
  } cases[] = {
      {"abcdefghij", 36, 60, {"abcdef", "ghij"}},
      {"abcdefghijklmnopqrstuvwxyz", 36, 30, {"abcdef", "ghi..."}},
      {"abcdefghijklmnopqrstuvwxyz", 36, 40, {"abcdef", "ghijkl", "mno..."}},
      {"中文中文中文中文", 36, 30, {"中文中", "文中.."}},
      {"ab<c=255>cd", 100, 40, {"ab<c=255>cd"}},
      {"abc", 4, 40, {}},  // narrower than one character
  };
  for (const Case& c : cases) {
    LineRecorder t;
    t.Create(c.w, c.h, 0xff00ff, &engine);
    // The widths in the table depend on this size; a new entity starts at 10.
    t.SetFont(12, 400, "");
    t.DrawWrappedText(c.text, 0);
    EXPECT_EQ(t.lines, c.lines) << c.text;
  }
}

TEST(TextFitted, LongTextsNeedNoFixedBuffer) {
  FontEngine engine;
  TextEntity t;
  t.Create(60, 20, 0xff00ff, &engine);
  const std::string longText(1000, 'a');
  t.DrawTextFitted(longText.c_str(), 0, 0, 0);
  EXPECT_GE(t.Font().size, 12);
  // FitText takes the width as given and sets the canvas height to what the text measures at that
  // width.
  t.FitText("abc\ndef", 30);
  EXPECT_EQ(t.GetCanvasWidth(), 30);
  EXPECT_EQ(t.GetCanvasHeight(), t.MeasureText("abc\ndef", 30));
}

}  // namespace

namespace {

// A w x h true-colour picture of one colour (0x00BBGGRR), fully opaque.
struct Solid {
  Solid(int w, int h, uint32_t color) {
    img.serial = 1;
    img.width = static_cast<uint16_t>(w);
    img.height = static_cast<uint16_t>(h);
    img.frameCount = 1;
    img.byteSize = static_cast<uint32_t>(w * h * 4);
    img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
    img.flags = engine::kImageAlpha;
    for (int i = 0; i < w * h; ++i) {
      // The pixel bytes are stored blue, green, red, alpha, so the top colour byte goes first.
      img.pixels[i * 4 + 0] = static_cast<uint8_t>(color >> 16);
      img.pixels[i * 4 + 1] = static_cast<uint8_t>(color >> 8);
      img.pixels[i * 4 + 2] = static_cast<uint8_t>(color);
      img.pixels[i * 4 + 3] = 255;
    }
    ref.serial = 1;
    // The reference points into this same object, so a Solid must stay where it was built while
    // its ref is in use.
    ref.image = &img;
    ref.width = w;
    ref.height = h;
  }
  engine::ImageData img;
  engine::ImageRef ref;
};

TEST(TextImages, Vertical3StretchesTheMiddleOrSplitsTheHeight) {
  FontEngine engine;
  Solid top(1, 10, 0x0000FF), middle(1, 1, 0x00FF00), bottom(1, 10, 0xFF0000);
  struct Case {
    int h;
    std::vector<uint32_t> rows;  // colour per row, 0 for transparent
  } cases[] = {
      {30, {}},
      {15, {}},
  };
  // At height 30 the two caps keep their 10 rows and the one-row middle is stretched over the 10
  // between them.
  for (int i = 0; i < 30; ++i)
    cases[0].rows.push_back(i < 10 ? 0x0000FF : i < 20 ? 0x00FF00 : 0xFF0000);
  // At height 15 the caps no longer fit, so each gets 15 / 2 = 7 rows. The middle is not drawn,
  // and the odd row 7 stays transparent.
  for (int i = 0; i < 15; ++i) cases[1].rows.push_back(i < 7 ? 0x0000FF : i < 8 ? 0 : 0xFF0000);
  for (const Case& c : cases) {
    TextEntity t;
    t.Create(2, c.h, 0xff00ff, &engine);
    t.DrawVertical3(&top.ref, &middle.ref, &bottom.ref);
    for (int y = 0; y < c.h; ++y) {
      const uint32_t got = t.GetPixelAlpha(1, y) ? t.GetPixelColor(1, y) : 0;
      EXPECT_EQ(got, c.rows[y]) << "height " << c.h << " row " << y;
    }
  }
}

TEST(TextImages, SlicesHoldAFarHotSpotAtTheMiddle) {
  FontEngine engine;
  Solid strip(1, 4, 0x00FF00);
  // Both hot spot values lie outside the 1 x 4 picture. Slicing there would leave no usable parts,
  // so the cut is held at the middle and the whole canvas still gets covered.
  strip.img.hotY = 50;
  strip.img.hotX = -50;
  TextEntity v;
  v.Create(3, 9, 0xff00ff, &engine);
  v.DrawVerticalSlices(strip.ref);
  for (int y = 0; y < 9; ++y) EXPECT_EQ(v.GetPixelColor(1, y), 0x00FF00u) << y;
  TextEntity h;
  h.Create(9, 3, 0xff00ff, &engine);
  h.DrawHorizontalSlices(strip.ref);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(h.GetPixelColor(x, 1), 0x00FF00u) << x;
}

TEST(TextImages, MaskByFrameUsesThePictureItIsGiven) {
  FontEngine engine;
  TextEntity t;
  t.Create(2, 1, 0x123456, &engine);
  Solid mask(2, 1, 0);
  // Byte 3 is the alpha of pixel 0. The mask works through alpha alone: its black colour never
  // reaches the canvas.
  mask.img.pixels[3] = 0;  // the first pixel is transparent
  Solid wrongSize(3, 1, 0);
  // A mask whose size differs from the canvas is refused as a whole, so the first pixel stays
  // opaque.
  t.MaskByFrame(&wrongSize.ref);
  EXPECT_EQ(t.GetPixelAlpha(0, 0), 255u);
  t.MaskByFrame(&mask.ref);
  EXPECT_EQ(t.GetPixelAlpha(0, 0), 0u);
  EXPECT_EQ(t.GetPixelAlpha(1, 0), 255u);
}

TEST(TextImages, DrawImageFillsTheCanvasByDefault) {
  FontEngine engine;
  TextEntity t;
  t.Create(4, 4, 0xff00ff, &engine);
  Solid dot(1, 1, 0x0000FF);
  // Zero width and height stand for the canvas size, so the single pixel is stretched over all 16.
  t.DrawImage(&dot.ref, 0, 0, 0, 0, 0.0, 1.0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(t.GetPixelColor(x, y), 0x0000FFu) << x << "," << y;
  }
  engine::ImageRef none;
  t.DrawImage(&none, 0, 0, 0, 0, 0.0, 1.0);  // no picture: nothing
  t.DrawImage(nullptr, 0, 0, 0, 0, 0.0, 1.0);
}

}  // namespace
