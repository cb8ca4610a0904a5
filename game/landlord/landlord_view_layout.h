// The landlord table view's places and choices that depend only on numbers: the two size
// regimes, the card images by width, the start button's place, the button rows, the QR panel's
// corner, the same-point click report of the start and change-table commands, and the round
// scores of the table block. CLandlordView applies them to its objects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/rect.h"

namespace landlordview {

// Enlarged button and clock images ("放大版_"), chosen once at creation, above this surface width.
inline constexpr int kEnlargedSkinAbove = 1600;
inline bool UseEnlargedSkin(int surfaceWidth) { return surfaceWidth > kEnlargedSkinAbove; }
// A view wider than this is a wide table.
inline constexpr int kWideTableAbove = 1400;
inline bool IsWideView(int viewWidth) { return viewWidth > kWideTableAbove; }

// The large (own hand) and small (other seats) card backs for a root width.
struct CardBackImages {
  const char* large;
  const char* small;
};
CardBackImages SelectCardBacks(int rootWidth);

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The start button: beside the own board's line when its figure is shown, else at three
// quarters of the height; both centred on W/2 without the view's left edge. plateHeight is the
// height of the image "PlayerBoardSmall".
Point StartButtonPoint(const engine::Rect& view, bool ownFigureShown, int plateHeight);
// The slogan sits this far under the start button.
inline constexpr int kSloganBelowStart = 42;

// The row of the play, bid and call buttons: above the own hand and the own board.
int ButtonRowY(const engine::Rect& view, int ownCardHeight, int plateHeight, double passHeight);
// Bid buttons k = 0..2 (1 to 3 points) and k = 3 (no bid).
double BidButtonX(const engine::Rect& view, int k);
// Call buttons in field order: no call, call, no rob, rob (k mod 2 picks the side).
double CallButtonX(const engine::Rect& view, int k);

// The QR panel's corner: (210, H - 140) when the main window fills the work area, else
// (100, H - 110); neither takes the view's left or top.
Point QrPanelPoint(const engine::Rect& view, bool fitToWorkArea);

// Start and change-table commands pressed again and again at one cursor point: every fifth
// repeat (the 6th, 11th ... press) is reported with the running number of reports.
class SameClickCounter {
 public:
  // The report number to send for this press at (x, y), or 0 for none.
  int Press(int x, int y);
  int ClickX() const { return x_; }
  int ClickY() const { return y_; }
  int SameCount() const { return same_; }
  int Reports() const { return reports_; }

 private:
  int x_ = 0;
  int y_ = 0;
  int same_ = 0;
  int reports_ = 0;
};

// Round scores in the 1096-byte table block: 30 rounds for each of 8 chairs from byte 88, the
// 8 chair totals from byte 1048 and the round count at byte 52. A short block reads its missing
// words as 0.
inline constexpr int kScoreChairs = 8;
inline constexpr int kScoreRounds = 30;
inline constexpr size_t kRoundCountAt = 52;
inline constexpr size_t kRoundScoresAt = 88;
inline constexpr size_t kRoundTotalsAt = 1048;
struct RoundScores {
  std::array<std::array<int32_t, kScoreRounds>, kScoreChairs> history{};
  std::array<int32_t, kScoreChairs> totals{};
  int32_t count = 0;
};
RoundScores ReadRoundScores(const uint8_t* block, size_t length);

// A shown hand holds at most this many cards (the landlord's 17 and the three bottom cards).
inline constexpr int kMaxShownCards = 20;

}  // namespace landlordview
