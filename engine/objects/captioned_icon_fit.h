// Sizing rules of the captioned icon that need no canvas: fitting a picture into the square
// icon cell, and the badge colour drawn on the plate.
#pragma once

#include <cstdint>

namespace engine {

struct IconSize {
  int32_t w;
  int32_t h;
};

// A picture whose larger side exceeds the cell s is shrunk, proportions kept, so that its
// larger side is s; a picture that fits keeps its size.
inline IconSize FitIntoIconCell(int32_t w0, int32_t h0, int32_t s) {
  if (s < 1 || (w0 <= s && h0 <= s)) return {w0, h0};
  if (w0 >= h0) return {s, static_cast<int32_t>(int64_t{h0} * s / w0)};
  return {static_cast<int32_t>(int64_t{w0} * s / h0), s};
}

// The badge is drawn in the inverse of the plate's colour (0x00BBGGRR).
inline uint32_t BadgeColour(uint32_t plate) { return (~plate) & 0xFFFFFFu; }

}  // namespace engine
