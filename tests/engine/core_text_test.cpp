/*
 * Runs tables of inputs through the text helpers and compares each result with a hand-worked
 * answer. The tests share no state, so a row can be added to a table without touching the others.
 * Most rows sit on a boundary: one millisecond past the hour, a trailing comma, a number too large
 * for 32 bits. The last two tests also feed two-byte characters, whose second byte can look like
 * an ASCII letter or a path separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text_util.h"

namespace {

using engine::StringValue;

// Part seconds are dropped, so 59999 ms reads 00:59. The hour form needs more than 3600000 ms,
// compared before that rounding: 3600001 ms is also 3600 whole seconds but already reads 01:00:00.
// The largest input, 4294967 s, is 1193 h and 167 s, so the hours outgrow two digits.
TEST(TextUtil, FormatDurationSwitchesToHoursAfterOneHour) {
  const struct {
    uint32_t ms;
    const char* text;
  } cases[] = {
      {0, "00:00"},
      {59999, "00:59"},
      {61000, "01:01"},
      {3600000, "60:00"},
      {3600001, "01:00:00"},
      {3723000, "01:02:03"},
      {4294967295u, "1193:02:47"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::FormatDuration(c.ms), c.text) << c.ms;
}

TEST(TextUtil, CommaListKeepsInnerEmptyPartsButNotATrailingOne) {
  const struct {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {}},
      {"1,2,3", {"1", "2", "3"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {",", {""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> out{"kept"};
    // The split appends and returns the vector's whole size, so the entry already there counts:
    // "a,,b" gives 3 + 1 = 4.
    EXPECT_EQ(engine::SplitCommaList(c.text, &out), static_cast<int32_t>(c.parts.size() + 1));
    std::vector<std::string> want{"kept"};
    want.insert(want.end(), c.parts.begin(), c.parts.end());
    EXPECT_EQ(out, want) << c.text;

    std::vector<StringValue> values;
    EXPECT_EQ(StringValue::SplitValueList(c.text, &values), static_cast<int32_t>(c.parts.size()));
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(values[i].GetText(), c.parts[i]);
      EXPECT_EQ(values[i].Kind(), 5);
      EXPECT_EQ(values[i].Flag(), 0);
    }
  }
}

// Only upper-case TRUE is a word for 1; other texts fall back to the integer reading, so -42 stays
// -42 as a bool. Numbers beyond 32 bits stop at the nearest limit.
TEST(TextUtil, StringValueReadings) {
  const struct {
    const char* text;
    int32_t asInt;
    int32_t asBool;
  } cases[] = {
      {"TRUE", 0, 1},
      {"FALSE", 0, 0},
      {"true", 0, 0},
      {"1", 1, 1},
      {"  -42x", -42, -42},
      {"+7", 7, 7},
      {"", 0, 0},
      {"99999999999", 2147483647, 2147483647},
      {"-99999999999", -2147483647 - 1, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    StringValue v(c.text);
    EXPECT_EQ(v.AsInt(), c.asInt) << c.text;
    EXPECT_EQ(v.AsBool(), c.asBool) << c.text;
  }
  StringValue v("x");
  v.SetKind(3, 1);
  StringValue copy = v;
  EXPECT_EQ(copy.Kind(), 3);
  EXPECT_EQ(copy.Flag(), 1);
}

TEST(TextUtil, StripQuotesTakesTheTextBetweenFirstAndLast) {
  const struct {
    const char* text;
    const char* out;
  } cases[] = {
      {"\"Arial\"", "Arial"},
      {"say \"a\" and \"b\" end", "a\" and \"b"},
      {"one \" only", "one \" only"},
      {"none", "none"},
      {"\"\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::StripQuotes(c.text), c.out) << c.text;
}

TEST(TextUtil, LowerCaseLeavesTrailBytesAlone) {
  // 0x81 0x41 is one two-byte character whose second byte is 'A'.
  char text[] = "AbC\x81\x41Z";
  engine::LowerCaseInPlace(text);
  EXPECT_STREQ(text, "abc\x81\x41z");
  // Here the lead byte stands right before the terminator, so there is no second byte to skip.
  char dangling[] = "Q\x81";
  engine::LowerCaseInPlace(dangling);
  EXPECT_STREQ(dangling, "q\x81");
}

// A dot counts only after the last separator, which may be either slash: "a/b.c/Name" has no
// extension. Lower-casing touches the extension alone, so Card.PNG becomes Card.png.
TEST(TextUtil, FileNameParts) {
  const struct {
    const char* path;
    const char* ext;
    const char* base;
    const char* nameLowerExt;
  } cases[] = {
      {"C:\\game\\Skins\\Card.PNG", ".png", "Card", "Card.png"},
      {"a/b.c/Name", "", "Name", "Name"},
      {"archive.tar.GZ", ".gz", "archive.tar", "archive.tar.gz"},
      {"dir\\.Hidden", ".hidden", "", ".hidden"},
      // 0x81 0x5C is one character whose second byte looks like a backslash.
      {"x\\\x81\\.Imge", ".imge", "\x81\\", "\x81\\.imge"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(engine::GetFileExtLower(c.path), c.ext);
    EXPECT_EQ(engine::GetFileBaseName(c.path), c.base);
    EXPECT_EQ(engine::GetFileNameLowerExt(c.path), c.nameLowerExt);
  }
}

}  // namespace
