// The font tag language: recognised keys, list rules, closing forms, comments.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/font_engine.h"

namespace {

using engine::FontEngine;
using engine::FontState;

// The colour is neither black nor white, so a tag that wrongly resets it shows up in the checks.
FontState Base() {
  FontState s;
  s.size = 12;
  s.weight = 400;
  s.wrap = 1;
  s.opacity = 255;
  s.color = 0x112233;
  return s;
}

// Takes the inside of a tag, without the angle brackets, and returns 1 if it was recognised or 0
// if it is to be treated as text.
int Parse(FontEngine& e, const char* tag) {
  return e.ParseTag(tag, static_cast<int>(strlen(tag)));
}

// A list is applied from left to right and stops at the first unknown key. What came before stays
// applied and the result is still 1; an unknown first key gives 0 and changes nothing.
TEST(FontTags, RecognitionAndEffects) {
  struct Case {
    const char* tag;
    int result;
    int size;
    int weight;
    // Red is the lowest byte: 115, 226, 149 are 0x73, 0xE2, 0x95, which pack to 0x0095E273.
    uint32_t color;
  } cases[] = {
      {"bold;size=20", 1, 20, 700, 0x112233},
      {"size=20;nosuch=3", 1, 20, 400, 0x112233},  // first applied, list ends at the second
      {"nosuch=3;size=20", 0, 12, 400, 0x112233},
      {"SIZE=18", 1, 18, 400, 0x112233},
      {"size =18", 0, 12, 400, 0x112233},  // the blank belongs to the key
      {"size=20;", 1, 20, 400, 0x112233},  // trailing ';' ends the list quietly
      {"bold", 1, 12, 700, 0x112233},
      {"bold=600", 1, 12, 600, 0x112233},
      {"rgb=115,226,149", 1, 12, 400, 0x0095E273},
      {"rgb=1,2", 0, 12, 400, 0x112233},
      {"c=255", 1, 12, 400, 255},
      {"color= -1", 1, 12, 400, 0xFFFFFFFF},
      {"/c", 0, 12, 400, 0x112233},
      {"script", 1, 12, 400, 0x112233},
      {"//", 1, 12, 400, 0x112233},
      {"//:size=30", 1, 12, 400, 0x112233},  // a comment: nothing applied
      {"// size=30", 0, 12, 400, 0x112233},
      {"size=abc", 1, 0, 400, 0x112233},  // a value that is no number reads as 0
  };
  for (const Case& c : cases) {
    FontEngine e;
    e.SetState(Base());
    EXPECT_EQ(Parse(e, c.tag), c.result) << c.tag;
    EXPECT_EQ(e.Current().size, c.size) << c.tag;
    EXPECT_EQ(e.Current().weight, c.weight) << c.tag;
    EXPECT_EQ(e.Current().color, c.color) << c.tag;
  }
}

// Closing undoes one step: after colours 1 and 2 it gives 1 again. With no colour tag before it,
// the starting colour stays. The same closing tag also ends an rgb tag.
TEST(FontTags, ColourTagsCloseToThePreviousColour) {
  struct Case {
    const char* text;
    uint32_t color;
  } cases[] = {
      {"<c=1>a<c=2>b</color>c", 1},
      {"</color>a", 0x112233},
      {"<rgb=0,0,255>a</color>", 0x112233},
  };
  for (const Case& c : cases) {
    FontEngine e;
    e.SetState(Base());
    // Measuring leaves the state as it is at the end of the text, which lets these tests read the
    // effect of tags without drawing.
    e.MeasureText(500, c.text);
    EXPECT_EQ(e.Current().color, c.color) << c.text;
  }
}

TEST(FontTags, StyleTagsAndWhatSwitchesThemOff) {
  FontEngine e;
  e.SetState(Base());
  e.MeasureText(500, "<italic><underline>a");
  EXPECT_EQ(e.Current().italic, 1);
  EXPECT_EQ(e.Current().underline, 1);
  // Size, bold and face tags each clear italic and underline, so a style tag must come after them
  // to have an effect.
  for (const char* off : {"<size=14>a", "<bold>a", "<fontname=\"黑体\">a"}) {
    e.SetState(Base());
    e.MeasureText(500, (std::string("<italic><underline>") + off).c_str());
    EXPECT_EQ(e.Current().italic, 0) << off;
    EXPECT_EQ(e.Current().underline, 0) << off;
  }
  // Relies on the loop's last round, whose face tag is still in the engine's state.
  EXPECT_STREQ(e.Current().face, "黑体");
  e.SetState(Base());
  e.MeasureText(500, "<fontname=\"黑体\";bold>a</fontname></bold>");
  EXPECT_STREQ(e.Current().face, "");
  EXPECT_EQ(e.Current().weight, 400);
}

TEST(FontTags, SpacingTagsAndTheirClosingForms) {
  FontEngine e;
  e.SetState(Base());
  e.MeasureText(500, "<pitch=3;rowspace=4;rightmargin=5;leftmargin=6>a");
  EXPECT_EQ(e.Current().pitch, 3);
  EXPECT_EQ(e.Current().rowSpace, 4);
  EXPECT_EQ(e.Current().rightMargin, 5);
  EXPECT_EQ(e.Current().leftMargin, 6);
  // Starts again from Base, so the values left by the first text cannot be mistaken for what the
  // closing tags restore.
  e.SetState(Base());
  e.MeasureText(500,
                "<pitch=3;rowspace=4;rightmargin=5;leftmargin=6;size=20>a"
                "</pitch></rowspace></rightmargin></leftmargin></size>");
  EXPECT_EQ(e.Current().pitch, 0);
  EXPECT_EQ(e.Current().rowSpace, 0);
  EXPECT_EQ(e.Current().rightMargin, 0);
  EXPECT_EQ(e.Current().leftMargin, 0);
  // The size goes back to the 12 from Base, while the spacings go back to 0.
  EXPECT_EQ(e.Current().size, 12);
}

TEST(FontTags, LongFaceNamesAreCutToTheirField) {
  FontEngine e;
  e.SetState(Base());
  const std::string tag = "fontname=\"" + std::string(40, 'x') + "\"";
  EXPECT_EQ(Parse(e, tag.c_str()), 1);
  // 31 bytes of the name are kept, followed by the terminating zero.
  EXPECT_EQ(std::strlen(e.Current().face), 31u);
  // A two-byte character is never cut in half.
  const std::string gbk = "fontname=\"" + std::string(30, 'x') + "中\"";
  EXPECT_EQ(Parse(e, gbk.c_str()), 1);
  // The 30 letters leave one byte free, too few for the two-byte character, so it is dropped
  // whole.
  EXPECT_EQ(std::strlen(e.Current().face), 30u);
}

}  // namespace
