// Line layout of the font engine: wrapping, stopping, margins, spacing, measuring, fitting, and
// the blend of glyphs into a canvas. Layout depends only on the advances ((size + 1) / 2 and
// size), so these vectors hold for any font; the drawing checks pin the font file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/text/font_engine.h"

namespace {

using engine::FontEngine;
using engine::FontState;

// The drawing tests are skipped where this file is absent; the layout tests run without it.
constexpr const char* kPinnedFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

FontState State(int size, int wrap = 1) {
  FontState s;
  s.size = size;
  s.weight = 400;
  s.wrap = wrap;
  s.opacity = 255;
  return s;
}

// At size 12 a single byte advances (12 + 1) / 2 = 6 and a two-byte character 12, so a width of 30
// holds five letters. A left margin of 12 leaves 18, three letters a line, and eight letters take
// three lines: 36. Pitch counts twice before a two-byte character: 12 + 2 * 3 + 12 = 30 still
// fits, while pitch 4 gives 32 and wraps.
TEST(TextMeasure, Vectors) {
  struct Case {
    const char* name;
    const char* text;
    int width;
    int wrap;
    int pitch;
    int rowSpace;
    int leftMargin;
    // The height of all lines together. Rows 12 wide hold two letters, so text wrongly taken for a
    // tag, or a tag taken for text, changes the number of lines.
    int expected;
  } cases[] = {
      {"one line", "abcde", 30, 1, 0, 0, 0, 12},
      {"wraps", "abcdefghij", 30, 1, 0, 0, 0, 24},
      {"row space between lines", "abcdefghij", 30, 1, 0, 3, 0, 27},
      {"no wrap stops on the first line", "abcdefghij", 30, 0, 0, 0, 0, 12},
      {"empty line counts 1 plus row space", "a\n\nb", 100, 1, 0, 2, 0, 12 + 2 + 1 + 2 + 12},
      {"two-byte fits exactly", "a中文", 30, 1, 0, 0, 0, 12},
      {"two-byte never split", "ab中文", 30, 1, 0, 0, 0, 24},
      {"pitch doubled before two-byte, fits", "中文", 30, 1, 3, 0, 0, 12},
      {"pitch doubled before two-byte, wraps", "中文", 30, 1, 4, 0, 0, 24},
      {"no pitch before a line's first", "abcde", 30, 1, 1, 0, 0, 24},
      {"left margin also moves the first line", "abcdefgh", 30, 1, 0, 0, 12, 36},
      {"break tag", "ab<break>cd", 100, 1, 0, 0, 0, 24},
      {"size tag raises the line", "a<size=20>b", 100, 1, 0, 0, 0, 20},
      {"empty tag is text", "<>ab", 12, 1, 0, 0, 0, 24},
      {"unknown tag is text", "<zz=1>", 12, 1, 0, 0, 0, 36},
      {"'<' without '>' is text", "<ab", 12, 1, 0, 0, 0, 24},
      {"recognised tag takes no room", "<c=5>ab", 12, 1, 0, 0, 0, 12},
      {"comment is consumed", "<//:note>ab", 12, 1, 0, 0, 0, 12},
      {"comment with a blank is text", "<// x>", 12, 1, 0, 0, 0, 36},
  };
  for (const Case& c : cases) {
    // A new engine for each row, because tags met while measuring stay in the engine's state
    // afterwards.
    FontEngine e;
    FontState s = State(12, c.wrap);
    s.pitch = c.pitch;
    s.rowSpace = c.rowSpace;
    s.leftMargin = c.leftMargin;
    e.SetState(s);
    EXPECT_EQ(e.MeasureText(c.width, c.text), c.expected) << c.name;
  }
}

// The closing bracket is at offset 254 in near and at 264 in far. The huge width keeps both on one
// line, so the height alone tells a consumed tag (1) from drawn text (12).
TEST(TextMeasure, ACloseBracketBeyond256BytesIsNotATag) {
  FontEngine e;
  e.SetState(State(12));
  const std::string near = "<" + std::string(250, ' ') + "c=5>";
  const std::string far = "<c=5" + std::string(260, ' ') + ">";
  EXPECT_EQ(e.MeasureText(1000000, near.c_str()), 1);  // only a tag: the line has height 1
  // The tag in near changed the colour, so the second measurement starts from a fresh state.
  e.SetState(State(12));
  EXPECT_EQ(e.MeasureText(1000000, far.c_str()), 12);
}

// No row leaves room for even one 6-wide letter: 100 - 95 is 5, and 100 - 200 is negative. Moving
// an unfitting character to a new line would never end, so layout has to give up.
TEST(TextMeasure, ImpossibleWidthsStopInsteadOfLooping) {
  struct Case {
    int width;
    int rightMargin;
  } cases[] = {{5, 0}, {0, 0}, {-10, 0}, {100, 95}, {100, 200}};
  for (const Case& c : cases) {
    FontEngine e;
    FontState s = State(12);
    s.rightMargin = c.rightMargin;
    e.SetState(s);
    // 13 is just above one line of 12, so a layout that went on adding full lines would exceed it.
    EXPECT_LE(e.MeasureText(c.width, "abc中"), 13) << c.width << " " << c.rightMargin;
    std::vector<uint8_t> canvas(16 * 16 * 4);
    // Drawing starts from the same state as measuring did. There is no check on the pixels; coming
    // back from the call is the test.
    e.SetState(s);
    e.DrawText(canvas.data(), 16, 16, 0, 0, "abc中");  // returns
  }
}

// The limit is exclusive for layout: a size of 400 reads back as kGlyphLimit, and at that size the
// text measures 0 high.
TEST(TextMeasure, SizeAtTheLimitLaysOutNothing) {
  FontEngine e;
  e.SetState(State(400));
  EXPECT_EQ(e.Current().size, engine::kGlyphLimit);
  EXPECT_EQ(e.MeasureText(100, "abc"), 0);
}

// Canvas checks with the pinned font.
class TextDraw : public ::testing::Test {
 protected:
  // A skip here also keeps the test body from running. Pinning the file fixes the glyph shapes
  // that the ink checks depend on.
  void SetUp() override {
    if (!std::filesystem::exists(kPinnedFont)) GTEST_SKIP() << "no " << kPinnedFont;
    e_.Renderer().PinFile(kPinnedFont);
  }
  // Columns and rows that received ink.
  void Ink(int w, int h, int* minX, int* maxX, int* minY, int* maxY) const {
    *minX = w;
    *minY = h;
    *maxX = *maxY = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Byte 3 of a pixel is its alpha. On a canvas that starts transparent, a non-zero alpha
        // means ink; with no ink at all maxX and maxY stay -1.
        if (canvas_[(y * w + x) * 4 + 3] == 0) continue;
        *minX = std::min(*minX, x);
        *maxX = std::max(*maxX, x);
        *minY = std::min(*minY, y);
        *maxY = std::max(*maxY, y);
      }
    }
  }
  FontEngine e_;
  std::vector<uint8_t> canvas_;
};

