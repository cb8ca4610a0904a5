// Check-box values, tool-tip widths and placement clamps, glyph-text widths, glyph placement,
// alignment and counting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/check_box.h"
#include "engine/objects/image_text.h"
#include "engine/objects/list_box.h"
#include "engine/objects/tool_tip.h"
#include "gfx_fixtures.h"

namespace {

using namespace engine;

TEST(CheckBoxStateTest, PressesAndSetsAndOddValues) {
  CheckBoxState box(1);
  EXPECT_EQ(box.Frame(), 1);  // created checked: frame 1, nothing posted yet
  CheckBoxState::Change c = box.Toggle();
  EXPECT_TRUE(c.happened);
  EXPECT_EQ(c.frame, 0);
  EXPECT_FALSE(c.checkEvent);
  EXPECT_EQ(box.IsChecked(), 0);
  c = box.Toggle();
  EXPECT_EQ(c.frame, 1);
  EXPECT_TRUE(c.checkEvent);

  // Setting the value it already has reports its event again.
  c = box.Set(1);
  EXPECT_TRUE(c.happened && c.checkEvent);
  // A value other than 0 or 1 shows as checked but a press does nothing.
  c = box.Set(7);
  EXPECT_EQ(c.frame, 1);
  EXPECT_FALSE(box.Toggle().happened);
  EXPECT_EQ(box.IsChecked(), 7);
}

TEST(ToolTipTest, TextWidthIsCapped) {
  EXPECT_EQ(ToolTipTextWidth(12, 30, 120), 120);  // 180 would be wider
  EXPECT_EQ(ToolTipTextWidth(12, 6, 120), 36);    // a 42-pixel canvas with its margins
  EXPECT_EQ(ToolTipTextWidth(12, 20, 120), 120);  // exactly the limit
  EXPECT_EQ(ToolTipTextWidth(12, 0, 120), 0);
  EXPECT_EQ(ToolTipTextWidth(12, 0xFFFFFFFFu, 120), 120);  // no overflow
}

TEST(ToolTipTest, PlacementStaysInsideTheDrawingArea) {
  struct Case {
    double targetX, targetTop;
    int32_t w, h, screen;
    int32_t x, y;
  } cases[] = {
      {300, 200, 60, 20, 800, 330, 190},  // left edge on the centre, bottom on the top
      {5, 3, 60, 20, 800, 35, 10},        // top-left corner: pushed right and down
      {790, 200, 60, 20, 800, 770, 190},  // right edge: shifted left to meet the edge
      {10, 200, 900, 20, 800, 450, 190},  // wider than the area: the left edge wins
  };
  for (const Case& c : cases) {
    const ToolTipSpot s = PlaceToolTip(c.targetX, c.targetTop, c.w, c.h, c.screen);
    EXPECT_EQ(s.x, c.x) << c.targetX;
    EXPECT_EQ(s.y, c.y) << c.targetX;
  }
}

class GlyphTest : public ::testing::Test {
 protected:
  // A digit strip of ten 10 x 16 frames, as NumberText builds its glyphs from it.
  void Digits(uint32_t flags, int32_t spacing) {
    layout_.Configure(2 * 10, 16, flags);
    layout_.SetSpacing(spacing);
    for (int i = 0; i < 10; ++i) {
      GlyphRecord r = Ref();
      r.frame = i;
      layout_.AddGlyph(std::to_string(i).c_str(), r);
    }
  }
  GlyphRecord Ref() {
    GlyphRecord r;
    r.image = &strip_;
    r.width = 10;
    r.height = 16;
    return r;
  }
  ImageData strip_ = gfxtest::TrueColor(10, 16, {}, 0, 10);
  GlyphLayout layout_;
};

TEST_F(GlyphTest, NumberWidths) {
  struct Case {
    uint32_t flags;
    int32_t spacing;
    const char* text;
    int32_t width;
  } cases[] = {
      {0, 0, "123", 30},
      {0, 2, "123", 32},  // half the spacing between one-byte characters
      {kGlyphProportional, 2, "123", 34},
      {0, 0, "-5", 20},  // no glyph for '-' but it takes its space
      {kGlyphProportional, 0, "-5", 20},
      {0, 4,
       "\xCA\xB1"
       "1",
       34},  // two-byte: W + S, then W / 2
      {kGlyphProportional, 4,
       "\xCA\xB1"
       "1",
       34},  // missing two-byte: W, then S
      {0, 0, "", 0},
      {0, 0, "1\xC4", 20},  // a lead byte at the end is one character
  };
  for (const Case& c : cases) {
    Digits(c.flags, c.spacing);
    EXPECT_EQ(layout_.MeasureWidth(c.text), c.width) << c.text << " flags " << c.flags;
  }
}

TEST_F(GlyphTest, GlyphsArePlacedSideBySide) {
  Digits(0, 2);
  std::vector<PlacedGlyph> g = layout_.Place(0, 0, "1-3", kGlyphDrawFromStart);
  ASSERT_EQ(g.size(), 2u);  // the '-' is a gap
  EXPECT_EQ(g[0].glyph->frame, 1);
  EXPECT_EQ(g[0].x, 0);
  EXPECT_EQ(g[0].width, 10);
  EXPECT_EQ(g[1].glyph->frame, 3);
  EXPECT_EQ(g[1].x, 22);

  // Proportional glyphs are centred on the line's middle.
  layout_.Configure(20, 30, kGlyphProportional);
  g = layout_.Place(0, 0, "7", kGlyphDrawFromStart);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].y, 7);  // 30 / 2 - 16 / 2

  // Centred and end-anchored runs start left of x.
  layout_.Configure(20, 16, 0);
  layout_.SetSpacing(0);
  EXPECT_EQ(layout_.Place(100, 0, "12", kGlyphDrawCentred)[0].x, 90);
  EXPECT_EQ(layout_.Place(100, 0, "12", 0)[0].x, 80);
}

