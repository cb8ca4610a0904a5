/*
 * Shades six bands between two colours and paints them into a caller's pixel buffer. SetColors
 * fills bands_ from scratch, Rotate permutes it and Draw only reads it. Setting colours therefore
 * also undoes any rotation so far.
 */
#include "framework/color_bar.h"

#include <algorithm>

namespace {

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// x1 and y1 are exclusive and nothing is clipped, so the rectangle must lie inside the buffer.
void FillRect(uint8_t* bgra, int stride, int x0, int y0, int x1, int y1, uint32_t c) {
  const uint8_t b = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8),
                r = static_cast<uint8_t>(c);
  for (int y = y0; y < y1; ++y) {
    uint8_t* p = bgra + static_cast<size_t>(y) * stride + static_cast<size_t>(x0) * 4;
    for (int x = x0; x < x1; ++x, p += 4) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
      p[3] = 0xFF;
    }
  }
}

}  // namespace

CColorBar::CColorBar() { SetColors(0, 0xFFFFFF); }

void CColorBar::SetColors(uint32_t peak, uint32_t background) {
  peak_ = peak & 0xFFFFFF;
  background_ = background & 0xFFFFFF;
  int step[3], bg[3], cur[3];
  for (int ch = 0; ch < 3; ++ch) {
    int p = Channel(peak_, ch * 8);
    bg[ch] = Channel(background_, ch * 8);
    // The default colours give (26 - 66) / 3 = -13 in the third channel: 39, 52, 65, one short of
    // the background's 66.
    step[ch] = (p - bg[ch]) / 3;  // cut toward zero
    cur[ch] = p;
  }
  bands_[kPeakBand] = peak_;
  for (int distance = 1; distance <= 3; ++distance) {
    uint32_t c = 0;
    for (int ch = 0; ch < 3; ++ch) {
      int v = cur[ch] - step[ch];
      // A channel that would pass the background's value takes that value.
      if ((step[ch] > 0 && v < bg[ch]) || (step[ch] < 0 && v > bg[ch])) v = bg[ch];
      cur[ch] = v;
      c |= static_cast<uint32_t>(v & 0xFF) << (ch * 8);
    }
    // Distance 3 reaches band 0 only, as there is no band 6.
    if (kPeakBand - distance >= 0) bands_[kPeakBand - distance] = c;
    if (kPeakBand + distance < kBands) bands_[kPeakBand + distance] = c;
  }
}

void CColorBar::Rotate() {
  if (upward_) {
    // Reverse iterators shift right, so band 5's colour wraps to band 0.
    std::rotate(bands_.rbegin(), bands_.rbegin() + 1, bands_.rend());
  } else {
    std::rotate(bands_.begin(), bands_.begin() + 1, bands_.end());
  }
}

void CColorBar::Start(uint32_t intervalMs) {
  intervalMs_ = intervalMs == 0 ? 1 : intervalMs;
  running_ = true;
}

void CColorBar::Draw(uint8_t* bgra, int stride, int width, int height) const {
  if (bgra == nullptr || width <= 0 || height <= 0) return;
  FillRect(bgra, stride, 0, 0, width, height, background_);
  const int extent = vertical_ ? width : height;
  const int band = extent / kBands;
  for (int i = 0; i < kBands; ++i) {
    int a = i * band;
    // A width of 200 gives bands of 33 and a last one of 35; below 6 pixels the last band takes
    // everything.
    int b = i == kBands - 1 ? extent : a + band;
    if (vertical_) {
      FillRect(bgra, stride, a, 0, b, height, bands_[i]);
    } else {
      FillRect(bgra, stride, 0, a, width, b, bands_[i]);
    }
  }
}