// The margin leaves 40 - 10 = 30 columns, five letters of 6, so eight letters make two lines. The
// second starts at 12 + 4 = 16 and ends before row 28.
TEST_F(TextDraw, WrappedLinesContinueAtTheLeftMarginBelowTheLine) {
  canvas_.assign(40 * 40 * 4, 0);
  FontState s = State(12);
  s.leftMargin = 10;
  s.rowSpace = 4;
  // The low byte of a colour is red, which lands in byte 2 of a canvas pixel.
  s.color = 0x0000FF;
  e_.SetState(s);
  e_.DrawText(canvas_.data(), 40, 40, 0, 0, "HHHHHHHH");
  EXPECT_EQ(e_.ResultBottom(), 12 + 4 + 12);
  int minX, maxX, minY, maxY;
  Ink(40, 40, &minX, &maxX, &minY, &maxY);
  EXPECT_GE(minX, 10);
  EXPECT_LT(maxX, 40);
  EXPECT_GE(minY, 0);
  EXPECT_GE(maxY, 16);  // the second line
  EXPECT_LT(maxY, 28);
  // Ink takes the colour bytes: blue, green, red.
  for (size_t i = 0; i < canvas_.size(); i += 4) {
    // Only the first inked pixel is checked. Over a transparent pixel the colour is stored in
    // full, whatever the glyph's coverage, which goes into the alpha.
    if (canvas_[i + 3] == 0) continue;
    EXPECT_EQ(canvas_[i + 2], 0xFF);
    EXPECT_EQ(canvas_[i + 0], 0);
    break;
  }
}

// Ten letters need 60 columns of 30. Without wrapping the whole line is dropped, not just the
// letters past the edge.
TEST_F(TextDraw, NoWrapDrawsNothingOfATooLongLine) {
  canvas_.assign(30 * 20 * 4, 0);
  e_.SetState(State(12, 0));
  e_.DrawText(canvas_.data(), 30, 20, 0, 0, "HHHHHHHHHH");
  int minX, maxX, minY, maxY;
  Ink(30, 20, &minX, &maxX, &minY, &maxY);
  EXPECT_EQ(maxX, -1);
  // Stopping put the state back.
  EXPECT_EQ(e_.Current().size, 12);
}