TEST_F(GlyphTest, StripsAndReplacedGlyphs) {
  layout_.Configure(20, 16, 0);
  layout_.AddStrip("0123456789AB", Ref(), 10);  // more characters than frames
  EXPECT_EQ(layout_.Count(), 10u);
  EXPECT_EQ(layout_.Find('5')->width, 5);  // half the frame outside proportional mode
  EXPECT_EQ(layout_.Find('A'), nullptr);

  GlyphLayout words;
  words.Configure(20, 16, kGlyphProportional);
  words.AddStrip(
      "\xCC\xEC"
      "x",
      Ref(), 10);
  EXPECT_EQ(words.Find(0xCCEC)->frame, 0);
  EXPECT_EQ(words.Find('x')->width, 10);  // the full frame in proportional mode
  GlyphRecord other = Ref();
  other.width = 3;
  words.AddGlyph("x", other);
  EXPECT_EQ(words.Find('x')->width, 3);
  EXPECT_EQ(words.Count(), 2u);

  GlyphLayout none;
  none.AddStrip("0123", ImageRef{}, 10);  // a missing picture adds nothing
  EXPECT_EQ(none.Count(), 0u);
}

TEST_F(GlyphTest, Alignment) {
  struct Case {
    uint32_t flags;
    double x;
  } cases[] = {{kGlyphLeftAligned, 115}, {kGlyphRightAligned, 85}, {0, 100}, {0x2, 100}};
  for (const Case& c : cases) {
    layout_.SetFlags(c.flags);
    EXPECT_DOUBLE_EQ(layout_.AlignedX(100, 30), c.x) << c.flags;
  }
}

TEST(CountStepTest, EndsExactlyOnTheTarget) {
  std::vector<int32_t> seen;
  int32_t n = 80;
  for (int i = 0; i < 10; ++i) {
    const CountStepResult r = CountStep(n, 100, 7);
    n = r.number;
    seen.push_back(n);
    if (r.done) break;
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{87, 94, 100}));
  EXPECT_EQ(CountStep(5, 9, 0).number, 6);  // step 0 counts by 1
  EXPECT_EQ(CountStep(50, 10, -15).number, 35);
  EXPECT_TRUE(CountStep(10, 10, 3).done);
  // Far-apart extremes do not overflow.
  EXPECT_EQ(CountStep(INT32_MIN, INT32_MAX, INT32_MIN).number, 0);
}

TEST(ListBoxLayoutTest, SizesToItsRows) {
  // The list's canvas is 104 x 94 with its top-left corner at (10, 20).
  const ListBoxGeometry g = LayoutListBox(100, 30, kListDefaultMargin, 3, 10, 20);
  EXPECT_EQ(g.width, 104);
  EXPECT_EQ(g.height, 94);
  ASSERT_EQ(g.rows.size(), 3u);
  EXPECT_EQ(g.rows[0].x, 10 + 52);  // (100 + 1) / 2 + 2
  EXPECT_EQ(g.rows[0].y, 20 + 17);  // (30 + 1) / 2 + 2
  EXPECT_EQ(g.rows[1].y, 20 + 47);
  EXPECT_EQ(g.rows[2].y, 20 + 77);
  EXPECT_EQ(g.rows[2].x, g.rows[0].x);

  const ListBoxGeometry empty = LayoutListBox(100, 30, 2, 0, 10, 20);
  EXPECT_EQ(empty.width, 0);
  EXPECT_TRUE(empty.rows.empty());
}

}  // namespace
