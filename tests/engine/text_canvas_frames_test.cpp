// Frame selection when a text canvas draws a picture: one-column strips take the frame from the
// rows below each other, grid pictures copy the frame out of its cell first.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/image.h"
#include "engine/objects/text_entity.h"

namespace {

using engine::FontEngine;
using engine::ImageData;
using engine::ImageRef;
using engine::TextEntity;

// The colour (0x00BBGGRR) of pixel x of frame f in the fixtures below: unique per frame and column.
uint32_t CellColor(int f, int x) {
  return static_cast<uint32_t>(0x100000 * (f + 1) + 0x10 * (x + 1));
}

// frames pictures of 2 x 1 pixels laid out in `columns` frame columns (1: a vertical strip), each
// pixel opaque and coloured by CellColor. `rowsInBlock` cuts the pixel block to that many grid
// rows (0: the whole grid).
struct FramePicture {
  FramePicture(int frames, int columns, int rowsInBlock = 0) {
    const int gridRows = (frames + columns - 1) / columns;
    const int rows = rowsInBlock > 0 ? rowsInBlock : gridRows;
    const int blockWidth = 2 * columns;
    img.serial = 7;
    img.width = 2;
    img.height = 1;
    img.frameCount = static_cast<uint16_t>(frames);
    img.frameColumns = columns;
    img.flags = engine::kImageAlpha | engine::kImageDelays;
    img.delays = std::make_unique<uint32_t[]>(frames);
    img.byteSize = static_cast<uint32_t>(blockWidth * rows * 4);
    img.pixels = std::make_unique<uint8_t[]>(img.byteSize);
    for (int f = 0; f < frames; ++f) {
      const int row = f / columns;
      const int col = f % columns;
      if (row >= rows) continue;
      for (int x = 0; x < 2; ++x) {
        const uint32_t c = CellColor(f, x);
        uint8_t* p = &img.pixels[(row * blockWidth + col * 2 + x) * 4];
        p[0] = static_cast<uint8_t>(c >> 16);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c);
        p[3] = 255;
      }
    }
    ref.serial = 7;
    ref.image = &img;
    ref.width = 2;
    ref.height = 1;
  }
  ImageData img;
  ImageRef ref;
};

TEST(CanvasFrames, DrawImageShowsTheFrameTheReferenceNames) {
  struct Case {
    const char* what;
    int frames, columns, rowsInBlock;
    int frame, srcX, width;
    uint32_t left, right;  // expected canvas pixels; 0 = left transparent
  } const cases[] = {
      {"strip, frame 3", 5, 1, 0, 3, 0, 2, CellColor(3, 0), CellColor(3, 1)},
      {"grid, first row", 5, 3, 0, 2, 0, 2, CellColor(2, 0), CellColor(2, 1)},
      {"grid, second row", 5, 3, 0, 4, 0, 2, CellColor(4, 0), CellColor(4, 1)},
      {"grid, frame 0", 5, 3, 0, 0, 0, 2, CellColor(0, 0), CellColor(0, 1)},
      {"grid, frame past the count wraps", 5, 3, 0, 7, 0, 2, CellColor(2, 0), CellColor(2, 1)},
      // The source part inside the frame: its right pixel stretched over the canvas.
      {"grid, part of a frame", 6, 2, 0, 3, 1, 1, CellColor(3, 1), CellColor(3, 1)},
      // A cell the pixel block does not reach draws nothing.
      {"grid, cell beyond the block", 5, 3, 1, 4, 0, 2, 0, 0},
  };
  FontEngine engine;
  for (const Case& c : cases) {
    FramePicture pic(c.frames, c.columns, c.rowsInBlock);
    pic.ref.frame = c.frame;
    pic.ref.srcX = c.srcX;
    pic.ref.width = c.width;
    TextEntity t;
    t.Create(2, 1, 0xff00ff, &engine);
    t.DrawImage(&pic.ref, 0, 0, 0, 0, 0.0, 1.0);
    const auto shown = [&](int x) { return t.GetPixelAlpha(x, 0) ? t.GetPixelColor(x, 0) : 0u; };
    EXPECT_EQ(shown(0), c.left) << c.what;
    EXPECT_EQ(shown(1), c.right) << c.what;
    // The picture itself is left as it was.
    EXPECT_EQ(pic.img.frameColumns, c.columns) << c.what;
    EXPECT_EQ(pic.img.frameCount, c.frames) << c.what;
  }
}

TEST(CanvasFrames, SlicedBackgroundsReadGridFramesToo) {
  // Frame 3 of a 2-column grid of 2 x 1 frames, stretched across a 6-wide canvas in three bands:
  // the left cap, the (single-column) middle and the right cap all come from frame 3.
  FontEngine engine;
  FramePicture pic(4, 2);
  pic.ref.frame = 3;
  TextEntity t;
  t.Create(6, 1, 0xff00ff, &engine);
  t.DrawHorizontalSlices(pic.ref);
  for (int x = 0; x < 6; ++x) {
    ASSERT_EQ(t.GetPixelAlpha(x, 0), 255u) << x;
    const uint32_t c = t.GetPixelColor(x, 0);
    EXPECT_TRUE(c == CellColor(3, 0) || c == CellColor(3, 1)) << x << " " << std::hex << c;
  }
  EXPECT_EQ(t.GetPixelColor(0, 0), CellColor(3, 0));
  EXPECT_EQ(t.GetPixelColor(5, 0), CellColor(3, 1));
}

}  // namespace