TEST_F(TextDraw, GlyphsBlendOverOpaquePixelsAndKeepTheHigherAlpha) {
  canvas_.assign(20 * 20 * 4, 0);
  // Opaque black, so that white ink shows up as brightness while the alpha has to stay 255.
  for (size_t i = 0; i < canvas_.size(); i += 4) {
    canvas_[i] = 0;
    canvas_[i + 1] = 0;
    canvas_[i + 2] = 0;
    canvas_[i + 3] = 255;
  }
  FontState s = State(16);
  s.color = 0xFFFFFF;
  e_.SetState(s);
  e_.DrawText(canvas_.data(), 20, 20, 0, 0, "中");
  int brightest = 0;
  for (size_t i = 0; i < canvas_.size(); i += 4) {
    EXPECT_EQ(canvas_[i + 3], 255);
    brightest = std::max<int>(brightest, canvas_[i]);
  }
  // Full coverage gives 65025 >> 8 = 254, so 250 allows for a glyph that never quite reaches it.
  EXPECT_GE(brightest, 250);  // (255 * 255 + 0) >> 8
}

TEST_F(TextDraw, LowOpacityScalesTheCoverage) {
  canvas_.assign(20 * 20 * 4, 0);
  FontState s = State(16);
  s.opacity = 64;
  e_.SetState(s);
  e_.DrawText(canvas_.data(), 20, 20, 0, 0, "中");
  int top = 0;
  for (size_t i = 0; i < canvas_.size(); i += 4) top = std::max<int>(top, canvas_[i + 3]);
  EXPECT_GT(top, 0);
  // The bound is 16320 >> 8 = 63, the alpha of a fully covered pixel at opacity 64.
  EXPECT_LE(top, (255 * 64) >> 8);
}

// The position centres the laid out block. In the first row two characters of 32 with a doubled
// pitch of 2 are 68 wide, so x is (100 - 68) / 2 = 16; two lines and a row space of 12 are 76
// high, so y is 12. In the last row ten advances of 5 and nine pitches of 13 make 167, so x is 33
// / 2 = 16.
TEST(TextFit, Vectors) {
  struct Case {
    const char* name;
    const char* text;
    int w, h, hMargin, vMargin, fixed;
    const char* fitted;
    int size, pitch, rowSpace, x, y;
  } cases[] = {
      {"four characters in two rows", "一二三四", 100, 100, 0, 0, 0, "一二三四", 32, 2, 12, 16, 12},
      {"cut until it fits", "abcdefghijklmnopqrst", 60, 20, 0, 0, 0, "abcdef..", 12, 0, 0, 6, 4},
      {"cut keeps whole characters", "abcdefg中中a", 80, 20, 0, 0, 0, "abcdefg中..", 12, 0, 0, 7,
       4},
      {"fixed size shortens to one character", "中文", 50, 50, 0, 0, 30, "中", 30, 0, 0, 10, 10},
      {"fixed size too large empties", "中文", 50, 50, 0, 0, 40, "", 40, 0, 0, 0, 0},
      {"fixed size below the minimum ends", "abcdefghij", 200, 100, 0, 0, 10, "abcdefghij", 10, 13,
       0, 16, 45},
  };
  for (const Case& c : cases) {
    FontEngine e;
    FontState s = State(12);
    std::string text = c.text;
    // Both text and s are changed by the call: text may come back shortened, and s carries the
    // size and spacing chosen.
    const engine::TextPoint at = e.FitTextToBox(c.w, c.h, text, s, c.hMargin, c.vMargin, c.fixed);
    EXPECT_EQ(text, c.fitted) << c.name;
    EXPECT_EQ(s.size, c.size) << c.name;
    EXPECT_EQ(s.pitch, c.pitch) << c.name;
    EXPECT_EQ(s.rowSpace, c.rowSpace) << c.name;
    EXPECT_EQ(at.x, c.x) << c.name;
    EXPECT_EQ(at.y, c.y) << c.name;
  }
}

TEST(TextFit, TwoRowLayoutWrapsAfterHalfTheCharacters) {
  FontEngine e;
  FontState s = State(12);
  std::string text = "一二三四";
  const engine::TextPoint at = e.FitTextToBox(100, 100, text, s, 0, 0, 0);
  // The fitted state has to be set before drawing, since the position is right only for its size,
  // pitch and row space.
  e.SetState(s);
  std::vector<uint8_t> canvas(100 * 100 * 4);
  e.DrawText(canvas.data(), 100, 100, at.x, at.y, text.c_str());
  // The top offset, a line, the row space and a second line: 88. A third character on the first
  // line would end at 16 + 32 + 4 + 32 + 4 + 32 = 120, past the width of 100.
  EXPECT_EQ(e.ResultBottom(), 12 + 32 + 12 + 32);
}

// Empty text is not centred: the point is (0, 0), not the middle of the box.
TEST(TextFit, EmptyTextGivesTheOrigin) {
  FontEngine e;
  FontState s = State(12);
  std::string text;
  const engine::TextPoint at = e.FitTextToBox(100, 100, text, s, 0, 0, 0);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
}

}  // namespace
