// Glyph cells from FreeType: cell sizes, coverage, styles, the alias table and the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "platform/font.h"

namespace {

constexpr const char* kPinnedFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class FontRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPinnedFont)) GTEST_SKIP() << "no " << kPinnedFont;
    ASSERT_TRUE(r_.Ok());
    r_.PinFile(kPinnedFont);
  }
  static long Sum(const plat::GlyphCell& c) {
    if (!c.coverage) return 0;
    return std::accumulate(c.coverage, c.coverage + c.width * c.height, 0L);
  }
  plat::FontRenderer r_;
};

TEST(FontAliases, GameFaceNamesMapToInstalledFamilies) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {{"", "WenQuanYi Zen Hei"},     {"宋体", "WenQuanYi Zen Hei"},
               {"黑体", "WenQuanYi Zen Hei"}, {"幼圆", "WenQuanYi Zen Hei Sharp"},
               {"ARIAL", "DejaVu Sans"},      {"Arial", "DejaVu Sans"},
               {"Courier New", "Courier New"}};
  for (const Case& c : cases) EXPECT_EQ(plat::FontRenderer::FamilyFor(c.face), c.family) << c.face;
}

TEST_F(FontRendererTest, CellsAreTheAdvanceWideAndTheSizeHigh) {
  struct Case {
    const char* text;
    int count;
    int size;
    int width;
  } cases[] = {{"A", 1, 12, 6}, {"A", 1, 13, 7}, {"中", 2, 12, 12}, {"中", 2, 33, 33}};
  for (const Case& c : cases) {
    r_.Select("宋体", c.size, 400, false, false);
    const plat::GlyphCell g = r_.Glyph(c.text, c.count);
    EXPECT_EQ(g.width, c.width) << c.text << " " << c.size;
    EXPECT_EQ(g.height, c.size);
    EXPECT_GT(Sum(g), 0) << c.text << " " << c.size;
  }
}

TEST_F(FontRendererTest, InkStaysInsideTheCellWithTheOriginAtTheTop) {
  r_.Select("", 16, 400, false, false);
  const plat::GlyphCell g = r_.Glyph("_", 1);
  // An underscore sits low in the cell: no ink in the top half.
  for (int y = 0; y < g.height / 2; ++y) {
    for (int x = 0; x < g.width; ++x) EXPECT_EQ(g.coverage[y * g.width + x], 0) << x << "," << y;
  }
  EXPECT_GT(Sum(g), 0);
}

TEST_F(FontRendererTest, BlanksAndBadBytesGiveEmptyCells) {
  r_.Select("", 14, 400, false, false);
  EXPECT_EQ(Sum(r_.Glyph(" ", 1)), 0);
  EXPECT_EQ(Sum(r_.Glyph("\x80", 1)), 0);
  EXPECT_EQ(Sum(r_.Glyph("\xFF\xFF", 2)), 0);
  EXPECT_EQ(r_.Glyph(nullptr, 1).coverage, nullptr);
}

TEST_F(FontRendererTest, UnderlineBoldAndItalicChangeTheInk) {
  r_.Select("", 20, 400, false, true);
  const plat::GlyphCell space = r_.Glyph(" ", 1);
  // An underlined space carries a full-width line.
  bool fullRow = false;
  for (int y = 0; y < space.height && !fullRow; ++y) {
    int n = 0;
    for (int x = 0; x < space.width; ++x) n += space.coverage[y * space.width + x] == 255;
    fullRow = n == space.width;
  }
  EXPECT_TRUE(fullRow);

  r_.Select("", 20, 400, false, false);
  const long regular = Sum(r_.Glyph("H", 1));
  r_.Select("", 20, 700, false, false);
  const long bold = Sum(r_.Glyph("H", 1));
  EXPECT_GT(bold, regular);
  r_.Select("", 20, 400, false, false);
  std::vector<uint8_t> upright(r_.Glyph("l", 1).coverage, r_.Glyph("l", 1).coverage + 10 * 20);
  r_.Select("", 20, 400, true, false);
  const plat::GlyphCell slanted = r_.Glyph("l", 1);
  EXPECT_NE(std::vector<uint8_t>(slanted.coverage, slanted.coverage + 10 * 20), upright);
}

TEST_F(FontRendererTest, GlyphsAreCachedPerFont) {
  r_.ClearCache();
  r_.Select("", 12, 400, false, false);
  r_.Glyph("中", 2);
  r_.Glyph("中", 2);
  r_.Glyph("a", 1);
  EXPECT_EQ(r_.CachedGlyphs(), 2u);
  r_.Select("", 13, 400, false, false);
  r_.Glyph("中", 2);
  EXPECT_EQ(r_.CachedGlyphs(), 3u);
  r_.Select("", 12, 400, false, false);
  r_.Glyph("中", 2);
  EXPECT_EQ(r_.CachedGlyphs(), 3u);
}

TEST_F(FontRendererTest, SizesAreClamped) {
  r_.Select("", 1000, 400, false, false);
  EXPECT_EQ(r_.Glyph("a", 1).height, plat::kMaxFontSize);
  r_.Select("", -5, 400, false, false);
  EXPECT_EQ(r_.Glyph("a", 1).height, 1);
}

}  // namespace
