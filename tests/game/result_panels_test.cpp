// The score panel's lines and the result box's contents, computed from a hand's figures.
#include <gtest/gtest.h>

#include "game/landlord/result_box.h"
#include "game/landlord/score_panel.h"

namespace {

using scorepanel::ComputeScorePanel;

// Each case lists the numbers expected from top to bottom, so the checks cover which lines appear
// as well as what they say. A bid of 0 or a bomb count of 0 leaves its line out.
TEST(ScorePanel, LinesFollowTheAuctionAndTheBombs) {
  struct Case {
    const char* what;
    scorepanel::Input in;
    std::vector<std::string> numbers;
  };
  // The multiple doubles with each bomb: three bombs give 2 * 2 * 2 = 8, shown as "8倍". Bombs
  // without a bid move up to the second line, and in the silver room the base is the 500 silver
  // instead of the score 2.
  const Case cases[] = {
      {"before the auction", {false, false, 0, 2, 0, 0}, {"2分"}},
      {"a bid of 3", {false, false, 0, 2, 3, 0}, {"2分", "3分"}},
      {"three bombs", {false, false, 0, 2, 3, 3}, {"2分", "3分", "8倍"}},
      {"bombs before any bid", {false, false, 0, 2, 0, 1}, {"2分", "2倍"}},
      {"silver room", {true, false, 500, 2, 0, 0}, {"500两"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = ComputeScorePanel(c.in);
    // The sizes must agree before the loop indexes c.numbers by the panel's own line count, so a
    // mismatch ends the test here.
    ASSERT_EQ(lines.size(), c.numbers.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].number, c.numbers[i]);
  }
}

TEST(ScorePanel, PlacesAndPicturesOfBothSizes) {
  const auto normal = ComputeScorePanel({false, false, 0, 2, 3, 1});
  ASSERT_EQ(normal.size(), 3u);
  EXPECT_EQ(normal[0].label, "str_基础分");
  EXPECT_EQ(normal[1].label, "底分");
  EXPECT_EQ(normal[2].label, "炸弹");
  // Normal lines are 20 apart from a top of 10, with each number 2 below its label's y.
  const int ys[] = {10, 30, 50};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(normal[i].labelX, 10);
    EXPECT_EQ(normal[i].labelY, ys[i]);
    EXPECT_EQ(normal[i].numberX, 75);
    EXPECT_EQ(normal[i].numberY, ys[i] + 2);
    EXPECT_EQ(normal[i].item, static_cast<int>(i));
  }
  // The wide table keeps the top at 10 but uses a step of 25, which gives 35 and 60, and the
  // numbers move right from 75 to 88.
  const auto wide = ComputeScorePanel({true, true, 500, 2, 3, 1});
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0].label, "放大版_文字_基础银");
  EXPECT_EQ(wide[1].label, "放大版_底分");
  EXPECT_EQ(wide[2].label, "放大版_文字_炸弹");
  EXPECT_EQ(wide[1].labelY, 35) << "h 25 on a wide table";
  EXPECT_EQ(wide[2].labelY, 60);
  EXPECT_EQ(wide[0].numberX, 88);
}

// A hand won by the landlord in chair 0, who is also the own player. Springs and bombs are left at
// their defaults, and both next bases are filled so that a test shows which one the room kind
// selects.
resultbox::Input ScoreHand() {
  resultbox::Input in;
  in.landlord = 0;
  in.ownChair = 0;
  in.names = {"甲", "乙", "丙"};
  in.points = {6, -3, -3};
  in.nextBaseScore = 2;
  in.nextBaseSilver = 100;
  in.bidMultiple = 3;
  return in;
}

TEST(ResultBox, RowsFacesAndNextBaseOfAScoreRoom) {
  resultbox::Input in = ScoreHand();
  in.springs = 1;
  const auto box = resultbox::ComputeResultBox(in);
  EXPECT_EQ(box.background, "结算框没银子");
  // Rows are 52 apart, so the numbers stand at y 92, 144 and 196. The name sits 6 above its number
  // and the face offset is 4 below it.
  for (int c = 0; c < 3; ++c) {
    const auto& row = box.rows[static_cast<size_t>(c)];
    EXPECT_EQ(row.name.x, 62);
    EXPECT_EQ(row.name.y, 92 + 52 * c - 6);
    ASSERT_EQ(row.numbers.size(), 1u);
    EXPECT_EQ(row.numbers[0].x, 283);
    EXPECT_EQ(row.numbers[0].y, 92 + 52 * c);
    EXPECT_EQ(row.faceDx, 36);
    EXPECT_EQ(row.faceDy, 96 + 52 * c);
  }
  EXPECT_EQ(box.rows[0].weight, 700) << "the landlord's row is bold";
  EXPECT_EQ(box.rows[0].colour, resultbox::kLandlordColour);
  EXPECT_EQ(box.rows[1].weight, 400);
  EXPECT_EQ(box.rows[1].colour, resultbox::kFarmerColour);
  EXPECT_EQ(box.rows[0].numbers[0].text, "+6");
  EXPECT_EQ(box.rows[1].numbers[0].text, "-3");
  EXPECT_EQ(box.rows[0].face, "地主笑");
  EXPECT_TRUE(box.rows[0].faceAnimated);
  EXPECT_EQ(box.rows[1].face, "农民哭");
  EXPECT_FALSE(box.rows[1].faceAnimated);
  EXPECT_EQ(box.nextBaseLabel, "下局基础分");
  EXPECT_EQ(box.nextBaseY, 230);
  EXPECT_EQ(box.nextBaseValue, 2);
  EXPECT_EQ(box.nextBaseWithUnit, "2分");
  ASSERT_EQ(box.multiples.size(), 2u);
  EXPECT_EQ(box.multiples[0].text, "叫分 × 3");
  EXPECT_EQ(box.multiples[0].y, 121);
  EXPECT_EQ(box.multiples[1].text, "春天 × 2");
  EXPECT_EQ(box.multiples[1].y, 151);
  EXPECT_EQ(box.multiples[1].x, 360);
  EXPECT_TRUE(box.springCountsAsBomb);
  EXPECT_EQ(box.sound, "Snd_win");
}

