// Glyph cells from FreeType: cell sizes, coverage, styles, the alias table and the cache.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <vector>

#include "platform/font.h"
#include "tests/temp_dir.h"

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
  } cases[] = {{"", "WenQuanYi Zen Hei Mono"},     {"宋体", "WenQuanYi Zen Hei Mono"},
               {"黑体", "WenQuanYi Zen Hei Mono"}, {"幼圆", "WenQuanYi Zen Hei Sharp"},
               {"ARIAL", "DejaVu Sans"},           {"Arial", "DejaVu Sans"},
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

// Ink measures of one cell: how many columns of the middle row are inked, and how far right
// the ink of the top quarter of the inked rows sits against that of their bottom quarter (in
// pixels).
struct Ink {
  int middleColumns = 0;
  double lean = 0;
};
Ink Measure(const plat::GlyphCell& g) {
  Ink ink;
  if (!g.coverage) return ink;
  const auto at = [&](int x, int y) { return g.coverage[y * g.width + x]; };
  int first = g.height, last = -1;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (at(x, y) >= 128) first = std::min(first, y), last = std::max(last, y);
    }
  }
  if (last < first) return ink;
  for (int x = 0; x < g.width; ++x) ink.middleColumns += at(x, (first + last) / 2) >= 128;
  const auto centre = [&](int from, int to) {
    double sum = 0, weighted = 0;
    for (int y = from; y <= to; ++y) {
      for (int x = 0; x < g.width; ++x) {
        sum += at(x, y);
        weighted += at(x, y) * (x + 0.5);
      }
    }
    return sum > 0 ? weighted / sum : 0.0;
  };
  const int quarter = (last - first) / 4;
  ink.lean = centre(first, first + quarter) - centre(last - quarter, last);
  return ink;
}

// Bold and italic come from the face that was opened. The fonts are found through a fontconfig
// configuration of the test's own: with no rules, with a rule that reports a regular face as
// bold and oblique once it was asked for them (as Debian's 90-synthetic.conf does), and with
// that file itself where it is installed.
TEST(FontStyles, BoldIsWiderAndItalicLeansWhateverFontconfigReports) {
  constexpr const char* kSystemRule = "/etc/fonts/conf.d/90-synthetic.conf";
  if (!std::filesystem::exists(kPinnedFont)) GTEST_SKIP() << "no " << kPinnedFont;
  const std::string ownRule = R"(
  <match target="font">
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="weight" mode="assign"><const>bold</const></edit>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
  </match>
  <match target="font">
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>)";
  struct Case {
    const char* name;
    std::string rules;
  } cases[] = {{"no rules", ""},
               {"a rule that rewrites weight and slant", ownRule},
               {kSystemRule, std::filesystem::exists(kSystemRule)
                                 ? std::string("<include>") + kSystemRule + "</include>"
                                 : std::string()}};

  FcConfig* previous = FcConfigGetCurrent();
  FcConfigReference(previous);
  qdzvtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.path() + "/fonts.conf";
    dir.Put("fonts.conf", std::string("<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>") +
                              std::filesystem::path(kPinnedFont).parent_path().string() +
                              "</dir>\n<cachedir>" + dir.path() + "/cache</cachedir>\n" +
                              c.rules + "\n</fontconfig>\n");
    FcConfig* config = FcConfigCreate();
    ASSERT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()),
                                     FcTrue));
    ASSERT_TRUE(FcConfigBuildFonts(config));
    ASSERT_TRUE(FcConfigSetCurrent(config));
    FcConfigDestroy(config);  // the current configuration holds its own reference

    plat::FontRenderer r;
    ASSERT_TRUE(r.Ok());
    r.Select("", 32, 400, false, false);
    const Ink regular = Measure(r.Glyph("I", 1));
    r.Select("", 32, 700, false, false);
    const Ink bold = Measure(r.Glyph("I", 1));
    r.Select("", 32, 400, true, false);
    const Ink italic = Measure(r.Glyph("I", 1));
    EXPECT_GT(regular.middleColumns, 0);
    EXPECT_GT(bold.middleColumns, regular.middleColumns);
    EXPECT_LT(std::abs(regular.lean), 1.0);
    EXPECT_GE(italic.lean, 2.0);
  }
  FcConfigSetCurrent(previous);
  FcConfigDestroy(previous);
}

// A W drawn in the default face fits its half-width cell: its ink is mirror-symmetric about
// the middle of the ink. A W cut by the cell (the proportional face's W is wider than the cell)
// keeps its left strokes only and is far from symmetric.
TEST_F(FontRendererTest, AWideLetterIsNotCutByItsCell) {
  for (const char* face : {"", "宋体"}) {
    for (int size : {12, 16, 24}) {
      r_.Select(face, size, 400, false, false);
      const plat::GlyphCell g = r_.Glyph("W", 1);
      ASSERT_NE(g.coverage, nullptr);
      const auto at = [&](int x, int y) { return g.coverage[y * g.width + x]; };
      int left = g.width, right = -1;
      long total = 0;
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
          if (at(x, y) >= 64) left = std::min(left, x), right = std::max(right, x);
          total += at(x, y);
        }
      }
      ASSERT_GT(total, 0);
      long mismatch = 0;
      for (int y = 0; y < g.height; ++y) {
        for (int x = left; x <= right; ++x) mismatch += std::abs(at(x, y) - at(left + right - x, y));
      }
      EXPECT_LT(static_cast<double>(mismatch) / total, 0.25) << face << " " << size;
    }
  }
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
