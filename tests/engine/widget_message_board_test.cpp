// Message-board countdown (capped at 99, running out on the tick after 0, stopped by closing),
// message lines with empty ones, the width that grows with tall messages, and part placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/message_board.h"

namespace {

using namespace engine;

// Ticks until the countdown runs out (bounded); returns the values shown, the start included.
std::vector<int32_t> RunOut(BoardCountdown& c, int* ticks) {
  std::vector<int32_t> shown{c.Seconds()};
  *ticks = 0;
  for (int i = 0; i < 200; ++i) {
    ++*ticks;
    if (c.OnTick() != BoardCountdown::Tick::Shown) break;
    shown.push_back(c.Seconds());
  }
  return shown;
}

TEST(BoardCountdownTest, ShowsEverySecondAndRunsOutOneTickAfterZero) {
  struct Case {
    int32_t seconds;
    int32_t first;  // first value shown
    int ticks;      // ticks (seconds) until it runs out
  } cases[] = {{3, 3, 4}, {1, 1, 2}, {99, 99, 100}, {150, 99, 100}};
  for (const Case& c : cases) {
    BoardCountdown cd;
    ASSERT_TRUE(cd.Start(c.seconds));
    int ticks = 0;
    const std::vector<int32_t> shown = RunOut(cd, &ticks);
    EXPECT_EQ(shown.front(), c.first) << c.seconds;
    EXPECT_EQ(shown.back(), 0) << c.seconds;
    EXPECT_EQ(ticks, c.ticks) << c.seconds;
    EXPECT_FALSE(cd.Running());
    EXPECT_EQ(cd.OnTick(), BoardCountdown::Tick::Ignored);  // ran out once only
  }
  BoardCountdown none;
  EXPECT_FALSE(none.Start(0));
  EXPECT_FALSE(none.Start(-1));
  EXPECT_EQ(none.OnTick(), BoardCountdown::Tick::Ignored);
}

TEST(BoardCountdownTest, ClosingStopsIt) {
  // OK pressed while 0 is shown: the tick already on its way must not cancel as well.
  BoardCountdown cd;
  cd.Start(1);
  EXPECT_EQ(cd.OnTick(), BoardCountdown::Tick::Shown);
  cd.Stop();
  EXPECT_EQ(cd.OnTick(), BoardCountdown::Tick::Ignored);
}

TEST(MessageLinesTest, SplitsAtNewlinesKeepingEmptyLines) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}},
      {"one\ntwo", {"one", "two"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"\nlead", {"", "lead"}},
      {"end\n", {"end"}},
      {"", {}},
      {"\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitMessageLines(c.text), c.lines) << c.text;
  EXPECT_TRUE(SplitMessageLines(nullptr).empty());
}

TEST(MessageBoardSizeTest, GrowsWiderWhileTooTall) {
  // Each line is 20 high at any width, or `perLine` high for the tall fixture.
  auto fixed = [](int32_t h) {
    return [h](const std::string& line, int32_t) { return line.empty() ? 0 : h; };
  };
  const BoardSize one = MeasureMessageBoard({"short"}, fixed(20));
  EXPECT_EQ(one.width, 200);
  EXPECT_EQ(one.height, 90);

  // 200 / 270 < 0.8: one step of 50 makes 250 / 270 enough.
  EXPECT_EQ(
      MeasureMessageBoard({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, fixed(20)).width,
      250);

  // Never wider than 500, however tall.
  const std::vector<std::string> tall(40, "x");
  const BoardSize big = MeasureMessageBoard(tall, fixed(20));
  EXPECT_EQ(big.width, 500);
  EXPECT_EQ(big.height, 870);

  // Text that wraps less at wider widths is measured again at every width.
  auto wrapping = [](const std::string&, int32_t w) { return 60000 / w; };
  const BoardSize wrapped = MeasureMessageBoard({"long"}, wrapping);
  EXPECT_EQ(wrapped.width, 250);  // 200 / (70 + 300) is too narrow, 250 / (70 + 240) is not
  EXPECT_EQ(wrapped.height, 310);

  // An empty line keeps a line's height: it is measured as a space.
  EXPECT_EQ(MeasureMessageBoard({"a", "", "b"}, fixed(20)).height, 130);
}

TEST(MessageBoardPlacementTest, ButtonsAndCountdown) {
  BoardParts both{true, true, true, 80, 30, 80, 20};
  BoardPlacement p = PlaceBoardParts(300, 200, 101, 400, both);
  EXPECT_DOUBLE_EQ(p.ok.x, 250);  // 300 - 40 - 10
  EXPECT_DOUBLE_EQ(p.ok.y, 230);  // 200 + 50 - 20
  EXPECT_DOUBLE_EQ(p.cancel.x, 350);
  EXPECT_DOUBLE_EQ(p.countdown.x, 390);
  EXPECT_DOUBLE_EQ(p.countdown.y, 205);  // above the OK button's line

  BoardParts okOnly{true, false, true, 80, 30, 0, 20};
  p = PlaceBoardParts(300, 200, 101, 400, okOnly);
  EXPECT_DOUBLE_EQ(p.ok.x, 300);
  EXPECT_FALSE(p.placeCancel);
  EXPECT_DOUBLE_EQ(p.countdown.y, 230);

  BoardParts noOk{false, true, true, 0, 0, 80, 20};
  p = PlaceBoardParts(300, 200, 101, 400, noOk);
  EXPECT_FALSE(p.placeCancel);  // a lone Cancel stays where the board put it
  EXPECT_DOUBLE_EQ(p.countdown.x, 310);
}

}  // namespace
