#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/landlord/landlord_view_layout.h"

namespace {

using landlordview::Point;

TEST(LandlordViewRegimes, EnlargedSkinAbove1600AndWideTableAbove1400) {
  EXPECT_FALSE(landlordview::UseEnlargedSkin(1600));
  EXPECT_TRUE(landlordview::UseEnlargedSkin(1601));
  EXPECT_FALSE(landlordview::IsWideView(1400));
  EXPECT_TRUE(landlordview::IsWideView(1401));
}

TEST(LandlordViewRegimes, CardBacksFollowTheRootWidth) {
  struct Case {
    int width;
    std::string large, small;
  } cases[] = {
      {1000, "牌背面71x96", "牌背面50x68"},
      {1001, "牌背面82x110", "牌背面50x68"},
      {1400, "牌背面82x110", "牌背面50x68"},
      {1401, "牌背面98x132", "牌背面71x96"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const landlordview::CardBackImages got = landlordview::SelectCardBacks(c.width);
    EXPECT_EQ(got.large, c.large);
    EXPECT_EQ(got.small, c.small);
  }
}

// A view that does not start at the root's corner shows which places take its left and top.
TEST(LandlordViewPlaces, StartButtonIgnoresTheLeftEdgeInBothPlaces) {
  const engine::Rect view{30, 20, 30 + 1280, 20 + 800};
  EXPECT_EQ(landlordview::StartButtonPoint(view, false, 90), (Point{640, 600}));
  EXPECT_EQ(landlordview::StartButtonPoint(view, true, 90), (Point{640 + 127, 20 + 800 - 90 - 135}));
  // Odd sizes truncate.
  const engine::Rect odd{0, 0, 1001, 701};
  EXPECT_EQ(landlordview::StartButtonPoint(odd, false, 90), (Point{500, 525}));
}

TEST(LandlordViewPlaces, BidAndCallRowsAtEachWidth) {
  for (int width : {1000, 1280, 1401}) {
    SCOPED_TRACE(width);
    const engine::Rect view{7, 5, 7 + width, 5 + 760};
    const int centre = 7 + width / 2;
    EXPECT_DOUBLE_EQ(landlordview::BidButtonX(view, 0), centre - 20);
    EXPECT_DOUBLE_EQ(landlordview::BidButtonX(view, 1), centre + 61);
    EXPECT_DOUBLE_EQ(landlordview::BidButtonX(view, 2), centre + 142);
    EXPECT_DOUBLE_EQ(landlordview::BidButtonX(view, 3), centre - 111);
    // No call and no rob on the left, call and rob on the right.
    EXPECT_DOUBLE_EQ(landlordview::CallButtonX(view, 0), centre - 61.5);
    EXPECT_DOUBLE_EQ(landlordview::CallButtonX(view, 1), centre + 58.5);
    EXPECT_DOUBLE_EQ(landlordview::CallButtonX(view, 2), centre - 61.5);
    EXPECT_DOUBLE_EQ(landlordview::CallButtonX(view, 3), centre + 58.5);
  }
  // The row: above the own hand (50019) and the own board (50016), centred on the pass button;
  // half an odd button height is kept until the whole is truncated (580 - 20.5 gives 559).
  const engine::Rect view{0, 10, 1280, 810};
  EXPECT_EQ(landlordview::ButtonRowY(view, 110, 90, 41), 559);
  EXPECT_EQ(landlordview::ButtonRowY(view, 110, 90, 40), 560);
}

TEST(LandlordViewPlaces, QrPanelCornerByWorkAreaFit) {
  const engine::Rect view{15, 25, 15 + 1280, 25 + 800};
  EXPECT_EQ(landlordview::QrPanelPoint(view, true), (Point{210, 660}));
  EXPECT_EQ(landlordview::QrPanelPoint(view, false), (Point{100, 690}));
}

TEST(SameClickCounter, ReportsOnTheSixthAndEleventhPressAndRestartsOnAMove) {
  landlordview::SameClickCounter gate;
  std::vector<int> reports;
  for (int i = 0; i < 11; ++i) reports.push_back(gate.Press(400, 300));
  const std::vector<int> want = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
  EXPECT_EQ(reports, want);
  // One pixel away: a new run of six, the report number keeps growing.
  reports.clear();
  for (int i = 0; i < 6; ++i) reports.push_back(gate.Press(401, 300));
  const std::vector<int> moved = {0, 0, 0, 0, 0, 3};
  EXPECT_EQ(reports, moved);
  EXPECT_EQ(gate.ClickX(), 401);
  EXPECT_EQ(gate.Reports(), 3);
}

TEST(RoundScoresOfTheTableBlock, HistoryTotalsAndCountFromTheirBytes) {
  std::vector<uint8_t> block(1096, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(block.data() + at, &v, 4); };
  put(52, 4);
  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 30; ++r) put(88 + 4 * (c * 30 + r), c * 100 + r - 50);
    put(1048 + 4 * c, -1000 * c);
  }
  const landlordview::RoundScores s = landlordview::ReadRoundScores(block.data(), block.size());
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(s.history[0][0], -50);
  EXPECT_EQ(s.history[2][29], 229 - 50);
  EXPECT_EQ(s.history[7][29], 729 - 50);
  EXPECT_EQ(s.totals[0], 0);
  EXPECT_EQ(s.totals[7], -7000);
  // A block cut inside the totals reads what is missing as 0.
  const landlordview::RoundScores cut = landlordview::ReadRoundScores(block.data(), 1050);
  EXPECT_EQ(cut.history[7][29], 729 - 50);
  EXPECT_EQ(cut.totals[0], 0);
  EXPECT_EQ(cut.totals[1], 0);
  const landlordview::RoundScores none = landlordview::ReadRoundScores(nullptr, 1096);
  EXPECT_EQ(none.count, 0);
}

}  // namespace
