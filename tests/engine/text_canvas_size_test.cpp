// Text canvases whose byte count would not fit the picture's 32-bit size field.
#include <gtest/gtest.h>

#include "engine/objects/text_entity.h"

namespace {

using engine::FontEngine;
using engine::TextEntity;

TEST(CanvasSizeLimit, ACanvasBeyondTheByteSizeFieldIsMadeEmpty) {
  // Four bytes per pixel put each case past the 4,294,967,295 a 32-bit field holds. 40000 x 30000
  // is the narrowest: its 1,200,000,000 pixels still fit an int, but their 4,800,000,000 bytes do
  // not fit the field.
  struct Case {
    int w, h;
  } cases[] = {{65535, 65535}, {40000, 30000}, {100000, 100000}};
  FontEngine engine;
  for (const Case& c : cases) {
    TextEntity t;
    t.Create(c.w, c.h, 0x0000FF, &engine);
    EXPECT_EQ(t.GetCanvasWidth(), 0) << c.w << "x" << c.h;
    EXPECT_EQ(t.GetCanvasHeight(), 0) << c.w << "x" << c.h;
    // Every operation stays inside the (empty) canvas.
    t.Clear();
    t.FillRect(0, 0, c.w, c.h);
    t.DrawRect(0, 0, 10, 10, true);
    t.DrawBorder(0x00FF00, 2);
    t.DrawText(0, 0, "ab");
    EXPECT_EQ(t.GetPixelAlpha(0, 0), 0u);
  }
}

TEST(CanvasSizeLimit, ResizingBeyondTheByteSizeFieldKeepsTheCanvas) {
  FontEngine engine;
  TextEntity t;
  t.Create(3, 2, 0x0000FF, &engine);
  t.ResizeCanvas(65535, 65535);
  EXPECT_EQ(t.GetCanvasWidth(), 3);
  EXPECT_EQ(t.GetCanvasHeight(), 2);
  // The last pixel is still opaque, so the refused resize kept the old pixels and not just the old
  // size.
  EXPECT_EQ(t.GetPixelAlpha(2, 1), 255u);
  // A refusal leaves the canvas usable: a later size that fits is applied.
  t.ResizeCanvas(6, 4);
  EXPECT_EQ(t.GetCanvasWidth(), 6);
  EXPECT_EQ(t.GetPixelAlpha(5, 3), 255u);
}

}  // namespace
