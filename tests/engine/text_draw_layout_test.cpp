// The font engine's drawing layout, where each line is laid out twice (measured, then drawn),
// and the fitting of captions whose last cut leaves a very short text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/font_engine.h"

namespace {

using engine::FontEngine;
using engine::FontState;

FontState State(int size, int rowSpace = 0) {
  FontState s;
  s.size = size;
  s.weight = 400;
  s.wrap = 1;
  s.opacity = 255;
  s.rowSpace = rowSpace;
  return s;
}

// The bottom of the last drawn line; 0 when layout stopped before the end of the text.
TEST(TextDrawLayout, BottomOfTheLastLine) {
  struct Case {
    const char* name;
    const char* text;
    int width, height, rowSpace;
    int bottom;
  } cases[] = {
      {"a break continues on the next line", "ab<break>cd", 100, 40, 0, 24},
      {"a drawn empty line is a whole line high", "a\n\nb", 100, 60, 0, 36},
      {"wrapped lines keep the row space", "abcdefghij", 30, 40, 3, 27},
      {"a line that would pass the bottom stops layout", "abcdefghij", 30, 26, 3, 0},
  };
  for (const Case& c : cases) {
    FontEngine e;
    e.SetState(State(12, c.rowSpace));
    std::vector<uint8_t> canvas(static_cast<size_t>(c.width) * c.height * 4);
    e.DrawText(canvas.data(), c.width, c.height, 0, 0, c.text);
    EXPECT_EQ(e.ResultBottom(), c.bottom) << c.name;
    EXPECT_EQ(e.Current().size, 12) << c.name;
  }
}

// A caption whose last cut leaves four bytes or fewer is laid out for the text that is drawn,
// so it stays centred in its box.
TEST(TextFitShortCut, TheCutTextIsLaidOutAgain) {
  FontEngine e;
  FontState s = State(12);
  std::string text = "abcdef";
  const engine::TextPoint at = e.FitTextToBox(20, 20, text, s, 0, 0, 0);
  EXPECT_EQ(text, "ab..");
  EXPECT_EQ(s.size, 6);
  EXPECT_EQ(s.pitch, 0);
  EXPECT_EQ(at.x, 4);  // (20 - 4 * 3) / 2
  EXPECT_EQ(at.y, 7);  // (20 - 6) / 2
}

}  // namespace
