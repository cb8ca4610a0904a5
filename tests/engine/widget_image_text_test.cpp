// Glyph-text widgets in a scene: canvas width and alignment of a number, the suffix, and
// counting on the clock.
#include <string>
#include <vector>

#include "engine/objects/image_text.h"
#include "engine/objects/text_entity.h"
#include "gfx_fixtures.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;

// Each widget's digit glyphs share one strip: its records point at the fixture's `strip_` rather
// than at a local, and digit i is drawn from frame i.
class NumberTextTest : public Scene {
 protected:
  NumberText* Make(uint32_t flags) {
    auto* n = objects_->Add(std::make_unique<NumberText>());
    n->Create(20, 16, flags);  // digits 10 wide: W is twice that
    for (int i = 0; i < 10; ++i) {
      GlyphRecord r;
      r.image = &strip_;
      r.width = 10;
      r.height = 16;
      r.frame = i;
      n->AddGlyph(std::to_string(i).c_str(), &r);
    }
    n->MoveTo(100, 50);
    n->Show();
    return n;
  }
  void RunFor(int ms) {
    // Counts 11 ms per step and rounds up, so RunFor(300) takes 28 steps.
    for (int t = 0; t < ms; t += 11) Step();
  }
  ImageData strip_ = gfxtest::TrueColor(10, 16, {}, 0, 10);
};

// The widget stands at x = 100 and each digit adds 10 to the width. For 123 the canvas is 30 wide:
// left-aligned it starts at 100, right-aligned it ends there (100 - 30 = 70), and centred it
// starts at 100 - 15 = 85.
TEST_F(NumberTextTest, WidthAndAlignment) {
  struct Case {
    uint32_t flags;
    int32_t number;
    double width, left;
  } cases[] = {{kGlyphLeftAligned, 123, 30, 100},
               {kGlyphLeftAligned, 12345, 50, 100},
               {kGlyphRightAligned, 123, 30, 70},
               {0x2, 123, 30, 85},
               {kGlyphProportional, 12, 20, 90}};
  for (const Case& c : cases) {
    NumberText* n = Make(c.flags);
    n->SetNumber(c.number);
    EXPECT_DOUBLE_EQ(n->GetCanvas()->GetWidth(), c.width) << c.number;
    EXPECT_DOUBLE_EQ(n->GetCanvas()->GetLeft(), c.left) << c.number;
    n->MoveBy(10, 0);  // the canvas follows and stays aligned
    EXPECT_DOUBLE_EQ(n->GetCanvas()->GetLeft(), c.left + 10) << c.number;
  }
}

TEST_F(NumberTextTest, SuffixShowsFromTheNextNumber) {
  NumberText* n = Make(kGlyphLeftAligned);
  n->SetNumber(5);
  n->SetSuffix("0");  // a character with a glyph, so that its width shows
  EXPECT_DOUBLE_EQ(n->GetCanvas()->GetWidth(), 10);
  // Setting the same number again still rebuilds the canvas, now for "50"; ClearSuffix below needs
  // no such call.
  n->SetNumber(5);
  EXPECT_DOUBLE_EQ(n->GetCanvas()->GetWidth(), 20);
  n->ClearSuffix();
  EXPECT_DOUBLE_EQ(n->GetCanvas()->GetWidth(), 10);
}

TEST_F(NumberTextTest, CountsOnTheClockAndStops) {
  Listener* rx = Place<Listener>(300, 200);
  NumberText* n = Make(0);
  n->SetNumber(80);
  EngineEvent done{rx->GetId(), 80000070, 0, 0};
  n->CountTo(100, 7, 100, &done);
  std::vector<int32_t> seen;
  // The bound of 60 steps makes a stalled count fail the test instead of hanging it. Only changes
  // are recorded, as many steps pass between two counts.
  for (int i = 0; i < 60 && n->GetNumber() != 100; ++i) {
    const int32_t before = n->GetNumber();
    Step();
    if (n->GetNumber() != before) seen.push_back(n->GetNumber());
  }
  // 94 + 7 would be 101, so the last step is cut short at the target.
  EXPECT_EQ(seen, (std::vector<int32_t>{87, 94, 100}));
  // Runs on past the end so that a completion event sent twice would be counted.
  RunFor(300);
  int doneCount = 0;
  for (const EngineEvent& e : rx->seen) doneCount += e.code == 80000070;
  EXPECT_EQ(doneCount, 1);

  n->CountTo(0, -30, 0, nullptr);  // a negative step counts by its size
  RunFor(40);
  n->StopCounting();
  const int32_t stopped = n->GetNumber();
  EXPECT_LT(stopped, 100);
  RunFor(300);
  EXPECT_EQ(n->GetNumber(), stopped);
}

}  // namespace