// The block of lines shifts with its length while the spacing stays 30: one line stands at 140,
// two start at 121 and three at 110.
TEST(ResultBox, MultipleLinesByCounts) {
  struct Case {
    const char* what;
    int springs, bombs;
    std::vector<std::pair<std::string, int>> lines;
  };
  // Two bombs multiply by 2 * 2 = 4, while the single spring gives 2. The spring line comes before
  // the bomb line.
  const Case cases[] = {
      {"both", 1, 2, {{"叫分 × 3", 110}, {"春天 × 2", 140}, {"炸弹 × 4", 170}}},
      {"bombs only", 0, 1, {{"叫分 × 3", 121}, {"炸弹 × 2", 151}}},
      {"neither", 0, 0, {{"叫分 × 3", 140}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resultbox::Input in = ScoreHand();
    in.springs = c.springs;
    in.bombs = c.bombs;
    const auto box = resultbox::ComputeResultBox(in);
    ASSERT_EQ(box.multiples.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(box.multiples[i].text, c.lines[i].first);
      EXPECT_EQ(box.multiples[i].y, c.lines[i].second);
    }
    EXPECT_EQ(box.springCountsAsBomb, c.springs > 0);
  }
}

// Points and silver disagree on purpose here, so that each face, number and sound shows which of
// the two it was taken from.
TEST(ResultBox, SilverRoomFacesFollowTheSilver) {
  resultbox::Input in = ScoreHand();
  in.deposit = true;
  in.ownChair = 1;
  in.points = {6, 0, -3};
  // The sums per chair are -400 + 100 = -300, 150 + 50 = 200 and 0, which give a crying, a
  // laughing and a neutral face.
  in.silver = {-400, 150, 0};
  in.silverExtra = {100, 50, 0};
  const auto box = resultbox::ComputeResultBox(in);
  EXPECT_EQ(box.background, "游戏结果框");
  ASSERT_EQ(box.rows[0].numbers.size(), 2u);
  EXPECT_EQ(box.rows[0].numbers[0].text, "-300") << "the two silver parts added";
  EXPECT_EQ(box.rows[0].numbers[0].x, 230);
  EXPECT_EQ(box.rows[0].numbers[1].text, "+6");
  EXPECT_EQ(box.rows[0].numbers[1].x, 325);
  EXPECT_EQ(box.rows[0].face, "地主哭") << "points up, silver down";
  EXPECT_EQ(box.rows[1].face, "农民笑");
  EXPECT_EQ(box.rows[2].face, "农民") << "no silver won or lost";
  EXPECT_EQ(box.rows[2].numbers[0].text, "0") << "no sign for 0";
  EXPECT_EQ(box.nextBaseLabel, "下局基础银");
  EXPECT_EQ(box.nextBaseWithUnit, "100两");
  EXPECT_EQ(box.multiples[0].x, 383);
  EXPECT_EQ(box.multiples[0].y, 140);
  // The own chair 1 has 0 points, and that plays the losing sound although its silver rose by 200.
  EXPECT_EQ(box.sound, "Snd_lose") << "the sound follows the own points";
}

TEST(ResultBox, LargeSilverPartsAndOddChairsStaySafe) {
  resultbox::Input in = ScoreHand();
  in.deposit = true;
  in.ownChair = 7;  // not a chair: the first row's points decide
  // Adding 10 to the largest value, or -10 to the smallest, would overflow 32 bits. The expected
  // texts are the limits themselves, so the sum must be clamped and not wrapped.
  in.silver = {INT32_MAX, INT32_MIN, 0};
  in.silverExtra = {10, -10, 0};
  const auto box = resultbox::ComputeResultBox(in);
  EXPECT_EQ(box.rows[0].numbers[0].text, "+2147483647");
  EXPECT_EQ(box.rows[1].numbers[0].text, std::to_string(INT32_MIN));
  EXPECT_EQ(box.sound, "Snd_win");
}

}  // namespace
