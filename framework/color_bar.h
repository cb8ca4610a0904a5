// CColorBar: the wait dialog's busy bar. Six bands shade from the peak colour down to the
// background colour on both sides of the peak band; every tick rotates the colours by one band.
// Colours are desktop colour values (0x00BBGGRR).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CColorBar {
 public:
  static constexpr int kBands = 6;
  static constexpr int kPeakBand = 3;
  // The skin's "WaitBarfg" and "WaitBarbg" defaults.
  static constexpr uint32_t kDefaultPeak = 0x1A462E;
  static constexpr uint32_t kDefaultBackground = 0x429473;
  static constexpr uint32_t kTimerId = 1;

  CColorBar();

  // Stores both colours and computes the bands again (the peak in band 3).
  void SetColors(uint32_t peak, uint32_t background);
  uint32_t Peak() const { return peak_; }
  uint32_t Background() const { return background_; }
  uint32_t Band(int i) const { return bands_[static_cast<size_t>(i) % kBands]; }
  const std::array<uint32_t, kBands>& Bands() const { return bands_; }

  // Vertical: six strips from left to right (the default); else six bands from top to bottom.
  void SetVertical(bool vertical) { vertical_ = vertical; }
  bool Vertical() const { return vertical_; }
  // Upward: each colour moves to the next higher band (the default).
  void SetUpward(bool upward) { upward_ = upward; }

  // One timer tick: the colours rotate by one band.
  void Rotate();

  // The bar's timer: whether it runs and its interval. The owner of the bar drives the ticks.
  void Start(uint32_t intervalMs);
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  uint32_t Interval() const { return intervalMs_; }

  // Draws the bar into a BGRA area of width x height pixels, `stride` bytes per row: the
  // background colour, then the six bands, each a sixth of the width (or height), the last one
  // reaching the edge.
  void Draw(uint8_t* bgra, int stride, int width, int height) const;

 private:
  uint32_t peak_ = 0;
  uint32_t background_ = 0xFFFFFF;
  std::array<uint32_t, kBands> bands_{};
  bool vertical_ = true;
  bool upward_ = true;
  bool running_ = false;
  uint32_t intervalMs_ = 0;
};
