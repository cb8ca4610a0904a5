/*
 * Turns view sizes, click points and a raw table block into positions, image names, report numbers
 * and scores, without touching a view object. The placement functions keep no state, so a resize
 * just calls them again. SameClickCounter is the exception: its answer depends on the presses
 * before.
 */
#include "game/landlord/landlord_view_layout.h"

namespace landlordview {
namespace {

// Reads a little-endian word: bytes 01 02 00 00 give 513. A word that would cross the end reads as
// 0.
int32_t WordAt(const uint8_t* block, size_t length, size_t at) {
  if (block == nullptr || at + 4 > length) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(block[at]) |
                              (static_cast<uint32_t>(block[at + 1]) << 8) |
                              (static_cast<uint32_t>(block[at + 2]) << 16) |
                              (static_cast<uint32_t>(block[at + 3]) << 24));
}

}  // namespace

CardBackImages SelectCardBacks(int rootWidth) {
  if (rootWidth <= 1000) return {"牌背面71x96", "牌背面50x68"};
  if (rootWidth <= 1400) return {"牌背面82x110", "牌背面50x68"};
  return {"牌背面98x132", "牌背面71x96"};
}

Point StartButtonPoint(const engine::Rect& view, bool ownFigureShown, int plateHeight) {
  const int w = view.Width();
  const int h = view.Height();
  if (ownFigureShown) return {double(w / 2 + 127), double(view.top + h - plateHeight - 135)};
  return {double(w / 2), double(3 * h / 4)};
}

// With top 0, height 700, cards 110, plate 80 and pass height 41, the base is 480 and the row 459.
int ButtonRowY(const engine::Rect& view, int ownCardHeight, int plateHeight, double passHeight) {
  const int base = view.top + view.Height() - ownCardHeight - plateHeight - 30;
  return static_cast<int>(base - passHeight / 2);
}

double BidButtonX(const engine::Rect& view, int k) {
  const int centre = view.left + view.Width() / 2;
  if (k >= 3) return centre - 111;
  return centre - 20 + 81 * k;
}

double CallButtonX(const engine::Rect& view, int k) {
  const int centre = view.left + view.Width() / 2;
  return centre - 61.5 + 120 * (k % 2);
}

Point QrPanelPoint(const engine::Rect& view, bool fitToWorkArea) {
  const int h = view.Height();
  return fitToWorkArea ? Point{210, double(h - 140)} : Point{100, double(h - 110)};
}

// Moving to another point restarts the repeats but keeps the running report number.
int SameClickCounter::Press(int x, int y) {
  if (x == x_ && y == y_) {
    ++same_;
  } else {
    x_ = x;
    y_ = y;
    same_ = 0;
  }
  if (same_ < 5) return 0;
  same_ = 0;
  return ++reports_;
}

RoundScores ReadRoundScores(const uint8_t* block, size_t length) {
  RoundScores out;
  for (int c = 0; c < kScoreChairs; ++c) {
    for (int r = 0; r < kScoreRounds; ++r) {
      // Chair 1, round 2 is word 32, at byte 216.
      out.history[c][r] = WordAt(block, length, kRoundScoresAt + 4 * (c * kScoreRounds + r));
    }
    out.totals[c] = WordAt(block, length, kRoundTotalsAt + 4 * c);
  }
  out.count = WordAt(block, length, kRoundCountAt);
  return out;
}

}  // namespace landlordview
